/*
 * Turns the server's answer to a walk or item command into a path and an animation control, then
 * plays them on an actor. SeqReadServerMotion unpacks and checks the message, SeqMotionLength
 * gives the duration, and SeqApplyServerMotion moves both parts onto the caller's clock.
 * CalcEndTime runs after reading and again after the path is reset to its new start.
 */
#include "clnSeq/clnSeqServerMotion.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqKinds.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yMsgBlock.h"
#include "zem/zemAnimCtrlNet.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"
#include "zem/zemCmdWorld.h"

#include <climits>
#include <cmath>

namespace {

// The distance is absolute, so an end before the start also passes if it lies within
// kfSeqMaxPathSeconds.
bool SeqSpanOk(double p_fFrom, double p_fTo)
{
    return std::isfinite(p_fFrom) && std::isfinite(p_fTo) && std::fabs(p_fTo - p_fFrom) <= cln::kfSeqMaxPathSeconds;
}

bool SeqMotionTimesOk(const ZEM::CVisualisationPath& p_krPath, const Vesk::CAnimCtrl& p_krCtrl)
{
    if (!SeqSpanOk(p_krPath.GetStartTime(), p_krPath.GetEndTime())) {
        return false;
    }
    for (const Vesk::CAnimCtrl::CBaseAnim& krEntry : p_krCtrl.GetBaseAnims()) {
        // Open-ended entries skip the check; SeqApplyServerMotion gives them the motion's length
        // as their end.
        if (!krEntry.IsOpenEnded() && !SeqSpanOk(p_krCtrl.GetStartTime(), krEntry.m_fEndTime)) {
            return false;
        }
    }
    // With no entries, or just open-ended ones, the loop has not looked at the start time.
    return std::isfinite(p_krCtrl.GetStartTime());
}

}  // namespace

namespace cln {

// Everything is read into locals and copied out at the end, so on false both outputs keep their
// old values.
bool SeqReadServerMotion(const CMsgBlock& p_krBlock, Vesk::CAnimCtrl& po_rxCtrl, ZEM::CVisualisationPath& po_rxPath)
{
    const int16_t iCommand = ZEM::GetCmdNumber(p_krBlock);
    const char* pkChannel = iCommand == ZEM::kiSSeqEdWalkResult ? kpkSeqRotActChannel : kpkSeqWalkActChannel;
    CGuid xItem;
    double fStart = 0.0;
    Vesk::CAnimCtrl xCtrl;
    ZEM::CVisualisationPath xPath;
    bool bCtrl = false;
    const auto xPathForm = [&](YArc& p_rxArc) { xPath.DoYArc(p_rxArc); };
    const auto xCtrlForm = [&](YArc& p_rxArc) { bCtrl = ZEM::DoAnimCtrlNetwork(p_rxArc, xCtrl, fStart); };
    bool bRead = false;
    // The two readers take the path and control callbacks in opposite order. Any other command
    // leaves bRead false and is dropped below.
    if (iCommand == ZEM::kiSSeqEdWalkResult) {
        bRead = ZEM::ReadSSeqEd1(p_krBlock, xItem, fStart, xPathForm, xCtrlForm);
    } else if (iCommand == ZEM::kiSSeqEdItemResult) {
        bRead = ZEM::ReadSSeqEd3(p_krBlock, xItem, fStart, xCtrlForm, xPathForm);
    }
    if (!bRead || !bCtrl) {
        YLogHook::Log(pkChannel, kiLogWarn, "SSeqEd %d: motion unreadable, dropped", iCommand);
        return false;
    }
    xPath.CalcEndTime();
    if (!SeqMotionTimesOk(xPath, xCtrl)) {
        YLogHook::Log(pkChannel, kiLogWarn, "SSeqEd %d: motion times out of range, dropped", iCommand);
        return false;
    }
    if (iCommand == ZEM::kiSSeqEdItemResult) {
        if (const ZEM::IVisPathHeights* pkHeights = ISeqHost::Get().GetTerrainHeights()) {
            // The halved limits keep the width of the area within an int: 1073741823 + 1073741824
            // = 2147483647.
            xPath.SnapToGround(*pkHeights, INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
        }
    }
    po_rxCtrl = xCtrl;
    po_rxPath = xPath;
    return true;
}

// The longer of the two spans: a path from 10 to 14 with animations from 10 to 13 gives 4.
float SeqMotionLength(const ZEM::CVisualisationPath& p_krPath, const Vesk::CAnimCtrl& p_krCtrl)
{
    const double fPath = p_krPath.GetEndTime() - p_krPath.GetStartTime();
    const double fAnims = p_krCtrl.GetLastBaseAnimEnd() - p_krCtrl.GetStartTime();
    return static_cast<float>(fPath > fAnims ? fPath : fAnims);
}

void SeqApplyServerMotion(CActor& p_rxActor, ZEM::CVisualisationPath& p_rxPath, const Vesk::CAnimCtrl& p_krCtrl,
                          double p_fBase, float p_fStart, float p_fLength)
{
    const double fAt = p_fBase + static_cast<double>(p_fStart);
    p_rxPath.Reset(fAt, false);
    p_rxPath.CalcEndTime();
    if (ZEM::CVisPathList* pxPaths = p_rxActor.GetPathList()) {
        pxPaths->AddEntry(p_rxPath);
    }
    Vesk::CAnimCtrl* pxCtrl = p_rxActor.GetAnimCtrl();
    if (pxCtrl == nullptr) {
        return;
    }
    // End times are moved from the control's clock to fAt. With base 100, start 2 and control
    // start 50, an entry ending at 53 ends at 105; an open-ended one with length 4 ends at 106.
    for (const Vesk::CAnimCtrl::CBaseAnim& krEntry : p_krCtrl.GetBaseAnims()) {
        const double fE =
            krEntry.IsOpenEnded() ? static_cast<double>(p_fLength) : krEntry.m_fEndTime - p_krCtrl.GetStartTime();
        pxCtrl->AddBaseAnim(krEntry.m_iAnimIndex, krEntry.m_iStartFrame, krEntry.m_iFrameCount, krEntry.m_eAnimMode,
                            fAt + fE, static_cast<float>(kiSeqFramesPerSecond));
    }
}

}  // namespace cln
