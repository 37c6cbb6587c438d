// The scroll bar's state, thumb, buttons, attributes and painting; its
// mouse input is in wefaScrollBarInput.cpp.
#include "wefa/wefaScrollBar.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace Weve {

// A held arrow repeats its click, and CScrollBar::DispatchMessage makes a step of each click
// message it gets.
CScrollBarButton::CScrollBarButton(int32_t p_iDirection) : m_iDirection(p_iDirection)
{
    SetMouseAutoRepeat(true);
    SetIgnoreDoubleClick(true);
}

void CScrollBarButton::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin != nullptr) {
        // A disabled button is drawn up even while it counts as pressed.
        const bool bDown = GetPressed() && IsEnabled();
        pxSkin->DrawScrollButton(p_rxContext, YPnt(0, 0), m_iDirection, bDown ? FT_BtnDown : FT_BtnUp);
    }
}

CScrollBar::CScrollBar()
{
    Init(SB_Vertical, 0);
}

CScrollBar::CScrollBar(const YPnt& p_krPos, int32_t p_iStyle, int32_t p_iRange)
{
    Init(p_iStyle, p_iRange);
    InvalidateWindow();
    SetPos(p_krPos);
}

CScrollBar::~CScrollBar()
{
    // A bar destroyed in mid-drag must give the capture back, or the window manager would keep it
    // for a dead window.
    if (m_bDragging) {
        CWindowMgr::Get().ReleaseCapture(this);
    }
}

void CScrollBar::Init(int32_t p_iStyle, int32_t p_iRange)
{
    // The range is never negative, so range + 1, the divisor in RecalcThumb, is at least 1.
    m_iRange = std::max(p_iRange, 0);
    m_iStyle = p_iStyle;
    if ((m_iStyle & SB_NoButtons) == 0) {
        MakeButton(m_iFirst);
        MakeButton(m_iSecond);
        m_iButtonLenH = m_iBarWidth;
        m_iButtonLenV = m_iBarHeight;
        GetButton(0)->SetDirection(IsHorizontal() ? BT_LeftArrow : BT_UpArrow);
        GetButton(1)->SetDirection(IsHorizontal() ? BT_RightArrow : BT_DownArrow);
    }
}

// The buttons are kept as handles and looked up on each call, so a button that no longer exists
// gives null, as does an index other than 0 or 1.
CScrollBarButton* CScrollBar::GetButton(int32_t p_iIndex) const
{
    const CWindowHandle iHandle = p_iIndex == 0 ? m_iFirst : p_iIndex == 1 ? m_iSecond : 0;
    return iHandle != 0 ? dynamic_cast<CScrollBarButton*>(CWindowMgr::Get().GetWindow(iHandle)) : nullptr;
}

// The greatest position, at which the last page ends on the last unit: range 99 and page 20 give
// 80. It falls below 0 when the page is larger than range + 1, so callers hold the position at 0
// themselves.
int32_t CScrollBar::GetScrollLimit() const
{
    return m_iRange - m_iPage + 1;
}

void CScrollBar::SetScrollRange(int32_t p_iRange)
{
    if (p_iRange == m_iRange) {
        return;
    }
    m_iRange = std::max(p_iRange, 0);
    // The page may now exceed range + 1, putting the limit below 0: the
    // position still stays at 0 or above.
    m_iPos = std::max(std::min(m_iPos, GetScrollLimit()), 0);
    // A position pulled in by a smaller range is not reported to the parent; that happens in
    // SetScrollPos alone.
    RecalcThumb();
    InvalidateWindow();
}

int32_t CScrollBar::SetScrollPos(int32_t p_iPos)
{
    // The lower bound is applied last, so it wins over a negative limit: position 5 with limit -10
    // becomes 0.
    const int32_t iPos = std::max(std::min(p_iPos, GetScrollLimit()), 0);
    // An unchanged position sends no message and leaves the thumb where it is. This also ends the
    // exchange with a parent that sets the position again in answer to the message.
    if (iPos == m_iPos) {
        return iPos;
    }
    m_iPos = iPos;
    RecalcThumb();
    InvalidateWindow();
    if (GetParentHandle() != 0) {
        // The parent gets the position after clamping, not the one asked for.
        CWindowMgr::Get().PostMessage(WefaMakeSenderMessage(UIMsg::sSBChang, GetHandle(), m_iPos, 0),
                                      GetParentHandle());
    }
    return m_iPos;
}

// The page is held between 1 and range + 1, which keeps the limit at 0 or above: range 9 allows a
// page of 10 at most. Since the current range is the bound, a new range must be set before the
// page that goes with it.
int32_t CScrollBar::SetPageSize(int32_t p_iPage)
{
    // In 64 bits because range + 1 would overflow for a range at the int32 limit.
    const int64_t iMax = static_cast<int64_t>(m_iRange) + 1;
    m_iPage = static_cast<int32_t>(std::min<int64_t>(std::max(p_iPage, 1), iMax));
    // Clamps the position to the new limit. SetScrollPos returns early if the position stays the
    // same, so the thumb is worked out once more below.
    SetScrollPos(m_iPos);
    RecalcThumb();
    InvalidateWindow();
    return m_iPage;
}

int32_t CScrollBar::SetScrollSpeed(int32_t p_iSpeed)
{
    m_iSpeed = std::max(p_iSpeed, 1);
    return m_iSpeed;
}

void CScrollBar::MakeButton(CWindowHandle& po_riHandle)
{
    // An existing button is kept, so SetButtons(true) can be called repeatedly without adding
    // buttons.
    if (CWindowMgr::Get().GetWindow(po_riHandle) != nullptr) {
        return;
    }
    // The direction is provisional; the callers set the right one for the bar's orientation.
    auto* pxButton = new CScrollBarButton(BT_UpArrow);
    pxButton->SetSize(m_iBarWidth, m_iBarHeight);
    po_riHandle = pxButton->GetHandle();
    AddChild(pxButton);
}

void CScrollBar::DropButton(CWindowHandle& po_riHandle)
{
    CWindow* pxButton = CWindowMgr::Get().GetWindow(po_riHandle);
    // The member is cleared first, so GetButton already answers null while the button is being
    // removed and destroyed.
    po_riHandle = 0;
    if (pxButton != nullptr) {
        RemoveChild(pxButton->GetHandle());
        pxButton->Destroy();
    }
}

void CScrollBar::SetButtons(bool p_bOn)
{
    if (p_bOn) {
        m_iStyle &= ~SB_NoButtons;
        m_iButtonLenH = m_iBarWidth;
        m_iButtonLenV = m_iBarHeight;
        MakeButton(m_iFirst);
        MakeButton(m_iSecond);
        GetButton(0)->SetDirection(IsHorizontal() ? BT_LeftArrow : BT_UpArrow);
        GetButton(1)->SetDirection(IsHorizontal() ? BT_RightArrow : BT_DownArrow);
    } else {
        m_iStyle |= SB_NoButtons;
        // With length 0 the thumb's track takes the whole bar.
        m_iButtonLenH = 0;
        m_iButtonLenV = 0;
        DropButton(m_iFirst);
        DropButton(m_iSecond);
    }
    InvalidateWindow();
    // The button lengths enter the thumb's place, so the bar is laid out again.
    FireResize();
}

void CScrollBar::SetStyle(int32_t p_iStyle)
{
    // Stored before SetButtons, which picks the arrow directions by orientation.
    m_iStyle = p_iStyle;
    if ((p_iStyle & SB_NoButtons) == 0) {
        SetButtons(true);
    }
    InvalidateWindow();
}

void CScrollBar::SetSize(int32_t p_iWidth, int32_t p_iHeight)
{
    // Across its direction the bar has the skin's thickness: once that is known, the caller's
    // value for this side is ignored.
    if (IsHorizontal() && m_iBarHeight > 0) {
        p_iHeight = m_iBarHeight;
    } else if (!IsHorizontal() && m_iBarWidth > 0) {
        p_iWidth = m_iBarWidth;
    }
    CWindow::SetSize(p_iWidth, p_iHeight);
}

// Products and the range's unit count in 64 bits: ranges and sizes up to
// the int32 limit give exact results.
void CScrollBar::RecalcThumb()
{
    // Length 200 with buttons of 16 leaves a track of 168. Range 99 and page 20 make the thumb 20
    // * 168 / 100 = 33 long. At position 40 of 80 it starts at 16 + 135 * 40 / 80 = 83, and at
    // position 80 it ends at 184, right where the second button begins.
    const int64_t iButton = ButtonLength();
    const int64_t iTrack = static_cast<int64_t>(Length()) - 2 * iButton;
    int64_t iThumb = static_cast<int64_t>(m_iPage) * iTrack / (static_cast<int64_t>(m_iRange) + 1);
    // However small the page is against the range, the thumb is at least as long as a button.
    iThumb = std::max(iThumb, iButton);
    // A track too short for the thumb gives an empty rectangle: length 40 with buttons of 16
    // leaves 8, less than the minimum of 16.
    if (iThumb > iTrack) {
        m_xThumb = YRct(0, 0, 0, 0);
        return;
    }
    int64_t iStart = iButton;
    const int64_t iLimit = GetScrollLimit();
    // A limit of 0 means that the page covers the whole range; the thumb then stays at the start
    // and the division is skipped.
    if (iLimit != 0) {
        iStart += (iTrack - iThumb) * m_iPos / iLimit;
    }
    const auto iFrom = static_cast<int32_t>(iStart);
    const auto iTo = static_cast<int32_t>(iStart + iThumb);
    m_xThumb = IsHorizontal() ? YRct(iFrom, 0, iTo, Thickness()) : YRct(0, iFrom, Thickness(), iTo);
}

bool CScrollBar::OnResize()
{
    if (CScrollBarButton* pxFirst = GetButton(0)) {
        pxFirst->SetPos(0, 0);
    }
    if (CScrollBarButton* pxSecond = GetButton(1)) {
        // Aligned to the far corner, which is the right place for both orientations.
        pxSecond->SetPos(GetWidth() - pxSecond->GetWidth(), GetHeight() - pxSecond->GetHeight());
    }
    RecalcThumb();
    return true;
}

bool CScrollBar::UpdateVisualization()
{
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin != nullptr) {
        m_iBarWidth = pxSkin->GetMetrics()[VM_ScrollBarWidth];
        m_iBarHeight = pxSkin->GetMetrics()[VM_ScrollBarHeight];
        CScrollBarButton* pxFirst = GetButton(0);
        CScrollBarButton* pxSecond = GetButton(1);
        // A bar without buttons keeps its button lengths, so no room is set aside for arrows.
        if (pxFirst != nullptr && pxSecond != nullptr) {
            pxFirst->SetSize(m_iBarWidth, m_iBarHeight);
            pxSecond->SetSize(m_iBarWidth, m_iBarHeight);
            m_iButtonLenH = m_iBarWidth;
            m_iButtonLenV = m_iBarHeight;
        }
        // Passing the old size back in makes SetSize apply the new thickness.
        SetSize(GetWidth(), GetHeight());
        FireResize();
    }
    return CWindow::UpdateVisualization();
}

void CScrollBar::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    pxSkin->FillBackground(p_rxContext, YRct(0, 0, GetWidth(), GetHeight()), BG_Scrollbar);
    // A disabled bar shows its background without a thumb.
    if (IsEnabled()) {
        pxSkin->DrawScrollThumb(p_rxContext, m_xThumb);
    }
}

namespace {
constexpr const char* kpkStyleKey = "style";
}  // namespace

bool CScrollBar::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == kpkStyleKey) {
        // The words are joined by "|", as in "horizontal|nobuttons"; an unknown word adds nothing.
        int32_t iStyle = 0;
        DynArray<YStr> vsPieces;
        p_krValue.Split(vsPieces, "|", false);
        for (int32_t i = 0; i < vsPieces.NumEntries(); ++i) {
            iStyle |= vsPieces[i] == "vertical" ? SB_Vertical : 0;
            iStyle |= vsPieces[i] == "horizontal" ? SB_Horizontal : 0;
            iStyle |= vsPieces[i] == "nobuttons" ? SB_NoButtons : 0;
        }
        // The new style must be in place before SetButtons, which sets the arrows by orientation
        // and then updates the SB_NoButtons bit itself.
        m_iStyle = iStyle;
        SetButtons((iStyle & SB_NoButtons) == 0);
        InvalidateWindow();
    } else if (p_krKey == "scrollrange") {
        SetScrollRange(YTextToInt32(p_krValue.c_str()));
    } else if (p_krKey == "scrollpos") {
        SetScrollPos(YTextToInt32(p_krValue.c_str()));
    } else if (p_krKey == "pagesize") {
        SetPageSize(YTextToInt32(p_krValue.c_str()));
    } else {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CScrollBar::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == kpkStyleKey) {
        po_rsValue = (m_iStyle & SB_Vertical) != 0 ? "vertical" : "";
        // The later words bring their own separator, so a style with just SB_Horizontal reads
        // "|horizontal". SetAttrib can take that back, because an empty piece matches no word.
        po_rsValue += (m_iStyle & SB_Horizontal) != 0 ? "|horizontal" : "";
        po_rsValue += (m_iStyle & SB_NoButtons) != 0 ? "|nobuttons" : "";
    } else if (p_krKey == "scrollrange") {
        po_rsValue = YStr::Create("%d", m_iRange);
    } else if (p_krKey == "scrollpos") {
        po_rsValue = YStr::Create("%d", m_iPos);
    } else if (p_krKey == "pagesize") {
        po_rsValue = YStr::Create("%d", m_iPage);
    } else {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

}  // namespace Weve
