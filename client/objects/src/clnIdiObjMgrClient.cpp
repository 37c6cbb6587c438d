/*
 * Keeps the scenery records received from the server in a cell grid and draws those near the
 * camera. HandleMessage decodes the grid size and the single or bulk placements, and passes
 * records through Insert, which checks them and computes their boxes. The size has to arrive
 * before the placements, since a record's position is tested against the grid. Render then walks
 * the cells in view and hands each record to DrawRecord, which filters by graphic and distance,
 * and both keep their counts in m_xStats.
 */
#include "clnObjects/clnIdiObjMgrClient.h"

#include "clnObjects/clnObjRenderIf.h"
#include "clnObjects/clnObjSupport.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

// Covers height and rotation as well, which the later range test never looks at.
bool IdiObjFinite(const ZEM::CIdiObj& p_krRecord)
{
    const float afValues[7] = {p_krRecord.m_vPos.x, p_krRecord.m_vPos.y, p_krRecord.m_vPos.z, p_krRecord.m_xRot.x,
                               p_krRecord.m_xRot.y, p_krRecord.m_xRot.z, p_krRecord.m_xRot.w};
    return std::all_of(std::begin(afValues), std::end(afValues),
                       [](float p_fValue) { return std::isfinite(p_fValue); });
}

bool IdiObjBoxFinite(const Vesk::COBox& p_krBox)
{
    const Vec3 avParts[4] = {p_krBox.m_vOrigin, p_krBox.m_avEdge[0], p_krBox.m_avEdge[1], p_krBox.m_avEdge[2]};
    return std::all_of(std::begin(avParts), std::end(avParts), [](const Vec3& p_krvV) {
        return std::isfinite(p_krvV.x) && std::isfinite(p_krvV.y) && std::isfinite(p_krvV.z);
    });
}

// Inside 0 .. side x 32: the shared grid would clamp a position outside to
// its edge cell.
bool IdiObjInside(float p_fWorld, int32_t p_iCells)
{
    // The upper end is exclusive: a side of 4 cells accepts 0 up to just below 128, and a side of
    // 0 cells accepts nothing.
    return p_fWorld >= 0.0f && p_fWorld < static_cast<float>(p_iCells) * ZEM::CIdiObjGrid::kfCellSize;
}

}  // namespace

bool CIdiObjMgrClient::HandleMsg(CConnection&, const CEvtPointer& p_krMsg)
{
    return p_krMsg.IsValid() && HandleMessage(*p_krMsg);
}

// True means the command was recognised, not that it was applied: a payload that can't be read
// changes nothing but still counts as handled. False leaves the block to other handlers.
bool CIdiObjMgrClient::HandleMessage(const CMsgBlock& p_krBlock)
{
    if (!p_krBlock.HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SIObjCmd))) {
        return false;
    }
    switch (ZEM::GetCmdNumber(p_krBlock)) {
    case ZEM::kiSIObjGridSize: {
        int32_t iWidth = 0;
        int32_t iHeight = 0;
        if (ZEM::ReadSIObjCmd2(p_krBlock, iWidth, iHeight)) {
            m_xGrid.Init(iWidth, iHeight);
        }
        return true;
    }
    case ZEM::kiSIObjPlacement: {
        ZEM::CIdiObj xRecord;
        if (ZEM::ReadSIObjCmd3(p_krBlock, xRecord) && !Insert(xRecord)) {
            ZEM::LogPrint(kpkIdiObjChannel, kiLogWarn, "SIObjCmd 3: 1 scenery record dropped");
        }
        return true;
    }
    case ZEM::kiSIObjPlacements: {
        DynArray<ZEM::CIdiObj> vxRecords;
        if (ZEM::ReadSIObjCmd4(p_krBlock, vxRecords)) {
            InsertAll(vxRecords);
        }
        return true;
    }
    default:
        return false;
    }
}

// Counts the refusals so that a bulk command logs one warning with the total instead of a line per
// record.
void CIdiObjMgrClient::InsertAll(const DynArray<ZEM::CIdiObj>& p_krvxRecords)
{
    int32_t iDropped = 0;
    for (int32_t i = 0; i < p_krvxRecords.NumEntries(); ++i) {
        iDropped += Insert(p_krvxRecords[i]) ? 0 : 1;
    }
    if (iDropped > 0) {
        ZEM::LogPrint(kpkIdiObjChannel, kiLogWarn, "SIObjCmd 4: %d of %d scenery records dropped", iDropped,
                      p_krvxRecords.NumEntries());
    }
    ZEM::LogPrint(kpkIdiObjChannel, kiLogInfo, "SIObjCmd 4: %d scenery records received",
                  p_krvxRecords.NumEntries() - iDropped);
}

// Takes the record by value because the box is computed into this copy before it is stored. False
// means not stored, either for a bad position or because the grid refused it.
bool CIdiObjMgrClient::Insert(ZEM::CIdiObj p_xRecord)
{
    if (!IdiObjFinite(p_xRecord) || !IdiObjInside(p_xRecord.m_vPos.x, m_xGrid.GetWidth()) ||
        !IdiObjInside(p_xRecord.m_vPos.y, m_xGrid.GetHeight())) {
        return false;
    }
    // Without a box the record is never drawn: the zero box stays.
    if (m_pkGfx != nullptr) {
        (void)p_xRecord.UpdateBox(*m_pkGfx);
    }
    return m_xGrid.Add(p_xRecord) != nullptr;
}

// Goes cell by cell, so the IDs follow grid order and not arrival order, and a graphic used by
// several records appears once for each.
std::vector<int32_t> CIdiObjMgrClient::GetEntryIds() const
{
    std::vector<int32_t> viIds;
    for (int32_t iCell = 0; iCell < m_xGrid.NumCells(); ++iCell) {
        const DynArray<ZEM::CIdiObj>& krvxCell = m_xGrid.GetCell(iCell);
        for (int32_t i = 0; i < krvxCell.NumEntries(); ++i) {
            viIds.push_back(krvxCell[i].m_iGraphic);
        }
    }
    return viIds;
}

void CIdiObjMgrClient::Render(IIdiObjView& p_rxView, IObjRenderer* p_pxRenderer)
{
    // Reset before the early exits, so a frame that draws nothing doesn't show the counts of the
    // one before.
    m_xStats = TIdiObjStats();
    // The m_bRender switch has effect only in the level editor; in other modes scenery is drawn
    // whatever its value.
    if ((!m_bRender && p_rxView.IsLevelEditor()) || p_rxView.IsVideoPlaying() || m_pkGfx == nullptr) {
        return;
    }
    YRct xBlocks;
    if (!p_rxView.GetVisibleBlockRange(xBlocks)) {
        return;
    }
    // One cell around the blocks in view: a record's box reaches beyond its
    // cell.
    const int32_t iLeft = std::max(0, xBlocks.left - 1);
    // With 4 columns and blocks 2 to 5 in view, the columns run from 1 to 3. An empty grid gives a
    // right edge of -1, so the loops don't run.
    const int32_t iRight = std::min(m_xGrid.GetWidth() - 1, xBlocks.right + 1);
    const int32_t iTop = std::max(0, xBlocks.top - 1);
    const int32_t iBottom = std::min(m_xGrid.GetHeight() - 1, xBlocks.bottom + 1);
    const Vec3 vEye = p_rxView.GetCameraEye();
    const float fMaxView = p_rxView.GetMaxViewDistance();
    for (int32_t iRow = iTop; iRow <= iBottom; ++iRow) {
        for (int32_t iCol = iLeft; iCol <= iRight; ++iCol) {
            const DynArray<ZEM::CIdiObj>& krvxCell = m_xGrid.GetCell(m_xGrid.CellIndex(iCol, iRow));
            for (int32_t i = 0; i < krvxCell.NumEntries(); ++i) {
                DrawRecord(krvxCell[i], p_rxView, p_pxRenderer, vEye, fMaxView);
            }
        }
    }
    // Once per change, not per frame.
    if (m_xStats.m_iDrawn != m_iLoggedDrawn) {
        m_iLoggedDrawn = m_xStats.m_iDrawn;
        ZEM::LogPrint(kpkIdiObjChannel, kiLogInfo, "scenery drawn: %d of %d records", m_xStats.m_iDrawn,
                      m_xStats.m_iConsidered);
    }
}

void CIdiObjMgrClient::DrawRecord(const ZEM::CIdiObj& p_krRecord, IIdiObjView& p_rxView, IObjRenderer* p_pxRenderer,
                                  const Vec3& p_krvEye, float p_fMaxView)
{
    ++m_xStats.m_iConsidered;
    const Vec3 vTo(p_krRecord.m_vPos.x - p_krvEye.x, p_krRecord.m_vPos.y - p_krvEye.y,
                   p_krRecord.m_vPos.z - p_krvEye.z);
    // A negative level from the view is raised to 0 before it is used as the render mode.
    const int32_t iLod = std::max(0, p_rxView.GetLodLevel(std::sqrt(vTo.x * vTo.x + vTo.y * vTo.y + vTo.z * vTo.z)));
    // The box test comes before the distance query, so the view never gets NaN or infinite
    // corners.
    if (!m_pkGfx->IsValidEntry(p_krRecord.m_iGraphic) || !IdiObjBoxFinite(p_krRecord.m_xBox)) {
        ++m_xStats.m_iRejected;
        return;
    }
    const float fDistance = p_rxView.GetBoxDistance(p_krRecord.m_xBox);
    // Written as a negated range so that a NaN distance, which fails both comparisons, is rejected
    // too. A distance equal to the maximum still draws.
    if (!(fDistance >= 0.0f && fDistance <= p_fMaxView)) {
        ++m_xStats.m_iRejected;
        return;
    }
    // An entry without a graphic of its own shows the stand-by graphic.
    const int32_t iEntry =
        m_pkGfx->IsUsableEntry(p_krRecord.m_iGraphic) ? p_krRecord.m_iGraphic : (m_pkGfx->IsUsableEntry(0) ? 0 : -1);
    // Such a record stays counted as considered, but as neither rejected nor drawn.
    if (iEntry < 0 || p_pxRenderer == nullptr) {
        return;
    }
    Mat4 xWorld;
    ObjPoseMatrix(p_krRecord.m_xRot, 1.0f, p_krRecord.m_vPos, xWorld);
    p_pxRenderer->SetRenderMode(iLod);
    // The state is reset for each record, so settings left by an object drawn earlier don't carry
    // over.
    p_pxRenderer->State() = TObjRenderState();
    p_pxRenderer->RenderObject(m_pkGfx->GetDescID(iEntry), xWorld);
    ++m_xStats.m_iDrawn;
}

}  // namespace cln
