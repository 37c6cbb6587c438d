/*
 * Keeps the wall tile map in step with the world: wall objects that come and go, trees and other
 * objects in the way, and changes of the terrain. ObjectTile turns an object into tile, direction,
 * race, class and part, and adding, removing and snapping all start from it. Adding and removing
 * first update the tiles, then report the change to the tile and its neighbours. The obstacle code
 * saves a tile in m_vxUndo before it sets the blocked flag, so RestoreTiles can put the map back
 * afterwards.
 */
#include "veskCore/veskBox.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemObjBase.h"
#include "zemWallMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZEM {

namespace {

constexpr float kfWallObjEighthTurn = 0.785398163f;
constexpr float kfWallObjMaxCoord = 1.0e9f;
constexpr int32_t kiWallTerrainBlock = 4;  // tiles per 32-unit terrain block

// Clamps while the value is still a float, so a coordinate far off the map becomes the first or
// last tile and the cast can't overflow. With 8-unit tiles and p_iSize 100, -5 gives 0, 20 gives 2
// and 5000 gives 99.
int32_t WallObjClampTile(float p_fValue, int32_t p_iSize)
{
    return static_cast<int32_t>(
        std::clamp(std::floor(p_fValue / CWallMap::kfTileSize), 0.0f, static_cast<float>(p_iSize - 1)));
}

}  // namespace

// The result of ObjectTile for one object. Use it only when that call returned true, since some
// fields may be filled before it fails.
struct CWallMap::CObjTile
{
    int32_t m_iCol = 0;
    int32_t m_iRow = 0;
    int32_t m_iDir = 0;
    int32_t m_iRace = 0;
    int32_t m_iClass = 0;
    int32_t m_iPart = 0;
    bool m_bCentred = false;
};

// Returns false if the class is no wall class, the position or angle is unusable, or the tile lies
// off the map. With p_bCentreShift true, a centred gate keeps its own position while m_bNewGates
// is on; with false, every gate is shifted.
bool CWallMap::ObjectTile(const CObjBase& p_krObj, bool p_bCentreShift, CObjTile& po_rxTile) const
{
    if (!FindWallClass(p_krObj.GetClassName(), po_rxTile.m_iRace, po_rxTile.m_iClass, po_rxTile.m_iPart)) {
        return false;
    }
    Vec3 vPos = p_krObj.GetPos();
    const float fAngle = p_krObj.GetRotation().z;
    // The negated less-than also catches a NaN coordinate, for which the comparison is false, so
    // the casts to int below stay in range.
    if (!std::isfinite(fAngle) || !(std::fabs(vPos.x) < kfWallObjMaxCoord && std::fabs(vPos.y) < kfWallObjMaxCoord)) {
        LogPrint(kpkWallMapChannel, kiLogWarn, "wall object '%s' with a position or rotation that is no number",
                 p_krObj.GetClassName().c_str());
        return false;
    }
    // Centred means that both coordinates, cut to whole numbers, are 4 past a multiple of 8, the
    // middle of a tile: 12.7 counts, 16.0 doesn't.
    po_rxTile.m_bCentred = static_cast<int32_t>(vPos.x) % 8 == 4 && static_cast<int32_t>(vPos.y) % 8 == 4;
    // The step count is reduced before truncation so that no angle leaves
    // the range of an int.
    const float fSteps = std::fmod(11.0f - std::fmod(fAngle / kfWallObjEighthTurn, 8.0f), 8.0f);
    // Angle 0 gives 11 mod 8, direction 3. A quarter turn is two steps, so 11 - 2 = 9 wraps to
    // direction 1. Starting from 11 keeps the difference positive for angles just under a full
    // turn.
    po_rxTile.m_iDir = Dir(static_cast<int32_t>(fSteps));
    const bool bShift = !(p_bCentreShift && m_bNewGates && po_rxTile.m_bCentred);
    // A gate over two tiles sits on their shared border, where rounding could pick either. Half a
    // unit back settles it: at x 16 in direction 3 it moves to 15.5, so column 1 is its tile and
    // column 2 its second one. A centred gate stays in its tile even when shifted.
    if (po_rxTile.m_iPart == Gate && bShift) {
        vPos.x -= 0.5f * static_cast<float>(DirX(po_rxTile.m_iDir));
        vPos.y -= 0.5f * static_cast<float>(DirY(po_rxTile.m_iDir));
    }
    WorldToTile(vPos.x, vPos.y, po_rxTile.m_iCol, po_rxTile.m_iRow);
    return IsInside(po_rxTile.m_iCol, po_rxTile.m_iRow);
}

// Sets or clears the blocked flag beside a gate. A gate in an odd, straight direction has two
// sides: direction 3 gives 5 and 1. One in an even, diagonal direction has four, the straight
// neighbours 1, 3, 5 and 7.
void CWallMap::BlockGateSides(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir, bool p_bFlag)
{
    const bool bDiagonal = p_iDir % 2 == 0;
    for (int32_t iStep = bDiagonal ? 1 : 2; iStep < 8; iStep += bDiagonal ? 2 : 4) {
        const int32_t iSide = Dir(p_iDir + iStep);
        SetBlocked(p_iCol + DirX(iSide), p_iRow + DirY(iSide), p_bFlag);
    }
}

// Lets the surrounding walls and gates of the same owner and race react to a change at this tile.
// A tower causes no such update.
void CWallMap::TellNeighbours(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart)
{
    if (p_iPart == Tower) {
        return;
    }
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        const int32_t iCol = p_iCol + DirX(iDir);
        const int32_t iRow = p_iRow + DirY(iDir);
        if (IsOwnWallOrGate(iCol, iRow, p_iOwner, p_iRace)) {
            OnTileChanged(iCol, iRow, -1);
        }
    }
}

// A gate takes a second tile one step along its direction, unless it is centred and m_bNewGates is
// on; then it keeps one tile and blocks its sides. Both tiles must be written before OnTileChanged
// and TellNeighbours run, so that these see the finished gate. OnTowerPlaced needs the result of
// OnTileChanged, hence the order.
void CWallMap::AddWallObject(const CObjBase& p_krObj)
{
    CObjTile xTile;
    if (!ObjectTile(p_krObj, true, xTile)) {
        return;
    }
    const int32_t iOwner = p_krObj.GetOwner();
    SetTile(xTile.m_iCol, xTile.m_iRow, iOwner, xTile.m_iRace, xTile.m_iClass, xTile.m_iPart);
    OnTileSet(xTile.m_iCol, xTile.m_iRow);
    const bool bGate = xTile.m_iPart == Gate;
    const bool bSecond = bGate && !(m_bNewGates && xTile.m_bCentred);
    const int32_t iCol2 = xTile.m_iCol + DirX(xTile.m_iDir);
    const int32_t iRow2 = xTile.m_iRow + DirY(xTile.m_iDir);
    if (bGate && !bSecond) {
        BlockGateSides(xTile.m_iCol, xTile.m_iRow, xTile.m_iDir, true);
    } else if (bSecond) {
        SetTile(iCol2, iRow2, iOwner, xTile.m_iRace, xTile.m_iClass, xTile.m_iPart);
        OnTileSet(iCol2, iRow2);
    }
    const int32_t iChanged = OnTileChanged(xTile.m_iCol, xTile.m_iRow, -1);
    if (xTile.m_iPart == Tower) {
        OnTowerPlaced(xTile.m_iCol, xTile.m_iRow, &p_krObj, iChanged);
    }
    TellNeighbours(xTile.m_iCol, xTile.m_iRow, iOwner, xTile.m_iRace, xTile.m_iPart);
    if (bSecond) {
        TellNeighbours(iCol2, iRow2, iOwner, xTile.m_iRace, xTile.m_iPart);
    }
}

// Finds the tile again from the object's present position, so the object must not have moved since
// it was added. The tiles are cleared before the neighbours are told, so that they react to the
// gap.
void CWallMap::RemoveWallObject(const CObjBase& p_krObj)
{
    CObjTile xTile;
    if (!ObjectTile(p_krObj, false, xTile)) {
        return;
    }
    const int32_t iOwner = p_krObj.GetOwner();
    const bool bGate = xTile.m_iPart == Gate;
    const int32_t iCol2 = xTile.m_iCol + DirX(xTile.m_iDir);
    const int32_t iRow2 = xTile.m_iRow + DirY(xTile.m_iDir);
    OnTileCleared(xTile.m_iCol, xTile.m_iRow, &p_krObj);
    ClearTile(xTile.m_iCol, xTile.m_iRow, iOwner, xTile.m_iRace, xTile.m_iClass, xTile.m_iPart);
    if (bGate) {
        ClearTile(iCol2, iRow2, iOwner, xTile.m_iRace, xTile.m_iClass, xTile.m_iPart);
        OnTileCleared(iCol2, iRow2, nullptr);
        if (m_bNewGates) {
            BlockGateSides(xTile.m_iCol, xTile.m_iRow, xTile.m_iDir, false);
        }
    }
    OnTileChanged(xTile.m_iCol, xTile.m_iRow, -1);
    TellNeighbours(xTile.m_iCol, xTile.m_iRow, iOwner, xTile.m_iRace, xTile.m_iPart);
    if (bGate) {
        TellNeighbours(iCol2, iRow2, iOwner, xTile.m_iRace, xTile.m_iPart);
    }
}

// Moves an object to the spot that belongs to its tile: a gate to the part of the tile that lies
// in its direction, other pieces to the tile itself. Traps stay where they are.
void CWallMap::SnapWallObject(CObjBase& p_rxObj) const
{
    CObjTile xTile;
    if (!ObjectTile(p_rxObj, true, xTile) || xTile.m_iPart == Trap) {
        return;
    }
    const Vec3 vPos = xTile.m_iPart == Gate ? PartToWorld(xTile.m_iCol, xTile.m_iRow, xTile.m_iDir, true)
                                            : TileToWorld(xTile.m_iCol, xTile.m_iRow, true);
    p_rxObj.SetPos(vPos.x, vPos.y, vPos.z);
}

void CWallMap::SaveTile(int32_t p_iCol, int32_t p_iRow)
{
    if (IsInside(p_iCol, p_iRow)) {
        m_vxUndo.push_back(
            CUndo{p_iCol, p_iRow, GetWord(p_iCol, p_iRow), GetTrapBit(p_iCol, p_iRow) ? uint8_t(1) : uint8_t(0)});
    }
}

void CWallMap::RestoreTiles()
{
    // Runs from newest to oldest because a tile may have been saved more than once. If it was
    // saved as A and later as B, B is written first and A last, which leaves the oldest state.
    for (auto it = m_vxUndo.rbegin(); it != m_vxUndo.rend(); ++it) {
        SetWord(it->m_iCol, it->m_iRow, it->m_iWord);
        SetTrapBit(it->m_iCol, it->m_iRow, it->m_iTrap != 0);
    }
    m_vxUndo.clear();
}

// Blocks or frees the tiles whose centre lies inside a rotated rectangle. vQ is one corner, and
// each centre is projected onto the two sides that start there. For centre (12, 12) and half sides
// of 4, vQ is (8, 8): tile 1 has its centre 4 along a side of length 8 and is hit, while tile 2 at
// 12 is not.
void CWallMap::BlockFootprint(const CPlaceFootprint& p_krPrint, bool p_bFlag)
{
    const Vec2 vU(p_krPrint.m_vAxisU.x * p_krPrint.m_fHalfU, p_krPrint.m_vAxisU.y * p_krPrint.m_fHalfU);
    const Vec2 vV(p_krPrint.m_vAxisV.x * p_krPrint.m_fHalfV, p_krPrint.m_vAxisV.y * p_krPrint.m_fHalfV);
    const Vec2 vQ(p_krPrint.m_vCentre.x - vU.x - vV.x, p_krPrint.m_vCentre.y - vU.y - vV.y);
    const float fLenA = 2.0f * std::hypot(vU.x, vU.y);
    const float fLenB = 2.0f * std::hypot(vV.x, vV.y);
    const float afCheck[] = {vQ.x, vQ.y, vU.x, vU.y, vV.x, vV.y, fLenA, fLenB};
    // NaN fails this comparison too, so a broken footprint changes no tile.
    if (!std::all_of(std::begin(afCheck), std::end(afCheck),
                     [](float p_f) { return std::fabs(p_f) < kfWallObjMaxCoord; })) {
        return;
    }
    const float fMinX = std::min({vQ.x, vQ.x + 2 * vU.x, vQ.x + 2 * vV.x, vQ.x + 2 * vU.x + 2 * vV.x});
    const float fMaxX = std::max({vQ.x, vQ.x + 2 * vU.x, vQ.x + 2 * vV.x, vQ.x + 2 * vU.x + 2 * vV.x});
    const float fMinY = std::min({vQ.y, vQ.y + 2 * vU.y, vQ.y + 2 * vV.y, vQ.y + 2 * vU.y + 2 * vV.y});
    const float fMaxY = std::max({vQ.y, vQ.y + 2 * vU.y, vQ.y + 2 * vV.y, vQ.y + 2 * vU.y + 2 * vV.y});
    // A side without length gets a zero axis instead of a division by zero. Its projection is then
    // 0, which passes the range test below.
    const Vec2 vA = fLenA > 0.0f ? Vec2(2 * vU.x / fLenA, 2 * vU.y / fLenA) : Vec2();
    const Vec2 vB = fLenB > 0.0f ? Vec2(2 * vV.x / fLenB, 2 * vV.y / fLenB) : Vec2();
    for (int32_t iRow = WallObjClampTile(fMinY, m_iHeight); iRow <= WallObjClampTile(fMaxY, m_iHeight); ++iRow) {
        for (int32_t iCol = WallObjClampTile(fMinX, m_iWidth); iCol <= WallObjClampTile(fMaxX, m_iWidth); ++iCol) {
            const float fDX = (static_cast<float>(iCol) + 0.5f) * kfTileSize - vQ.x;
            const float fDY = (static_cast<float>(iRow) + 0.5f) * kfTileSize - vQ.y;
            const float fA = fDX * vA.x + fDY * vA.y;
            const float fB = fDX * vB.x + fDY * vB.y;
            if (fA >= 0.0f && fA <= fLenA && fB >= 0.0f && fB <= fLenB) {
                SaveTile(iCol, iRow);
                SetBlocked(iCol, iRow, p_bFlag);
            }
        }
    }
}

void CWallMap::BlockObject(const CPlaceObj& p_krObj, bool p_bFlag)
{
    if (p_krObj.m_pkDesc == nullptr) {
        return;
    }
    BlockFootprint(CObjPlaceChecker::GetFootprint(p_krObj), p_bFlag);
}

int32_t CWallMap::CountTrees(float p_fX, float p_fY, float p_fRadius) const
{
    return m_pkForest != nullptr ? m_pkForest->CountTrees(p_fX, p_fY, p_fRadius) : 0;
}

// Works on an inclusive rectangle, clipped to the map. p_bMark governs the tree pass only; the
// objects are marked either way, and their footprints may reach tiles outside the rectangle.
void CWallMap::MarkObstacles(int32_t p_iCol0, int32_t p_iRow0, int32_t p_iCol1, int32_t p_iRow1, bool p_bMark)
{
    const int32_t iCol0 = std::max(p_iCol0, 0);
    const int32_t iRow0 = std::max(p_iRow0, 0);
    const int32_t iCol1 = std::min(p_iCol1, m_iWidth - 1);
    const int32_t iRow1 = std::min(p_iRow1, m_iHeight - 1);
    if (iCol0 > iCol1 || iRow0 > iRow1) {
        return;
    }
    for (int32_t iRow = iRow0; p_bMark && iRow <= iRow1; ++iRow) {
        for (int32_t iCol = iCol0; iCol <= iCol1; ++iCol) {
            // A tile already blocked is left alone, so the tree test can't free it.
            if ((GetWord(iCol, iRow) & 0x1000) != 0) {
                continue;
            }
            const Vec3 vCentre = TileToWorld(iCol, iRow, false);
            const bool bTrees =
                CountTrees(vCentre.x, vCentre.y, 2.0f) >= 1 || CountTrees(vCentre.x, vCentre.y, 7.0f) > 3;
            SaveTile(iCol, iRow);
            SetBlocked(iCol, iRow, bTrees);
        }
    }
    if (m_pxChecker == nullptr) {
        return;
    }
    const Vec3 vFirst = PartToWorld(iCol0, iRow0, 0, false);
    const Vec3 vLast = PartToWorld(iCol1, iRow1, 4, false);
    std::vector<CPlaceObj> vxObjects;
    m_pxChecker->GetObjectsInBox(
        Vesk::CAABox(Vec3(vFirst.x, vFirst.y, 0.0f), Vec3(vLast.x - vFirst.x, vLast.y - vFirst.y, 300.0f)), vxObjects);
    for (const CPlaceObj& krObj : vxObjects) {
        int32_t iRace = 0;
        int32_t iClass = 0;
        int32_t iPart = 0;
        // Walls, gates and towers are skipped here because they have tile words of their own.
        // Traps and objects of other classes block through their footprint.
        if (!FindWallClass(krObj.m_sClass, iRace, iClass, iPart) || iPart == Trap) {
            BlockObject(krObj, true);
        }
    }
}

void CWallMap::OnTerrainEvent(const char* p_pkEvent, const std::vector<CTerrainRect>& p_krvRects)
{
    if (p_pkEvent == nullptr) {
        return;
    }
    if (std::strcmp(p_pkEvent, "TRMapLoa") == 0 || std::strcmp(p_pkEvent, "TRMapClo") == 0) {
        Init();
        return;
    }
    if (std::strcmp(p_pkEvent, "TRRctLCh") != 0) {
        return;
    }
    const float fBlock = kfTileSize * kiWallTerrainBlock;
    // Rounds up so that a partial block at the edge counts: a width of 10 tiles gives 3 blocks.
    const int32_t iBlocksX = (m_iWidth + kiWallTerrainBlock - 1) / kiWallTerrainBlock;
    const int32_t iBlocksY = (m_iHeight + kiWallTerrainBlock - 1) / kiWallTerrainBlock;
    auto fnBlock = [fBlock](float p_fValue, int32_t p_iBlocks) {
        return static_cast<int32_t>(std::clamp(std::floor(p_fValue / fBlock), 0.0f, static_cast<float>(p_iBlocks - 1)));
    };
    for (const CTerrainRect& krRect : p_krvRects) {
        const float afCheck[] = {krRect.m_fX0, krRect.m_fY0, krRect.m_fX1, krRect.m_fY1};
        // A NaN would pass through the clamp in fnBlock and make the cast to int undefined.
        if (!std::all_of(std::begin(afCheck), std::end(afCheck), [](float p_f) { return std::isfinite(p_f); })) {
            LogPrint(kpkWallMapChannel, kiLogWarn, "terrain change rectangle that is no number skipped");
            continue;
        }
        for (int32_t iBY = fnBlock(krRect.m_fY0, iBlocksY); iBY <= fnBlock(krRect.m_fY1, iBlocksY); ++iBY) {
            for (int32_t iBX = fnBlock(krRect.m_fX0, iBlocksX); iBX <= fnBlock(krRect.m_fX1, iBlocksX); ++iBX) {
                // Takes one extra tile around the block, since pieces next to it touch the changed
                // ground as well: block 2 covers tiles 7 to 12. Blocks that adjoin overlap here,
                // so a tile can be reported more than once.
                for (int32_t iRow = iBY * kiWallTerrainBlock - 1; iRow <= iBY * kiWallTerrainBlock + kiWallTerrainBlock;
                     ++iRow) {
                    for (int32_t iCol = iBX * kiWallTerrainBlock - 1;
                         iCol <= iBX * kiWallTerrainBlock + kiWallTerrainBlock; ++iCol) {
                        if (IsInside(iCol, iRow) && (GetWord(iCol, iRow) & 0x8D80) != 0) {
                            OnTileHeightChanged(iCol, iRow);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace ZEM
