// Starting sounds: admission, the finished-sound cache and the file cache.
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "veskLogic/veskSampleFile.h"
#include "veskLogic/veskSoundLog.h"
#include "yem/yLog.h"

namespace Vesk {

namespace {

constexpr int32_t kiMaxActive = 20;
constexpr int32_t kiMaxInstances = 4;
constexpr double kfRepeatGapSec = 0.04;

}  // namespace

C3DSound* C3DSoundMgr::GetSound(int32_t p_iHandle)
{
    C3DSound** ppxSound = m_xHandles.Find(static_cast<uint32_t>(p_iHandle));
    return ppxSound != nullptr ? *ppxSound : nullptr;
}

// Priority 2 and above skips the limits. Below that, a sound is refused when more than kiMaxActive
// are active, when four of the same name are, or when the latest of that name started less than
// kfRepeatGapSec ago: a repeat after 0.03 s is refused, one after 0.05 s can pass.
bool C3DSoundMgr::CanPlay(const YStr& p_krName, int32_t p_iPriority) const
{
    if (p_iPriority >= 2) {
        return true;
    }
    if (static_cast<int32_t>(m_vpxActive.size()) > kiMaxActive) {
        return false;
    }
    int32_t iSame = 0;
    double fLatest = 0.0;
    for (const C3DSound* pkxSound : m_vpxActive) {
        if (pkxSound->GetName() == p_krName) {
            ++iSame;
            fLatest = std::max(fLatest, pkxSound->GetStartTime());
        }
    }
    ISoundClock& rxClock = const_cast<C3DSoundMgr*>(this)->GetClock();
    if (iSame > 0 && rxClock.GetTimeSec() - fLatest < kfRepeatGapSec) {
        return false;
    }
    return iSame < kiMaxInstances;
}

uint32_t C3DSoundMgr::Register(C3DSound* p_pxSound)
{
    const uint32_t iHandle = m_xHandles.Add(p_pxSound);
    p_pxSound->SetHandle(iHandle);
    return iHandle;
}

// Ownership passes to the caller: until Activate, the sound is in neither the active nor the
// finished list, so it has to go on through RestartCached and Activate.
C3DSound* C3DSoundMgr::TakeCachedSound(const YStr& p_krName, int32_t p_iKind)
{
    // Searched from the back, so the sound that finished last is reused first, while SweepFinished
    // deletes from the front.
    for (size_t i = m_vpxFinished.size(); i-- > 0;) {
        C3DSound* pxSound = m_vpxFinished[i];
        if (pxSound->GetKind() == p_iKind && pxSound->GetName() == p_krName) {
            m_vpxFinished.erase(m_vpxFinished.begin() + static_cast<std::ptrdiff_t>(i));
            // RemoveActiveSound released the old handle, so a reused sound gets a new one.
            Register(pxSound);
            pxSound->SetVoiceIndex(-1);
            return pxSound;
        }
    }
    return nullptr;
}

// On failure the sound is deleted, so the caller must not touch its pointer again. Its bytes
// stayed counted while it sat in the finished list, so they are taken off here, along with the
// handle from TakeCachedSound.
C3DSound* C3DSoundMgr::RestartCached(C3DSound* p_pxSound, int32_t p_iPriority)
{
    if (!p_pxSound->AcquireVoice(p_iPriority, true)) {
        m_xHandles.Release(p_pxSound->GetHandle());
        m_iSoundBytes -= p_pxSound->GetCountedSize();
        delete p_pxSound;
        return nullptr;
    }
    return p_pxSound;
}

CSampleFile* C3DSoundMgr::FindSampleFile(const YStr& p_krName)
{
    for (CSampleFile* pxFile : m_vpxFiles) {
        if (pxFile->GetName() == p_krName) {
            return pxFile;
        }
    }
    return nullptr;
}

// The cache owns the file from here on; SweepFile or Shutdown deletes it.
void C3DSoundMgr::AddFile(CSampleFile* p_pxFile)
{
    m_vpxFiles.push_back(p_pxFile);
    m_iFileBytes += p_pxFile->GetSize();
}

CSampleFile* C3DSoundMgr::LoadSampleFile(const YStr& p_krName)
{
    if (CSampleFile* pxFile = FindSampleFile(p_krName)) {
        return pxFile;
    }
    CSampleFile* pxFile = new CSampleFile();
    // A failed load is not cached, so the next request for the name tries again.
    if (!pxFile->LoadSync(*m_pxDriver, p_krName)) {
        SoundLog(kiLogError, "Opening Wav file %s failed", p_krName.c_str());
        delete pxFile;
        return nullptr;
    }
    AddFile(pxFile);
    return pxFile;
}

// Returns a file that may still be loading. It is cached at once, so a second request for the name
// finds this entry rather than starting another load.
CSampleFile* C3DSoundMgr::StartSampleFile(const YStr& p_krName)
{
    if (CSampleFile* pxFile = FindSampleFile(p_krName)) {
        return pxFile;
    }
    CSampleFile* pxFile = new CSampleFile();
    if (!pxFile->LoadAsync(*m_pxDriver, p_krName)) {
        delete pxFile;
        return nullptr;
    }
    AddFile(pxFile);
    return pxFile;
}

C3DSound* C3DSoundMgr::Activate(C3DSound* p_pxSound)
{
    // Only the change since the last count is added: a new sound with 3000 bytes adds 3000, a
    // reused one of unchanged size adds 0. UpdateSounds counts the same way, which picks up data
    // that arrives after a deferred start.
    m_iSoundBytes += p_pxSound->GetDataSize() - p_pxSound->GetCountedSize();
    p_pxSound->SetCountedSize(p_pxSound->GetDataSize());
    m_vpxActive.push_back(p_pxSound);
    return p_pxSound;
}

// A finished sound of the same name and kind starts at once on a newly acquired voice; otherwise
// the file load begins and the start is deferred. Null means the layer is closed, admission was
// refused, a cached sound got no voice or the load could not begin.
C3DSound* C3DSoundMgr::PlayGlobal(const YStr& p_krName, int32_t p_iTrack, int32_t p_iPriority, int32_t p_iVolume,
                                  float p_fRate, int32_t p_iPan, bool p_bLoop)
{
    if (!m_bOpen || !CanPlay(p_krName, p_iPriority)) {
        return nullptr;
    }
    if (C3DSound* pxSound = TakeCachedSound(p_krName, C3DSound::kKindGlobal)) {
        if (RestartCached(pxSound, p_iPriority) == nullptr) {
            return nullptr;
        }
        pxSound->SetInitialVolume(p_iVolume);
        pxSound->SetRate(p_fRate);
        pxSound->SetPan(p_iPan);
        pxSound->Start(p_bLoop);
        return Activate(pxSound);
    }
    CSampleFile* pxFile = StartSampleFile(p_krName);
    if (pxFile == nullptr) {
        return nullptr;
    }
    C3DSound* pxSound = new C3DSound(m_pxDriver.get(), pxFile);
    Register(pxSound);
    pxSound->DeferGlobalStart(p_iVolume, p_fRate, p_bLoop, p_iTrack, p_iPan, p_iPriority);
    return Activate(pxSound);
}

C3DSound* C3DSoundMgr::Play3D(const YStr& p_krName, const Vec3& p_krvPos, int32_t p_iVolume, float p_fRate,
                              float p_fMin, float p_fMax, float p_fHearing, int32_t p_iTrack, bool p_bLoop,
                              int32_t p_iPriority, const SSoundCone* p_pkCone)
{
    if (!m_bOpen || !CanPlay(p_krName, p_iPriority)) {
        return nullptr;
    }
    SSoundCone xCone;
    const SSoundCone* pkCone = nullptr;
    if (p_pkCone != nullptr) {
        // Normalise works on a copy, as the caller's cone is const and must stay as it was.
        xCone = *p_pkCone;
        if (xCone.Normalise()) {
            pkCone = &xCone;
        } else {
            SoundLog(kiLogWarn, "C3DSoundMgr::Play3D: %s: a cone without a direction plays all round",
                     p_krName.c_str());
        }
    }
    if (C3DSound* pxSound = TakeCachedSound(p_krName, C3DSound::kKindPositional)) {
        if (RestartCached(pxSound, p_iPriority) == nullptr) {
            return nullptr;
        }
        pxSound->SetVolume(p_iVolume);
        pxSound->SetRate(p_fRate);
        pxSound->SetPosition(p_krvPos);
        pxSound->SetDistances(p_fMin, p_fMax);
        if (pkCone != nullptr) {
            pxSound->SetCone(*pkCone);
        }
        pxSound->Start(p_bLoop);
        return Activate(pxSound);
    }
    CSampleFile* pxFile = StartSampleFile(p_krName);
    if (pxFile == nullptr) {
        return nullptr;
    }
    C3DSound* pxSound = new C3DSound(m_pxDriver.get(), pxFile);
    Register(pxSound);
    pxSound->DeferStart3D(p_krvPos, p_iVolume, p_fRate, p_fMin, p_fMax, p_bLoop, p_iTrack, p_fHearing, p_iPriority,
                          pkCone);
    return Activate(pxSound);
}

// Leaves starting the sound to the caller. A managed sound passes admission, may come from the
// finished cache and belongs to the manager. An unmanaged one skips admission, gets no handle,
// enters no list and belongs to the caller.
C3DSound* C3DSoundMgr::CreateGlobalSound(const YStr& p_krName, int32_t p_iTrack, bool p_bManaged, int32_t p_iPriority)
{
    if (!m_bOpen || (p_bManaged && !CanPlay(p_krName, p_iPriority))) {
        return nullptr;
    }
    if (p_bManaged) {
        if (C3DSound* pxSound = TakeCachedSound(p_krName, C3DSound::kKindGlobal)) {
            return RestartCached(pxSound, p_iPriority) != nullptr ? Activate(pxSound) : nullptr;
        }
    }
    CSampleFile* pxFile = LoadSampleFile(p_krName);
    if (pxFile == nullptr) {
        return nullptr;
    }
    C3DSound* pxSound = new C3DSound(m_pxDriver.get(), pxFile);
    // On failure only the sound is deleted; the file stays cached for a later request.
    if (!pxSound->InitGlobal(pxFile, p_iTrack) || !pxSound->AcquireVoice(p_iPriority, p_bManaged)) {
        delete pxSound;
        return nullptr;
    }
    if (!p_bManaged) {
        // The cache may drop the file; the sound has its own copy.
        pxSound->DropSampleFile();
        return pxSound;
    }
    Register(pxSound);
    return Activate(pxSound);
}

void C3DSoundMgr::RemoveActiveSound(size_t p_iIndex)
{
    C3DSound* pxSound = m_vpxActive[p_iIndex];
    m_vpxActive.erase(m_vpxActive.begin() + static_cast<std::ptrdiff_t>(p_iIndex));
    const int32_t iVoice = pxSound->GetVoiceIndex();
    if (iVoice >= 0 && iVoice < GetVoiceCount()) {
        m_vxVoices[static_cast<size_t>(iVoice)].m_bReserved = false;
    }
    pxSound->SetVoiceIndex(-1);
    m_xHandles.Release(pxSound->GetHandle());
    pxSound->SetHandle(0);
    // A sound that still has a voice goes to the finished list, where TakeCachedSound can find it,
    // and its bytes stay counted. It lets go of its file because SweepFile checks only active
    // sounds before deleting one.
    if (pxSound->GetVoice() != 0) {
        pxSound->DropSampleFile();
        m_vpxFinished.push_back(pxSound);
        return;
    }
    if (pxSound->GetCountedSize() != 0) {
        SoundLog(kiLogWarn, "C3DSoundMgr::Tick: Buffer==NULL but BufferSize!=0");
        m_iSoundBytes -= pxSound->GetCountedSize();
    }
    delete pxSound;
}

}  // namespace Vesk
