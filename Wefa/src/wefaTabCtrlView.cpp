// The tab control's headers: sizes from the skin, their walk along the
// row, the hit test, tooltips and painting.
#include "wefa/wefaTabCtrl.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace Weve {

namespace {
// The skin's numbering of aligned text: 0 centres.
constexpr int32_t kiTabLabelCentred = 0;

// Gives null while the window has no device. Measuring then uses plain default sizes and the
// header walk starts at 0.
const CVisualization* TabSkin(const CWindow& p_krWindow)
{
    CDevAbstraction* pxDevice = p_krWindow.GetDevice();
    return pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, p_krWindow.GetVisualizationId())
                               : nullptr;
}

// Negative sums become 0 and large ones stop at the int32 limit: -3 gives 0 and 3000000000 gives
// 2147483647.
int32_t TabClampExtent(int64_t p_iValue)
{
    return static_cast<int32_t>(std::clamp<int64_t>(p_iValue, 0, INT32_MAX));
}

YPnt TabMsgPos(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return YPnt(WefaPosX(iWord), WefaPosY(iWord));
}
}  // namespace

// The rectangle starts at the origin, so its right is the width and its bottom the height. The
// position along the row is not stored; HitTestHeader and Paint each add up the widths.
void CTabCtrl::MeasureHeader(STab& p_rxTab) const
{
    const CVisualization* pkSkin = TabSkin(*this);
    if (pkSkin == nullptr) {
        p_rxTab.m_xHeader = YRct(0, 0, kiPlainHeaderWidth, kiPlainHeaderHeight);
        return;
    }
    // The frame depends on m_bSelected, so a header has to be measured again after the selection
    // changes.
    const YRct xBorders = pkSkin->GetFrameInsets(p_rxTab.m_bSelected ? FT_TabActive : FT_TabInactive);
    // Summed in 64 bits to keep large insets from overflowing. Borders of 6 and 6 around a 40 wide
    // label give 52. The height below comes from the borders alone.
    const int64_t iWidth =
        int64_t{xBorders.left} + xBorders.right + pkSkin->GetTextWidth(GetDevice(), FONT_Group, p_rxTab.m_sLabel);
    p_rxTab.m_xHeader = YRct(0, 0, TabClampExtent(iWidth), TabClampExtent(int64_t{xBorders.top} + xBorders.bottom));
}

void CTabCtrl::MeasureHeaders()
{
    for (const std::unique_ptr<STab>& rxTab : m_axTabs) {
        MeasureHeader(*rxTab);
    }
}

// Has to agree with the starting x in Paint, otherwise clicks would land on a neighbouring header.
int32_t CTabCtrl::FirstHeaderX() const
{
    const CVisualization* pkSkin = TabSkin(*this);
    return pkSkin != nullptr ? pkSkin->GetFrameInsets(FT_TabCtrl).left : 0;
}

// The walk runs in 64 bits; headers beyond the int32 range are never hit.
int32_t CTabCtrl::HitTestHeader(const YPnt& p_krPos) const
{
    int64_t iX = FirstHeaderX();
    for (int32_t i = 0; i < NumTabs() && iX <= INT32_MAX; ++i) {
        const YRct& krHeader = m_axTabs[static_cast<size_t>(i)]->m_xHeader;
        const int64_t iRight = iX + krHeader.right;
        // The right and bottom edges are exclusive, so neighbours never share a pixel. Starting at
        // 4 with widths 50 and 30, x 53 hits tab 0 and x 54 hits tab 1. Disabled tabs are reported
        // too; the caller decides what to do with them.
        if (p_krPos.x >= iX && p_krPos.x < iRight && p_krPos.y >= 0 && p_krPos.y < krHeader.bottom) {
            return i;
        }
        iX = iRight;
    }
    return -1;
}

bool CTabCtrl::UpdateVisualization()
{
    CWindow::UpdateVisualization();
    if (const CVisualization* pkSkin = TabSkin(*this)) {
        const YRct xInsets = pkSkin->GetFrameInsets(FT_TabCtrl);
        // Must come before OnResize, which takes the frame size off the control's size to get the
        // page size. Without a skin the previous frame and headers stay.
        SetFrameSize(xInsets.left, xInsets.top, xInsets.right, xInsets.bottom);
        MeasureHeaders();
    }
    OnResize();
    return true;
}

// Handles only leaving, moving and pressing the left button; everything else, a null message
// included, goes to the base class.
bool CTabCtrl::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return CWindow::DispatchMessage(p_krMsg);
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == UIMsg::sMLeave) {
        SetToolTipText(YStr());
        return true;
    }
    if (xId != UIMsg::sMLDown && xId != UIMsg::sMMove) {
        return CWindow::DispatchMessage(p_krMsg);
    }
    // Without a device no header is hit tested: a move is swallowed and a press is passed on.
    if (GetDevice() == nullptr) {
        return xId == UIMsg::sMMove ? true : CWindow::DispatchMessage(p_krMsg);
    }
    // The message carries a screen position, while headers are tested in window coordinates.
    const int32_t iHit = HitTestHeader(CWindowMgr::Get().ScreenToWindow(GetHandle(), TabMsgPos(p_krMsg)));
    if (xId == UIMsg::sMMove) {
        // Moving off the headers clears the tooltip. Disabled tabs still show theirs.
        SetToolTipText(iHit >= 0 ? m_axTabs[static_cast<size_t>(iHit)]->m_sToolTip : YStr());
    } else if (iHit >= 0 && !m_axTabs[static_cast<size_t>(iHit)]->m_bDisabled) {
        // Nothing may touch the control after this call, since the handler it fires can delete it.
        // A press beside the headers or on a disabled one is consumed without effect.
        SelectTab(iHit);
    }
    return true;
}

void CTabCtrl::Paint(CPaintContext& p_rxContext)
{
    // The skin is looked up for the device being painted on, not for the window's own.
    const CVisualization* pkSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pkSkin == nullptr) {
        return;
    }
    const YRct xAll(0, 0, GetWidth(), GetHeight());
    pkSkin->FillBackground(p_rxContext, xAll, BG_TabCtrl);
    pkSkin->DrawFrame(p_rxContext, xAll, FT_TabCtrl, IsEnabled() ? 0 : TP_Disabled);
    const YRct xBorders = pkSkin->GetFrameInsets(FT_TabCtrl);
    int64_t iX = xBorders.left;
    // Headers that start at or beyond the right edge are not drawn. One that starts inside keeps
    // its full width.
    for (int32_t i = 0; i < NumTabs() && iX < GetWidth(); ++i) {
        const STab& krTab = *m_axTabs[static_cast<size_t>(i)];
        const auto iLeft = static_cast<int32_t>(iX);
        const YRct xHeader(iLeft, 0, TabClampExtent(iX + krTab.m_xHeader.right), krTab.m_xHeader.bottom);
        const int32_t iState = krTab.m_bDisabled ? TP_Disabled : TP_Normal;
        pkSkin->DrawFrame(p_rxContext, xHeader, krTab.m_bSelected ? FT_TabActive : FT_TabInactive, iState);
        pkSkin->DrawTextAligned(p_rxContext, FONT_Group, xHeader, kiTabLabelCentred, krTab.m_sLabel, iState);
        iX += krTab.m_xHeader.right;
    }
    // Fills the rest of the header row. With a width of 200, headers ending at 84 and a right
    // border of 4, the strip runs from 84 to 196.
    if (iX < GetWidth()) {
        pkSkin->DrawFrame(p_rxContext, YRct(static_cast<int32_t>(iX), 0, GetWidth() - xBorders.right, xBorders.top),
                          FT_TabEmpty, 0);
    }
}

}  // namespace Weve
