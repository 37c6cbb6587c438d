/*
 * Backs the bitmap font with a GDI font: the constructor turns a font specification into a font
 * handle and reads its kerning and metrics, and RasteriseGlyph renders single glyphs to 8-bit
 * coverage. Both select the font into a temporary memory device context and take it out again, so
 * that the handle is free when the destructor deletes it.
 */
#include "win/wefaGdiFont.h"

#include "wefaPlatformText.h"

#include <cstring>
#include <vector>

namespace Weve {

namespace {
// Codes 1 to 14 index the table, so 10 gives 700, which is bold; other codes give 0, leaving the
// weight to GDI.
int32_t GdiFontWeight(int32_t p_iCode)
{
    static const int32_t s_aiWeights[] = {0, 100, 200, 200, 300, 400, 400, 500, 600, 600, 700, 800, 800, 900, 900};
    return p_iCode >= 1 && p_iCode <= 14 ? s_aiWeights[p_iCode] : 0;
}

BYTE GdiFontCharSet(int32_t p_iCode)
{
    static const BYTE s_aiSets[] = {ANSI_CHARSET,        SHIFTJIS_CHARSET, HANGUL_CHARSET,
                                    CHINESEBIG5_CHARSET, RUSSIAN_CHARSET,  THAI_CHARSET,
                                    ARABIC_CHARSET,      HEBREW_CHARSET,   VIETNAMESE_CHARSET};
    return p_iCode >= 1 && p_iCode <= 8 ? s_aiSets[p_iCode] : static_cast<BYTE>(ANSI_CHARSET);
}
}  // namespace

CGdiBmpFont::CGdiBmpFont(const SFontSpec& p_krSpec) : CBmpFont(p_krSpec)
{
    LOGFONTA xLog = {};
    // A positive height asks for the cell height, internal leading included.
    xLog.lfHeight = p_krSpec.m_iSize;
    xLog.lfWeight = GdiFontWeight(p_krSpec.m_iWeight);
    // The style is a bit set: 5 means italic and struck out.
    xLog.lfItalic = (p_krSpec.m_iStyle & 1) != 0;
    xLog.lfUnderline = (p_krSpec.m_iStyle & 2) != 0;
    xLog.lfStrikeOut = (p_krSpec.m_iStyle & 4) != 0;
    xLog.lfCharSet = GdiFontCharSet(p_krSpec.m_iCharSet);
    xLog.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    xLog.lfClipPrecision = 0;
    xLog.lfQuality = ANTIALIASED_QUALITY;
    xLog.lfPitchAndFamily = p_krSpec.m_bFixed ? FIXED_PITCH : VARIABLE_PITCH;
    // The structure was zeroed, so copying at most LF_FACESIZE - 1 bytes leaves the name
    // terminated.
    std::strncpy(xLog.lfFaceName, p_krSpec.m_sFace.c_str(), LF_FACESIZE - 1);
    m_hFont = CreateFontIndirectA(&xLog);
    HDC hDC = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hDC, m_hFont);
    // With no buffer the call only returns the count; the upper bound limits the allocation that
    // follows.
    const DWORD iPairs = GetKerningPairsA(hDC, 0, nullptr);
    if (iPairs > 0 && iPairs < 1000000) {
        std::vector<KERNINGPAIR> axGdi(iPairs);
        const DWORD iGot = GetKerningPairsA(hDC, iPairs, axGdi.data());
        std::vector<SKerningPair> axPairs;
        for (DWORD i = 0; i < iGot && i < iPairs; ++i) {
            axPairs.push_back(SKerningPair{axGdi[i].wFirst, axGdi[i].wSecond, axGdi[i].iKernAmount});
        }
        SetKerningPairs(std::move(axPairs));
    }
    TEXTMETRICA xMetrics = {};
    if (GetTextMetricsA(hDC, &xMetrics)) {
        SetMetrics(xMetrics.tmHeight, xMetrics.tmAscent, xMetrics.tmDescent);
    }
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
}

CGdiBmpFont::~CGdiBmpFont()
{
    if (m_hFont != nullptr) {
        DeleteObject(m_hFont);
    }
}

bool CGdiBmpFont::RasteriseGlyph(uint32_t p_iCode, CBmpGlyph& po_rxGlyph)
{
    HDC hDC = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hDC, m_hFont);
    const MAT2 xIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS xMetrics = {};
    const auto Outline = [&](DWORD p_iSize, void* p_pBuffer) {
        // Codes below 256 are read as characters of the font's character set, higher ones as
        // UTF-16 units.
        return p_iCode < 256
                   ? GetGlyphOutlineA(hDC, p_iCode, GGO_GRAY8_BITMAP, &xMetrics, p_iSize, p_pBuffer, &xIdentity)
                   : GetGlyphOutlineW(hDC, p_iCode, GGO_GRAY8_BITMAP, &xMetrics, p_iSize, p_pBuffer, &xIdentity);
    };
    // Asks for the size alone and fills xMetrics. A blank glyph such as a space gives 0, so the
    // method returns false and leaves po_rxGlyph untouched.
    const DWORD iSize = Outline(0, nullptr);
    bool bMade = false;
    const int64_t iWidth = xMetrics.gmBlackBoxX, iHeight = xMetrics.gmBlackBoxY;
    // GDI pads glyph rows to four bytes: a width of 5 takes 8.
    const int64_t iPitch = (iWidth + 3) & ~int64_t{3};
    // GDI's answer is bounded before it sizes anything.
    if (iSize != GDI_ERROR && iSize > 0 && iWidth <= kiMaxGlyphSide && iHeight <= kiMaxGlyphSide &&
        static_cast<int64_t>(iSize) >= iPitch * iHeight) {
        std::vector<uint8_t> aiRaw(iSize);
        if (Outline(iSize, aiRaw.data()) != GDI_ERROR) {
            po_rxGlyph.m_iWidth = static_cast<int32_t>(iWidth);
            po_rxGlyph.m_iHeight = static_cast<int32_t>(iHeight);
            po_rxGlyph.m_iOriginX = xMetrics.gmptGlyphOrigin.x;
            po_rxGlyph.m_iOriginY = xMetrics.gmptGlyphOrigin.y;
            po_rxGlyph.m_aiCoverage.resize(static_cast<size_t>(iWidth * iHeight));
            for (int64_t iY = 0; iY < iHeight; ++iY) {
                for (int64_t iX = 0; iX < iWidth; ++iX) {
                    // This format has 65 levels, 0 to 64, rescaled to 0 to 255, so 32 becomes 127.
                    // The copy also drops the row padding.
                    const int32_t iLevel = std::min<int32_t>(aiRaw[static_cast<size_t>(iY * iPitch + iX)], 64);
                    po_rxGlyph.m_aiCoverage[static_cast<size_t>(iY * iWidth + iX)] =
                        static_cast<uint8_t>(iLevel * 255 / 64);
                }
            }
            bMade = true;
        }
    }
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    return bMade;
}

// The caller owns the returned font.
CBmpFont* WefaMakeGdiFont(const SFontSpec& p_krSpec)
{
    return new CGdiBmpFont(p_krSpec);
}

}  // namespace Weve
