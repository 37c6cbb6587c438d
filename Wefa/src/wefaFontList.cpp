/*
 * Makes, counts and frees fonts, and draws and measures text with them. GetFont parses a text
 * description and hands the fields to CreateFont, which enters the new font in one list shared by
 * all devices; ReleaseFont counts that entry down and deletes the font at zero. On Windows, text
 * is rendered into an image for the part near the clip and then composed onto the device. On other
 * platforms drawing does nothing and each width is 0.
 */
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaDevAbstraction.h"
#include "wefaPlatformText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Weve {

namespace {
// Every font made, with its count of references.
std::vector<std::pair<CFont*, int32_t>>& FontListEntries()
{
    // A static inside the function is built on the first call, so the list exists even if a font
    // is requested during static initialisation.
    static std::vector<std::pair<CFont*, int32_t>> s_axFonts;
    return s_axFonts;
}
}  // namespace

CFont* CDevAbstraction::CreateFont(int32_t p_iSize, const YStr& p_krFace, int32_t p_iCharSet, bool p_bFixed,
                                   int32_t p_iWeight, int32_t p_iStyle)
{
    SFontSpec xSpec;
    xSpec.m_iSize = std::clamp(p_iSize, kiMinFontSize, kiMaxFontSize);
    xSpec.m_sFace = p_krFace;
    xSpec.m_iCharSet = p_iCharSet;
    xSpec.m_bFixed = p_bFixed;
    xSpec.m_iWeight = p_iWeight;
    xSpec.m_iStyle = p_iStyle;
#ifdef _WIN32
    CBmpFont* pxFont = WefaMakeGdiFont(xSpec);
#else
    CBmpFont* pxFont = new CBmpFont(xSpec);
#endif
    // No search for an equal font takes place: each call adds its own entry with a count of 1.
    FontListEntries().emplace_back(pxFont, 1);
    return pxFont;
}

CFont* CDevAbstraction::GetFont(const YStr& p_krSpec)
{
    const SFontSpec xSpec = ParseFontSpec(p_krSpec);
    CFont* pxFont =
        CreateFont(xSpec.m_iSize, xSpec.m_sFace, xSpec.m_iCharSet, xSpec.m_bFixed, xSpec.m_iWeight, xSpec.m_iStyle);
    // The kind is checked before the static_cast, which itself checks nothing. The shadow is set
    // afterwards because CreateFont has no parameters for it.
    if (pxFont != nullptr && pxFont->GetKind() == kiFontKindBmp && xSpec.m_bAutoShadow) {
        static_cast<CBmpFont*>(pxFont)->SetShadow(xSpec);
    }
    return pxFont;
}

void CDevAbstraction::ReleaseFont(CFont* p_pxFont)
{
    auto& raxFonts = FontListEntries();
    const auto it =
        std::find_if(raxFonts.begin(), raxFonts.end(),
                     [p_pxFont](const std::pair<CFont*, int32_t>& p_krEntry) { return p_krEntry.first == p_pxFont; });
    // The count drops only if the font was found, so an unlisted pointer is ignored. The erase
    // needs just the iterator and does not touch the deleted font.
    if (it != raxFonts.end() && --it->second <= 0) {
        delete it->first;
        raxFonts.erase(it);
    }
}

void CDevAbstraction::DrawText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText,
                               const YColor& p_krColor)
{
    // This overload clips to the whole device and wants no rectangle back.
    DrawText(p_pxFont, p_iX, p_iY, p_krText, p_krColor, DeviceRect(), nullptr);
}

#ifdef _WIN32
void CDevAbstraction::DrawText(CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText,
                               const YColor& p_krColor, const YRct& p_krClip, YRct*)
{
    YRct xClip;
    p_krClip.Intersect(xClip, DeviceRect());
    if (p_pxFont == nullptr || xClip.IsEmpty()) {
        return;
    }
    const YColor xShadow = m_bAutoShadow ? ChooseShadow(p_krColor) : YColor();
    // Only what reaches the clip is rasterised, with room for the halo.
    const int64_t iSkip = std::max<int64_t>(0, static_cast<int64_t>(xClip.left) - p_iX - 10);
    // With the text at x 50 and a clip from 100 to 200, the skip is 40 and the reach 120, which
    // covers x 90 to 210, the clip plus 10 on each side. The sums are in 64 bits because
    // differences of two 32-bit positions can exceed 32 bits.
    const int64_t iReach = static_cast<int64_t>(xClip.right) - p_iX + 10 - iSkip;
    // The reach is used up when the text starts 10 or more to the right of the clip.
    if (iReach <= 0 || iSkip > INT32_MAX) {
        return;
    }
    STextImage xImage;
    if (WefaGdiRenderText(p_pxFont, p_krText, xShadow, p_krColor, static_cast<int32_t>(iSkip),
                          static_cast<int32_t>(std::min<int64_t>(iReach, INT32_MAX)), xImage)) {
        ComposeText(xImage, p_iX, p_iY, p_krColor, xClip);
    }
}

int32_t CDevAbstraction::GetTextWidth(CFont* p_pxFont, const YStr& p_krText)
{
    return p_pxFont != nullptr ? WefaGdiTextWidth(p_pxFont, p_krText) : 0;
}
#else
void CDevAbstraction::DrawText(CFont*, int32_t, int32_t, const YStr&, const YColor&, const YRct&, YRct*) {}

int32_t CDevAbstraction::GetTextWidth(CFont*, const YStr&)
{
    return 0;
}
#endif

}  // namespace Weve
