/*
 * A coloured block that can be selected and dragged between windows, either by moving itself or by
 * sending a copy. Mouse messages arrive in DispatchMessage: a press takes the mouse capture and
 * records the start point, the next move hands over to BeginDrag, and a release without a move
 * just ends the press. m_xDragStart carries this state, with (-1, -1) meaning that no press is
 * pending. The element knows its track control by handle and tells it about presses and about its
 * own destruction.
 */
#include "wefa/wefaTrackElement.h"

#include "wefa/wefaDragWindow.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

namespace Weve {

namespace {
constexpr uint32_t kiSelectedFrame = 0xFFFF0000u;

YPnt ElementMsgPos(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}
}  // namespace

CTrackElement::CTrackElement()
{
    Init(YColor(0xFF000000u));
}

CTrackElement::CTrackElement(const YColor& p_krColor)
{
    Init(p_krColor);
}

void CTrackElement::Init(const YColor& p_krColor)
{
    m_xColor = p_krColor;
    InvalidateWindow();
    CWindowMgr::Get().SetWindowFlags(GetHandle(), CWindowMgr::kiRecordEnterLeave, true);
}

CTrackElement::~CTrackElement()
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    // The capture and the control's list both refer to this element, so it has to be withdrawn
    // from both before it is gone.
    rxMgr.ReleaseCapture(this);
    if (CTrackCtrl* pxCtrl = GetTrackCtrl(); pxCtrl != nullptr) {
        pxCtrl->RemoveElement(this);
    }
}

void CTrackElement::SetTrackCtrl(CTrackCtrl* p_pxCtrl)
{
    // Handle 0 stands for no control.
    m_iTrackCtrl = p_pxCtrl != nullptr ? p_pxCtrl->GetHandle() : 0;
}

CTrackCtrl* CTrackElement::GetTrackCtrl() const
{
    return dynamic_cast<CTrackCtrl*>(CWindowMgr::Get().GetWindow(m_iTrackCtrl));
}

void CTrackElement::SetColor(const YColor& p_krColor)
{
    if (m_xColor != p_krColor) {
        m_xColor = p_krColor;
        InvalidateWindow();
    }
}

bool CTrackElement::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey != "dragtype") {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    // Values other than "copy", including misspelt ones, select moving, and the call still reports
    // success.
    SetDragType(p_krValue == "copy" ? DT_Copy : DT_Move);
    return true;
}

bool CTrackElement::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey != "dragtype") {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    po_rsValue = m_iDragType == DT_Copy ? "copy" : "move";
    return true;
}

CTrackElement* CTrackElement::Copy() const
{
    // Colour, size and identifier are carried over. The drag type, the selected state and the link
    // to the track control are not.
    auto* pxCopy = new CTrackElement(m_xColor);
    pxCopy->SetSize(GetWidth(), GetHeight());
    pxCopy->m_sIdentifier = m_sIdentifier;
    return pxCopy;
}

void CTrackElement::SetSelected(bool p_bSelected)
{
    // Only the kiSelected bit is changed, so other bits in m_iState survive.
    m_iState = p_bSelected ? (m_iState | kiSelected) : (m_iState & ~kiSelected);
    InvalidateWindow();
}

void CTrackElement::DragEnd(bool p_bAccepted, CWindow*)
{
    // A moved element dropped nowhere is gone; a refused copy is discarded.
    if (!p_bAccepted) {
        Destroy();
    }
}

bool CTrackElement::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == UIMsg::sMLDown) {
        return OnLButtonDown(ElementMsgPos(p_krMsg));
    }
    if (xId == UIMsg::sMLUp) {
        return OnLButtonUp(ElementMsgPos(p_krMsg));
    }
    if (xId == UIMsg::sMMove) {
        return OnMouseMove(ElementMsgPos(p_krMsg));
    }
    return CWindow::DispatchMessage(p_krMsg);
}

bool CTrackElement::OnLButtonDown(const YPnt& p_krPos)
{
    CWindowMgr::Get().SetCapture(this);
    // Stored in window coordinates, which makes it differ from (-1, -1) for a press inside the
    // element. That is what marks the press as pending.
    m_xDragStart = ScreenToWindow(p_krPos);
    InvalidateWindow();
    if (CTrackCtrl* pxCtrl = GetTrackCtrl(); pxCtrl != nullptr) {
        pxCtrl->FireOnSelectElement(this);
    }
    return true;
}

bool CTrackElement::OnLButtonUp(const YPnt&)
{
    // After BeginDrag the start point is already cleared and the capture released, so a late
    // button release must not release it again.
    if (m_xDragStart.x != -1 || m_xDragStart.y != -1) {
        m_xDragStart = YPnt(-1, -1);
        CWindowMgr::Get().ReleaseCapture(this);
    }
    return true;
}

bool CTrackElement::OnMouseMove(const YPnt& p_krPos)
{
    // There is no minimum distance: the first move after a press starts the drag. Moves are
    // reported as handled even when nothing is dragged.
    if ((m_xDragStart.x == -1 && m_xDragStart.y == -1) || !IsDraggable()) {
        return true;
    }
    BeginDrag(p_krPos);
    return true;
}

void CTrackElement::BeginDrag(const YPnt& p_krMouse)
{
    // Cleared before the drag is created so that further moves can't start a second one.
    m_xDragStart = YPnt(-1, -1);
    CWindowMgr::Get().ReleaseCapture(this);
    // Taken before RemoveFromParent, since the absolute position depends on the parent.
    const YPnt xAbs = GetAbsPos();
    // The grab point is the mouse position inside the element: at (100, 40) with the mouse at
    // (112, 45) it is (12, 5), which keeps the element from jumping under the pointer.
    const YPnt xGrab(p_krMouse.x - xAbs.x, p_krMouse.y - xAbs.y);
    CWindow* pxDragged = this;
    if (m_iDragType == DT_Copy) {
        // The original stays where it is; the copy is what DragEnd later destroys if the drop is
        // refused.
        pxDragged = Copy();
    } else {
        RemoveFromParent();
    }
    CDragWindow::CreateDrag(pxDragged, xAbs.x, xAbs.y, xGrab.x, xGrab.y, m_sIdentifier, CBitmapPtr());
}

void CTrackElement::Paint(CPaintContext& p_rxContext)
{
    YRct xRect = GetRect();
    if (IsSelected()) {
        p_rxContext.FillRect(xRect, YColor(kiSelectedFrame), false);
        // The colour is painted over the frame colour with a 2 pixel inset, leaving a border. A
        // rectangle (0, 0, 100, 20) becomes (2, 2, 98, 18).
        xRect = YRct(xRect.left + 2, xRect.top + 2, xRect.right - 2, xRect.bottom - 2);
    }
    p_rxContext.FillRect(xRect, m_xColor, false);
}

bool CTrackElement::UpdateVisualization()
{
    CDevAbstraction* pxDevice = GetDevice();
    CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    // Without a device or skin the previous frame size is kept.
    if (pxSkin != nullptr) {
        const YRct xInsets = pxSkin->GetFrameInsets(FT_TextBox);
        SetFrameSize(xInsets.left, xInsets.top, xInsets.right, xInsets.bottom);
    }
    FireResize();
    return CWindow::UpdateVisualization();
}

}  // namespace Weve
