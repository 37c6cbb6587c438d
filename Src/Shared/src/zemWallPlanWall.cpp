/*
 * Works out which tiles a wall, tower or gate would take. PlanWall turns a class name and two
 * world points into tiles, tries them out on the map itself under an undo list, and takes the
 * trial back before it fills in the result. Gates branch off early to PlanGate, which looks for a
 * pair of tiles and needs no trial. The caller's wall is overwritten as the last step of a
 * successful plan, so a failed plan leaves it as it was.
 */
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zemWallMap.h"

#include <algorithm>

namespace ZEM {

namespace {

// Ground down to one unit below sea level still counts as buildable.
constexpr float kfWallPlanLowest = CObjPlaceChecker::kfSeaLevel - 1.0f;

// Packs race into bits 0 to 2, class into bits 3 to 5 and part into bits 6 and 7: race 2, class 1,
// part 3 gives 2 + 8 + 192 = 202. The masks cut larger values so that they can't spill into the
// next field.
uint8_t WallPlanByte(int32_t p_iRace, int32_t p_iClass, int32_t p_iPart)
{
    return static_cast<uint8_t>((p_iRace & 7) | ((p_iClass & 7) << 3) | ((p_iPart & 3) << 6));
}

void WallPlanKeep(CWallMap::CWall& p_rxWall, int32_t p_iKeep)
{
    // The clamp holds the number to remove between 0 and the size: of 5 points, a keep of 2
    // removes 3, -1 removes all 5 and 9 removes none.
    const int32_t iKeep = std::clamp(p_iKeep, 0, p_rxWall.m_vxPoints.NumEntries());
    p_rxWall.m_vxPoints.RemoveLastEntries(p_rxWall.m_vxPoints.NumEntries() - iKeep);
}

}  // namespace

bool CWallMap::PlanGate(int32_t p_iCol, int32_t p_iRow, const Vec3& p_krvStart, int32_t p_iOwner, int32_t p_iRace,
                        int32_t p_iClass, CWall& p_rxWall)
{
    // From the start point to the centre: a start on the tile's lower edge
    // names the direction into the tile.
    const Vec3 vCentre = TileToWorld(p_iCol, p_iRow, true);
    // The cast cuts toward zero, so an offset below 4 units counts as 0 and one from 4 to just
    // under 8 as 1.
    const int32_t iDX = static_cast<int32_t>((vCentre.x - p_krvStart.x) / 4.0f);
    const int32_t iDY = static_cast<int32_t>((vCentre.y - p_krvStart.y) / 4.0f);
    // If no direction matches the offset, the search begins at 0.
    int32_t iFirst = 0;
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        iFirst = DirX(iDir) == iDX && DirY(iDir) == iDY ? iDir : iFirst;
    }
    // The wanted direction goes first and the other seven follow in turn, so the gate may face
    // another way than asked.
    for (int32_t iTry = 0; iTry < 8; ++iTry) {
        const int32_t iDir = Dir(iFirst + iTry);
        if (!CanPlaceGate(p_iCol, p_iRow, iDir, p_iOwner, p_iRace)) {
            continue;
        }
        const int32_t iCol2 = p_iCol + DirX(iDir);
        const int32_t iRow2 = p_iRow + DirY(iDir);
        // The gate takes the highest class among the one asked for and bits 7 and 8 of both tile
        // words: asked 1 over a word of 0x0100 gives 2.
        const int32_t iClass =
            std::max({p_iClass, (GetWord(p_iCol, p_iRow) >> 7) & 3, (GetWord(iCol2, iRow2) >> 7) & 3});
        p_rxWall.m_iValue = WallPlanByte(p_iRace, iClass, Gate);
        AddWallTile(p_rxWall, p_iCol, p_iRow, true);
        AddWallTile(p_rxWall, iCol2, iRow2, true);
        return true;
    }
    LogPrint(kpkWallMapChannel, kiLogWarn, "no gate fits at (%d,%d)", p_iCol, p_iRow);
    return false;
}

// Puts the kept points on the map one by one, so that each check sees the tiles set before it. A
// failure leaves the earlier ones set, and the caller has to call RestoreTiles. p_iKeep must not
// exceed the number of points.
bool CWallMap::PlacesKeptTiles(const CWall& p_krWall, int32_t p_iKeep, int32_t p_iOwner, int32_t p_iRace,
                               int32_t p_iClass, int32_t p_iPart)
{
    for (int32_t i = 0; i < p_iKeep; ++i) {
        const CWallPoint& krPoint = p_krWall.m_vxPoints[i];
        if (!CanPlaceAt(krPoint.m_iX, krPoint.m_iY, p_iOwner, p_iRace, p_iClass, p_iPart)) {
            LogPrint(kpkWallMapChannel, kiLogWarn, "can't place here (%d,%d)", krPoint.m_iX, krPoint.m_iY);
            return false;
        }
        // Saving has to come before SetTile, or the undo would hold the trial value.
        SaveTile(krPoint.m_iX, krPoint.m_iY);
        SetTile(krPoint.m_iX, krPoint.m_iY, p_iOwner, p_iRace, p_iClass, p_iPart);
    }
    return true;
}

bool CWallMap::PlanWall(int32_t p_iOwner, const YStr& p_krsClass, const Vec3& p_krvStart, const Vec3& p_krvEnd,
                        CWall& p_rxWall, int32_t p_iKeep)
{
    int32_t iRace = 0;
    int32_t iClass = 0;
    int32_t iPart = 0;
    if (!FindWallClass(p_krsClass, iRace, iClass, iPart)) {
        LogPrint(kpkWallMapChannel, kiLogWarn, "Given class (%s) not found as wall class", p_krsClass.c_str());
        return false;
    }
    int32_t iCol0 = 0;
    int32_t iRow0 = 0;
    WorldToTile(p_krvStart.x, p_krvStart.y, iCol0, iRow0);
    if (!IsInside(iCol0, iRow0)) {
        LogPrint(kpkWallMapChannel, kiLogWarn, "start not on map");
        return false;
    }
    // The negated >= refuses a NaN height as well.
    if (!(TerrainHeight(p_krvStart.x, p_krvStart.y) >= kfWallPlanLowest)) {
        LogPrint(kpkWallMapChannel, kiLogWarn, "start under water");
        return false;
    }
    // Work on a copy: the caller's wall changes only when the plan succeeds.
    CWall xWall = p_rxWall;
    const int32_t iKeep = std::clamp(p_iKeep, 0, xWall.m_vxPoints.NumEntries());
    WallPlanKeep(xWall, iKeep);
    if (iPart == Gate) {
        if (!PlanGate(iCol0, iRow0, p_krvStart, p_iOwner, iRace, iClass, xWall)) {
            return false;
        }
        p_rxWall = xWall;
        return true;
    }
    // A tower uses only its start tile, yet its end point has to pass these checks too.
    int32_t iCol1 = 0;
    int32_t iRow1 = 0;
    WorldToTile(p_krvEnd.x, p_krvEnd.y, iCol1, iRow1);
    if (!IsInside(iCol1, iRow1)) {
        LogPrint(kpkWallMapChannel, kiLogWarn, "end not on map");
        return false;
    }
    if (!(TerrainHeight(p_krvEnd.x, p_krvEnd.y) >= kfWallPlanLowest)) {
        LogPrint(kpkWallMapChannel, kiLogWarn, "end under water");
        return false;
    }
    // From here on each way out goes through RestoreTiles, so the undo list must start empty.
    ClearUndo();
    // The box around both ends gets a margin of 3 tiles: (10,20) to (14,18) becomes (7,15) to
    // (17,23).
    MarkObstacles(std::min(iCol0, iCol1) - 3, std::min(iRow0, iRow1) - 3, std::max(iCol0, iCol1) + 3,
                  std::max(iRow0, iRow1) + 3, true);
    // The kept tiles go first, so that the start tile is checked with them in place.
    if (!PlacesKeptTiles(xWall, iKeep, p_iOwner, iRace, iClass, iPart) ||
        !CanPlaceAt(iCol0, iRow0, p_iOwner, iRace, iClass, iPart)) {
        RestoreTiles();
        return false;
    }
    std::vector<CWallPoint> vxPath;
    if (iPart == Tower) {
        vxPath.push_back(CWallPoint{static_cast<int16_t>(iCol0), static_cast<int16_t>(iRow0), 0, 0});
    } else if (iCol0 == iCol1 && iRow0 == iRow1) {
        vxPath.push_back(CWallPoint{static_cast<int16_t>(iCol0), static_cast<int16_t>(iRow0), 0, 0});
    } else {
        // A blocked end is only logged; FindPath decides whether the plan fails.
        if (IsBlocked(iCol1, iRow1, p_iOwner, iRace, iPart)) {
            LogPrint(kpkWallMapChannel, kiLogInfo, "end point is blocked (%d, %d), Owner=%d, iRace=%d, iClass=%d",
                     iCol1, iRow1, p_iOwner, iRace, iClass);
        }
        if (!FindPath(iCol0, iRow0, iCol1, iRow1, p_iOwner, iRace, iClass, iPart, vxPath)) {
            RestoreTiles();
            return false;
        }
    }
    // The trial tiles must be gone before IsWallTile is asked below, or they could pass for walls
    // that already stand.
    RestoreTiles();
    xWall.m_iValue = WallPlanByte(iRace, iClass, iPart);
    for (const CWallPoint& krPoint : vxPath) {
        AddWallTile(xWall, krPoint.m_iX, krPoint.m_iY, IsWallTile(krPoint.m_iX, krPoint.m_iY, p_iOwner, iRace, iPart));
    }
    p_rxWall = xWall;
    return true;
}

}  // namespace ZEM
