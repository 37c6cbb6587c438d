#pragma once
// The frame tick's timing while the current sequence captures frames or
// is set to fixed steps: each frame moves sequence time, the engine's game
// and frame clocks and the game time by exactly one frame period, so the
// frames are spaced evenly in sequence time however long they take.
#include <cstdint>

class CSequence;

namespace Vesk {
class CScaledClock;
class CGameTimeSync;
}  // namespace Vesk

namespace cln {

struct SeqStepClocks
{
    Vesk::CScaledClock& m_rxGame;
    Vesk::CScaledClock& m_rxFrame;
    // Null: the game time is not set.
    Vesk::CGameTimeSync* m_pxSync;
};

// Playing, not paused, and capturing or set to fixed steps.
bool SeqWantsFixedStep(const CSequence* p_pkSequence);

class CSeqFixedStepper
{
public:
    // The frame period when the limiter's rate is not a positive number.
    static constexpr double kfDefaultRate = 25.0;

    // True when this frame was a fixed step: both clocks frozen, the step
    // 1 / rate added to the sequence's time offset, both clocks advanced by
    // it, the game time synchronised to start + offset. On the first frame
    // that is no fixed step the clocks' frozen flags from before are put
    // back (else the clocks would stay frozen after a capture).
    bool Step(CSequence* p_pxSequence, double p_fRate, const SeqStepClocks& p_krClocks);
    bool IsStepping() const { return m_bStepping; }

private:
    bool m_bStepping = false;
    bool m_bGameWasFrozen = false;
    bool m_bFrameWasFrozen = false;
};

}  // namespace cln
