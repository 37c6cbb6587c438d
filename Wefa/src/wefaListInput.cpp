// The list box's input: clicks with Control and Shift, dragging with the
// scrolling drag timer, hover, tooltips of cut-off rows, and the keys.
#include "wefa/wefaAccelerator.h"
#include "wefa/wefaList.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace Weve {

namespace {
// clang-format off
enum EListKey : int32_t
{
    // Key codes that OnControlKey compares with. A code not named here is reported as handled
    // there and has no effect.
    LK_Escape = 266,
    LK_End    = 270,
    LK_Home   = 271,
    LK_Up     = 273,
    LK_Down   = 275
};
// clang-format on

YPnt ListMsgAbs(const CEvtPointer& p_krMsg)
{
    // Both coordinates are packed in one message word. They are absolute, so handlers convert them
    // with ScreenToWindow before they look for a row.
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}
}  // namespace

// Routes a message to the list's handlers and reports it as handled. Messages the list does not
// know go to the scroll window, whose answer is then returned.
bool CList::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // Must precede GetClass, which needs a real message.
    if (!p_krMsg) {
        return CScrollWindow2::DispatchMessage(p_krMsg);
    }
    const CEvtClass xId = p_krMsg->GetClass();
    // The modifier keys are the low byte of the second word; the rest is dropped.
    const uint8_t iMods = static_cast<uint8_t>(WefaWordB(p_krMsg) & 0xFF);
    // clang-format off
    if      (xId == UIMsg::sMLDown)  { OnLButtonDown(ListMsgAbs(p_krMsg), iMods); }
    else if (xId == UIMsg::sMLUp)    { OnLButtonUp(ListMsgAbs(p_krMsg), iMods); }
    else if (xId == UIMsg::sMMove)   { OnMouseMove(ListMsgAbs(p_krMsg), iMods); }
    else if (xId == UIMsg::sMLeave)  { OnMouseLeave(); }
    else if (xId == UIMsg::sMLDbl)   { FireOnLButtonDoubleClick(); }
    else if (xId == UIMsg::sMRDown)  { FireOnRButtonDown(); }
    else if (xId == UIMsg::sKeyDown || xId == UIMsg::sKeyUp) {}
    // clang-format on
    else if (xId == UIMsg::sMWheel) {
        // Scrolling comes first. The pointer has not moved but may now be over another row, so a
        // mouse move at its present position refreshes hover, drag and tooltip.
        CScrollWindow2::DispatchMessage(p_krMsg);
        OnMouseMove(CWindowMgr::Get().GetMousePos(), CWindowMgr::Get().GetModifiers());
    } else if (xId == UIMsg::sSBChang) {
        const bool bHandled = CScrollWindow2::DispatchMessage(p_krMsg);
        // The row height is zero until a font could be read, and the division below needs it.
        if (m_iRowHeight > 0) {
            // The client offset turns negative as the list scrolls down: -45 with rows of 20 gives
            // first row 2.
            m_iFirstVisible = -(GetClientOffset().y / m_iRowHeight);
        }
        return bHandled;
    } else if (xId == UIMsg::sTimer && m_iDragTimer >= 0 && WefaWordA(p_krMsg) == m_iDragTimer) {
        OnDragTimer();
    } else {
        return CScrollWindow2::DispatchMessage(p_krMsg);
    }
    return true;
}

// Converts a window-local height to a row. With a frame of 2, an offset of -40 and rows of 20, y =
// 25 gives (25 - 2 + 40) / 20 = row 3. Below the last row the answer is -1, and well above the
// first it is some negative number, so callers test for the sign or with IsRow.
int32_t CList::RowAt(int32_t p_iLocalY) const
{
    if (m_iRowHeight <= 0) {
        return -1;
    }
    const int64_t iOffset = static_cast<int64_t>(p_iLocalY) - GetFrameSize().top - GetClientOffset().y;
    // C division: the first row reaches a little above the top.
    const int64_t iRow = iOffset / m_iRowHeight;
    return iRow < NumItems() ? static_cast<int32_t>(iRow) : -1;
}

bool CList::OnLButtonDown(const YPnt& p_krAbs, uint8_t p_iMods)
{
    if (LooksDisabled()) {
        return true;
    }
    m_iMods = p_iMods;
    const int32_t iRow = RowAt(ScreenToWindow(p_krAbs).y);
    const bool bShift = (p_iMods & kiKeyModShift) != 0;
    if (iRow >= 0) {
        m_iCaret = iRow;
        // Control is tested before Shift, so with both held the click acts as a Control click: it
        // toggles the row in a multi-select list and otherwise selects it alone.
        if ((p_iMods & kiKeyModControl) != 0) {
            if (m_bMultiSelect && m_axItems[iRow].m_bSelected) {
                UnSelect(iRow);
            } else {
                Select(iRow, !m_bMultiSelect);
                PlayClickSound();
            }
            m_iAnchor = iRow;
        } else if (bShift && m_bMultiSelect) {
            // The range always starts at the anchor, which stays put here, so a second Shift click
            // spans anew from the same row. Shift on the anchor itself changes nothing.
            if (IsRow(m_iAnchor) && m_iAnchor != iRow) {
                SelectRange(m_iAnchor, iRow);
                PlayClickSound();
            }
        } else {
            Select(iRow);
            PlayClickSound();
            m_iAnchor = iRow;
        }
    }
    // A drag begins even when the click hit no row. The capture keeps mouse messages coming once
    // the pointer leaves the list.
    m_bDragging = true;
    CWindowMgr::Get().SetCapture(this);
    InvalidateWindow();
    // The old timer has to go before its id is overwritten, or it could no longer be stopped.
    StopDragTimer();
    m_iDragInterval = kiDragIntervalMs;
    m_iDragTimer = SetTimer(m_iDragInterval, true);
    return true;
}

bool CList::OnLButtonUp(const YPnt&, uint8_t)
{
    EndDrag();
    return true;
}

// Ends the drag once; the flag makes further calls harmless, such as Escape without a drag, and
// keeps the list from releasing a capture it did not take.
void CList::EndDrag()
{
    if (!m_bDragging) {
        return;
    }
    m_bDragging = false;
    CWindowMgr::Get().ReleaseCapture(this);
    StopDragTimer();
    InvalidateWindow();
}

void CList::StopDragTimer()
{
    if (m_iDragTimer >= 0) {
        UnsetTimer(m_iDragTimer);
        // -1 stands for no timer. DispatchMessage and DragTo test for it before they use the id.
        m_iDragTimer = -1;
    }
}

bool CList::OnDeactivate()
{
    StopDragTimer();
    return CScrollWindow2::OnDeactivate();
}

void CList::OnDragTimer()
{
    // The timer message brings no position, so the pointer is asked for directly. The modifiers
    // are those stored by the last click or move.
    const YPnt xLocal = ScreenToWindow(CWindowMgr::Get().GetMousePos());
    const bool bExtend = m_bMultiSelect && (m_iMods & (kiKeyModShift | kiKeyModControl)) != 0;
    if (xLocal.y < 0 && m_iCurrent > 0) {
        Select(m_iCurrent - 1, !bExtend);
    } else if (xLocal.y >= GetHeight()) {
        // Past the last row Select clamps the index, so the selection rests there and no further
        // callback fires.
        Select(m_iCurrent + 1, !bExtend);
    }
}

bool CList::OnMouseMove(const YPnt& p_krAbs, uint8_t p_iMods)
{
    m_iMods = p_iMods;
    const YPnt xLocal = ScreenToWindow(p_krAbs);
    const int32_t iRow = RowAt(xLocal.y);
    if (m_bHoverItems && iRow != m_iHovered && HasFocus()) {
        // Happens only when the row changed and the list has the focus. Leaving the rows hands on
        // a negative index, which clears the highlight.
        HoverItem(iRow);
    }
    if (m_bDragging) {
        DragTo(iRow, xLocal);
    }
    UpdateToolTip(iRow);
    return true;
}

// Selects along with the pointer, then adjusts how fast OnDragTimer scrolls.
void CList::DragTo(int32_t p_iRow, const YPnt& p_krLocal)
{
    if (p_iRow >= 0) {
        if (!m_bMultiSelect) {
            // Single selection ignores the modifiers.
            Select(p_iRow);
        } else if ((m_iMods & kiKeyModShift) != 0 && IsRow(m_iAnchor)) {
            m_iCaret = p_iRow;
            SelectRange(m_iAnchor, p_iRow);
        } else if ((m_iMods & kiKeyModControl) != 0) {
            Select(p_iRow, false);
        } else {
            Select(p_iRow);
        }
    }
    m_iPointerRow = p_iRow;
    if (!IsBarShown(SB_Vert) || m_iRowHeight <= 0 || m_iDragTimer < 0) {
        return;
    }
    const int32_t iFirst = -(GetClientOffset().y / m_iRowHeight);
    const YRct xInsets = GetFrameSize();
    const int32_t iVisible = (GetHeight() - xInsets.top - xInsets.bottom - HorzBarHeight()) / m_iRowHeight;
    // While the current row is in view the timer keeps its pace.
    if (m_iCurrent >= iFirst && m_iCurrent < iFirst + iVisible) {
        return;
    }
    int64_t iDistance = 0;
    if (p_krLocal.y < 0) {
        iDistance = -static_cast<int64_t>(p_krLocal.y);
    } else if (p_krLocal.y > GetHeight()) {
        iDistance = static_cast<int64_t>(p_krLocal.y) - GetHeight();
    }
    // Each pixel outside the window takes one millisecond off the basic interval, down to the
    // minimum: 30 pixels away, the timer fires 30 ms sooner.
    m_iDragInterval = static_cast<int32_t>(std::max<int64_t>(kiDragIntervalMs - iDistance, kiMinDragIntervalMs));
    ResetTimer(m_iDragTimer, m_iDragInterval, true);
}

void CList::UpdateToolTip(int32_t p_iRow)
{
    if (!m_bAutoToolTips || !IsRow(p_iRow)) {
        SetToolTipText(YStr());
        return;
    }
    const YRct xInsets = GetFrameSize();
    const YPnt xOffset = GetClientOffset();
    // The width left for a row's content after the offset, frame, text margin and vertical bar.
    // Only a row wider than this gets its text as a tooltip.
    const int32_t iAvail = GetWidth() - xOffset.x - xInsets.left - xInsets.right - 5 - VertBarWidth();
    if (iAvail < m_axItems[p_iRow].m_iContentWidth) {
        SetToolTipText(m_axItems[p_iRow].m_sText);
        const YPnt xAbs = GetAbsPos();
        m_xToolTipPos = YPnt(xAbs.x + xOffset.x + xInsets.left, xAbs.y + xOffset.y + p_iRow * m_iRowHeight);
    } else {
        SetToolTipText(YStr());
    }
}

bool CList::OnMouseLeave()
{
    if (m_iHovered != -1) {
        HoverItem(-1);
    }
    return true;
}

bool CList::OnCharacterKey(int32_t p_iKey, uint8_t)
{
    if (!LooksDisabled()) {
        SelectNextItemBeginningWithChar(p_iKey);
    }
    return true;
}

bool CList::OnControlKey(int32_t p_iKey, uint8_t p_iMods)
{
    if (LooksDisabled()) {
        return true;
    }
    switch (p_iKey) {
    case LK_Escape:
        EndDrag();
        return true;
    case LK_End:
    case LK_Home:
        // On an empty list End yields -1, which Select treats as a request to clear the selection.
        Select(p_iKey == LK_End ? NumItems() - 1 : 0);
        PlayClickSound();
        return true;
    case LK_Up:
    case LK_Down:
        break;
    default:
        return true;
    }
    // The caret stops at both ends and does not wrap. In an empty list Down gives -1 and Up gives
    // 0, and Select handles both by clearing.
    m_iCaret = p_iKey == LK_Up ? std::max(m_iCaret - 1, 0) : std::min(m_iCaret + 1, NumItems() - 1);
    // A range only between two rows; otherwise the caret's row alone.
    if ((p_iMods & kiKeyModShift) != 0 && m_bMultiSelect && IsRow(m_iAnchor) && IsRow(m_iCaret)) {
        SelectRange(m_iAnchor, m_iCaret);
    } else {
        // Without a range the anchor follows the caret, so a later Shift step starts from here.
        m_iAnchor = m_iCaret;
        Select(m_iCaret);
    }
    PlayClickSound();
    return true;
}

}  // namespace Weve
