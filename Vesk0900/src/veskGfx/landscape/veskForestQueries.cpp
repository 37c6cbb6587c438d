/*
 * Answers questions about where trees stand: how dense a cell is, how many trees lie near a point,
 * which one is nearest, and whether a turned box holds one. Each area search turns its bounds into
 * a clamped range of cells with CellRange, walks the cells that exist there and tests the
 * positions TreePos derives from the cell's pattern. Nothing is cached, so an answer follows the
 * grid as it is at the call.
 */
#include "veskGfx/veskForestMgr.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// GetDensity and CountTrees want exactly this state, while FindNearestTree and HasTreesInBox test
// single bits and so accept state 3 as well.
constexpr int32_t kiStanding = 2;

float ForestSquaredDistance(const Vec2& p_krvA, float p_fX, float p_fY)
{
    const float fDX = p_krvA.x - p_fX;
    const float fDY = p_krvA.y - p_fY;
    return fDX * fDX + fDY * fDY;
}

// trunc(v / 32) kept within -1..limit, so no float reaches an int
// conversion it would overflow; NaN gives -1.
int32_t ForestCellOf(float p_fValue, int32_t p_iLimit)
{
    // Truncation goes toward zero, so -20 lands in cell 0 while -40 gives -1.
    const float fCell = p_fValue / static_cast<float>(CForestMgr::kiCellUnits);
    if (!(fCell > -1.0f)) {
        return -1;
    }
    return fCell >= static_cast<float>(p_iLimit) ? p_iLimit : static_cast<int32_t>(fCell);
}

}  // namespace

float CForestCell::GetDensity() const
{
    int32_t iCount = 0;
    for (int32_t k = 0; k < kiTreeEntries; ++k) {
        iCount += GetTreeState(k) == kiStanding ? 1 : 0;
    }
    return static_cast<float>(iCount) / static_cast<float>(kiTreeEntries);
}

// The entry is not checked and must be one the pattern has. In column 3 an offset of 10 gives x =
// 96 + 10 = 106.
Vec2 CForestMgr::TreePos(int32_t p_iCol, int32_t p_iRow, int32_t p_iEntry) const
{
    const SForestPattern& krPattern = GetPattern(p_iCol, p_iRow);
    return Vec2(static_cast<float>(kiCellUnits * p_iCol) + krPattern.m_afX[p_iEntry],
                static_cast<float>(kiCellUnits * p_iRow) + krPattern.m_afY[p_iEntry]);
}

// Each end is clamped on one side only, so a box wholly outside leaves the ends crossed: with 4
// columns, x from 200 to 300 gives left 4 and right 3, and the result is false.
bool CForestMgr::CellRange(float p_fMinX, float p_fMinY, float p_fMaxX, float p_fMaxY, YRct& po_rxRange) const
{
    if (m_vpxCells.empty()) {
        return false;
    }
    // Inclusive on both ends, within the grid.
    po_rxRange.left = std::max(ForestCellOf(p_fMinX, m_iWidth), 0);
    po_rxRange.top = std::max(ForestCellOf(p_fMinY, m_iHeight), 0);
    po_rxRange.right = std::min(ForestCellOf(p_fMaxX, m_iWidth), m_iWidth - 1);
    po_rxRange.bottom = std::min(ForestCellOf(p_fMaxY, m_iHeight), m_iHeight - 1);
    return po_rxRange.left <= po_rxRange.right && po_rxRange.top <= po_rxRange.bottom;
}

int32_t CForestMgr::CountTrees(float p_fX, float p_fY, float p_fRadius) const
{
    YRct xRange;
    if (!CellRange(std::max(p_fX - p_fRadius, 0.0f), std::max(p_fY - p_fRadius, 0.0f), p_fX + p_fRadius,
                   p_fY + p_fRadius, xRange)) {
        return 0;
    }
    // The squared limit reaches the corner of a square with this half side, plus a margin: radius
    // 10 gives 200.1, or about 14.1 units. Only cells under the square are searched.
    const float fLimit = 2.0f * p_fRadius * p_fRadius + 0.1f;
    int32_t iCount = 0;
    for (int32_t iRow = xRange.top; iRow <= xRange.bottom; ++iRow) {
        for (int32_t iCol = xRange.left; iCol <= xRange.right; ++iCol) {
            const CForestCell* pkCell = GetCell(iCol, iRow);
            for (int32_t k = 0; pkCell != nullptr && k < CForestCell::kiTreeEntries; ++k) {
                if (pkCell->GetTreeState(k) == kiStanding && pkCell->GetTreeSize(k) != 0 &&
                    ForestSquaredDistance(TreePos(iCol, iRow, k), p_fX, p_fY) < fLimit) {
                    ++iCount;
                }
            }
        }
    }
    return iCount;
}

SForestTreeHit CForestMgr::FindNearestTree(float p_fX, float p_fY, float p_fRadius, int32_t p_iStateBit,
                                           int32_t p_iMinSize, int32_t p_iMaxSize) const
{
    SForestTreeHit xHit;
    YRct xRange;
    // States are two bits: any other bit finds nothing, and is never shifted by.
    if (p_iStateBit < 0 || p_iStateBit > 1 ||
        !CellRange(std::max(p_fX - p_fRadius, 0.0f), std::max(p_fY - p_fRadius, 0.0f), p_fX + p_fRadius,
                   p_fY + p_fRadius, xRange)) {
        return xHit;
    }
    // Bit 0 matches states 1 and 3, bit 1 states 2 and 3.
    const int32_t iMask = 1 << p_iStateBit;
    float fBest = 2.0f * p_fRadius * p_fRadius + 0.1f;
    for (int32_t iRow = xRange.top; iRow <= xRange.bottom; ++iRow) {
        for (int32_t iCol = xRange.left; iCol <= xRange.right; ++iCol) {
            const CForestCell* pkCell = GetCell(iCol, iRow);
            for (int32_t k = 0; pkCell != nullptr && k < CForestCell::kiTreeEntries; ++k) {
                const int32_t iSize = pkCell->GetTreeSize(k);
                if ((pkCell->GetTreeState(k) & iMask) == 0 || iSize < p_iMinSize || iSize > p_iMaxSize) {
                    continue;
                }
                const float fDist = ForestSquaredDistance(TreePos(iCol, iRow, k), p_fX, p_fY);
                // Strictly nearer, so of two trees at the same distance the first in row, column
                // and entry order is kept. Row 2, column 5 becomes cell id 0x20005.
                if (fDist < fBest) {
                    fBest = fDist;
                    xHit.m_iCellId = (iRow << 16) | (iCol & 0xFFFF);
                    xHit.m_iEntry = k;
                    xHit.m_iFound = 2;
                }
            }
        }
    }
    return xHit;
}

bool CForestMgr::HasTreesInBox(const COBox2D& p_krRect) const
{
    // The upright box around the turned one only chooses the cells. With unit axes at 45 degrees
    // and half sides of 10, each extent is 7.07 + 7.07 = 14.14.
    const Vec2 vU(p_krRect.m_vAxisU.x * p_krRect.m_fHalfU, p_krRect.m_vAxisU.y * p_krRect.m_fHalfU);
    const Vec2 vV(p_krRect.m_vAxisV.x * p_krRect.m_fHalfV, p_krRect.m_vAxisV.y * p_krRect.m_fHalfV);
    const float fExtentX = std::fabs(vU.x) + std::fabs(vV.x);
    const float fExtentY = std::fabs(vU.y) + std::fabs(vV.y);
    YRct xRange;
    if (!CellRange(p_krRect.m_vCentre.x - fExtentX, p_krRect.m_vCentre.y - fExtentY, p_krRect.m_vCentre.x + fExtentX,
                   p_krRect.m_vCentre.y + fExtentY, xRange)) {
        return false;
    }
    for (int32_t iRow = xRange.top; iRow <= xRange.bottom; ++iRow) {
        for (int32_t iCol = xRange.left; iCol <= xRange.right; ++iCol) {
            const CForestCell* pkCell = GetCell(iCol, iRow);
            for (int32_t k = 0; pkCell != nullptr && k < CForestCell::kiTreeEntries; ++k) {
                if ((pkCell->GetTreeState(k) & 2) == 0) {
                    continue;
                }
                const Vec2 vPos = TreePos(iCol, iRow, k);
                const float fDX = vPos.x - p_krRect.m_vCentre.x;
                const float fDY = vPos.y - p_krRect.m_vCentre.y;
                // Projecting the offset on each axis gives distances in the box's own frame,
                // provided the axes have unit length; a tree on the edge counts. Unlike in
                // CountTrees, trees of size 0 are not left out.
                if (std::fabs(fDX * p_krRect.m_vAxisU.x + fDY * p_krRect.m_vAxisU.y) <= p_krRect.m_fHalfU &&
                    std::fabs(fDX * p_krRect.m_vAxisV.x + fDY * p_krRect.m_vAxisV.y) <= p_krRect.m_fHalfV) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace Vesk
