/*
 * Plays one sample on a driver voice, either at a place in the world or globally with a pan. A
 * start runs through Init or InitGlobal, AcquireVoice, the setters and then Start. While the file
 * is still loading, the Defer calls store the request in m_xPending instead, and UpdateOther
 * carries it out once the data is there. The update has to be called repeatedly: it starts pending
 * sounds, follows track volume and hearing range, and returns false when the sound is finished.
 */
#include "veskLogic/vesk3DSound.h"

#include "veskLogic/vesk3DSoundMgr.h"
#include "veskLogic/veskSampleFile.h"
#include "veskLogic/veskSoundLog.h"
#include "yem/yLog.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace Vesk {

namespace {

// The longest time WaitStarted blocks its caller for a file that is still loading.
constexpr uint32_t kiWaitLimitMs = 10000;

int32_t Clamp100(int32_t p_iValue)
{
    return std::clamp(p_iValue, 0, 100);
}

}  // namespace

C3DSound::C3DSound(ISoundDriver* p_pxDriver, CSampleFile* p_pxFile) : m_pxDriver(p_pxDriver), m_pxFile(p_pxFile) {}

// Copies the sample into the sound's own buffer, so the voice does not depend on the file's
// memory. An existing copy is kept, even if another file is passed.
bool C3DSound::TakeData(CSampleFile* p_pxFile)
{
    if (m_pData != nullptr) {
        return true;
    }
    const int32_t iSize = p_pxFile->GetSize();
    const uint8_t* pkData = p_pxFile->GetData();
    if (pkData == nullptr) {
        return false;
    }
    // The nothrow form turns lack of memory into a logged failure instead of an exception. The
    // extra byte is not counted in m_iCopySize.
    m_pData.reset(new (std::nothrow) uint8_t[static_cast<size_t>(iSize) + 1]);
    if (m_pData == nullptr) {
        SoundLog(kiLogError, "C3DSound: no memory for %d bytes of %s", iSize, m_sName.c_str());
        return false;
    }
    std::memcpy(m_pData.get(), pkData, static_cast<size_t>(iSize));
    m_iCopySize = iSize;
    return true;
}

// Prepares a positional sound and accepts mono files alone. Outside the hearing range it still
// returns true, but takes no data and sets the kind to out of range.
bool C3DSound::Init(CSampleFile* p_pxFile, const Vec3& p_krvPos, float p_fHearing, int32_t p_iTrack)
{
    if (p_pxFile->GetChannels() != 1) {
        SoundLog(kiLogError, "C3DSound::Init(...,...,Vec3D,float): Can't create 3D Sound from a multi-channel-WAV");
        m_iDataSize = 0;
        return false;
    }
    m_vPos = p_krvPos;
    m_fHearing = p_fHearing;
    m_iTrack = p_iTrack;
    m_sName = p_pxFile->GetName();
    m_sPath = p_pxFile->GetPath();
    m_iRate = p_pxFile->GetRate();
    // Reads the position and hearing distance, so both have to be stored above.
    if (!IsInRange()) {
        m_iDataSize = 0;
        m_iKind = kKindOutOfRange;
        return true;
    }
    if (!TakeData(p_pxFile)) {
        return false;
    }
    m_iDataSize = m_iCopySize;
    m_iKind = kKindPositional;
    return true;
}

// Has no channel check, unlike Init, since a global sound has no place in the world. It also
// resets the voice, so AcquireVoice must follow.
bool C3DSound::InitGlobal(CSampleFile* p_pxFile, int32_t p_iTrack)
{
    m_sName = p_pxFile->GetName();
    m_sPath = p_pxFile->GetPath();
    m_iTrack = p_iTrack;
    m_iRate = p_pxFile->GetRate();
    if (!TakeData(p_pxFile)) {
        return false;
    }
    m_iDataSize = m_iCopySize;
    m_iVoice = 0;
    m_iKind = kKindGlobal;
    return true;
}

// Gets a voice from the manager and gives it the sample; 0 stands for no voice. The index is
// requested when the voice is to be reserved and is -1 otherwise. If the driver refuses the file,
// the result is false but m_iVoice stays set.
bool C3DSound::AcquireVoice(int32_t p_iPriority, bool p_bReserve)
{
    int32_t iIndex = -1;
    m_iVoice = C3DSoundMgr::Get().AllocateVoice(p_iPriority, p_bReserve ? &iIndex : nullptr);
    m_iVoiceIndex = p_bReserve ? iIndex : -1;
    if (m_iVoice == 0) {
        return false;
    }
    return m_pxDriver->SetVoiceFile(m_iVoice, m_sPath.c_str(), m_pData.get(), static_cast<uint32_t>(m_iDataSize));
}

// Without a voice it just records the loop flag and the state. The volume is sent before the voice
// starts, so the first samples play at the right level.
void C3DSound::Start(bool p_bLoop)
{
    m_bLoop = p_bLoop;
    m_iState = kStarted;
    if (m_iVoice == 0) {
        return;
    }
    SetVolume(m_iVolume);
    if (p_bLoop) {
        m_pxDriver->SetVoiceLoopCount(m_iVoice, 0);
    }
    m_pxDriver->StartVoice(m_iVoice);
    m_fStartTime = C3DSoundMgr::Get().GetClock().GetTimeSec();
}

// A pending start has no voice to end, so the stop is noted and UpdateOther reports the end once
// the file has finished loading.
void C3DSound::Stop()
{
    if (IsPendingStart()) {
        m_iState = kStopRequested;
        return;
    }
    m_fStartTime = 0.0;
    if (m_iVoice != 0) {
        m_pxDriver->EndVoice(m_iVoice);
    }
}

void C3DSound::Pause()
{
    if (m_iVoice != 0) {
        m_pxDriver->PauseVoice(m_iVoice);
    }
}

void C3DSound::Resume()
{
    if (m_iVoice != 0) {
        m_pxDriver->ResumeVoice(m_iVoice);
    }
}

// A pending start counts as playing, so the owner does not drop the sound while its file loads.
bool C3DSound::IsPlaying()
{
    if (IsPendingStart()) {
        return true;
    }
    return m_iVoice != 0 && IsVoiceBusy();
}

void C3DSound::SetPosition(const Vec3& p_krvPos)
{
    m_vPos = p_krvPos;
    // Relies on the enum order: from kPending3D on, the driver is not called.
    if (m_iState < kPending3D && m_iVoice != 0) {
        m_pxDriver->SetVoicePosition(m_iVoice, p_krvPos);
    }
}

int32_t C3DSound::TrackProduct()
{
    return C3DSoundMgr::Get().GetTrackProduct(m_iTrack);
}

// Combines the sound's volume with that of its track, both in percent: track 50 and volume 80 give
// 40, sent as 0.4. The track value is remembered so that UpdateOther can notice a change.
void C3DSound::SetVolume(int32_t p_iVolume)
{
    if (IsPendingStart()) {
        m_xPending.m_iVolume = p_iVolume;
        return;
    }
    m_iVolume = Clamp100(p_iVolume);
    m_iTrackProduct = TrackProduct();
    const int32_t iPercent = Clamp100(m_iTrackProduct * m_iVolume / 100);
    if (m_iVoice != 0) {
        m_pxDriver->SetVoiceVolumePan(m_iVoice, static_cast<float>(iPercent) * 0.01f, m_fPan);
    }
}

// Stores the volume without calling the driver; Start sends it.
void C3DSound::SetInitialVolume(int32_t p_iVolume)
{
    m_iVolume = Clamp100(p_iVolume);
}

void C3DSound::SetRate(float p_fFactor)
{
    if (IsPendingStart()) {
        m_xPending.m_fRate = p_fFactor;
        return;
    }
    if (p_fFactor != 1.0f && m_iVoice != 0) {
        // The factor applies to the file's own rate: 0.5 of 44100 gives 22050.
        m_pxDriver->SetVoiceRate(m_iVoice, static_cast<int32_t>(p_fFactor * static_cast<float>(m_iRate)));
    }
}

void C3DSound::SetPan(int32_t p_iPan)
{
    if (IsPendingStart()) {
        m_xPending.m_iPan = p_iPan;
        return;
    }
    if (m_iKind == kKindGlobal && m_iVoice != 0) {
        // Maps -100..100 to 0..1, with 0 at the centre 0.5. The value is sent by the next
        // SetVolume, so set the pan before Start.
        m_fPan = static_cast<float>(p_iPan) * 0.005f + 0.5f;
    }
}

void C3DSound::SetDistances(float p_fMin, float p_fMax)
{
    if (IsPendingStart()) {
        m_xPending.m_fMin = p_fMin;
        m_xPending.m_fMax = p_fMax;
        return;
    }
    if (m_iVoice != 0) {
        // The driver takes the maximum first, the reverse of this method's parameters.
        m_pxDriver->SetVoiceDistances(m_iVoice, p_fMax, p_fMin);
    }
}

void C3DSound::SetCone(const SSoundCone& p_krCone)
{
    if (IsPendingStart()) {
        m_xPending.m_bCone = true;
        m_xPending.m_xCone = p_krCone;
        return;
    }
    if (m_iVoice != 0 && (m_iKind == kKindPositional || m_iKind == kKindOutOfRange)) {
        m_pxDriver->SetVoiceCone(m_iVoice, p_krCone);
    }
}

// Saves all start values and marks the sound as pending; the cone is copied, so the caller's need
// not outlive the call.
void C3DSound::DeferStart3D(const Vec3& p_krvPos, int32_t p_iVolume, float p_fRate, float p_fMin, float p_fMax,
                            bool p_bLoop, int32_t p_iTrack, float p_fHearing, int32_t p_iPriority,
                            const SSoundCone* p_pkCone)
{
    m_xPending.m_bCone = p_pkCone != nullptr;
    if (p_pkCone != nullptr) {
        m_xPending.m_xCone = *p_pkCone;
    }
    m_xPending.m_vPos = p_krvPos;
    m_xPending.m_iVolume = p_iVolume;
    m_xPending.m_fRate = p_fRate;
    m_xPending.m_fMin = p_fMin;
    m_xPending.m_fMax = p_fMax;
    m_xPending.m_bLoop = p_bLoop;
    m_xPending.m_iTrack = p_iTrack;
    m_xPending.m_fHearing = p_fHearing;
    m_xPending.m_iPriority = p_iPriority;
    m_iVoiceIndex = -1;
    m_iState = kPending3D;
}

void C3DSound::DeferGlobalStart(int32_t p_iVolume, float p_fRate, bool p_bLoop, int32_t p_iTrack, int32_t p_iPan,
                                int32_t p_iPriority)
{
    m_xPending.m_iVolume = p_iVolume;
    m_xPending.m_fRate = p_fRate;
    m_xPending.m_bLoop = p_bLoop;
    m_xPending.m_iTrack = p_iTrack;
    m_xPending.m_iPan = p_iPan;
    m_xPending.m_iPriority = p_iPriority;
    m_iVoiceIndex = -1;
    m_iState = kPendingGlobal;
}

// Compares squares and so needs no root. The limit itself is outside: an offset of (3, 4, 0) with
// a hearing distance of 5 gives 25 < 25, false.
bool C3DSound::IsInRange()
{
    const Vec3 vListener = m_pxDriver->GetListenerPosition();
    const float fX = m_vPos.x - vListener.x;
    const float fY = m_vPos.y - vListener.y;
    const float fZ = m_vPos.z - vListener.z;
    return fX * fX + fY * fY + fZ * fZ < m_fHearing * m_fHearing;
}

bool C3DSound::StartPending3D()
{
    // Leaves the pending state first; otherwise the setters below would write to m_xPending
    // instead of the voice.
    m_iState = kStarted;
    const SPending xStart = m_xPending;
    if (!Init(m_pxFile, xStart.m_vPos, xStart.m_fHearing, xStart.m_iTrack) || !AcquireVoice(xStart.m_iPriority, true)) {
        return false;
    }
    SetPosition(xStart.m_vPos);
    m_iVolume = Clamp100(xStart.m_iVolume);
    SetRate(xStart.m_fRate);
    SetDistances(xStart.m_fMin, xStart.m_fMax);
    if (xStart.m_bCone) {
        SetCone(xStart.m_xCone);
    }
    Start(xStart.m_bLoop);
    return true;
}

bool C3DSound::StartPendingGlobal()
{
    m_iState = kStarted;
    const SPending xStart = m_xPending;
    if (!InitGlobal(m_pxFile, xStart.m_iTrack) || !AcquireVoice(xStart.m_iPriority, true)) {
        return false;
    }
    // Volume and pan are set before Start, whose SetVolume sends both together.
    SetInitialVolume(xStart.m_iVolume);
    SetRate(xStart.m_fRate);
    SetPan(xStart.m_iPan);
    Start(xStart.m_bLoop);
    return true;
}

bool C3DSound::UpdateOther()
{
    // Comes before the stop check, so a stopped sound is kept until its file is no longer loading.
    if (m_pxFile != nullptr && m_pxFile->IsLoading()) {
        return true;
    }
    if (m_iState == kStopRequested) {
        return false;
    }
    if (IsPendingStart() && (m_pxFile == nullptr || m_pxFile->IsFailed())) {
        SoundLog(kiLogError, "C3DSound::Update: %s could not be read",
                 m_pxFile != nullptr ? m_pxFile->GetPath().c_str() : "");
        return false;
    }
    if (m_iState == kPending3D && !StartPending3D()) {
        return false;
    }
    if (m_iState == kPendingGlobal && !StartPendingGlobal()) {
        return false;
    }
    if (m_iVoice == 0) {
        return false;
    }
    // Applies a changed track volume to a sound that is already playing.
    if (TrackProduct() != m_iTrackProduct) {
        SetVolume(m_iVolume);
    }
    if (m_iKind == kKindGlobal) {
        return IsPlaying();
    }
    return UpdatePositional();
}

// Follows the listener. A loop out of range is kept and restarted when the listener returns, while
// a single sound out of range is given up. A playing loop that leaves the range is just marked
// here; its voice is ended on return, before the restart.
bool C3DSound::UpdatePositional()
{
    if (m_iKind == kKindOutOfRange) {
        const bool bInRange = IsInRange();
        if (bInRange && m_bLoop) {
            m_iDataSize = m_iCopySize;
            m_iKind = kKindPositional;
            m_pxDriver->EndVoice(m_iVoice);
            m_pxDriver->SetVoiceLoopCount(m_iVoice, 0);
            m_pxDriver->StartVoice(m_iVoice);
            return true;
        }
        return bInRange || m_bLoop;
    }
    if (m_iKind != kKindPositional) {
        return false;
    }
    const bool bPlaying = IsPlaying();
    if (!m_bLoop || !bPlaying) {
        return bPlaying;
    }
    if (!IsInRange()) {
        m_iDataSize = 0;
        m_iKind = kKindOutOfRange;
    }
    return true;
}

// Blocks until the file is read, then updates once so that the pending start takes place now.
// False means the wait ran out or the update ended the sound.
bool C3DSound::WaitStarted()
{
    if (!IsPendingStart() || m_pxFile == nullptr) {
        return true;
    }
    ISoundClock& rxClock = C3DSoundMgr::Get().GetClock();
    const uint32_t iStart = rxClock.GetTickMs();
    while (m_pxFile->IsLoading()) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        if (rxClock.GetTickMs() - iStart >= kiWaitLimitMs) {
            SoundLog(kiLogError, "C3DSound::WaitStarted: %s still not read after %u ms", m_pxFile->GetPath().c_str(),
                     kiWaitLimitMs);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Update();
}

// May block in WaitStarted, as the length comes from the voice; without one it is 0.
int32_t C3DSound::GetLengthMs()
{
    if (!WaitStarted() || m_iVoice == 0) {
        return 0;
    }
    return m_pxDriver->GetVoiceLengthMs(m_iVoice);
}

}  // namespace Vesk
