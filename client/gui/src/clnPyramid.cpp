// The pyramid's layout: rows defined by script, their slots spread in
// single precision, the slot pictures painted into the background.
#include "clnGui/clnPyramid.h"

#include "clnGui/clnCard.h"
#include "clnPyramidSat.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {
// Truncated toward zero, held within int32.
int32_t PyramidTrunc(float p_fValue)
{
    // The float is first held within 3.0e9, because casting one beyond int64 is undefined. That
    // bound lies outside int32, so PyramidSat still ends at the int32 limits.
    return std::isnan(p_fValue) ? 0 : PyramidSat(static_cast<int64_t>(std::clamp(p_fValue, -3.0e9f, 3.0e9f)));
}
}  // namespace

CPyramid::CPyramid()
{
    SetStackName("CPyramid");
}

CPyramid::~CPyramid() = default;

// Centres the background in the window: a window 500 wide with a bitmap of 400 gives 50. The
// offset is negative when the bitmap is larger. Slot, row and basket positions are kept relative
// to the bitmap, so callers add this offset to reach window coordinates and subtract it from
// points.
YPnt CPyramid::GetBackgroundOffset() const
{
    const int32_t iW = m_xBackground.IsNotNull() ? m_xBackground->GetWidth() : 0;
    const int32_t iH = m_xBackground.IsNotNull() ? m_xBackground->GetHeight() : 0;
    return YPnt((GetWidth() - iW) / 2, (GetHeight() - iH) / 2);
}

void CPyramid::BeginLayoutDefinition(const Weve::CBitmapPtr& p_krBackground, int32_t p_iTopLine, int32_t p_iBottomLine,
                                     int32_t p_iCenterCol)
{
    // A second call before EndLayoutDefinition is ignored and the first values stay.
    if (m_iLayoutState == kiLayoutDefining) {
        return;
    }
    m_xBackground = p_krBackground;
    CStaticCtrl::SetBitmap(p_krBackground);
    m_iTopLine = p_iTopLine;
    m_iBottomLine = p_iBottomLine;
    m_iCenterCol = p_iCenterCol;
    m_iLayoutState = kiLayoutDefining;
}

void CPyramid::LayoutAddRow(const YStr& p_krSlotBmp, int32_t p_iRowWidth, int32_t p_iNumSlots, int32_t p_iSpaceToBasket,
                            int32_t p_iSuggestedY)
{
    if (m_iLayoutState != kiLayoutDefining) {
        return;
    }
    if (p_iNumSlots > kiMaxSlotsPerRow) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "row of %d slots refused (at most %d)", p_iNumSlots, kiMaxSlotsPerRow);
        return;
    }
    SRow xRow;
    xRow.m_iWidth = p_iRowWidth;
    xRow.m_xSlotBitmap.Create(p_krSlotBmp);
    // A negative count gives a row without slots, which still gets its basket and takes its share
    // of the height.
    xRow.m_axSlots.resize(static_cast<size_t>(std::max(p_iNumSlots, 0)));
    xRow.m_iSpaceToBasket = p_iSpaceToBasket;
    xRow.m_iSuggestedY = p_iSuggestedY;
    m_axRows.push_back(std::move(xRow));
    // Baskets and rows grow together, so one index serves both lists and ValidRow can check
    // either.
    m_axBaskets.emplace_back();
}

void CPyramid::EndLayoutDefinition()
{
    if (m_iLayoutState != kiLayoutDefining) {
        return;
    }
    // The slot rectangles must exist before the pictures are painted at them.
    LayoutRows();
    PaintSlotPictures();
    m_iLayoutState = kiLayoutDefined;
}

void CPyramid::LayoutRows()
{
    int64_t iHeights = 0;
    for (const SRow& krRow : m_axRows) {
        iHeights += krRow.m_xSlotBitmap.IsNotNull() ? krRow.m_xSlotBitmap->GetHeight() : 0;
    }
    // One row has no gap to spread.
    const int64_t iGap = m_axRows.size() > 1
                             ? (std::llabs(static_cast<int64_t>(m_iBottomLine) - m_iTopLine) - iHeights) /
                                   static_cast<int64_t>(m_axRows.size() - 1)
                             : 0;
    const int64_t iHalf = iGap / 2;
    int64_t iY = m_iTopLine;
    for (size_t r = 0; r < m_axRows.size(); ++r) {
        SRow& rxRow = m_axRows[r];
        const int64_t iW = rxRow.m_xSlotBitmap.IsNotNull() ? rxRow.m_xSlotBitmap->GetWidth() : 0;
        const int64_t iH = rxRow.m_xSlotBitmap.IsNotNull() ? rxRow.m_xSlotBitmap->GetHeight() : 0;
        // A suggested Y of 0 or more moves just this row. iY goes on as if it had not been used,
        // so later rows keep their places.
        const int64_t iRowY = rxRow.m_iSuggestedY >= 0 ? rxRow.m_iSuggestedY : iY;
        const int64_t iLeft = static_cast<int64_t>(m_iCenterCol) - rxRow.m_iWidth / 2;
        const int64_t iRight = static_cast<int64_t>(m_iCenterCol) + rxRow.m_iWidth / 2;
        const int64_t iLastX = iRight - iW;
        m_axBaskets[r].m_xPos = YPnt(PyramidSat(iLeft - rxRow.m_iSpaceToBasket), PyramidSat(iRowY));
        const size_t iCount = rxRow.m_axSlots.size();
        // The first slot starts at the row's left edge and the last ends at its right. With centre
        // 400, width 300, slots 50 wide and five of them, the step is (500 - 250) / 4 = 62.5 and
        // the slots start at 250, 312, 375, 437 and 500.
        const float fStep = iCount > 1 ? static_cast<float>(iLastX - iLeft) / static_cast<float>(iCount - 1) : 0.0f;
        float fX = static_cast<float>(iLeft);
        for (SSlot& rxSlot : rxRow.m_axSlots) {
            // A single slot is centred on the column. Otherwise the sum stays in float and just
            // the stored value is truncated, so the fractions of the step are not lost.
            const int64_t iX = iCount == 1 ? m_iCenterCol - iW / 2 : PyramidTrunc(fX);
            fX += fStep;
            rxSlot.m_xRect = YRct(PyramidSat(iX), PyramidSat(iRowY), PyramidSat(iX + iW), PyramidSat(iRowY + iH));
        }
        // The row's hit area also takes in one slot width to the left, and half the gap above and
        // below, so neighbouring rows spaced by the gap have no wide dead strip between them.
        rxRow.m_xRect =
            YRct(PyramidSat(iLeft - iW), PyramidSat(iRowY - iHalf), PyramidSat(iRight), PyramidSat(iRowY + iH + iHalf));
        iY += iH + iGap;
    }
}

void CPyramid::PaintSlotPictures()
{
    if (m_xBackground.IsNull()) {
        return;
    }
    // The pictures go into the bitmap itself, in its own coordinates, so no window offset is
    // added. They are blended, so a second run over the same bitmap would blend them twice.
    Weve::CBitmapDevice xDevice(*m_xBackground);
    Weve::CPaintContext xContext(&xDevice);
    xContext.SetClip(YRct(0, 0, m_xBackground->GetWidth(), m_xBackground->GetHeight()));
    for (const SRow& krRow : m_axRows) {
        if (krRow.m_xSlotBitmap.IsNull()) {
            continue;
        }
        for (const SSlot& krSlot : krRow.m_axSlots) {
            xContext.DrawBitmapAt(YPnt(krSlot.m_xRect.left, krSlot.m_xRect.top), *krRow.m_xSlotBitmap, true);
        }
    }
    InvalidateWindow();
}

bool CPyramid::OnResize()
{
    for (int32_t r = 0; r < NumRows(); ++r) {
        for (int32_t s = 0; s < NumSlots(r); ++s) {
            // The background is centred anew when the window size changes, so cards in slots have
            // to follow it. Empty slots give null.
            if (CCard* pxCard = GetCard(r, s)) {
                PlaceInSlot(pxCard, r, s);
            }
        }
    }
    return CCardStack::OnResize();
}

CPyramidFrame::CPyramidFrame()
{
    SetTransparent(false);
    SetAlwaysOnTop(true);
}

CPyramidFrame::~CPyramidFrame() = default;

void CPyramidFrame::SetRect(const YRct& p_krRect)
{
    m_xRect = p_krRect;
    InvalidateWindow();
}

void CPyramidFrame::Paint(Weve::CPaintContext& p_rxContext)
{
    // A hidden window anywhere up the parent chain, this one included, keeps the frame from being
    // drawn.
    for (const Weve::CWindow* pkWindow = this; pkWindow != nullptr; pkWindow = pkWindow->GetParentWindow()) {
        if (!pkWindow->HasFlag(Weve::WF_Visible)) {
            return;
        }
    }
    p_rxContext.DrawRect(m_xRect, m_xColor);
}

}  // namespace cln
