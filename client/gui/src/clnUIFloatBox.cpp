// The game's formatted-text window: fonts and colour names before every
// text, and pictures that fall back to composed card bitmaps.
#include "clnGui/clnUIFloatBox.h"

#include "clnGui/clnGameUIHost.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaVisualization.h"

namespace cln {

namespace {

constexpr int32_t kiFloatBoxPlayers = 8;
constexpr int32_t kiFloatBoxColorWord = 2;
// Slot 0 and the heading slots 1-5 without a skin font.
constexpr int32_t kaiFloatBoxFallbackSizes[6] = {14, 22, 21, 20, 19, 16};
// The weight at which a bitmap font's specification counts as bold; other weights are passed on as
// not bold.
constexpr int32_t kiFloatBoxBoldWeight = 10;
constexpr int32_t kiFloatBoxEmptyImage = 10;

}  // namespace

// Rebuilds the whole content, but only when the text differs from the last one; fonts and colours
// are therefore read from the skin anew only with a new text.
void CUIFloatBox::SetText(const YStr& p_krText)
{
    YStr sText = p_krText;
    // Done before the comparison, because m_sLastText holds the converted form. A line feed
    // becomes the box's own \{br} command.
    sText.Replace("\n", "\\{br}");
    if (sText == m_sLastText) {
        return;
    }
    m_sLastText = sText;
    Clear();
    ClearFonts();
    IGameUIHost* pxHost = IGameUIHost::Get();
    const Weve::CVisualization* pkSkin = pxHost != nullptr ? pxHost->GetDesktopSkin() : nullptr;
    // Fonts come before colours, since DefineFonts() sets the text colour that DefineColors()
    // reads back, and both come before the text that refers to them.
    DefineFonts(pkSkin);
    DefineColors(pkSkin);
    AppendFromNativeString(sText, false);
}

// With a skin font only slot 0 is defined, under the name "ToolTip". Without one, all six slots
// get the fallback sizes.
void CUIFloatBox::DefineFonts(const Weve::CVisualization* p_pkSkin)
{
    Weve::CFont* pxFont = p_pkSkin != nullptr ? p_pkSkin->GetFont(Weve::FONT_ToolTip) : nullptr;
    if (p_pkSkin != nullptr) {
        SetTextColor(p_pkSkin->GetColor(Weve::COL_ToolTipText));
    }
    if (pxFont != nullptr) {
        Weve::SFontSpec xSpec;
        // The kind is checked first because the cast is valid only for bitmap fonts; other kinds
        // pass on a default specification.
        if (pxFont->GetKind() == Weve::kiFontKindBmp) {
            xSpec = static_cast<const Weve::CBmpFont*>(pxFont)->GetSpec();
        }
        SetNamedFontObject(0, pxFont, "ToolTip", xSpec.m_iSize, xSpec.m_iWeight == kiFloatBoxBoldWeight,
                           xSpec.m_iStyle != 0);
        return;
    }
    for (int32_t i = 0; i < 6; ++i) {
        DefineFont(i, "Trebuchet MS", kaiFloatBoxFallbackSizes[i], false, false);
    }
}

void CUIFloatBox::DefineColors(const Weve::CVisualization* p_pkSkin)
{
    ClearColors();
    SetStandardColors();
    DefColor("ds_actorcolor", YColor(255, 255, 0, 255));
    if (p_pkSkin != nullptr) {
        DefColor("giw_1", p_pkSkin->GetColor(Weve::COL_TextBoxText));
        DefColor("giw_2", YColor(132, 132, 132, 255));
    }
    // "-1" names the box's current text colour, so it must be defined after that colour is set.
    DefColor("-1", GetTextColor());
    IGameUIHost* pxHost = IGameUIHost::Get();
    // "0" to "7" name the colours of the players in those slots, "dc0" to "dc7" those of the
    // player numbers themselves. If slot 0 holds player 3, "0" and "dc3" are the same colour. A
    // player without a colour defines no name.
    for (int32_t i = 0; pxHost != nullptr && i < kiFloatBoxPlayers; ++i) {
        uint32_t iColor = 0;
        if (pxHost->GetPlayerColor(pxHost->GetSlotPlayer(i), kiFloatBoxColorWord, iColor)) {
            DefColor(YStr::Create("%d", i), LightenPlayerColor(iColor));
        }
        if (pxHost->GetPlayerColor(i, kiFloatBoxColorWord, iColor)) {
            DefColor(YStr::Create("dc%d", i), LightenPlayerColor(iColor));
        }
    }
}

// A name that is no picture file is a blend specification; neither gives a
// 10 x 10 entry without a bitmap.
int32_t CUIFloatBox::GetImageIndex(const YStr& p_krName)
{
    // The size before the look-up tells a known entry from a new one: an index below it was there
    // already and is returned as it is, so a name that failed is not composed again.
    const int32_t iCount = static_cast<int32_t>(m_axImages.size());
    const int32_t iIndex = FindOrLoadImage(m_axImages, p_krName, YStr());
    Weve::STextFloatImage& rxEntry = m_axImages[static_cast<size_t>(iIndex)];
    if (iIndex < iCount) {
        return iIndex;
    }
    if (rxEntry.m_xBitmap.IsNull() || rxEntry.m_iWidth == 0 || rxEntry.m_iHeight == 0) {
        rxEntry.m_xBitmap = Weve::CBitmapPtr();
        // Set before composing, so the entry has a size for the text layout even if no bitmap
        // results.
        rxEntry.m_iWidth = rxEntry.m_iHeight = kiFloatBoxEmptyImage;
        ComposeImageEntry(rxEntry, p_krName);
    }
    return iIndex;
}

// Drawing and measuring both go through GetImageIndex(), so whichever comes first loads the
// picture and the other finds the same entry.
void CUIFloatBox::DrawImageItem(const Weve::CTextFloatItem& p_krItem, Weve::CPaintContext& p_rxContext,
                                const YRct& p_krRect)
{
    DrawListImage(m_axImages, GetImageIndex(p_krItem.m_sText), p_rxContext, p_krRect);
}

YPnt CUIFloatBox::GetImageSize(const Weve::CTextFloatItem& p_krItem)
{
    return ListImageSize(m_axImages, GetImageIndex(p_krItem.m_sText));
}

}  // namespace cln
