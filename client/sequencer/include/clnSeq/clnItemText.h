#pragma once
// A text item shows a text on the mode's desktop while the sequence runs
// through it: still at a place or scrolling across the screen. Positions
// are stored in desktop pixels and read against a 1024 x 768 frame.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yRect.h"
#include "yem/yStr.h"

#include <cstdint>

class CItemTextWnd;

class CItemText : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    // Nothing is written to it yet.
    static constexpr const char* kpkChannel = "Zem.Client.ItemText";
    static constexpr const char* kpkShowKey = "Game/GraphicOptions/ShowSequenceSubTitles";
    static constexpr int32_t kiFrameWidth = 1024;
    static constexpr int32_t kiFrameHeight = 768;
    enum EScroll : int32_t
    {
        kiStill = 0,
        kiBottomTop,
        kiTopBottom,
        kiLeftRight,
        kiRightLeft,
    };
    enum EAlign : int32_t
    {
        kiLeft = 0,
        kiCenter,
        kiRight,
    };

    // The window joins the current mode's desktop, hidden.
    CItemText();
    ~CItemText() override;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::Text; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // The text window is draggable while the item has an editor window.
    void SetCtrl(cln::ISeqItemWindow* p_pxWindow) override;
    // Shows the window, unless the game mode's option hides texts.
    void Start(CSequence& p_rxSequence) override;
    void Update(CSequence& p_rxSequence, float p_fTime) override;
    void End(CSequence& p_rxSequence) override;
    void Reset() override;
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    void SetText(const YStr& p_krText);
    void SetFont(const YStr& p_krFace, int32_t p_iSize, int32_t p_iWeight);
    void SetAlignment(int32_t p_iAlign);
    // Desktop pixels; the window moves there.
    void SetPosition(int32_t p_iX, int32_t p_iY);
    void SetScrollMode(int32_t p_iMode) { m_iScroll = p_iMode; }
    const YStr& GetText() const { return m_sText; }
    const YStr& GetFontFace() const { return m_sFontFace; }
    int32_t GetFontSize() const { return m_iFontSize; }
    int32_t GetFontWeight() const { return m_iFontWeight; }
    int32_t GetAlignment() const { return m_iAlign; }
    int32_t GetScrollMode() const { return m_iScroll; }
    int32_t GetPosX() const { return m_iPosX; }
    int32_t GetPosY() const { return m_iPosY; }
    // Null once the desktop took it with it.
    CItemTextWnd* GetWindow() const { return m_pxWindow; }

    // Where the window of the size stands at progress p (a share of the
    // length, not held to 1) on a desktop of the size.
    YPnt PlaceAt(double p_fProgress, const YPnt& p_krDesktop, const YPnt& p_krWindow) const;

    // The text window's calls: it was dragged there, and it is gone.
    void OnWindowDragged(int32_t p_iX, int32_t p_iY);
    void OnWindowGone() { m_pxWindow = nullptr; }

private:
    void ApplyFont();
    void AfterPlace() const;

    CItemTextWnd* m_pxWindow = nullptr;
    YStr m_sFontFace{"Courier New"};
    int32_t m_iFontSize = 24;
    int32_t m_iFontWeight = 5;
    int32_t m_iScroll = kiStill;
    int32_t m_iAlign = kiCenter;
    YStr m_sText{"TEXT"};
    int32_t m_iPosX = 0;
    int32_t m_iPosY = 0;
};

// Row 2 the text, 4-6 font face, size and alignment, 8 the scroll mode,
// 9 and 10 the position; 3 and 7 separators.
class CItemPropCtrlText : public CItemPropCtrl
{
public:
    CItemPropCtrlText(cln::ISeqItemWindow* p_pxWindow, CItemText& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxText(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 9; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemText& m_rxText;
};

namespace cln {

// "Still" for 0 and any number outside the table.
const char* SeqTextScrollName(int32_t p_iMode);
// Any unknown text is Still.
int32_t SeqTextScrollOf(const YStr& p_krName);

}  // namespace cln
