/*
 * Carries a picture of a window along with the mouse and offers it to whatever lies beneath.
 * CreateDrag builds the window, takes the mouse capture and sets m_bDragging; DispatchMessage then
 * moves the window or ends the drag through EndDrag. EndDrag finds the target, lets Drop ask it
 * and hand over, then reports to the source through TellSource. Script methods are tried before
 * the C++ ones. As either kind may delete windows, source and target are held as handles and
 * looked up again after such calls.
 */
#include "wefa/wefaDragWindow.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

namespace Weve {

namespace {
YPnt DragMsgPos(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}

// A script answer, or -1 when the window has no script side for the method.
int32_t DragScriptCall(CWindow* p_pxWindow, int32_t p_iSlot, const SScriptArgs& p_krArgs)
{
    CWindowScriptObject* pxScript = p_pxWindow->GetScriptObject();
    if (pxScript == nullptr || !CWindowMgr::Get().ScriptSystemRunning()) {
        return -1;
    }
    const int32_t iAnswer = pxScript->CallSlot(p_iSlot, p_krArgs);
    // A failed call is shown to the user and becomes kiScriptFalse, kept apart from the -1 that
    // sends callers on to the C++ method.
    if (iAnswer == kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
        return kiScriptFalse;
    }
    return iAnswer == kiScriptNoMethod ? -1 : iAnswer;
}
}  // namespace

CDragWindow::CDragWindow()
{
    SetTransparent(true);
    SetBackgroundType(BT_None);
}

CDragWindow::~CDragWindow()
{
    // EndDrag clears m_bDragging once it has released the capture, so this covers a window
    // destroyed in mid-drag.
    if (m_bDragging) {
        CWindowMgr::Get().ReleaseCapture(this);
    }
}

CDragWindow* CDragWindow::CreateDrag(CWindow* p_pxSource, int32_t p_iX, int32_t p_iY, int32_t p_iGrabX,
                                     int32_t p_iGrabY, const YStr& p_krIdentifier, const CBitmapPtr& p_krBitmap)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    CBitmapPtr xBitmap = p_krBitmap;
    // Without a bitmap the source is painted into one of its own size. With neither bitmap nor
    // source the window keeps the size it was built with.
    if (xBitmap.IsNull() && p_pxSource != nullptr) {
        xBitmap = new CBitmap(p_pxSource->GetWidth(), p_pxSource->GetHeight(), true);
        CWindow::PaintToBitmap(p_pxSource, *xBitmap, 0, 0, p_pxSource->GetRect(), kiPaintedAlpha);
    }
    auto* pxDrag = new CDragWindow();
    pxDrag->m_iSource = p_pxSource != nullptr ? p_pxSource->GetHandle() : 0;
    pxDrag->m_sIdentifier = p_krIdentifier;
    pxDrag->SetBitmap(xBitmap);
    if (xBitmap.IsNotNull()) {
        pxDrag->SetSize(xBitmap->GetWidth(), xBitmap->GetHeight());
    }
    pxDrag->SetPos(p_iX, p_iY);
    rxMgr.AddTopLevelWindow(pxDrag->GetHandle());
    rxMgr.BringWindowToTop(pxDrag->GetHandle(), true);
    pxDrag->m_xGrab = YPnt(p_iGrabX, p_iGrabY);
    rxMgr.SetCapture(pxDrag);
    pxDrag->m_bDragging = true;
    return pxDrag;
}

CWindow* CDragWindow::GetSource() const
{
    return CWindowMgr::Get().GetWindow(m_iSource);
}

bool CDragWindow::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == UIMsg::sCtrlKey) {
        return OnCtrlKey(WefaWordA(p_krMsg));
    }
    if (xId == UIMsg::sMLDown || xId == UIMsg::sMMove) {
        CWindowMgr::Get().BringWindowToTop(GetHandle(), false);
        return xId == UIMsg::sMLDown ? OnLButtonDown(DragMsgPos(p_krMsg)) : OnMouseMove(DragMsgPos(p_krMsg));
    }
    if (xId == UIMsg::sMLUp) {
        return OnLButtonUp(DragMsgPos(p_krMsg));
    }
    return CStaticCtrl::DispatchMessage(p_krMsg);
}

CWindow* CDragWindow::FindTarget()
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    const bool bShown = HasFlag(WF_Visible);
    // The drag window itself lies under the mouse, so it is hidden for the hit test and then given
    // back its earlier visibility.
    SetVisible(false);
    CWindow* pxTarget = rxMgr.GetWindowFromPoint(rxMgr.GetMousePos());
    SetVisible(bShown);
    return pxTarget;
}

bool CDragWindow::AskAccept(CWindow* p_pxTarget, const YPnt& p_krMouse)
{
    SScriptArgs xArgs;
    xArgs.m_pxWindow = this;
    xArgs.m_xPos = p_krMouse;
    const int32_t iAnswer = DragScriptCall(p_pxTarget, kiSlotAcceptDropWindow, xArgs);
    return iAnswer >= 0 ? iAnswer == kiScriptTrue : p_pxTarget->AcceptDropWindow(this, p_krMouse);
}

bool CDragWindow::OnMouseMove(const YPnt&)
{
    if (!m_bDragging) {
        return true;
    }
    // The position in the message is ignored in favour of the manager's, less the grab offset:
    // with the mouse at (300, 200) and a grab of (10, 5) the window goes to (290, 195).
    const YPnt xMouse = CWindowMgr::Get().GetMousePos();
    SetPos(xMouse.x - m_xGrab.x, xMouse.y - m_xGrab.y);
    CWindow* pxTarget = FindTarget();
    if (pxTarget != nullptr) {
        SetCursor(AskAccept(pxTarget, xMouse) ? kiCursorArrow : kiCursorNo);
    }
    return true;
}

bool CDragWindow::OnLButtonUp(const YPnt&)
{
    EndDrag(false);
    return true;
}

bool CDragWindow::OnCtrlKey(int32_t p_iKey)
{
    if (p_iKey == kiKeyEscape) {
        EndDrag(true);
    }
    return true;
}

// p_iTarget must name a live window on entry; EndDrag takes it from the window it has just found.
// True means that the target accepted and the drag was not cancelled.
bool CDragWindow::Drop(CWindowHandle p_iTarget, const YPnt& p_krMouse, bool p_bCancelled)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    CWindow* pxTarget = rxMgr.GetWindow(p_iTarget);
    SScriptArgs xArgs;
    xArgs.m_pxWindow = this;
    xArgs.m_xPos = p_krMouse;
    if (pxTarget->GetScriptObject() != nullptr && rxMgr.ScriptSystemRunning()) {
        const bool bAccepted = AskAccept(pxTarget, p_krMouse);
        // The accept script may have destroyed the target, so the pointer is fetched anew.
        pxTarget = rxMgr.GetWindow(p_iTarget);
        if (p_bCancelled || !bAccepted || pxTarget == nullptr) {
            return false;
        }
        if (DragScriptCall(pxTarget, kiSlotDropWindow, xArgs) < 0 &&
            (pxTarget = rxMgr.GetWindow(p_iTarget)) != nullptr) {
            pxTarget->DropWindow(this, p_krMouse);
        }
        return true;
    }
    if (p_bCancelled || !pxTarget->AcceptDropWindow(this, p_krMouse)) {
        return false;
    }
    if ((pxTarget = rxMgr.GetWindow(p_iTarget)) != nullptr) {
        pxTarget->DropWindow(this, p_krMouse);
    }
    return true;
}

// Both ends must still exist, or nothing is reported. The source's script gets 1 or 0 and the
// target; DragEnd is the fallback, once both handles have been resolved again.
void CDragWindow::TellSource(CWindowHandle p_iTarget, bool p_bAccepted)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    CWindow* pxSource = GetSource();
    CWindow* pxTarget = rxMgr.GetWindow(p_iTarget);
    if (pxSource == nullptr || pxTarget == nullptr) {
        return;
    }
    SScriptArgs xArgs;
    xArgs.m_iValue = p_bAccepted ? 1 : 0;
    xArgs.m_pxWindow = pxTarget;
    if (DragScriptCall(pxSource, kiSlotDragEnd, xArgs) < 0 && (pxSource = GetSource()) != nullptr &&
        (pxTarget = rxMgr.GetWindow(p_iTarget)) != nullptr) {
        pxSource->DragEnd(p_bAccepted, pxTarget);
    }
}

void CDragWindow::EndDrag(bool p_bCancelled)
{
    if (!m_bDragging) {
        return;
    }
    CWindowMgr& rxMgr = CWindowMgr::Get();
    rxMgr.ReleaseCapture(this);
    // Cleared before any handler runs, so an EndDrag reached from inside one returns at once
    // instead of dropping twice.
    m_bDragging = false;
    CWindow* pxTarget = FindTarget();
    if (pxTarget == nullptr) {
        pxTarget = rxMgr.GetDesktop(0);
    }
    if (pxTarget == nullptr) {
        return;
    }
    const CWindowHandle iSelf = GetHandle();
    const CWindowHandle iTarget = pxTarget->GetHandle();
    const bool bAccepted = Drop(iTarget, rxMgr.GetMousePos(), p_bCancelled);
    // Handlers run by Drop may have destroyed this window. The test needs just the local handle
    // and the pointer value, so it reads no member of a dead object.
    if (rxMgr.GetWindow(iSelf) != this) {
        return;
    }
    TellSource(iTarget, bAccepted);
    if (rxMgr.GetWindow(iSelf) == this) {
        Destroy();
    }
}

}  // namespace Weve
