/*
 * Turns terrain heights into a grid whose front cells mark where the shore waves run, each with a
 * land position beside it. The steps depend on each other's states and run in the order Init,
 * FillFromHeights, StampNearLand, CleanCheckerboard, MarkFront. Filling splits cells into land and
 * water, stamping turns water close to land into near-land, cleaning removes diagonal contacts,
 * and marking keeps the outer edge of the near-land band as front. State and land position share
 * one word per cell, so changing one must preserve the other. Two coarse tile maps, written while
 * filling and stamping, let the slow loops skip areas without a coast.
 */
#include "veskGfx/landscape/veskShoreWaveGrid.h"

#include "veskGfx/veskScapeShoreMap.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cfloat>
#include <new>

namespace Vesk {

namespace {

// Land cells far from any water stamp nothing; tiles let the stamping skip
// them without looking at every cell of their square.
constexpr int32_t kiShoreGridTile = 16;
// Removing one diagonal pair can create another, so the cleaning repeats, but at most this often.
constexpr int32_t kiShoreGridPasses = 5;

}  // namespace

// Frees the old grid first, so it can be called again. The new cells are uninitialised until
// FillFromHeights runs.
bool CShoreWaveGrid::Init(int32_t p_iWidth, int32_t p_iHeight)
{
    Free();
    if (p_iWidth < 1 || p_iHeight < 1 || p_iWidth >= kiMaxSide || p_iHeight >= kiMaxSide) {
        return false;
    }
    const size_t iCells = static_cast<size_t>(p_iWidth) * static_cast<size_t>(p_iHeight);
    // Rounds up so that a partly filled last tile counts: 100 cells give 115 / 16 = 7 tiles.
    m_iTilesX = (p_iWidth + kiShoreGridTile - 1) / kiShoreGridTile;
    m_iTilesY = (p_iHeight + kiShoreGridTile - 1) / kiShoreGridTile;
    const size_t iTiles = static_cast<size_t>(m_iTilesX) * static_cast<size_t>(m_iTilesY);
    m_pxCells.reset(new (std::nothrow) SCell[iCells]);
    m_pxWaterTiles.reset(new (std::nothrow) uint8_t[iTiles]);
    m_pxNearTiles.reset(new (std::nothrow) uint8_t[iTiles]);
    if (!m_pxCells || !m_pxWaterTiles || !m_pxNearTiles) {
        Free();
        return false;
    }
    std::fill(m_pxWaterTiles.get(), m_pxWaterTiles.get() + iTiles, uint8_t(0));
    std::fill(m_pxNearTiles.get(), m_pxNearTiles.get() + iTiles, uint8_t(0));
    // The size is set after all allocations succeed; a failed Init leaves it at 0, and loops over
    // the cells then do nothing.
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    return true;
}

void CShoreWaveGrid::Free()
{
    m_pxCells.reset();
    m_pxWaterTiles.reset();
    m_pxNearTiles.reset();
    m_iWidth = 0;
    m_iHeight = 0;
    m_iTilesX = 0;
    m_iTilesY = 0;
}

void CShoreWaveGrid::SetLand(int32_t p_iX, int32_t p_iY, int32_t p_iLandX, int32_t p_iLandY)
{
    const uint32_t iX = static_cast<uint32_t>(std::clamp(p_iLandX, 0, kiMaxSide - 1));
    const uint32_t iY = static_cast<uint32_t>(std::clamp(p_iLandY, 0, kiMaxSide - 1));
    uint32_t& riWord = Cell(p_iX, p_iY).m_iWord;
    // Bits 0 to 3 keep the state, 4 to 17 take x and 18 to 31 take y. Position 5, 2 adds 5 << 4 =
    // 80 and 2 << 18 = 524288.
    riWord = (riWord & 15u) | (iX << 4) | (iY << 18);
}

// A height exactly at the sea level counts as land. The distance starts at FLT_MAX so that the
// first stamp within the radius is accepted.
void CShoreWaveGrid::FillFromHeights(const CTerrain& p_krTerrain)
{
    for (int32_t iY = 0; iY < m_iHeight; ++iY) {
        for (int32_t iX = 0; iX < m_iWidth; ++iX) {
            const bool bWater = p_krTerrain.GetHeight(static_cast<float>(iX), static_cast<float>(iY), false) <
                                CScapeShoreMap::kfSeaLevel;
            Cell(iX, iY) = SCell{bWater ? kWater : kLand, FLT_MAX};
            if (bWater) {
                m_pxWaterTiles[static_cast<size_t>((iY / kiShoreGridTile) * m_iTilesX + iX / kiShoreGridTile)] = 1;
            }
        }
    }
}

// Tests whole tiles, so it can report water slightly beyond the reach but does not miss water
// inside it. With x 20 and reach 10, cells 10 to 30 fall in tiles 0 and 1.
bool CShoreWaveGrid::WaterWithin(int32_t p_iX, int32_t p_iY, int32_t p_iReach) const
{
    const int32_t iX0 = std::max(0, p_iX - p_iReach) / kiShoreGridTile;
    const int32_t iX1 = std::min(m_iWidth - 1, p_iX + p_iReach) / kiShoreGridTile;
    const int32_t iY0 = std::max(0, p_iY - p_iReach) / kiShoreGridTile;
    const int32_t iY1 = std::min(m_iHeight - 1, p_iY + p_iReach) / kiShoreGridTile;
    for (int32_t iY = iY0; iY <= iY1; ++iY) {
        for (int32_t iX = iX0; iX <= iX1; ++iX) {
            if (m_pxWaterTiles[static_cast<size_t>(iY * m_iTilesX + iX)] != 0) {
                return true;
            }
        }
    }
    return false;
}

void CShoreWaveGrid::StampFrom(int32_t p_iX, int32_t p_iY, int32_t p_iReach, float p_fRadiusSq)
{
    const int32_t iX0 = std::max(0, p_iX - p_iReach);
    const int32_t iX1 = std::min(m_iWidth - 1, p_iX + p_iReach);
    const int32_t iY0 = std::max(0, p_iY - p_iReach);
    const int32_t iY1 = std::min(m_iHeight - 1, p_iY + p_iReach);
    for (int32_t iY = iY0; iY <= iY1; ++iY) {
        for (int32_t iX = iX0; iX <= iX1; ++iX) {
            SCell& rxCell = Cell(iX, iY);
            // Land is left alone, but near-land cells are tested again so that a closer land cell
            // can replace an earlier one.
            if ((rxCell.m_iWord & 15u) == kLand) {
                continue;
            }
            const float fS = static_cast<float>((iX - p_iX) * (iX - p_iX) + (iY - p_iY) * (iY - p_iY));
            // Both tests are strict. With radius 3 the limit is 9, so offset 2, 2 (8) is stamped
            // and offset 3, 0 (9) is not. On equal distances the land cell scanned first stays.
            if (fS < p_fRadiusSq && fS < rxCell.m_fDistance) {
                SetState(iX, iY, kNearLand);
                SetLand(iX, iY, p_iX, p_iY);
                rxCell.m_fDistance = fS;
                m_pxNearTiles[static_cast<size_t>((iY / kiShoreGridTile) * m_iTilesX + iX / kiShoreGridTile)] = 1;
            }
        }
    }
}

void CShoreWaveGrid::StampNearLand(float p_fRadius)
{
    // The cap keeps the integer cast in range. A negative or NaN radius becomes 0, and then
    // nothing is stamped because no squared distance is below 0.
    const float fRadius = p_fRadius > 0.0f ? std::min(p_fRadius, static_cast<float>(kiMaxSide)) : 0.0f;
    const int32_t iReach = static_cast<int32_t>(fRadius);
    const float fRadiusSq = fRadius * fRadius;
    for (int32_t iY = 0; iY < m_iHeight; ++iY) {
        for (int32_t iX = 0; iX < m_iWidth; ++iX) {
            if (GetState(iX, iY) == kLand && WaterWithin(iX, iY, iReach)) {
                StampFrom(iX, iY, iReach, fRadiusSq);
            }
        }
    }
}

bool CShoreWaveGrid::NearTile(int32_t p_iX, int32_t p_iY) const
{
    const int32_t iTX = p_iX / kiShoreGridTile;
    const int32_t iTY = p_iY / kiShoreGridTile;
    // Only the upper bounds are tested, since NearSpan asks one tile right and one row down; tiles
    // past the edge count as not near land.
    return iTX < m_iTilesX && iTY < m_iTilesY && m_pxNearTiles[static_cast<size_t>(iTY * m_iTilesX + iTX)] != 0;
}

// CleanPass compares each cell with its right and lower neighbours. From column 16 it tests up to
// column 31, which reads column 32 in the next tile, and the last row of a tile reads the tile
// below.
bool CShoreWaveGrid::NearSpan(int32_t p_iX, int32_t p_iY) const
{
    return NearTile(p_iX, p_iY) || NearTile(p_iX + kiShoreGridTile, p_iY) || NearTile(p_iX, p_iY + 1) ||
           NearTile(p_iX + kiShoreGridTile, p_iY + 1);
}

bool CShoreWaveGrid::CleanPass()
{
    bool bChanged = false;
    for (int32_t iY = 0; iY + 1 < m_iHeight; ++iY) {
        for (int32_t iX = 0; iX + 1 < m_iWidth; ++iX) {
            if (iX % kiShoreGridTile == 0 && !NearSpan(iX, iY)) {
                // Together with the loop's own increment this lands on the first column of the
                // next tile.
                iX += kiShoreGridTile - 1;
                continue;
            }
            const uint32_t iA = GetState(iX, iY);
            const uint32_t iB = GetState(iX + 1, iY);
            const uint32_t iC = GetState(iX, iY + 1);
            const uint32_t iD = GetState(iX + 1, iY + 1);
            // Two near-land cells touching only at a corner, with water in the other two, both
            // become water. Changes take effect at once, so later squares in the same pass see
            // them.
            if (iA == kNearLand && iD == kNearLand && iB == kWater && iC == kWater) {
                SetState(iX, iY, kWater);
                SetState(iX + 1, iY + 1, kWater);
                bChanged = true;
            } else if (iB == kNearLand && iC == kNearLand && iA == kWater && iD == kWater) {
                SetState(iX + 1, iY, kWater);
                SetState(iX, iY + 1, kWater);
                bChanged = true;
            }
        }
    }
    return bChanged;
}

void CShoreWaveGrid::CleanCheckerboard()
{
    // The pass runs inside the condition, and the loop ends early once a pass changes nothing.
    for (int32_t i = 0; i < kiShoreGridPasses && CleanPass(); ++i) {
    }
}

// Land and near-land cells on the map edge become front, with a land position p_iReach cells
// inwards. At height 512 and reach 20, the row y 511 points to y 492. SetLand clamps the position
// if the reach exceeds the map.
void CShoreWaveGrid::MarkBorder(int32_t p_iReach)
{
    const auto xMark = [&](int32_t p_iX, int32_t p_iY, int32_t p_iLandX, int32_t p_iLandY) {
        const uint32_t iState = GetState(p_iX, p_iY);
        // A corner cell already marked by the row loop is front by now, so the column loop does
        // not overwrite its position.
        if (iState == kLand || iState == kNearLand) {
            SetState(p_iX, p_iY, kFront);
            SetLand(p_iX, p_iY, p_iLandX, p_iLandY);
        }
    };
    for (int32_t iX = 0; iX < m_iWidth; ++iX) {
        xMark(iX, 0, iX, p_iReach);
        xMark(iX, m_iHeight - 1, iX, m_iHeight - p_iReach);
    }
    for (int32_t iY = 0; iY < m_iHeight; ++iY) {
        xMark(0, iY, p_iReach, iY);
        xMark(m_iWidth - 1, iY, m_iWidth - p_iReach, iY);
    }
}

void CShoreWaveGrid::MarkFront(float p_fRadius)
{
    // Edge cells are left out, so the four neighbours exist without bounds checks. The test looks
    // for water, which this loop does not create, so the scan order does not affect the result.
    for (int32_t iY = 1; iY + 1 < m_iHeight; ++iY) {
        for (int32_t iX = 1; iX + 1 < m_iWidth; ++iX) {
            if (iX % kiShoreGridTile == 0 && !NearTile(iX, iY)) {
                iX += kiShoreGridTile - 1;
                continue;
            }
            if (GetState(iX, iY) == kNearLand && (GetState(iX - 1, iY) == kWater || GetState(iX + 1, iY) == kWater ||
                                                  GetState(iX, iY - 1) == kWater || GetState(iX, iY + 1) == kWater)) {
                SetState(iX, iY, kFront);
            }
        }
    }
    const float fRadius = p_fRadius > 0.0f ? std::min(p_fRadius, static_cast<float>(kiMaxSide)) : 0.0f;
    // Must come before the last loop, which would turn near-land cells on the edge into water and
    // lose them as front.
    MarkBorder(static_cast<int32_t>(fRadius));
    for (int32_t iY = 0; iY < m_iHeight; ++iY) {
        for (int32_t iX = 0; iX < m_iWidth; ++iX) {
            if (iX % kiShoreGridTile == 0 && !NearTile(iX, iY)) {
                iX += kiShoreGridTile - 1;
                continue;
            }
            if (GetState(iX, iY) == kNearLand) {
                SetState(iX, iY, kWater);
            }
        }
    }
}

}  // namespace Vesk
