/*
 * Adds a state number and a caption label to the push-button behaviour of CBasicButton. Callers
 * read the state through the getters; derived classes can override OnStateChange, and scripts can
 * assign m_xOnStateChange.
 */
#pragma once
// The check box: a box and a caption beside it that step through
// unchecked, checked and (tri-state) a third state on every click.
#include "wefa/wefaButton.h"

#include <cstdint>

namespace Weve {

class CCheckBox : public CBasicButton
{
public:
    // The values run 0, 1, 2 but are stored and passed as plain int32_t, so the compiler does not
    // stop a number outside them.
    enum EState : int32_t
    {
        ST_Unchecked,
        ST_Checked,
        ST_Third
    };

    CCheckBox();
    CCheckBox(const YPnt& p_krPos, bool p_bTristate, const YStr& p_krText);
    CCheckBox(const YPnt& p_krPos, bool p_bTristate, const CBitmapPtr& p_krBitmap);
    ~CCheckBox() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnResize() override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override;
    bool OnClick() override;
    bool DoOnClick() override;
    virtual bool OnStateChange() { return true; }
    virtual bool FireOnStateChange();

    int32_t SetChecked(int32_t p_iState);
    int32_t NextState();
    void SetTristate(bool p_bOn);
    int32_t GetChecked() const { return m_iState; }
    bool GetTristate() const { return m_bTristate; }
    // True for ST_Checked alone: the third state (2) gives false just like unchecked (0), so
    // tri-state callers need GetChecked to tell them apart.
    bool GetCheckMark() const { return m_iState == ST_Checked; }
    void SetText(const YStr& p_krText) override;
    const YStr& GetCaption() const { return m_xCaption.GetText(); }
    CStaticCtrl* GetStaticCtrl() { return &m_xCaption; }
    YPnt GetBoxSize() const { return YPnt(m_iBoxWidth, m_iBoxHeight); }

    CCallbackMember m_xOnStateChange;

private:
    void Build();
    bool SetStateAttrib(const YStr& p_krValue);

    CStaticCtrl m_xCaption;
    int32_t m_iState = ST_Unchecked;
    bool m_bTristate = false;
    // Until a size is stored here, GetBoxSize gives (0, 0).
    int32_t m_iBoxWidth = 0;
    int32_t m_iBoxHeight = 0;
};

}  // namespace Weve
