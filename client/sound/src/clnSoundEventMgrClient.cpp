/*
 * Plays sound events by index or by name. An event is looked up in the event table, one of its
 * sounds is picked, and its file and settings go to CSoundMgrCln, whose handle is returned, or -1
 * when nothing plays. The table is read from the lists below the data path in Init and can be
 * replaced later by an SSound message. Positional and global events have separate paths, and each
 * path has one shared function behind its public variants.
 */
#include "clnSound/clnSoundEventMgrClient.h"

#include "clnObjects/clnObjMgr.h"
#include "clnSound/clnSoundMgrCln.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"

namespace cln {

namespace {

// The format goes straight to the log with a single argument, so it needs exactly one conversion:
// %s with this overload, %d with the integer one.
void SoundEvtWarn(const char* p_pkFormat, const char* p_pkName)
{
    YLogHook::Log(CSoundEventMgrClient::kpkLogChannel, kiLogWarn, p_pkFormat, p_pkName);
}

void SoundEvtWarn(const char* p_pkFormat, int32_t p_iValue)
{
    YLogHook::Log(CSoundEventMgrClient::kpkLogChannel, kiLogWarn, p_pkFormat, static_cast<int>(p_iValue));
}

}  // namespace

CSoundEventMgrClient* CSoundEventMgrClient::ms_pxInstance = nullptr;

CSoundEventMgrClient& CSoundEventMgrClient::Get()
{
    if (ms_pxInstance == nullptr) {
        ms_pxInstance = new CSoundEventMgrClient();
    }
    return *ms_pxInstance;
}

void CSoundEventMgrClient::Destroy()
{
    delete ms_pxInstance;
    ms_pxInstance = nullptr;
}

void CSoundEventMgrClient::Init(const YStr& p_krDataPath)
{
    SetCheckFiles(true);
    // The result is not checked because a missing effects file merely means no crowd sounds. The
    // call is needed in any case: it also gives CSoundMgrCln the data path that sample names are
    // resolved against.
    CSoundMgrCln::Get().LoadSoundEffects(p_krDataPath);
    if (!CSoundEventMgr::Init(p_krDataPath)) {
        SoundEvtWarn("sound event lists not read below '%s'", p_krDataPath.c_str());
    }
}

bool CSoundEventMgrClient::ReceiveSoundEvents(const CEvtPointer& p_krMsg)
{
    ZEM::ECmdChannel eChannel = ZEM::ECmdChannel::SConnect;
    // The null test has to come first, as the later parts dereference the message. The starting
    // value of eChannel has no meaning, since a failed channel look-up ends the condition before
    // it is compared.
    if (!p_krMsg || !ZEM::FindCmdChannel(p_krMsg->GetClass(), eChannel) || eChannel != ZEM::ECmdChannel::SSound ||
        ZEM::GetCmdNumber(*p_krMsg) != ZEM::kiSSoundEventTable) {
        return false;
    }
    if (!ReadEventTable(*p_krMsg)) {
        SoundEvtWarn("SSound 0: sound events not read, %d kept", NumEvents());
        // Still true: the message was the event table and is used up, even though it could not be
        // read. False is kept for messages of another kind.
        return true;
    }
    // Reached only after a successful read, so the objects refresh against the new table. Without
    // an object manager the step is skipped.
    if (m_pxObjMgr != nullptr) {
        m_pxObjMgr->RefreshSoundEvents();
    }
    YLogHook::Log(kpkLogChannel, kiLogInfo, "SSound 0: %d sound events received", static_cast<int>(NumEvents()));
    return true;
}

bool CSoundEventMgrClient::HandleMsg(CConnection&, const CEvtPointer& p_krMsg)
{
    return ReceiveSoundEvents(p_krMsg);
}

// Serves both the plain and the fake 3D calls, which differ only in their log texts. m_pkRange is
// logged with the index and needs %d, while m_pkGlobal is logged with the event name and needs %s.
// A global event is refused here, unlike the reverse case in PlayGlobalPicked.
int32_t CSoundEventMgrClient::Play3DByIndex(int32_t p_iIndex, const Vec3& p_krvPos, const SPlay3DTexts& p_krTexts)
{
    const ZEM::CSoundEvent* pkxEvent = GetEventByIndex(p_iIndex);
    if (pkxEvent == nullptr) {
        SoundEvtWarn(p_krTexts.m_pkRange, p_iIndex);
        return -1;
    }
    if (pkxEvent->m_bGlobal) {
        SoundEvtWarn(p_krTexts.m_pkGlobal, pkxEvent->m_sName.c_str());
        return -1;
    }
    const int32_t kiSound = PickSound(*pkxEvent);
    // A negative pick must be caught before it is used as an array index. This exit logs nothing;
    // the callers that take a name can do so.
    if (kiSound < 0 || pkxEvent->m_axSounds[kiSound].m_sFile.IsEmpty()) {
        return -1;
    }
    const ZEM::CSoundDef& krSound = pkxEvent->m_axSounds[kiSound];
    // The sound's own type is passed as the trigger type, so a started event counts towards the
    // crowd group of that name.
    return CSoundMgrCln::Get().Play3DSample(krSound.m_sFile, p_krvPos, krSound.m_iVolume, krSound.m_fPitch,
                                            krSound.m_fMinFadeDist, krSound.m_fMaxFadeDist, krSound.m_fMaxHearingDist,
                                            Vesk::C3DSoundMgr::kTrack3DSound, krSound.m_sType, false, 0);
}

int32_t CSoundEventMgrClient::Play3DSound(int32_t p_iIndex, const Vec3& p_krvPos)
{
    return Play3DByIndex(
        p_iIndex, p_krvPos,
        {"3D sound event index %d", "Play3DSound: sound event index %s ist not a 3d sound event (but global)"});
}

int32_t CSoundEventMgrClient::Play3DSound(const YStr& p_krName, const Vec3& p_krvPos, bool p_bWarn)
{
    // With sound switched off, the call ends before any look-up or warning. The effects switch is
    // not tested here: with effects off, the call runs on to Play3DSample and fails there.
    if (!CSoundMgrCln::Get().IsSoundEnabled()) {
        return -1;
    }
    const int32_t kiIndex = GetEventIndex(p_krName);
    if (kiIndex < 0) {
        return -1;
    }
    const int32_t kiHandle = Play3DSound(kiIndex, p_krvPos);
    // -1 also comes back when the listener is out of hearing range, so a warning does not
    // necessarily mean a broken event. p_bWarn lets the caller keep that quiet.
    if (p_bWarn && kiHandle == -1) {
        SoundEvtWarn("Failed to play 3d sound event %s", p_krName.c_str());
    }
    return kiHandle;
}

int32_t CSoundEventMgrClient::PlayFake3DSound(int32_t p_iIndex, const Vec3& p_krvPos)
{
    return Play3DByIndex(p_iIndex, p_krvPos,
                         {"Fake 3D sound event index %d",
                          "PlayFake3DSound: sound event index %s ist not a 3d sound event (but global)"});
}

int32_t CSoundEventMgrClient::PlayFake3DSound(const YStr& p_krName, const Vec3& p_krvPos)
{
    // Unlike Play3DSound by name, the index is passed on without a test and a failure is always
    // logged, including one caused by distance or by sound being off.
    const int32_t kiHandle = PlayFake3DSound(GetEventIndex(p_krName), p_krvPos);
    if (kiHandle == -1) {
        SoundEvtWarn("Failed to play fake 3d sound event %s", p_krName.c_str());
    }
    return kiHandle;
}

int32_t CSoundEventMgrClient::PlayGlobalPicked(int32_t p_iIndex, int32_t p_iTrack, int32_t p_iPriority,
                                               const int32_t* p_pkiSub)
{
    const ZEM::CSoundEvent* pkxEvent = GetEventByIndex(p_iIndex);
    if (pkxEvent == nullptr) {
        SoundEvtWarn("Global sound event index %d", p_iIndex);
        return -1;
    }
    // Only a warning: an event not marked global is still played, without a position.
    if (!pkxEvent->m_bGlobal) {
        SoundEvtWarn("PlayGlobalSound: sound event index %d ist not a global sound event", p_iIndex);
    }
    // A null p_pkiSub leaves the pick to the event alone; otherwise the given number takes part in
    // it. The public variants pass the address of their own parameter, so the pointer must not be
    // kept beyond the call.
    const int32_t kiSound = p_pkiSub != nullptr ? PickSound(*pkxEvent, *p_pkiSub) : PickSound(*pkxEvent);
    if (kiSound < 0 || pkxEvent->m_axSounds[kiSound].m_sFile.IsEmpty()) {
        return -1;
    }
    const ZEM::CSoundDef& krSound = pkxEvent->m_axSounds[kiSound];
    // The event's pitch, distances and type are not used for global play: the rate is fixed at 1.0
    // and the pan at 0.
    return CSoundMgrCln::Get().PlayGlobalSample(krSound.m_sFile, krSound.m_iVolume, 1.0f, false, p_iTrack, 0,
                                                p_iPriority);
}

int32_t CSoundEventMgrClient::PlayGlobalSoundByIndex(int32_t p_iIndex, int32_t p_iTrack, int32_t p_iPriority)
{
    return PlayGlobalPicked(p_iIndex, p_iTrack, p_iPriority, nullptr);
}

int32_t CSoundEventMgrClient::PlayGlobalSoundByIndex(int32_t p_iIndex, int32_t p_iTrack, int32_t p_iPriority,
                                                     int32_t p_iSub)
{
    return PlayGlobalPicked(p_iIndex, p_iTrack, p_iPriority, &p_iSub);
}

int32_t CSoundEventMgrClient::PlayGlobalNamed(const YStr& p_krName, int32_t p_iTrack, int32_t p_iPriority,
                                              const int32_t* p_pkiSub)
{
    if (!CSoundMgrCln::Get().IsSoundEnabled()) {
        return -1;
    }
    const int32_t kiHandle = PlayGlobalPicked(GetEventIndex(p_krName), p_iTrack, p_iPriority, p_pkiSub);
    if (kiHandle == -1) {
        SoundEvtWarn("Failed to play global sound event %s", p_krName.c_str());
    }
    return kiHandle;
}

int32_t CSoundEventMgrClient::PlayGlobalSound(const YStr& p_krName, int32_t p_iTrack, int32_t p_iPriority)
{
    return PlayGlobalNamed(p_krName, p_iTrack, p_iPriority, nullptr);
}

int32_t CSoundEventMgrClient::PlayGlobalSound(const YStr& p_krName, int32_t p_iTrack, int32_t p_iPriority,
                                              int32_t p_iSub)
{
    return PlayGlobalNamed(p_krName, p_iTrack, p_iPriority, &p_iSub);
}

void CSoundEventMgrClient::PauseSound(int32_t p_iHandle)
{
    // No record of handles is kept here. They are CSoundMgrCln's own, so this call and the ones
    // below simply pass them through.
    CSoundMgrCln::Get().PauseSound(p_iHandle);
}

void CSoundEventMgrClient::ResumeSound(int32_t p_iHandle)
{
    CSoundMgrCln::Get().ResumeSound(p_iHandle);
}

void CSoundEventMgrClient::StopSound(int32_t p_iHandle)
{
    CSoundMgrCln::Get().StopSound(p_iHandle);
}

bool CSoundEventMgrClient::IsSoundValid(int32_t p_iHandle)
{
    return CSoundMgrCln::Get().IsSoundValid(p_iHandle);
}

bool CSoundEventMgrClient::IsSoundPlaying(int32_t p_iHandle)
{
    return CSoundMgrCln::Get().IsSoundPlaying(p_iHandle);
}

double CSoundEventMgrClient::GetSampleLengthMS(int32_t p_iHandle)
{
    return CSoundMgrCln::Get().GetSampleLength(p_iHandle);
}

}  // namespace cln
