/*
 * Decides whether a wall piece may stand on a tile, and keeps the tile list of a planned wall. The
 * checks read the packed tile word: IsBlocked judges what already occupies the tile, and the shape
 * and level tests then judge how the piece fits its neighbours. CanPlaceAt does this by writing
 * the piece into the map for a moment, while the gate checks only read. The free-cell tests use
 * the finer grid of m_pxChecker and count a tile as free when there is no checker.
 */
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zemWallMap.h"

#include <algorithm>
#include <cstdlib>

namespace ZEM {

namespace {

// The piece and tower bits together with 0x8000. The gate bit is not among them, as it only
// qualifies a piece: 0x0180 reads as a wall, 0x0380 as a gate.
constexpr uint16_t kiWallPlaceStands = 0x8D80;
constexpr uint16_t kiWallPlacePiece = 0x0180;
constexpr uint16_t kiWallPlaceGate = 0x0200;
constexpr uint16_t kiWallPlaceTower = 0x0C00;
constexpr uint16_t kiWallPlaceBlocked = 0x1000;

bool WallPlaceHasWall(uint16_t p_iWord)
{
    return (p_iWord & kiWallPlacePiece) != 0 && (p_iWord & kiWallPlaceGate) == 0;
}

bool WallPlaceHasGate(uint16_t p_iWord)
{
    return (p_iWord & kiWallPlacePiece) != 0 && (p_iWord & kiWallPlaceGate) != 0;
}

// The owner is a signed four-bit number in the low bits: 7 stays 7, 8 becomes -8 and 15 becomes
// -1.
int32_t WallPlaceOwner(uint16_t p_iWord)
{
    return (p_iWord & 15) >= 8 ? (p_iWord & 15) - 16 : (p_iWord & 15);
}

}  // namespace

// True only if every cell in both rectangles is blocked; the first open cell ends the search.
// Bounds are inclusive. The caller must have checked that m_pxChecker is set.
bool CWallMap::BandsBlocked(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, int32_t p_iX2, int32_t p_iY2,
                            int32_t p_iX3, int32_t p_iY3) const
{
    const CPlaceBitGrid xGrid = m_pxChecker->GetBlockingGrid();
    for (int32_t iY = p_iY0; iY <= p_iY1; ++iY) {
        for (int32_t iX = p_iX0; iX <= p_iX1; ++iX) {
            if (!xGrid.IsBlocked(iX, iY)) {
                return false;
            }
        }
    }
    for (int32_t iY = p_iY2; iY <= p_iY3; ++iY) {
        for (int32_t iX = p_iX2; iX <= p_iX3; ++iX) {
            if (!xGrid.IsBlocked(iX, iY)) {
                return false;
            }
        }
    }
    return true;
}

bool CWallMap::IsTileFree(int32_t p_iCol, int32_t p_iRow) const
{
    if (!IsInside(p_iCol, p_iRow)) {
        return false;
    }
    if (m_pxChecker == nullptr) {
        return true;
    }
    // A tile spans four grid cells each way. The two bands form a 5 by 5 square without its
    // corners: for column 2 they cover cells 8 to 12, sharing the border cells with the next tile.
    // One open cell is enough to make the tile free.
    const int32_t iX = 4 * p_iCol;
    const int32_t iY = 4 * p_iRow;
    return !BandsBlocked(iX + 1, iY, iX + 3, iY + 4, iX, iY + 1, iX + 4, iY + 3);
}

bool CWallMap::IsPartFree(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir) const
{
    if (!IsInside(p_iCol, p_iRow)) {
        return false;
    }
    if (m_pxChecker == nullptr) {
        return true;
    }
    // The centre of the same cornerless square, moved to an edge or corner of the tile. DirX of
    // -1, 0 or 1 adds 0, 2 or 4 cells, so column 2 in direction 3 is centred on cell 12.
    const int32_t iX = 4 * p_iCol + 2 * (DirX(p_iDir) + 1);
    const int32_t iY = 4 * p_iRow + 2 * (DirY(p_iDir) + 1);
    return !BandsBlocked(iX - 1, iY - 2, iX + 1, iY + 2, iX - 2, iY - 1, iX + 2, iY + 1);
}

// Judges occupation only, not shape. Tiles off the map count as blocked, and -1 for owner or race
// matches any.
bool CWallMap::IsBlocked(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart) const
{
    if (!IsInside(p_iCol, p_iRow)) {
        return true;
    }
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    // Where a trap already lies, another trap is refused only if the tile is flagged blocked and
    // belongs to the same owner.
    if (p_iPart == Trap && GetTrapBit(p_iCol, p_iRow)) {
        return (iWord & kiWallPlaceBlocked) != 0 && WallPlaceOwner(iWord) == p_iOwner;
    }
    if ((iWord & kiWallPlaceBlocked) != 0) {
        return true;
    }
    if (p_iPart == Gate || p_iPart == Group) {
        if ((iWord & kiWallPlaceTower) != 0 || WallPlaceHasGate(iWord)) {
            return true;
        }
        // Without m_bNewGates a gate can only replace a wall. With it, open ground passes too.
        if (!WallPlaceHasWall(iWord) && !m_bNewGates) {
            return true;
        }
    }
    if ((iWord & kiWallPlaceStands) == 0) {
        return false;
    }
    const bool bOwn =
        (p_iOwner == -1 || WallPlaceOwner(iWord) == p_iOwner) && (p_iRace == -1 || ((iWord >> 4) & 7) == p_iRace);
    // Something stands here, so the new piece must be able to replace it. A wall may go over an
    // own piece that is no gate, if m_bNewGates is on; a tower only over an own piece without gate
    // or tower bits.
    switch (p_iPart) {
    case Wall:
        return !(bOwn && m_bNewGates && !WallPlaceHasGate(iWord));
    case Gate:
    case Group:
        return !bOwn;
    case Tower:
        return !(bOwn && (iWord & (kiWallPlaceGate | kiWallPlaceTower)) == 0);
    default:
        return true;
    }
}

bool CWallMap::NeighbourShapeValid(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace,
                                   int32_t p_iPart) const
{
    // A tile off the map holds no piece, so it has no shape to spoil.
    return !IsInside(p_iCol, p_iRow) || IsShapeValid(p_iCol, p_iRow, p_iOwner, p_iRace, p_iPart);
}

// Tries the piece out: it is written into the map, its own shape and that of the neighbours are
// tested, and the old word and trap bit are put back. There must be no return between SetTile and
// the restore, or the trial piece would stay in the map.
bool CWallMap::CanPlaceAt(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass,
                          int32_t p_iPart)
{
    if (!IsInside(p_iCol, p_iRow) || IsBlocked(p_iCol, p_iRow, p_iOwner, p_iRace, p_iPart)) {
        return false;
    }
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    const bool bTrap = GetTrapBit(p_iCol, p_iRow);
    SetTile(p_iCol, p_iRow, p_iOwner, p_iRace, p_iClass, p_iPart);
    bool bOk = IsShapeValid(p_iCol, p_iRow, p_iOwner, p_iRace, p_iPart);
    const bool bOldGate = p_iPart == Gate && !m_bNewGates;
    for (int32_t iDir = 0; bOk && iDir < 8; ++iDir) {
        const int32_t iDX = DirX(iDir);
        const int32_t iDY = DirY(iDir);
        if (bOldGate) {
            // An old gate covers two tiles, so for each direction the tiles behind, ahead and two
            // ahead are tested.
            bOk = NeighbourShapeValid(p_iCol - iDX, p_iRow - iDY, p_iOwner, p_iRace, Gate) &&
                  NeighbourShapeValid(p_iCol + iDX, p_iRow + iDY, p_iOwner, p_iRace, Gate) &&
                  NeighbourShapeValid(p_iCol + 2 * iDX, p_iRow + 2 * iDY, p_iOwner, p_iRace, p_iPart);
        } else {
            bOk = NeighbourShapeValid(p_iCol + iDX, p_iRow + iDY, p_iOwner, p_iRace, p_iPart);
        }
    }
    SetWord(p_iCol, p_iRow, iWord);
    SetTrapBit(p_iCol, p_iRow, bTrap);
    return bOk;
}

// Tests one tile of a two-tile gate. Heights are taken relative to p_iBaseLevel, and both ends may
// be at most 2 from it and from each other: +2 and -1 each pass alone but differ by 3 and fail.
bool CWallMap::GateSideFits(int32_t p_iCol, int32_t p_iRow, int32_t p_iBaseLevel, int32_t p_iDir, int32_t p_iOwner,
                            int32_t p_iRace, bool p_bSecond) const
{
    const int32_t iOpp = Dir(p_iDir + 4);
    CNeighbourSet xSet;
    xSet.fill(kiAbsent);
    int32_t aiDiff[8];
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        aiDiff[iDir] = PartLevel(p_iCol, p_iRow, iDir) - p_iBaseLevel;
        if (IsWallTile(p_iCol + DirX(iDir), p_iRow + DirY(iDir), p_iOwner, p_iRace, Gate)) {
            xSet[iDir] = aiDiff[iDir];
        }
    }
    if (std::abs(aiDiff[p_iDir]) > 2 || std::abs(aiDiff[iOpp]) > 2 || std::abs(aiDiff[p_iDir] - aiDiff[iOpp]) > 2) {
        return false;
    }
    // Must come before the classification. The neighbour test in the return also uses the reduced
    // set, so a dropped diagonal counts as absent.
    DropCornerDiagonals(xSet);
    const int32_t iShape = ClassifyNeighbours(xSet);
    if (p_bSecond) {
        return (iShape == 0 || iShape == 1) && xSet[iOpp] != kiAbsent;
    }
    return iShape == 1 && xSet[p_iDir] != kiAbsent;
}

// The gate replaces two wall tiles and needs a wall at each end. From column 5 in direction 3,
// columns 4 to 7 must be walls and the gate takes 5 and 6. Both halves are measured against the
// level of the first tile and must have equal piece bits.
bool CWallMap::CanPlaceOldGate(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir, int32_t p_iOwner, int32_t p_iRace) const
{
    const int32_t iCol2 = p_iCol + DirX(p_iDir);
    const int32_t iRow2 = p_iRow + DirY(p_iDir);
    if (IsBlocked(p_iCol, p_iRow, p_iOwner, p_iRace, Gate)) {
        return false;
    }
    const int32_t iLevel = TileLevel(p_iCol, p_iRow);
    if (!GateSideFits(p_iCol, p_iRow, iLevel, p_iDir, p_iOwner, p_iRace, false)) {
        return false;
    }
    for (int32_t iStep = -1; iStep <= 2; ++iStep) {
        if (!WallPlaceHasWall(GetWord(p_iCol + iStep * DirX(p_iDir), p_iRow + iStep * DirY(p_iDir))) ||
            !IsInside(p_iCol + iStep * DirX(p_iDir), p_iRow + iStep * DirY(p_iDir))) {
            return false;
        }
    }
    if (IsBlocked(iCol2, iRow2, p_iOwner, p_iRace, Gate) ||
        (GetWord(p_iCol, p_iRow) & kiWallPlacePiece) != (GetWord(iCol2, iRow2) & kiWallPlacePiece)) {
        return false;
    }
    return GateSideFits(iCol2, iRow2, iLevel, p_iDir, p_iOwner, p_iRace, true);
}

// The gate fills one tile between two walls, whose levels may differ by at most 2. The loop visits
// the same side tiles that BlockGateSides blocks, and they must hold no piece.
bool CWallMap::CanPlaceNewGate(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir, int32_t p_iOwner, int32_t p_iRace) const
{
    const int32_t iOpp = Dir(p_iDir + 4);
    if (IsBlocked(p_iCol, p_iRow, p_iOwner, p_iRace, Gate) ||
        !WallPlaceHasWall(GetWord(p_iCol + DirX(p_iDir), p_iRow + DirY(p_iDir))) ||
        !WallPlaceHasWall(GetWord(p_iCol + DirX(iOpp), p_iRow + DirY(iOpp)))) {
        return false;
    }
    const bool bDiagonal = p_iDir % 2 == 0;
    for (int32_t iStep = bDiagonal ? 1 : 2; iStep < 8; iStep += bDiagonal ? 2 : 4) {
        const int32_t iSide = Dir(p_iDir + iStep);
        if ((GetWord(p_iCol + DirX(iSide), p_iRow + DirY(iSide)) & kiWallPlaceStands) != 0) {
            return false;
        }
    }
    const int32_t iLevelD = TileLevel(p_iCol + DirX(p_iDir), p_iRow + DirY(p_iDir));
    const int32_t iLevelO = TileLevel(p_iCol + DirX(iOpp), p_iRow + DirY(iOpp));
    return std::abs(iLevelD - iLevelO) <= 2;
}

bool CWallMap::CanPlaceGate(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir, int32_t p_iOwner, int32_t p_iRace) const
{
    // Wrapped here because the checks below use the direction as an index into arrays of eight.
    const int32_t iDir = Dir(p_iDir);
    return m_bNewGates ? CanPlaceNewGate(p_iCol, p_iRow, iDir, p_iOwner, p_iRace)
                       : CanPlaceOldGate(p_iCol, p_iRow, iDir, p_iOwner, p_iRace);
}

// Keeps each tile at most once in the list. Adding it again changes only the built flag, not its
// place in the order, which matters to ClearLastTiles.
void CWallMap::AddWallTile(CWall& p_rxWall, int32_t p_iCol, int32_t p_iRow, bool p_bBuilt)
{
    for (CWallPoint& rxPoint : p_rxWall.m_vxPoints) {
        if (rxPoint.m_iX == p_iCol && rxPoint.m_iY == p_iRow) {
            rxPoint.m_iFlags = p_bBuilt ? 1 : 0;
            return;
        }
    }
    CWallPoint xPoint;
    xPoint.m_iX = static_cast<int16_t>(p_iCol);
    xPoint.m_iY = static_cast<int16_t>(p_iRow);
    xPoint.m_iFlags = p_bBuilt ? 1 : 0;
    p_rxWall.m_vxPoints.AddEntry(xPoint);
}

// Asking for more tiles than there are empties the list; zero or less changes nothing.
void CWallMap::ClearLastTiles(CWall& p_rxWall, int32_t p_iCnt)
{
    if (p_iCnt > 0) {
        p_rxWall.m_vxPoints.RemoveLastEntries(std::min(p_iCnt, p_rxWall.m_vxPoints.NumEntries()));
    }
}

// Unpacks m_iValue into three, three and two bits from the low end: 74 gives 2, 1 and 1.
YStr CWallMap::GetWallClassNameOf(const CWall& p_krWall)
{
    return GetWallClassName(p_krWall.m_iValue & 7, (p_krWall.m_iValue >> 3) & 7, (p_krWall.m_iValue >> 6) & 3);
}

}  // namespace ZEM
