/*
 * Reads the window's bounds and reads or sets the cursor's clip area, converting between the
 * Windows RECT and the input code's own rectangle. The values are screen coordinates throughout.
 */
#include "clnApp/win/clnMouseInputWin.h"

namespace {

cln::CMouseRect MouseWinRect(const RECT& p_krRect)
{
    return {static_cast<int32_t>(p_krRect.left), static_cast<int32_t>(p_krRect.top),
            static_cast<int32_t>(p_krRect.right), static_cast<int32_t>(p_krRect.bottom)};
}

}  // namespace

cln::CMouseRect CMouseInputSysWin::GetWindowRect()
{
    // Zeroed so that a call that writes nothing yields an empty rectangle.
    RECT xRect{};
    ::GetWindowRect(m_pxWnd, &xRect);
    return MouseWinRect(xRect);
}

cln::CMouseRect CMouseInputSysWin::GetClip()
{
    RECT xRect{};
    GetClipCursor(&xRect);
    return MouseWinRect(xRect);
}

void CMouseInputSysWin::SetClip(const cln::CMouseRect& p_krRect)
{
    const RECT xRect = {p_krRect.m_iLeft, p_krRect.m_iTop, p_krRect.m_iRight, p_krRect.m_iBottom};
    ClipCursor(&xRect);
}
