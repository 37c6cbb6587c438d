#pragma once
// The frame of a spin control: an edit field with two arrow buttons,
// stacked at the right (style 0) or at both ends. The buttons and the UP
// and DOWN keys step up and down, which the plain control leaves empty;
// the number and text spin controls fill the steps in.
#include "wefa/wefaButton.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaWindow.h"

#include <cstdint>

namespace Weve {

// An arrow button of a spin control; the direction is BT_UpArrow .. BT_RightArrow.
class CSpinButton : public CBasicButton
{
public:
    explicit CSpinButton(int32_t p_iDirection);
    void Paint(CPaintContext& p_rxContext) override;
    bool DoOnClick() override;
    YStr GetClassDescription() const override { return "CSpinButton"; }
    void SetDirection(int32_t p_iDirection) { m_iDirection = p_iDirection; }
    int32_t GetDirection() const { return m_iDirection; }

private:
    int32_t m_iDirection;
};

class CSpinCtrl : public CWindow
{
public:
    // The script class's OnChange, which m_xOnChange binds to.
    static constexpr int32_t kiSlotOnChange = 131;
    static constexpr int32_t kiKeyUp = 273;
    static constexpr int32_t kiKeyDown = 275;

    CSpinCtrl();
    explicit CSpinCtrl(const YPnt& p_krPos);
    ~CSpinCtrl() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    // The height follows the buttons: the insets and one button height, two
    // for style 0; the height asked for is ignored.
    void SetSize(int32_t p_iWidth, int32_t p_iHeight) override;
    bool OnActivate() override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CSpinCtrl"; }
    virtual bool OnChange() { return true; }
    virtual bool OnCtrlKey(int32_t p_iKey);
    virtual void StepUp() {}
    virtual void StepDown() {}
    virtual bool FireOnChange();

    void SetStyle(int32_t p_iStyle);
    int32_t GetStyle() const { return m_iStyle; }
    void SetEditable(bool p_bEditable) { m_xEdit.SetReadOnly(!p_bEditable); }
    CEdit& GetEdit() { return m_xEdit; }
    const CEdit& GetEdit() const { return m_xEdit; }
    // 0 the first button (up or right), 1 the second (down or left).
    CSpinButton& GetButton(int32_t p_iIndex) { return p_iIndex == 0 ? m_xFirst : m_xSecond; }

    CCallbackMember m_xOnChange;

private:
    void Build();

    int32_t m_iStyle = 0;
    int32_t m_iButtonWidth = 0;
    int32_t m_iButtonHeight = 0;
    CSpinButton m_xFirst{BT_UpArrow};
    CSpinButton m_xSecond{BT_DownArrow};
    CEdit m_xEdit;
};

// Only the skin's text-box frame over the whole window, disabled while the
// window or a parent is: the look of the spin controls and the drop list.
void PaintTextBoxFrame(const CWindow& p_krWindow, CPaintContext& p_rxContext);

}  // namespace Weve
