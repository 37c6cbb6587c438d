/*
 * Drives a playing sequence by equal time steps instead of real time while it is capturing or has
 * its fixed-time flag set. Each Step freezes both clocks, moves the sequence and the clocks on by
 * one frame, then syncs game time if a sync object is given. Step must also be called once after
 * such playback ends, since that call restores the clocks.
 */
#include "clnSeq/clnSeqFixedStep.h"

#include "clnSeq/clnSequence.h"
#include "veskCore/veskClock.h"
#include "veskLogic/veskGameTimeSync.h"

#include <cmath>

namespace cln {

bool SeqWantsFixedStep(const CSequence* p_pkSequence)
{
    if (p_pkSequence == nullptr) {
        return false;
    }
    const uint32_t dwState = p_pkSequence->GetStateFlags();
    return (dwState & CSequence::kdwStatePlaying) != 0 && (dwState & CSequence::kdwStatePaused) == 0 &&
           (dwState & (CSequence::kdwStateCapturing | CSequence::kdwStateFixTime)) != 0;
}

bool CSeqFixedStepper::Step(CSequence* p_pxSequence, double p_fRate, const SeqStepClocks& p_krClocks)
{
    if (!SeqWantsFixedStep(p_pxSequence)) {
        if (m_bStepping) {
            m_bStepping = false;
            p_krClocks.m_rxGame.SetFrozen(m_bGameWasFrozen);
            p_krClocks.m_rxFrame.SetFrozen(m_bFrameWasFrozen);
        }
        return false;
    }
    if (!m_bStepping) {
        m_bStepping = true;
        // Saved on the first step only; later the clocks would report the freeze set here.
        m_bGameWasFrozen = p_krClocks.m_rxGame.IsFrozen();
        m_bFrameWasFrozen = p_krClocks.m_rxFrame.IsFrozen();
    }
    p_krClocks.m_rxGame.SetFrozen(true);
    p_krClocks.m_rxFrame.SetFrozen(true);
    // A rate that is zero, negative or not finite falls back to the default. A rate of 30 advances
    // the clocks by 33333 microseconds.
    const double fRate = std::isfinite(p_fRate) && p_fRate > 0.0 ? p_fRate : kfDefaultRate;
    const double fStep = 1.0 / fRate;
    p_pxSequence->SetTimeOffset(p_pxSequence->GetTimeOffset() + fStep);
    const int64_t iStepUs = std::llround(fStep * 1000000.0);
    p_krClocks.m_rxGame.Advance(iStepUs);
    p_krClocks.m_rxFrame.Advance(iStepUs);
    if (p_krClocks.m_pxSync != nullptr) {
        // Comes after the offset has moved, so game time matches the new step.
        p_krClocks.m_pxSync->SyncTo(p_pxSequence->GetStartTime() + p_pxSequence->GetTimeOffset());
    }
    return true;
}

}  // namespace cln
