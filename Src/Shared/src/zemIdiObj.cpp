/*
 * Moves idle object records through an archive, works out their oriented boxes, and sorts them
 * into a grid of square cells by x and y. Two archive forms share the seven position and rotation
 * floats: one adds the graphic number, the other replaces the name with its index in a name list.
 * The grid must get a non-empty size from Init before Add can place a record.
 */
#include "zem/zemIdiObj.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace ZEM {

namespace {

constexpr const char* kpkIdiObjChannel = "Zem.Shared.IdiObj";

}  // namespace

CIdiObj::CIdiObj(const Vec3& p_krvPos, const Quat& p_krxRot, const YStr& p_krName, int32_t p_iGraphic)
    : m_vPos(p_krvPos), m_xRot(p_krxRot), m_sName(p_krName), m_iGraphic(p_iGraphic)
{
}

void CIdiObj::DoYArcFloats(YArc& p_rxArc)
{
    float afValues[7] = {m_vPos.x, m_vPos.y, m_vPos.z, m_xRot.x, m_xRot.y, m_xRot.z, m_xRot.w};
    // One loop serves both directions, so position x, y, z and then rotation x, y, z, w is the
    // stored order.
    for (float& rfValue : afValues) {
        ::DoYArc(p_rxArc, rfValue);
    }
    if (p_rxArc.Reading()) {
        m_vPos = Vec3(afValues[0], afValues[1], afValues[2]);
        m_xRot = Quat(afValues[3], afValues[4], afValues[5], afValues[6]);
    }
}

void CIdiObj::DoYArcNet(YArc& p_rxArc)
{
    // Reading into a copy keeps this record whole if the archive closes partway. The name is not
    // sent, so the receiver keeps its own.
    CIdiObj xCopy = *this;
    xCopy.DoYArcFloats(p_rxArc);
    ::DoYArc(p_rxArc, xCopy.m_iGraphic);
    if (p_rxArc.Reading() && p_rxArc.IsOpen()) {
        *this = xCopy;
    }
}

void CIdiObj::DoYArcNamed(YArc& p_rxArc, const DynArray<YStr>& p_kvsNames)
{
    CIdiObj xCopy = *this;
    xCopy.DoYArcFloats(p_rxArc);
    uint32_t dwIndex = 0;
    if (p_rxArc.Writing()) {
        const int32_t kiFound = p_kvsNames.FindEntry(m_sName);
        if (kiFound < 0) {
            LogPrint(kpkIdiObjChannel, kiLogError, "idle object '%s' is not in the name list", m_sName.c_str());
            // The floats have already been written by now, so the archive is dropped rather than
            // left with half a record.
            p_rxArc.Drop();
            return;
        }
        dwIndex = static_cast<uint32_t>(kiFound);
    }
    ::DoYArc(p_rxArc, dwIndex);
    if (!p_rxArc.Reading()) {
        return;
    }
    // Checked before the list is indexed; on a bad index the new position and rotation in xCopy
    // are discarded too.
    if (dwIndex >= static_cast<uint32_t>(p_kvsNames.NumEntries())) {
        LogPrint(kpkIdiObjChannel, kiLogError, "idle object name index %u outside the %d names", dwIndex,
                 p_kvsNames.NumEntries());
        p_rxArc.Drop();
        return;
    }
    xCopy.m_sName = p_kvsNames[static_cast<int32_t>(dwIndex)];
    *this = xCopy;
}

bool CIdiObj::UpdateBox(const IIdiObjBoxSource& p_krSource)
{
    Vesk::CAABox xEntryBox;
    // The high 16 bits pick the block and the low 16 the entry: 0x00030005 gives block 3, entry 5.
    // The unsigned cast keeps the shift from dragging in the sign bit.
    const int32_t kiBlock = static_cast<int32_t>(static_cast<uint32_t>(m_iGraphic) >> 16);
    if (m_iGraphic == -1 || !p_krSource.GetEntryBox(kiBlock, m_iGraphic & 0xFFFF, xEntryBox)) {
        return false;
    }
    Vesk::COBox xBox;
    xBox.SetFromAABox(xEntryBox);
    xBox.Rotate(m_xRot);
    // The position is added after the rotation, so the world offset itself is not rotated. A
    // failed lookup above leaves the former m_xBox in place.
    xBox.m_vOrigin = Vec3(xBox.m_vOrigin.x + m_vPos.x, xBox.m_vOrigin.y + m_vPos.y, xBox.m_vOrigin.z + m_vPos.z);
    m_xBox = xBox;
    return true;
}

bool CIdiObjGrid::Init(int32_t p_iWidth, int32_t p_iHeight)
{
    // Refusal comes before Clear, so a bad size keeps the existing grid. Zero is accepted and
    // gives a grid without cells.
    if (p_iWidth < 0 || p_iHeight < 0 || p_iWidth > kiMaxSide || p_iHeight > kiMaxSide) {
        LogPrint(kpkIdiObjChannel, kiLogError, "idle object grid of %d x %d cells refused", p_iWidth, p_iHeight);
        return false;
    }
    Clear();
    m_vxCells.NewEntries(p_iWidth * p_iHeight);
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    return true;
}

void CIdiObjGrid::Clear()
{
    m_vxCells.Clear();
    m_iWidth = 0;
    m_iHeight = 0;
}

int32_t CIdiObjGrid::CoordOf(float p_fWorld, int32_t p_iCount)
{
    // Clamped before the conversion, so far-off and NaN positions convert
    // nothing undefined.
    const float kfCell = p_fWorld / kfCellSize;
    // Written as a negation because NaN fails the comparison and so lands in cell 0. With 8 cells,
    // 6.9 gives 6 and anything from 7.0 up gives 7.
    if (!(kfCell >= 0.0f)) {
        return 0;
    }
    if (kfCell >= static_cast<float>(p_iCount - 1)) {
        return p_iCount - 1;
    }
    return static_cast<int32_t>(kfCell);
}

int32_t CIdiObjGrid::CellOf(const CIdiObj& p_krRecord) const
{
    if (m_vxCells.NumEntries() == 0) {
        // Leaving here on an empty grid also ensures that CoordOf gets counts of at least 1.
        return -1;
    }
    return CellIndex(CoordOf(p_krRecord.m_vPos.x, m_iWidth), CoordOf(p_krRecord.m_vPos.y, m_iHeight));
}

CIdiObj* CIdiObjGrid::Add(const CIdiObj& p_krRecord)
{
    const int32_t kiCell = CellOf(p_krRecord);
    if (kiCell < 0) {
        LogPrint(kpkIdiObjChannel, kiLogError, "idle object '%s' added to an empty grid", p_krRecord.m_sName.c_str());
        return nullptr;
    }
    DynArray<CIdiObj>& rvxCell = m_vxCells[kiCell];
    return &rvxCell[rvxCell.AddEntry(p_krRecord)];
}

int32_t CIdiObjGrid::GetNumRecords() const
{
    int32_t iCount = 0;
    for (int32_t i = 0; i < m_vxCells.NumEntries(); ++i) {
        iCount += m_vxCells[i].NumEntries();
    }
    return iCount;
}

const CIdiObj* CIdiObjGrid::GetRecord(int32_t p_iIndex) const
{
    // Records are numbered cell by cell. With cells of 2, 0 and 3 records, index 3 becomes 1 after
    // the first cell and picks the second record of the third. Negative or too large indexes give
    // nullptr.
    int32_t iLeft = p_iIndex;
    for (int32_t i = 0; iLeft >= 0 && i < m_vxCells.NumEntries(); ++i) {
        const DynArray<CIdiObj>& krvxCell = m_vxCells[i];
        if (iLeft < krvxCell.NumEntries()) {
            return &krvxCell[iLeft];
        }
        iLeft -= krvxCell.NumEntries();
    }
    return nullptr;
}

}  // namespace ZEM
