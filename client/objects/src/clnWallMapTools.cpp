// The wall tool: planning a wall, the placement test around a tile and the
// wall record's existing object.
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnWallMapCln.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

constexpr const char* kpkWallToolChannel = "Zem.Client.WallMap";
constexpr float kfWallToolDeepWater = 16.0f - 1.0f;

// Refuses NaN and infinite values as well as an x of 1 or less; y and z need only be finite.
bool WallToolPointValid(const Vec3& p_krvPoint)
{
    return std::isfinite(p_krvPoint.x) && std::isfinite(p_krvPoint.y) && std::isfinite(p_krvPoint.z) &&
           p_krvPoint.x > 1.0f;
}

YStr WallToolPointText(const Vec3& p_krvPoint)
{
    return YStr::Create("(%f, %f, %f)", static_cast<double>(p_krvPoint.x), static_cast<double>(p_krvPoint.y),
                        static_cast<double>(p_krvPoint.z));
}

// The direction index of a step of one tile; -1 for any other step.
int32_t WallToolStepDir(int32_t p_iDX, int32_t p_iDY)
{
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        if (ZEM::CWallMap::DirX(iDir) == p_iDX && ZEM::CWallMap::DirY(iDir) == p_iDY) {
            return iDir;
        }
    }
    return -1;
}

}  // namespace

// Without a mode the answer is -1, which the tile's four owner bits can't tell from 15.
int32_t CWallMapCln::LocalPlayer() const
{
    const IModeView* pkMode = m_rxMgr.GetMode();
    return pkMode != nullptr ? pkMode->GetLocalPlayerID() : -1;
}

bool CWallMapCln::CalcWall(int32_t p_iOwner, const YStr& p_krsClass, const Vec3& p_krvStart, const Vec3& p_krvEnd,
                           CWall& po_rxWall, int32_t p_iNumValidTiles)
{
    const IModeView* pkMode = m_rxMgr.GetMode();
    if (pkMode == nullptr) {
        ZEM::LogPrint(kpkWallToolChannel, kiLogWarn, "no client present");
        return false;
    }
    if (!WallToolPointValid(p_krvStart)) {
        ZEM::LogPrint(kpkWallToolChannel, kiLogError, "CalcWall Start Point invalid: %s",
                      WallToolPointText(p_krvStart).c_str());
        return false;
    }
    if (!WallToolPointValid(p_krvEnd)) {
        ZEM::LogPrint(kpkWallToolChannel, kiLogError, "CalcWall End Point invalid: %s",
                      WallToolPointText(p_krvEnd).c_str());
        return false;
    }
    // Only the level editor may plan for another owner; in other modes the passed owner gives way
    // to the local player here.
    const int32_t iOwner =
        pkMode->GetModeKind() == IModeView::kiKindLevelEditor ? p_iOwner : pkMode->GetLocalPlayerID();
    if (!PlanWall(iOwner, p_krsClass, p_krvStart, p_krvEnd, po_rxWall, p_iNumValidTiles)) {
        return false;
    }
    const int32_t iCount = po_rxWall.m_vxPoints.NumEntries();
    // With two points or fewer there is no inner point, so the gate flags stay as PlanWall left
    // them.
    if (iCount <= 2) {
        return true;
    }
    // The planned tiles are entered as plain walls for a moment, so that CanPlaceGate judges them
    // as if the wall stood. Each tile is saved before it is changed, which is what RestoreTiles
    // needs to undo it.
    for (int32_t i = 0; i < iCount; ++i) {
        const ZEM::CWallPoint& krPoint = po_rxWall.m_vxPoints[i];
        SaveTile(krPoint.m_iX, krPoint.m_iY);
        SetTile(krPoint.m_iX, krPoint.m_iY, iOwner, 0, 1, Wall);
    }
    // The end points are left out: of five points, 1, 2 and 3 are tested.
    for (int32_t i = 1; i + 1 < iCount; ++i) {
        ZEM::CWallPoint& rxPoint = po_rxWall.m_vxPoints[i];
        const ZEM::CWallPoint& krPrev = po_rxWall.m_vxPoints[i - 1];
        // The direction comes from the previous point. If that isn't exactly one tile away the
        // result is -1 and the flag keeps its value.
        const int32_t iDir = WallToolStepDir(rxPoint.m_iX - krPrev.m_iX, rxPoint.m_iY - krPrev.m_iY);
        if (iDir >= 0) {
            rxPoint.m_iFlags = CanPlaceGate(rxPoint.m_iX, rxPoint.m_iY, iDir, p_iOwner, 0) ? 1 : 0;
        }
    }
    RestoreTiles();
    return true;
}

bool CWallMapCln::GetPlacement(int32_t p_iDX, int32_t p_iDY) const
{
    if (p_iDX < -1 || p_iDX > 1 || p_iDY < -1 || p_iDY > 1) {
        return false;
    }
    // Cells lie row by row with the centre at index 4; offset (1, -1) is index 2. Offsets outside
    // the 3 by 3 field were answered with false above.
    return m_abPlacement[(p_iDY + 1) * 3 + p_iDX + 1];
}

void CWallMapCln::ShowPlacement(const CWall& p_krWall, const Vec3& p_krvPos)
{
    // Clearing comes before the checks, so each early return leaves a field on which nothing can
    // be placed.
    for (bool& rbCell : m_abPlacement) {
        rbCell = false;
    }
    if (m_rxMgr.GetMode() == nullptr) {
        ZEM::LogPrint(kpkWallToolChannel, kiLogWarn, "no client present");
        return;
    }
    int32_t iCol = 0;
    int32_t iRow = 0;
    WorldToTile(p_krvPos.x, p_krvPos.y, iCol, iRow);
    if (!IsInside(iCol, iRow)) {
        ZEM::LogPrint(kpkWallToolChannel, kiLogWarn, "pos not on map");
        return;
    }
    // Written as a negated comparison so that a NaN height is refused too; a plain "less than"
    // would let it through.
    if (!(TerrainHeight(p_krvPos.x, p_krvPos.y) >= kfWallToolDeepWater)) {
        ZEM::LogPrint(kpkWallToolChannel, kiLogWarn, "pos under water");
        return;
    }
    const int32_t iRace = p_krWall.m_iValue & 7;
    const int32_t iLevel = (p_krWall.m_iValue >> 3) & 7;
    const int32_t iPart = (p_krWall.m_iValue >> 6) & 3;
    if (iPart == Gate) {
        return;
    }
    // Kept for DrawGridView, which draws the field around this tile.
    m_iPlaceCol = iCol;
    m_iPlaceRow = iRow;
    const int32_t iOwner = LocalPlayer();
    // Covers 7 by 7 tiles, two more on each side than the 3 by 3 field tested below.
    MarkObstacles(iCol - 3, iRow - 3, iCol + 3, iRow + 3, true);
    // The record's own tiles are in the map during the tests and are taken out again by
    // RestoreTiles after the loop.
    WriteRecordTiles(p_krWall, iOwner, false);
    for (int32_t iDY = -1; iDY <= 1; ++iDY) {
        for (int32_t iDX = -1; iDX <= 1; ++iDX) {
            m_abPlacement[(iDY + 1) * 3 + iDX + 1] = CanPlaceAt(iCol + iDX, iRow + iDY, iOwner, iRace, iLevel, iPart);
        }
    }
    RestoreTiles();
}

// Leaves its changes in the map: the caller must call RestoreTiles when done. An empty record
// writes nothing, even with p_bFirstOnly, since the count is then the smaller of 1 and 0.
void CWallMapCln::WriteRecordTiles(const CWall& p_krWall, int32_t p_iOwner, bool p_bFirstOnly)
{
    const int32_t iCount =
        p_bFirstOnly ? std::min(1, p_krWall.m_vxPoints.NumEntries()) : p_krWall.m_vxPoints.NumEntries();
    for (int32_t i = 0; i < iCount; ++i) {
        const ZEM::CWallPoint& krPoint = p_krWall.m_vxPoints[i];
        SaveTile(krPoint.m_iX, krPoint.m_iY);
        SetTile(krPoint.m_iX, krPoint.m_iY, p_iOwner, p_krWall.m_iValue & 7, (p_krWall.m_iValue >> 3) & 7,
                (p_krWall.m_iValue >> 6) & 3);
    }
}

// Looks at the first point only. For a gate record the answer is null, because GetWallObj returns
// no object for gate tiles.
CObj* CWallMapCln::GetWall(const CWall& p_krWall)
{
    if (p_krWall.m_vxPoints.NumEntries() == 0) {
        return nullptr;
    }
    const ZEM::CWallPoint& krFirst = p_krWall.m_vxPoints[0];
    return GetWallObj(krFirst.m_iX, krFirst.m_iY, 0);
}

int32_t CWallMapCln::GetWallClass(const YStr& p_krsClass)
{
    int32_t iRace = 0;
    int32_t iClass = 0;
    int32_t iPart = 0;
    // An unknown name must give WC_Invalid, as the untouched iPart of 0 could be taken for a real
    // part.
    return FindWallClass(p_krsClass, iRace, iClass, iPart) ? iPart : WC_Invalid;
}

}  // namespace cln
