// The progress bar's values, attributes and painting.
#include "wefa/wefaProgressBar.h"

#include "wefa/wefaPaintContext.h"
#include "wefaControlAttrib.h"

#include <algorithm>

namespace Weve {

void BindValueOnChange(CCallbackMember& po_rxMember, CWindowScriptObject* p_pxObject)
{
    po_rxMember.BindSlot(p_pxObject, kiSlotValueOnChange);
}

void CProgressBar::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CWindow::AttachScriptObject(p_pxObject);
    BindValueOnChange(m_xOnChange, p_pxObject);
}

// A script's answer counts as true only if it is kiScriptTrue. The native OnChange runs only when
// the script has no such method.
bool CProgressBar::FireOnChange()
{
    const int32_t iAnswer = CallControlCallback(m_xOnChange);
    return iAnswer == kiScriptNoMethod ? OnChange() : iAnswer == kiScriptTrue;
}

// A negative range becomes 0. The progress is not adjusted here: with progress 80, a new range of
// 50 leaves it at 80, and FilledLength caps the share at full.
float CProgressBar::SetRange(float p_fRange)
{
    if (!ControlRealFinite(p_fRange, "CProgressBar::SetRange") || p_fRange == m_fRange) {
        return m_fRange;
    }
    m_fRange = std::max(p_fRange, 0.0f);
    // The new value is stored first, so the handler can read it. A handler that sets the same
    // value again ends at the equality test above.
    FireOnChange();
    InvalidateWindow();
    return m_fRange;
}

float CProgressBar::SetProgress(float p_fProgress)
{
    if (!ControlRealFinite(p_fProgress, "CProgressBar::SetProgress") || p_fProgress == m_fProgress) {
        return m_fProgress;
    }
    // The progress is limited to the current range, so a larger range must be set first. SetRange
    // never stores a negative range, as std::clamp needs its bounds in order.
    m_fProgress = std::clamp(p_fProgress, 0.0f, m_fRange);
    FireOnChange();
    InvalidateWindow();
    return m_fProgress;
}

void CProgressBar::SetBitmaps(const CBitmapPtr& p_krBackground, const CBitmapPtr& p_krForeground)
{
    m_xBackBitmap = p_krBackground;
    m_xForeBitmap = p_krForeground;
}

void CProgressBar::SetBarColor(const YColor& p_krColor)
{
    m_xBarColor = p_krColor;
    InvalidateWindow();
}

void CProgressBar::SetBarBackgroundColor(const YColor& p_krColor)
{
    m_xBackColor = p_krColor;
    InvalidateWindow();
}

void CProgressBar::SetVertical(bool p_bVertical)
{
    m_bVertical = p_bVertical;
    InvalidateWindow();
}

bool CProgressBar::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    // The base class sees every key first, but "vertical" counts as handled whatever it answers.
    const bool bHandled = CWindow::SetAttrib(p_krKey, p_krValue);
    if (p_krKey == "vertical") {
        SetVertical(ControlAttribBool(p_krValue));
        return true;
    }
    return bHandled;
}

bool CProgressBar::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "vertical") {
        po_rsValue = m_bVertical ? "1" : "0";
        return true;
    }
    return CWindow::GetAttrib(p_krKey, po_rsValue);
}

// Turns the progress into pixels, rounded down: 25 of 200 over a length of 90 is 11.25 and gives
// 11. A range of 0 gives 0, which also avoids the division.
int32_t CProgressBar::FilledLength(int32_t p_iLength) const
{
    if (m_fRange <= 0.0f || p_iLength <= 0) {
        return 0;
    }
    const double fShare = std::min(static_cast<double>(m_fProgress) / static_cast<double>(m_fRange), 1.0);
    return static_cast<int32_t>(fShare * p_iLength);
}

void CProgressBar::PaintPart(CPaintContext& p_rxContext, const YRct& p_krPart, const CBitmapPtr& p_krBitmap,
                             const YColor& p_krColor) const
{
    if (p_krPart.IsEmpty()) {
        return;
    }
    if (p_krBitmap.IsNotNull()) {
        // The bitmap stays anchored at the bar's corner and the part only uncovers a section of
        // it, so the image does not slide as the bar grows. The colour is used only without a
        // bitmap.
        p_rxContext.DrawBitmap(YPnt(0, 0), *p_krBitmap, p_krPart, true);
    } else {
        p_rxContext.FillRect(p_krPart, p_krColor, false);
    }
}

// A vertical bar's empty part is the lower strip, growing upwards.
void CProgressBar::Paint(CPaintContext& p_rxContext)
{
    const int32_t iWidth = GetWidth();
    const int32_t iHeight = GetHeight();
    YRct xEmpty;
    YRct xFilled;
    if (m_bVertical) {
        const int32_t iFilled = FilledLength(iHeight);
        xEmpty = YRct(0, iHeight - iFilled, iWidth, iHeight);
        xFilled = YRct(0, 0, iWidth, iHeight - iFilled);
    } else {
        const int32_t iFilled = FilledLength(iWidth);
        // The two parts meet at iFilled and together cover the bar: 50 of 200 filled gives 0 to 50
        // and 50 to 200. At either extreme one part is empty and PaintPart skips it.
        xEmpty = YRct(iFilled, 0, iWidth, iHeight);
        xFilled = YRct(0, 0, iFilled, iHeight);
    }
    PaintPart(p_rxContext, xEmpty, m_xBackBitmap, m_xBackColor);
    // Disabling the bar changes only the fill colour; a foreground bitmap is drawn the same either
    // way.
    PaintPart(p_rxContext, xFilled, m_xForeBitmap, IsEnabled() ? m_xBarColor : YColor(kiDisabledBar));
}

}  // namespace Weve
