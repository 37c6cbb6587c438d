#pragma once
// The playlists of the atmosphere sounds: a text of steps ("W2, P100-200,
// L3") that decides, tick by tick, whether an entry's sound starts now, and
// the event list whose "E" steps play extra waves on top of it.
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace cln {

enum class EAtmoStep : int32_t
{
    Repeat = 0,  // L a-b
    Pause = 1,   // P a-b, milliseconds
    Wave = 2,    // W n
    Event = 3,   // E wave, repeat a-b, delay a-b [, pitch a-b, volume a-b]
};

struct SAtmoStep
{
    static constexpr int32_t kiNumbers = 9;
    EAtmoStep m_eOp = EAtmoStep::Repeat;
    uint16_t m_aiNum[kiNumbers] = {};
};

// Splits at commas and blanks; false (logged "Invalid token %d: %s") at the
// first token of an unknown letter, a wrong count or a number outside
// 0..65535, and the steps are then empty.
bool ParseAtmoPlaylist(const YStr& p_krText, std::vector<SAtmoStep>& po_rvxSteps);

// a + a random value in 0..|b - a| from the base library's generator.
int32_t DrawAtmoRange(int32_t p_iA, int32_t p_iB);

// Where an entry stands in its playlist.
struct SAtmoPlayState
{
    int64_t m_iPauseStart = -1;
    int32_t m_iCursor = 0;
    // 0: the step at the cursor has not been entered yet.
    int32_t m_iCounter = 0;
    int32_t m_iTarget = 0;
    int32_t m_iWave = 0;

    void Reset() { *this = SAtmoPlayState(); }
    // Whether the sound starts now. An empty list always says yes; a pass
    // over the whole list without an answer says no.
    bool Ask(const std::vector<SAtmoStep>& p_krvxSteps, int64_t p_iNow);

private:
    // Whether the step at the cursor answered (po_rbYes holds the answer);
    // false when the cursor moved on.
    bool Step(const SAtmoStep& p_krStep, int64_t p_iNow, bool& po_rbYes);
    void Advance(int32_t p_iCount);
};

// One event wave to play: the wave number 1..20, volume and pitch in percent.
struct SAtmoEventPlay
{
    int32_t m_iWave = 0;
    int32_t m_iVolume = 100;
    int32_t m_iPitch = 100;
};

// Where an entry stands in its event list.
struct SAtmoEventState
{
    int64_t m_iNext = -1;
    int32_t m_iStep = -1;
    int32_t m_iRepeats = -1;

    void Reset() { *this = SAtmoEventState(); }
    // Chooses a random "E" step and draws its repeat count; none without one.
    void Choose(const std::vector<SAtmoStep>& p_krvxSteps);
    // True with the wave to play when its time has come.
    bool Tick(const std::vector<SAtmoStep>& p_krvxSteps, int64_t p_iNow, SAtmoEventPlay& po_rxPlay);
};

}  // namespace cln
