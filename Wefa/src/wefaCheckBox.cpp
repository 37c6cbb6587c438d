// The check box: states, events, attributes, layout and painting.
#include "wefa/wefaCheckBox.h"
#include "wefa/wefaButton.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"

#include <algorithm>

namespace Weve {

CCheckBox::CCheckBox()
{
    Build();
    SetSound(CButton::kpkClickSound);
    SetSoundFailed(CButton::kpkFailSound);
}

CCheckBox::CCheckBox(const YPnt& p_krPos, bool p_bTristate, const YStr& p_krText) : m_bTristate(p_bTristate)
{
    Build();
    SetPos(p_krPos);
    m_xCaption.SetText(p_krText);
}

CCheckBox::CCheckBox(const YPnt& p_krPos, bool p_bTristate, const CBitmapPtr& p_krBitmap) : m_bTristate(p_bTristate)
{
    Build();
    SetPos(p_krPos);
    m_xCaption.SetBitmap(p_krBitmap);
}

// The part shared by the constructors. The caption must become a child before a position or text
// is set on top of it.
void CCheckBox::Build()
{
    AddMarkCaption(*this, m_xCaption);
    SetTabStop(true);
    SetFrame(true);
}

CCheckBox::~CCheckBox()
{
    // The caption is a member and not a heap object, so it is taken out of the child list before
    // its own destructor runs.
    RemoveChild(m_xCaption.GetHandle());
}

void CCheckBox::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CBasicButton::AttachScriptObject(p_pxObject);
    m_xOnStateChange.Bind(p_pxObject, "OnStateChange");
}

YStr CCheckBox::GetClassDescription() const
{
    return YStr("CCheckBox Label = ") + GetCaption();
}

// Hands FireControlEvent the three ways of announcing a change: the message, the bound script
// method and the native handler as a lambda.
bool CCheckBox::FireOnStateChange()
{
    return FireControlEvent(*this, UIMsg::sCkBxChn, m_xOnStateChange, [this] { return OnStateChange(); });
}

bool CCheckBox::OnClick()
{
    NextState();
    return true;
}

// The click sound is started before the base class handles the click and, with it, any change of
// state.
bool CCheckBox::DoOnClick()
{
    PlayClickSound();
    return CBasicButton::DoOnClick();
}

// Without tristate a request for the third state becomes checked. Setting the state it already has
// fires nothing. The new value is stored before the event, so a handler sees it and may set it
// again without a second event. The answer is read afterwards and includes a change made by the
// handler.
int32_t CCheckBox::SetChecked(int32_t p_iState)
{
    const int32_t iState = !m_bTristate && p_iState == ST_Third ? ST_Checked : p_iState;
    if (iState != m_iState) {
        m_iState = iState;
        FireOnStateChange();
        InvalidateWindow();
    }
    return m_iState;
}

// Steps from unchecked to checked, then to the third state if tristate is on, and back to
// unchecked. A value outside these also ends at unchecked. Each path changes the state, so the
// event needs no comparison first.
int32_t CCheckBox::NextState()
{
    if (m_iState == ST_Unchecked) {
        m_iState = ST_Checked;
    } else if (m_iState == ST_Checked && m_bTristate) {
        m_iState = ST_Third;
    } else {
        m_iState = ST_Unchecked;
    }
    FireOnStateChange();
    InvalidateWindow();
    return m_iState;
}

// Turning tristate off moves a box in the third state to unchecked, whereas SetChecked turns a
// request for that state into checked.
void CCheckBox::SetTristate(bool p_bOn)
{
    m_bTristate = p_bOn;
    if (!p_bOn && m_iState == ST_Third) {
        m_iState = ST_Unchecked;
        FireOnStateChange();
    }
}

void CCheckBox::SetText(const YStr& p_krText)
{
    m_xCaption.SetText(p_krText);
    // The new text can change the caption's extent, so it is placed again beside the box.
    OnResize();
}

// What "default" means depends on m_bTristate at this moment: the third state with it, checked
// without it. A resource that wants the third state therefore has to give "tristate" before
// "state".
bool CCheckBox::SetStateAttrib(const YStr& p_krValue)
{
    int32_t iState = -1;
    if (p_krValue == "checked") {
        iState = ST_Checked;
    } else if (p_krValue == "unchecked") {
        iState = ST_Unchecked;
    } else if (p_krValue == "default") {
        iState = m_bTristate ? ST_Third : ST_Checked;
    } else {
        // Any other word goes to the base class under the same key, and its answer decides whether
        // the attribute counts as handled.
        return CBasicButton::SetAttrib("state", p_krValue);
    }
    if (iState != m_iState) {
        m_iState = iState;
        FireOnStateChange();
        InvalidateWindow();
    }
    return true;
}

bool CCheckBox::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "state") {
        return SetStateAttrib(p_krValue);
    }
    if (p_krKey == "sound") {
        SetSound(p_krValue);
    } else if (p_krKey == "soundfail") {
        SetSoundFailed(p_krValue);
    } else if (p_krKey == "tristate") {
        SetTristate(ControlAttribBool(p_krValue));
    } else if (p_krKey == "caption") {
        SetText(p_krValue);
    } else {
        return CBasicButton::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CCheckBox::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    // Indexed by the state value, so the order must match ST_Unchecked, ST_Checked and ST_Third.
    // The words are those SetStateAttrib reads.
    static const char* const s_apkStates[] = {"unchecked", "checked", "default"};
    if (p_krKey == "state") {
        // SetChecked stores values outside the three states unchanged, so the range is tested
        // before the table is indexed. Such a state reads as "invalid" and the answer is false.
        const bool bKnown = m_iState >= ST_Unchecked && m_iState <= ST_Third;
        po_rsValue = bKnown ? s_apkStates[m_iState] : "invalid";
        return bKnown;
    }
    if (p_krKey == "tristate") {
        po_rsValue = m_bTristate ? "1" : "0";
        return true;
    }
    if (p_krKey == "caption") {
        po_rsValue = GetCaption();
        return true;
    }
    return CBasicButton::GetAttrib(p_krKey, po_rsValue);
}

bool CCheckBox::UpdateVisualization()
{
    CWindow::UpdateVisualization();
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin != nullptr) {
        // The caption is measured first, because its height goes into the minimum below. A box 16
        // high beside a caption 20 high gives a minimum height of 20.
        m_xCaption.AutoSize(true);
        m_iBoxWidth = pxSkin->GetMetrics()[VM_CheckBoxWidth];
        m_iBoxHeight = pxSkin->GetMetrics()[VM_CheckBoxHeight];
        SetMinSize(YPnt(0, std::max(m_iBoxHeight, m_xCaption.GetHeight())));
    }
    // Also runs without a skin, placing the caption with the box width held so far.
    OnResize();
    return true;
}

bool CCheckBox::OnResize()
{
    PlaceMarkCaption(m_xCaption, m_iBoxWidth, GetHeight());
    return true;
}

void CCheckBox::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    if (!IsSeeThrough()) {
        pxSkin->FillBackground(p_rxContext, YRct(0, 0, GetWidth(), GetHeight()), BG_Normal);
    }
    // A state outside the known three is drawn as unchecked, while m_iState itself stays as it is.
    const int32_t iShown = m_iState >= ST_Unchecked && m_iState <= ST_Third ? m_iState : ST_Unchecked;
    // The box is centred in the height: 24 high with a box of 16 puts it at 4.
    pxSkin->DrawCheckBox(p_rxContext, YPnt(0, (GetHeight() - m_iBoxHeight) / 2), iShown, !IsEnabled(),
                         GetPressed() ? 1 : 0);
}

}  // namespace Weve
