// The minimap's texel grid and its three layer textures, rebuilt cell by
// cell from the terrain, the water level, the fog of war and the forest.
#include "clnWorld/clnMiniMap.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "yem/yRandLcg.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace cln {

namespace {

constexpr int32_t kiMiniMapForestColumn = 12;
constexpr uint16_t kiMiniMapOpaqueBlack = 0xF000;

bool MiniMapPassable(const CMiniMap::STexel& p_krTexel, float p_fWater)
{
    return p_krTexel.m_iShade <= 5 && p_krTexel.m_fHeight > p_fWater - 0.5f;
}

bool MiniMapNeighbourPassable(const CMiniMap::STexel& p_krTexel, float p_fWater)
{
    const int32_t iShade = p_krTexel.m_iShade;
    return (iShade == 1 || iShade == 2 || iShade == 3 || iShade == 5) && p_krTexel.m_fHeight > p_fWater - 0.5f;
}

int32_t MiniMapFogRow(int32_t p_iFog)
{
    return p_iFog == 1 ? 3 : 0;
}

}  // namespace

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

void CMiniMap::SetColorTable(const YImage& p_krTable)
{
    m_xColorTable = p_krTable;
    if (!m_xColorTable.ConvertFormat(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)) {
        m_xColorTable.Free();
    }
    for (int32_t iRow = 0; iRow < 6; ++iRow) {
        for (int32_t iCol = 0; iCol < 21; ++iCol) {
            m_aaiTable4444[iRow][iCol] = To4444(GetTableColor(iCol, iRow));
        }
    }
    for (SLayer& rxLayer : m_axLayers) {
        std::fill(rxLayer.m_viDirty.begin(), rxLayer.m_viDirty.end(), uint8_t{1});
        rxLayer.m_bBuilt = false;
    }
}

uint32_t CMiniMap::GetTableColor(int32_t p_iColumn, int32_t p_iRow) const
{
    return m_xColorTable.GetPixel(p_iColumn, p_iRow).GetARGB();
}

uint16_t CMiniMap::To4444(uint32_t p_iARGB)
{
    return static_cast<uint16_t>(((p_iARGB >> 16) & 0xF000u) | ((p_iARGB >> 12) & 0x0F00u) |
                                 ((p_iARGB >> 8) & 0x00F0u) | ((p_iARGB >> 4) & 0x000Fu));
}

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

int32_t CMiniMap::PowerOfTwoEdge(int32_t p_iSize)
{
    int32_t iBits = 0;
    for (uint32_t iValue = static_cast<uint32_t>(std::max(p_iSize, 0)); iValue != 0; iValue >>= 1) {
        ++iBits;
    }
    return 1 << iBits;
}

const CMiniMap::STexel& CMiniMap::GetTexel(int32_t p_iColumn, int32_t p_iRow) const
{
    static const STexel s_xNone;
    if (p_iColumn < 0 || p_iRow < 0 || p_iColumn >= m_iTexW || p_iRow >= m_iTexH) {
        return s_xNone;
    }
    return m_vxTexels[static_cast<size_t>(p_iRow) * static_cast<size_t>(m_iTexW) + static_cast<size_t>(p_iColumn)];
}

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

int32_t CMiniMap::CellOf(int32_t p_iColumn, int32_t p_iRow) const
{
    return (p_iRow / kiCell) * ((m_iTexW + kiCell - 1) / kiCell) + p_iColumn / kiCell;
}

void CMiniMap::MarkCell(int32_t p_iCell, uint32_t p_dwLayers)
{
    for (int32_t iLayer = 0; iLayer < kiLayers; ++iLayer) {
        SLayer& rxLayer = m_axLayers[iLayer];
        if ((p_dwLayers & (1u << iLayer)) != 0 && p_iCell < static_cast<int32_t>(rxLayer.m_viDirty.size())) {
            rxLayer.m_viDirty[p_iCell] = 1;
            rxLayer.m_bBuilt = false;
        }
    }
}

void CMiniMap::MarkAllCells(int32_t p_iLayer)
{
    SLayer& rxLayer = m_axLayers[p_iLayer];
    std::fill(rxLayer.m_viDirty.begin(), rxLayer.m_viDirty.end(), uint8_t{1});
    rxLayer.m_bBuilt = false;
}

void CMiniMap::SizeTextures()
{
    m_vxTexels.assign(static_cast<size_t>(m_iTexW) * static_cast<size_t>(m_iTexH), STexel{});
    const int32_t iEdge = m_iTexW > 0 ? PowerOfTwoEdge(std::max(m_iTexW, m_iTexH)) : 0;
    for (SLayer& rxLayer : m_axLayers) {
        rxLayer.m_pxTexture.reset();
        rxLayer.m_iEdge = iEdge;
        rxLayer.m_viStaging.assign(static_cast<size_t>(iEdge) * static_cast<size_t>(iEdge), uint16_t{0});
        rxLayer.m_viDirty.assign(static_cast<size_t>(NumCells()), uint8_t{1});
        rxLayer.m_bBuilt = false;
    }
    m_viChangedCells.assign(static_cast<size_t>(NumCells()), uint8_t{1});
    EnsureTextures();
    MarkAllCells(kiLayerScape);
    MarkAllCells(kiLayerPassability);
}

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
        MarkAllCells(iLayer);
    }
    BuildBackgroundTexture();
    OnUpdateContent();
}

void CMiniMap::SampleTerrain()
{
    for (int32_t iRow = 0; iRow < m_iTexH; ++iRow) {
        const float fY = static_cast<float>(m_iMargin) + static_cast<float>(iRow) * m_fFactorY;
        for (int32_t iCol = 0; iCol < m_iTexW; ++iCol) {
            const float fX = static_cast<float>(m_iMargin) + static_cast<float>(iCol) * m_fFactorX;
            const float fHeight = m_pxHost->GetHeight(fX, fY);
            const uint8_t iClass = static_cast<uint8_t>(m_pxHost->GetCellClass(fX, fY) & 7);
            STexel& rxTexel = m_vxTexels[static_cast<size_t>(iRow) * static_cast<size_t>(m_iTexW) + iCol];
            if (rxTexel.m_fHeight != fHeight || rxTexel.m_iClass != iClass) {
                rxTexel.m_fHeight = fHeight;
                rxTexel.m_iClass = iClass;
                MarkCell(CellOf(iCol, iRow), 1u << kiLayerScape | 1u << kiLayerPassability);
                m_dwDirty |= kdwLayers;
            }
        }
    }
    UpdateShades();
}

void CMiniMap::UpdateShades()
{
    for (int32_t iRow = 0; iRow < m_iTexH; ++iRow) {
        for (int32_t iCol = 0; iCol < m_iTexW; ++iCol) {
            const float fUp = GetTexel(iCol, std::max(iRow - 1, 0)).m_fHeight;
            const float fDown = GetTexel(iCol, std::min(iRow + 1, m_iTexH - 1)).m_fHeight;
            const float fLeft = GetTexel(std::max(iCol - 1, 0), iRow).m_fHeight;
            const float fRight = GetTexel(std::min(iCol + 1, m_iTexW - 1), iRow).m_fHeight;
            STexel& rxTexel = m_vxTexels[static_cast<size_t>(iRow) * static_cast<size_t>(m_iTexW) + iCol];
            const int32_t iShade = ShadeClass(((fUp - fDown) + (fLeft - fRight)) / 2.0f, rxTexel.m_iClass);
            if (iShade != rxTexel.m_iShade) {
                // A neighbour's height can change a shade in the next cell.
                rxTexel.m_iShade = iShade;
                MarkCell(CellOf(iCol, iRow), 1u << kiLayerScape | 1u << kiLayerPassability);
            }
        }
    }
}

void CMiniMap::UpdateFog()
{
    if (m_iEditorMode != 0 || m_pxHost == nullptr || !m_pxHost->HasTerrain() || !m_pxHost->HasFogGrid()) {
        return;
    }
    for (int32_t iRow = 0; iRow < m_iTexH; iRow += 4) {
        const float fY = static_cast<float>(m_iMargin) + static_cast<float>(iRow) * m_fFactorY;
        for (int32_t iCol = 0; iCol < m_iTexW; iCol += 4) {
            const float fX = static_cast<float>(m_iMargin) + static_cast<float>(iCol) * m_fFactorX;
            const int32_t iFog =
                m_pxHost->GetFogState(static_cast<int32_t>(fX / 16.0f), static_cast<int32_t>(fY / 16.0f)) & 3;
            for (int32_t iR = iRow; iR < std::min(iRow + 4, m_iTexH); ++iR) {
                for (int32_t iC = iCol; iC < std::min(iCol + 4, m_iTexW); ++iC) {
                    STexel& rxTexel = m_vxTexels[static_cast<size_t>(iR) * static_cast<size_t>(m_iTexW) + iC];
                    if (rxTexel.m_iFog != iFog) {
                        rxTexel.m_iFog = iFog;
                        MarkCell(CellOf(iC, iR), 7u);
                        m_dwDirty |= kdwTerrain;
                    }
                }
            }
        }
    }
}

void CMiniMap::RebuildLayer(int32_t p_iLayer)
{
    SLayer& rxLayer = m_axLayers[p_iLayer];
    rxLayer.m_bBuilt = true;
    m_fBuildWater = m_pxHost->GetWaterLevel();
    for (int32_t iCell = 0; iCell < static_cast<int32_t>(rxLayer.m_viDirty.size()); ++iCell) {
        if (rxLayer.m_viDirty[iCell] == 0) {
            continue;
        }
        rxLayer.m_viDirty[iCell] = 0;
        m_viChangedCells[iCell] = 1;
        if (p_iLayer == kiLayerForest) {
            BuildForestCell(iCell);
        } else {
            BuildCell(p_iLayer, iCell);
        }
    }
    if (rxLayer.m_pxTexture != nullptr) {
        rxLayer.m_pxTexture->Upload(rxLayer.m_viStaging.data(), rxLayer.m_iEdge, rxLayer.m_iEdge);
    }
    m_dwDirty |= kdwTextures;
}

void CMiniMap::BuildCell(int32_t p_iLayer, int32_t p_iCell)
{
    SLayer& rxLayer = m_axLayers[p_iLayer];
    const int32_t iCellsX = (m_iTexW + kiCell - 1) / kiCell;
    const int32_t iCol0 = (p_iCell % iCellsX) * kiCell;
    const int32_t iRow0 = (p_iCell / iCellsX) * kiCell;
    for (int32_t iRow = iRow0; iRow < std::min(iRow0 + kiCell, m_iTexH); ++iRow) {
        uint16_t* piOut = rxLayer.m_viStaging.data() + static_cast<size_t>(iRow) * static_cast<size_t>(rxLayer.m_iEdge);
        for (int32_t iCol = iCol0; iCol < std::min(iCol0 + kiCell, m_iTexW); ++iCol) {
            piOut[iCol] = p_iLayer == kiLayerScape ? ScapeTexel(GetTexel(iCol, iRow)) : PassTexel(iCol, iRow);
        }
    }
}

uint16_t CMiniMap::ScapeTexel(const STexel& p_krTexel) const
{
    if (p_krTexel.m_iFog == 0) {
        return 0;
    }
    const float fWater = m_fBuildWater;
    int32_t iColumn = p_krTexel.m_iShade;
    if (fWater >= p_krTexel.m_fHeight) {
        iColumn = fWater - 0.5f >= p_krTexel.m_fHeight ? 11 : 10;
    }
    return m_aaiTable4444[MiniMapFogRow(p_krTexel.m_iFog)][iColumn];
}

uint16_t CMiniMap::PassTexel(int32_t p_iColumn, int32_t p_iRow) const
{
    const STexel& krTexel = GetTexel(p_iColumn, p_iRow);
    if (krTexel.m_iFog == 0) {
        return kiMiniMapOpaqueBlack;
    }
    const float fWater = m_fBuildWater;
    int32_t iColumn = 16;
    if (fWater >= krTexel.m_fHeight) {
        iColumn = fWater - 0.5f >= krTexel.m_fHeight ? 19 : 18;
    } else if (krTexel.m_iShade >= 1 && krTexel.m_iShade <= 3) {
        iColumn = 15;
    } else if (p_iColumn > 0 && p_iRow > 0 && p_iColumn < m_iTexW - 1 && p_iRow < m_iTexH - 1) {
        // Inside the grid: the eight neighbours are all there.
        const bool bPassable = MiniMapPassable(krTexel, fWater);
        const STexel* pkCentre = &krTexel;
        const std::ptrdiff_t iW = m_iTexW;
        for (const std::ptrdiff_t iOffset :
             {-iW - 1, -iW, -iW + 1, std::ptrdiff_t{-1}, std::ptrdiff_t{1}, iW - 1, iW, iW + 1}) {
            if (MiniMapNeighbourPassable(pkCentre[iOffset], fWater) != bPassable) {
                iColumn = 17;
                break;
            }
        }
    }
    return m_aaiTable4444[MiniMapFogRow(krTexel.m_iFog)][iColumn];
}

void CMiniMap::BuildForestCell(int32_t p_iCell)
{
    SLayer& rxLayer = m_axLayers[kiLayerForest];
    const int32_t iCellsX = (m_iTexW + kiCell - 1) / kiCell;
    const int32_t iCellCol = p_iCell % iCellsX;
    const int32_t iCellRow = p_iCell / iCellsX;
    YRandLcgSeed(static_cast<uint32_t>(iCellRow * iCellCol + 26121973));
    const uint16_t iOpen = m_aaiTable4444[0][kiMiniMapForestColumn];
    const uint16_t iFogged = m_aaiTable4444[3][kiMiniMapForestColumn];
    const int32_t iCol0 = iCellCol * kiCell;
    const int32_t iRow0 = iCellRow * kiCell;
    const int32_t iCol1 = std::min(iCol0 + kiCell, m_iTexW);
    const int32_t iRow1 = std::min(iRow0 + kiCell, m_iTexH);
    const size_t iEdge = static_cast<size_t>(rxLayer.m_iEdge);
    for (int32_t iRow = iRow0; iRow < iRow1; ++iRow) {
        const float fY = static_cast<float>(m_iMargin) + static_cast<float>(iRow) * m_fFactorY;
        for (int32_t iCol = iCol0; iCol < iCol1; ++iCol) {
            const float fX = static_cast<float>(m_iMargin) + static_cast<float>(iCol) * m_fFactorX;
            const int32_t iFog = GetTexel(iCol, iRow).m_iFog;
            const bool bForest = iFog != 0 && m_pxHost->IsForest(fX, fY);
            rxLayer.m_viStaging[static_cast<size_t>(iRow) * iEdge + iCol] = bForest ? (iFog == 1 ? iFogged : iOpen) : 0;
        }
    }
    SMiniMapObject xTree;
    for (CClntHndl xHandle : m_avxCategories[kiTrees]) {
        if (!m_pxHost->ResolveObject(xHandle, xTree) || (xTree.m_dwState & 0x2u) == 0 || xTree.m_bLinked) {
            continue;
        }
        const int32_t iCol = static_cast<int32_t>((xTree.m_vPos.x - static_cast<float>(m_iMargin)) / m_fFactorX);
        const int32_t iRow = static_cast<int32_t>((xTree.m_vPos.y - static_cast<float>(m_iMargin)) / m_fFactorY);
        if (xTree.m_vPos.x >= static_cast<float>(m_iMargin) && xTree.m_vPos.y >= static_cast<float>(m_iMargin) &&
            iCol >= iCol0 && iCol < iCol1 && iRow >= iRow0 && iRow < iRow1) {
            rxLayer.m_viStaging[static_cast<size_t>(iRow) * iEdge + iCol] =
                (xTree.m_dwState & 0x4000u) != 0 ? iFogged : iOpen;
        }
    }
}

}  // namespace cln
