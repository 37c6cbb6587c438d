#pragma once
// The game's formatted-text window: the game's fonts and colour names (the
// players' colours among them) are set before every new text, and pictures
// that are no files are composed as card bitmaps.
#include "wefa/wefaTextFloatBox.h"

#include <vector>

namespace Weve {
class CVisualization;
}

namespace cln {

// A player colour made lighter for text on dark boxes, alpha kept.
YColor LightenPlayerColor(uint32_t p_iARGB);

// Fills an image entry with the card bitmap composed from the specification
// (none: the entry stays without a bitmap); false when nothing came.
bool ComposeImageEntry(Weve::STextFloatImage& po_rxEntry, const YStr& p_krSpec);

class CUIFloatBox : public Weve::CTextFloatBox
{
public:
    YStr GetClassDescription() const override { return "CUIFloatBox"; }
    // Line breaks "\n" count as "\{br}"; the same text again does nothing.
    void SetText(const YStr& p_krText) override;
    int32_t GetImageIndex(const YStr& p_krName) override;
    void DrawImageItem(const Weve::CTextFloatItem& p_krItem, Weve::CPaintContext& p_rxContext,
                       const YRct& p_krRect) override;
    YPnt GetImageSize(const Weve::CTextFloatItem& p_krItem) override;

    const YStr& GetLastText() const { return m_sLastText; }
    const std::vector<Weve::STextFloatImage>& GetImages() const { return m_axImages; }

private:
    void DefineFonts(const Weve::CVisualization* p_pkSkin);
    void DefineColors(const Weve::CVisualization* p_pkSkin);

    YStr m_sLastText;
    std::vector<Weve::STextFloatImage> m_axImages;
};

}  // namespace cln
