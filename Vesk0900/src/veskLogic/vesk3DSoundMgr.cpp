/*
 * Owns the sound layer and what plays through it: a pool of voices, the active and finished
 * sounds, the cached sample files and the track volumes. Init opens the driver and fills the voice
 * pool; sounds then get voices through AllocateVoice, which may take one from a sound of lower
 * priority. Track volumes are read from the config at Init and saved at Shutdown, where sounds,
 * voices, streams and files go before the driver is closed. A driver other than the platform's has
 * to be set before Init.
 */
#include "veskLogic/vesk3DSoundMgr.h"

#include "veskCore/veskConfig.h"
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/veskSampleFile.h"
#include "veskLogic/veskSoundLog.h"
#include "veskLogic/veskSoundPlatform.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"

#include <algorithm>

namespace Vesk {

namespace {

// clang-format off
const char* const kapkTrackKeys[C3DSoundMgr::kNumTracks] = {
    "Main", "Music", "Speech", "Atmo", "3DSound", "Global", "Cutscene"};
// clang-format on

}  // namespace

C3DSoundMgr* C3DSoundMgr::ms_pxInstance = nullptr;

C3DSoundMgr& C3DSoundMgr::Create()
{
    ms_pxInstance = new C3DSoundMgr();
    return *ms_pxInstance;
}

void C3DSoundMgr::Destroy()
{
    // Shutdown runs inside this delete while ms_pxInstance still points here; the pointer is
    // cleared only afterwards.
    delete ms_pxInstance;
    ms_pxInstance = nullptr;
}

C3DSoundMgr::C3DSoundMgr()
{
    m_axTracks[kTrackMusic].m_iVolume = 75;
}

C3DSoundMgr::~C3DSoundMgr()
{
    Shutdown();
}

void C3DSoundMgr::SetDriver(std::unique_ptr<ISoundDriver> p_pxDriver)
{
    m_pxDriver = std::move(p_pxDriver);
}

void C3DSoundMgr::SetClock(ISoundClock* p_pxClock)
{
    m_pxClock = p_pxClock;
}

ISoundClock& C3DSoundMgr::GetClock()
{
    return m_pxClock != nullptr ? *m_pxClock : PlatformSoundClock();
}

bool C3DSoundMgr::Init(void* p_pWindow, const YStr& p_krDataPath)
{
    if (m_pxDriver == nullptr) {
        m_pxDriver = CreatePlatformSoundDriver();
    }
    if (m_pxDriver != nullptr) {
        m_pxDriver->SetRedistFolder((p_krDataPath + "\\Data\\Base\\Audio\\Miles").c_str());
    }
    if (!InitListener(p_pWindow)) {
        SoundLog(kiLogError, "InitListener() failed");
        return false;
    }
    // Read only once the layer has opened, so a failed Init leaves the tracks at their built-in
    // values.
    ReadVolumes();
    return true;
}

bool C3DSoundMgr::InitListener(void* p_pWindow)
{
    // Read so that the key exists; the layer has no use for it.
    CVeskConfig::GetBool("Sound", "EnableEAX", false);
    if (m_pxDriver == nullptr) {
        SoundLog(kiLogError, "no sound layer on this platform");
        return false;
    }
    if (!m_pxDriver->Open(p_pWindow, 44100, 16, 16)) {
        SoundLog(kiLogError, "%s", m_pxDriver->GetLastError());
        return false;
    }
    // m_bOpen has to be set before SetVoiceCount, whose growing loop runs only while it is true.
    // Clearing m_bListenerSent makes the next Tick send the listener even if the view has not
    // moved.
    m_bOpen = true;
    m_bListenerSent = false;
    SetVoiceCount(kiVoices);
    return true;
}

void C3DSoundMgr::ReadVolumes()
{
    // kapkTrackKeys is indexed by track number, so its order has to follow the track constants.
    for (int32_t i = 0; i < kNumTracks; ++i) {
        m_axTracks[i].m_iVolume = CVeskConfig::GetInt("Sound/Volume", kapkTrackKeys[i], i == kTrackMusic ? 75 : 100);
    }
}

void C3DSoundMgr::WriteVolumes()
{
    for (int32_t i = 0; i < kNumTracks; ++i) {
        CVeskConfig::SetInt("Sound/Volume", kapkTrackKeys[i], m_axTracks[i].m_iVolume);
    }
    if (YConfig* pxConfig = CVeskConfig::GetConfig()) {
        pxConfig->Save();
    }
}

// Can run twice, as when the destructor follows an explicit call: m_bOpen is then false and the
// lists are empty. Volumes are saved only if the layer was open, so a failed Init does not write
// built-in values over the config.
void C3DSoundMgr::Shutdown()
{
    const bool bWasOpen = m_bOpen;
    DeleteSounds();
    if (bWasOpen) {
        WriteVolumes();
    }
    SetVoiceCount(0);
    CloseStreams();
    for (CSampleFile* pxFile : m_vpxFiles) {
        delete pxFile;
    }
    m_vpxFiles.clear();
    m_iFileBytes = 0;
    m_iSoundBytes = 0;
    if (bWasOpen) {
        m_pxDriver->Close();
    }
    m_bOpen = false;
}

void C3DSoundMgr::DeleteSounds()
{
    for (C3DSound* pxSound : m_vpxActive) {
        pxSound->Stop();
        m_xHandles.Release(pxSound->GetHandle());
        delete pxSound;
    }
    m_vpxActive.clear();
    m_xHandles.Clear();
    for (C3DSound* pxSound : m_vpxFinished) {
        delete pxSound;
    }
    m_vpxFinished.clear();
}

void C3DSoundMgr::SetTrackVolume(int32_t p_iTrack, int32_t p_iVolume)
{
    if (p_iTrack < 0 || p_iTrack >= kNumTracks) {
        return;
    }
    const bool bChanged = m_axTracks[p_iTrack].m_iVolume != p_iVolume;
    m_axTracks[p_iTrack].m_iVolume = p_iVolume;
    m_bProductsDirty = true;
    if (bChanged && (p_iTrack == kTrackMain || p_iTrack == kTrackMusic)) {
        // Volumes are percents: with m_iEnabled at 1, 100 * 75 gives 7500 and a gain of 0.75. The
        // floor of 10 gives 0.001, not zero.
        const int32_t iGain =
            std::clamp(m_axTracks[kTrackMain].m_iVolume * m_axTracks[kTrackMusic].m_iVolume * m_iEnabled, 10, 10000);
        SetStreamsVolume(static_cast<float>(iGain) * 0.0001f);
    }
}

int32_t C3DSoundMgr::GetTrackVolume(int32_t p_iTrack) const
{
    return p_iTrack >= 0 && p_iTrack < kNumTracks ? m_axTracks[p_iTrack].m_iVolume : 0;
}

int32_t C3DSoundMgr::GetTrackLevel(int32_t p_iTrack) const
{
    return p_iTrack >= 0 && p_iTrack < kNumTracks ? m_axTracks[p_iTrack].GetEffective() : 0;
}

void C3DSoundMgr::SetTrackRamp(int32_t p_iTrack, int32_t p_iPercent, int32_t p_iMs)
{
    if (p_iTrack >= 0 && p_iTrack < kNumTracks) {
        m_axTracks[p_iTrack].SetRamp(p_iPercent, p_iMs);
        m_bProductsDirty = true;
    }
}

void C3DSoundMgr::RefreshProducts()
{
    for (int32_t i = 0; i < kNumTracks; ++i) {
        // With m_iEnabled at 1, a level of 75 under a main level of 80 gives 60.
        m_aiProducts[i] = GetTrackLevel(i) * m_iEnabled * GetTrackLevel(kTrackMain) / 100;
    }
    m_bProductsDirty = false;
}

void C3DSoundMgr::AdvanceRamps()
{
    const double fNow = GetClock().GetTimeSec();
    // A last time of 0.0 means no tick yet; the first step is then zero rather than the clock's
    // whole reading.
    const double fDelta = m_fLastTickTime == 0.0 ? 0.0 : fNow - m_fLastTickTime;
    m_fLastTickTime = fNow;
    for (CVolumeTrack& rxTrack : m_axTracks) {
        if (rxTrack.m_fRate != 0.0f) {
            rxTrack.Advance(fDelta);
            m_bProductsDirty = true;
        }
    }
}

bool C3DSoundMgr::IsVoiceBusy(const SVoice& p_krVoice)
{
    const int32_t iStatus = m_pxDriver->GetVoiceStatus(p_krVoice.m_iVoice);
    return iStatus == ISoundDriver::kiStatusPlaying || iStatus == ISoundDriver::kiStatusPaused;
}

// Takes the first voice that is neither reserved nor busy, else steals the one with the lowest
// priority strictly below p_iPriority. With busy voices of priority 3, 1 and 2, a request of 2
// takes the second and a request of 1 gets 0. A voice taken with po_piReserved stays reserved even
// while silent, and RemoveActiveSound clears the mark.
uint32_t C3DSoundMgr::AllocateVoice(int32_t p_iPriority, int32_t* po_piReserved)
{
    int32_t iTaken = -1;
    int32_t iLowest = -1;
    for (size_t i = 0; i < m_vxVoices.size() && iTaken < 0; ++i) {
        const SVoice& rxVoice = m_vxVoices[i];
        if (!rxVoice.m_bReserved && !IsVoiceBusy(rxVoice)) {
            iTaken = static_cast<int32_t>(i);
        } else if (rxVoice.m_iPriority < p_iPriority &&
                   (iLowest < 0 || rxVoice.m_iPriority < m_vxVoices[static_cast<size_t>(iLowest)].m_iPriority)) {
            iLowest = static_cast<int32_t>(i);
        }
    }
    if (iTaken < 0 && iLowest >= 0) {
        StealVoice(iLowest);
        iTaken = iLowest;
    }
    if (iTaken < 0) {
        if (po_piReserved != nullptr) {
            *po_piReserved = -1;
        }
        return 0;
    }
    SVoice& rxVoice = m_vxVoices[static_cast<size_t>(iTaken)];
    if (po_piReserved != nullptr) {
        *po_piReserved = iTaken;
        rxVoice.m_bReserved = true;
    }
    rxVoice.m_iPriority = p_iPriority;
    return rxVoice.m_iVoice;
}

void C3DSoundMgr::StealVoice(int32_t p_iIndex)
{
    // The sound holding the reservation leaves the active list first, which also clears the mark.
    // RemoveActiveSound does not stop the voice, so that is done below.
    if (m_vxVoices[static_cast<size_t>(p_iIndex)].m_bReserved) {
        for (size_t i = 0; i < m_vpxActive.size();) {
            if (m_vpxActive[i]->GetVoiceIndex() == p_iIndex) {
                RemoveActiveSound(i);
            } else {
                ++i;
            }
        }
    }
    SVoice& rxVoice = m_vxVoices[static_cast<size_t>(p_iIndex)];
    if (IsVoiceBusy(rxVoice)) {
        m_pxDriver->EndVoice(rxVoice.m_iVoice);
    }
}

void C3DSoundMgr::SetVoiceCount(int32_t p_iCount)
{
    const size_t iCount = static_cast<size_t>(std::max(p_iCount, 0));
    while (m_vxVoices.size() > iCount) {
        m_pxDriver->ReleaseVoice(m_vxVoices.back().m_iVoice);
        m_vxVoices.pop_back();
    }
    while (m_bOpen && m_vxVoices.size() < iCount) {
        SVoice xVoice;
        xVoice.m_iVoice = m_pxDriver->AllocateVoice();
        m_vxVoices.push_back(xVoice);
    }
}

Vec3 C3DSoundMgr::GetListenerPos()
{
    return m_bOpen ? m_pxDriver->GetListenerPosition() : m_vListener;
}

}  // namespace Vesk
