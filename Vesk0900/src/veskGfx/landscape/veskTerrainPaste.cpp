// Terrain templates: blocks cut out of the map and pasted back.
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskScapeTemplate.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Vesk {

// Cuts p_iW x p_iH blocks into a template, row by row. The rectangle must lie wholly inside the
// map, unlike in PasteTemplate, which clips. The sums are widened to 64 bits so that a huge width
// cannot wrap round and pass the test.
bool CTerrain::CopyToTemplate(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iW, int32_t p_iH,
                              CScapeTemplate& po_rxTemplate)
{
    if (p_iBlockX < 0 || p_iBlockY < 0 || p_iW < 0 || p_iH < 0 ||
        static_cast<int64_t>(p_iBlockX) + p_iW > m_iWidthBlocks ||
        static_cast<int64_t>(p_iBlockY) + p_iH > m_iHeightBlocks) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "CopyToTemplate: %d x %d blocks at (%d, %d) leave the map", p_iW, p_iH,
                      p_iBlockX, p_iBlockY);
        return false;
    }
    // Filled locally and moved out at the end, so a refused copy leaves the caller's template as
    // it was.
    CScapeTemplate xCopy;
    xCopy.SetSize(p_iW, p_iH);
    for (int32_t i = 0; i < p_iH; ++i) {
        for (int32_t j = 0; j < p_iW; ++j) {
            const int32_t iBX = p_iBlockX + j;
            const int32_t iBY = p_iBlockY + i;
            // Each block owns 256 heights and 64 classes in a row, so block index times 256 or 64
            // finds its data. In a template 3 blocks wide, i = 1 and j = 2 give block 5, whose
            // heights start at 1280.
            const size_t iTo = static_cast<size_t>(i * p_iW + j);
            const size_t iFrom = static_cast<size_t>(iBY * m_iWidthBlocks + iBX);
            std::copy_n(m_viHeights.begin() + static_cast<std::ptrdiff_t>(iFrom * 256), 256,
                        xCopy.Samples().begin() + static_cast<std::ptrdiff_t>(iTo * 256));
            std::copy_n(m_viClasses.begin() + static_cast<std::ptrdiff_t>(iFrom * 64), 64,
                        xCopy.Classes().begin() + static_cast<std::ptrdiff_t>(iTo * 64));
            for (int32_t k = 0; k < 64; ++k) {
                // Tiles are asked for through GetTile because m_viTiles may still hold
                // kiTileNotComputed after a paste. k = 19 is column 3, row 2.
                xCopy.Tiles()[iTo * 64 + static_cast<size_t>(k)] = GetTile(iBX, iBY, k & 7, k >> 3);
            }
            xCopy.ForestFlags()[iTo] = m_pxForest != nullptr && m_pxForest->HasCell(iBX, iBY) ? 1 : 0;
        }
    }
    po_rxTemplate = std::move(xCopy);
    return true;
}

// Blocks that fall off the map are skipped, so the origin may be negative: a template 3 blocks
// wide pasted at -1 puts its columns 1 and 2 into map blocks 0 and 1.
void CTerrain::PasteTemplate(int32_t p_iBlockX, int32_t p_iBlockY, const CScapeTemplate& p_krTemplate)
{
    const int32_t iW = p_krTemplate.GetWidthBlocks();
    const int32_t iH = p_krTemplate.GetHeightBlocks();
    // Must precede the loops, which index the template's arrays by its size without further
    // checks.
    if (!p_krTemplate.IsWhole()) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "PasteTemplate: template arrays differ from its size; nothing pasted");
        return;
    }
    for (int32_t i = 0; i < iH; ++i) {
        for (int32_t j = 0; j < iW; ++j) {
            const int64_t iBX = static_cast<int64_t>(p_iBlockX) + j;
            const int64_t iBY = static_cast<int64_t>(p_iBlockY) + i;
            if (iBX < 0 || iBX >= m_iWidthBlocks || iBY < 0 || iBY >= m_iHeightBlocks) {
                continue;
            }
            const size_t iFrom = static_cast<size_t>(i * iW + j);
            const size_t iTo = static_cast<size_t>(iBY * m_iWidthBlocks + iBX);
            std::copy_n(p_krTemplate.Samples().begin() + static_cast<std::ptrdiff_t>(iFrom * 256), 256,
                        m_viHeights.begin() + static_cast<std::ptrdiff_t>(iTo * 256));
            std::copy_n(p_krTemplate.Classes().begin() + static_cast<std::ptrdiff_t>(iFrom * 64), 64,
                        m_viClasses.begin() + static_cast<std::ptrdiff_t>(iTo * 64));
            // The template's own tiles are not pasted; the block's tiles are marked as not
            // computed instead.
            std::fill_n(m_viTiles.begin() + static_cast<std::ptrdiff_t>(iTo * 64), 64, kiTileNotComputed);
        }
    }
    PasteForest(p_iBlockX, p_iBlockY, p_krTemplate);
    m_bChanged = true;
}

// Relies on PasteTemplate having checked the template. Without a forest manager or forest flags
// the existing forest stays untouched.
void CTerrain::PasteForest(int32_t p_iBlockX, int32_t p_iBlockY, const CScapeTemplate& p_krTemplate)
{
    const int32_t iW = p_krTemplate.GetWidthBlocks();
    const int32_t iH = p_krTemplate.GetHeightBlocks();
    if (m_pxForest == nullptr || p_krTemplate.ForestFlags().empty()) {
        return;
    }
    // A forest without a size yet takes the map's, so that the block coordinates below fit it.
    if (m_pxForest->GetWidth() <= 0 || m_pxForest->GetHeight() <= 0) {
        m_pxForest->Resize(m_iWidthBlocks, m_iHeightBlocks);
    }
    for (int32_t i = 0; i < iH; ++i) {
        for (int32_t j = 0; j < iW; ++j) {
            const int64_t iBX = static_cast<int64_t>(p_iBlockX) + j;
            const int64_t iBY = static_cast<int64_t>(p_iBlockY) + i;
            if (iBX < 0 || iBX >= m_iWidthBlocks || iBY < 0 || iBY >= m_iHeightBlocks) {
                continue;
            }
            // Removed even where the flag is set, so the template decides alone: a clear flag
            // empties the cell, a set one adds it anew.
            m_pxForest->RemoveCell(static_cast<int32_t>(iBX), static_cast<int32_t>(iBY));
            if (p_krTemplate.ForestFlags()[static_cast<size_t>(i * iW + j)] != 0) {
                m_pxForest->AddCell(static_cast<int32_t>(iBX), static_cast<int32_t>(iBY));
            }
        }
    }
}

}  // namespace Vesk
