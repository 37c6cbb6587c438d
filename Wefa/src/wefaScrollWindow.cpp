// The scrolled view: which bars show, their sizes and places, and the scroll
// offset kept inside the content.
#include "wefa/wefaScrollWindow.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace Weve {

namespace {
// The order must match the ST_ values: SetAttrib takes a word's index as the mode, and GetAttrib
// uses the mode as the index.
constexpr const char* kapkScrollTypeWords[ST_NUMTYPES] = {"auto", "always", "never"};
}  // namespace

CScrollWindow2::CScrollWindow2()
{
    // The range and the sizes are provisional; PlaceBars sets the real ones when a bar is shown.
    auto* pxBarH = new CScrollBar(YPnt(0, 0), SB_Horizontal, 100);
    auto* pxBarV = new CScrollBar(YPnt(0, 0), SB_Vertical, 100);
    pxBarH->SetSize(100, m_iBarHeightH);
    pxBarV->SetSize(m_iBarWidthV, 100);
    // The bars are remembered by handle, and GetScrollBar looks them up each time.
    m_iBarH = pxBarH->GetHandle();
    m_iBarV = pxBarV->GetHandle();
    // Keeps the bars above the content, which consists of children of the same window.
    pxBarH->SetAlwaysOnTop(true);
    pxBarV->SetAlwaysOnTop(true);
    AddChild(pxBarH);
    AddChild(pxBarV);
    SetFrameStyle(1);
    SetSize(200, 200);
    ArrangeBars();
}

CScrollWindow2::~CScrollWindow2() = default;

// A value other than SB_Horz means the vertical bar. The result is null if the window manager no
// longer knows the handle, so callers test it where the bar may be gone.
CScrollBar* CScrollWindow2::GetScrollBar(int32_t p_eBar) const
{
    CWindow* pxBar = CWindowMgr::Get().GetWindow(p_eBar == SB_Horz ? m_iBarH : m_iBarV);
    return static_cast<CScrollBar*>(pxBar);
}

// Both keep the two bars: they are taken out first and put back afterwards.
void CScrollWindow2::RemoveAllChildren()
{
    // A bar that is out of the child list still exists under its handle, which is how GetScrollBar
    // finds it for putting it back.
    CWindow::RemoveChild(m_iBarH);
    CWindow::RemoveChild(m_iBarV);
    CWindow::RemoveAllChildren();
    CWindow::AddChild(GetScrollBar(SB_Horz));
    CWindow::AddChild(GetScrollBar(SB_Vert));
}

void CScrollWindow2::DeleteAllChildren()
{
    // The bars must be out of the list before the children are deleted, or they would be deleted
    // too and the handles would lead nowhere.
    CWindow::RemoveChild(m_iBarH);
    CWindow::RemoveChild(m_iBarV);
    CWindow::DeleteAllChildren();
    CWindow::AddChild(GetScrollBar(SB_Horz));
    CWindow::AddChild(GetScrollBar(SB_Vert));
}

bool CScrollWindow2::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    const bool bHorz = p_krKey == "scrolltype_h";
    if (!bHorz && p_krKey != "scrolltype_v") {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    // An unknown word matches no entry and leaves the mode as it was; the key still counts as
    // handled.
    for (int32_t i = 0; i < ST_NUMTYPES; ++i) {
        if (p_krValue == kapkScrollTypeWords[i]) {
            SetScrollType(bHorz ? SB_Horz : SB_Vert, i);
        }
    }
    return true;
}

bool CScrollWindow2::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "scrolltype_h" || p_krKey == "scrolltype_v") {
        const int32_t iMode = p_krKey == "scrolltype_h" ? m_iModeH : m_iModeV;
        // The clamp keeps the index inside the table.
        po_rsValue = kapkScrollTypeWords[std::clamp(iMode, 0, ST_NUMTYPES - 1)];
        return true;
    }
    return CWindow::GetAttrib(p_krKey, po_rsValue);
}

bool CScrollWindow2::OnResize()
{
    ArrangeBars();
    return true;
}

bool CScrollWindow2::OnScroll()
{
    ArrangeBars();
    return true;
}

int32_t CScrollWindow2::GetScrollPosH() const
{
    const CScrollBar* pxBar = GetScrollBar(SB_Horz);
    // A hidden bar counts as position 0, even if it still holds another one.
    return m_bShowH && pxBar != nullptr ? pxBar->GetScrollPos() : 0;
}

int32_t CScrollWindow2::GetScrollPosV() const
{
    const CScrollBar* pxBar = GetScrollBar(SB_Vert);
    return m_bShowV && pxBar != nullptr ? pxBar->GetScrollPos() : 0;
}

int32_t CScrollWindow2::GetScrollType(int32_t p_eBar) const
{
    return p_eBar == SB_Horz ? m_iModeH : m_iModeV;
}

// With a fixed mode the answer follows the mode at once, even before the bars are next arranged.
bool CScrollWindow2::HasScrollBar(int32_t p_eType) const
{
    const int32_t iMode = GetScrollType(p_eType);
    if (iMode == ST_ALWAYS || iMode == ST_NEVER) {
        return iMode == ST_ALWAYS;
    }
    return IsBarShown(p_eType);
}

void CScrollWindow2::ScrollToH(int32_t p_iVal)
{
    if (CScrollBar* pxBar = GetScrollBar(SB_Horz)) {
        pxBar->SetScrollPos(p_iVal);
    }
}

void CScrollWindow2::ScrollToV(int32_t p_iVal)
{
    if (CScrollBar* pxBar = GetScrollBar(SB_Vert)) {
        pxBar->SetScrollPos(p_iVal);
    }
}

// Values outside the table are ignored. The mode is just stored here; ArrangeBars reads it the
// next time it runs.
void CScrollWindow2::SetScrollType(int32_t p_eBar, int32_t p_eScrollType)
{
    if (p_eScrollType < 0 || p_eScrollType >= ST_NUMTYPES) {
        return;
    }
    (p_eBar == SB_Horz ? m_iModeH : m_iModeV) = p_eScrollType;
}

void CScrollWindow2::SetContentSize(int32_t p_iWidth, int32_t p_iHeight)
{
    // An unchanged size skips the arranging.
    if (p_iWidth == m_iContentWidth && p_iHeight == m_iContentHeight) {
        return;
    }
    m_iContentWidth = p_iWidth;
    m_iContentHeight = p_iHeight;
    OnResize();
}

bool CScrollWindow2::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->HasTag(UIMsg::sSBChang)) {
        const YPnt xOld = GetClientOffset();
        // The offset is the negative of the bar's position: position 40 moves the content to -40.
        // A direction without a shown bar keeps its old offset.
        SetClientOffset(m_bShowH ? -GetScrollPosH() : xOld.x, m_bShowV ? -GetScrollPosV() : xOld.y, true);
        return true;
    }
    // Unlike the bar's message, the wheel message still goes on to CWindow after the scrolling.
    if (p_krMsg && p_krMsg->HasTag(UIMsg::sMWheel) && m_bShowV) {
        CScrollBar* pxBarV = GetScrollBar(SB_Vert);
        const CScrollBar* pxBarH = GetScrollBar(SB_Horz);
        // The wheel word carries a signed 16-bit delta.
        const int32_t iDelta = static_cast<int16_t>(WefaWordA(p_krMsg) & 0xFFFF);
        if (pxBarV != nullptr && pxBarH != nullptr) {
            // Integer division turns the delta into whole steps: 240 makes two steps up, -120 one
            // step down, and a delta smaller than 120 makes none.
            pxBarV->SetScrollPos(pxBarV->GetScrollPos() - (iDelta / 120) * pxBarH->GetScrollSpeed());
        }
    }
    return CWindow::DispatchMessage(p_krMsg);
}

// The whole window in coordinates that scroll with the content: size 200 by 200 and offset (0,
// -40) give (0, 40, 200, 240). What is painted there stands still while the content moves.
YRct CScrollWindow2::GetFixedRect() const
{
    const YPnt xOffset = GetClientOffset();
    return YRct(-xOffset.x, -xOffset.y, GetWidth() - xOffset.x, GetHeight() - xOffset.y);
}

// Narrows the clip to the area inside the frame and returns it. The old clip goes into
// po_rxOldLocal, which the caller passes to RestoreClip after painting.
YRct CScrollWindow2::ClipToInside(CPaintContext& p_rxContext, YRct& po_rxOldLocal) const
{
    po_rxOldLocal = p_rxContext.GetClipRect();
    const YRct xFixed = GetFixedRect();
    const YRct xFrame = GetFrameSize();
    const YRct xInside(xFixed.left + xFrame.left, xFixed.top + xFrame.top, xFixed.right - xFrame.right,
                       xFixed.bottom - xFrame.bottom);
    YRct xClip;
    xInside.Intersect(xClip, po_rxOldLocal);
    // RestoreClip also serves to set the new clip, as it does the shift to device pixels.
    RestoreClip(p_rxContext, xClip);
    return xClip;
}

void CScrollWindow2::RestoreClip(CPaintContext& p_rxContext, const YRct& p_krOldLocal)
{
    // The clip is set in device pixels.
    const YPnt xOrigin = p_rxContext.GetOrigin();
    // Local to device by adding the origin: a left edge of 10 with origin 50 becomes 60.
    p_rxContext.SetClip(YRct(p_krOldLocal.left + xOrigin.x, p_krOldLocal.top + xOrigin.y,
                             p_krOldLocal.right + xOrigin.x, p_krOldLocal.bottom + xOrigin.y));
}

void CScrollWindow2::Paint(CPaintContext& p_rxContext)
{
    // This flag leaves out both the background and the frame.
    if (HasFlag(WF_AllWndsTransparent)) {
        return;
    }
    const YRct xRect = GetFixedRect();
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    // Without a skin a normal background is not filled, whereas a plain colour needs no skin.
    if (GetBackgroundType() == BT_Normal && pxSkin != nullptr) {
        pxSkin->FillBackground(p_rxContext, xRect, 0);
    } else if (GetBackgroundType() == BT_Color) {
        p_rxContext.FillRect(xRect, GetBackgroundColor(), false);
    }
    if (HasFlag(WF_Frame) && pxSkin != nullptr) {
        pxSkin->DrawFrame(p_rxContext, xRect, GetFrameStyle(), 0);
    }
}

void CScrollWindow2::PaintOverlay(CPaintContext& p_rxContext)
{
    // The square between the bars exists just when both are shown; neither bar covers it.
    if (!m_bShowH || !m_bShowV) {
        return;
    }
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    const YRct xFrame = GetFrameSize();
    const YPnt xOffset = GetClientOffset();
    // Uses the same inner area and offset as PlaceBars, so the square meets the ends of the bars.
    // Width 200 with a frame of 2 on both sides and no offset puts the right edge at 196, and a
    // bar of 16 makes the square start at 180.
    const int32_t iRight = GetWidth() - xFrame.left - xFrame.right - xOffset.x;
    const int32_t iBottom = GetHeight() - xFrame.top - xFrame.bottom - xOffset.y;
    pxSkin->FillBackground(p_rxContext, YRct(iRight - m_iBarWidthV, iBottom - m_iBarHeightH, iRight, iBottom), 0);
}

bool CScrollWindow2::UpdateVisualization()
{
    CWindow::UpdateVisualization();
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin != nullptr) {
        // The insets depend on the frame style, and ArrangeBars takes them off the window's size.
        const YRct xInsets = pxSkin->GetFrameInsets(GetFrameStyle());
        SetFrameSize(xInsets.left, xInsets.top, xInsets.right, xInsets.bottom);
    }
    return true;
}

void CScrollWindow2::ReadSkinBarSizes()
{
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    // Without a device or skin the last known sizes stay in use.
    if (pxSkin != nullptr) {
        m_iBarWidthV = pxSkin->GetMetrics()[VM_ScrollBarWidth];
        m_iBarHeightH = pxSkin->GetMetrics()[VM_ScrollBarHeight];
    }
}

void CScrollWindow2::ArrangeBars()
{
    CScrollBar* pxBarH = GetScrollBar(SB_Horz);
    CScrollBar* pxBarV = GetScrollBar(SB_Vert);
    // Moving the offset and placing the bars can lead back here through OnResize or OnScroll, and
    // the flag stops that. The null tests also cover PlaceBars, which uses both bars untested.
    if (m_bArranging || pxBarH == nullptr || pxBarV == nullptr) {
        return;
    }
    m_bArranging = true;
    const YRct xFrame = GetFrameSize();
    const int32_t iAreaW = GetWidth() - xFrame.left - xFrame.right;
    const int32_t iAreaH = GetHeight() - xFrame.top - xFrame.bottom;
    // Both bars start hidden and disabled, and PlaceBars turns on the ones that are needed.
    for (CScrollBar* pxBar : {pxBarH, pxBarV}) {
        pxBar->SetVisible(false);
        pxBar->SetDisabled(true);
    }
    // The horizontal bar's height serves as the thickness in both directions.
    const int32_t iThick = pxBarH->GetHeight();
    ReadSkinBarSizes();
    int32_t iVisW = iAreaW;
    int32_t iVisH = iAreaH;
    m_bShowV = m_iModeV == ST_ALWAYS;
    m_bShowH = m_iModeH == ST_ALWAYS;
    iVisW -= m_bShowV ? iThick : 0;
    iVisH -= m_bShowH ? iThick : 0;
    // One bar takes room that may make the other necessary, so a second round is needed. With an
    // area of 200 by 200, thickness 16 and content 300 wide and 190 high, the first round shows
    // just the horizontal bar; this leaves a height of 184, and the second round shows the
    // vertical bar too.
    for (int32_t iRound = 0; iRound < 2; ++iRound) {
        if (!m_bShowV && m_iModeV != ST_NEVER && iVisH < m_iContentHeight) {
            m_bShowV = true;
            iVisW -= iThick;
        }
        if (!m_bShowH && m_iModeH != ST_NEVER && iVisW < m_iContentWidth) {
            m_bShowH = true;
            iVisH -= iThick;
        }
    }
    // Comes before PlaceBars, which takes the bars' positions and places from the corrected
    // offset.
    KeepContentInView(iVisW, iVisH);
    PlaceBars(iAreaW, iAreaH, iVisW, iVisH);
    InvalidateWindow();
    m_bArranging = false;
}

// Shrunk content pulls a scrolled offset back so that no empty band shows.
// The visible height is used, so a shown horizontal bar never hides the end.
void CScrollWindow2::KeepContentInView(int32_t p_iVisibleWidth, int32_t p_iVisibleHeight)
{
    const YPnt xOffset = GetClientOffset();
    // The empty band below the content: visible 200, content 300 and offset -150 leave 50. The
    // 64-bit sums cannot overflow.
    const int64_t iSpareY = static_cast<int64_t>(p_iVisibleHeight) - m_iContentHeight - xOffset.y;
    const int64_t iSpareX = static_cast<int64_t>(p_iVisibleWidth) - m_iContentWidth - xOffset.x;
    if (iSpareY <= 0 && iSpareX <= 0) {
        return;
    }
    // With a band of 50 as above, the new offset is 200 - 300 = -100, which puts the content's end
    // at the view's end.
    int64_t iNewY = iSpareY < 1 ? xOffset.y : static_cast<int64_t>(p_iVisibleHeight) - m_iContentHeight;
    // Content smaller than the view would give a positive offset; 0 keeps it at the top.
    iNewY = std::min<int64_t>(iNewY, 0);
    // Reaches the same result by adding the band to the offset: -150 + 50 = -100.
    const int64_t iNewX = std::min<int64_t>(xOffset.x + std::max<int64_t>(iSpareX, 0), 0);
    // The upper side needs no test, as both values are 0 or less by now.
    const int32_t iOffX = static_cast<int32_t>(std::max<int64_t>(iNewX, INT32_MIN));
    const int32_t iOffY = static_cast<int32_t>(std::max<int64_t>(iNewY, INT32_MIN));
    SetClientOffset(iOffX, iOffY, true);
}

void CScrollWindow2::PlaceBars(int32_t p_iAreaWidth, int32_t p_iAreaHeight, int32_t p_iVisibleWidth,
                               int32_t p_iVisibleHeight)
{
    CScrollBar* pxBarH = GetScrollBar(SB_Horz);
    CScrollBar* pxBarV = GetScrollBar(SB_Vert);
    const YPnt xOffset = GetClientOffset();
    const int32_t iThick = pxBarH->GetHeight();
    if (m_bShowH) {
        pxBarH->SetVisible(true);
        pxBarH->SetDisabled(false);
        // When both bars show, each stops short of the corner that PaintOverlay fills.
        pxBarH->SetSize(m_bShowV ? p_iAreaWidth - iThick : p_iAreaWidth, m_iBarHeightH);
        // Range content - 1 and page the visible size: the bar's limit is the overflow.
        pxBarH->SetScrollRange(std::max(m_iContentWidth, 1) - 1);
        // Must follow the range, because SetPageSize clamps the page to it. Content 300 and
        // visible 200 give range 299, page 200 and a limit of 100.
        pxBarH->SetPageSize(p_iVisibleWidth);
    }
    if (m_bShowV) {
        pxBarV->SetVisible(true);
        pxBarV->SetDisabled(false);
        pxBarV->SetSize(m_iBarWidthV, m_bShowH ? p_iAreaHeight - iThick : p_iAreaHeight);
        pxBarV->SetScrollRange(std::max(m_iContentHeight, 1) - 1);
        pxBarV->SetPageSize(p_iVisibleHeight);
    }
    // Set after range and page, so that the position is clamped to the new limit. An offset of
    // -100 becomes position 100.
    pxBarH->SetScrollPos(-xOffset.x);
    pxBarV->SetScrollPos(-xOffset.y);
    // The bars are children and would scroll along with the content, so the offset is taken off
    // again. With area height 200, a bar of 16 and offset -40 the bar goes to 224, which appears
    // at 184.
    pxBarH->SetPos(-xOffset.x, p_iAreaHeight - m_iBarHeightH - xOffset.y);
    pxBarV->SetPos(p_iAreaWidth - m_iBarWidthV - xOffset.x, -xOffset.y);
}

}  // namespace Weve
