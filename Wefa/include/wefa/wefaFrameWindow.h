/*
 * Extends the resizable frame into a dialog whose look and behaviour follow from one word of style
 * flags. The caption buttons share an array of rectangles and one byte of mouse state, both
 * indexed by ECaptionButton. The mouse handlers override those of CFrame, so a press may concern a
 * caption button or a window move as well as a border resize. Closing, settings and the close
 * callback are virtual steps, which lets a derived dialog put its own in their place.
 */
#pragma once
// The toolkit's dialog window: a frame with a caption bar, caption buttons
// (minimize, maximize, close), moving by the caption, default OK and cancel
// buttons for RETURN and ESC, and its position and size kept in the window
// settings under a unique name.
#include "wefa/wefaButton.h"
#include "wefa/wefaCallback.h"
#include "wefa/wefaFrame.h"

#include <cstdint>

namespace Weve {

class CFrameWindow : public CFrame, public IDefaultButtonHost
{
public:
    // clang-format off
    enum EStyle : int32_t
    {
        WS_Caption     = 1,
        WS_Resize      = 2,
        WS_CloseButton = 4,
        WS_MinButton   = 8,
        WS_MaxButton   = 16,
        WS_FixedPos    = 32,
        WS_Border      = 64,
        // The first five flags together: 1 + 2 + 4 + 8 + 16 = 31. WS_FixedPos and WS_Border are
        // not part of it and have to be added explicitly.
        WS_Default     = 31
    };
    enum ECaptionButton : int32_t
    {
        CB_Minimize,
        CB_Maximize,
        CB_Close,
        // Sizes m_axButtons. The values before it are array indices and also pick the bit pair in
        // m_iButtonFlags, so they must stay consecutive from 0.
        CB_Count
    };
    // clang-format on
    static constexpr int32_t kiMinWidth = 150;

    CFrameWindow();
    CFrameWindow(const YPnt& p_krPos, int32_t p_iStyle, const YStr& p_krText);
    ~CFrameWindow() override = default;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    bool OnResize() override;
    void Delete() override;
    bool IsFrameWindow() const override { return true; }
    // CFrame claims just its border band, which would leave the caption and the inside of the
    // dialog unreachable for the mouse. This goes past it to the plain window test.
    CWindow* HitTest(const YPnt& p_krAbs) override { return CWindow::HitTest(p_krAbs); }
    void Paint(CPaintContext& p_rxContext) override;
    bool OnControlKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool UpdateVisualization() override;
    bool OnLButtonDown(const YPnt& p_krAbs) override;
    bool OnLButtonUp(const YPnt& p_krAbs) override;
    bool OnMouseMove(const YPnt& p_krAbs) override;
    virtual bool Minimize();
    virtual bool Maximize();
    virtual bool RestoreSize();
    // The native default destroys the window.
    virtual void OnClose();
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual void FireOnClose();

    // Part of IDefaultButtonHost, so a button can be registered without its caller knowing the
    // dialog class. The dialog keeps the handle, not a pointer.
    void SetDefaultOkButton(CWindowHandle p_iButton) override { m_iDefaultOk = p_iButton; }
    void SetDefaultCancelButton(CWindowHandle p_iButton) override { m_iDefaultCancel = p_iButton; }
    CWindowHandle GetDefaultOkButton() const { return m_iDefaultOk; }
    CWindowHandle GetDefaultCancelButton() const { return m_iDefaultCancel; }
    // Accepted; what it should do is not settled, so it changes nothing.
    void SetDefButtonCancelClose(bool) {}
    void SetStyle(int32_t p_iStyle);
    int32_t GetStyle() const { return m_iStyle; }
    // The caption has no storage of its own: it is the window text, so a change through SetText
    // shows up in GetCaption too.
    void SetCaption(const YStr& p_krText) { SetText(p_krText); }
    const YStr& GetCaption() const { return GetText(); }
    void SetUniqueSettingName(const YStr& p_krName);
    const YStr& GetUniqueSettingName() const { return m_sSettingName; }
    bool HasCaptionArea() const;
    YRct GetCaptionButtonRect(int32_t p_iButton) const;
    // Two bits per button, armed below pressed. For CB_Close (2) the shift is 4, so armed is 1 <<
    // 4 = 16 and pressed is 2 << 4 = 32. The index is not checked and must be a real button.
    bool IsButtonArmed(int32_t p_iButton) const { return (m_iButtonFlags & (1 << (2 * p_iButton))) != 0; }
    bool IsButtonPressed(int32_t p_iButton) const { return (m_iButtonFlags & (2 << (2 * p_iButton))) != 0; }
    bool IsMoving() const { return m_bMoving; }
    bool IsAtMinSize() const;
    bool IsAtMaxSize() const;

    CCallbackMember m_xOnClose;

private:
    void Build(int32_t p_iStyle);
    const CVisualization* Skin() const;
    void UpdateFrameWidths();
    void LayoutCaption();
    bool PressCaption(const YPnt& p_krLocal);
    void SetButtonPressed(int32_t p_iButton, bool p_bPressed);
    void ReleaseCaption();
    void TakeSize(const YPnt& p_krSize);
    static int32_t StyleFromText(const YStr& p_krText);
    static YStr StyleText(int32_t p_iStyle);

    YStr m_sSettingName;
    int32_t m_iStyle = WS_Default;
    bool m_bMoving = false;
    YPnt m_xGrab{0, 0};
    YRct m_axButtons[CB_Count];
    // Three buttons at two bits take six of the eight bits. A fourth would still fit, a fifth
    // would need a wider type.
    uint8_t m_iButtonFlags = 0;
    YPnt m_xRestorePos{0, 0};
    YPnt m_xRestoreSize{0, 0};
    CWindowHandle m_iDefaultOk = 0;
    CWindowHandle m_iDefaultCancel = 0;
};

}  // namespace Weve
