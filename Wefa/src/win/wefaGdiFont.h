#pragma once
// The bitmap font's GDI side: the font handle and the glyph rasteriser.
#include "wefa/wefaBmpFont.h"

#include <windows.h>
#undef CreateFont
#undef DrawText

namespace Weve {

class CGdiBmpFont : public CBmpFont
{
public:
    explicit CGdiBmpFont(const SFontSpec& p_krSpec);
    ~CGdiBmpFont() override;
    HFONT GetHandle() const { return m_hFont; }

protected:
    bool RasteriseGlyph(uint32_t p_iCode, CBmpGlyph& po_rxGlyph) override;

private:
    HFONT m_hFont = nullptr;
};

}  // namespace Weve
