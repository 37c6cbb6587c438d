// Natives of the script class YOggVorbisPlayer: each call goes to the
// music player the object owns; without one Play fails, getters give 0 and
// setters do nothing.
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zslBaseLib.zslbind.h"
#include "zsl/zslScriptPath.h"

#include <cmath>

namespace {

// NaN compares false with every number and so slips past range checks made by comparison; it
// becomes 0 here. Other values, infinities and negative ones included, go through unchanged.
float OggVolume(float p_fVolume)
{
    return std::isnan(p_fVolume) ? 0.0f : p_fVolume;
}

}  // namespace

CZslOggPlayer* ZslNative_YOggVorbisPlayer_constructor(CClassInstance*)
{
    // Always yields an object, even when no music player could be made; that is why each native
    // below tests Get() before using it.
    return new CZslOggPlayer();
}
YStr ZslNative_YOggVorbisPlayer_GetContinuationStream(CZslOggPlayer* p_pxSelf)
{
    // Both branches give a string by value, so without a player the script receives an empty
    // string rather than a null.
    return p_pxSelf->Get() != nullptr ? p_pxSelf->Get()->GetNextFile() : YStr();
}
YStr ZslNative_YOggVorbisPlayer_GetCurrentStream(CZslOggPlayer* p_pxSelf)
{
    return p_pxSelf->Get() != nullptr ? p_pxSelf->Get()->GetFile() : YStr();
}
float ZslNative_YOggVorbisPlayer_GetFadeTargetVolume(CZslOggPlayer* p_pxSelf)
{
    return p_pxSelf->Get() != nullptr ? p_pxSelf->Get()->GetFadeTargetVolume() : 0.0f;
}
float ZslNative_YOggVorbisPlayer_GetFadeVolume(CZslOggPlayer* p_pxSelf)
{
    return p_pxSelf->Get() != nullptr ? p_pxSelf->Get()->GetFadeVolume() : 0.0f;
}
float ZslNative_YOggVorbisPlayer_GetLength(CZslOggPlayer* p_pxSelf)
{
    return p_pxSelf->Get() != nullptr ? static_cast<float>(p_pxSelf->Get()->GetLength()) : 0.0f;
}
int32_t ZslNative_YOggVorbisPlayer_GetLengthPCM(CZslOggPlayer* p_pxSelf)
{
    return p_pxSelf->Get() != nullptr ? p_pxSelf->Get()->GetLengthPCM() : 0;
}
float ZslNative_YOggVorbisPlayer_GetPosition(CZslOggPlayer* p_pxSelf)
{
    return p_pxSelf->Get() != nullptr ? p_pxSelf->Get()->GetPosition() : 0.0f;
}
int32_t ZslNative_YOggVorbisPlayer_GetPositionPCM(CZslOggPlayer* p_pxSelf)
{
    return p_pxSelf->Get() != nullptr ? p_pxSelf->Get()->GetPositionPCM() : 0;
}
float ZslNative_YOggVorbisPlayer_GetVolume(CZslOggPlayer* p_pxSelf)
{
    return p_pxSelf->Get() != nullptr ? p_pxSelf->Get()->GetVolume() : 0.0f;
}
bool ZslNative_YOggVorbisPlayer_Play(CZslOggPlayer* p_pxSelf, const YStr& p_ksrFilename, int32_t p_iPositionPCM)
{
    // Tested before the path is resolved, so the warning names the real reason. A file name that
    // cannot be resolved returns false without a log line from here.
    if (p_pxSelf->Get() == nullptr) {
        YLogHook::Log("Zsl", kiLogWarn, "YOggVorbisPlayer.Play: this program has no music player");
        return false;
    }
    YStr sPath;
    // The && keeps Play from being called with a path that was not resolved; the result is true
    // only if both steps succeed.
    return CZslScriptPaths::ResolveFile(p_ksrFilename.c_str(), false, sPath) &&
           p_pxSelf->Get()->Play(sPath, p_iPositionPCM);
}
void ZslNative_YOggVorbisPlayer_SetContinuationStream(CZslOggPlayer* p_pxSelf, const YStr& p_ksrFilename)
{
    if (p_pxSelf->Get() != nullptr) {
        p_pxSelf->Get()->SetNextFile(p_ksrFilename);
    }
}
void ZslNative_YOggVorbisPlayer_SetFadeVolume(CZslOggPlayer* p_pxSelf, float p_fVolume)
{
    if (p_pxSelf->Get() != nullptr) {
        p_pxSelf->Get()->SetFadeVolume(OggVolume(p_fVolume));
    }
}
void ZslNative_YOggVorbisPlayer_SetFadeVolumeRamp(CZslOggPlayer* p_pxSelf, float p_fVolumeStart, float p_fVolumeTarget,
                                                  int32_t p_iTimeMS)
{
    if (p_pxSelf->Get() == nullptr) {
        return;
    }
    // Cleaned up before the time check because both kinds of ramp use it; a NaN target therefore
    // means a fade to 0.
    const float fTarget = OggVolume(p_fVolumeTarget);
    // A ramp without time ends at once: level and target are the target.
    if (p_iTimeMS <= 0) {
        // The start volume is ignored and the shortest positive time is passed: a ramp from 0.2 to
        // 0.8 in 0 ms becomes Fade(0.8, 0.8, 1).
        p_pxSelf->Get()->Fade(fTarget, fTarget, 1);
        return;
    }
    // With time left the start is cleaned up too: 0.2 to 0.8 in 500 ms is passed on as Fade(0.2,
    // 0.8, 500).
    p_pxSelf->Get()->Fade(OggVolume(p_fVolumeStart), fTarget, p_iTimeMS);
}
void ZslNative_YOggVorbisPlayer_SetVolume(CZslOggPlayer* p_pxSelf, float p_fVolume)
{
    if (p_pxSelf->Get() != nullptr) {
        p_pxSelf->Get()->SetVolume(OggVolume(p_fVolume));
    }
}
void ZslNative_YOggVorbisPlayer_Stop(CZslOggPlayer* p_pxSelf)
{
    if (p_pxSelf->Get() != nullptr) {
        p_pxSelf->Get()->Stop();
    }
}
