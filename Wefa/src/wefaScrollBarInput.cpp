// The scroll bar's mouse: arrow-button clicks step by the speed, clicks
// beside the thumb page, the thumb is dragged.
#include "wefa/wefaScrollBar.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>
#include <cmath>

namespace Weve {

namespace {
// One message word holds both coordinates. They are screen coordinates, which the mouse handlers
// turn into window coordinates.
YPnt ScrollBarMsgPos(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}

// A position step held at the int32 limits.
int32_t ScrollBarStep(int32_t p_iPos, int64_t p_iDelta)
{
    // The sum is taken in 64 bits, so a step near the int32 limit cannot wrap round to the other
    // end; SetScrollPos then applies the bar's own limits.
    const int64_t iPos = static_cast<int64_t>(p_iPos) + p_iDelta;
    return static_cast<int32_t>(std::clamp<int64_t>(iPos, INT32_MIN, INT32_MAX));
}
}  // namespace

bool CScrollBar::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return CWindow::DispatchMessage(p_krMsg);
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == UIMsg::sBtnClik) {
        const uint32_t iSender = WefaSender(p_krMsg);
        // A button that does not exist has handle 0, so a message without a sender must not be
        // compared with it.
        if (iSender != 0 && iSender == m_iFirst) {
            SetScrollPos(ScrollBarStep(m_iPos, -static_cast<int64_t>(m_iSpeed)));
        } else if (iSender != 0 && iSender == m_iSecond) {
            SetScrollPos(ScrollBarStep(m_iPos, m_iSpeed));
        }
        return true;
    }
    if (xId == UIMsg::sMLDown) {
        return OnLButtonDown(ScrollBarMsgPos(p_krMsg));
    }
    if (xId == UIMsg::sMLUp) {
        return OnLButtonUp(ScrollBarMsgPos(p_krMsg));
    }
    if (xId == UIMsg::sMMove) {
        return OnMouseMove(ScrollBarMsgPos(p_krMsg));
    }
    // Double clicks are used up here and do not reach the base class.
    if (xId == UIMsg::sMLDbl || xId == UIMsg::sMRDbl) {
        return true;
    }
    return CWindow::DispatchMessage(p_krMsg);
}

bool CScrollBar::OnLButtonDown(const YPnt& p_krPos)
{
    // A disabled bar still uses up the click.
    if (!IsEnabled()) {
        return true;
    }
    const YPnt xLocal = CWindowMgr::Get().ScreenToWindow(GetHandle(), p_krPos);
    const YRct& krThumb = m_xThumb;
    // Works for both orientations, since the thumb fills the bar's thickness. With a vertical
    // thumb from 83 to 116, a click at y = 50 lands here and pages back, while one at y = 150
    // reaches the last branch and pages forward. With a horizontal thumb of the same span, x = 50
    // and x = 150 both land here and bBack tells them apart.
    if (xLocal.x < krThumb.left || xLocal.x >= krThumb.right || xLocal.y < krThumb.top) {
        const bool bBack = xLocal.y < krThumb.bottom && xLocal.x < krThumb.right;
        SetScrollPos(ScrollBarStep(m_iPos, bBack ? -static_cast<int64_t>(m_iPage) : m_iPage));
    } else if (xLocal.y < krThumb.bottom) {
        m_bDragging = true;
        // The capture keeps the moves coming when the pointer leaves the bar.
        CWindowMgr::Get().SetCapture(this);
        // Where the thumb was gripped; DragTo subtracts it so that the thumb does not jump to the
        // pointer.
        m_xDragOffset = YPnt(xLocal.x - krThumb.left, xLocal.y - krThumb.top);
    } else {
        SetScrollPos(ScrollBarStep(m_iPos, m_iPage));
    }
    return true;
}

bool CScrollBar::OnLButtonUp(const YPnt&)
{
    if (m_bDragging) {
        m_bDragging = false;
        CWindowMgr::Get().ReleaseCapture(this);
        // The drag may have left the thumb between two positions; this puts it at the exact place
        // of the current one.
        RecalcThumb();
        InvalidateWindow();
    }
    return true;
}

bool CScrollBar::OnMouseMove(const YPnt& p_krPos)
{
    if (m_bDragging) {
        DragTo(CWindowMgr::Get().ScreenToWindow(GetHandle(), p_krPos));
    }
    return true;
}

// The position from the thumb's place in the free room of the track,
// rounded to nearest; without free room the position is 0. The thumb then
// follows the pointer, between the places of two positions if need be.
void CScrollBar::DragTo(const YPnt& p_krLocal)
{
    const bool bHorz = IsHorizontal();
    const int64_t iButton = ButtonLength();
    const int64_t iThumb = bHorz ? m_xThumb.right - m_xThumb.left : m_xThumb.bottom - m_xThumb.top;
    // With length 200, buttons of 16 and a thumb of 33 the room is 135. A thumb start at 90 and a
    // limit of 80 give 80 * 74 / 135 = 43.9, rounded to 44.
    const int64_t iRoom = static_cast<int64_t>(Length()) - 2 * iButton - iThumb;
    const int64_t iAt = static_cast<int64_t>(bHorz ? p_krLocal.x - m_xDragOffset.x : p_krLocal.y - m_xDragOffset.y);
    double fPos = 0.0;
    if (iRoom > 0) {
        fPos = std::floor(static_cast<double>(GetScrollLimit()) * static_cast<double>(iAt - iButton) /
                              static_cast<double>(iRoom) +
                          0.5);
    }
    // This must come before the thumb is placed below, because a changed position makes
    // SetScrollPos recalculate the thumb. The clamp comes first because converting a double
    // outside the int32 range is undefined.
    SetScrollPos(
        static_cast<int32_t>(std::clamp(fPos, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX))));
    // Keeps the thumb between the two buttons, however far the pointer goes past them.
    const int64_t iStart = std::max(std::min(iAt, static_cast<int64_t>(Length()) - iButton - iThumb), iButton);
    const auto iFrom = static_cast<int32_t>(iStart);
    const auto iTo = static_cast<int32_t>(iStart + iThumb);
    if (bHorz) {
        m_xThumb.left = iFrom;
        m_xThumb.right = iTo;
    } else {
        m_xThumb.top = iFrom;
        m_xThumb.bottom = iTo;
    }
    InvalidateWindow();
}

}  // namespace Weve
