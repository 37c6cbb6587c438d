/*
 * Serves glyphs, kerning and a description for bitmap fonts. GetGlyph looks in a fixed table of
 * slots; on a miss MakeGlyph has the glyph rasterised and checked, and ChooseSlot picks the slot
 * it goes into. A returned glyph belongs to the table and lasts only until its slot is filled
 * again.
 */
#include "wefa/wefaBmpFont.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Weve {

namespace {
// clang-format off
const char* const kapkBmpFontWeightWords[] = {
    "", "thin ", "extralight ", "ultralight ", "light ", "normal ", "regular ", "medium ",
    "semibold ", "demibold ", "bold ", "extrabold ", "ultrabold ", "heavy ", "black "};
// Entry 0 is the empty word for unknown values. The other words end in a blank, so GetDescription
// can join them without separators.
const char* const kapkBmpFontCharSetWords[] = {
    "", "japanese ", "korean ", "chinese ", "russian ", "thai ", "arabic ", "hebrew ", "vietnamese "};
// clang-format on

bool BmpFontPairLess(const SKerningPair& p_krA, const SKerningPair& p_krB)
{
    // Orders by first character, then by second. Sorting and searching must share this order.
    return p_krA.m_iFirst != p_krB.m_iFirst ? p_krA.m_iFirst < p_krB.m_iFirst : p_krA.m_iSecond < p_krB.m_iSecond;
}
}  // namespace

CBmpFont::CBmpFont(const SFontSpec& p_krSpec)
    : m_xSpec(p_krSpec), m_apxSlots(kiGlyphSlots), m_aiLastUse(kiGlyphSlots, 0)
{
}

CBmpFont::~CBmpFont() = default;

void CBmpFont::SetKerningPairs(std::vector<SKerningPair> p_axPairs)
{
    m_axKerning = std::move(p_axPairs);
    // GetKerning searches by halving, which works only on sorted pairs.
    std::sort(m_axKerning.begin(), m_axKerning.end(), BmpFontPairLess);
}

void CBmpFont::SetMetrics(int32_t p_iCellHeight, int32_t p_iAscent, int32_t p_iDescent)
{
    m_iCellHeight = p_iCellHeight;
    m_iAscent = p_iAscent;
    m_iDescent = p_iDescent;
}

// Takes over the shadow fields alone; face, weight and the rest of the font's own specification
// stay.
void CBmpFont::SetShadow(const SFontSpec& p_krShadowSpec)
{
    m_xSpec.m_bAutoShadow = p_krShadowSpec.m_bAutoShadow;
    m_xSpec.m_iBrightLimit = p_krShadowSpec.m_iBrightLimit;
    m_xSpec.m_xBrightShadow = p_krShadowSpec.m_xBrightShadow;
    m_xSpec.m_iDarkLimit = p_krShadowSpec.m_iDarkLimit;
    m_xSpec.m_xDarkShadow = p_krShadowSpec.m_xDarkShadow;
}

int32_t CBmpFont::GetKerning(uint32_t p_iFirst, uint32_t p_iSecond) const
{
    if (m_axKerning.empty()) {
        return 0;
    }
    SKerningPair xKey;
    xKey.m_iFirst = static_cast<uint16_t>(p_iFirst);
    xKey.m_iSecond = static_cast<uint16_t>(p_iSecond);
    // Pairs hold 16-bit codes. Without this test 0x10041 would be cut to 0x41 and could find
    // another character's kerning.
    if (p_iFirst > 0xFFFF || p_iSecond > 0xFFFF) {
        return 0;
    }
    const auto it = std::lower_bound(m_axKerning.begin(), m_axKerning.end(), xKey, BmpFontPairLess);
    // The search returns the first pair not below the key, which may be a different pair or the
    // end, so both codes are compared.
    return it != m_axKerning.end() && it->m_iFirst == xKey.m_iFirst && it->m_iSecond == xKey.m_iSecond ? it->m_iAmount
                                                                                                       : 0;
}

YStr CBmpFont::GetDescription() const
{
    YStr sText = YStr::Create(
        "BMP Font %s %d%s%s", m_xSpec.m_sFace.c_str(), m_iCellHeight, m_xSpec.m_bFixed ? "Fixed " : "Variable ",
        m_xSpec.m_iWeight >= 1 && m_xSpec.m_iWeight <= 14 ? kapkBmpFontWeightWords[m_xSpec.m_iWeight] : "");
    // Values outside 1 to 8 fall back to the empty word. The style is a set of bits: 5 gives
    // italic and strikeout.
    const int32_t iCharSet = m_xSpec.m_iCharSet >= 1 && m_xSpec.m_iCharSet <= 8 ? m_xSpec.m_iCharSet : 0;
    return YStr::Create("%s%s%s%s%s", sText.c_str(), (m_xSpec.m_iStyle & 1) != 0 ? "italic " : "",
                        (m_xSpec.m_iStyle & 2) != 0 ? "underline " : "",
                        (m_xSpec.m_iStyle & 4) != 0 ? "strikeout " : "", kapkBmpFontCharSetWords[iCharSet]);
}

bool CBmpFont::RasteriseGlyph(uint32_t, CBmpGlyph&)
{
    return false;
}

// Drawing reads width times height coverage bytes, so a glyph with any other amount is refused.
// Failed, refused and zero-area glyphs all become blanks that keep their code, so the cache can
// find them without rasterising again.
void CBmpFont::MakeGlyph(uint32_t p_iCode, CBmpGlyph& po_rxGlyph)
{
    po_rxGlyph.m_iCode = p_iCode;
    const bool bMade = RasteriseGlyph(p_iCode, po_rxGlyph);
    const int64_t iArea = static_cast<int64_t>(po_rxGlyph.m_iWidth) * po_rxGlyph.m_iHeight;
    const bool bSound = po_rxGlyph.m_iWidth >= 0 && po_rxGlyph.m_iHeight >= 0 &&
                        po_rxGlyph.m_iWidth <= kiMaxGlyphSide && po_rxGlyph.m_iHeight <= kiMaxGlyphSide &&
                        static_cast<int64_t>(po_rxGlyph.m_aiCoverage.size()) == iArea;
    if (bMade && !bSound) {
        YLogHook::Log(CDevAbstraction::kpkLogChannel, kiLogError, "Glyph %u of %d x %d refused", p_iCode,
                      po_rxGlyph.m_iWidth, po_rxGlyph.m_iHeight);
    }
    if (!bMade || !bSound || iArea == 0) {
        po_rxGlyph = CBmpGlyph();
        po_rxGlyph.m_iCode = p_iCode;
    }
}

// Returns the first free slot within the probe range, or else the one unused for longest. The
// range wraps from the end of the table to its start.
int32_t CBmpFont::ChooseSlot(int32_t p_iHome) const
{
    int32_t iBest = p_iHome;
    for (int32_t i = 0; i < kiGlyphProbes; ++i) {
        const int32_t iSlot = (p_iHome + i) % kiGlyphSlots;
        if (m_apxSlots[iSlot] == nullptr) {
            return iSlot;
        }
        // Ages, not stamps: they stay in order when the counter wraps.
        if (m_iRequests - m_aiLastUse[iSlot] > m_iRequests - m_aiLastUse[iBest]) {
            iBest = iSlot;
        }
    }
    return iBest;
}

const CBmpGlyph& CBmpFont::GetGlyph(uint32_t p_iCode)
{
    ++m_iRequests;
    const int32_t iHome = static_cast<int32_t>(p_iCode % kiGlyphSlots);
    // An empty slot does not end the search. ChooseSlot places a glyph only within these same
    // kiGlyphProbes slots, so both loops must cover the same range.
    for (int32_t i = 0, iSlot = iHome; i < kiGlyphProbes; ++i, iSlot = iSlot + 1 == kiGlyphSlots ? 0 : iSlot + 1) {
        if (m_apxSlots[iSlot] != nullptr && m_apxSlots[iSlot]->m_iCode == p_iCode) {
            ++m_iHits;
            m_aiLastUse[iSlot] = m_iRequests;
            return *m_apxSlots[iSlot];
        }
    }
    auto pxGlyph = std::make_unique<CBmpGlyph>();
    MakeGlyph(p_iCode, *pxGlyph);
    if (pxGlyph->m_aiCoverage.empty()) {
        // An empty glyph (a blank) still advances the pen.
        if (m_xSpec.m_bFixed) {
            // In a fixed font a blank is as wide as the letter e. If e itself is blank it adds 0,
            // which also ends the recursion.
            pxGlyph->m_iOriginX += p_iCode == 'e' ? 0 : GetGlyph('e').m_iWidth;
        } else {
            // With a cell height of 16 the origin is 4, and the pen moves 5 pixels including the
            // gap.
            pxGlyph->m_iOriginX = m_iCellHeight / 4;
        }
    }
    // The slot is chosen only now because the nested request for the letter e may have filled one
    // in the meantime.
    const int32_t iSlot = ChooseSlot(iHome);
    m_apxSlots[iSlot] = std::move(pxGlyph);
    m_aiLastUse[iSlot] = m_iRequests;
    return *m_apxSlots[iSlot];
}

}  // namespace Weve
