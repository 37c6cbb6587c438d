// The push button's look: caption label, state bitmaps, named frames.
#include "wefa/wefaButton.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"

#include <vector>

namespace Weve {

void AddMarkCaption(CWindow& p_rxControl, CStaticCtrl& p_rxCaption)
{
    p_rxControl.AddChild(&p_rxCaption);
    // The caption stands on the control's own background.
    p_rxCaption.SetBackgroundType(BT_None);
    p_rxCaption.SetTransparent(true);
    // The caption is left out of hit testing, so the mouse over the text meets the control itself.
    p_rxCaption.SetMsgHitTest(false);
}

// The caption starts one and a half mark widths from the left, so a mark 13 wide puts it at 19.
// AutoSize must come first, because the vertical centring uses the height it sets.
void PlaceMarkCaption(CStaticCtrl& p_rxCaption, int32_t p_iMarkWidth, int32_t p_iHeight)
{
    p_rxCaption.AutoSize(true);
    // Truncated toward zero.
    p_rxCaption.SetPos(static_cast<int32_t>(static_cast<int64_t>(p_iMarkWidth) * 3 / 2),
                       (p_iHeight - p_rxCaption.GetHeight()) / 2);
}

// Sends one message to the parent's other children; nothing is sent when the parent no longer
// exists.
void SendToSiblings(CWindowHandle p_iParent, CWindowHandle p_iSender, const CEvtClass& p_krId)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    const CWindow* pkParent = rxMgr.GetWindow(p_iParent);
    if (pkParent == nullptr) {
        return;
    }
    // Handles are collected before sending, because a handler may add, remove or destroy children
    // and so upset a loop over the live list.
    std::vector<CWindowHandle> aiSiblings;
    for (int32_t i = 0; i < pkParent->NumOwnChildren(); ++i) {
        aiSiblings.push_back(pkParent->GetOwnChildHandle(i));
    }
    const CEvtPointer xMsg = WefaMakeSenderMessage(p_krId, p_iSender, 0, 0);
    for (CWindowHandle iSibling : aiSiblings) {
        // Gone, or moved to another parent by an earlier handler: not a sibling now.
        const CWindow* pkSibling = rxMgr.GetWindow(iSibling);
        if (iSibling != p_iSender && pkSibling != nullptr && pkSibling->GetParentHandle() == p_iParent) {
            rxMgr.SendMessage(xMsg, iSibling);
        }
    }
}

CButton::CButton()
{
    Build("Button");
    m_xCaption.SetMsgHitTest(false);
    if (CStaticCtrlEx* pxFrame = GetFrameLabel(); pxFrame != nullptr) {
        pxFrame->SetMsgHitTest(false);
    }
}

CButton::CButton(const YPnt& p_krPos, const YStr& p_krText)
{
    Build(p_krText);
    SetPos(p_krPos);
}

// Shared by both constructors. The frame label is kept only by handle and stays hidden until
// SetFrameType names a frame.
void CButton::Build(const YStr& p_krText)
{
    CStaticCtrlEx* pxFrame = new CStaticCtrlEx();
    m_iFrameLabel = pxFrame->GetHandle();
    AddChild(pxFrame);
    pxFrame->SetVisible(false);
    AddChild(&m_xCaption);
    m_xCaption.SetText(p_krText);
    m_xCaption.SetBackgroundType(BT_None);
    m_xCaption.SetTransparent(true);
    m_xCaption.SetFontByInt(m_iFont);
    SetFrame(true);
    SetSound(kpkClickSound);
    SetSoundFailed(kpkFailSound);
    SetTabStop(true);
    CWindowMgr::Get().SetWindowFlags(GetHandle(), CWindowMgr::kiRecordEnterLeave, true);
}

CButton::~CButton()
{
    // The caption is a member, so it is destroyed before the base class; it must leave the child
    // list first, or the base would still list a dead window.
    RemoveChild(m_xCaption.GetHandle());
}

// Gives null once the label is gone or if the handle names a window of another type, so callers
// must check.
CStaticCtrlEx* CButton::GetFrameLabel() const
{
    return dynamic_cast<CStaticCtrlEx*>(CWindowMgr::Get().GetWindow(m_iFrameLabel));
}

YStr CButton::GetClassDescription() const
{
    return YStr("CButton Label = ") + GetCaption();
}

bool CButton::DoOnClick()
{
    // The sound comes before the base class handles the click; the base alone decides the result.
    PlayClickSound();
    return CBasicButton::DoOnClick();
}

void CButton::SetPressed(bool p_bPressed)
{
    if (GetPressed() != p_bPressed) {
        CBasicButton::SetPressed(p_bPressed);
        InvalidateWindow();
    }
}

bool CButton::OnDeactivate()
{
    CBasicButton::OnDeactivate();
    InvalidateWindow();
    return true;
}

bool CButton::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && (p_krMsg->HasTag(UIMsg::sMEnter) || p_krMsg->HasTag(UIMsg::sMLeave))) {
        // The state is stored before the event fires, so a handler sees the new value. Enter and
        // leave messages end here and do not reach the base class.
        m_bHovered = p_krMsg->HasTag(UIMsg::sMEnter);
        InvalidateWindow();
        if (m_bHovered) {
            FireOnMouseEnter();
        } else {
            FireOnMouseLeave();
        }
        return true;
    }
    return CBasicButton::DispatchMessage(p_krMsg);
}

// Setting a caption drops the bitmaps of all states, even when the text is unchanged; the resize
// event fires only for new text.
void CButton::SetCaption(const YStr& p_krText)
{
    for (CBitmapPtr& rxBitmap : m_axBitmaps) {
        rxBitmap.Release();
    }
    if (m_xCaption.GetText() != p_krText) {
        m_xCaption.SetText(p_krText);
        FireResize();
    }
    InvalidateWindow();
}

// Compares the bitmap objects, not their pixels, and returns whether the slot changed.
bool CButton::StoreBitmap(int32_t p_iState, const CBitmapPtr& p_krBitmap)
{
    if (m_axBitmaps[p_iState].Get() == p_krBitmap.Get()) {
        return false;
    }
    m_axBitmaps[p_iState] = p_krBitmap;
    return true;
}

bool CButton::LoadBitmap(int32_t p_iState, const YStr& p_krName)
{
    CBitmapPtr& rxBitmap = m_axBitmaps[p_iState];
    // An empty slot counts as equal to an empty name, so clearing it again loads nothing and
    // causes no update.
    const bool bSame = rxBitmap.IsNotNull() ? rxBitmap->GetName() == p_krName : p_krName.IsEmpty();
    if (bSame) {
        return false;
    }
    ControlLoadBitmap(rxBitmap, p_krName);
    return true;
}

void CButton::BitmapsChanged()
{
    InvalidateWindow();
    UpdateVisualization();
}

void CButton::SetBitmap(const CBitmapPtr& p_krNormal)
{
    // The empty references clear the down, hovered and disabled bitmaps left by an earlier call.
    SetBitmap(p_krNormal, CBitmapPtr(), CBitmapPtr(), CBitmapPtr());
}

void CButton::SetBitmap(const CBitmapPtr& p_krNormal, const CBitmapPtr& p_krDown, const CBitmapPtr& p_krHovered,
                        const CBitmapPtr& p_krDisabled)
{
    bool bChanged = StoreBitmap(ST_Normal, p_krNormal);
    // The call stands left of the || on purpose: on the right it would be skipped once bChanged is
    // true, and the slot would keep its old bitmap.
    bChanged = StoreBitmap(ST_Down, p_krDown) || bChanged;
    bChanged = StoreBitmap(ST_Hovered, p_krHovered) || bChanged;
    bChanged = StoreBitmap(ST_Disabled, p_krDisabled) || bChanged;
    if (bChanged) {
        BitmapsChanged();
    }
}

void CButton::SetBitmap(const YStr& p_krNormal)
{
    SetBitmap(p_krNormal, YStr(), YStr(), YStr());
}

void CButton::SetBitmap(const YStr& p_krNormal, const YStr& p_krDown, const YStr& p_krHovered, const YStr& p_krDisabled)
{
    bool bChanged = LoadBitmap(ST_Normal, p_krNormal);
    // As above, each load comes before the || so that every state is loaded.
    bChanged = LoadBitmap(ST_Down, p_krDown) || bChanged;
    bChanged = LoadBitmap(ST_Hovered, p_krHovered) || bChanged;
    bChanged = LoadBitmap(ST_Disabled, p_krDisabled) || bChanged;
    if (bChanged) {
        BitmapsChanged();
    }
}

// The order here is normal, hovered, down, while SetBitmap takes down before hovered. The label
// starts with the normal frame.
void CButton::SetFrameType(const YStr& p_krNormal, const YStr& p_krHovered, const YStr& p_krDown)
{
    m_asFrameNames[0] = p_krNormal;
    m_asFrameNames[1] = p_krHovered;
    m_asFrameNames[2] = p_krDown;
    if (CStaticCtrlEx* pxFrame = GetFrameLabel(); pxFrame != nullptr) {
        pxFrame->SetFrameType(p_krNormal);
        pxFrame->SetFrame(true);
        pxFrame->SetVisible(true);
    }
    m_bFrameLabels = true;
    InvalidateWindow();
}

void CButton::SetFontByInt(int32_t p_iFont)
{
    m_iFont = p_iFont;
    // The font is also kept in m_iFont; the caption draws the text, so it must be told too.
    m_xCaption.SetFontByInt(p_iFont);
    UpdateVisualization();
}

void CButton::SetBitmapAutoSize(bool p_bOn)
{
    // An unchanged flag is ignored, which saves rebuilding the look.
    if (m_bBitmapAutoSize != p_bOn) {
        m_bBitmapAutoSize = p_bOn;
        UpdateVisualization();
    }
}

void CButton::SetToggleBitmap(bool p_bOn)
{
    if (m_bToggleBitmap != p_bOn) {
        m_bToggleBitmap = p_bOn;
        UpdateVisualization();
    }
}

}  // namespace Weve
