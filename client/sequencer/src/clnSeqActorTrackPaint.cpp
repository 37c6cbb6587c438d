// The actor's top row: one shaded bar per animation-track item, labelled
// with what the actor plays there.
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemAnim.h"
#include "clnSeq/clnItemAnimAct.h"
#include "clnSeq/clnSeqTrack.h"
#include "clnSeq/clnSeqTrackView.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"

#include <algorithm>
#include <cmath>

namespace {

// Cuts toward zero: 2.5 pixels per frame at frame 3 is 7.5 and gives 7. The clamp comes before the
// cast because converting a double outside the int32 range is undefined; NaN and infinity give 0.
int32_t ActorTrackPixel(double p_fPixels, int32_t p_iFrame)
{
    const double fValue = std::trunc(p_fPixels * p_iFrame);
    return std::isfinite(fValue) ? static_cast<int32_t>(std::clamp(fValue, -2147483648.0, 2147483647.0)) : 0;
}

// An empty result tells Paint to draw the bar without text.
YStr ActorTrackLabel(const CSeqItem& p_krItem)
{
    if (const auto* pkAnim = dynamic_cast<const CItemAnim*>(&p_krItem); pkAnim != nullptr) {
        return pkAnim->GetAnimName();
    }
    if (const auto* pkAct = dynamic_cast<const CItemAnimAct*>(&p_krItem); pkAct != nullptr) {
        return pkAct->GetAnimName();
    }
    return p_krItem.GetKind() == SeqItemKind::WalkAct ? YStr("walk action") : YStr();
}

}  // namespace

void CActorTrack::Paint(Weve::CPaintContext& p_rxContext)
{
    IBaseTrack::Paint(p_rxContext);
    const CActor* pkActor = GetActor();
    const cln::ISeqTrackView* pkView = GetView();
    if (pkActor == nullptr || pkView == nullptr) {
        return;
    }
    const double fPixels = pkView->GetPixelsPerFrame();
    // The mark-in point is rounded on its own and then subtracted, so bars that share a frame also
    // share a pixel edge. At 2.5 pixels per frame, mark-in 3 is 7 and a start at frame 5 is 12, so
    // the bar begins at 5.
    const int32_t iMarkIn = ActorTrackPixel(fPixels, pkView->GetMarkInFrame());
    // Without a device there is no skin and thus no font; the bars are still painted, just without
    // labels.
    Weve::CVisualization* pxSkin =
        GetDevice() != nullptr ? Weve::CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId())
                               : nullptr;
    for (int32_t i = 0; i < pkActor->NumItems(); ++i) {
        const CSeqItem* pkItem = pkActor->GetItem(i);
        // An item can belong to several tracks by its mask; one without the animation bit is not
        // shown here.
        if (pkItem == nullptr || (pkItem->GetTrackMask() & cln::kdwSeqTrackAnim) == 0) {
            continue;
        }
        const int32_t iLeft = ActorTrackPixel(fPixels, pkItem->GetStartFrame()) - iMarkIn;
        const int32_t iRight = ActorTrackPixel(fPixels, pkItem->GetEndFrame()) - iMarkIn;
        p_rxContext.FillRect(YRct(iLeft, 0, iRight, GetHeight()), YColor(0x40000000u), true);
        const YStr sLabel = ActorTrackLabel(*pkItem);
        if (pxSkin != nullptr && !sLabel.IsEmpty()) {
            int32_t iCell = 0;
            int32_t iAscent = 0;
            int32_t iDescent = 0;
            pxSkin->GetFontMetrics(0, iCell, iAscent, iDescent);
            p_rxContext.DrawText(pxSkin->GetFont(0), iLeft + 2, iAscent, sLabel, YColor(0xFFFFFFFFu));
        }
    }
}
