/*
 * Turns three tweak values into actions on the sound managers, once per Update call. The two ramp
 * switches are one-shot: Update clears the flag, starts a five-second ramp and flips the direction
 * for the next time. After that it plays as many acknowledgements as the elapsed clock time calls
 * for. The position in the name list and the time not yet used up are kept between calls, so the
 * rate holds whatever the frame length.
 */
#include "clnSoundTestTweaks.h"

#include "clnSound/clnSoundEventMgrClient.h"
#include "clnSound/clnSoundMgrCln.h"
#include "veskLogic/vesk3DSoundMgr.h"

#include <algorithm>
#include <string>

namespace cln {

namespace {

constexpr const char* kpkTweakGroup = "SoundTest";

// clang-format off
const char* const kapkTestUnits[] = {
    "voice_hu_warrior_", "voice_hu_scout_", "voice_hu_druid_", "voice_aje_worker_", "voice_ninigi_monk_"};
// The units times the endings must give kiNames, 5 * 7 = 35, because GetTestName splits its index
// by 7.
const char* const kapkTestEndings[] = {
    "selected", "task_goto", "task_walk_aggro", "task_attack", "task_attack_walk", "task_special", "delivered"};
// clang-format on

}  // namespace

// The tweaks are given the addresses of this object's members, so the values can change between
// two Update calls. m_iLast starts at the current tick, otherwise the first Update would count
// periods from tick 0.
CSoundTestTweaks::CSoundTestTweaks()
    : m_xFadeRamp(kpkTweakGroup, "FadeRamp", &m_bFadeRamp),
      m_xFadeRampMusic(kpkTweakGroup, "FadeRampMusic", &m_bFadeRampMusic),
      m_xSoundsPerSecond(kpkTweakGroup, "Sounds per Second", &m_iSoundsPerSecond, 0, 100, 1),
      m_iLast(Vesk::C3DSoundMgr::Get().GetClock().GetTickMs())
{
}

const char* CSoundTestTweaks::GetTestName(int32_t p_iIndex)
{
    // The strings are static, so the returned pointer stays good after the call; each name is
    // built when it is first asked for.
    static std::string s_asNames[kiNames];
    // The second modulo brings negative indices into range: -1 gives (-1 + 35) % 35 = 34, which is
    // unit 4 with ending 6, "voice_ninigi_monk_delivered".
    const int32_t kiIndex = ((p_iIndex % kiNames) + kiNames) % kiNames;
    std::string& rsName = s_asNames[kiIndex];
    if (rsName.empty()) {
        rsName = std::string(kapkTestUnits[kiIndex / 7]) + kapkTestEndings[kiIndex % 7];
    }
    return rsName.c_str();
}

void CSoundTestTweaks::Update(CSoundMgrCln& p_rxMgr)
{
    if (m_bFadeRamp) {
        m_bFadeRamp = false;
        p_rxMgr.SetVolume(Vesk::C3DSoundMgr::kTrackGlobal, m_bRampLow ? 20 : 100, 5000);
        m_bRampLow = !m_bRampLow;
    }
    if (m_bFadeRampMusic) {
        m_bFadeRampMusic = false;
        p_rxMgr.SetVolume(Vesk::C3DSoundMgr::kTrackMusic, m_bMusicRampLow ? 20 : 100, 5000);
        m_bMusicRampLow = !m_bMusicRampLow;
    }
    PlayTestSounds();
}

void CSoundTestTweaks::PlayTestSounds()
{
    const uint32_t kiNow = Vesk::C3DSoundMgr::Get().GetClock().GetTickMs();
    const int32_t kiRate = std::clamp(m_iSoundsPerSecond, 0, 100);
    if (kiRate == 0) {
        // Moves the reference time along while the stream is off, so that switching it on does not
        // count the silent time as due plays.
        m_iLast = kiNow;
        return;
    }
    // The clamp to 1..100 keeps the period between 10 and 1000 ms, so the next division never
    // meets zero.
    const uint32_t kiPeriod = 1000u / static_cast<uint32_t>(kiRate);
    const uint32_t kiPeriods = (kiNow - m_iLast) / kiPeriod;
    // Advances by whole periods only and carries the rest over. At 30 per second the period is 33
    // ms: a frame of 100 ms gives 3 plays, moves m_iLast by 99 and leaves 1 ms for the next call.
    m_iLast += kiPeriods * kiPeriod;
    // At most one second's worth, however long the frame took.
    const uint32_t kiPlays = std::min(kiPeriods, static_cast<uint32_t>(kiRate));
    for (uint32_t i = 0; i < kiPlays && CSoundEventMgrClient::Exists(); ++i) {
        CSoundEventMgrClient::Get().PlayGlobalSound(GetTestName(m_iNextName), Vesk::C3DSoundMgr::kTrackGlobal, 0);
        m_iNextName = (m_iNextName + 1) % kiNames;
    }
}

}  // namespace cln
