/*
 * Implements a card window that shows one of four pictures for its selected and hovered flags,
 * passes mouse events to script callbacks and can be dragged. Mouse messages arrive in
 * DispatchMessage. A left press runs the click callback and then Press, which sets the pressed
 * flag and takes the capture; a later move can turn the press into a drag through StartDrag, and a
 * button release ends it through Release. Changes of flags and pictures go through ChooseBitmap,
 * so the picture shown follows the state.
 */
#include "clnGui/clnCard.h"

#include "clnGui/clnCardStack.h"
#include "clnGui/clnGameUIHost.h"
#include "wefa/wefaDragWindow.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace cln {

using Weve::CWindowMgr;

CCard::FDragWindowQuery CCard::ms_fnDragWindowQuery = nullptr;

CCard::CCard()
{
    InitCard();
    // Unlike a card made with a type, a default-made card starts hidden; StartDrag and DragEnd are
    // among the calls that show it.
    SetVisible(false);
}

CCard::CCard(const YStr& p_krType) : m_sType(p_krType)
{
    InitCard();
}

CCard::~CCard()
{
    // Press took the capture for this window, so a card destroyed in mid-press has to give it
    // back.
    if (m_bPressed) {
        CWindowMgr::Get().ReleaseCapture(this);
    }
}

void CCard::InitCard()
{
    SetTransparent(true);
    SetBackgroundType(Weve::BT_None);
    CWindowMgr::Get().SetWindowFlags(GetHandle(), kiCardWindowFlag, true);
}

void CCard::AttachScriptObject(Weve::CWindowScriptObject* p_pxObject)
{
    CStaticCtrl::AttachScriptObject(p_pxObject);
    m_xOnClick.Bind(p_pxObject, "OnClick");
    m_xOnRightClick.Bind(p_pxObject, "OnRightClick");
    m_xOnDoubleClick.Bind(p_pxObject, "OnDoubleClick");
    m_xOnMouseMove.Bind(p_pxObject, "OnMouseMove");
    m_xOnMouseEnter.Bind(p_pxObject, "OnMouseEnter");
    m_xOnMouseLeave.Bind(p_pxObject, "OnMouseLeave");
    m_xOnSetPos.Bind(p_pxObject, "OnSetPos");
}

// A card takes no drops itself: its parent decides, and a card without a parent refuses.
bool CCard::AcceptDropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse)
{
    Weve::CWindow* pxParent = GetParentWindow();
    return pxParent != nullptr && pxParent->AcceptDropWindow(p_pxDragged, p_krMouse);
}

void CCard::DropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse)
{
    if (Weve::CWindow* pxParent = GetParentWindow()) {
        pxParent->DropWindow(p_pxDragged, p_krMouse);
    }
}

// Both arguments are ignored: the card is shown again whether or not the drop succeeded.
void CCard::DragEnd(bool, Weve::CWindow*)
{
    SetVisible(true);
}

bool CCard::OnChangePos()
{
    FireCallback(m_xOnSetPos, 0);
    return true;
}

// The stack is stored as a handle and looked up on each call, so callers must expect null, also
// when the handle belongs to another type of window.
CCardStack* CCard::GetStack() const
{
    return dynamic_cast<CCardStack*>(CWindowMgr::Get().GetWindow(m_iStack));
}

void CCard::SetStack(CCardStack* p_pxStack)
{
    m_iStack = p_pxStack != nullptr ? p_pxStack->GetHandle() : 0;
}

// Picks the most specific picture that exists. A selected and hovered card that has just its
// normal and hovered pictures falls past both selected cases and shows the hovered one.
void CCard::ChooseBitmap()
{
    const Weve::CBitmapPtr* pxChoice = &m_axBitmaps[kiNormal];
    if (m_bSelected && m_bHovered && m_axBitmaps[kiSelectedHovered].IsNotNull()) {
        pxChoice = &m_axBitmaps[kiSelectedHovered];
    } else if (m_bSelected && m_axBitmaps[kiSelected].IsNotNull()) {
        pxChoice = &m_axBitmaps[kiSelected];
    } else if (m_bHovered && m_axBitmaps[kiHovered].IsNotNull()) {
        pxChoice = &m_axBitmaps[kiHovered];
    }
    // The base version is named explicitly: the card's own SetBitmap would overwrite the normal
    // picture and call back into this method without end.
    CStaticCtrl::SetBitmap(*pxChoice);
}

void CCard::SetBitmaps(const YStr& p_krNormal, const YStr& p_krSelected, const YStr& p_krHovered,
                       const YStr& p_krSelectedHovered)
{
    m_axBitmaps[kiNormal].Create(p_krNormal);
    m_axBitmaps[kiSelected].Create(p_krSelected);
    m_axBitmaps[kiHovered].Create(p_krHovered);
    m_axBitmaps[kiSelectedHovered].Create(p_krSelectedHovered);
    ChooseBitmap();
    AutoSize(true);
}

void CCard::SetBitmap(const YStr& p_krFileName)
{
    m_axBitmaps[kiNormal].Create(p_krFileName);
    ChooseBitmap();
    AutoSize(true);
}

void CCard::SetBitmap(const Weve::CBitmapPtr& p_krBitmap)
{
    m_axBitmaps[kiNormal] = p_krBitmap;
    ChooseBitmap();
    AutoSize(true);
}

void CCard::SetStateBitmap(int32_t p_iState, const Weve::CBitmapPtr& p_krBitmap)
{
    // States outside the four slots are ignored. The card is not resized here, unlike in
    // SetBitmap.
    if (p_iState >= kiNormal && p_iState <= kiSelectedHovered) {
        m_axBitmaps[p_iState] = p_krBitmap;
        ChooseBitmap();
    }
}

void CCard::SetSelected(bool p_bSelected)
{
    if (m_bSelected == p_bSelected) {
        return;
    }
    m_bSelected = p_bSelected;
    ChooseBitmap();
    // Needed even if the chosen picture stays the same, because without a selected picture the
    // selection shows as a frame drawn in Paint.
    InvalidateWindow();
}

bool CCard::SetHovered(bool p_bHovered)
{
    m_bHovered = p_bHovered;
    ChooseBitmap();
    return true;
}

// A failed script call shows the script error and then counts as false, like any answer other than
// kiScriptTrue.
bool CCard::FireCallback(const Weve::CCallbackMember& p_krCallback, int32_t p_iModifiers)
{
    Weve::SScriptArgs xArgs;
    xArgs.m_iValue = p_iModifiers;
    const int32_t iAnswer = p_krCallback.Call(xArgs);
    if (iAnswer == Weve::kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
    }
    return iAnswer == Weve::kiScriptTrue;
}

bool CCard::Press(const YPnt& p_krPos)
{
    // The modifiers are not passed in, so they come from the message being handled. With Shift
    // down there is no press, hence no capture and no drag; without a current message the press
    // goes ahead.
    const CEvtPointer xCurrent = CWindowMgr::Get().GetCurrentMessage();
    if (xCurrent && (Weve::WefaWordB(xCurrent) & Weve::kiModShift) != 0) {
        return false;
    }
    m_bPressed = true;
    CWindowMgr::Get().SetCapture(this);
    m_xPressPos = p_krPos;
    return true;
}

bool CCard::Release()
{
    if (m_bPressed) {
        m_bPressed = false;
        CWindowMgr::Get().ReleaseCapture(this);
    }
    return true;
}

// Runs on each move, but gets past the first test only between a press and its release. No
// distance is measured: the first move after a press starts the drag.
bool CCard::StartDrag(const YPnt&)
{
    if (!m_bPressed || !m_bDraggable) {
        return false;
    }
    // The press ends before the script is asked, so a refused drag is not retried on the next
    // move; it takes a new press.
    m_bPressed = false;
    CWindowMgr& rxMgr = CWindowMgr::Get();
    rxMgr.ReleaseCapture(this);
    SetVisible(true);
    const Weve::CWindowHandle iSelf = GetHandle();
    Weve::CWindow* pxDragged = GetDragWindow();
    bool bAsked = false;
    if (GetScriptObject() != nullptr && rxMgr.ScriptSystemRunning() && ms_fnDragWindowQuery != nullptr) {
        Weve::CWindow* pxAnswer = ms_fnDragWindowQuery(*this, bAsked);
        // bAsked separates a null answer, which cancels the drag, from a question that was not
        // put, which keeps the default window.
        pxDragged = bAsked ? pxAnswer : pxDragged;
    }
    // A script may have destroyed the card while answering.
    if (pxDragged == nullptr || rxMgr.GetWindow(iSelf) != this) {
        return false;
    }
    const YPnt xAbs = GetAbsPos();
    Weve::CDragWindow::CreateDrag(pxDragged, xAbs.x, xAbs.y, GetWidth() / 2, GetHeight() / 2, kpkDragType, GetBitmap());
    return true;
}

bool CCard::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    namespace UIMsg = Weve::UIMsg;
    const CEvtClass xId = p_krMsg->GetClass();
    const int32_t iMods = Weve::WefaWordB(p_krMsg) & 0xFF;
    const int32_t iWord = Weve::WefaWordA(p_krMsg);
    const YPnt xPos(Weve::WefaPosX(iWord), Weve::WefaPosY(iWord));
    if (xId == UIMsg::sMEnter || xId == UIMsg::sMLeave) {
        // The hover state is updated before the callback, so the script sees the new state and the
        // card is not touched after the script has run.
        SetHovered(xId == UIMsg::sMEnter);
        return FireCallback(xId == UIMsg::sMEnter ? m_xOnMouseEnter : m_xOnMouseLeave, 0);
    }
    if (xId == UIMsg::sMLDown) {
        const Weve::CWindowHandle iSelf = GetHandle();
        FireCallback(m_xOnClick, iMods);
        // The click script may destroy the card, so its handle, saved beforehand, must still lead
        // to this object before Press may touch members. The script's own answer is dropped.
        return CWindowMgr::Get().GetWindow(iSelf) == this && Press(xPos);
    }
    if (xId == UIMsg::sMLUp) {
        return Release();
    }
    if (xId == UIMsg::sMMove) {
        const Weve::CWindowHandle iSelf = GetHandle();
        FireCallback(m_xOnMouseMove, iMods);
        return CWindowMgr::Get().GetWindow(iSelf) == this && StartDrag(xPos);
    }
    if (xId == UIMsg::sMRDown) {
        return FireCallback(m_xOnRightClick, iMods);
    }
    if (xId == UIMsg::sMLDbl) {
        return FireCallback(m_xOnDoubleClick, iMods);
    }
    return CStaticCtrl::DispatchMessage(p_krMsg);
}

void CCard::PaintSelectionFrame(Weve::CPaintContext& p_rxContext) const
{
    const YColor xRed(255, 0, 0, 255);
    // Draws nested outlines, each one pixel further in: on a 100 by 140 card, step 2 draws
    // (2,2,98,138).
    for (int32_t i = 0; i < kiFrameWidth; ++i) {
        p_rxContext.DrawRect(YRct(i, i, GetWidth() - i, GetHeight() - i), xRed);
    }
}

void CCard::Paint(Weve::CPaintContext& p_rxContext)
{
    // The base paints first so that the frame lies on top of the picture.
    CStaticCtrl::Paint(p_rxContext);
    if (m_bSelected && m_axBitmaps[kiSelected].IsNull()) {
        PaintSelectionFrame(p_rxContext);
    }
}

bool CCard::CentreCameraOnSelection()
{
    IGameUIHost* pxHost = IGameUIHost::Get();
    Vec3 vSelection;
    Vec3 vEye;
    Vec3 vLookAt;
    if (pxHost == nullptr || !pxHost->GetSelectionPos(vSelection) || !pxHost->GetCameraLook(vEye, vLookAt)) {
        YLogHook::Log("Zem.Client.UIMgr", kiLogInfo, "absent: a selection or camera to centre on, call skipped");
        return true;
    }
    // Keeps the offset from look-at point to eye, so direction and distance of the view stay the
    // same. With the eye at (0,10,-10), the look-at point at the origin and the selection at
    // (5,0,5), the eye moves to (5,10,-5).
    const Vec3 vEyeAt(vSelection.x + vEye.x - vLookAt.x, vSelection.y + vEye.y - vLookAt.y,
                      vSelection.z + vEye.z - vLookAt.z);
    pxHost->SetCameraLook(vEyeAt, vSelection);
    return true;
}

}  // namespace cln
