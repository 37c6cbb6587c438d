// The natives of "CSoundMgrCln" (all static: the client sound manager's
// tracks, streams and music channels), of the sound-event manager and of
// its sound handle; and the CClientWrap getter of the sound-event manager.
#include "bndClient.zslbind.h"
#include "clnApp/clnClientWrap.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslScriptPath.h"

#include <cmath>

namespace {

// The manager while the application has made it; scripts never make it.
cln::CSoundMgrCln* BndSoundMgr()
{
    // Get is called only after Exists has confirmed the manager. The natives ask again on each
    // call and keep no pointer, so they notice when the manager appears or goes away between two
    // calls.
    return cln::CSoundMgrCln::Exists() ? &cln::CSoundMgrCln::Get() : nullptr;
}

// A script's file name as the file to open, below the read roots only.
bool BndSoundFile(const char* p_pkMethod, const YStr& p_krName, YStr& po_rsPath)
{
    // On success po_rsPath holds the resolved path, and that is what callers must open, not the
    // script's own text.
    if (CZslScriptPaths::ResolveFile(p_krName.c_str(), false, po_rsPath)) {
        return true;
    }
    // Logs the name as the script wrote it, together with the calling method, so the refused call
    // can be found in the script.
    ZEM::LogPrint(cln::CSoundMgrCln::kpkLogChannel, kiLogWarn, "%s: file \"%s\" refused", p_pkMethod, p_krName.c_str());
    return false;
}

// Times and volumes that are no numbers reach no player.
bool BndSoundFinite(const char* p_pkMethod, float p_fA, float p_fB)
{
    // Both values have to be finite. A caller with only one value passes 0.0f as the other, which
    // always passes.
    if (std::isfinite(p_fA) && std::isfinite(p_fB)) {
        return true;
    }
    ZEM::LogPrint(cln::CSoundMgrCln::kpkLogChannel, kiLogWarn, "%s: not a finite value", p_pkMethod);
    return false;
}

// Wraps the manager's plain number in the type scripts hold. A number of -1 gives a handle equal
// to InvalidHandle(), so scripts can test for it by comparing.
bnd::CSoundHandle BndHandle(int32_t p_iHandle)
{
    bnd::CSoundHandle xHandle;
    xHandle.m_iHandle = p_iHandle;
    return xHandle;
}

}  // namespace

cln::CSoundEventMgrClient* ZslNative_CClientWrap_GetSoundEventMgrClient()
{
    // Null while the manager does not exist. The event natives below use p_pxSelf without testing
    // it, so they need a real object.
    return cln::CSoundEventMgrClient::Exists() ? &cln::CSoundEventMgrClient::Get() : nullptr;
}

void ZslNative_CSoundMgrCln_GetListenerPos(void* po_rvPosition)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    // Without a manager or a target nothing is written, and the script's variable keeps its old
    // content. The cast is unchecked, so the pointer has to address a Vec3.
    if (pxMgr != nullptr && po_rvPosition != nullptr) {
        *static_cast<Vec3*>(po_rvPosition) = pxMgr->GetListenerPos();
    }
}

int32_t ZslNative_CSoundMgrCln_GetMainVolume()
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    // 0 stands in when there is no manager, so a script cannot tell that case from a main volume
    // of 0. The other getters here use 0, 0.0f or false in the same way.
    return pxMgr != nullptr ? pxMgr->GetMainVolume() : 0;
}

int32_t ZslNative_CSoundMgrCln_GetVolume(uint32_t p_dwVolTrk)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    // Scripts count tracks unsigned, the manager signed. Small numbers stay the same; 4294967295
    // would arrive as -1.
    return pxMgr != nullptr ? pxMgr->GetVolume(static_cast<int32_t>(p_dwVolTrk)) : 0;
}

bool ZslNative_CSoundMgrCln_IsGameRunning()
{
    // This state lives in the client wrapper, not in the sound manager, so the answer does not
    // depend on that manager existing. SetGameIsRunning writes it through the same wrapper.
    return cln::CClientWrap::IsGameRunning();
}

bool ZslNative_CSoundMgrCln_IsIntroFinished()
{
    return cln::CClientWrap::IsIntroFinished();
}

int32_t ZslNative_CSoundMgrCln_MilesGetStreamPosition(int32_t p_hStreamHandle)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    return pxMgr != nullptr ? pxMgr->MilesGetStreamPosition(p_hStreamHandle) : 0;
}

bool ZslNative_CSoundMgrCln_MilesIsPlaying(int32_t p_hStreamHandle)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    // The test for null comes first and cuts the expression short, so without a manager the stream
    // is simply reported as not playing.
    return pxMgr != nullptr && pxMgr->MilesIsPlaying(p_hStreamHandle);
}

void ZslNative_CSoundMgrCln_MilesPauseStreams()
{
    if (cln::CSoundMgrCln* pxMgr = BndSoundMgr(); pxMgr != nullptr) {
        pxMgr->MilesPauseStreams();
    }
}

int32_t ZslNative_CSoundMgrCln_MilesPlayStream(const YStr& p_ksrFilename, float p_fPositionMS, float p_fCrossFadeMS,
                                               bool p_bLoop)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    YStr sPath;
    // The order matters: without a manager nothing is logged or resolved, and the file name is
    // looked at only once both numbers are usable. sPath is filled by the last check. Any failure
    // returns 0 and starts no stream.
    if (pxMgr == nullptr || !BndSoundFinite("MilesPlayStream", p_fPositionMS, p_fCrossFadeMS) ||
        !BndSoundFile("MilesPlayStream", p_ksrFilename, sPath)) {
        return 0;
    }
    // The ramp is whole milliseconds, at most a day.
    const int32_t iRampMs = static_cast<int32_t>(std::fmin(std::fmax(p_fCrossFadeMS, 0.0f), 86400000.0f));
    // The ramp was clamped before its cast: -250 gives 0, 1500.75 gives 1500 and 1e9 gives
    // 86400000, which still fits an int32_t. Casting an unclamped float beyond that type's range
    // would be undefined. The position is passed on as the float it came as, not clamped here.
    return pxMgr->MilesPlayStream(sPath, p_fPositionMS, iRampMs, p_bLoop);
}

void ZslNative_CSoundMgrCln_MilesResumeStreams()
{
    if (cln::CSoundMgrCln* pxMgr = BndSoundMgr(); pxMgr != nullptr) {
        pxMgr->MilesResumeStreams();
    }
}

void ZslNative_CSoundMgrCln_OggCrossfadeTo(int32_t p_iPlayerIndex, int32_t p_iTimeMS)
{
    if (cln::CSoundMgrCln* pxMgr = BndSoundMgr(); pxMgr != nullptr) {
        pxMgr->OggCrossfadeTo(p_iPlayerIndex, p_iTimeMS);
    }
}

void ZslNative_CSoundMgrCln_OggFade(int32_t p_iPlayerIndex, float p_fVolumeStart, float p_fVolumeTarget,
                                    int32_t p_iTimeMS)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    // Only the two volumes can be non-finite and are checked; the time is an integer and goes
    // straight to the manager.
    if (pxMgr != nullptr && BndSoundFinite("OggFade", p_fVolumeStart, p_fVolumeTarget)) {
        pxMgr->OggFade(p_iPlayerIndex, p_fVolumeStart, p_fVolumeTarget, p_iTimeMS);
    }
}

float ZslNative_CSoundMgrCln_OggGetFadeTargetVolume(int32_t p_iPlayerIndex)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    return pxMgr != nullptr ? pxMgr->OggGetFadeTargetVolume(p_iPlayerIndex) : 0.0f;
}

float ZslNative_CSoundMgrCln_OggGetFadeVolume(int32_t p_iPlayerIndex)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    return pxMgr != nullptr ? pxMgr->OggGetFadeVolume(p_iPlayerIndex) : 0.0f;
}

float ZslNative_CSoundMgrCln_OggGetLength(int32_t p_iPlayerIndex)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    // Converted to float for the script. Whole numbers above 16777216 may be rounded by that;
    // OggGetLengthPCM returns its length as an integer.
    return pxMgr != nullptr ? static_cast<float>(pxMgr->OggGetLength(p_iPlayerIndex)) : 0.0f;
}

int32_t ZslNative_CSoundMgrCln_OggGetLengthPCM(int32_t p_iPlayerIndex)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    return pxMgr != nullptr ? pxMgr->OggGetLengthPCM(p_iPlayerIndex) : 0;
}

float ZslNative_CSoundMgrCln_OggGetPosition(int32_t p_iPlayerIndex)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    return pxMgr != nullptr ? pxMgr->OggGetPosition(p_iPlayerIndex) : 0.0f;
}

int32_t ZslNative_CSoundMgrCln_OggGetPositionPCM(int32_t p_iPlayerIndex)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    return pxMgr != nullptr ? pxMgr->OggGetPositionPCM(p_iPlayerIndex) : 0;
}

float ZslNative_CSoundMgrCln_OggGetVolume(int32_t p_iPlayerIndex)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    return pxMgr != nullptr ? pxMgr->OggGetVolume(p_iPlayerIndex) : 0.0f;
}

bool ZslNative_CSoundMgrCln_OggPlay(int32_t p_iPlayerIndex, const YStr& p_ksrFilename, int32_t p_iPositionPCM)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    YStr sPath;
    // Evaluated from left to right: the manager is tested, then the name is resolved into sPath,
    // and only then is sPath handed to OggPlay. Reordering these terms would pass an empty path.
    // False can come from any of the three steps.
    return pxMgr != nullptr && BndSoundFile("OggPlay", p_ksrFilename, sPath) &&
           pxMgr->OggPlay(p_iPlayerIndex, sPath, p_iPositionPCM);
}

void ZslNative_CSoundMgrCln_OggSetVolume(int32_t p_iPlayerIndex, float p_fVolume)
{
    cln::CSoundMgrCln* pxMgr = BndSoundMgr();
    // The 0.0f only fills the second place of the check, so p_fVolume alone decides.
    if (pxMgr != nullptr && BndSoundFinite("OggSetVolume", p_fVolume, 0.0f)) {
        pxMgr->OggSetVolume(p_iPlayerIndex, p_fVolume);
    }
}

void ZslNative_CSoundMgrCln_OggStop(int32_t p_iPlayerIndex)
{
    if (cln::CSoundMgrCln* pxMgr = BndSoundMgr(); pxMgr != nullptr) {
        pxMgr->OggStop(p_iPlayerIndex);
    }
}

void ZslNative_CSoundMgrCln_SetGameIsRunning(bool p_bGameRunning)
{
    // Sets the flag that IsGameRunning returns; it goes to the client wrapper, so it also works
    // before a sound manager exists.
    cln::CClientWrap::SetGameRunning(p_bGameRunning);
}

void ZslNative_CSoundMgrCln_SetMainVolume(int32_t p_iMainVol)
{
    if (cln::CSoundMgrCln* pxMgr = BndSoundMgr(); pxMgr != nullptr) {
        pxMgr->SetMainVolume(p_iMainVol);
    }
}

void ZslNative_CSoundMgrCln_SetVolume(uint32_t p_dwVolTrk, int32_t p_iVolume)
{
    if (cln::CSoundMgrCln* pxMgr = BndSoundMgr(); pxMgr != nullptr) {
        pxMgr->SetVolume(static_cast<int32_t>(p_dwVolTrk), p_iVolume);
    }
}

void ZslNative_CSoundMgrCln_SetVolumeRamp(uint32_t p_dwVolTrk, int32_t p_iVolume, int32_t p_iFadeMS)
{
    if (cln::CSoundMgrCln* pxMgr = BndSoundMgr(); pxMgr != nullptr) {
        // The additional time argument selects the manager's three-argument SetVolume; the plain
        // SetVolume native above uses the one with two.
        pxMgr->SetVolume(static_cast<int32_t>(p_dwVolTrk), p_iVolume, p_iFadeMS);
    }
}

bool ZslNative_CSoundMgrCln_UseMiles()
{
    // A fixed answer that asks no manager, so a script gets true even while none exists.
    return true;
}

Vesk::CGameTimeSpan ZslNative_CSoundEventMgrClient_GetSampleLengthMS(cln::CSoundEventMgrClient* p_pxSelf,
                                                                     const bnd::CSoundHandle& p_khrSound)
{
    // The manager's number is wrapped unscaled in a CGameTimeSpan. The handle is unwrapped without
    // a test for -1, here and in the other handle natives, so the manager is the one that answers
    // for an invalid handle.
    return Vesk::CGameTimeSpan(p_pxSelf->GetSampleLengthMS(p_khrSound.m_iHandle));
}

bool ZslNative_CSoundEventMgrClient_IsPlaying(cln::CSoundEventMgrClient* p_pxSelf, const bnd::CSoundHandle& p_khrSound)
{
    return p_pxSelf->IsSoundPlaying(p_khrSound.m_iHandle);
}

bool ZslNative_CSoundEventMgrClient_IsValid(cln::CSoundEventMgrClient* p_pxSelf, const bnd::CSoundHandle& p_khrSound)
{
    return p_pxSelf->IsSoundValid(p_khrSound.m_iHandle);
}

void ZslNative_CSoundEventMgrClient_PauseSound(cln::CSoundEventMgrClient* p_pxSelf, const bnd::CSoundHandle& p_khrSound)
{
    p_pxSelf->PauseSound(p_khrSound.m_iHandle);
}

bnd::CSoundHandle ZslNative_CSoundEventMgrClient_Play3DSound(cln::CSoundEventMgrClient* p_pxSelf,
                                                             const YStr& p_ksrSoundEventName, const Vec3& p_kvrPos)
{
    // No warning flag is passed, so the manager's own choice applies to a missing event; the
    // second form lets the script decide.
    return BndHandle(p_pxSelf->Play3DSound(p_ksrSoundEventName, p_kvrPos));
}

bnd::CSoundHandle ZslNative_CSoundEventMgrClient_Play3DSound_2(cln::CSoundEventMgrClient* p_pxSelf,
                                                               const YStr& p_ksrSoundEventName, const Vec3& p_kvrPos,
                                                               bool p_bWarnMissing)
{
    return BndHandle(p_pxSelf->Play3DSound(p_ksrSoundEventName, p_kvrPos, p_bWarnMissing));
}

bnd::CSoundHandle ZslNative_CSoundEventMgrClient_PlayFake3DSound(cln::CSoundEventMgrClient* p_pxSelf,
                                                                 const YStr& p_ksrSoundEventName, const Vec3& p_kvrPos)
{
    return BndHandle(p_pxSelf->PlayFake3DSound(p_ksrSoundEventName, p_kvrPos));
}

bnd::CSoundHandle ZslNative_CSoundEventMgrClient_PlayGlobalSound(cln::CSoundEventMgrClient* p_pxSelf,
                                                                 const YStr& p_ksrSoundEventName,
                                                                 uint32_t p_dwVolumeTrack, int32_t p_iPriority)
{
    // The volume track changes from unsigned to signed as in GetVolume. The manager's result
    // becomes a handle that the script can later pause, resume or stop.
    return BndHandle(
        p_pxSelf->PlayGlobalSound(p_ksrSoundEventName, static_cast<int32_t>(p_dwVolumeTrack), p_iPriority));
}

bnd::CSoundHandle ZslNative_CSoundEventMgrClient_PlayGlobalSound_2(cln::CSoundEventMgrClient* p_pxSelf,
                                                                   const YStr& p_ksrSoundEventName,
                                                                   uint32_t p_dwVolumeTrack, int32_t p_iPriority,
                                                                   int32_t p_iSubSound)
{
    // Differs from the form above only by the sub-sound, which is passed on without a range check
    // here.
    return BndHandle(p_pxSelf->PlayGlobalSound(p_ksrSoundEventName, static_cast<int32_t>(p_dwVolumeTrack), p_iPriority,
                                               p_iSubSound));
}

void ZslNative_CSoundEventMgrClient_ResumeSound(cln::CSoundEventMgrClient* p_pxSelf,
                                                const bnd::CSoundHandle& p_khrSound)
{
    p_pxSelf->ResumeSound(p_khrSound.m_iHandle);
}

void ZslNative_CSoundEventMgrClient_StopSound(cln::CSoundEventMgrClient* p_pxSelf, const bnd::CSoundHandle& p_khrSound)
{
    p_pxSelf->StopSound(p_khrSound.m_iHandle);
}

bnd::CSoundHandle* ZslNative_CSoundEventMgrClient_CSoundHandle_constructor(CClassInstance*)
{
    // A new handle starts at -1 and so equals InvalidHandle() until a script assigns the result of
    // a play call.
    return new bnd::CSoundHandle();
}

bnd::CSoundHandle* ZslNative_CSoundEventMgrClient_CSoundHandle_op_Assign(bnd::CSoundHandle* p_pxSelf,
                                                                         const bnd::CSoundHandle& p_kxrOther)
{
    // Only the number is copied, and the sound is not duplicated. Both handles then name the same
    // sound, so stopping through either one passes the same number to the manager.
    p_pxSelf->m_iHandle = p_kxrOther.m_iHandle;
    return p_pxSelf;
}

bnd::CSoundHandle ZslNative_CSoundEventMgrClient_CSoundHandle_InvalidHandle()
{
    // Relies on the member's initial value of -1; changing that default would also change what
    // scripts compare against.
    return bnd::CSoundHandle();
}

bool ZslNative_CSoundEventMgrClient_CSoundHandle_op_NotEqual(bnd::CSoundHandle* p_pxSelf,
                                                             const bnd::CSoundHandle& p_kxrOther)
{
    // Compares the numbers alone, without asking the manager, so two handles that were never
    // assigned count as equal.
    return p_pxSelf->m_iHandle != p_kxrOther.m_iHandle;
}

bool ZslNative_CSoundEventMgrClient_CSoundHandle_op_Equal(bnd::CSoundHandle* p_pxSelf,
                                                          const bnd::CSoundHandle& p_kxrOther)
{
    return p_pxSelf->m_iHandle == p_kxrOther.m_iHandle;
}
