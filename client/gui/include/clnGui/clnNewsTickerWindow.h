#pragma once
// One news ticker notice: a small framed help view whose document is the
// notice's own text (icon and message), fitted to its content, which calls
// the script's procedure with the notice's world position when clicked.
#include "wefa/wefaCallback.h"
#include "wefa/wefaVemlView.h"
#include "zem/zemNewsTickerData.h"

#include <vector>

namespace cln {

class CNewsTickerWindow : public Weve::CVemlView
{
public:
    static constexpr int32_t kiCursorRest = 19;
    static constexpr int32_t kiCursorHover = 21;
    static constexpr int32_t kiCursorPressed = 22;
    static constexpr const char* kpkInternalDoc = "-intern-";

    explicit CNewsTickerWindow(const ZEM::CNewsTickerData& p_krData);
    YStr GetClassDescription() const override { return "CNewsTickerWindow"; }
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    bool UpdateVisualization() override;
    // Lays out, then keeps the width and takes the content's height and the frame.
    void OnUpdateContent() override;
    Weve::CVemlDocument* LoadDocument(const YStr& p_krFileName) override;
    void ResetStyles() override;
    int32_t GetImageIndex(const YStr& p_krName) override;
    void DrawImageItem(const Weve::CTextFloatItem& p_krItem, Weve::CPaintContext& p_rxContext,
                       const YRct& p_krRect) override;
    void DrawTextItem(const Weve::CTextFloatItem& p_krItem, Weve::CPaintContext& p_rxContext,
                      const YRct& p_krRect) override;
    YPnt GetImageSize(const Weve::CTextFloatItem& p_krItem) override;

    // 19 at rest or without a position; 22 pressed, 21 hovered.
    int32_t GetCursorType() const;
    bool IsInitialized() const { return m_bInitialized; }
    bool IsHovered() const { return m_bHovered; }
    bool IsPressed() const { return m_bPressed; }
    const YStr& GetNoticeText() const { return m_sText; }
    const Vec3& GetPosition() const { return m_vPosition; }
    const std::vector<Weve::STextFloatImage>& GetPictures() const { return m_axImages; }

    // The window text of a record: the icon (looked up in the picture table
    // by bitmap, else added under a new unique name), a line feed, then the
    // prefix and the message.
    static YStr BuildWindowText(const ZEM::CNewsTickerData& p_krData, std::vector<Weve::STextFloatImage>& p_rxTable);

    Weve::CCallbackMember m_xOnActivateNewtickerLink;

private:
    // The procedure's answer; true without one.
    bool OnClick();
    void SetMouseState(bool p_bHovered, bool p_bPressed);

    std::vector<Weve::STextFloatImage> m_axImages;
    YStr m_sText;
    Vec3 m_vPosition;
    bool m_bInitialized = false;
    bool m_bHovered = false;
    bool m_bPressed = false;
};

}  // namespace cln
