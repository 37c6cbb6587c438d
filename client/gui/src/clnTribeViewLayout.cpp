// The tribe view's layout: slot sizes per level and mode, the bands, and
// every slot's, main icon's and extra icon's target rectangle. Sizes come
// from scripts: they are held within a range whose sums and products fit
// 64 bits, and rectangles saturate.
#include "clnGui/clnTribeViewLayoutMgr.h"
#include "yem/ySaturate.h"

#include <algorithm>

namespace cln {

namespace {

// The right and bottom edges are summed in 64 bits and only then cut to 32, so a far-off rectangle
// sticks to the limit instead of wrapping round.
YRct TribeRect(int64_t p_iLeft, int64_t p_iTop, int64_t p_iWidth, int64_t p_iHeight)
{
    return YRct(YSaturateInt32(p_iLeft), YSaturateInt32(p_iTop), YSaturateInt32(p_iLeft + p_iWidth),
                YSaturateInt32(p_iTop + p_iHeight));
}

// Rounds up: 5 icons at 3 per column make (5 + 2) / 3 = 2 columns. That needs a value of at least
// 0 and a divisor of at least 1, which TribeBounded and m_iPerColumn provide.
int64_t TribeCeilDiv(int64_t p_iValue, int64_t p_iBy)
{
    return (p_iValue + p_iBy - 1) / p_iBy;
}

// These bounds keep a level's width within 64 bits: 2^20 icons on each side, one per column, in
// cells up to 3 * 2^20 wide make a slot of about 3 * 2^41, and 2^20 such slots about 3 * 2^61,
// below 2^63.
constexpr int32_t kiTribeMaxPixels = 1 << 20;
constexpr int32_t kiTribeMaxCount = 1 << 20;

// Negative sizes and margins are kept, so a cell can come out smaller than its icon or even
// negative.
int32_t TribePixels(int32_t p_iValue)
{
    return std::clamp(p_iValue, -kiTribeMaxPixels, kiTribeMaxPixels);
}

YRct TribeMargin(const YRct& p_krRect)
{
    return YRct(TribePixels(p_krRect.left), TribePixels(p_krRect.top), TribePixels(p_krRect.right),
                TribePixels(p_krRect.bottom));
}

// Negative rows, columns and icon counts act as 0.
CTribeViewLayoutMgr::CSingleLevelLayoutInfo TribeBounded(const CTribeViewLayoutMgr::CSingleLevelLayoutInfo& p_krLevel)
{
    CTribeViewLayoutMgr::CSingleLevelLayoutInfo xLevel = p_krLevel;
    xLevel.m_iSlotRows = std::clamp(p_krLevel.m_iSlotRows, 0, kiTribeMaxCount);
    xLevel.m_iSlotCols = std::clamp(p_krLevel.m_iSlotCols, 0, kiTribeMaxCount);
    xLevel.m_xMainIconSize = YPnt(TribePixels(p_krLevel.m_xMainIconSize.x), TribePixels(p_krLevel.m_xMainIconSize.y));
    xLevel.m_xXtraIconSize = YPnt(TribePixels(p_krLevel.m_xXtraIconSize.x), TribePixels(p_krLevel.m_xXtraIconSize.y));
    xLevel.m_iXtraIconsLeftCnt = std::clamp(p_krLevel.m_iXtraIconsLeftCnt, 0, kiTribeMaxCount);
    xLevel.m_iXtraIconsRightCnt = std::clamp(p_krLevel.m_iXtraIconsRightCnt, 0, kiTribeMaxCount);
    xLevel.m_xSlotMargin = TribeMargin(p_krLevel.m_xSlotMargin);
    xLevel.m_xLevelMargin = TribeMargin(p_krLevel.m_xLevelMargin);
    xLevel.m_xMainMargin = TribeMargin(p_krLevel.m_xMainMargin);
    xLevel.m_xXtraMargin = TribeMargin(p_krLevel.m_xXtraMargin);
    return xLevel;
}

}  // namespace

// The measured sizes of one level. A cell is an icon with its margins. MeasureLevel fills it and
// PlaceLevel uses it, so placing works with the same sizes that gave the total.
struct CTribeViewLayoutMgr::SLevelGeometry
{
    int64_t m_iMainCellW = 0;
    int64_t m_iMainCellH = 0;
    int64_t m_iXtraCellW = 0;
    int64_t m_iXtraCellH = 0;
    // Extra icons per column; below 1 (no extra cell height, or a cell taller
    // than the main cell) it counts as 1.
    int64_t m_iPerColumn = 1;
    int64_t m_iSlotW = 0;
    int64_t m_iSlotH = 0;
    int64_t m_iLevelW = 0;
    int64_t m_iLevelH = 0;
};

// Returns the largest number of alerting slots in one row, which is all the columns collapse mode
// needs.
int32_t CTribeViewLayoutMgr::AlertColumns(const CSingleLevelLayoutInfo& p_krLevel) const
{
    int32_t iMost = 0;
    for (int64_t r = 0; r < p_krLevel.m_iSlotRows && p_krLevel.m_iSlotOffset + r < m_iTotalSlots; ++r) {
        int32_t iRow = 0;
        for (int64_t c = 0; c < p_krLevel.m_iSlotCols; ++c) {
            // Slots are numbered down the columns: with an offset of 10 and 3 rows, row 1 holds
            // the slots 11, 14 and 17. Numbers only grow along a row, so the first one past the
            // total ends it.
            const int64_t iSlot = p_krLevel.m_iSlotOffset + c * p_krLevel.m_iSlotRows + r;
            if (iSlot >= m_iTotalSlots) {
                break;
            }
            iRow += m_axSlots[static_cast<size_t>(iSlot)].m_iAlertCounter > 0 ? 1 : 0;
        }
        iMost = std::max(iMost, iRow);
    }
    return iMost;
}

CTribeViewLayoutMgr::SLevelGeometry CTribeViewLayoutMgr::MeasureLevel(const CSingleLevelLayoutInfo& p_krLevel) const
{
    const YRct& krA = p_krLevel.m_xSlotMargin;
    const YRct& krB = p_krLevel.m_xLevelMargin;
    const YRct& krC = p_krLevel.m_xMainMargin;
    const YRct& krD = p_krLevel.m_xXtraMargin;
    SLevelGeometry xGeo;
    xGeo.m_iMainCellW = static_cast<int64_t>(p_krLevel.m_xMainIconSize.x) + krC.left + krC.right;
    xGeo.m_iMainCellH = static_cast<int64_t>(p_krLevel.m_xMainIconSize.y) + krC.top + krC.bottom;
    xGeo.m_iXtraCellW = static_cast<int64_t>(p_krLevel.m_xXtraIconSize.x) + krD.left + krD.right;
    xGeo.m_iXtraCellH = static_cast<int64_t>(p_krLevel.m_xXtraIconSize.y) + krD.top + krD.bottom;
    // A main cell 60 high and an extra cell 20 high give 3 icons per column. The test for 0 avoids
    // a division by zero, and the minimum of 1 keeps m_iPerColumn usable as a divisor.
    xGeo.m_iPerColumn = xGeo.m_iXtraCellH != 0 ? std::max<int64_t>(xGeo.m_iMainCellH / xGeo.m_iXtraCellH, 1) : 1;
    if (m_iMode < kiModeSmall) {
        // Each side starts columns of its own, so the two are rounded up apart: 4 left and 2 right
        // icons at 3 per column take 2 + 1 = 3 columns.
        const int64_t iColumns = TribeCeilDiv(p_krLevel.m_iXtraIconsLeftCnt, xGeo.m_iPerColumn) +
                                 TribeCeilDiv(p_krLevel.m_iXtraIconsRightCnt, xGeo.m_iPerColumn);
        xGeo.m_iSlotW = iColumns * xGeo.m_iXtraCellW + krA.left + krA.right + xGeo.m_iMainCellW;
        xGeo.m_iSlotH = std::max(xGeo.m_iMainCellH, xGeo.m_iPerColumn * xGeo.m_iXtraCellH) + 2 * int64_t{krA.top};
    } else {
        xGeo.m_iSlotW = int64_t{krA.left} + krA.right + 5 + xGeo.m_iMainCellW;
        xGeo.m_iSlotH = xGeo.m_iMainCellH + 2 * int64_t{krA.top};
    }
    // In collapse mode only alerting slots take up room, so the level is as wide as its fullest
    // row.
    const int64_t iColumns = m_iMode == kiModeCollapse ? AlertColumns(p_krLevel) : p_krLevel.m_iSlotCols;
    xGeo.m_iLevelW = xGeo.m_iSlotW * iColumns + krB.left + krB.right;
    xGeo.m_iLevelH = p_krLevel.m_iSlotRows * xGeo.m_iSlotH + krB.top + krB.bottom;
    return xGeo;
}

// Measures all levels before placing the first, because each one needs the width of the widest
// level and the total height. The bounded copies serve both steps; the values in m_axLevels stay
// as they were set.
void CTribeViewLayoutMgr::RecalcLayout()
{
    SLevelGeometry axGeo[kiNumLevels];
    CSingleLevelLayoutInfo axLevels[kiNumLevels];
    int64_t iWidth = 0;
    int64_t iHeight = 0;
    for (int32_t i = 0; i < kiNumLevels; ++i) {
        axLevels[i] = TribeBounded(m_axLevels[i]);
        axGeo[i] = MeasureLevel(axLevels[i]);
        iWidth = std::max(iWidth, axGeo[i].m_iLevelW);
        iHeight += axGeo[i].m_iLevelH;
    }
    m_xCurSize = YPnt(YSaturateInt32(iWidth), YSaturateInt32(iHeight));
    int64_t iBelow = 0;
    for (int32_t i = 0; i < kiNumLevels; ++i) {
        // Level 0 stands at the bottom and the others are stacked above it: with heights of 100
        // and 60 the total is 160, level 0 starts at 160 - 100 = 60 and level 1 at 0.
        iBelow += axGeo[i].m_iLevelH;
        PlaceLevel(axLevels[i], axGeo[i], iWidth, iHeight - iBelow);
    }
}

void CTribeViewLayoutMgr::PlaceLevel(const CSingleLevelLayoutInfo& p_krLevel, const SLevelGeometry& p_krGeo,
                                     int64_t p_iWidth, int64_t p_iTop)
{
    const YRct& krA = p_krLevel.m_xSlotMargin;
    const YRct& krB = p_krLevel.m_xLevelMargin;
    const YRct& krC = p_krLevel.m_xMainMargin;
    const int64_t iCols = p_krLevel.m_iSlotCols;
    const int64_t iSpare = p_iWidth - krB.left - krB.right - p_krGeo.m_iSlotW * iCols;
    // Spreads the spare width between the columns: three slots of 80 in a width of 300 without
    // margins leave 60, so the gap is 30. A single column has no gap between slots; half of the
    // spare goes in front of it and centres it.
    const int64_t iGap = iCols >= 2 ? iSpare / (iCols - 1) : iSpare / 2;
    const bool bCollapse = m_iMode == kiModeCollapse;
    for (int64_t r = 0; r < p_krLevel.m_iSlotRows && p_krLevel.m_iSlotOffset + r < m_iTotalSlots; ++r) {
        // Collapse mode measures only the alerting columns while iSpare is worked out with all of
        // them and may be negative, so there the slots stand side by side without a gap.
        const int64_t iRowGap = bCollapse ? 0 : iGap;
        int64_t iX = krB.left;
        for (int64_t c = 0; c < iCols; ++c) {
            const int64_t iSlot = p_krLevel.m_iSlotOffset + c * p_krLevel.m_iSlotRows + r;
            if (iSlot >= m_iTotalSlots) {
                break;
            }
            CSlotInfo& rxSlot = m_axSlots[static_cast<size_t>(iSlot)];
            // A slot without an alert gets empty rectangles, and iX does not move on, so the
            // alerting slots of a row close up to the left.
            if (bCollapse && rxSlot.m_iAlertCounter <= 0) {
                rxSlot.m_xTargetFrameRct = YRct(0, 0, 0, 0);
                rxSlot.m_xMain.m_xTargetRct = YRct(0, 0, 0, 0);
                PlaceXtras(rxSlot, p_krGeo, p_krLevel, 0, 0);
                continue;
            }
            // With one column the gap is the centring offset and is added here; with more it is
            // added after each slot instead.
            const int64_t iSlotX = iX + (iCols < 2 ? iRowGap : 0);
            const int64_t iSlotY = p_iTop + krB.top + r * p_krGeo.m_iSlotH;
            rxSlot.m_xTargetFrameRct = TribeRect(iSlotX, iSlotY, p_krGeo.m_iSlotW, p_krGeo.m_iSlotH);
            int64_t iMainX = iSlotX + krA.left + krC.left;
            if (m_iMode < kiModeSmall) {
                iMainX += p_krLevel.m_iXtraIconsLeftCnt / p_krGeo.m_iPerColumn * p_krGeo.m_iXtraCellW;
            }
            const int64_t iMainY = iSlotY + krA.top + krC.top;
            rxSlot.m_xMain.m_xTargetRct =
                TribeRect(iMainX, iMainY, p_krLevel.m_xMainIconSize.x, p_krLevel.m_xMainIconSize.y);
            PlaceXtras(rxSlot, p_krGeo, p_krLevel, iMainX, iMainY);
            iX += p_krGeo.m_iSlotW + iRowGap;
        }
    }
}

// Left icons fill columns leftwards from the main icon, right icons
// rightwards; the first icon of a side already stands one column out.
void CTribeViewLayoutMgr::PlaceXtras(CSlotInfo& p_rxSlot, const SLevelGeometry& p_krGeo,
                                     const CSingleLevelLayoutInfo& p_krLevel, int64_t p_iMainX, int64_t p_iMainY)
{
    // From kiModeSmall on no extra icons are shown. Their rectangles are emptied so that none
    // keeps a target from an earlier layout.
    if (m_iMode >= kiModeSmall) {
        for (bool bLeft : {true, false}) {
            for (CIconInfo& rxIcon : p_rxSlot.Side(bLeft)) {
                rxIcon.m_xTargetRct = YRct(0, 0, 0, 0);
            }
        }
        return;
    }
    const YRct& krC = p_krLevel.m_xMainMargin;
    const YRct& krD = p_krLevel.m_xXtraMargin;
    // Each icon of a column gets an equal share of the main cell's height and is centred in it: a
    // main cell of 70 with 3 extra cells of 20 gives a step of 23 and an offset of (23 - 20) / 2 =
    // 1.
    const int64_t iStep = p_krGeo.m_iMainCellH / p_krGeo.m_iPerColumn;
    const int64_t iCentre = (iStep - p_krGeo.m_iXtraCellH) / 2;
    const int64_t iTop = p_iMainY - krC.top + krD.top;
    // Both sides start one cell short of their first column, as the first icon moves on by one.
    // With a main icon 60 wide at 100, extra cells of 20 and no margins, the left side starts at
    // 100 and places at 80 and 60; the right side starts at 140 and places at 160 and 180.
    int64_t iLeftX = p_iMainX - krC.left + krD.left;
    int64_t iRightX = p_iMainX + p_krLevel.m_xMainIconSize.x + krC.right + krD.left - p_krGeo.m_iXtraCellW;
    for (bool bLeft : {true, false}) {
        // A reference, so that the column reached is kept from one icon to the next.
        int64_t& riColumnX = bLeft ? iLeftX : iRightX;
        std::vector<CIconInfo>& rxIcons = p_rxSlot.Side(bLeft);
        for (size_t k = 0; k < rxIcons.size(); ++k) {
            const int64_t iInColumn = static_cast<int64_t>(k) % p_krGeo.m_iPerColumn;
            // True for the first icon of each column, at 3 per column the icons 0, 3 and 6.
            if (iInColumn == 0) {
                riColumnX += bLeft ? -p_krGeo.m_iXtraCellW : p_krGeo.m_iXtraCellW;
            }
            rxIcons[k].m_xTargetRct = TribeRect(riColumnX, iTop + iCentre + iInColumn * iStep,
                                                p_krLevel.m_xXtraIconSize.x, p_krLevel.m_xXtraIconSize.y);
        }
    }
}

}  // namespace cln
