/*
 * Adds a selected flag and a caption control to CBasicButton. The flag is private: outside code
 * goes through SetSelected and GetSelected, and a change can be answered by overriding OnChange or
 * through m_xOnChange.
 */
#pragma once
// The radio button: a round mark and a caption. Selecting one deselects
// every other radio button with the same parent window.
#include "wefa/wefaButton.h"

#include <cstdint>

namespace Weve {

class CRadioButton : public CBasicButton
{
public:
    CRadioButton();
    CRadioButton(const YPnt& p_krPos, const YStr& p_krText);
    ~CRadioButton() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    void AutoSize(bool p_bMayShrink) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override;
    bool OnClick() override;
    virtual bool OnChange() { return true; }
    virtual bool FireOnChange();

    bool SetSelected(bool p_bSelected);
    bool GetSelected() const { return m_bSelected; }
    void SetText(const YStr& p_krText) override;
    const YStr& GetCaption() const { return m_xCaption.GetText(); }
    // Points into the button itself, so it ends with the button and must not be deleted by the
    // caller.
    CStaticCtrl* GetStaticCtrl() { return &m_xCaption; }
    YPnt GetMarkSize() const { return YPnt(m_iMarkWidth, m_iMarkHeight); }

    CCallbackMember m_xOnChange;

private:
    void Build();

    // Held by value, which needs the full definition of CStaticCtrl; that has to arrive through
    // wefaButton.h, the one toolkit header included here.
    CStaticCtrl m_xCaption;
    bool m_bSelected = false;
    int32_t m_iMarkWidth = 0;
    int32_t m_iMarkHeight = 0;
};

}  // namespace Weve
