/*
 * Samples the terrain on a grid turned by 45 degrees and saves the coloured result as a TGA or
 * JPEG. Generate checks size, path and extension, loads the palette, has Render fill the image and
 * writes it. Render walks a square twice the picture's size each way; Sample turns each step into
 * a pixel and a world point, and SampleColour picks the palette entry for that point. A forest
 * cell cache carries from sample to sample and lives for one Render call.
 */
#include "editor/clnLevelPic.h"

#include "clnApp/clnGfxServices.h"
#include "clnWorld/clnMiniMap.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cln {

namespace {

constexpr const char* kpkLevelPicChannel = "Zem.Client.Leveleditor.LevelPic";
// Indexes into the palette, so they must stay below its thirteen entries; the lower ones are left
// to the land shades from CMiniMap::ShadeClass.
constexpr int32_t kiLevelPicShallow = 10;
constexpr int32_t kiLevelPicDeep = 11;
constexpr int32_t kiLevelPicForest = 12;
constexpr float kfLevelPicDeepBelow = 0.5f;
constexpr float kfLevelPicSlopeStep = 4.0f;
constexpr float kfLevelPicTreeRadius = 4.0f;

enum class ELevelPicFormat
{
    None,
    Tga,
    Jpeg
};

// Goes by the last four characters in lower case: "Map.TGA" gives Tga, while "map.jpeg" ends in
// "jpeg" and gives None.
ELevelPicFormat LevelPicFormat(const YStr& p_krFileName)
{
    const YStr sLower = p_krFileName.ToLower();
    const size_t iLength = std::strlen(sLower.c_str());
    // Without this test the tail pointer below would start before the string.
    if (iLength < 4) {
        return ELevelPicFormat::None;
    }
    const char* pkTail = sLower.c_str() + iLength - 4;
    if (std::strcmp(pkTail, ".tga") == 0) {
        return ELevelPicFormat::Tga;
    }
    return std::strcmp(pkTail, ".jpg") == 0 ? ELevelPicFormat::Jpeg : ELevelPicFormat::None;
}

// Standing trees of the cell's tree entries: the density counts them.
bool LevelPicHasLiveTrees(const Vesk::CForestCell& p_krCell)
{
    // Comparing with half a tree instead of zero keeps a tiny rounding remainder in the density
    // from counting as a tree.
    return p_krCell.GetDensity() * static_cast<float>(Vesk::CForestCell::kiTreeEntries) > 0.5f;
}

}  // namespace

// std::fmod keeps the sign of its first argument, so -1 stays -1, matches none of the ranges and
// ends at 0. An angle of 7.0 wraps to about 0.717 and gives 0; 2.0 gives 1. Each upper bound
// belongs to the lower quarter.
int32_t CLevelPic::QuarterTurn(float p_fAngle)
{
    // The bounds are the single-precision multiples of a quarter turn.
    const float fTurn = std::fmod(p_fAngle, 6.2831855f);
    if (fTurn >= 0.0f && fTurn <= 1.5707964f) {
        return 0;
    }
    if (fTurn > 1.5707964f && fTurn <= 3.1415927f) {
        return 1;
    }
    if (fTurn > 3.1415927f && fTurn <= 4.712389f) {
        return 2;
    }
    return fTurn > 4.712389f && fTurn <= 6.2831855f ? 3 : 0;
}

bool CLevelPic::Sample(int32_t p_iSize, int32_t p_iTurn, float p_fWidth, float p_fHeight, int32_t p_iOuter,
                       int32_t p_iInner, SLevelPicSample& po_rxSample)
{
    // Sum and difference of the two walk steps make the 45 degree turn. With size 512, step (0, 0)
    // gives iS 256 and iU 256, and step (-512, -512) gives iS 256 and iU 0, so the walked square
    // lands as a diamond standing on its corner. About eight samples fall on one pixel, and the
    // last one drawn wins.
    const int32_t iS = (p_iInner - p_iOuter) / 4 + p_iSize / 2;
    const int32_t iU = (p_iInner + p_iOuter + 2 * p_iSize) / 4;
    if (iS < 0 || iS >= p_iSize || iU < 0 || iU >= p_iSize) {
        return false;
    }
    const int32_t iLast = p_iSize - 1;
    // The quarter turn only chooses how iS and iU become column and row; the world point below is
    // the same for each turn. In the example above, turn 0 puts step (0, 0) at pixel (255, 256).
    switch (p_iTurn) {
    case 0:
        po_rxSample.m_iX = iLast - iU;
        po_rxSample.m_iY = iS;
        break;
    case 2:
        po_rxSample.m_iX = iU;
        po_rxSample.m_iY = iLast - iS;
        break;
    case 3:
        po_rxSample.m_iX = iLast - iS;
        po_rxSample.m_iY = iLast - iU;
        break;
    default:
        po_rxSample.m_iX = iS;
        po_rxSample.m_iY = iU;
        break;
    }
    // The longer side sets one scale for both axes, so an oblong map keeps its proportions; steps
    // beyond the shorter side fail the rim test at the end.
    const float fSpan = std::max(p_fWidth, p_fHeight) - 2.0f * kfBorder;
    const float fTwoSize = 2.0f * static_cast<float>(p_iSize);
    // For a 4096 by 4096 map and size 512 the span is 3840. Outer step -512 gives x = 2048 + 1920
    // = 3968, which is rejected because the far bound is exclusive; inner step -512 gives y = 128,
    // which is just accepted.
    po_rxSample.m_fWorldX = p_fWidth / 2.0f - (static_cast<float>(p_iOuter) / fTwoSize) * fSpan;
    po_rxSample.m_fWorldY = (static_cast<float>(p_iInner) / fTwoSize) * fSpan + p_fHeight / 2.0f;
    return po_rxSample.m_fWorldX >= kfBorder && po_rxSample.m_fWorldX < p_fWidth - kfBorder &&
           po_rxSample.m_fWorldY >= kfBorder && po_rxSample.m_fWorldY < p_fHeight - kfBorder;
}

bool CLevelPic::LoadPalette(const YStr& p_krDataRoot, const YStr& p_krMapType, TLevelPicPalette& po_raiColours)
{
    // Stays empty when the name test fails, since the path is then not built; the log line
    // therefore names the map type.
    YStr sPath;
    if (!IsPlainMapTypeName(p_krMapType) ||
        !YConfinePath(p_krDataRoot.c_str(), ("Data/Base/Texture/Scape/" + p_krMapType + "/minimap_colors.tga").c_str(),
                      sPath)) {
        YLogHook::Log(kpkLevelPicChannel, kiLogWarn, "palette: map type '%s' is no plain name", p_krMapType.c_str());
        return false;
    }
    YImage xImage;
    if (!xImage.Load(sPath.c_str()) || !xImage.ConvertFormat(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)) {
        YLogHook::Log(kpkLevelPicChannel, kiLogWarn, "palette '%s' not loaded", sPath.c_str());
        return false;
    }
    // The width is checked before any pixel is read, as the loop below takes one column per
    // palette entry from row 0.
    const int32_t iColours = static_cast<int32_t>(po_raiColours.size());
    if (xImage.GetWidth() < iColours || xImage.GetHeight() < 1) {
        YLogHook::Log(kpkLevelPicChannel, kiLogWarn, "palette '%s' holds fewer than %d colours", sPath.c_str(),
                      iColours);
        return false;
    }
    for (int32_t iColumn = 0; iColumn < iColours; ++iColumn) {
        po_raiColours[static_cast<size_t>(iColumn)] = xImage.GetPixel(iColumn, 0).GetARGB();
    }
    return true;
}

uint32_t CLevelPic::SampleColour(const SLevelPicSource& p_krSource, const TLevelPicPalette& p_krPalette, float p_fX,
                                 float p_fY, SForestCache& p_rxForest)
{
    const Vesk::CTerrain& krTerrain = *p_krSource.m_pkTerrain;
    const int32_t iClass = krTerrain.GetCellClass(p_fX, p_fY, false);
    const float fHeight = krTerrain.GetHeight(p_fX, p_fY, false);
    if (p_krSource.m_pkForest != nullptr) {
        // Inside the rim both are well within int range.
        const int32_t iCol = static_cast<int32_t>(p_fX / 32.0f);
        const int32_t iRow = static_cast<int32_t>(p_fY / 32.0f);
        // Neighbouring samples mostly share a 32 unit cell: at a step of 3.75 units about eight in
        // a row do. The cache starts at -1, which no point inside the rim can produce, so the
        // first sample looks its cell up.
        if (iCol != p_rxForest.m_iCol || iRow != p_rxForest.m_iRow) {
            p_rxForest = {iCol, iRow, p_krSource.m_pkForest->GetCell(iCol, iRow)};
        }
    }
    int32_t iIndex = 0;
    const float fWater = krTerrain.GetSeaLevel();
    if (fHeight < fWater) {
        // With the sea level at 10, a height of 9.7 is shallow and 9.5 or less is deep. Ground
        // exactly at sea level counts as land.
        iIndex = fHeight <= fWater - kfLevelPicDeepBelow ? kiLevelPicDeep : kiLevelPicShallow;
    } else {
        // Height differences across 8 units, with x weighted three times as much as y. Ground that
        // drops by 2 towards greater x and is level along y gives 3 * 2 / 4 = 1.5; a rise gives a
        // negative slope.
        const float fSlope = (3.0f * (krTerrain.GetHeight(p_fX - kfLevelPicSlopeStep, p_fY, false) -
                                      krTerrain.GetHeight(p_fX + kfLevelPicSlopeStep, p_fY, false)) +
                              (krTerrain.GetHeight(p_fX, p_fY - kfLevelPicSlopeStep, false) -
                               krTerrain.GetHeight(p_fX, p_fY + kfLevelPicSlopeStep, false))) /
                             4.0f;
        iIndex = CMiniMap::ShadeClass(fSlope, iClass);
    }
    // Forest comes last and so replaces water and land colours alike. The cell test spares the
    // tree count where nothing stands, and a cached cell exists only when there is a forest, which
    // makes the use of m_pkForest here valid.
    if (p_rxForest.m_pkCell != nullptr && LevelPicHasLiveTrees(*p_rxForest.m_pkCell) &&
        p_krSource.m_pkForest->CountTrees(p_fX, p_fY, kfLevelPicTreeRadius) > 0) {
        iIndex = kiLevelPicForest;
    }
    return p_krPalette[static_cast<size_t>(iIndex)];
}

bool CLevelPic::Render(const SLevelPicSource& p_krSource, const TLevelPicPalette& p_krPalette, int32_t p_iSize,
                       YImage& po_rxPicture)
{
    if (p_iSize < 1 || p_iSize > kiMaxSize || p_krSource.m_pkTerrain == nullptr ||
        !po_rxPicture.Create(p_iSize, p_iSize, 32)) {
        return false;
    }
    // The corners around the diamond and the map's rim get no sample, so they keep the zero
    // written here.
    po_rxPicture.FillRect(YRct(0, 0, p_iSize, p_iSize), 0);
    const int32_t iTurn = QuarterTurn(p_krSource.m_fDefaultCamera);
    const float fWidth = static_cast<float>(p_krSource.m_pkTerrain->GetWidth());
    const float fHeight = static_cast<float>(p_krSource.m_pkTerrain->GetHeight());
    auto* piPixels = reinterpret_cast<uint32_t*>(po_rxPicture.GetPixels());
    SForestCache xForest;
    SLevelPicSample xSample;
    for (int32_t iOuter = -p_iSize; iOuter < p_iSize; ++iOuter) {
        for (int32_t iInner = -p_iSize; iInner < p_iSize; ++iInner) {
            if (Sample(p_iSize, iTurn, fWidth, fHeight, iOuter, iInner, xSample)) {
                // Pixels are addressed as one unbroken array with p_iSize 32-bit values per row.
                piPixels[static_cast<size_t>(xSample.m_iY) * static_cast<size_t>(p_iSize) +
                         static_cast<size_t>(xSample.m_iX)] =
                    SampleColour(p_krSource, p_krPalette, xSample.m_fWorldX, xSample.m_fWorldY, xForest);
            }
        }
    }
    return true;
}

bool CLevelPic::Generate(const SLevelPicSource& p_krSource, int32_t p_iSize, const YStr& p_krFileName)
{
    YLogHook::Log(YLogHook::kpkDebugger, kiLogInfo, "LevelPic %d %s", p_iSize, p_krFileName.c_str());
    // Render refuses the same sizes silently; testing here gives the log line and stops before any
    // file is read.
    if (p_iSize < 1 || p_iSize > kiMaxSize) {
        YLogHook::Log(kpkLevelPicChannel, kiLogWarn, "size %d outside 1..%d: no picture", p_iSize, kiMaxSize);
        return false;
    }
    YStr sPath;
    if (!YConfinePath(p_krSource.m_sDataRoot.c_str(), p_krFileName.c_str(), sPath)) {
        YLogHook::Log(kpkLevelPicChannel, kiLogWarn, "'%s' leaves the data folder: no picture", p_krFileName.c_str());
        return false;
    }
    const ELevelPicFormat eFormat = LevelPicFormat(p_krFileName);
    if (eFormat == ELevelPicFormat::None) {
        YLogHook::Log(kpkLevelPicChannel, kiLogWarn, "'%s' is neither .tga nor .jpg: no picture", p_krFileName.c_str());
        return false;
    }
    TLevelPicPalette aiPalette{};
    YImage xPicture;
    // The palette is loaded first, so a missing one fails before the costly walk over the terrain.
    if (!LoadPalette(p_krSource.m_sDataRoot, p_krSource.m_sMapType, aiPalette) ||
        !Render(p_krSource, aiPalette, p_iSize, xPicture)) {
        return false;
    }
    const bool bWritten = eFormat == ELevelPicFormat::Tga ? xPicture.SaveTGA(sPath.c_str())
                                                          : xPicture.SaveJPEG(sPath.c_str(), kiJpegQuality);
    if (!bWritten) {
        YLogHook::Log(kpkLevelPicChannel, kiLogError, "'%s' not written", sPath.c_str());
    }
    return bWritten;
}

}  // namespace cln
