// The minimap's texel grid and its three layer textures, rebuilt cell by
// cell from the classes of their texels (clnMiniMapClasses.cpp) and the
// colour table.
#include "clnWorld/clnMiniMap.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <cstring>

namespace cln {

// The old table is dropped before anything can fail, so a failed load does not leave the colours
// of another terrain set in place.
bool CMiniMap::LoadColorMap()
{
    if (m_pxHost == nullptr) {
        return false;
    }
    SetColorTable(YImage());
    const YStr sSet = m_pxHost->GetTerrainSetName();
    YStr sPath;
    // Only a plain name (no separators) may form the path.
    const YStr sRelative = YStr("Data/Base/Texture/Scape/") + sSet + "/minimap_colors.tga";
    if (sSet.IsEmpty() || std::strpbrk(sSet.c_str(), "/\\") != nullptr ||
        !YConfinePath(m_pxHost->GetDataRoot().c_str(), sRelative.c_str(), sPath)) {
        YLogHook::Log(kpkMiniMapChannel, kiLogError, "color map load failed: '%s'", sSet.c_str());
        return false;
    }
    YImage xTable;
    if (!xTable.Load(sPath.c_str())) {
        YLogHook::Log(kpkMiniMapChannel, kiLogError, "color map load failed: '%s'", sPath.c_str());
        return false;
    }
    SetColorTable(xTable);
    return true;
}

// Fills two tables from one image: m_aiTableARGB for the dots and m_aiClass4444 for the layer
// texels. If the conversion fails the image is freed, yet the loop still rewrites the entries, so
// nothing of the previous table survives.
void CMiniMap::SetColorTable(const YImage& p_krTable)
{
    m_xColorTable = p_krTable;
    if (!m_xColorTable.ConvertFormat(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)) {
        m_xColorTable.Free();
    }
    for (int32_t iRow = 0; iRow < kiTableRows; ++iRow) {
        for (int32_t iCol = 0; iCol < kiTableColumns; ++iCol) {
            const uint32_t iARGB = m_xColorTable.GetPixel(iCol, iRow).GetARGB();
            m_aiTableARGB[iRow * kiTableColumns + iCol] = iARGB;
            m_aiClass4444[iRow * kiTableColumns + iCol] = To4444(iARGB);
        }
    }
    // These two classes take fixed colours instead of a pixel of the image: fully transparent for
    // clear and opaque black for unexplored passability texels.
    m_aiClass4444[kiClassClear] = 0;
    m_aiClass4444[kiClassBlack] = kiOpaqueBlack4444;
    for (int32_t iLayer = 0; iLayer < kiLayers; ++iLayer) {
        // Passing false marks the cells for colouring only; the classes hold table positions, not
        // colours, and stay valid.
        MarkAllCells(iLayer, false);
    }
}

// Positions inside the fixed table come from the cached array; others, such as a column pushed too
// far by a large player slot, are asked of the image itself.
uint32_t CMiniMap::GetTableColor(int32_t p_iColumn, int32_t p_iRow) const
{
    if (p_iColumn >= 0 && p_iRow >= 0 && p_iColumn < kiTableColumns && p_iRow < kiTableRows) {
        return m_aiTableARGB[p_iRow * kiTableColumns + p_iColumn];
    }
    return m_xColorTable.GetPixel(p_iColumn, p_iRow).GetARGB();
}

// Keeps the top four bits of each channel and drops the rest: 0xFF8040C0 becomes 0xF84C.
uint16_t CMiniMap::To4444(uint32_t p_iARGB)
{
    return static_cast<uint16_t>(((p_iARGB >> 16) & 0xF000u) | ((p_iARGB >> 12) & 0x0F00u) |
                                 ((p_iARGB >> 8) & 0x00F0u) | ((p_iARGB >> 4) & 0x000Fu));
}

// Slopes from -0.1 to 0.1 are flat, shade 2; beyond 3 either way they are steep, 0 or 4. Cell
// classes 4 and 7 use a second set of five, so a slope of 0.5 gives shade 3, or 8 in class 4.
int32_t CMiniMap::ShadeClass(float p_fSlope, int32_t p_iCellClass)
{
    int32_t iShade = 2;
    if (p_fSlope < -0.1f) {
        iShade = p_fSlope < -3.0f ? 0 : 1;
    } else if (p_fSlope > 0.1f) {
        iShade = p_fSlope > 3.0f ? 4 : 3;
    }
    return (p_iCellClass == 4 || p_iCellClass == 7) ? iShade + 5 : iShade;
}

// Counts the bits of the size, so the result is strictly larger than the size: 100 gives 128, but
// 128 gives 256. Zero and negative sizes give 1.
int32_t CMiniMap::PowerOfTwoEdge(int32_t p_iSize)
{
    int32_t iBits = 0;
    for (uint32_t iValue = static_cast<uint32_t>(std::max(p_iSize, 0)); iValue != 0; iValue >>= 1) {
        ++iBits;
    }
    return 1 << iBits;
}

// Outside the grid this returns a shared default texel, so callers need no check of their own. The
// reference points into m_vxTexels and does not outlive the next SizeTextures.
const CMiniMap::STexel& CMiniMap::GetTexel(int32_t p_iColumn, int32_t p_iRow) const
{
    static const STexel s_xNone;
    if (p_iColumn < 0 || p_iRow < 0 || p_iColumn >= m_iTexW || p_iRow >= m_iTexH) {
        return s_xNone;
    }
    return m_vxTexels[static_cast<size_t>(p_iRow) * static_cast<size_t>(m_iTexW) + static_cast<size_t>(p_iColumn)];
}

// Reads the copy in memory, not the device texture, so it works without a device. The edge is
// larger than the grid, and texels beyond the grid keep the 0 from SizeTextures.
uint16_t CMiniMap::GetLayerTexel(int32_t p_iLayer, int32_t p_iColumn, int32_t p_iRow) const
{
    const SLayer& krLayer = m_axLayers[p_iLayer];
    if (p_iColumn < 0 || p_iRow < 0 || p_iColumn >= krLayer.m_iEdge || p_iRow >= krLayer.m_iEdge) {
        return 0;
    }
    return krLayer.m_viStaging[static_cast<size_t>(p_iRow) * static_cast<size_t>(krLayer.m_iEdge) +
                               static_cast<size_t>(p_iColumn)];
}

int32_t CMiniMap::NumCells() const
{
    return ((m_iTexW + kiCell - 1) / kiCell) * ((m_iTexH + kiCell - 1) / kiCell);
}

// Must number the cells row by row just as ClassifyCell, ColourCell and DrawTrees take the number
// apart again. It does not check its range.
int32_t CMiniMap::CellOf(int32_t p_iColumn, int32_t p_iRow) const
{
    return (p_iRow / kiCell) * ((m_iTexW + kiCell - 1) / kiCell) + p_iColumn / kiCell;
}

// Bit n of p_dwLayers selects layer n. Dirty means the cell must be coloured again, stale that its
// classes must be worked out first. A cell number past the end is ignored, a negative one is not
// caught.
void CMiniMap::MarkCell(int32_t p_iCell, uint32_t p_dwLayers)
{
    for (int32_t iLayer = 0; iLayer < kiLayers; ++iLayer) {
        SLayer& rxLayer = m_axLayers[iLayer];
        if ((p_dwLayers & (1u << iLayer)) != 0 && p_iCell < static_cast<int32_t>(rxLayer.m_viDirty.size())) {
            rxLayer.m_viDirty[p_iCell] = 1;
            rxLayer.m_viStale[p_iCell] = 1;
            rxLayer.m_bBuilt = false;
        }
    }
}

// The forest layer is left out because its classes depend on position, fog and the host's forest
// query, not on height or shade.
void CMiniMap::MarkTexel(int32_t p_iColumn, int32_t p_iRow)
{
    MarkCell(CellOf(p_iColumn, p_iRow), 1u << kiLayerScape | 1u << kiLayerPassability);
    // Away from the cell's edge the eight neighbours lie in the same cell, which MarkCell has just
    // handled.
    if (p_iColumn % kiCell != 0 && p_iColumn % kiCell != kiCell - 1 && p_iRow % kiCell != 0 &&
        p_iRow % kiCell != kiCell - 1) {
        return;
    }
    std::vector<uint8_t>& rviStale = m_axLayers[kiLayerPassability].m_viStale;
    for (int32_t iRow = std::max(p_iRow - 1, 0); iRow <= std::min(p_iRow + 1, m_iTexH - 1); ++iRow) {
        for (int32_t iCol = std::max(p_iColumn - 1, 0); iCol <= std::min(p_iColumn + 1, m_iTexW - 1); ++iCol) {
            // PassClass looks at neighbours, so a texel on a cell's edge can change classes in the
            // cell beside it. Only the stale flag is set here: RebuildLayer works that cell out
            // again the next time it is also dirty.
            rviStale[static_cast<size_t>(CellOf(iCol, iRow))] = 1;
        }
    }
}

// With p_bInputs false the stale flags are left alone, not cleared, so a cell that still waits for
// classification keeps waiting.
void CMiniMap::MarkAllCells(int32_t p_iLayer, bool p_bInputs)
{
    SLayer& rxLayer = m_axLayers[p_iLayer];
    std::fill(rxLayer.m_viDirty.begin(), rxLayer.m_viDirty.end(), uint8_t{1});
    if (p_bInputs) {
        std::fill(rxLayer.m_viStale.begin(), rxLayer.m_viStale.end(), uint8_t{1});
    }
    rxLayer.m_bBuilt = false;
}

// Needs m_iTexW and m_iTexH set beforehand. Texels return to their defaults and cells start dirty
// and stale, so a sample that happens to equal the default is still classified although
// SampleTerrain sees no change.
void CMiniMap::SizeTextures()
{
    m_vxTexels.assign(static_cast<size_t>(m_iTexW) * static_cast<size_t>(m_iTexH), STexel{});
    // An empty grid gets edge 0, which leaves the staging empty and makes MakeTexture refuse.
    const int32_t iEdge = m_iTexW > 0 ? PowerOfTwoEdge(std::max(m_iTexW, m_iTexH)) : 0;
    for (SLayer& rxLayer : m_axLayers) {
        rxLayer.m_pxTexture.reset();
        rxLayer.m_iEdge = iEdge;
        rxLayer.m_viStaging.assign(static_cast<size_t>(iEdge) * static_cast<size_t>(iEdge), uint16_t{0});
        rxLayer.m_viDirty.assign(static_cast<size_t>(NumCells()), uint8_t{1});
        rxLayer.m_viStale.assign(static_cast<size_t>(NumCells()), uint8_t{1});
        rxLayer.m_viClasses.assign(static_cast<size_t>(m_iTexW) * static_cast<size_t>(m_iTexH), kiClassClear);
        rxLayer.m_bBuilt = false;
    }
    m_viChangedCells.assign(static_cast<size_t>(NumCells()), uint8_t{1});
    EnsureTextures();
    MarkAllCells(kiLayerScape);
    MarkAllCells(kiLayerPassability);
}

// Without a device, or with edge 0, this fails silently. A failed creation is logged once per
// layer, since EnsureTextures tries again on its next call.
bool CMiniMap::MakeTexture(SLayer& p_rxLayer, const char* p_pkName)
{
    IMiniMapDevice* pxDevice = m_pxHost != nullptr ? m_pxHost->GetDevice() : nullptr;
    if (pxDevice == nullptr || p_rxLayer.m_iEdge <= 0) {
        return false;
    }
    p_rxLayer.m_pxTexture = pxDevice->CreateTexture(p_rxLayer.m_iEdge, p_rxLayer.m_iEdge);
    if (p_rxLayer.m_pxTexture == nullptr) {
        if (!p_rxLayer.m_bTextureLogged) {
            YLogHook::Log(kpkMiniMapChannel, kiLogError, "%s layer texture %i x %i could not be made", p_pkName,
                          p_rxLayer.m_iEdge, p_rxLayer.m_iEdge);
            p_rxLayer.m_bTextureLogged = true;
        }
        return false;
    }
    // A new texture has no content yet, so the cells must go through colouring and upload again.
    // The classes live in memory and are kept.
    std::fill(p_rxLayer.m_viDirty.begin(), p_rxLayer.m_viDirty.end(), uint8_t{1});
    p_rxLayer.m_bBuilt = false;
    return true;
}

void CMiniMap::EnsureTextures()
{
    static const char* const s_apkNames[kiLayers] = {"scape", "forest", "passability"};
    for (int32_t iLayer = 0; iLayer < kiLayers; ++iLayer) {
        if (m_axLayers[iLayer].m_pxTexture == nullptr) {
            MakeTexture(m_axLayers[iLayer], s_apkNames[iLayer]);
        }
    }
}

// Drops only the device objects. Classes and staging stay, so EnsureTextures and a rebuild can
// restore the picture without sampling the terrain.
void CMiniMap::ReleaseTextures()
{
    m_pxBackgroundTexture.reset();
    for (SLayer& rxLayer : m_axLayers) {
        rxLayer.m_pxTexture.reset();
    }
}

void CMiniMap::OnDeviceReset()
{
    for (int32_t iLayer = 0; iLayer < kiLayers; ++iLayer) {
        MarkAllCells(iLayer, false);
    }
    BuildBackgroundTexture();
    OnUpdateContent();
}

// Requires a host. Only texels whose height or class differs from the last sample are marked, so
// sampling unchanged terrain causes no layer work. A NaN height never compares equal and is marked
// each time.
void CMiniMap::SampleTerrain()
{
    for (int32_t iRow = 0; iRow < m_iTexH; ++iRow) {
        const float fY = static_cast<float>(m_iMargin) + static_cast<float>(iRow) * m_fFactorY;
        for (int32_t iCol = 0; iCol < m_iTexW; ++iCol) {
            const float fX = static_cast<float>(m_iMargin) + static_cast<float>(iCol) * m_fFactorX;
            const float fHeight = m_pxHost->GetHeight(fX, fY);
            // Only the low three bits count, so the class is 0 to 7, the range ShadeClass tests.
            const uint8_t iClass = static_cast<uint8_t>(m_pxHost->GetCellClass(fX, fY) & 7);
            STexel& rxTexel = m_vxTexels[static_cast<size_t>(iRow) * static_cast<size_t>(m_iTexW) + iCol];
            if (rxTexel.m_fHeight != fHeight || rxTexel.m_iClass != iClass) {
                rxTexel.m_fHeight = fHeight;
                rxTexel.m_iClass = iClass;
                MarkTexel(iCol, iRow);
                m_dwDirty |= kdwLayers;
            }
        }
    }
    // Shades need the heights of the texels below and to the right, so they wait until the whole
    // grid is sampled.
    UpdateShades();
}

void CMiniMap::UpdateShades()
{
    for (int32_t iRow = 0; iRow < m_iTexH; ++iRow) {
        for (int32_t iCol = 0; iCol < m_iTexW; ++iCol) {
            // At the grid's edge the missing neighbour is replaced by the texel itself, so the
            // difference there spans one step instead of two.
            const float fUp = GetTexel(iCol, std::max(iRow - 1, 0)).m_fHeight;
            const float fDown = GetTexel(iCol, std::min(iRow + 1, m_iTexH - 1)).m_fHeight;
            const float fLeft = GetTexel(std::max(iCol - 1, 0), iRow).m_fHeight;
            const float fRight = GetTexel(std::min(iCol + 1, m_iTexW - 1), iRow).m_fHeight;
            STexel& rxTexel = m_vxTexels[static_cast<size_t>(iRow) * static_cast<size_t>(m_iTexW) + iCol];
            // With up 12, down 10 and left and right both 11 the slope is (2 + 0) / 2 = 1, which
            // is shade 3, or 8 for cell class 4.
            const int32_t iShade = ShadeClass(((fUp - fDown) + (fLeft - fRight)) / 2.0f, rxTexel.m_iClass);
            if (iShade != rxTexel.m_iShade) {
                // A neighbour's height can change a shade in the next cell.
                rxTexel.m_iShade = iShade;
                MarkTexel(iCol, iRow);
            }
        }
    }
}

void CMiniMap::UpdateFog()
{
    // In editor mode, or without a fog grid, the texels keep the fog state they have.
    if (m_iEditorMode != 0 || m_pxHost == nullptr || !m_pxHost->HasTerrain() || !m_pxHost->HasFogGrid()) {
        return;
    }
    for (int32_t iRow = 0; iRow < m_iTexH; iRow += 4) {
        const float fY = static_cast<float>(m_iMargin) + static_cast<float>(iRow) * m_fFactorY;
        for (int32_t iCol = 0; iCol < m_iTexW; iCol += 4) {
            const float fX = static_cast<float>(m_iMargin) + static_cast<float>(iCol) * m_fFactorX;
            // One query serves a block of 4 x 4 texels, taken at its first texel. A fog cell is 16
            // world units wide, so x = 100 reads fog column 6.
            const int32_t iFog =
                m_pxHost->GetFogState(static_cast<int32_t>(fX / 16.0f), static_cast<int32_t>(fY / 16.0f)) & 3;
            for (int32_t iR = iRow; iR < std::min(iRow + 4, m_iTexH); ++iR) {
                for (int32_t iC = iCol; iC < std::min(iCol + 4, m_iTexW); ++iC) {
                    STexel& rxTexel = m_vxTexels[static_cast<size_t>(iR) * static_cast<size_t>(m_iTexW) + iC];
                    if (rxTexel.m_iFog != iFog) {
                        rxTexel.m_iFog = iFog;
                        // 7 selects the scape, forest and passability layers together, because the
                        // fog state enters the classes of each.
                        MarkCell(CellOf(iC, iR), 7u);
                        m_dwDirty |= kdwTerrain;
                    }
                }
            }
        }
    }
}

// Requires a host. For each dirty cell it classifies when stale, then colours; the order matters
// because ColourCell reads the classes. The staging is uploaded once at the end.
void CMiniMap::RebuildLayer(int32_t p_iLayer)
{
    SLayer& rxLayer = m_axLayers[p_iLayer];
    rxLayer.m_bBuilt = true;
    const float fWater = m_pxHost->GetWaterLevel();
    // Not finite: never equal, so classified again each time.
    if (p_iLayer != kiLayerForest && !(fWater == rxLayer.m_fClassWater)) {
        rxLayer.m_fClassWater = fWater;
        // Sets stale but not dirty, so a new water level alone does not bring a clean cell into
        // the loop below.
        std::fill(rxLayer.m_viStale.begin(), rxLayer.m_viStale.end(), uint8_t{1});
    }
    for (int32_t iCell = 0; iCell < static_cast<int32_t>(rxLayer.m_viDirty.size()); ++iCell) {
        if (rxLayer.m_viDirty[iCell] == 0) {
            continue;
        }
        rxLayer.m_viDirty[iCell] = 0;
        m_viChangedCells[iCell] = 1;
        if (rxLayer.m_viStale[iCell] != 0) {
            ClassifyCell(p_iLayer, iCell);
        }
        ColourCell(p_iLayer, iCell);
    }
    // Without a texture the staging is still brought up to date; MakeTexture marks the cells dirty
    // again when it succeeds.
    if (rxLayer.m_pxTexture != nullptr) {
        rxLayer.m_pxTexture->Upload(rxLayer.m_viStaging.data(), rxLayer.m_iEdge, rxLayer.m_iEdge);
    }
    m_dwDirty |= kdwTextures;
}

void CMiniMap::ColourCell(int32_t p_iLayer, int32_t p_iCell)
{
    SLayer& rxLayer = m_axLayers[p_iLayer];
    const int32_t iCellsX = (m_iTexW + kiCell - 1) / kiCell;
    const int32_t iCol0 = (p_iCell % iCellsX) * kiCell;
    const int32_t iRow0 = (p_iCell / iCellsX) * kiCell;
    const int32_t iCol1 = std::min(iCol0 + kiCell, m_iTexW);
    const int32_t iRow1 = std::min(iRow0 + kiCell, m_iTexH);
    for (int32_t iRow = iRow0; iRow < iRow1; ++iRow) {
        // The two buffers have different row lengths: classes use the grid width, staging the
        // texture edge.
        const uint8_t* pkiClass = rxLayer.m_viClasses.data() + static_cast<size_t>(iRow) * static_cast<size_t>(m_iTexW);
        uint16_t* piOut = rxLayer.m_viStaging.data() + static_cast<size_t>(iRow) * static_cast<size_t>(rxLayer.m_iEdge);
        for (int32_t iCol = iCol0; iCol < iCol1; ++iCol) {
            piOut[iCol] = m_aiClass4444[pkiClass[iCol]];
        }
    }
    // Trees go last, since the loop above overwrites the whole cell. That also wipes texels of
    // trees that are gone.
    if (p_iLayer == kiLayerForest) {
        DrawTrees(p_iCell);
    }
}

// Walks the whole tree list for one cell, so the cost of a rebuild grows with trees times dirty
// cells.
void CMiniMap::DrawTrees(int32_t p_iCell)
{
    SLayer& rxLayer = m_axLayers[kiLayerForest];
    const int32_t iCellsX = (m_iTexW + kiCell - 1) / kiCell;
    const int32_t iCol0 = (p_iCell % iCellsX) * kiCell;
    const int32_t iRow0 = (p_iCell / iCellsX) * kiCell;
    const int32_t iCol1 = std::min(iCol0 + kiCell, m_iTexW);
    const int32_t iRow1 = std::min(iRow0 + kiCell, m_iTexH);
    const uint16_t iOpen = m_aiClass4444[kiForestColumn];
    const uint16_t iFogged = m_aiClass4444[3 * kiTableColumns + kiForestColumn];
    const size_t iEdge = static_cast<size_t>(rxLayer.m_iEdge);
    SMiniMapObject xTree;
    for (CClntHndl xHandle : m_avxCategories[kiTrees]) {
        if (!m_pxHost->ResolveObject(xHandle, xTree) || (xTree.m_dwState & 0x2u) == 0 || xTree.m_bLinked) {
            // The same drawable and fogged bits as in clnMiniMapDots.cpp, written out here as 0x2
            // and 0x4000; change them together.
            continue;
        }
        // Reverses the texel to world formula of SampleTerrain. With a margin of 32 and a factor
        // of 4, x = 50 gives 18 / 4, cut to column 4.
        const int32_t iCol = static_cast<int32_t>((xTree.m_vPos.x - static_cast<float>(m_iMargin)) / m_fFactorX);
        const int32_t iRow = static_cast<int32_t>((xTree.m_vPos.y - static_cast<float>(m_iMargin)) / m_fFactorY);
        // The cast cuts toward zero, so a tree just outside the margin would land in column or row
        // 0 without the position test.
        if (xTree.m_vPos.x >= static_cast<float>(m_iMargin) && xTree.m_vPos.y >= static_cast<float>(m_iMargin) &&
            iCol >= iCol0 && iCol < iCol1 && iRow >= iRow0 && iRow < iRow1) {
            rxLayer.m_viStaging[static_cast<size_t>(iRow) * iEdge + iCol] =
                (xTree.m_dwState & 0x4000u) != 0 ? iFogged : iOpen;
        }
    }
}

}  // namespace cln
