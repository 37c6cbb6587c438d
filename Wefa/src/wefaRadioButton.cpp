// The radio button: selection within the parent, events, attributes,
// layout and painting.
#include "wefa/wefaRadioButton.h"
#include "wefa/wefaButton.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"

#include <algorithm>
#include <cstdint>

namespace Weve {

// Leaves the position and caption text at their defaults; both constructors share Build for the
// rest.
CRadioButton::CRadioButton()
{
    Build();
}

CRadioButton::CRadioButton(const YPnt& p_krPos, const YStr& p_krText)
{
    Build();
    SetPos(p_krPos);
    m_xCaption.SetText(p_krText);
}

// The caption is a member object that is hooked in here as a child window, so the destructor has
// to take it out again.
void CRadioButton::Build()
{
    AddMarkCaption(*this, m_xCaption);
    SetTabStop(true);
    SetSound(CButton::kpkClickSound);
    SetSoundFailed(CButton::kpkFailSound);
}

CRadioButton::~CRadioButton()
{
    // Members are destroyed before the base class destructor runs, so the caption must leave the
    // child list while it still exists.
    RemoveChild(m_xCaption.GetHandle());
}

void CRadioButton::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CBasicButton::AttachScriptObject(p_pxObject);
    // Binds the script's OnChange, which FireOnChange later hands to FireControlEvent.
    m_xOnChange.Bind(p_pxObject, "OnChange");
}

YStr CRadioButton::GetClassDescription() const
{
    return YStr("CRadioButton Label = ") + GetCaption();
}

// Selecting a button clears its siblings through sRBtnClr; clearing one tells no sibling, so the
// messages do not go round in circles.
bool CRadioButton::SetSelected(bool p_bSelected)
{
    // Without a change there is no event and no repaint, so a clear message that reaches an
    // unselected button has no effect.
    if (p_bSelected == m_bSelected) {
        return m_bSelected;
    }
    // The flag changes before the siblings hear of it, so a handler that calls SetSelected(true)
    // again returns at the test above.
    m_bSelected = p_bSelected;
    PostControlEvent(*this, UIMsg::sRBtnChn);
    // The handle is copied to a local because it is needed after the siblings' handlers have run,
    // when this object may be gone.
    const CWindowHandle iSelf = GetHandle();
    if (p_bSelected && GetParentHandle() != 0) {
        SendToSiblings(GetParentHandle(), iSelf, UIMsg::sRBtnClr);
        // A sibling's handler may have deleted this button.
        if (CWindowMgr::Get().GetWindow(iSelf) != this) {
            // The parameter is returned because m_bSelected would be read from a deleted object.
            return p_bSelected;
        }
    }
    InvalidateWindow();
    return m_bSelected;
}

// SetSelected does not call this itself: a selection made through SetAttrib posts sRBtnChn but
// does not come through here.
bool CRadioButton::FireOnChange()
{
    return FireControlEvent(*this, UIMsg::sRBtnChn, m_xOnChange, [this] { return OnChange(); });
}

bool CRadioButton::OnClick()
{
    // A click on the selected button counts as handled but leaves it selected, with no sound and
    // no change event; it is cleared by a sibling's message or by SetSelected(false).
    if (m_bSelected) {
        return true;
    }
    PlayClickSound();
    const CWindowHandle iSelf = GetHandle();
    SetSelected(true);
    // SetSelected can end with this button deleted, so the handle is looked up again before the
    // object is used.
    if (CWindowMgr::Get().GetWindow(iSelf) == this) {
        FireOnChange();
    }
    return true;
}

bool CRadioButton::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // Sent by the SetSelected of a sibling that has just been selected.
    if (p_krMsg && p_krMsg->HasTag(UIMsg::sRBtnClr)) {
        SetSelected(false);
        return true;
    }
    return CBasicButton::DispatchMessage(p_krMsg);
}

void CRadioButton::SetText(const YStr& p_krText)
{
    m_xCaption.SetText(p_krText);
    // The caption has to be placed beside the mark again after its text changes.
    OnResize();
}

bool CRadioButton::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "caption") {
        SetText(p_krValue);
    } else if (p_krKey == "selected") {
        // A nonzero number selects: "5" selects the button and GetAttrib then answers "1".
        SetSelected(YTextToInt32(p_krValue.c_str()) != 0);
    } else if (p_krKey == "sound") {
        SetSound(p_krValue);
    } else if (p_krKey == "soundfail") {
        SetSoundFailed(p_krValue);
    } else {
        return CBasicButton::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

// The two sound keys that SetAttrib takes are not answered here and go on to the base class.
bool CRadioButton::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "caption") {
        po_rsValue = GetCaption();
        return true;
    }
    if (p_krKey == "selected") {
        po_rsValue = m_bSelected ? "1" : "0";
        return true;
    }
    return CBasicButton::GetAttrib(p_krKey, po_rsValue);
}

bool CRadioButton::UpdateVisualization()
{
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    // Without a device or skin the mark keeps its last measures and the minimum size stays as it
    // was.
    if (pxSkin != nullptr) {
        // The caption is sized first because its height enters the minimum below: a mark 13 high
        // with a caption 16 high gives 16.
        m_xCaption.AutoSize(true);
        m_iMarkWidth = pxSkin->GetMetrics()[VM_RadioWidth];
        m_iMarkHeight = pxSkin->GetMetrics()[VM_RadioHeight];
        SetMinSize(YPnt(0, std::max(m_iMarkHeight, m_xCaption.GetHeight())));
    }
    // Runs after the mark's width is read, since the caption is placed by that width.
    OnResize();
    return CBasicButton::UpdateVisualization();
}

void CRadioButton::AutoSize(bool p_bMayShrink)
{
    if (GetDevice() == nullptr) {
        return;
    }
    m_xCaption.AutoSize(true);
    // Room for the caption and two mark widths, summed in 64 bits: a caption of 80 and a mark of
    // 13 give 106. The next line holds the sum at the int32 limit.
    const int64_t iWidth = static_cast<int64_t>(m_xCaption.GetWidth()) + 2 * static_cast<int64_t>(m_iMarkWidth);
    const YPnt xSize(static_cast<int32_t>(std::min<int64_t>(iWidth, INT32_MAX)), GetHeight());
    if (p_bMayShrink) {
        SetSize(xSize.x, xSize.y);
    } else {
        AssureMinSize(xSize);
    }
}

bool CRadioButton::OnResize()
{
    PlaceMarkCaption(m_xCaption, m_iMarkWidth, GetHeight());
    return true;
}

void CRadioButton::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    // With no skin the background is left out too.
    if (pxSkin == nullptr) {
        return;
    }
    if (!IsSeeThrough()) {
        pxSkin->FillBackground(p_rxContext, YRct(0, 0, GetWidth(), GetHeight()), BG_Normal);
    }
    // The mark is centred vertically: height 20 and mark height 14 put it at y = 3. The last
    // argument is 1 for a disabled button.
    pxSkin->DrawRadioButton(p_rxContext, YPnt(0, (GetHeight() - m_iMarkHeight) / 2), m_bSelected, GetPressed(),
                            IsEnabled() ? 0 : 1);
}

}  // namespace Weve
