// The frame window's caption: layout, caption buttons, moving, minimize,
// maximize and restore, painting.
#include "wefa/wefaFrameWindow.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaWindowMgr.h"

namespace Weve {

namespace {
constexpr int32_t kiFwButtonPressed = 5;
constexpr int32_t kiFwButtonNormal = 2;
// Indexed by caption button, like m_axButtons and the kinds in Paint; the entries must stay in the
// order minimize, maximize, close.
constexpr int32_t kaiButtonStyles[CFrameWindow::CB_Count] = {CFrameWindow::WS_MinButton, CFrameWindow::WS_MaxButton,
                                                             CFrameWindow::WS_CloseButton};

// Left and top edges count as inside, right and bottom do not: a span from 0 to 10 takes 0 and 9
// but not 10. Adjoining rectangles therefore never both match.
bool FwRectHas(const YRct& p_krRect, const YPnt& p_krPnt)
{
    return p_krPnt.x >= p_krRect.left && p_krPnt.x < p_krRect.right && p_krPnt.y >= p_krRect.top &&
           p_krPnt.y < p_krRect.bottom;
}
}  // namespace

YRct CFrameWindow::GetCaptionButtonRect(int32_t p_iButton) const
{
    return p_iButton >= 0 && p_iButton < CB_Count ? m_axButtons[p_iButton] : YRct();
}

// Places the buttons from the right edge with a gap of 2. With width 200, button width 16 and
// right inset 4, close starts at 180, maximize at 162 and minimize at 144. Each button gets a
// place whether or not the style shows it, so hiding one leaves a gap.
void CFrameWindow::LayoutCaption()
{
    const CVisualization* pkSkin = Skin();
    if (pkSkin == nullptr) {
        return;
    }
    const int32_t* pkMetrics = pkSkin->GetMetrics();
    const int32_t iW = pkMetrics[VM_CaptionButtonWidth];
    const int32_t iH = pkMetrics[VM_CaptionButtonHeight];
    const YRct xSizable = pkSkin->GetFrameInsets(FT_WindowSizable);
    const int32_t iX = GetWidth() - iW - xSizable.right;
    // Centres the button in the bar: caption 20, button 14 and top inset 4 give 3 + 4 = 7.
    const int32_t iY = (pkMetrics[VM_CaptionHeight] - iH) / 2 + xSizable.top;
    for (int32_t i = 0; i < CB_Count; ++i) {
        const int32_t iLeft = iX - (CB_Close - i) * (iW + 2);
        m_axButtons[i] = YRct(iLeft, iY, iLeft + iW, iY + iH);
    }
}

bool CFrameWindow::OnResize()
{
    // The buttons hang on the right edge, so every change of width moves them.
    LayoutCaption();
    return CFrame::OnResize();
}

// Applies a new skin or device: frame widths first, then button places, then size limits. Both
// limits are overwritten, including those set earlier through SetAttrib.
bool CFrameWindow::UpdateVisualization()
{
    CFrame::UpdateVisualization();
    UpdateFrameWidths();
    const CVisualization* pkSkin = Skin();
    if (pkSkin == nullptr) {
        return true;
    }
    LayoutCaption();
    const YRct xSizable = pkSkin->GetFrameInsets(FT_WindowSizable);
    // The smallest height is just the caption and the borders, leaving no client area.
    SetMinSize(YPnt(kiMinWidth, pkSkin->GetMetrics()[VM_CaptionHeight] + xSizable.top + xSizable.bottom));
    const CWindow* pkParent = GetParentWindow();
    if (pkParent != nullptr) {
        // The largest size fills the parent inside its frame: a parent 800 wide with 4 on each
        // side allows 792. Without a parent the current size becomes the limit.
        const YRct xFrame = pkParent->GetFrameSize();
        SetMaxSize(YPnt(pkParent->GetWidth() - xFrame.left - xFrame.right,
                        pkParent->GetHeight() - xFrame.top - xFrame.bottom));
    } else {
        SetMaxSize(GetSize());
    }
    return true;
}

// Both dimensions must match exactly. This and IsAtMaxSize decide whether a caption button
// restores the window and which symbol it shows.
bool CFrameWindow::IsAtMinSize() const
{
    return GetWidth() == GetMinSize().x && GetHeight() == GetMinSize().y;
}

bool CFrameWindow::IsAtMaxSize() const
{
    return GetWidth() == GetMaxSize().x && GetHeight() == GetMaxSize().y;
}

void CFrameWindow::TakeSize(const YPnt& p_krSize)
{
    // A dimension without a limit keeps its size.
    SetSize(p_krSize.x < 0 ? GetWidth() : p_krSize.x, p_krSize.y < 0 ? GetHeight() : p_krSize.y);
}

bool CFrameWindow::Minimize()
{
    // A maximized window already holds its restore values. Maximized from 300x200 at (40, 30) and
    // then minimized, it still goes back to 300x200 at (40, 30).
    if (!IsAtMaxSize()) {
        m_xRestoreSize = GetSize();
        m_xRestorePos = GetPos();
    }
    TakeSize(GetMinSize());
    return true;
}

bool CFrameWindow::Maximize()
{
    // The same rule the other way round: coming from the minimum size, the values saved by
    // Minimize stay.
    if (!IsAtMinSize()) {
        m_xRestoreSize = GetSize();
        m_xRestorePos = GetPos();
    }
    TakeSize(GetMaxSize());
    SetPos(0, 0);
    return true;
}

// Needs a preceding Minimize or Maximize to have saved the values, which are used up here and
// reset to zero.
bool CFrameWindow::RestoreSize()
{
    SetSize(m_xRestoreSize.x, m_xRestoreSize.y);
    SetPos(m_xRestorePos);
    m_xRestoreSize = YPnt(0, 0);
    m_xRestorePos = YPnt(0, 0);
    return true;
}

void CFrameWindow::SetButtonPressed(int32_t p_iButton, bool p_bPressed)
{
    if (IsButtonPressed(p_iButton) == p_bPressed) {
        return;
    }
    // Each button owns two bits: the lower says the press began on it, the upper says it looks
    // pressed. The upper bits are 2, 8 and 32 for buttons 0, 1 and 2.
    const uint8_t iBit = static_cast<uint8_t>(2 << (2 * p_iButton));
    m_iButtonFlags = static_cast<uint8_t>(p_bPressed ? (m_iButtonFlags | iBit) : (m_iButtonFlags & ~iBit));
    InvalidateWindow(m_axButtons[p_iButton]);
}

// Starts either a button press or a window move, and returns false when the point is not for the
// caption. WS_FixedPos rejects the press before the buttons are tested, so it stops them as well
// as moving.
bool CFrameWindow::PressCaption(const YPnt& p_krLocal)
{
    const YRct xFrame = GetFrameSize();
    const CVisualization* pkSkin = Skin();
    const int32_t iCaption = pkSkin != nullptr ? pkSkin->GetMetrics()[VM_CaptionHeight] : 0;
    // The bar is the lowest part of the top frame, edges excluded: with a top frame of 24 and a
    // caption of 20, y runs from 5 to 23.
    const bool bInBar = p_krLocal.x > xFrame.left && p_krLocal.x < GetWidth() - xFrame.right &&
                        p_krLocal.y > xFrame.top - iCaption && p_krLocal.y < xFrame.top;
    if (!HasCaptionArea() || (m_iStyle & WS_FixedPos) != 0 || !bInBar) {
        return false;
    }
    // Capture keeps mouse events coming while the pointer is outside the window; ReleaseCaption
    // gives it back.
    CWindowMgr::Get().SetCapture(this);
    for (int32_t i = 0; i < CB_Count; ++i) {
        if ((m_iStyle & kaiButtonStyles[i]) != 0 && FwRectHas(m_axButtons[i], p_krLocal)) {
            m_iButtonFlags = static_cast<uint8_t>(m_iButtonFlags | (1 << (2 * i)));
            SetButtonPressed(i, true);
            return true;
        }
    }
    m_bMoving = true;
    m_xGrab = p_krLocal;
    return true;
}

bool CFrameWindow::OnLButtonDown(const YPnt& p_krAbs)
{
    return PressCaption(ScreenToWindow(p_krAbs)) || CFrame::OnLButtonDown(p_krAbs);
}

bool CFrameWindow::OnMouseMove(const YPnt& p_krAbs)
{
    const CWindow* pkParent = GetParentWindow();
    if (m_bMoving) {
        if (pkParent != nullptr && FwRectHas(pkParent->GetAbsRect(), p_krAbs)) {
            const YPnt xInParent = pkParent->ScreenToWindow(p_krAbs);
            // Keeps the grabbed point under the pointer: pointer at 130 in the parent and grab at
            // 30 put the window at 100. Outside the parent the window stays put, but the event is
            // still consumed.
            SetPos(xInParent.x - m_xGrab.x, xInParent.y - m_xGrab.y);
        }
        return true;
    }
    if (m_iButtonFlags != 0) {
        const YPnt xLocal = ScreenToWindow(p_krAbs);
        for (int32_t i = 0; i < CB_Count; ++i) {
            if (IsButtonArmed(i)) {
                // Sliding off the armed button lifts it and sliding back presses it again, so
                // letting go elsewhere cancels the click.
                SetButtonPressed(i, FwRectHas(m_axButtons[i], xLocal));
            }
        }
        return true;
    }
    return CFrame::OnMouseMove(p_krAbs);
}

void CFrameWindow::ReleaseCaption()
{
    CWindowMgr::Get().ReleaseCapture(this);
    m_bMoving = false;
    // The state is copied and cleared before any action runs, so the actions find the gesture
    // already finished.
    const uint8_t iFlags = m_iButtonFlags;
    m_iButtonFlags = 0;
    InvalidateWindow();
    if ((iFlags & (2 << (2 * CB_Minimize))) != 0) {
        IsAtMinSize() ? RestoreSize() : Minimize();
    }
    if ((iFlags & (2 << (2 * CB_Maximize))) != 0) {
        IsAtMaxSize() ? RestoreSize() : Maximize();
    }
    // Closing comes last because it can destroy the window; nothing here touches members
    // afterwards.
    if ((iFlags & (2 << (2 * CB_Close))) != 0) {
        FireOnClose();
    }
}

bool CFrameWindow::OnLButtonUp(const YPnt& p_krAbs)
{
    if (!m_bMoving && m_iButtonFlags == 0) {
        return CFrame::OnLButtonUp(p_krAbs);
    }
    ReleaseCaption();
    return true;
}

void CFrameWindow::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pkSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pkSkin == nullptr) {
        return;
    }
    const YRct xFrame = GetFrameSize();
    pkSkin->FillBackground(p_rxContext,
                           YRct(xFrame.left, xFrame.bottom, GetWidth() - xFrame.right, GetHeight() - xFrame.bottom),
                           BG_Normal);
    // Painted over the background; the caption and its buttons follow on top.
    CFrame::Paint(p_rxContext);
    if (!HasCaptionArea()) {
        return;
    }
    // Plain insets are used because the top value of GetFrameSize already includes the caption
    // height.
    const YRct xBorders = pkSkin->GetFrameInsets((m_iStyle & WS_Resize) != 0 ? FT_WindowSizable : FT_WindowFixed);
    pkSkin->DrawCaption(p_rxContext, YPnt(xBorders.left, xBorders.top), GetWidth() - 2 * xBorders.left, GetText(),
                        GetActive());
    // The restore symbol appears under the same conditions in which ReleaseCaption calls
    // RestoreSize.
    const int32_t aiKinds[CB_Count] = {IsAtMinSize() ? BT_RestoreSize : BT_Minimize,
                                       IsAtMaxSize() ? BT_RestoreSize : BT_Maximize, BT_Close};
    for (int32_t i = 0; i < CB_Count; ++i) {
        if ((m_iStyle & kaiButtonStyles[i]) != 0) {
            pkSkin->DrawCaptionButton(p_rxContext, YPnt(m_axButtons[i].left, m_axButtons[i].top), aiKinds[i],
                                      IsButtonPressed(i) ? kiFwButtonPressed : kiFwButtonNormal);
        }
    }
}

}  // namespace Weve
