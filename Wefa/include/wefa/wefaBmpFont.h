#pragma once
// The bitmap font (kind "BMP"): text metrics, kerning pairs and a cache of
// 8-bit anti-aliased glyphs. The platform's subclass rasterises the glyphs;
// this class keeps them.
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaFont.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Weve {

class CBmpGlyph
{
public:
    uint32_t m_iCode = 0;
    // Width x height bytes, row-major, 0 empty .. 255 full; empty for a
    // glyph without coverage.
    std::vector<uint8_t> m_aiCoverage;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    // From the baseline up to the top row.
    int32_t m_iOriginY = 0;
    // From the pen position to the left column.
    int32_t m_iOriginX = 0;
};

struct SKerningPair
{
    uint16_t m_iFirst = 0;
    uint16_t m_iSecond = 0;
    int32_t m_iAmount = 0;
};

class CBmpFont : public CFont
{
public:
    static constexpr int32_t kiGlyphSlots = 40000;
    static constexpr int32_t kiGlyphProbes = 10;
    // No glyph of a font within the size range comes near this.
    static constexpr int32_t kiMaxGlyphSide = 4096;

    explicit CBmpFont(const SFontSpec& p_krSpec);
    ~CBmpFont() override;

    int32_t GetKerning(uint32_t p_iFirst, uint32_t p_iSecond) const override;
    YStr GetDescription() const override;
    uint32_t GetKind() const override { return kiFontKindBmp; }

    // The cached glyph of the code, rasterised on a miss.
    const CBmpGlyph& GetGlyph(uint32_t p_iCode);

    // Sorted once here, so GetKerning can search by halving whatever order
    // the platform gave.
    void SetKerningPairs(std::vector<SKerningPair> p_axPairs);
    void SetMetrics(int32_t p_iCellHeight, int32_t p_iAscent, int32_t p_iDescent);

    int32_t GetCellHeight() const { return m_iCellHeight; }
    int32_t GetAscent() const { return m_iAscent; }
    int32_t GetDescent() const { return m_iDescent; }
    const SFontSpec& GetSpec() const { return m_xSpec; }
    void SetShadow(const SFontSpec& p_krShadowSpec);
    // Both counters wrap; the request count is also the last-use stamp.
    uint32_t GetRequests() const { return m_iRequests; }
    uint32_t GetHits() const { return m_iHits; }
    // Test seam: where the request count stands.
    void SetRequests(uint32_t p_iRequests) { m_iRequests = p_iRequests; }

protected:
    // Fills coverage, sizes and origins of the code's glyph; false leaves it
    // empty. Without a platform rasteriser every glyph is empty.
    virtual bool RasteriseGlyph(uint32_t p_iCode, CBmpGlyph& po_rxGlyph);

private:
    void MakeGlyph(uint32_t p_iCode, CBmpGlyph& po_rxGlyph);
    int32_t ChooseSlot(int32_t p_iHome) const;

    int32_t m_iCellHeight = 0;
    int32_t m_iAscent = 0;
    int32_t m_iDescent = 0;
    SFontSpec m_xSpec;
    std::vector<SKerningPair> m_axKerning;
    uint32_t m_iRequests = 0;
    uint32_t m_iHits = 0;
    std::vector<std::unique_ptr<CBmpGlyph>> m_apxSlots;
    std::vector<uint32_t> m_aiLastUse;
};

}  // namespace Weve
