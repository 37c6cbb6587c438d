/*
 * Judges and names the shape a wall tile takes from the wall tiles around it. A neighbour set
 * holds a level difference or kiAbsent for each of 8 directions; BuildNeighbourSet fills it from
 * the map, DropCornerDiagonals thins it and ClassifyNeighbours turns it into a shape number or -1.
 * The validity check, the shape bits and the corner name start from that set, while
 * FindGateDirection makes a flat one of its own. Offsets are counted modulo 8 from the first
 * neighbour present, so 4 means the opposite side.
 */
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zemWallMap.h"

#include <cstdlib>

namespace ZEM {

namespace {

constexpr uint16_t kiWallShapePieceBits = 0x0180;
constexpr uint16_t kiWallShapeGateBit = 0x0200;

// The gate bit counts only together with at least one of the two piece bits.
bool WallShapeIsGate(uint16_t p_iWord)
{
    return (p_iWord & kiWallShapePieceBits) != 0 && (p_iWord & kiWallShapeGateBit) != 0;
}

struct CWallShapeCount
{
    int32_t m_iCount = 0;
    // Lowest direction present, or -1 for an empty set; it must not be used as an index before the
    // count is known to be above 0.
    int32_t m_iFirst = -1;
    bool m_bFlat = true;
    // Stays true while each difference present lies between -1 and 1.
    bool m_bInRange = true;
};

CWallShapeCount WallShapeCount(const CWallMap::CNeighbourSet& p_krSet)
{
    CWallShapeCount xCount;
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        if (p_krSet[iDir] == CWallMap::kiAbsent) {
            continue;
        }
        xCount.m_iFirst = xCount.m_iCount == 0 ? iDir : xCount.m_iFirst;
        ++xCount.m_iCount;
        xCount.m_bFlat = xCount.m_bFlat && p_krSet[iDir] == 0;
        xCount.m_bInRange = xCount.m_bInRange && p_krSet[iDir] >= -1 && p_krSet[iDir] <= 1;
    }
    return xCount;
}

// p_iFirst must come from a set that isn't empty, since -1 with offset 0 would index before the
// array.
bool WallShapeHas(const CWallMap::CNeighbourSet& p_krSet, int32_t p_iFirst, int32_t p_iOffset)
{
    return p_krSet[(p_iFirst + p_iOffset) % 8] != CWallMap::kiAbsent;
}

// Three entries at f, f + 2 and f + 4, or f + 4 and f + 6, or f + 2 and f + 6.
bool WallShapeThreeRegular(const CWallMap::CNeighbourSet& p_krSet, int32_t p_iFirst)
{
    const bool b2 = WallShapeHas(p_krSet, p_iFirst, 2);
    const bool b4 = WallShapeHas(p_krSet, p_iFirst, 4);
    const bool b6 = WallShapeHas(p_krSet, p_iFirst, 6);
    return (b2 && b4) || (b4 && b6) || (b2 && b6);
}

// Four entries two steps apart, which is either 0, 2, 4, 6 or 1, 3, 5, 7.
bool WallShapeFourRegular(const CWallMap::CNeighbourSet& p_krSet, int32_t p_iFirst)
{
    return WallShapeHas(p_krSet, p_iFirst, 2) && WallShapeHas(p_krSet, p_iFirst, 4) &&
           WallShapeHas(p_krSet, p_iFirst, 6);
}

// Gives 'a' for -1, 'b' for 0 and 'c' for 1. Callers check the range first, because 2 would give
// 'd', the letter for an absent neighbour.
char WallShapeLetter(int32_t p_iValue)
{
    return static_cast<char>('a' + p_iValue + 1);
}

// Names the four directions that share the first one's parity, beginning with the first: flat
// neighbours at 3 and 5 give "x1.3b.5b.7d.1d". An entry of the other parity would go unnamed, so
// callers pass only sets without one, or with a single entry.
YStr WallFourWayName(const CWallMap::CNeighbourSet& p_krSet, int32_t p_iFirst)
{
    YStr sName(p_iFirst % 2 == 0 ? "x0" : "x1");
    for (int32_t iStep = 0; iStep < 8; iStep += 2) {
        const int32_t iDir = (p_iFirst + iStep) % 8;
        const bool bHas = p_krSet[iDir] != CWallMap::kiAbsent;
        sName += YStr::Create(".%d%c", iDir, bHas ? WallShapeLetter(p_krSet[iDir]) : 'd');
    }
    return sName;
}

// Names all eight directions in order from 0. The flat form needs just 'e' for present and 'f' for
// absent; the other form carries the level letters.
YStr WallEightWayName(const CWallMap::CNeighbourSet& p_krSet, bool p_bFlat)
{
    YStr sName("x2");
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        const bool bHas = p_krSet[iDir] != CWallMap::kiAbsent;
        const char cLetter = p_bFlat ? (bHas ? 'e' : 'f') : (bHas ? WallShapeLetter(p_krSet[iDir]) : 'd');
        sName += YStr::Create(".%d%c", iDir, cLetter);
    }
    return sName;
}

}  // namespace

// An odd direction present removes the even ones on both sides, and 7 wraps round to remove 0.
// Afterwards no two adjacent directions are both present, so at most four remain: 1, 2 and 4
// become 1 and 4.
void CWallMap::DropCornerDiagonals(CNeighbourSet& p_rxSet)
{
    for (int32_t iDir = 1; iDir < 8; iDir += 2) {
        if (p_rxSet[iDir] != kiAbsent) {
            p_rxSet[iDir - 1] = kiAbsent;
            p_rxSet[(iDir + 1) % 8] = kiAbsent;
        }
    }
}

// Returns -1 for a set that can't be built, 1 for two opposite neighbours, 2 for two at a right
// angle, 4 for two that are three steps apart, 3 for a regular three, 5 for a regular four, and 0
// for the other accepted sets, among them none or one.
int32_t CWallMap::ClassifyNeighbours(const CNeighbourSet& p_krSet)
{
    const CWallShapeCount xCount = WallShapeCount(p_krSet);
    if (!xCount.m_bInRange) {
        return -1;
    }
    const int32_t iF = xCount.m_iFirst;
    switch (xCount.m_iCount) {
    case 0:
    case 1:
        return 0;
    case 2:
        if (WallShapeHas(p_krSet, iF, 1) || WallShapeHas(p_krSet, iF, 7)) {
            return -1;
        }
        if (WallShapeHas(p_krSet, iF, 4)) {
            return 1;
        }
        return WallShapeHas(p_krSet, iF, 2) || WallShapeHas(p_krSet, iF, 6) ? 2 : 4;
    case 3: {
        if (WallShapeThreeRegular(p_krSet, iF)) {
            return 3;
        }
        const bool b2 = WallShapeHas(p_krSet, iF, 2);
        const bool b3 = WallShapeHas(p_krSet, iF, 3);
        const bool b5 = WallShapeHas(p_krSet, iF, 5);
        const bool b6 = WallShapeHas(p_krSet, iF, 6);
        // These are the threes with gaps of 2, 3 and 3 steps in some order, such as 0, 3 and 5.
        // They are accepted even on uneven ground.
        if ((b2 && b5) || (b6 && b3) || (b3 && b5)) {
            return 0;
        }
        return xCount.m_bFlat ? 0 : -1;
    }
    case 4:
        if (WallShapeHas(p_krSet, iF, 0) && WallShapeFourRegular(p_krSet, iF)) {
            return 5;
        }
        return xCount.m_bFlat ? 0 : -1;
    default:
        return xCount.m_bFlat ? 0 : -1;
    }
}

bool CWallMap::BuildNeighbourSet(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart,
                                 CNeighbourSet& po_rxSet) const
{
    // Cleared before the first return, so a refused tile leaves an empty set and not old values.
    po_rxSet.fill(kiAbsent);
    const int32_t iLevel = TileLevel(p_iCol, p_iRow);
    if (!IsTileFree(p_iCol, p_iRow) || iLevel <= 6) {
        return false;
    }
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        if (IsWallTile(p_iCol + DirX(iDir), p_iRow + DirY(iDir), p_iOwner, p_iRace, p_iPart)) {
            po_rxSet[iDir] = PartLevel(p_iCol, p_iRow, iDir) - iLevel;
        }
    }
    DropCornerDiagonals(po_rxSet);
    const CWallShapeCount xCount = WallShapeCount(po_rxSet);
    // One neighbour makes this tile a wall end. If the ground beyond it is too steep, taken or has
    // trees, a flat entry is added on the opposite side and the end counts as a straight piece:
    // with a lone neighbour at 3, levels 10 here and 13 two tiles on differ by more than 2, so 7
    // is added.
    if (xCount.m_iCount == 1) {
        const int32_t iOpp = Dir(xCount.m_iFirst + 4);
        const int32_t iFarCol = p_iCol + 2 * DirX(iOpp);
        const int32_t iFarRow = p_iRow + 2 * DirY(iOpp);
        const int32_t iG = PartLevel(p_iCol, p_iRow, iOpp);
        const int32_t iH = TileLevel(iFarCol, iFarRow);
        const Vec3 vFar = TileToWorld(iFarCol, iFarRow, false);
        if (std::abs(iG - iLevel) > 1 || std::abs(iH - iLevel) > 2 || std::abs(iH - iG) > 1 ||
            !IsTileFree(iFarCol, iFarRow) || CountTrees(vFar.x, vFar.y, 10.0f) >= 1) {
            po_rxSet[iOpp] = 0;
        }
    }
    return ClassifyNeighbours(po_rxSet) != -1;
}

bool CWallMap::IsShapeValid(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart) const
{
    // A tower needs level 8 or more, since 7 * 2 = 14 is below 16.
    if (!IsInside(p_iCol, p_iRow) || (p_iPart == Tower && TileLevel(p_iCol, p_iRow) * 2 < 16)) {
        return false;
    }
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    const bool bOwnPiece = (iWord & 0x8D80) != 0 && IsWallTile(p_iCol, p_iRow, p_iOwner, p_iRace, -1);
    // A tile with neither an own piece nor a trap has no shape to judge.
    if (!bOwnPiece && !GetTrapBit(p_iCol, p_iRow)) {
        return true;
    }
    // The low four bits hold a signed owner: 7 stays 7, 9 becomes -7 and 15 becomes -1. Owner and
    // race of the set come from the tile, not from the arguments.
    const int32_t iOwner = (iWord & 15) >= 8 ? (iWord & 15) - 16 : (iWord & 15);
    CNeighbourSet xSet;
    return BuildNeighbourSet(p_iCol, p_iRow, iOwner, (iWord >> 4) & 7, p_iPart, xSet);
}

int32_t CWallMap::FindGateDirection(int32_t p_iCol, int32_t p_iRow) const
{
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    if (!IsInside(p_iCol, p_iRow) || (iWord & 0x1C00) != 0 || (iWord & kiWallShapeGateBit) != 0 ||
        (iWord & kiWallShapePieceBits) == 0) {
        return -1;
    }
    CNeighbourSet xSet;
    xSet.fill(kiAbsent);
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        if (IsWallTile(p_iCol + DirX(iDir), p_iRow + DirY(iDir), -1, -1, Gate)) {
            // All entries are flat, so height differences can't rule out a gate here.
            xSet[iDir] = 0;
        }
    }
    DropCornerDiagonals(xSet);
    const int32_t iShape = ClassifyNeighbours(xSet);
    // With neighbours 2 and 6 the shape is 1 and the answer 2; with 1 and 3 it is 2 and the answer
    // -1. An empty set has shape 0, but its first entry is -1 too.
    return iShape == 0 || iShape == 1 || iShape == 4 ? WallShapeCount(xSet).m_iFirst : -1;
}

int32_t CWallMap::GetTileShapeBits(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace) const
{
    if (!IsOwnWallOrGate(p_iCol, p_iRow, p_iOwner, p_iRace)) {
        return 0;
    }
    CNeighbourSet xSet;
    if (!BuildNeighbourSet(p_iCol, p_iRow, p_iOwner, p_iRace, Wall, xSet)) {
        LogPrint(kpkWallMapChannel, kiLogWarn, "(%d,%d) tile not legal", p_iCol, p_iRow);
        return 0;
    }
    // Closes each one-step gap between two neighbours. The test reads xSet and the result goes to
    // xFilled, so a filled gap can't cause another.
    CNeighbourSet xFilled = xSet;
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        if (xSet[iDir] == kiAbsent && xSet[Dir(iDir - 1)] != kiAbsent && xSet[Dir(iDir + 1)] != kiAbsent) {
            xFilled[iDir] = 0;
        }
    }
    int32_t iBits = 0;
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        // Direction 0 goes to bit 7 and directions 1 to 7 to bits 0 to 6.
        iBits |= xFilled[iDir] != kiAbsent ? 1 << Dir(iDir + 7) : 0;
    }
    const CWallShapeCount xCount = WallShapeCount(xFilled);
    const int32_t iF = xCount.m_iFirst;
    const bool bRegular = xCount.m_iCount == 2 || (xCount.m_iCount == 3 && WallShapeThreeRegular(xFilled, iF)) ||
                          (xCount.m_iCount == 4 && WallShapeFourRegular(xFilled, iF));
    // Neighbours 1 and 5 give 0x11 | 0x400 = 0x411. Neighbours 1 and 3 gain 2, which is no longer
    // regular, and give 0x07 | 0x600 = 0x607. A legal tile is thus never 0.
    return iBits | (bRegular ? 0x400 : 0x600);
}

// An empty string means that the set has no corner piece.
YStr CWallMap::CornerName(const CNeighbourSet& p_krSet)
{
    const CWallShapeCount xCount = WallShapeCount(p_krSet);
    if (!xCount.m_bInRange) {
        return YStr();
    }
    const int32_t iF = xCount.m_iFirst;
    switch (xCount.m_iCount) {
    case 0:
        return YStr("x2.0f.1f.2f.3f.4f.5f.6f.7f");
    case 1:
        return xCount.m_bFlat ? WallEightWayName(p_krSet, true) : WallFourWayName(p_krSet, iF);
    case 2: {
        int32_t iK = 1;
        // Ends at 7 at the latest, because a second entry is known to exist.
        while (!WallShapeHas(p_krSet, iF, iK)) {
            ++iK;
        }
        if (iK == 1 || iK == 7) {
            LogPrint(kpkWallMapChannel, kiLogWarn, "sharp corner");
            return YStr();
        }
        if (iK % 2 == 0) {
            return WallFourWayName(p_krSet, iF);
        }
        // Three or five steps apart, the two differ in parity and the name lists just them: flat
        // neighbours at 1 and 4 give "x14.1b.4b".
        const int32_t iS = (iF + iK) % 8;
        return YStr::Create("x%d%d.%d%c.%d%c", iF, iS, iF, WallShapeLetter(p_krSet[iF]), iS,
                            WallShapeLetter(p_krSet[iS]));
    }
    case 3:
        return WallShapeThreeRegular(p_krSet, iF) ? WallFourWayName(p_krSet, iF) : WallEightWayName(p_krSet, false);
    case 4:
        if (WallShapeFourRegular(p_krSet, iF)) {
            return WallFourWayName(p_krSet, iF);
        }
        if (xCount.m_bFlat) {
            return WallEightWayName(p_krSet, true);
        }
        LogPrint(kpkWallMapChannel, kiLogWarn, "four neighbours present but not flat");
        return YStr();
    default:
        return YStr();
    }
}

YStr CWallMap::GetCornerName(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace) const
{
    if (!IsOwnWallOrGate(p_iCol, p_iRow, p_iOwner, p_iRace)) {
        return YStr();
    }
    CNeighbourSet xSet;
    // The result isn't checked: a refused tile leaves the set empty and gets the name for no
    // neighbours, while differences out of range make CornerName return an empty string.
    BuildNeighbourSet(p_iCol, p_iRow, p_iOwner, p_iRace, Wall, xSet);
    // With m_bNewGates set, a neighbouring gate tile counts only if another gate tile lies next to
    // it, as the two tiles of one gate do. Otherwise the loop doesn't run at all.
    for (int32_t iDir = 0; m_bNewGates && iDir < 8; ++iDir) {
        const int32_t iCol = p_iCol + DirX(iDir);
        const int32_t iRow = p_iRow + DirY(iDir);
        if (xSet[iDir] == kiAbsent || !WallShapeIsGate(GetWord(iCol, iRow))) {
            continue;
        }
        bool bGateBeside = false;
        for (int32_t iNext = 0; iNext < 8; ++iNext) {
            bGateBeside = bGateBeside || WallShapeIsGate(GetWord(iCol + DirX(iNext), iRow + DirY(iNext)));
        }
        if (!bGateBeside) {
            xSet[iDir] = kiAbsent;
        }
    }
    return CornerName(xSet);
}

}  // namespace ZEM
