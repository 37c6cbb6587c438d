// The slider's position, thumb, attributes, input and painting.
#include "wefa/wefaSlider.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaProgressBar.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"

#include <algorithm>
#include <cmath>

namespace Weve {

namespace {
// Unpacks x and y from the message's first word. The result is in screen coordinates, so the
// handlers convert it with ScreenToWindow before comparing it with the thumb.
YPnt SliderMsgPos(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}
}  // namespace

CSlider::CSlider()
{
    // The qualified call goes past CSlider::SetSize and its limit on the thickness, which depends
    // on skin metrics.
    CWindow::SetSize(100, 100);
}

CSlider::CSlider(const YPnt& p_krPos, int32_t p_iStyle, int32_t p_iRange) : m_iRange(p_iRange), m_iStyle(p_iStyle)
{
    SetPos(p_krPos);
    CWindow::SetSize(100, 15);
}

CSlider::~CSlider()
{
    // A slider destroyed in the middle of a drag must give the capture back, or the window manager
    // would go on holding it for a dead window.
    if (m_bDragging) {
        CWindowMgr::Get().ReleaseCapture(this);
    }
}

void CSlider::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CWindow::AttachScriptObject(p_pxObject);
    BindValueOnChange(m_xOnChange, p_pxObject);
}

bool CSlider::FireOnChange()
{
    // The lambda wraps the native OnChange, so FireControlEvent has the message class, the script
    // callback and the native method at hand.
    return FireControlEvent(*this, UIMsg::sSlChn, m_xOnChange, [this] { return OnChange(); });
}

void CSlider::SetStyle(int32_t p_iStyle)
{
    m_iStyle = p_iStyle;
    InvalidateWindow();
}

// A negative range becomes 0, and a position beyond the new range is pulled down to it: position
// 80 with a new range of 50 becomes 50. No change event is fired for that.
void CSlider::SetSliderRange(int32_t p_iRange)
{
    if (p_iRange == m_iRange) {
        return;
    }
    m_iRange = std::max(p_iRange, 0);
    m_iPos = std::min(m_iPos, m_iRange);
    CalcThumbRect();
    InvalidateWindow();
}

// Clamps to 0..m_iRange, with the lower bound applied last. An unchanged position returns early,
// without repaint or event.
int32_t CSlider::SetSliderPos(int32_t p_iPos)
{
    const int32_t iPos = std::max(std::min(p_iPos, m_iRange), 0);
    if (iPos == m_iPos) {
        return m_iPos;
    }
    m_iPos = iPos;
    CalcThumbRect();
    InvalidateWindow();
    // With SL_OnlyReleaseChange the event is held back here and comes from OnLButtonUp at the end
    // of a drag.
    if ((m_iStyle & SL_OnlyReleaseChange) == 0) {
        FireOnChange();
    }
    // The member is read again because a change handler may have moved the slider meanwhile.
    return m_iPos;
}

// The free room times the position in 64 bits: sizes and ranges up to
// the int32 limit stay exact.
void CSlider::CalcThumbRect()
{
    const bool bVertical = IsVertical();
    const int64_t iLength = bVertical ? GetHeight() : GetWidth();
    const int64_t iThumb = bVertical ? m_iThumbHeight : m_iThumbWidth;
    // A slider shorter than its thumb gets an empty rectangle, which no click can grab.
    if (iLength < iThumb) {
        m_xThumb = YRct(0, 0, 0, 0);
        return;
    }
    // With length 100, thumb 10, range 100 and position 25 the offset is 90 * 25 / 100 = 22,
    // rounded down, and the thumb covers 22 to 32. A range of 0 skips the division.
    const int64_t iOffset = m_iRange > 0 ? (iLength - iThumb) * m_iPos / m_iRange : 0;
    const auto iFrom = static_cast<int32_t>(iOffset);
    const auto iTo = static_cast<int32_t>(iOffset + iThumb);
    m_xThumb = bVertical ? YRct(0, iFrom, m_iThumbWidth, iTo) : YRct(iFrom, 0, iTo, m_iThumbHeight);
}

// Caps the size across the track at the larger of thumb and track: a horizontal slider with thumb
// height 20 and track 4, asked for height 100, gets 20, while 12 stays 12. Until all three metrics
// are positive, sizes pass unchanged.
void CSlider::SetSize(int32_t p_iWidth, int32_t p_iHeight)
{
    if (m_iTrack > 0 && m_iThumbWidth > 0 && m_iThumbHeight > 0) {
        if (IsVertical()) {
            const int32_t iThick = std::max(m_iThumbWidth, m_iTrack);
            p_iWidth = p_iWidth >= iThick ? iThick : p_iWidth;
        } else {
            const int32_t iThick = std::max(m_iThumbHeight, m_iTrack);
            p_iHeight = p_iHeight >= iThick ? iThick : p_iHeight;
        }
    }
    CWindow::SetSize(p_iWidth, p_iHeight);
}

bool CSlider::OnResize()
{
    CalcThumbRect();
    return true;
}

bool CSlider::UpdateVisualization()
{
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin != nullptr) {
        const int32_t* pkMetrics = pxSkin->GetMetrics();
        // The height is read from the entry right after the width, so each pair of metrics must
        // stay adjacent.
        const int32_t iFirst = IsVertical() ? VM_SliderThumbWidthV : VM_SliderThumbWidthH;
        m_iThumbWidth = pkMetrics[iFirst];
        m_iThumbHeight = pkMetrics[iFirst + 1];
        m_iTrack = pkMetrics[VM_SliderTrack];
        // Setting the current size again applies the thickness limit with the new metrics. The
        // explicit OnResize then places the thumb even if the size did not change.
        SetSize(GetWidth(), GetHeight());
        OnResize();
    }
    return CWindow::UpdateVisualization();
}

bool CSlider::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "vertical") {
        const bool bOn = ControlAttribBool(p_krValue);
        m_iStyle = bOn ? (m_iStyle | SL_Vertical) : (m_iStyle & ~SL_Vertical);
        InvalidateWindow();
    } else if (p_krKey == "range") {
        // Going through SetSliderRange keeps the position within the new range.
        SetSliderRange(YTextToInt32(p_krValue.c_str()));
    } else {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CSlider::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "vertical") {
        po_rsValue = IsVertical() ? "1" : "0";
    } else if (p_krKey == "range") {
        po_rsValue = YStr::Create("%d", m_iRange);
    } else {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

bool CSlider::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg) {
        const CEvtClass xId = p_krMsg->GetClass();
        if (xId == UIMsg::sMLDown) {
            return OnLButtonDown(SliderMsgPos(p_krMsg));
        }
        if (xId == UIMsg::sMLUp) {
            return OnLButtonUp(SliderMsgPos(p_krMsg));
        }
        if (xId == UIMsg::sMMove) {
            return OnMouseMove(SliderMsgPos(p_krMsg));
        }
    }
    return CWindow::DispatchMessage(p_krMsg);
}

// A click beside the thumb moves one step, not a page.
bool CSlider::OnLButtonDown(const YPnt& p_krPos)
{
    // A disabled slider still consumes the click.
    if (!IsEnabled()) {
        return true;
    }
    const YPnt xLocal = CWindowMgr::Get().ScreenToWindow(GetHandle(), p_krPos);
    const YRct& krThumb = m_xThumb;
    if (xLocal.x < krThumb.left || xLocal.x >= krThumb.right || xLocal.y < krThumb.top) {
        // Back means left of the thumb, or above it. With a horizontal thumb at x 22 to 32, x = 10
        // steps back and x = 50 steps forward. For a vertical one, a click below the thumb reaches
        // the last branch and steps forward.
        const bool bBack = xLocal.y < krThumb.bottom && xLocal.x < krThumb.right;
        // Limiting before the step keeps the result within 0 and the range: at position 0 back
        // gives max(0, 1) - 1 = 0.
        SetSliderPos(bBack ? std::max(m_iPos, 1) - 1 : std::min(m_iPos, m_iRange - 1) + 1);
    } else if (xLocal.y < krThumb.bottom) {
        m_bDragging = true;
        // The capture keeps move and release messages coming when the pointer leaves the slider.
        // The offset keeps the grabbed point of the thumb under the pointer.
        CWindowMgr::Get().SetCapture(this);
        m_xDragOffset = YPnt(xLocal.x - krThumb.left, xLocal.y - krThumb.top);
    } else {
        SetSliderPos(std::min(m_iPos, m_iRange - 1) + 1);
    }
    return true;
}

bool CSlider::OnLButtonUp(const YPnt&)
{
    if (m_bDragging) {
        m_bDragging = false;
        CWindowMgr::Get().ReleaseCapture(this);
        // During a drag the thumb sits at the pointer's pixel; this moves it to the exact place of
        // the position reached. The event then fires in either style, even if the position is
        // unchanged.
        CalcThumbRect();
        InvalidateWindow();
        FireOnChange();
    }
    return true;
}

bool CSlider::OnMouseMove(const YPnt& p_krPos)
{
    if (m_bDragging) {
        DragTo(CWindowMgr::Get().ScreenToWindow(GetHandle(), p_krPos));
    }
    return true;
}

// The position from the thumb's place in the free room, rounded to
// nearest; the thumb then follows the pointer within the track.
void CSlider::DragTo(const YPnt& p_krLocal)
{
    const bool bVertical = IsVertical();
    const int64_t iThumb = bVertical ? m_iThumbHeight : m_iThumbWidth;
    const int64_t iRoom = static_cast<int64_t>(bVertical ? GetHeight() : GetWidth()) - iThumb;
    const int64_t iAt =
        static_cast<int64_t>(bVertical ? p_krLocal.y : p_krLocal.x) - (bVertical ? m_xDragOffset.y : m_xDragOffset.x);
    double fPos = 0.0;
    if (iRoom > 0) {
        // With length 100, thumb 10 and range 10, a thumb dragged to 40 gives 40 * 10 / 90 + 0.5 =
        // 4.94, so position 4. Without free room the position stays 0.
        fPos = std::floor(static_cast<double>(iAt) * static_cast<double>(m_iRange) / static_cast<double>(iRoom) + 0.5);
    }
    // Clamping while still a double keeps the cast within int32. This call must precede the lines
    // below, since it may recalculate the thumb: in the example it would put it at 36, and they
    // set it back to 40.
    SetSliderPos(static_cast<int32_t>(std::clamp(fPos, 0.0, static_cast<double>(m_iRange))));
    const int64_t iStart = std::max<int64_t>(std::min(iAt, iRoom), 0);
    const auto iFrom = static_cast<int32_t>(iStart);
    const auto iTo = static_cast<int32_t>(std::min<int64_t>(iStart + iThumb, INT32_MAX));
    if (bVertical) {
        m_xThumb.top = iFrom;
        m_xThumb.bottom = iTo;
    } else {
        m_xThumb.left = iFrom;
        m_xThumb.right = iTo;
    }
    InvalidateWindow();
}

void CSlider::Paint(CPaintContext& p_rxContext)
{
    CWindow::Paint(p_rxContext);
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    // The sum is formed in 64 bits because two large int32 edges could overflow. The track is
    // drawn before the thumb so that the thumb lies on top.
    const int32_t iMiddle = static_cast<int32_t>((static_cast<int64_t>(m_xThumb.left) + m_xThumb.right) / 2);
    pxSkin->DrawSliderTrack(p_rxContext, YRct(0, 0, GetWidth(), GetHeight()), iMiddle, IsVertical());
    pxSkin->DrawSliderThumb(p_rxContext, YPnt(m_xThumb.left, m_xThumb.top), IsVertical(), 0, !IsEnabled());
}

}  // namespace Weve
