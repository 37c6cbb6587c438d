// What each layer texel shows, worked out from the terrain, the water
// level, the fog of war and the forest only when these change: a new colour
// table or a device reset then looks the colours up again, nothing more.
#include "clnWorld/clnMiniMap.h"
#include "yem/yRandLcg.h"

#include <algorithm>
#include <cstddef>

namespace cln {

namespace {

// Shades 0 to 5 pass here, but 0 and 4 fail in MiniMapNeighbourPassable, so a texel can count as
// passable at the centre and not as a neighbour. Water less than 0.5 above the ground still
// passes: at level 10 a height of 9.6 does and 9.5 does not.
bool MiniMapPassable(const CMiniMap::STexel& p_krTexel, float p_fWater)
{
    return p_krTexel.m_iShade <= 5 && p_krTexel.m_fHeight > p_fWater - 0.5f;
}

bool MiniMapNeighbourPassable(const CMiniMap::STexel& p_krTexel, float p_fWater)
{
    const int32_t iShade = p_krTexel.m_iShade;
    return (iShade == 1 || iShade == 2 || iShade == 3 || iShade == 5) && p_krTexel.m_fHeight > p_fWater - 0.5f;
}

// The class is an index into the colour table, row by row: row 3 for fog state 1, row 0 for other
// states. ColourCell looks it up in m_aiClass4444, so this layout must match the one SetColorTable
// fills.
uint8_t MiniMapClass(int32_t p_iColumn, int32_t p_iFog)
{
    const int32_t iRow = p_iFog == 1 ? 3 : 0;
    return static_cast<uint8_t>(iRow * CMiniMap::kiTableColumns + p_iColumn);
}

}  // namespace

// Compares against m_fClassWater, not the host's current level, so RebuildLayer has to store the
// level before it calls this.
void CMiniMap::ClassifyCell(int32_t p_iLayer, int32_t p_iCell)
{
    SLayer& rxLayer = m_axLayers[p_iLayer];
    rxLayer.m_viStale[p_iCell] = 0;
    if (p_iLayer == kiLayerForest) {
        ClassifyForestCell(p_iCell);
        return;
    }
    // Rounded up, so a grid one texel wider than a multiple of kiCell gets an extra column of
    // cells; the std::min below trims those partial cells.
    const int32_t iCellsX = (m_iTexW + kiCell - 1) / kiCell;
    const int32_t iCol0 = (p_iCell % iCellsX) * kiCell;
    const int32_t iRow0 = (p_iCell / iCellsX) * kiCell;
    const int32_t iCol1 = std::min(iCol0 + kiCell, m_iTexW);
    const int32_t iRow1 = std::min(iRow0 + kiCell, m_iTexH);
    const float fWater = rxLayer.m_fClassWater;
    for (int32_t iRow = iRow0; iRow < iRow1; ++iRow) {
        const size_t iLine = static_cast<size_t>(iRow) * static_cast<size_t>(m_iTexW);
        uint8_t* piClass = rxLayer.m_viClasses.data() + iLine;
        for (int32_t iCol = iCol0; iCol < iCol1; ++iCol) {
            piClass[iCol] =
                p_iLayer == kiLayerScape ? ScapeClass(m_vxTexels[iLine + iCol], fWater) : PassClass(iCol, iRow, fWater);
        }
    }
}

uint8_t CMiniMap::ScapeClass(const STexel& p_krTexel, float p_fWater)
{
    if (p_krTexel.m_iFog == 0) {
        return kiClassClear;
    }
    int32_t iColumn = p_krTexel.m_iShade;
    if (p_fWater >= p_krTexel.m_fHeight) {
        // Shallow water is column 10, and from a depth of 0.5 it is 11: at level 10 a height of
        // 9.7 gives 10, a height of 9.5 gives 11.
        iColumn = p_fWater - 0.5f >= p_krTexel.m_fHeight ? 11 : 10;
    }
    return MiniMapClass(iColumn, p_krTexel.m_iFog);
}

uint8_t CMiniMap::PassClass(int32_t p_iColumn, int32_t p_iRow, float p_fWater) const
{
    const STexel& krTexel = GetTexel(p_iColumn, p_iRow);
    if (krTexel.m_iFog == 0) {
        return kiClassBlack;
    }
    // Column 16 is what remains when no case below applies, which includes dry texels on the
    // grid's outer edge that are not shade 1 to 3.
    int32_t iColumn = 16;
    if (p_fWater >= krTexel.m_fHeight) {
        iColumn = p_fWater - 0.5f >= krTexel.m_fHeight ? 19 : 18;
    } else if (krTexel.m_iShade >= 1 && krTexel.m_iShade <= 3) {
        iColumn = 15;
    } else if (p_iColumn > 0 && p_iRow > 0 && p_iColumn < m_iTexW - 1 && p_iRow < m_iTexH - 1) {
        // Inside the grid: the eight neighbours are all there.
        const bool bPassable = MiniMapPassable(krTexel, p_fWater);
        // The offsets step through m_vxTexels itself, which works only because the branch
        // condition keeps the centre off the outer rows and columns.
        const STexel* pkCentre = &krTexel;
        const std::ptrdiff_t iW = m_iTexW;
        for (const std::ptrdiff_t iOffset :
             {-iW - 1, -iW, -iW + 1, std::ptrdiff_t{-1}, std::ptrdiff_t{1}, iW - 1, iW, iW + 1}) {
            // One neighbour that differs from the centre is enough to make this texel a border,
            // column 17.
            if (MiniMapNeighbourPassable(pkCentre[iOffset], p_fWater) != bPassable) {
                iColumn = 17;
                break;
            }
        }
    }
    return MiniMapClass(iColumn, krTexel.m_iFog);
}

void CMiniMap::ClassifyForestCell(int32_t p_iCell)
{
    SLayer& rxLayer = m_axLayers[kiLayerForest];
    const int32_t iCellsX = (m_iTexW + kiCell - 1) / kiCell;
    const int32_t iCellCol = p_iCell % iCellsX;
    const int32_t iCellRow = p_iCell / iCellsX;
    // The forest query may draw from the shared generator: the same cell
    // gives the same picture.
    YRandLcgSeed(static_cast<uint32_t>(iCellRow * iCellCol + 26121973));
    const int32_t iCol0 = iCellCol * kiCell;
    const int32_t iRow0 = iCellRow * kiCell;
    const int32_t iCol1 = std::min(iCol0 + kiCell, m_iTexW);
    const int32_t iRow1 = std::min(iRow0 + kiCell, m_iTexH);
    for (int32_t iRow = iRow0; iRow < iRow1; ++iRow) {
        const float fY = static_cast<float>(m_iMargin) + static_cast<float>(iRow) * m_fFactorY;
        const size_t iLine = static_cast<size_t>(iRow) * static_cast<size_t>(m_iTexW);
        for (int32_t iCol = iCol0; iCol < iCol1; ++iCol) {
            const float fX = static_cast<float>(m_iMargin) + static_cast<float>(iCol) * m_fFactorX;
            const int32_t iFog = m_vxTexels[iLine + iCol].m_iFog;
            // Fog state 0 skips the query, so unexplored texels stay clear and cost no call to the
            // host.
            const bool bForest = iFog != 0 && m_pxHost->IsForest(fX, fY);
            rxLayer.m_viClasses[iLine + iCol] = bForest ? MiniMapClass(kiForestColumn, iFog) : kiClassClear;
        }
    }
}

}  // namespace cln
