/*
 * Answers an object renderer's questions about camera, terrain, lights and selection, and passes
 * its draw requests on to the engine. Two sources feed it: m_rxModules, given at construction,
 * serves the forest, mirage, debris and render manager calls, while m_pxApp, which may be null,
 * leads to the mode, the device and the scene modules. Many queries fall back on the IObjRenderEnv
 * version when their source is missing; others return false or do nothing. SetSkipDraw, SetMipBias
 * and SetGhostLighting change engine state that nothing here sets back by itself, so a caller has
 * to undo them.
 */
#include "clnApp/win/clnObjRenderEnvWin.h"
#include "clnSeq/clnAutoSeqPlayer.h"
#include "clnSeq/clnSequence.h"

#include "clnApp/clnClientMode.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnObjSelection.h"
#include "clnObjects/clnRegionMgr.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "clnObjects/clnSkyMgr.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskMaterialFlags.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "yem/yProfiler.h"
#include "zem/zemTimeMgrBase.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/veskSelection.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskGfx/effects/veskFXBloomMirage.h"
#include "veskGfx/landscape/win/veskForestRenderer.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "veskGfx/veskDebrisScene.h"
#include "veskGfx/win/veskEngineModuleSet.h"

#include <d3d9.h>

#include <cstring>

namespace cln {

// The region sinks take their stencil and debris renderers from the same module set that the
// forest, mirage and debris methods use later. m_pxApp is not among these initialisers, and the
// methods test it before use.
CObjRenderEnvWin::CObjRenderEnvWin(Vesk::CEngineModuleSet& p_rxModules)
    : m_rxModules(p_rxModules), m_xRegionSinks(p_rxModules.GetStencilShapes(), p_rxModules.GetDebrisScene())
{
}

void CObjRenderEnvWin::ShowAllRegions()
{
    if (CClient* pxMode = Mode()) {
        // One sinks object fills both parameters: its AddShape feeds the stencil renderer and its
        // AddBox the debris scene's region frames. Without a mode there are no regions, so nothing
        // is drawn.
        pxMode->GetRegionMgr().Render(m_xRegionSinks, m_xRegionSinks);
    }
}

void CObjRenderEnvWin::DrawRegionNames()
{
    CClient* pxMode = Mode();
    IObjDebugDraw* pxDraw = m_pxApp != nullptr ? m_pxApp->GetObjMgr().GetOverlays().GetDebugDraw() : nullptr;
    // The regions come from the mode but the text output from the application's object manager, so
    // either one can be missing on its own.
    if (pxMode != nullptr && pxDraw != nullptr) {
        pxMode->GetRegionMgr().DrawNames(*pxDraw);
    }
}

void CObjRenderEnvWin::CollectForestCells()
{
    m_rxModules.GetForestRenderer().CollectVisibleCells();
}

void CObjRenderEnvWin::SetForestLODs(const float (&p_krafBorders)[4], float p_fViewDepth)
{
    // The view depth becomes the last entry behind the four borders: borders 40, 80, 120 and 160
    // with a depth of 300 give {40, 80, 120, 160, 300}. The values are passed on in the given
    // order, without sorting.
    const float afDistances[5] = {p_krafBorders[0], p_krafBorders[1], p_krafBorders[2], p_krafBorders[3], p_fViewDepth};
    m_rxModules.GetForestRenderer().SetLODDistances(afDistances);
}

void CObjRenderEnvWin::RenderTrees()
{
    m_rxModules.GetForestRenderer().RenderTrees();
}

void CObjRenderEnvWin::RenderShadowTrees()
{
    m_rxModules.GetForestRenderer().RenderShadowTrees();
}

// Converts the forest renderer's records into the caller's type by way of m_vxShownTrees, a
// scratch list kept as a member so that its storage can be reused from call to call. Two threads
// must therefore not run this on one object at the same time.
bool CObjRenderEnvWin::GetShadowTrees(std::vector<TObjShadowTree>& po_rvxTrees, float& po_rfTreeLod2)
{
    // Both lists are emptied before the renderer is asked, so a false return leaves the caller
    // with no trees instead of those from an earlier call.
    m_vxShownTrees.clear();
    po_rvxTrees.clear();
    if (!m_rxModules.GetForestRenderer().GetShownTrees(m_vxShownTrees, po_rfTreeLod2)) {
        return false;
    }
    po_rvxTrees.reserve(m_vxShownTrees.size());
    for (const Vesk::SForestShownTree& krTree : m_vxShownTrees) {
        po_rvxTrees.push_back({krTree.m_vPos, krTree.m_iEntry, krTree.m_iState});
    }
    return true;
}

void CObjRenderEnvWin::AddMiragePoint(const Vec3& p_krvPos, float p_fStrength)
{
    m_rxModules.GetMirage().AddSource(p_krvPos, p_fStrength, 1);
}

void CObjRenderEnvWin::FlushDebris()
{
    m_rxModules.GetDebrisScene().RenderBillboards();
}

// Looks the mode up anew on each call, so a change of mode is seen by the next caller. Null means
// either no application or an application without a mode; callers need not tell the two apart.
CClient* CObjRenderEnvWin::Mode() const
{
    return m_pxApp != nullptr ? m_pxApp->GetMode() : nullptr;
}

Vesk::CDXGDevice* CObjRenderEnvWin::Device() const
{
    return m_pxApp != nullptr ? m_pxApp->GetDevice() : nullptr;
}

float CObjRenderEnvWin::GetViewDepth()
{
    return m_pxApp != nullptr ? m_pxApp->GetViewDepth() : IObjRenderEnv::GetViewDepth();
}

float CObjRenderEnvWin::GetCharacterScale()
{
    return m_pxApp != nullptr ? m_pxApp->GetCharacterScale() : IObjRenderEnv::GetCharacterScale();
}

float CObjRenderEnvWin::GetBuildingScale()
{
    return m_pxApp != nullptr ? m_pxApp->GetBuildingScale() : IObjRenderEnv::GetBuildingScale();
}

TObjCameraFrame CObjRenderEnvWin::GetCameraFrame()
{
    Vesk::CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return IObjRenderEnv::GetCameraFrame();
    }
    const Vesk::CCameraParams& krCamera = pxDevice->GetCamera();
    // The values stand in the order eye, look-at, up, which has to match the order in which
    // TObjCameraFrame takes them.
    return {krCamera.m_vEye, krCamera.m_vLookAt, krCamera.m_vUp};
}

void CObjRenderEnvWin::SetSkipDraw(bool p_bOn)
{
    Vesk::CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    // The current flags are read first so that only the kiSkipDraw bit changes. If that bit were
    // 0x1 and the flags 0x6, switching on would write 0x7 and switching off again 0x6; writing the
    // bare bit would wipe the other flags.
    const uint32_t iFlags = pxDevice->GetSkipFlags();
    pxDevice->SetSkipFlags(p_bOn ? iFlags | Vesk::CDXGDevice::kiSkipDraw : iFlags & ~Vesk::CDXGDevice::kiSkipDraw);
}

Vec3 CObjRenderEnvWin::GetCameraEye()
{
    const Vesk::CDXGDevice* pkDevice = Device();
    return pkDevice != nullptr ? pkDevice->GetCameraView().GetEye() : IObjRenderEnv::GetCameraEye();
}

void CObjRenderEnvWin::RenderScenery()
{
    if (m_pxApp == nullptr) {
        IObjRenderEnv::RenderScenery();
        return;
    }
    CObjMgr& rxMgr = m_pxApp->GetObjMgr();
    // The view wraps the object manager for this one call and is destroyed on return, so it is
    // usable only while Render runs.
    CIdiObjMgrView xView(rxMgr);
    m_pxApp->GetIdiObjMgr().Render(xView, rxMgr.GetObjRenderer());
}

float CObjRenderEnvWin::GetOBoxDistance(const Vesk::COBox& p_krBox)
{
    const Vesk::CDXGDevice* pkDevice = Device();
    return pkDevice != nullptr ? pkDevice->TestOBoxVisible(p_krBox, -1.0f) : IObjRenderEnv::GetOBoxDistance(p_krBox);
}

bool CObjRenderEnvWin::GetCursorRay(Vesk::CRay& po_rxRay)
{
    const Vesk::CDXGDevice* pkDevice = Device();
    if (pkDevice == nullptr) {
        return IObjRenderEnv::GetCursorRay(po_rxRay);
    }
    po_rxRay = pkDevice->GetCursorRay();
    return true;
}

// Returns the address of the view that the device hands out by reference, not a copy, so the
// pointer should be used at once and not kept beyond the device's life.
const Vesk::CCameraView* CObjRenderEnvWin::GetCameraView()
{
    const Vesk::CDXGDevice* pkDevice = Device();
    return pkDevice != nullptr ? &pkDevice->GetCameraView() : IObjRenderEnv::GetCameraView();
}

// The box is reached by address through the current mode, so fetch it again after a change of mode
// instead of keeping the pointer.
const Vesk::CDragBox* CObjRenderEnvWin::GetDragBox()
{
    const CClient* pkMode = Mode();
    return pkMode != nullptr ? &pkMode->GetDragBox() : IObjRenderEnv::GetDragBox();
}

namespace {

// Gives null for a missing mode, a mode without a scape manager and a manager of another type
// alike, since dynamic_cast turns null into null. The terrain queries thus need a single test
// before they use the result.
CScapeMgrCln* ModeScapeMgr(const CClient* p_pkMode)
{
    return p_pkMode != nullptr ? dynamic_cast<CScapeMgrCln*>(p_pkMode->GetScapeMgr()) : nullptr;
}

}  // namespace

bool CObjRenderEnvWin::GetSeaLevel(float& po_rfLevel)
{
    const CScapeMgrCln* pkScape = ModeScapeMgr(Mode());
    if (pkScape == nullptr) {
        return IObjRenderEnv::GetSeaLevel(po_rfLevel);
    }
    po_rfLevel = pkScape->GetSeaLevel();
    return true;
}

float CObjRenderEnvWin::GetWaveSeaLevel(float p_fX, float p_fY, double p_fTime)
{
    CScapeMgrCln* pxScape = ModeScapeMgr(Mode());
    if (pxScape == nullptr) {
        return IObjRenderEnv::GetWaveSeaLevel(p_fX, p_fY, p_fTime);
    }
    return pxScape->GetQuery().GetWaveSeaLevel(p_fX, p_fY, static_cast<float>(p_fTime));
}

bool CObjRenderEnvWin::GetSunDirection(Vec3& po_rvDir)
{
    CSkyMgr* pxSky = m_pxApp != nullptr ? m_pxApp->GetSky() : nullptr;
    if (pxSky == nullptr) {
        return IObjRenderEnv::GetSunDirection(po_rvDir);
    }
    po_rvDir = pxSky->GetSunDirection();
    return true;
}

void CObjRenderEnvWin::DrawDebugLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor)
{
    // The helper can be missing even when the application is there, so its own pointer decides
    // whether the base version is called. The circle and the cone follow the same path.
    Vesk::CDebugHelper* pxHelper = m_pxApp != nullptr ? m_pxApp->FindDebugHelper() : nullptr;
    if (pxHelper == nullptr) {
        IObjRenderEnv::DrawDebugLine(p_krvFrom, p_krvTo, p_dwColor);
        return;
    }
    pxHelper->DrawLine(p_krvFrom, p_krvTo, p_dwColor);
}

void CObjRenderEnvWin::DrawDebugCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_dwColor)
{
    Vesk::CDebugHelper* pxHelper = m_pxApp != nullptr ? m_pxApp->FindDebugHelper() : nullptr;
    if (pxHelper == nullptr) {
        IObjRenderEnv::DrawDebugCircle(p_krvCentre, p_fRadius, p_dwColor);
        return;
    }
    pxHelper->DrawCircle(p_krvCentre, p_fRadius, p_dwColor, 1.0f);
}

void CObjRenderEnvWin::DrawDebugCone(const Vec3& p_krvApex, const Quat& p_krxRot, float p_fAngle, float p_fLength,
                                     uint32_t p_dwColor)
{
    Vesk::CDebugHelper* pxHelper = m_pxApp != nullptr ? m_pxApp->FindDebugHelper() : nullptr;
    if (pxHelper == nullptr) {
        IObjRenderEnv::DrawDebugCone(p_krvApex, p_krxRot, p_fAngle, p_fLength, p_dwColor);
        return;
    }
    pxHelper->DrawCone(p_krvApex, p_krxRot, p_fAngle, p_fLength, p_dwColor);
}

// Searches several passes for the shadow module, because the pass it is registered in is not known
// here, and hands it out through its IScapeShadowMaps interface. GetShadowSetup builds on this
// result.
Vesk::IScapeShadowMaps* CObjRenderEnvWin::GetShadowMaps()
{
    Vesk::CModuleMgr* pxMgr = m_pxApp != nullptr ? m_pxApp->GetModuleMgr() : nullptr;
    Vesk::CModule* pxModule = nullptr;
    // Tries passes -1, 0, 1 and 2 in that order and stops at the first hit: a module found in pass
    // 1 takes three lookups, and pass 2 is not asked. With no module manager the body never runs
    // and pxModule stays null.
    for (int32_t iPass = -1; pxMgr != nullptr && pxModule == nullptr && iPass < 3; ++iPass) {
        pxModule = pxMgr->FindModuleByID(Vesk::CShadowModule::ModuleID(), iPass);
    }
    // A null module and one without the interface both give null here, so a single test sends
    // either case to the base version.
    auto* pxMaps = dynamic_cast<Vesk::IScapeShadowMaps*>(pxModule);
    return pxMaps != nullptr ? pxMaps : IObjRenderEnv::GetShadowMaps();
}

// Copies the shadow state into a plain structure that callers can read without touching the
// module. With no shadow maps the structure goes back as constructed, so m_bExists tells real
// settings from defaults.
TObjShadowSetup CObjRenderEnvWin::GetShadowSetup()
{
    const Vesk::IScapeShadowMaps* pkMaps = GetShadowMaps();
    TObjShadowSetup xSetup;
    if (pkMaps == nullptr) {
        return xSetup;
    }
    const Vesk::TShadowSettings xSettings = pkMaps->GetShadowSettings();
    xSetup.m_bExists = true;
    // The enable state comes from the maps object itself, while the remaining switches come from
    // the settings fetched above.
    xSetup.m_bEnable = pkMaps->IsShadowEnabled();
    xSetup.m_bObjShadowed = xSettings.m_bObjShadowed;
    xSetup.m_bAllObjShadows = xSettings.m_bAllObjShadows;
    xSetup.m_bBigObjShadows = xSettings.m_bBigObjShadows;
    xSetup.m_iComplexity = xSettings.m_iComplexity;
    return xSetup;
}

namespace {

// Pass in which ObjEnvSceneModule looks for its modules; unlike GetShadowMaps, that lookup does
// not go on to other passes.
constexpr int32_t kiObjEnvScenePass = 0;

// Finds a module of type T, which must offer a static ModuleID(). Null covers a missing
// application, manager or module as well as a module of another type, so callers test only the
// result.
template <typename T>
T* ObjEnvSceneModule(const CClientApp* p_pkApp)
{
    Vesk::CModuleMgr* pxMgr = p_pkApp != nullptr ? p_pkApp->GetModuleMgr() : nullptr;
    return pxMgr != nullptr ? dynamic_cast<T*>(pxMgr->FindModuleByID(T::ModuleID(), kiObjEnvScenePass)) : nullptr;
}

// Narrows the mode's selection to CObjSelection; a null mode and a selection of another type both
// give null.
CObjSelection* ObjEnvSelection(CClient* p_pxMode)
{
    return p_pxMode != nullptr ? dynamic_cast<CObjSelection*>(p_pxMode->GetObjSelection()) : nullptr;
}

}  // namespace

float CObjRenderEnvWin::GetMipBias()
{
    Vesk::CDXGDevice* pxDevice = Device();
    uint32_t iBits = 0;
    // The device test has to come first: the || stops there when it is null, so the sampler call
    // never goes through a null pointer. A failed read takes the same way out.
    if (pxDevice == nullptr || pxDevice->GetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, iBits).Failed()) {
        return IObjRenderEnv::GetMipBias();
    }
    float fBias = 0.0f;
    // Direct3D 9 keeps this sampler state as a 32-bit word holding the bits of a float, so the
    // bits are copied and not converted. The word 0xBF000000 reads as -0.5; a numeric cast would
    // give about 3.2 billion.
    std::memcpy(&fBias, &iBits, sizeof(fBias));
    return fBias;
}

// Writes the bias to sampler 0, the one GetMipBias reads, so a caller can fetch the old value, set
// its own and put the old one back.
void CObjRenderEnvWin::SetMipBias(float p_fBias)
{
    Vesk::CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    uint32_t iBits = 0;
    std::memcpy(&iBits, &p_fBias, sizeof(iBits));
    pxDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, iBits);
}

void CObjRenderEnvWin::FlushRenderMgr()
{
    auto* pxRender = dynamic_cast<Vesk::CRenderMgr*>(&m_rxModules.GetObjRenderMgr());
    // The cast lets through only a CRenderMgr, and the state test keeps Flush away from a manager
    // that is not in its started state.
    if (pxRender != nullptr && pxRender->GetState() == Vesk::CModule::kiStarted) {
        pxRender->Flush(false);
    }
}

void CObjRenderEnvWin::SetDefaultMaterial()
{
    if (auto* pxMaterials = ObjEnvSceneModule<Vesk::CMaterialRenderer>(m_pxApp)) {
        pxMaterials->SetMaterialByID(-1, 0, 0);
    }
}

// Tells two failures apart: without a material renderer or colour table the base version answers,
// while a slot outside the table gives opaque white. Slot -1 and slot kiPartyColumns are both
// outside; kiPartyColumns - 1 is the last valid one.
uint32_t CObjRenderEnvWin::GetPlayerColor(int32_t p_iSlot)
{
    const auto* pkMaterials = ObjEnvSceneModule<Vesk::CMaterialRenderer>(m_pxApp);
    const uint32_t* pkTable = pkMaterials != nullptr ? pkMaterials->GetPartyColors() : nullptr;
    if (pkTable == nullptr) {
        return IObjRenderEnv::GetPlayerColor(p_iSlot);
    }
    return p_iSlot >= 0 && p_iSlot < Vesk::kiPartyColumns ? pkTable[p_iSlot] : 0xFFFFFFFFu;
}

int32_t CObjRenderEnvWin::GetColorSlot(int32_t p_iPlayer)
{
    const CClient* pkMode = Mode();
    return pkMode != nullptr ? pkMode->GetPlayerSlots().GetEntry(p_iPlayer) : IObjRenderEnv::GetColorSlot(p_iPlayer);
}

// Switching on turns the hardware lights off and sets material colours with one word replaced;
// switching off hands m_aiMaterial back and turns the lights on again. Calls should be paired, or
// later draws keep the ghost look.
void CObjRenderEnvWin::SetGhostLighting(bool p_bOn, uint32_t p_dwColor)
{
    auto* pxLights = ObjEnvSceneModule<Vesk::CLightRenderer>(m_pxApp);
    if (pxLights == nullptr) {
        IObjRenderEnv::SetGhostLighting(p_bOn, p_dwColor);
        return;
    }
    if (!p_bOn) {
        pxLights->SetMaterialColors(pxLights->m_aiMaterial);
        pxLights->EnableHardwareLights(true);
        return;
    }
    pxLights->EnableHardwareLights(false);
    uint32_t aiWords[5];
    // The colour goes into a local copy, so m_aiMaterial is not written here and still holds the
    // words the switch-off path needs. The copy takes 20 bytes, so m_aiMaterial must hold at least
    // five 32-bit words.
    std::memcpy(aiWords, pxLights->m_aiMaterial, sizeof(aiWords));
    aiWords[3] = p_dwColor;
    pxLights->SetMaterialColors(aiWords);
}

bool CObjRenderEnvWin::IsVirtualDay()
{
    const ZEM::CTimeMgrBase* pkTime = m_pxApp != nullptr ? m_pxApp->GetTimeMgr() : nullptr;
    return pkTime != nullptr ? pkTime->IsVirtualDay() : IObjRenderEnv::IsVirtualDay();
}

uint64_t CObjRenderEnvWin::GetTimeMs()
{
    return static_cast<uint64_t>(GetPerfTimeMs());
}

uint64_t CObjRenderEnvWin::GetSelectionChangeTime()
{
    const CObjSelection* pkSelection = ObjEnvSelection(Mode());
    return pkSelection != nullptr ? pkSelection->GetChangeTime() : IObjRenderEnv::GetSelectionChangeTime();
}

// Asks whether the sequence is playing, so one that is loaded but stopped gives false here, while
// IsCutSceneLoaded can still give true for it in game mode.
bool CObjRenderEnvWin::IsSequenceRunning()
{
    const CClient* pkMode = Mode();
    const CSequence* pkSequence = pkMode != nullptr ? pkMode->GetSequence() : nullptr;
    return pkSequence != nullptr && pkSequence->IsPlaying();
}

bool CObjRenderEnvWin::IsCutSceneLoaded()
{
    const CClient* pkMode = Mode();
    return pkMode != nullptr && pkMode->GetModeKind() == IModeView::kiKindGame && pkMode->GetSequence() != nullptr;
}

bool CObjRenderEnvWin::IsAutoSequence()
{
    return CAutoSeqPlayer::IsRunning();
}

bool CObjRenderEnvWin::IsVideoActive()
{
    return m_pxApp != nullptr && m_pxApp->GetBinkRenderer().IsActive();
}

bool CObjRenderEnvWin::IsVideoCovering()
{
    return m_pxApp != nullptr && m_pxApp->GetBinkRenderer().IsCovering();
}

bool CObjRenderEnvWin::IsInSelection(CClntHndl p_xHandle)
{
    const CObjSelection* pkSelection = ObjEnvSelection(Mode());
    // FindEntry's result counts as an index, so 0 is a hit and only a negative value means the
    // handle is not selected.
    return pkSelection != nullptr ? pkSelection->FindEntry(p_xHandle) >= 0 : IObjRenderEnv::IsInSelection(p_xHandle);
}

bool CObjRenderEnvWin::GetBlockMinHeight(int32_t p_iBlockX, int32_t p_iBlockY, float& po_rfHeight)
{
    CScapeMgrCln* pxScape = ModeScapeMgr(Mode());
    if (pxScape == nullptr) {
        return IObjRenderEnv::GetBlockMinHeight(p_iBlockX, p_iBlockY, po_rfHeight);
    }
    // The terrain would take a column beyond the map's edge from the next row.
    const CScapeQuery& krQuery = pxScape->GetQuery();
    // Valid blocks run from 0 to the size minus one: on a map 64 blocks wide, 63 passes and 64 is
    // refused. A refused block returns false and leaves po_rfHeight as the caller set it.
    if (p_iBlockX < 0 || p_iBlockY < 0 || p_iBlockX >= krQuery.GetWidthInBlocks() ||
        p_iBlockY >= krQuery.GetHeightInBlocks()) {
        return false;
    }
    // The bounds call delivers minimum and maximum together; only the minimum reaches the caller.
    float fMax = 0.0f;
    krQuery.GetBlockBounds(p_iBlockX, p_iBlockY, po_rfHeight, fMax);
    return true;
}

}  // namespace cln
