/*
 * Draws subtitle text over the lower part of the screen. SetText splits the text into lines, has
 * the device rasterise each one, blends them into a CPU-side pixel buffer and uploads that to the
 * text textures. Render then places a band and the textured quad for each frame without
 * rasterising again. The buffer outlives the device resources, so InitRsc can upload it once more
 * after they are recreated; SetText itself needs InitRsc to have succeeded first.
 */
#include "clnSeq/clnSeqFilterSubTitle.h"

#include <algorithm>

namespace {

constexpr cln::SeqStreamDesc kxSubTitleStream = {cln::kiSeqFormatColourUV, 4, 6, "ZEM::CFXSeqFilterSubTitle::InitRsc",
                                                 "SubTitleOverlay:"};
constexpr uint32_t kiSubTitleAlpha = 250;

// Source-over blend for pixels with alpha in the top byte. With source alpha 250, a colour channel
// of 255 over 0 gives 255 * 250 / 255 = 250. Over an opaque pixel the resulting alpha is 250 + 255
// * 5 / 255 = 255.
uint32_t SeqBlendPixel(uint32_t p_iDst, uint32_t p_iSrc)
{
    const uint32_t iAlpha = p_iSrc >> 24;
    uint32_t iOut = 0;
    for (int32_t iShift = 0; iShift < 24; iShift += 8) {
        const uint32_t iS = (p_iSrc >> iShift) & 0xFFu;
        const uint32_t iD = (p_iDst >> iShift) & 0xFFu;
        iOut |= ((iS * iAlpha + iD * (255u - iAlpha)) / 255u) << iShift;
    }
    const uint32_t iDstAlpha = p_iDst >> 24;
    return iOut | ((iAlpha + iDstAlpha * (255u - iAlpha) / 255u) << 24);
}

// Breaks at real newlines and at the two typed characters backslash and n. Empty lines are kept,
// and an empty text gives one empty line.
std::vector<YStr> SeqSplitLines(const YStr& p_krText)
{
    // Copied rather than replaced in place: GCC 12 warns (-Wrestrict) on
    // an in-place replace of two characters by one.
    std::string sText;
    for (const char* pkAt = p_krText.c_str(); *pkAt != 0; ++pkAt) {
        const bool bBreak = pkAt[0] == '\\' && pkAt[1] == 'n';
        sText += bBreak ? '\n' : *pkAt;
        pkAt += bBreak ? 1 : 0;
    }
    std::vector<YStr> vsLines;
    size_t iFrom = 0;
    for (size_t i = sText.find('\n'); i != std::string::npos; i = sText.find('\n', iFrom)) {
        vsLines.emplace_back(sText.substr(iFrom, i - iFrom).c_str());
        iFrom = i + 1;
    }
    vsLines.emplace_back(sText.substr(iFrom).c_str());
    return vsLines;
}

}  // namespace

CFXSeqFilterSubTitle::CFXSeqFilterSubTitle() : CFXSeqFilter(kxSubTitleStream) {}

void CFXSeqFilterSubTitle::InitRsc()
{
    CFXSeqFilter::InitRsc();
    cln::ISeqFilterDevice* pxDevice = cln::ISeqFilterDevice::Get();
    m_bTextures = pxDevice != nullptr && pxDevice->CreateTextTextures();
    // New textures after a device reset: the text stays on screen.
    if (m_bTextures && !m_vPixels.empty()) {
        (void)pxDevice->UploadText(m_vPixels);
    }
}

// Text and pixels are left alone here, because InitRsc needs them to restore the picture.
void CFXSeqFilterSubTitle::ReleaseRsc()
{
    CFXSeqFilter::ReleaseRsc();
    if (m_bTextures) {
        if (cln::ISeqFilterDevice* pxDevice = cln::ISeqFilterDevice::Get()) {
            pxDevice->ReleaseTextTextures();
        }
    }
    m_bTextures = false;
}

// Clips the block against the texture on every side and against its own pixel count, so a block
// that is too large or too short is cut rather than read or written out of bounds.
void CFXSeqFilterSubTitle::BlendLine(std::vector<uint32_t>& p_rvTexture, const cln::SeqTextBlock& p_krBlock,
                                     int32_t p_iLeft, int32_t p_iTop)
{
    const int32_t iPitch = p_krBlock.m_iPitch;
    for (int32_t y = 0; y < p_krBlock.m_iHeight; ++y) {
        const int32_t iRow = p_iTop + y;
        if (iRow < 0 || iRow >= cln::kiSeqSubTitleHeight) {
            continue;
        }
        for (int32_t x = 0; x < p_krBlock.m_iWidth; ++x) {
            const int32_t iColumn = p_iLeft + x;
            const size_t iSource = static_cast<size_t>(y) * static_cast<size_t>(iPitch) + static_cast<size_t>(x);
            if (iColumn < 0 || iColumn >= cln::kiSeqSubTitleWidth || iSource >= p_krBlock.m_vPixels.size()) {
                continue;
            }
            const uint32_t iSrc = p_krBlock.m_vPixels[iSource];
            uint32_t& riDst = p_rvTexture[static_cast<size_t>(iRow) * cln::kiSeqSubTitleWidth + iColumn];
            if (iSrc == 0) {
                continue;
            }
            // Opaque pixels replace the target; only partly covered ones, such as glyph edges, pay
            // for the blend.
            riDst = (iSrc >> 24) == 255u ? iSrc : SeqBlendPixel(riDst, iSrc);
        }
    }
}

// Without textures or a device the call is dropped and the previous text stays. An empty text
// still clears the buffer to the background.
void CFXSeqFilterSubTitle::SetText(const YStr& p_krText)
{
    cln::ISeqFilterDevice* pxDevice = cln::ISeqFilterDevice::Get();
    if (!m_bTextures || pxDevice == nullptr) {
        return;
    }
    // The colour is fetched from the device once, on the first text that gets this far, and its
    // alpha is replaced by 250.
    if (!m_bHaveFont) {
        m_bHaveFont = true;
        m_iTextColour = (pxDevice->GetTextColour() & 0x00FFFFFFu) | (kiSubTitleAlpha << 24);
    }
    m_sText = p_krText;
    m_vPixels.assign(static_cast<size_t>(cln::kiSeqSubTitleWidth) * cln::kiSeqSubTitleHeight, kiBackground);
    int32_t iTop = 0;
    for (const YStr& krLine : SeqSplitLines(p_krText)) {
        cln::SeqTextBlock xBlock;
        // A line that fails to draw takes no height, so the next one moves up. A pitch below the
        // width would make rows overlap in BlendLine.
        if (!pxDevice->DrawTextLine(krLine, m_iTextColour, xBlock) || xBlock.m_iPitch < xBlock.m_iWidth) {
            continue;
        }
        // Lines wider than the texture start at column 0 and lose their right end.
        const int32_t iLeft = std::max((cln::kiSeqSubTitleWidth - xBlock.m_iWidth) / 2, 0);
        BlendLine(m_vPixels, xBlock, iLeft, iTop);
        iTop += xBlock.m_iHeight;
    }
    (void)pxDevice->UploadText(m_vPixels);
}

void CFXSeqFilterSubTitle::Render()
{
    m_vxQuads.clear();
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    if (!IsEnabled() || m_sText.IsEmpty() || !HasStream() || !TargetSize(iWidth, iHeight)) {
        return;
    }
    // The band is as high as a full wide-screen bar, but at least kiMinBand. At 1024 x 768 the bar
    // is 96, so the band starts at 672 if kiMinBand is no larger.
    const int32_t iTop = iHeight - std::max(CFXSeqFilterWideScreen::FullBarHeight(iWidth, iHeight), kiMinBand);
    const float fLeft = static_cast<float>((iWidth - cln::kiSeqSubTitleWidth) / 2);
    const float fTop = static_cast<float>(iTop);
    m_vxQuads.push_back({0.0f, fTop, static_cast<float>(iWidth), static_cast<float>(iHeight), 0u});
    // Draws the band alone; the text quad joins the list afterwards because it goes through
    // DrawTextQuad instead.
    Draw(-1);
    const cln::SeqScreenQuad xText = {fLeft, fTop, fLeft + static_cast<float>(cln::kiSeqSubTitleWidth),
                                      fTop + static_cast<float>(cln::kiSeqSubTitleHeight), 0xFFFFFFFFu};
    m_vxQuads.push_back(xText);
    Stream()->DrawTextQuad(xText);
}
