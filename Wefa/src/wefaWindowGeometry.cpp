/*
 * Keeps a window's size, position, frame, scroll offset and layout manager consistent. Size
 * changes here run through SetSize, which clamps to the stored limits, lays out the children and
 * sends messages to the window and its parent. Positions are stored relative to the parent, and
 * GetAbsPos adds up the ancestors to get screen coordinates. Setters return early when nothing
 * changes, which saves repaints and keeps messages from repeating.
 */
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <climits>

namespace Weve {

namespace {
// A negative maximum means no limit, and a maximum wins over a larger minimum: value 50 with
// minimum 80 and maximum 60 gives 60.
int32_t GeometryClampAxis(int32_t p_iValue, int32_t p_iMin, int32_t p_iMax)
{
    const int32_t iValue = std::max(p_iValue, p_iMin);
    return (p_iMax >= 0 && iValue >= p_iMax) ? p_iMax : iValue;
}
}  // namespace

void CWindow::SetSize(int32_t p_iWidth, int32_t p_iHeight)
{
    const int32_t iWidth = GeometryClampAxis(p_iWidth, m_xMinSize.x, m_xMaxSize.x);
    const int32_t iHeight = GeometryClampAxis(p_iHeight, m_xMinSize.y, m_xMaxSize.y);
    // Compares the clamped size, so a request beyond the limits that changes nothing sends no
    // message. This also stops a layout pass that sets the same size again from going round in
    // circles.
    if ((iWidth == m_iWidth && iHeight == m_iHeight) || HasFlag(WF_Desktop)) {
        return;
    }
    // Invalidated before and after the change so that both the old and the new area are repainted.
    InvalidateWindow();
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    Relayout();
    InvalidateWindow();
    CWindowMgr& rxMgr = CWindowMgr::Get();
    // Both handles are copied first, so the second send reads nothing from this object even if
    // handling the first one destroys the window.
    const CWindowHandle iSelf = m_iHandle;
    const CWindowHandle iParent = m_iParent;
    rxMgr.SendMessage(WefaMakeMessage(UIMsg::sWSize, 0, 0), iSelf);
    if (iParent != 0) {
        rxMgr.SendMessage(WefaMakeMessage(UIMsg::sChWSize, 0, static_cast<int32_t>(iSelf)), iParent);
    }
}

void CWindow::Relayout()
{
    if (m_pxLayout != nullptr) {
        // The layout gets the area inside the frame: width 200 with left and right borders of 4
        // leaves 192.
        m_pxLayout->Layout(0, 0, m_iWidth - m_xFrame.left - m_xFrame.right, m_iHeight - m_xFrame.top - m_xFrame.bottom);
    }
}

void CWindow::AssureMinSize(const YPnt& p_krMin)
{
    // Only ever asks for growth; SetSize still applies the maximum, which may hold the window
    // below p_krMin.
    SetSize(std::max(m_iWidth, p_krMin.x), std::max(m_iHeight, p_krMin.y));
}

void CWindow::AssureMaxSize(const YPnt& p_krMax)
{
    // A negative component leaves that axis at its current size.
    SetSize(p_krMax.x < 0 ? m_iWidth : std::min(m_iWidth, p_krMax.x),
            p_krMax.y < 0 ? m_iHeight : std::min(m_iHeight, p_krMax.y));
}

void CWindow::AutoSize(bool p_bMayShrink)
{
    YPnt xExtent = p_bMayShrink ? YPnt(0, 0) : GetSize();
    const bool bAbsolute = HasFlag(WF_Desktop);
    for (int32_t i = 0; i < NumChildWindows(); ++i) {
        const CWindow* pxChild = GetChildWindow(i);
        if (pxChild == nullptr) {
            continue;
        }
        // The desktop measures its children in absolute coordinates, other windows in the stored,
        // parent-relative ones.
        const YPnt xPos = bAbsolute ? pxChild->GetAbsPos() : pxChild->GetStoredPos();
        xExtent.x = std::max(xExtent.x, xPos.x + pxChild->GetWidth());
        xExtent.y = std::max(xExtent.y, xPos.y + pxChild->GetHeight());
    }
    AssureMinSize(xExtent);
}

void CWindow::SetMinSize(const YPnt& p_krMin)
{
    // Stored before resizing, because SetSize clamps against the member.
    m_xMinSize = p_krMin;
    AssureMinSize(p_krMin);
}

void CWindow::SetMaxSize(const YPnt& p_krMax)
{
    m_xMaxSize = p_krMax;
    AssureMaxSize(p_krMax);
}

void CWindow::ConstraintMinSize(const YPnt& p_krMin)
{
    // Can only tighten the limit: each axis keeps the larger minimum.
    m_xMinSize = YPnt(std::max(m_xMinSize.x, p_krMin.x), std::max(m_xMinSize.y, p_krMin.y));
    AssureMinSize(m_xMinSize);
}

void CWindow::ConstraintMaxSize(const YPnt& p_krMax)
{
    // A negative argument leaves the axis alone, and -1 in the member means no limit yet. A
    // maximum of 200 becomes 150 when given 150, but stays 200 when given 300.
    if (p_krMax.x >= 0 && (m_xMaxSize.x == -1 || m_xMaxSize.x > p_krMax.x)) {
        m_xMaxSize.x = p_krMax.x;
    }
    if (p_krMax.y >= 0 && (m_xMaxSize.y == -1 || m_xMaxSize.y > p_krMax.y)) {
        m_xMaxSize.y = p_krMax.y;
    }
    AssureMaxSize(m_xMaxSize);
}

void CWindow::SetPos(int32_t p_iX, int32_t p_iY)
{
    if (p_iX == m_iX && p_iY == m_iY) {
        return;
    }
    const YPnt xOld(m_iX, m_iY);
    if (GetIsTopLevelWindow()) {
        InvalidateWindow();
        m_iX = p_iX;
        m_iY = p_iY;
        // A top-level position arrives in screen coordinates and goes to the device as such. Only
        // afterwards is it converted for storage: with the parent at (100,100), (150,120) is
        // stored as (50,20).
        CWindowMgr::Get().MoveTopLevelToDevice(this, YPnt(p_iX, p_iY));
        const CWindow* pxParent = GetParentWindow();
        if (pxParent != nullptr) {
            const YPnt xRel = pxParent->ScreenToWindow(YPnt(p_iX, p_iY));
            m_iX = xRel.x;
            m_iY = xRel.y;
        }
        InvalidateWindow();
    } else {
        if (HasFlag(WF_Desktop)) {
            return;
        }
        InvalidateWindow();
        m_iX = p_iX;
        m_iY = p_iY;
        InvalidateWindow();
    }
    // Compares stored coordinates, after any conversion to the parent's.
    if (xOld.x != m_iX || xOld.y != m_iY) {
        CWindowMgr::Get().SendMessage(WefaMakeMessage(UIMsg::sWChPos, 0, 0), m_iHandle);
    }
}

YPnt CWindow::GetPos() const
{
    return GetIsTopLevelWindow() ? GetAbsPos() : GetStoredPos();
}

// Adds each ancestor's position, client offset and, if it has WF_Frame, its left and top border. A
// child at (10,5) in a parent at (100,50) with offset (0,-20) and borders of 4 ends at (114,39).
// The guard ends the loop even if the parent chain were circular.
YPnt CWindow::GetAbsPos() const
{
    YPnt xPos(m_iX, m_iY);
    const CWindow* pxAncestor = GetParentWindow();
    for (int32_t iGuard = 0; pxAncestor != nullptr && iGuard <= kiMaxTreeDepth; ++iGuard) {
        xPos.x += pxAncestor->m_iX + pxAncestor->m_xClientOffset.x;
        xPos.y += pxAncestor->m_iY + pxAncestor->m_xClientOffset.y;
        if (pxAncestor->HasFlag(WF_Frame)) {
            xPos.x += pxAncestor->m_xFrame.left;
            xPos.y += pxAncestor->m_xFrame.top;
        }
        pxAncestor = pxAncestor->GetParentWindow();
    }
    return xPos;
}

YRct CWindow::GetAbsRect() const
{
    const YPnt xPos = GetAbsPos();
    // Held at the int limits for windows as large as an int holds.
    const auto fnEnd = [](int32_t p_iStart, int32_t p_iSize) {
        // Added in 64 bits, since the sum of two int32_t values could overflow before the limit is
        // applied.
        return static_cast<int32_t>(std::min<int64_t>(int64_t{p_iStart} + p_iSize, INT32_MAX));
    };
    return YRct(xPos.x, xPos.y, fnEnd(xPos.x, m_iWidth), fnEnd(xPos.y, m_iHeight));
}

YPnt CWindow::ScreenToWindow(const YPnt& p_krAbs) const
{
    const YPnt xPos = GetAbsPos();
    return YPnt(p_krAbs.x - xPos.x, p_krAbs.y - xPos.y);
}

void CWindow::SetFrame(bool p_bFrame)
{
    if (HasFlag(WF_Frame) == p_bFrame) {
        return;
    }
    SetFlag(WF_Frame, p_bFrame);
    OnResize();
    InvalidateWindow();
}

void CWindow::SetFrameSize(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom)
{
    const YRct xFrame(p_iLeft, p_iTop, p_iRight, p_iBottom);
    if (xFrame == m_xFrame) {
        return;
    }
    m_xFrame = xFrame;
    // The border widths reduce the area passed to the layout, so the children must be arranged
    // again.
    Relayout();
    InvalidateWindow();
}

YRct CWindow::GetFrameSize() const
{
    return HasFlag(WF_Frame) ? m_xFrame : YRct();
}

void CWindow::SetFrameStyle(int32_t p_iStyle)
{
    if (p_iStyle == m_iFrameStyle) {
        return;
    }
    m_iFrameStyle = p_iStyle;
    InvalidateWindow();
}

void CWindow::SetClientOffset(int32_t p_iX, int32_t p_iY, bool p_bNotify)
{
    if (p_iX == m_xClientOffset.x && p_iY == m_xClientOffset.y) {
        return;
    }
    // Children need no update, since GetAbsPos reads the offset when asked. Without p_bNotify
    // there is neither a repaint nor a scroll message.
    m_xClientOffset = YPnt(p_iX, p_iY);
    if (p_bNotify) {
        InvalidateWindow();
        CWindowMgr::Get().SendMessage(WefaMakeMessage(UIMsg::sWScroll, 0, 0), m_iHandle);
    }
}

bool CWindow::CanTakeLayout(const CLayoutMgr* p_pkLayout) const
{
    // Owner 0 marks a layout that no window holds.
    return p_pkLayout == nullptr || p_pkLayout == GetLayoutMgr() || p_pkLayout->GetOwnerWindow() == 0;
}

// A layout another window holds would be deleted twice.
void CWindow::SetLayoutMgr(CLayoutMgr* p_pxLayout)
{
    if (p_pxLayout != nullptr && p_pxLayout != m_pxLayout && p_pxLayout->GetOwnerWindow() != 0) {
        YLogHook::Log(kpkLogChannel, kiLogError, "SetLayoutMgr: the layout belongs to another window");
        return;
    }
    // Setting the current layout again must not release it, as it stays in use.
    if (m_pxLayout != nullptr && m_pxLayout != p_pxLayout) {
        m_pxLayout->Release();
    }
    m_pxLayout = p_pxLayout;
    if (m_pxLayout != nullptr) {
        m_pxLayout->SetOwnerWindow(m_iHandle);
    }
}

}  // namespace Weve
