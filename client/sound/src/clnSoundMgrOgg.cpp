// The client sound manager's two music channels. Every operation logs the
// Error line the game always wrote here, then works when sound and music
// are on, or answers its fixed "disabled" value.
#include "clnSound/clnSoundMgrCln.h"

#include "veskLogic/vesk3DSoundMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace cln {

// Logs the Error line before looking at the index, so a call with a bad channel leaves both lines
// in the log. The result is null for an index outside 0 to kiChannels - 1 and also for a slot that
// holds no player, so callers have to test it. The music switch is not looked at here; that is
// left to the calling operation.
IOggVorbisPlayer* CSoundMgrCln::Channel(const char* p_pkOperation, int32_t p_iChannel)
{
    YLogHook::Log(kpkLogChannel, kiLogError, "CSoundMgrCln::%s [Orvek]\nMilesSoundSystem active. Dont play .ogg",
                  p_pkOperation);
    if (p_iChannel < 0 || p_iChannel >= kiChannels) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "%s: no music channel %d", p_pkOperation, static_cast<int>(p_iChannel));
        return nullptr;
    }
    return m_apxChannels[p_iChannel].get();
}

bool CSoundMgrCln::OggPlay(int32_t p_iChannel, const YStr& p_krName, int64_t p_iStartPCM)
{
    // Runs before the switch is tested so that the Error line is logged even with music off. With
    // music off the answer is true for any channel index; with it on, a bad channel or a refused
    // Play gives false and no volume is set.
    IOggVorbisPlayer* pxPlayer = Channel("OggPlay", p_iChannel);
    if (!IsMusicOn()) {
        return true;
    }
    if (pxPlayer == nullptr || !pxPlayer->Play(p_krName, p_iStartPCM)) {
        return false;
    }
    const Vesk::C3DSoundMgr& krSounds = Vesk::C3DSoundMgr::Get();
    // Both track volumes are percentages, hence the division by 100 * 100: main 80 and music 50
    // give 4000 / 10000 = 0.4.
    const float kfVolume = static_cast<float>(krSounds.GetTrackVolume(Vesk::C3DSoundMgr::kTrackMain)) *
                           static_cast<float>(krSounds.GetTrackVolume(Vesk::C3DSoundMgr::kTrackMusic)) / 10000.0f;
    // OggSetVolume looks the channel up again, so a successful play logs the Error line twice.
    OggSetVolume(p_iChannel, std::clamp(kfVolume, 0.0f, 1.0f));
    return true;
}

void CSoundMgrCln::OggFade(int32_t p_iChannel, float p_fFrom, float p_fTo, int32_t p_iMilliseconds)
{
    if (IOggVorbisPlayer* pxPlayer = Channel("OggFade", p_iChannel)) {
        pxPlayer->Fade(p_fFrom, p_fTo, p_iMilliseconds);
    }
}

void CSoundMgrCln::OggCrossfadeTo(int32_t p_iChannel, int32_t p_iMilliseconds)
{
    IOggVorbisPlayer* pxIn = Channel("OggCrossfadeTo", p_iChannel);
    if (pxIn == nullptr) {
        return;
    }
    // Both fades start from the current fade volume, so a crossfade begun in the middle of another
    // one goes on from there without a jump.
    pxIn->Fade(pxIn->GetFadeVolume(), 1.0f, p_iMilliseconds);
    // 1 - p_iChannel names the other channel (0 gives 1, 1 gives 0) and holds only for two
    // channels. The index is in range here because Channel() gave a player for it. An empty other
    // slot just means there is nothing to fade out.
    if (IOggVorbisPlayer* pxOut = m_apxChannels[1 - p_iChannel].get()) {
        pxOut->Fade(pxOut->GetFadeVolume(), 0.0f, p_iMilliseconds);
    }
}

void CSoundMgrCln::OggStop(int32_t p_iChannel)
{
    IOggVorbisPlayer* pxPlayer = Channel("OggStop", p_iChannel);
    if (IsMusicOn() && pxPlayer != nullptr) {
        pxPlayer->Stop();
    }
}

float CSoundMgrCln::OggGetPosition(int32_t p_iChannel)
{
    IOggVorbisPlayer* pxPlayer = Channel("OggGetPosition", p_iChannel);
    return IsMusicOn() && pxPlayer != nullptr ? pxPlayer->GetPosition() : 0.0f;
}

int32_t CSoundMgrCln::OggGetPositionPCM(int32_t p_iChannel)
{
    IOggVorbisPlayer* pxPlayer = Channel("OggGetPositionPCM", p_iChannel);
    return IsMusicOn() && pxPlayer != nullptr ? pxPlayer->GetPositionPCM() : 0;
}

double CSoundMgrCln::OggGetLength(int32_t p_iChannel)
{
    IOggVorbisPlayer* pxPlayer = Channel("OggGetLength", p_iChannel);
    // The switch is tested before the player, so music off gives 10.0 even for a bad channel,
    // while 0.0 means music is on but the channel has no player. OggGetLengthPCM follows the same
    // order with 10 and 0.
    if (!IsMusicOn()) {
        return 10.0;
    }
    return pxPlayer != nullptr ? pxPlayer->GetLength() : 0.0;
}

int32_t CSoundMgrCln::OggGetLengthPCM(int32_t p_iChannel)
{
    IOggVorbisPlayer* pxPlayer = Channel("OggGetLengthPCM", p_iChannel);
    if (!IsMusicOn()) {
        return 10;
    }
    return pxPlayer != nullptr ? pxPlayer->GetLengthPCM() : 0;
}

float CSoundMgrCln::OggGetVolume(int32_t p_iChannel)
{
    IOggVorbisPlayer* pxPlayer = Channel("OggGetVolume", p_iChannel);
    // With music off the volume reads as full, 1.0, and a channel without a player reads as 0.0;
    // the two fade getters below answer alike.
    if (!IsMusicOn()) {
        return 1.0f;
    }
    return pxPlayer != nullptr ? pxPlayer->GetVolume() : 0.0f;
}

float CSoundMgrCln::OggGetFadeTargetVolume(int32_t p_iChannel)
{
    IOggVorbisPlayer* pxPlayer = Channel("OggGetFadeTargetVolume", p_iChannel);
    if (!IsMusicOn()) {
        return 1.0f;
    }
    return pxPlayer != nullptr ? pxPlayer->GetFadeTargetVolume() : 0.0f;
}

float CSoundMgrCln::OggGetFadeVolume(int32_t p_iChannel)
{
    IOggVorbisPlayer* pxPlayer = Channel("OggGetFadeVolume", p_iChannel);
    if (!IsMusicOn()) {
        return 1.0f;
    }
    return pxPlayer != nullptr ? pxPlayer->GetFadeVolume() : 0.0f;
}

void CSoundMgrCln::OggSetVolume(int32_t p_iChannel, float p_fVolume)
{
    IOggVorbisPlayer* pxPlayer = Channel("OggSetVolume", p_iChannel);
    if (IsMusicOn() && pxPlayer != nullptr) {
        pxPlayer->SetVolume(p_fVolume);
    }
}

}  // namespace cln
