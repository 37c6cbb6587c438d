#pragma once
// Push buttons: CBasicButton is the behaviour (mouse and space key, click
// tolerance, auto-repeat, events, sounds, default roles), CButton adds the
// look (skin frame, caption label, state bitmaps, named frames).
#include "wefa/wefaCallback.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaUISound.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindow.h"

#include <cstdint>

namespace Weve {

// The default-button operations of a frame window: Return presses the OK
// button, Escape the cancel button.
class IDefaultButtonHost
{
public:
    virtual ~IDefaultButtonHost() = default;
    virtual void SetDefaultOkButton(CWindowHandle p_iButton) = 0;
    virtual void SetDefaultCancelButton(CWindowHandle p_iButton) = 0;
};

class CBasicButton : public CWindow
{
public:
    static constexpr int32_t kiClickTolerance = 10;
    static constexpr int32_t kiRepeatFirstMs = 350;
    static constexpr int32_t kiRepeatStartMs = 100;
    static constexpr int32_t kiRepeatFastestMs = 30;
    static constexpr int32_t kiSpaceKey = 32;

    CBasicButton() = default;
    ~CBasicButton() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool OnDeactivate() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext&) override {}
    YStr GetClassDescription() const override { return "CBasicButton"; }

    virtual bool OnClick() { return true; }
    virtual bool OnRightClick() { return true; }
    virtual bool OnDoubleClick() { return true; }
    virtual bool OnButtonDown() { return true; }
    virtual bool OnMouseEnter() { return true; }
    virtual bool OnMouseLeave() { return true; }
    virtual bool DoOnClick();
    virtual bool SetSoundDisabled(bool p_bDisabled);
    virtual bool GetSoundDisabled() const { return !m_bSoundsOn; }
    virtual bool SetSound(const YStr& p_krName);
    virtual bool SetSoundFailed(const YStr& p_krName);
    virtual YStr GetSoundName() const;
    virtual bool OnLButtonDown(const YPnt& p_krPos);
    virtual bool OnLButtonUp(const YPnt& p_krPos);
    virtual bool OnMouseMove(const YPnt& p_krPos);
    virtual bool FireOnRightClick();
    virtual bool FireOnDoubleClick();
    virtual bool FireOnButtonDown();
    virtual bool FireOnMouseEnter();
    virtual bool FireOnMouseLeave();
    virtual void SetPressed(bool p_bPressed) { m_bPressed = p_bPressed; }

    void SetToDefaultButtonOk();
    void SetToDefaultButtonCancel();
    void SetMouseAutoRepeat(bool p_bOn) { m_bAutoRepeat = p_bOn; }
    bool GetMouseAutoRepeat() const { return m_bAutoRepeat; }
    void SetIgnoreDoubleClick(bool p_bOn) { m_bIgnoreDoubleClick = p_bOn; }
    bool GetIgnoreDoubleClick() const { return m_bIgnoreDoubleClick; }
    void SetSpaceAvailable(bool p_bOn) { m_bSpaceAvailable = p_bOn; }
    bool GetSpaceAvailable() const { return m_bSpaceAvailable; }
    bool GetPressed() const { return m_bPressed; }
    bool IsMouseCaptured() const { return m_bMouseCaptured; }

    // The script members, in their order.
    CCallbackMember m_xOnClick;
    CCallbackMember m_xOnRightClick;
    CCallbackMember m_xOnDoubleClick;
    CCallbackMember m_xOnButtonDown;
    CCallbackMember m_xOnMouseEnter;
    CCallbackMember m_xOnMouseLeave;

protected:
    bool PlayClickSound();
    void PlayFailSound();
    // Runs the click; false when a handler deleted this button, which must
    // then not be touched.
    bool ClickKeepsWindow();

private:
    bool LoadSound(const YStr& p_krName, CUISoundPtr& po_rxSound);
    IDefaultButtonHost* FindDefaultHost();
    void StartRepeat();
    void StopRepeat();
    bool OnRepeatTimer();
    bool OnSpaceDown();
    bool OnSpaceUp();

    CUISoundPtr m_xClickSound;
    CUISoundPtr m_xFailSound;
    YStr m_sClickSound;
    bool m_bSoundsOn = false;
    bool m_bMouseCaptured = false;
    bool m_bSpaceHeld = false;
    bool m_bPressed = false;
    int32_t m_iRepeatTimer = 0;
    bool m_bAutoRepeat = false;
    int32_t m_iRepeatInterval = kiRepeatStartMs;
    bool m_bIgnoreDoubleClick = false;
    bool m_bSpaceAvailable = true;
};

class CButton : public CBasicButton
{
public:
    static constexpr const char* kpkClickSound = "05_ui/ui_click_success.wav";
    static constexpr const char* kpkFailSound = "05_ui/ui_click_fail.wav";

    CButton();
    CButton(const YPnt& p_krPos, const YStr& p_krText);
    ~CButton() override;

    void AutoSize(bool p_bMayShrink) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnDeactivate() override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override;
    bool DoOnClick() override;
    void SetPressed(bool p_bPressed) override;
    virtual void SetBitmapAutoSize(bool p_bOn);
    virtual bool GetBitmapAutoSize() const { return m_bBitmapAutoSize; }
    virtual void UpdateBitmap();

    void SetCaption(const YStr& p_krText);
    const YStr& GetCaption() const { return m_xCaption.GetText(); }
    void SetBitmap(const CBitmapPtr& p_krNormal);
    void SetBitmap(const CBitmapPtr& p_krNormal, const CBitmapPtr& p_krDown, const CBitmapPtr& p_krHovered,
                   const CBitmapPtr& p_krDisabled);
    void SetBitmap(const YStr& p_krNormal);
    void SetBitmap(const YStr& p_krNormal, const YStr& p_krDown, const YStr& p_krHovered, const YStr& p_krDisabled);
    void SetFrameType(const YStr& p_krNormal, const YStr& p_krHovered, const YStr& p_krDown);
    void SetFontByInt(int32_t p_iFont);
    int32_t GetFont() const { return m_iFont; }
    void SetBitmapUpdateOnHover(bool p_bOn) { m_bUpdateOnHover = p_bOn; }
    bool GetBitmapUpdateOnHover() const { return m_bUpdateOnHover; }
    void SetToggleBitmap(bool p_bOn);
    bool GetToggleBitmap() const { return m_bToggleBitmap; }
    bool GetHovered() const { return m_bHovered; }
    YPnt GetPressedOffset() const { return m_xPressedOffset; }
    int32_t GetBitmapWidth() const { return m_axBitmaps[0].IsNotNull() ? m_axBitmaps[0]->GetWidth() : 0; }
    int32_t GetBitmapHeight() const { return m_axBitmaps[0].IsNotNull() ? m_axBitmaps[0]->GetHeight() : 0; }

    // Caption pass-through.
    void SetWefaAlpha(bool p_bOn) { m_xCaption.SetWefaAlpha(p_bOn); }
    void SetTextAlign(int32_t p_iAlign) { m_xCaption.SetTextAlign(p_iAlign); }
    void SetTextColor(const YColor& p_krColor) { m_xCaption.SetTextColor(p_krColor); }
    void SetTextIndent(int32_t p_iIndent) { m_xCaption.SetTextIndent(p_iIndent); }
    int32_t GetTextAlign() const { return m_xCaption.GetTextAlign(); }
    int32_t GetTextIndent() const { return m_xCaption.GetTextIndent(); }
    CStaticCtrl* GetStaticCtrl() { return &m_xCaption; }
    CStaticCtrlEx* GetFrameLabel() const;

protected:
    // The state bitmap and caption place, shown down when asked.
    void ShowStateBitmap(bool p_bDown);

private:
    enum EState : int32_t
    {
        ST_Normal,
        ST_Down,
        ST_Hovered,
        ST_Disabled,
        ST_Count
    };

    void Build(const YStr& p_krText);
    bool StoreBitmap(int32_t p_iState, const CBitmapPtr& p_krBitmap);
    bool LoadBitmap(int32_t p_iState, const YStr& p_krName);
    void BitmapsChanged();
    void PlaceCaption(const CBitmapPtr& p_krBitmap, bool p_bPressedOffset);

    CStaticCtrl m_xCaption;
    CWindowHandle m_iFrameLabel = 0;
    YStr m_asFrameNames[3];
    bool m_bFrameLabels = false;
    bool m_bBitmapAutoSize = true;
    YPnt m_xPressedOffset{0, 0};
    YPnt m_xCaptionPos{0, 0};
    bool m_bHovered = false;
    bool m_bUpdateOnHover = true;
    bool m_bToggleBitmap = false;
    int32_t m_iFont = FONT_Button;
    CBitmapPtr m_axBitmaps[ST_Count];
};

// Sends the message at once to every child of the parent but the sender,
// in child order. Each sibling is looked up by handle when its turn comes,
// so a handler that deletes or adds windows neither makes the walk skip a
// live sibling nor reach a deleted one.
void SendToSiblings(CWindowHandle p_iParent, CWindowHandle p_iSender, const CEvtClass& p_krId);

// The caption label of a control with a mark (check box, radio button): a
// see-through child whose clicks belong to the control, placed 1.5 mark
// widths from the left and centred in the control's height.
void AddMarkCaption(CWindow& p_rxControl, CStaticCtrl& p_rxCaption);
void PlaceMarkCaption(CStaticCtrl& p_rxCaption, int32_t p_iMarkWidth, int32_t p_iHeight);

}  // namespace Weve
