// What the track control draws over its tracks: overlapping item pairs
// crossed out in red, the Cut ranges shaded, the current time as a red line.
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemCtrl.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSeqTracks.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "clnSeq/clnSequence.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTrackTree.h"

#include <algorithm>
#include <cmath>

namespace {

// trunc(p * frames), saturated; 0 when not finite.
int32_t TrackCtrlPixel(double p_fPixels, int32_t p_iFrames)
{
    // Rounds toward zero: 2.5 pixels by 3 frames gives 7, by -3 gives -7. The clamp comes before
    // the cast because converting a double outside the int32_t range is undefined, and clamping
    // would not remove a NaN, hence the finite test.
    const double fValue = std::trunc(p_fPixels * p_iFrames);
    return std::isfinite(fValue) ? static_cast<int32_t>(std::clamp(fValue, -2147483648.0, 2147483647.0)) : 0;
}

// The area's left edge plus the offset, kept within the area.
int32_t TrackCtrlAreaX(const YRct& p_krArea, int32_t p_iOffset)
{
    // Added in 64 bits, since a saturated offset plus the left edge could overflow. For an area
    // from 10 to 500, an offset of -30 gives 10 and one of 600 gives 500.
    const int64_t iX = static_cast<int64_t>(p_krArea.left) + std::max(p_iOffset, 0);
    return static_cast<int32_t>(std::min<int64_t>(iX, p_krArea.right));
}

const CItemCtrl* TrackCtrlWindowOf(const CSeqItem* p_pkItem)
{
    return p_pkItem != nullptr ? dynamic_cast<const CItemCtrl*>(p_pkItem->GetCtrl()) : nullptr;
}

}  // namespace

// The view's rectangle in this control's own coordinates: a view from 150 to 650 in a control that
// starts at 100 becomes 50 to 550.
YRct CSeqTrackCtrl::TrackArea() const
{
    const Weve::CWindow* pkView = GetView();
    if (pkView == nullptr) {
        return YRct();
    }
    const YRct xView = pkView->GetAbsRect();
    const YPnt xOrigin = GetAbsPos();
    return YRct(xView.left - xOrigin.x, xView.top - xOrigin.y, xView.right - xOrigin.x, xView.bottom - xOrigin.y);
}

void CSeqTrackCtrl::PaintOverlay(Weve::CPaintContext& p_rxContext)
{
    // The base control paints first so that these marks lie on top, and the time line comes last,
    // over the cut shading. PaintOverlaps and PaintCuts use the sequence without a null test and
    // rely on the one made here.
    CTrackCtrl::PaintOverlay(p_rxContext);
    const CSequence* pkSequence = GetSequence();
    const YRct xArea = TrackArea();
    if (pkSequence == nullptr || xArea.IsEmpty()) {
        return;
    }
    const double fPixels = GetPixelsPerFrame();
    PaintOverlaps(p_rxContext, xArea);
    PaintCuts(p_rxContext, xArea, fPixels);
    // At 4 pixels per frame, 25 frames past the mark-in and an area starting at 10, the line
    // stands at 110. Outside the area it is left out rather than held at the edge, as a cut's ends
    // are.
    const int64_t iNow = static_cast<int64_t>(xArea.left) +
                         TrackCtrlPixel(fPixels, cln::SeqFrameD(pkSequence->GetTime() - pkSequence->GetMarkIn()));
    if (iNow >= xArea.left && iNow < xArea.right) {
        const auto iX = static_cast<int32_t>(iNow);
        p_rxContext.DrawLine(YPnt(iX, xArea.top), YPnt(iX, xArea.bottom - 1), YColor(kdwTimeLineColour));
    }
}

// The intersection of the two windows, outlined, with both diagonals.
void CSeqTrackCtrl::PaintOverlaps(Weve::CPaintContext& p_rxContext, const YRct& p_krArea)
{
    const CSequence* pkSequence = GetSequence();
    const YPnt xOrigin = GetAbsPos();
    const YColor xRed(kdwOverlapColour);
    for (int32_t i = 0; i < pkSequence->NumActors(); ++i) {
        CActor* pxActor = pkSequence->GetActor(i);
        if (pxActor == nullptr) {
            continue;
        }
        // Each record pairs one item with every later item it overlaps, so a pair is crossed out
        // once per record.
        for (const SeqItemOverlap& krOverlap : pxActor->GetOverlaps()) {
            const CItemCtrl* pkFirst = TrackCtrlWindowOf(krOverlap.m_pxItem);
            for (const CSeqItem* pkLater : krOverlap.m_vpxLater) {
                const CItemCtrl* pkSecond = TrackCtrlWindowOf(pkLater);
                if (pkFirst == nullptr || pkSecond == nullptr || !pkFirst->IsShown() || !pkSecond->IsShown()) {
                    continue;
                }
                YRct xBoth;
                pkFirst->GetAbsRect().Intersect(xBoth, pkSecond->GetAbsRect());
                if (xBoth.IsEmpty()) {
                    continue;
                }
                // The intersection was taken in absolute coordinates, but drawing uses the
                // control's own.
                const YRct xRect(xBoth.left - xOrigin.x, xBoth.top - xOrigin.y, xBoth.right - xOrigin.x,
                                 xBoth.bottom - xOrigin.y);
                YRct xShown;
                // The area only decides whether the pair is drawn. The outline and diagonals keep
                // the full rectangle, so the cross does not change shape while it scrolls past the
                // edge.
                if (xRect.Intersect(xShown, p_krArea).IsEmpty()) {
                    continue;
                }
                p_rxContext.DrawRect(xRect, xRed);
                // Right and bottom lie just outside the rectangle: for 10 to 30 the last column is
                // 29.
                p_rxContext.DrawLine(YPnt(xRect.left, xRect.top), YPnt(xRect.right - 1, xRect.bottom - 1), xRed);
                p_rxContext.DrawLine(YPnt(xRect.right - 1, xRect.top), YPnt(xRect.left, xRect.bottom - 1), xRed);
            }
        }
    }
}

void CSeqTrackCtrl::PaintCuts(Weve::CPaintContext& p_rxContext, const YRct& p_krArea, double p_fPixels)
{
    CSequence* pxSequence = GetSequence();
    const double fMarkIn = pxSequence->GetMarkIn();
    CSeqGlobalItemList& rxList = pxSequence->GetGlobalItems();
    for (int32_t i = 0; i < rxList.NumItems(); ++i) {
        const CSeqGlobalItem* pkItem = rxList.GetItem(i);
        if (pkItem == nullptr || pkItem->GetKind() != SeqGlobalKind::Cut) {
            continue;
        }
        // Both ends count from the mark-in and may be negative. At 4 pixels per frame, a cut that
        // starts 5 frames before the mark-in and lasts 15 gives -20 and 40; in an area starting at
        // 10 the band runs from 10 to 50.
        const int32_t iLeft = TrackCtrlPixel(p_fPixels, cln::SeqFrameD(pkItem->GetStart() - fMarkIn));
        const int32_t iRight =
            TrackCtrlPixel(p_fPixels, cln::SeqFrameD(pkItem->GetStart() + pkItem->GetLength() - fMarkIn));
        // A cut wholly to one side of the area has both ends held at the same edge, which leaves a
        // band of no width.
        const YRct xBand(TrackCtrlAreaX(p_krArea, iLeft), p_krArea.top, TrackCtrlAreaX(p_krArea, iRight),
                         p_krArea.bottom);
        p_rxContext.FillRect(xBand, YColor(kdwCutColour), true);
    }
}
