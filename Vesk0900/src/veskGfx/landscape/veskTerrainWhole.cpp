// Whole-map edits: a map from a height image, growing or cutting the map
// by whole blocks, and the text export.
#include "veskGfx/veskTerrain.h"

#include "yem/yFileOpen.h"
#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <vector>

namespace Vesk {

namespace {

// One block takes 16 x 16 pixels, one pixel for each height sample.
constexpr int32_t kiWholeMaxPixels = 16 * CTerrain::kiMaxBlocks;

}  // namespace

// Builds a new map from the fourth byte of each pixel. The image is checked before InitMap is
// called, so an unusable one leaves the current map in place.
bool CTerrain::ImportHMap(const char* p_pkImage, float p_fScale)
{
    YImage xImage;
    const bool bLoaded = p_pkImage != nullptr && xImage.Load(p_pkImage);
    // Pixels beyond the last whole block are cropped; more than the largest
    // map or less than one block cannot be a map.
    const int32_t iBlocksX = xImage.GetWidth() / 16;
    // An image 100 pixels wide gives 6 blocks; its last 4 columns are not read.
    const int32_t iBlocksY = xImage.GetHeight() / 16;
    if (!bLoaded || xImage.GetWidth() > kiWholeMaxPixels || xImage.GetHeight() > kiWholeMaxPixels || iBlocksX < 1 ||
        iBlocksY < 1) {
        YLogHook::Log(kpkLogChannel, kiLogError, "ImportHMap failed, invalid source file: '%s'",
                      p_pkImage != nullptr ? p_pkImage : "");
        return false;
    }
    if (xImage.GetBytesPerPixel() != 4 || xImage.GetPixels() == nullptr) {
        return false;
    }
    // Zero, negative and NaN scales all fail the comparison and become 0.1, with which a byte of
    // 200 gives a height of 20.
    const float fScale = p_fScale > 0.0f ? p_fScale : 0.1f;
    if (!InitMap(kiBlockUnits * iBlocksX, kiBlockUnits * iBlocksY, 0.0f)) {
        return false;
    }
    const uint8_t* pkPixels = xImage.GetPixels();
    for (int32_t iY = 0; iY < 16 * iBlocksY; ++iY) {
        for (int32_t iX = 0; iX < 16 * iBlocksX; ++iX) {
            // The row stride is the full image width, not the cropped one; otherwise rows would
            // drift sideways when columns are cropped.
            const size_t iPixel =
                static_cast<size_t>(iY) * static_cast<size_t>(xImage.GetWidth()) + static_cast<size_t>(iX);
            // Pixel 37 lands in block 2, sample 5.
            SetSampleHeight(iX >> 4, iY >> 4, iX & 15, iY & 15, static_cast<float>(pkPixels[iPixel * 4 + 3]) * fScale);
        }
    }
    // Runs once all heights are set, as normals depend on neighbouring samples.
    UpdateNormalsRect(0, 0, m_iWidth, m_iHeight);
    ResetBlockHeightCaches();
    InitCaches();
    m_bChanged = true;
    // Before the event: its followers read the classification.
    m_xShoreMap.Build(*this);
    BroadcastEvent(MakeMapLoadedEvent());
    return true;
}

// Adds blocks on each side, or cuts them where the number is negative. With 10 blocks across, west
// 2 and east -3 give 9: old block 0 moves to 2, and old blocks 7 to 9 drop out.
bool CTerrain::Resize(int32_t p_iWest, int32_t p_iNorth, int32_t p_iEast, int32_t p_iSouth)
{
    const int64_t iNewW = static_cast<int64_t>(p_iWest) + m_iWidthBlocks + p_iEast;
    const int64_t iNewH = static_cast<int64_t>(p_iNorth) + m_iHeightBlocks + p_iSouth;
    if (!HasMap() || iNewW < 1 || iNewW > kiMaxBlocks || iNewH < 1 || iNewH > kiMaxBlocks) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Resize: %lld x %lld blocks refused; map kept",
                      static_cast<long long>(iNewW), static_cast<long long>(iNewH));
        return false;
    }
    // Heights, classes, setting and name are saved before InitMap sets up the new map in the same
    // members, then put back from these copies.
    const std::vector<uint16_t> viHeights = m_viHeights;
    const std::vector<uint8_t> viClasses = m_viClasses;
    const int32_t iOldW = m_iWidthBlocks;
    const int32_t iOldH = m_iHeightBlocks;
    const int32_t iSetting = m_iSetting;
    const YStr sName = m_sMapName;
    InitMap(kiBlockUnits * static_cast<int32_t>(iNewW), kiBlockUnits * static_cast<int32_t>(iNewH), 0.0f);
    m_iSetting = iSetting;
    m_sMapName = sName;
    // Every block starts as outside class; the loop then overwrites those that an old block lands
    // on, so just the added ones keep it.
    std::fill(m_viClasses.begin(), m_viClasses.end(), static_cast<uint8_t>(kiOutsideClass));
    for (int32_t iBY = 0; iBY < iOldH; ++iBY) {
        for (int32_t iBX = 0; iBX < iOldW; ++iBX) {
            const int32_t iX = iBX + p_iWest;
            const int32_t iY = iBY + p_iNorth;
            if (iX < 0 || iX >= m_iWidthBlocks || iY < 0 || iY >= m_iHeightBlocks) {
                continue;
            }
            // Source and target need their own widths, because a block's index changes with the
            // number of blocks in a row.
            const size_t iFrom = static_cast<size_t>(iBY * iOldW + iBX);
            const size_t iTo = static_cast<size_t>(iY * m_iWidthBlocks + iX);
            std::copy_n(viHeights.begin() + static_cast<std::ptrdiff_t>(iFrom * 256), 256,
                        m_viHeights.begin() + static_cast<std::ptrdiff_t>(iTo * 256));
            std::copy_n(viClasses.begin() + static_cast<std::ptrdiff_t>(iFrom * 64), 64,
                        m_viClasses.begin() + static_cast<std::ptrdiff_t>(iTo * 64));
        }
    }
    UpdateNormalsRect(0, 0, m_iWidth, m_iHeight);
    m_bChanged = true;
    return true;
}

// Writes each block as its own group of 17 x 17 vertices and 16 x 16 quads. Neighbouring blocks
// repeat their shared edge, so no block refers to another's vertices.
bool CTerrain::ExportObj(const char* p_pkPath) const
{
    FILE* pxFile = p_pkPath != nullptr ? yfopen(p_pkPath, "w") : nullptr;
    if (pxFile == nullptr) {
        return false;
    }
    bool bWritten = std::fputs("#Tessaland Scape Export\n", pxFile) >= 0;
    int32_t iFirst = 1;
    for (int32_t iBY = 0; iBY < m_iHeightBlocks && bWritten; ++iBY) {
        for (int32_t iBX = 0; iBX < m_iWidthBlocks && bWritten; ++iBX) {
            for (int32_t r = 0; r <= 16; ++r) {
                for (int32_t c = 0; c <= 16; ++c) {
                    const float fX = static_cast<float>(32 * iBX + 2 * c);
                    const float fY = static_cast<float>(32 * iBY + 2 * r);
                    // Map units are scaled by 200 and Y is negated in the output.
                    std::fprintf(pxFile, "v %.1f %.1f %.1f\n", 200.0 * fX, -200.0 * fY,
                                 200.0 * GetHeight(fX, fY, false));
                }
            }
            std::fprintf(pxFile, "\ng ScapeBlock_%.2i_%.2i\ns 1\n", static_cast<int>(iBX), static_cast<int>(iBY));
            for (int32_t r = 0; r < 16; ++r) {
                for (int32_t c = 0; c < 16; ++c) {
                    // OBJ indices start at 1 and run on through the whole file. With 17 vertices
                    // in a row, the first quad is 2 1 18 19, and the second block starts at 290.
                    const int32_t iAt = iFirst + 17 * r + c;
                    std::fprintf(pxFile, "f %i %i %i %i\n", static_cast<int>(iAt + 1), static_cast<int>(iAt),
                                 static_cast<int>(iAt + 17), static_cast<int>(iAt + 18));
                }
            }
            // The stream's error flag stays set, so this one test also covers the fprintf calls
            // above.
            bWritten = std::fputs("g\n\n", pxFile) >= 0 && std::ferror(pxFile) == 0;
            iFirst += 289;
        }
    }
    // Buffered output may fail only when it is flushed here, so the close counts towards the
    // result.
    const int iClosed = yfclose(pxFile);
    return bWritten && iClosed == 0;
}

}  // namespace Vesk
