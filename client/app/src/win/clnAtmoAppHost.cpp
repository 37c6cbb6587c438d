/*
 * Gives the atmosphere code its view of the client: map and forest data, camera picks, day state,
 * file changes and sound playback. Terrain and sounds are looked up again on each call, so a
 * missing level or sound manager yields 0, false, a default vector or -1. Playing a sound returns
 * a handle, which the caller passes back to change its volume, stop it or ask whether it still
 * plays. The file watch is the one thing here that carries state from call to call.
 */
#include "clnApp/win/clnAtmoAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "clnObjects/clnTimeMgr.h"
#include "clnSound/clnSoundMgrCln.h"
#include "clnWorld/clnForestClnMgr.h"
#include "veskCore/veskGeometry.h"
#include "veskGfx/veskForestMgr.h"
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"

#include <windows.h>

namespace cln {

namespace {

// Null when there is no mode or its scape manager is not the client's class; callers must test for
// it.
CScapeMgrCln* AtmoScapeMgr(CClientApp& p_rxApp)
{
    CClient* pxMode = p_rxApp.GetMode();
    return pxMode != nullptr ? dynamic_cast<CScapeMgrCln*>(pxMode->GetScapeMgr()) : nullptr;
}

// Rejects negative handles first, so the -1 of a failed play can be passed straight back in.
// Exists is asked before Get, and a null result means there is no sound to act on.
Vesk::C3DSound* AtmoSound(int32_t p_iHandle)
{
    return p_iHandle >= 0 && Vesk::C3DSoundMgr::Exists() ? Vesk::C3DSoundMgr::Get().GetSound(p_iHandle) : nullptr;
}

}  // namespace

int64_t CAtmoAppHost::GetTickMs()
{
    // Milliseconds since system start. The 64-bit count does not wrap after about 49.7 days as a
    // 32-bit one would.
    return static_cast<int64_t>(GetTickCount64());
}

bool CAtmoAppHost::GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight, int32_t& po_riBlocksX, int32_t& po_riBlocksY)
{
    CScapeMgrCln* pxScape = AtmoScapeMgr(m_rxApp);
    // A terrain manager can exist before it has a map, so both are checked. On false the four
    // outputs are left unwritten.
    if (pxScape == nullptr || !pxScape->GetQuery().HasMap()) {
        return false;
    }
    const CScapeQuery& krQuery = pxScape->GetQuery();
    po_riWidth = krQuery.GetMapWidth();
    po_riHeight = krQuery.GetMapHeight();
    po_riBlocksX = krQuery.GetWidthInBlocks();
    po_riBlocksY = krQuery.GetHeightInBlocks();
    return true;
}

int32_t CAtmoAppHost::GetPredominantMaterial(int32_t p_iBlockX, int32_t p_iBlockY)
{
    CScapeMgrCln* pxScape = AtmoScapeMgr(m_rxApp);
    // The 0 for a missing terrain looks the same as a material numbered 0, so callers cannot tell
    // the two apart.
    return pxScape != nullptr ? pxScape->GetQuery().GetPredominantMaterial(p_iBlockX, p_iBlockY) : 0;
}

float CAtmoAppHost::GetForestDensity(int32_t p_iBlockX, int32_t p_iBlockY)
{
    // The forest grid belongs to the application and not to the terrain, so no scape manager is
    // needed. A block without a cell counts as density 0.
    const Vesk::CForestCell* pkCell = m_rxApp.GetForestMgr().GetGrid().GetCell(p_iBlockX, p_iBlockY);
    return pkCell != nullptr ? pkCell->GetDensity() : 0.0f;
}

float CAtmoAppHost::GetGroundHeight(float p_fX, float p_fY)
{
    CScapeMgrCln* pxScape = AtmoScapeMgr(m_rxApp);
    return pxScape != nullptr ? pxScape->GetHeight(p_fX, p_fY) : 0.0f;
}

float CAtmoAppHost::GetSeaLevel()
{
    CScapeMgrCln* pxScape = AtmoScapeMgr(m_rxApp);
    return pxScape != nullptr ? pxScape->GetSeaLevel() : 0.0f;
}

bool CAtmoAppHost::PickScreenCentre(Vec3& po_rvPoint)
{
    // The screen centre's ray runs from the eye through the look-at point.
    CScapeMgrCln* pxScape = AtmoScapeMgr(m_rxApp);
    const Vesk::CCameraParams& krCamera = m_rxApp.GetCamera();
    // The direction is the plain difference and is not scaled to length 1: an eye at (0, 0, 10)
    // looking at (3, 4, 0) gives (3, 4, -10).
    const Vec3 vDir(krCamera.m_vLookAt.x - krCamera.m_vEye.x, krCamera.m_vLookAt.y - krCamera.m_vEye.y,
                    krCamera.m_vLookAt.z - krCamera.m_vEye.z);
    return pxScape != nullptr && pxScape->GetQuery().Pick(Vesk::CRay(krCamera.m_vEye, vDir), po_rvPoint);
}

// The time manager's one day window: from the virtual day's day offset to
// its night offset.
bool CAtmoAppHost::IsTimeOfDayWindow()
{
    return CTimeMgr::Get().IsVirtualDay();
}

bool CAtmoAppHost::HasFileChanged(const YStr& p_krPath)
{
    // The comparison must come before Remember, which would otherwise replace the old state and
    // hide the change. A change is thus reported once, and a caller that ignores a true result
    // will not see it again.
    const bool bChanged = m_xFileWatch.HasChanged(p_krPath.c_str());
    m_xFileWatch.Remember(p_krPath.c_str());
    return bChanged;
}

Vec3 CAtmoAppHost::GetListenerPos()
{
    return CSoundMgrCln::Exists() ? CSoundMgrCln::Get().GetListenerPos() : Vec3();
}

int32_t CAtmoAppHost::PlayPlain(const YStr& p_krWave, int32_t p_iVolume, float p_fPitch, bool p_bLoop)
{
    // With no sound manager the result is -1, which SetVolume, Stop and IsPlaying accept and
    // ignore.
    if (!CSoundMgrCln::Exists()) {
        return -1;
    }
    return CSoundMgrCln::Get().PlayGlobalSample(p_krWave, p_iVolume, p_fPitch, p_bLoop, Vesk::C3DSoundMgr::kTrackAtmo,
                                                0, 0);
}

int32_t CAtmoAppHost::Play3D(const SAtmo3DSound& p_krSound)
{
    if (!CSoundMgrCln::Exists()) {
        return -1;
    }
    CSoundMgrCln& rxSounds = CSoundMgrCln::Get();
    const int32_t iTrack = Vesk::C3DSoundMgr::kTrack3DSound;
    // Sounds without a cone take the simpler call; the direction, both angles and the outside
    // volume are then unused. Both branches use the same track and fade values.
    if (!p_krSound.m_bCone) {
        return rxSounds.Play3DSample(p_krSound.m_sWave, p_krSound.m_vPos, p_krSound.m_iVolume, p_krSound.m_fPitch,
                                     p_krSound.m_fMinFade, p_krSound.m_fMaxFade, p_krSound.m_fHearing, iTrack, YStr(),
                                     false, 0);
    }
    const Vesk::SSoundCone xCone{p_krSound.m_vDir, p_krSound.m_iInnerAngle, p_krSound.m_iOuterAngle,
                                 p_krSound.m_iOutsideVolume};
    return rxSounds.Play3DConeSample(p_krSound.m_sWave, p_krSound.m_vPos, xCone, p_krSound.m_iVolume,
                                     p_krSound.m_fPitch, p_krSound.m_fMinFade, p_krSound.m_fMaxFade,
                                     p_krSound.m_fHearing, iTrack, YStr(), false, 0);
}

void CAtmoAppHost::SetVolume(int32_t p_iHandle, int32_t p_iVolume)
{
    // A handle that no longer leads to a sound is ignored, so the caller need not check first.
    if (Vesk::C3DSound* pxSound = AtmoSound(p_iHandle)) {
        pxSound->SetVolume(p_iVolume);
    }
}

void CAtmoAppHost::Stop(int32_t p_iHandle)
{
    if (Vesk::C3DSound* pxSound = AtmoSound(p_iHandle)) {
        pxSound->Stop();
    }
}

bool CAtmoAppHost::IsPlaying(int32_t p_iHandle)
{
    Vesk::C3DSound* pxSound = AtmoSound(p_iHandle);
    // Also false for a handle without a sound, so a finished sound and one that never started read
    // alike.
    return pxSound != nullptr && pxSound->IsPlaying();
}

}  // namespace cln
