// The card that splits its area between a foreground and a background
// bitmap by its progress.
#include "clnGui/clnCard.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaPaintContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace cln {

CProgressCard::CProgressCard(bool p_bVertical) : m_bVertical(p_bVertical) {}

CProgressCard::~CProgressCard()
{
    m_xForeground.Release();
    m_xBackground.Release();
}

// NaN and negative ranges are held as 0, and the value kept is returned. The progress is not
// touched here, so it can lie above a range that was made smaller.
float CProgressCard::SetRange(float p_fRange)
{
    const float fRange = std::isnan(p_fRange) || p_fRange < 0.0f ? 0.0f : p_fRange;
    if (fRange != m_fRange) {
        m_fRange = fRange;
        InvalidateWindow();
    }
    return m_fRange;
}

float CProgressCard::SetProgress(float p_fProgress)
{
    // Keeps the upper bound at or above the lower one, as std::clamp requires. The range has to be
    // set first: progress given while it is 0 is held at 0.
    const float fRange = m_fRange > 0.0f ? m_fRange : 0.0f;
    const float fProgress = std::isnan(p_fProgress) ? 0.0f : std::clamp(p_fProgress, 0.0f, fRange);
    if (fProgress != m_fProgress) {
        m_fProgress = fProgress;
        InvalidateWindow();
    }
    return m_fProgress;
}

void CProgressCard::SetVertical(bool p_bVertical)
{
    m_bVertical = p_bVertical;
    InvalidateWindow();
}

void CProgressCard::SetProgressBitmaps(const Weve::CBitmapPtr& p_krBackground, const Weve::CBitmapPtr& p_krForeground)
{
    // The same pair of bitmaps again needs no new size.
    if (m_xBackground.Get() == p_krBackground.Get() && m_xForeground.Get() == p_krForeground.Get()) {
        return;
    }
    m_xBackground = p_krBackground;
    m_xForeground = p_krForeground;
    AutoSize(false);
}

bool CProgressCard::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "vertical") {
        SetVertical(std::atoi(p_krValue.c_str()) != 0);
    }
    // The base class is called for "vertical" too, and the key counts as handled whatever it
    // answers.
    return CCard::SetAttrib(p_krKey, p_krValue) || p_krKey == "vertical";
}

bool CProgressCard::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "vertical") {
        po_rsValue = m_bVertical ? "1" : "0";
        return true;
    }
    return CCard::GetAttrib(p_krKey, po_rsValue);
}

// Pixels of p_iSide covered by the progress, cut to a whole number: side 100, range 3 and progress
// 1 give 33. A range that is zero, negative, NaN or infinite gives 0. p_iSide must not be
// negative.
int32_t CProgressCard::FilledPixels(int32_t p_iSide, float p_fRange, float p_fProgress)
{
    if (!(p_fRange > 0.0f) || std::isinf(p_fRange)) {
        return 0;
    }
    const float fFilled = static_cast<float>(p_iSide) / p_fRange * p_fProgress;
    // NaN has to be caught before the cast, which is undefined for it. The clamp covers a progress
    // above the range.
    return std::isnan(fFilled) ? 0 : static_cast<int32_t>(std::clamp(fFilled, 0.0f, static_cast<float>(p_iSide)));
}

void CProgressCard::Paint(Weve::CPaintContext& p_rxContext)
{
    if (!m_bUseProgress || m_xBackground.IsNull() || m_xForeground.IsNull()) {
        CCard::Paint(p_rxContext);
        return;
    }
    // The larger side of the two bitmaps is used, so both are split at the same pixel even when
    // their sizes differ.
    const int32_t iW = std::max(m_xBackground->GetWidth(), m_xForeground->GetWidth());
    const int32_t iH = std::max(m_xBackground->GetHeight(), m_xForeground->GetHeight());
    const bool bBlend = GetWefaAlpha();
    const YPnt xOrigin(0, 0);
    if (m_bVertical) {
        const int32_t iFilled = FilledPixels(iH, m_fRange, m_fProgress);
        // The filled part is at the bottom and shows the background: with a height of 100 and 30
        // filled, the background takes 70 to 100 and the foreground 0 to 70.
        p_rxContext.DrawBitmap(xOrigin, *m_xBackground, YRct(0, iH - iFilled, iW, iH), bBlend);
        p_rxContext.DrawBitmap(xOrigin, *m_xForeground, YRct(0, 0, iW, iH - iFilled), bBlend);
        return;
    }
    const int32_t iFilled = FilledPixels(iW, m_fRange, m_fProgress);
    // Here the foreground grows from the left. The two areas meet at iFilled without overlapping,
    // so no strip is blended twice.
    p_rxContext.DrawBitmap(xOrigin, *m_xForeground, YRct(0, 0, iFilled, iH), bBlend);
    p_rxContext.DrawBitmap(xOrigin, *m_xBackground, YRct(iFilled, 0, iW, iH), bBlend);
}

}  // namespace cln
