/*
 * Lets game objects play sounds and feed ambient sound without knowing which sound managers are
 * running. Event sounds go to the event manager, single samples to the sound manager, and running
 * samples are found again by handle through the 3D sound manager. Object adds, removals and clears
 * go to the atmosphere manager. Each path tests that its manager is there first, so without one a
 * call does nothing or returns false or -1.
 */
#include "clnApp/clnObjSoundServices.h"
#include "clnObjects/clnObj.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "zem/zemAttribs.h"

#include "clnSound/clnSoundEventMgrClient.h"
#include "clnSound/clnSoundMgrCln.h"
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "zem/zemGfxMgrBase.h"

namespace cln {

namespace {

// Handle -1 means "no sound", as Play3DSample returns it without a manager. The sound is looked up
// anew on each call, so callers keep the handle and not the pointer.
Vesk::C3DSound* RunningSound(int32_t p_iHandle)
{
    return p_iHandle != -1 && Vesk::C3DSoundMgr::Exists() ? Vesk::C3DSoundMgr::Get().GetSound(p_iHandle) : nullptr;
}

}  // namespace

bool CObjSoundServices::AreAnimSoundsOn()
{
    return CSoundMgrCln::Exists() && CSoundMgrCln::Get().IsSoundEnabled() && CSoundMgrCln::Get().IsSoundFXEnabled();
}

void CObjSoundServices::PlayAnimSound(CObj& p_rxObj, const ZEM::CGfxSoundDef& p_krSound, const Vec3& p_krvPos)
{
    (void)p_rxObj;
    (void)Play3DSample(p_krSound, p_krvPos);
}

void CObjSoundServices::PlayGlobalSound(int32_t p_iEvent, int32_t p_iTrack, int32_t p_iPriority)
{
    if (CSoundEventMgrClient::Exists()) {
        (void)CSoundEventMgrClient::Get().PlayGlobalSoundByIndex(p_iEvent, p_iTrack, p_iPriority);
    }
}

void CObjSoundServices::Play3DSound(int32_t p_iEvent, const Vec3& p_krvPos)
{
    if (CSoundEventMgrClient::Exists()) {
        (void)CSoundEventMgrClient::Get().Play3DSound(p_iEvent, p_krvPos);
    }
}

// Turns one sound of a named event into a definition that Play3DSample accepts. On false,
// po_rxSound keeps its old content.
bool CObjSoundServices::PickEventSound(const YStr& p_krEvent, ZEM::CGfxSoundDef& po_rxSound)
{
    if (!CSoundEventMgrClient::Exists()) {
        return false;
    }
    const ZEM::CSoundEvent* pkxEvent = CSoundEventMgrClient::Get().GetEvent(p_krEvent);
    // An unknown event becomes -1 too, so the one test below covers both a missing event and an
    // event that yields no sound. It also guards the dereference of pkxEvent after it.
    const int32_t kiSound = pkxEvent != nullptr ? ZEM::CSoundEventMgr::PickSound(*pkxEvent) : -1;
    if (kiSound < 0) {
        return false;
    }
    const ZEM::CSoundDef& krSound = pkxEvent->m_axSounds[kiSound];
    // Starts from a fresh definition, so that nothing from the caller's earlier sound stays in
    // fields not copied below.
    po_rxSound = ZEM::CGfxSoundDef();
    po_rxSound.m_sFile = krSound.m_sFile;
    po_rxSound.m_iVolume = krSound.m_iVolume;
    po_rxSound.m_fPitch = krSound.m_fPitch;
    po_rxSound.m_fMinFadeDist = krSound.m_fMinFadeDist;
    po_rxSound.m_fMaxFadeDist = krSound.m_fMaxFadeDist;
    po_rxSound.m_fMaxHearDist = krSound.m_fMaxHearingDist;
    po_rxSound.m_sTail = krSound.m_sType;
    return true;
}

int32_t CObjSoundServices::Play3DSample(const ZEM::CGfxSoundDef& p_krSound, const Vec3& p_krvPos)
{
    if (!CSoundMgrCln::Exists()) {
        return -1;
    }
    return CSoundMgrCln::Get().Play3DSample(p_krSound.m_sFile, p_krvPos, p_krSound.m_iVolume, p_krSound.m_fPitch,
                                            p_krSound.m_fMinFadeDist, p_krSound.m_fMaxFadeDist,
                                            p_krSound.m_fMaxHearDist, Vesk::C3DSoundMgr::kTrack3DSound,
                                            p_krSound.m_sTail, false, 0);
}

void CObjSoundServices::MoveSample(int32_t p_iHandle, const Vec3& p_krvPos)
{
    if (Vesk::C3DSound* pxSound = RunningSound(p_iHandle); pxSound != nullptr) {
        pxSound->SetPosition(p_krvPos);
    }
}

void CObjSoundServices::StopSample(int32_t p_iHandle)
{
    if (Vesk::C3DSound* pxSound = RunningSound(p_iHandle); pxSound != nullptr) {
        pxSound->Stop();
    }
}

bool CObjSoundServices::IsSampleAlive(int32_t p_iHandle)
{
    return RunningSound(p_iHandle) != nullptr;
}

// Registers the object under its integer handle, the same key that AtmoRemove passes to take it
// out again.
void CObjSoundServices::AtmoAdd(CObj& p_rxObj)
{
    CAtmoSoundMgrClient* pxAtmo = GetAtmoSoundMgr();
    if (pxAtmo == nullptr) {
        return;
    }
    // The object's local x axis, turned by its rotation, is the direction handed over: an
    // unrotated object gives (1, 0, 0).
    Vec3 vDir(1.0f, 0.0f, 0.0f);
    p_rxObj.GetRot().VecRotateU(vDir);
    ZEM::CAttribs* pxAttribs = p_rxObj.GetAttribs();
    pxAtmo->OnObjAdded(p_rxObj.GetHandle().AsInt(), p_rxObj.GetPos(), vDir,
                       [pxAttribs](const char* p_pkKey, YStr& po_rsValue) {
                           // Attributes are read only when asked for. A missing key, or an object
                           // without attributes, answers false and leaves po_rsValue alone.
                           const YStr sKey(p_pkKey);
                           if (pxAttribs == nullptr || !pxAttribs->ContainsKey(sKey)) {
                               return false;
                           }
                           po_rsValue = pxAttribs->GetValueAny(sKey);
                           return true;
                       });
}

void CObjSoundServices::AtmoRemove(CObj& p_rxObj)
{
    if (CAtmoSoundMgrClient* pxAtmo = GetAtmoSoundMgr()) {
        pxAtmo->OnObjDeleted(p_rxObj.GetHandle().AsInt());
    }
}

void CObjSoundServices::AtmoClear()
{
    if (CAtmoSoundMgrClient* pxAtmo = GetAtmoSoundMgr()) {
        pxAtmo->Clear();
    }
}

}  // namespace cln
