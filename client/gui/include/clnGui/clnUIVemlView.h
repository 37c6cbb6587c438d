#pragma once
// The game's help document view: no frame or background, fits its height
// to its content, and shows card bitmaps named "/bres:" (a blend
// specification) or "/bunit:" (a blend source on a framed level-4 card).
#include "wefa/wefaVemlView.h"

#include <vector>

namespace cln {

class CUIVemlView : public Weve::CVemlView
{
public:
    static constexpr const char* kpkResTag = "/bres:";
    static constexpr const char* kpkUnitTag = "/bunit:";

    CUIVemlView();
    YStr GetClassDescription() const override { return "CUIVemlView"; }
    // The same text again does nothing.
    void SetText(const YStr& p_krText) override;
    // After a new layout the window keeps its width and takes the content's
    // height and its frame.
    bool RelayoutIfDirty() override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    // With a device the height is fitted again at the next layout.
    bool UpdateVisualization() override;
    int32_t GetImageIndex(const YStr& p_krName) override;
    void DrawImageItem(const Weve::CTextFloatItem& p_krItem, Weve::CPaintContext& p_rxContext,
                       const YRct& p_krRect) override;
    YPnt GetImageSize(const Weve::CTextFloatItem& p_krItem) override;

    bool IsInitialized() const { return m_bInitialized; }
    const std::vector<Weve::STextFloatImage>& GetCardImages() const { return m_axImages; }

    // The specification a "/bres:" or "/bunit:" text stands for: "," and
    // "+" become blanks, ";" becomes ",".
    static YStr SpecOfResName(const YStr& p_krText);
    static YStr SpecOfUnitName(const YStr& p_krText);

private:
    int32_t AddCardImage(const YStr& p_krName, const YStr& p_krSpec, bool p_bLogFailure);

    std::vector<Weve::STextFloatImage> m_axImages;
    YStr m_sLastText;
    bool m_bInitialized = false;
};

}  // namespace cln
