// Glyph text on the bitmap device against FillRectOpaque of the same area,
// and a glyph-cache hit against a std::unordered_map lookup of the same codes.
#include "benchHarness.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBmpFont.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// 7 x 10 glyphs with a soft edge, so both the solid and the mixed path run.
class CBenchFont : public Weve::CBmpFont
{
public:
    CBenchFont() : CBmpFont(Weve::SFontSpec()) { SetMetrics(12, 10, 2); }

protected:
    // Fills 7 x 10 = 70 coverage values, row by row. Every third pixel, shifted by the code, is
    // half covered; of the rest the two left columns are empty and the others solid. For 'A' (65)
    // the first row starts 0, 128, 255.
    bool RasteriseGlyph(uint32_t p_iCode, Weve::CBmpGlyph& po_rxGlyph) override
    {
        po_rxGlyph.m_iWidth = 7;
        po_rxGlyph.m_iHeight = 10;
        po_rxGlyph.m_iOriginY = 10;
        po_rxGlyph.m_aiCoverage.resize(70);
        for (size_t i = 0; i < 70; ++i) {
            po_rxGlyph.m_aiCoverage[i] = static_cast<uint8_t>((i + p_iCode) % 3 == 0 ? 128 : ((i % 7) < 2 ? 0 : 255));
        }
        return true;
    }
};

}  // namespace

int main()
{
    std::vector<uint16_t> aiPixels(1024 * 64, 0);
    // The device draws into aiPixels, so the vector must outlive it and must not be resized.
    Weve::CBitmapDevice xDevice(aiPixels.data(), 1024, 64, 1024);
    CBenchFont xFont;
    std::string sText;
    for (int i = 0; i < 120; ++i) {
        // The letters run A to Z and start over, so 120 characters use only 26 different glyphs.
        sText += static_cast<char>('A' + i % 26);
    }
    const YStr sLine(sText.c_str());
    const int32_t iWidth = xDevice.GetTextWidth(&xFont, sLine);
    const YColor xColor(0xFF336699u);
    bench::Report(
        "glyph text vs fill", "FillRectOpaque", 5,
        [&] {
            for (int i = 0; i < 2000; ++i) {
                xDevice.DrawText(&xFont, 0, 20, sLine, xColor);
            }
        },
        [&] {
            for (int i = 0; i < 2000; ++i) {
                // Rows 10 to 22 are the 12 rows of the font's line height around the text drawn at
                // 20, and the measured width keeps the filled area equal to that of the text.
                xDevice.FillRectOpaque(0, 10, iWidth, 22, xColor);
            }
        });

    std::unordered_map<uint32_t, const Weve::CBmpGlyph*> xMap;
    for (uint32_t iCode = 32; iCode < 128; ++iCode) {
        // Asking for each glyph here also fills the font's cache, so the timed loop below sees
        // hits only. The map keeps plain pointers, which rely on the font keeping its glyphs in
        // place.
        xMap[iCode] = &xFont.GetGlyph(iCode);
    }
    bench::Report(
        "glyph cache hit", "unordered_map", 5,
        [&] {
            long long iSum = 0;
            for (int i = 0; i < 2000000; ++i) {
                iSum += xFont.GetGlyph(32 + static_cast<uint32_t>(i % 96)).m_iWidth;
            }
            bench::Keep(iSum);
        },
        [&] {
            long long iSum = 0;
            for (int i = 0; i < 2000000; ++i) {
                // Codes 32 to 127 are exactly the keys put in above, so find never returns end and
                // needs no check.
                iSum += xMap.find(32 + static_cast<uint32_t>(i % 96))->second->m_iWidth;
            }
            bench::Keep(iSum);
        });
    return 0;
}
