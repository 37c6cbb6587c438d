#pragma once
// The platform's text path behind the base device's text operations. Only
// the Windows build has one; natively fonts have no glyphs and text draws
// nothing.
#include "wefa/wefaBmpFont.h"

#ifdef _WIN32
namespace Weve {

CBmpFont* WefaMakeGdiFont(const SFontSpec& p_krSpec);
int32_t WefaGdiTextWidth(CFont* p_pxFont, const YStr& p_krText);
// Rasterises the text with the shadow (0 for none). Only the columns from
// p_iSkip up to p_iSkip + p_iMaxWidth of the text are wanted: longer texts
// are cut to them so the canvas stays bounded.
bool WefaGdiRenderText(CFont* p_pxFont, const YStr& p_krText, const YColor& p_krShadow, const YColor& p_krText2,
                       int32_t p_iSkip, int32_t p_iMaxWidth, STextImage& po_rxImage);

}  // namespace Weve
#endif
