// The client sound manager's handle operations, volume tracks, listener and
// streams: thin forwards to the 3D sound manager.
#include "clnSound/clnSoundMgrCln.h"

#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"

#include <algorithm>

namespace cln {

namespace {

// Exists() is tested before Get(), so without a 3D sound manager the handle resolves to null. The
// handle operations below treat that null like an unknown handle: the commands do nothing and the
// queries answer false or 0.0.
Vesk::C3DSound* SoundByHandle(int32_t p_iHandle)
{
    return Vesk::C3DSoundMgr::Exists() ? Vesk::C3DSoundMgr::Get().GetSound(p_iHandle) : nullptr;
}

int32_t ClampTrackVolume(int32_t p_iVolume)
{
    return std::clamp(p_iVolume, 0, CSoundMgrCln::kiMaxVolume);
}

}  // namespace

void CSoundMgrCln::PauseSound(int32_t p_iHandle)
{
    if (Vesk::C3DSound* pxSound = SoundByHandle(p_iHandle)) {
        pxSound->Pause();
    }
}

void CSoundMgrCln::ResumeSound(int32_t p_iHandle)
{
    if (Vesk::C3DSound* pxSound = SoundByHandle(p_iHandle)) {
        pxSound->Resume();
    }
}

void CSoundMgrCln::StopSound(int32_t p_iHandle)
{
    if (Vesk::C3DSound* pxSound = SoundByHandle(p_iHandle)) {
        pxSound->Stop();
    }
}

bool CSoundMgrCln::IsSoundValid(int32_t p_iHandle)
{
    // Valid means that the manager still finds a sound under the handle; it need not be playing,
    // which IsSoundPlaying asks as well.
    return SoundByHandle(p_iHandle) != nullptr;
}

bool CSoundMgrCln::IsSoundPlaying(int32_t p_iHandle)
{
    Vesk::C3DSound* pxSound = SoundByHandle(p_iHandle);
    return pxSound != nullptr && pxSound->IsPlaying();
}

double CSoundMgrCln::GetSampleLength(int32_t p_iHandle)
{
    Vesk::C3DSound* pxSound = SoundByHandle(p_iHandle);
    // Milliseconds become seconds: 300 ms gives 0.3.
    return pxSound != nullptr ? pxSound->GetLengthMs() * 0.001 : 0.0;
}

void CSoundMgrCln::SetVolume(int32_t p_iTrack, int32_t p_iVolume)
{
    // Held to 0..kiMaxVolume before it reaches the track, so -5 is set as 0.
    Vesk::C3DSoundMgr::Get().SetTrackVolume(p_iTrack, ClampTrackVolume(p_iVolume));
}

void CSoundMgrCln::SetVolume(int32_t p_iTrack, int32_t p_iPercent, int32_t p_iMilliseconds)
{
    // The third argument selects this overload, which hands the change to the manager as a ramp
    // over that time instead of a volume set at once.
    Vesk::C3DSoundMgr::Get().SetTrackRamp(p_iTrack, p_iPercent, p_iMilliseconds);
}

int32_t CSoundMgrCln::GetVolume(int32_t p_iTrack) const
{
    return Vesk::C3DSoundMgr::Get().GetTrackVolume(p_iTrack);
}

int32_t CSoundMgrCln::GetMainVolume() const
{
    return GetVolume(Vesk::C3DSoundMgr::kTrackMain);
}

void CSoundMgrCln::SetMainVolume(int32_t p_iVolume)
{
    Vesk::C3DSoundMgr& rxSounds = Vesk::C3DSoundMgr::Get();
    // The main volume has to be stored before the music track is written again below, or the
    // streams would be refreshed with the old main value.
    rxSounds.SetTrackVolume(Vesk::C3DSoundMgr::kTrackMain, ClampTrackVolume(p_iVolume));
    // Music again, so that the streams follow the new main volume.
    const int32_t kiMusic = rxSounds.GetTrackVolume(Vesk::C3DSoundMgr::kTrackMusic);
    rxSounds.SetTrackVolume(Vesk::C3DSoundMgr::kTrackMusic, ClampTrackVolume(kiMusic));
}

Vec3 CSoundMgrCln::GetListenerPos()
{
    Vec3 vPos = Vesk::C3DSoundMgr::Get().GetListenerPos();
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    // Without a world, or when it reports no map size, the position is returned as the manager
    // holds it. Otherwise x and y of this local copy are held to the map: on a map 256 wide, x =
    // -3 becomes 0 and x = 300 becomes 256. z is left as it is.
    if (m_pxWorld != nullptr && m_pxWorld->GetMapSize(iWidth, iHeight)) {
        vPos.x = std::clamp(vPos.x, 0.0f, static_cast<float>(iWidth));
        vPos.y = std::clamp(vPos.y, 0.0f, static_cast<float>(iHeight));
    }
    return vPos;
}

int32_t CSoundMgrCln::MilesPlayStream(const YStr& p_krName, float p_fStartMs, int32_t p_iRampMs, bool p_bLoop)
{
    // A stream starts only with both the sound and the effects switch on; otherwise the answer is
    // 0 and the 3D sound manager is not asked.
    if (!m_bSound || !m_bSoundFX) {
        return 0;
    }
    return Vesk::C3DSoundMgr::Get().MilesPlayStream(p_krName, p_fStartMs, p_iRampMs, p_bLoop);
}

bool CSoundMgrCln::MilesIsPlaying(int32_t p_iId)
{
    return m_bSound && m_bSoundFX && Vesk::C3DSoundMgr::Get().IsStreamPlaying(p_iId);
}

int32_t CSoundMgrCln::MilesGetStreamPosition(int32_t p_iId)
{
    return m_bSound && m_bSoundFX ? Vesk::C3DSoundMgr::Get().GetStreamPosition(p_iId) : 0;
}

void CSoundMgrCln::MilesPauseStreams()
{
    Vesk::C3DSoundMgr::Get().PauseStreams();
}

void CSoundMgrCln::MilesResumeStreams()
{
    Vesk::C3DSoundMgr::Get().ResumeStreams();
}

}  // namespace cln
