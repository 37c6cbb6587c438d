/*
 * Serves the object code's requests by passing them to the part of the application that can
 * answer: mode, device, effects, forest, landscape renderer or minimap. These are looked up again
 * on each call, since several of them may be absent at a given moment. In that case some methods
 * fall back to the base class's version, while others return null or false or do nothing. The few
 * helper objects kept as members are handed out by pointer, so those pointers are valid only as
 * long as this object.
 */
#include "clnApp/win/clnObjAppServices.h"

#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnGameInst.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnGfxMgr.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/win/veskEngineModuleSet.h"
#include "veskGfx/landscape/veskScapeWalk.h"
#include "veskGfx/veskDebrisScene.h"
#include "veskGfx/veskTerrain.h"
#include "veskCore/veskSkyModules.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"

namespace cln {

namespace {

// Gives the landscape query of the current mode, or null when there is no mode or its landscape
// manager is of another type.
const CScapeQuery* ModeScapeQuery(const CClientApp& p_krApp)
{
    const CClient* pkMode = p_krApp.GetMode();
    auto* pxScape = pkMode != nullptr ? dynamic_cast<CScapeMgrCln*>(pkMode->GetScapeMgr()) : nullptr;
    return pxScape != nullptr ? &pxScape->GetQuery() : nullptr;
}

}  // namespace

// The two terrain helpers receive callables, so they follow a change of mode without being told;
// the application must outlive this object. The placement tables start with null descriptions,
// which GetPlaceTables sets before handing them out.
CObjAppServices::CObjAppServices(CClientApp& p_rxApp, CSubscriptionMgr& p_rxSubscriptions)
    : CObjSoundServices(p_rxSubscriptions),
      m_rxApp(p_rxApp),
      m_xPlaceTerrain([&p_rxApp] { return ModeScapeQuery(p_rxApp); }),
      m_xHeights([&p_rxApp] { return ModeScapeQuery(p_rxApp); }),
      m_xPlaceTables(&p_rxApp.GetObjClasses(), nullptr)
{
}

const ZEM::IVisPathHeights* CObjAppServices::GetTerrainHeights()
{
    return m_xHeights.Get();
}

const ZEM::IPlaceForest* CObjAppServices::GetPlaceForest()
{
    Vesk::CModuleMgr* pxMgr = m_rxApp.GetModuleMgr();
    Vesk::CForestMgr& rxForest = m_rxApp.GetForestMgr().GetGrid();
    // The application's forest is used only if the module manager holds that very object under the
    // forest's ID. An unregistered forest, or another one in its place, leads to the base class's
    // answer.
    if (pxMgr == nullptr || pxMgr->FindModuleByID(Vesk::CForestMgr::ModuleID(), -1) != &rxForest) {
        return IObjMgrHost::GetPlaceForest();
    }
    m_xPlaceForest.SetForest(&rxForest);
    return &m_xPlaceForest;
}

bool CObjAppServices::GetShadowSettings(bool& po_rbEnable, int32_t& po_riComplexity)
{
    Vesk::CModuleMgr* pxMgr = m_rxApp.GetModuleMgr();
    Vesk::CModule* pxModule = nullptr;
    // Tries pass -1 first and then the numbered passes until the module is found: with a pass
    // count of 2 it asks for -1, 0 and 1. A null manager ends the loop before the first lookup.
    for (int32_t iPass = -1; pxMgr != nullptr && pxModule == nullptr && iPass < pxMgr->GetPassCount(); ++iPass) {
        pxModule = pxMgr->FindModuleByID(Vesk::CShadowModule::ModuleID(), iPass);
    }
    // Casting a null pointer gives null again, so the one test below covers both a module that was
    // not found and one that has no shadow maps.
    const auto* pkMaps = dynamic_cast<const Vesk::IScapeShadowMaps*>(pxModule);
    if (pkMaps == nullptr) {
        return IObjMgrHost::GetShadowSettings(po_rbEnable, po_riComplexity);
    }
    po_rbEnable = pkMaps->IsShadowEnabled();
    po_riComplexity = pkMaps->GetShadowSettings().m_iComplexity;
    return true;
}

IModeView* CObjAppServices::GetMode()
{
    return m_rxApp.GetMode();
}

bool CObjAppServices::GetRegionAreas(const YStr& p_krName, std::vector<ZEM::CSubRegion>& po_rvxAreas)
{
    CClient* pxMode = m_rxApp.GetMode();
    // Without a mode the result is false and the caller's list is left untouched.
    return pxMode != nullptr && pxMode->GetRegionMgr().GetRegionAreas(p_krName, po_rvxAreas);
}

bool CObjAppServices::SendToServer(const CEvtPointer& p_krMsg)
{
    return m_rxApp.SendToServer(p_krMsg);
}

double CObjAppServices::GetGameTime()
{
    return Vesk::GetGameTimeSec();
}

Vesk::CModuleMgr* CObjAppServices::GetModuleMgr()
{
    return m_rxApp.GetModuleMgr();
}

ZEM::CGfxMgrBase* CObjAppServices::GetGfxMgr()
{
    return &m_rxApp.GetObjMgr().GetGfxMgr();
}

const IObjDescSource* CObjAppServices::GetObjDescs()
{
    // The same object as in GetGfxMgr, seen through another interface. The conversion is left to
    // the compiler because the two pointers need not hold the same address.
    return &m_rxApp.GetObjMgr().GetGfxMgr();
}

void CObjAppServices::GetGfxAdapters(std::vector<SGfxDeviceAdapter>& po_rvxAdapters)
{
    // Entries are appended and the list is not cleared, so a caller reusing a vector must empty it
    // first or adapters appear twice.
    for (const Vesk::CAdapterInfo& krInfo : m_rxApp.GetGraphics().GetAdapters()) {
        SGfxDeviceAdapter xAdapter;
        xAdapter.m_iNumber = krInfo.m_iOrdinal;
        xAdapter.m_bPrimary = krInfo.m_bPrimary;
        // An adapter whose capabilities could not be read is of no use.
        xAdapter.m_bUsable = !krInfo.m_bCapsUnavailable;
        xAdapter.m_sDesc = krInfo.m_sDescription;
        for (const Vesk::CDisplayMode& krMode : krInfo.m_vxModes) {
            xAdapter.m_vxModes.push_back({static_cast<int32_t>(krMode.m_iWidth), static_cast<int32_t>(krMode.m_iHeight),
                                          static_cast<int32_t>(krMode.m_iBitsPerPixel)});
        }
        // Moving avoids copying the mode list; the local adapter is built afresh for the next
        // round.
        po_rvxAdapters.push_back(std::move(xAdapter));
    }
}

const ZEM::IPlaceTables* CObjAppServices::GetPlaceTables()
{
    // The descriptions are set on each call, so the tables do not depend on what an earlier call
    // stored.
    m_xPlaceTables.SetDescs(GetObjDescs());
    return &m_xPlaceTables;
}

YStr CObjAppServices::GetDataRoot()
{
    return m_rxApp.GetDataRoot();
}

bool CObjAppServices::GetLodView(TLodView& po_rxView)
{
    Vesk::CDXGDevice* pxDevice = m_rxApp.GetDevice();
    if (pxDevice == nullptr) {
        return IObjServices::GetLodView(po_rxView);
    }
    const Vesk::CCameraView& krCamera = pxDevice->GetCameraView();
    // The device reports both sizes at once; only the height goes into the view.
    uint32_t iWidth = 0;
    uint32_t iHeight = 0;
    pxDevice->GetRenderTargetSize(iWidth, iHeight);
    po_rxView.m_xView = krCamera.GetView();
    // Element (1, 1) is the vertical scale of a usual perspective matrix: a vertical field of view
    // of 90 degrees gives 1, and a narrower one gives more. Together with the viewport height it
    // relates an object's size to pixels.
    po_rxView.m_fProjScale = krCamera.GetProjection().At(1, 1);
    po_rxView.m_fViewportHeight = static_cast<float>(iHeight);
    po_rxView.m_fViewDepth = m_rxApp.GetViewDepth();
    return true;
}

bool CObjAppServices::IsBoxInViewport(const Vesk::CAABox& p_krBox)
{
    Vesk::CDXGDevice* pxDevice = m_rxApp.GetDevice();
    // Without a device the base class decides, as in GetLodView.
    return pxDevice != nullptr ? pxDevice->IsAABoxInViewport(p_krBox, 0.0f) : IObjServices::IsBoxInViewport(p_krBox);
}

void CObjAppServices::DrawText3D(const char* p_pkText, const Vec3& p_krvPos, uint32_t p_iColour)
{
    if (Vesk::CDebugHelper* pxHelper = m_rxApp.FindDebugHelper()) {
        pxHelper->DrawText3D(p_pkText, p_krvPos, p_iColour, false);
        return;
    }
    IObjServices::DrawText3D(p_pkText, p_krvPos, p_iColour);
}

Vesk::CModule* CObjAppServices::GetRenderMgrModule()
{
    return &m_rxApp.GetEngineModules().GetObjRenderMgr();
}

Vesk::CModule* CObjAppServices::GetObjRendererModule()
{
    return &m_rxApp.GetObjRenderer();
}

bool CObjAppServices::GetTerrainBlocks(int32_t& po_riWidth, int32_t& po_riHeight)
{
    const Vesk::CTerrain& krTerrain = m_rxApp.GetEngineModules().GetTerrain();
    po_riWidth = krTerrain.GetWidthBlocks();
    po_riHeight = krTerrain.GetHeightBlocks();
    return true;
}

bool CObjAppServices::GetShownBlockBoxes(std::vector<Vesk::CAABox>& po_rvBoxes)
{
    // Cleared first, so the result holds the blocks shown now and nothing from an earlier call.
    po_rvBoxes.clear();
    const Vesk::CScapeVisibility& krShown = m_rxApp.GetEngineModules().GetScapeRenderer().GetVisibility();
    for (const Vesk::CVisibleBlock& krBlock : krShown.GetInMap()) {
        // The six floats are two corners of three coordinates each.
        const float* pkBox = krBlock.m_afCullBox;
        po_rvBoxes.emplace_back(Vec3(pkBox[0], pkBox[1], pkBox[2]), Vec3(pkBox[3], pkBox[4], pkBox[5]));
    }
    return true;
}

bool CObjAppServices::GetVisibleBlockRange(YRct& po_rxBlocks)
{
    return BlockRangeOf(m_rxApp.GetEngineModules().GetScapeRenderer().GetVisibility().GetInMap(), po_rxBlocks);
}

int32_t CObjAppServices::LoadDebrisTexture(const char* p_pkName)
{
    return m_rxApp.GetEngineModules().GetDebrisScene().AddBillboardTexture(p_pkName);
}

ZEM::CObjClassMgrBase* CObjAppServices::GetClassMgr()
{
    return &m_rxApp.GetObjClasses();
}

void CObjAppServices::DeleteSeqEntries()
{
    const ISeqMode* pkMode = ISeqHost::Get().GetMode();
    // Either the mode or its sequence may be absent; then there is nothing to drop.
    if (CSequence* pxSequence = pkMode != nullptr ? pkMode->GetSequence() : nullptr) {
        pxSequence->DropEntries();
    }
}

void CObjAppServices::OnNewObj(CObj& p_rxObj, int32_t p_iIndex)
{
    m_rxApp.GetFogWorld().NoteNewObject(p_rxObj, p_iIndex, GetMode());
}

}  // namespace cln

namespace cln {

void CObjAppServices::StartEffect(CObj* p_pxOwner, const ZEM::CEffectInfo& p_krInfo)
{
    // The return keeps an effect from being started twice: the base class's version runs only when
    // there is no effect manager.
    if (CEffectMgr* pxEffects = m_rxApp.GetEffects()) {
        pxEffects->StartEffect(p_pxOwner, p_krInfo);
        return;
    }
    IObjServices::StartEffect(p_pxOwner, p_krInfo);
}

YStr CObjAppServices::GetMaterialEffect(const YStr& p_krWeaponClass, const YStr& p_krMaterial, bool p_bSound)
{
    CEffectMgr* pxEffects = m_rxApp.GetEffects();
    if (pxEffects == nullptr) {
        return IObjServices::GetMaterialEffect(p_krWeaponClass, p_krMaterial, p_bSound);
    }
    CEffectMaterialMgr& rxTable = pxEffects->GetMaterialMgr();
    // The flag chooses between two lookups with the same weapon class and material, one for the
    // sound and one for the graphics effect.
    return p_bSound ? rxTable.GetEffectSFX(p_krWeaponClass, p_krMaterial)
                    : rxTable.GetEffectGFX(p_krWeaponClass, p_krMaterial);
}

void CObjAppServices::PlayMaterialImpact(const YStr& p_krClass, const Vec3& p_krvPos, CObj* p_pxTarget)
{
    if (CEffectMgr* pxEffects = m_rxApp.GetEffects()) {
        // The table takes the target before the position, the reverse of this method's own
        // parameter order.
        pxEffects->GetMaterialMgr().DoEffect(p_krClass, p_pxTarget, p_krvPos);
        return;
    }
    IObjServices::PlayMaterialImpact(p_krClass, p_krvPos, p_pxTarget);
}

int32_t CObjAppServices::GetRelation(int32_t p_iPlayer)
{
    return m_rxApp.GetDiplomacyMgr()->GetMyOpinion(p_iPlayer);
}

CAtmoSoundMgrClient* CObjAppServices::GetAtmoSoundMgr()
{
    CClient* pxMode = m_rxApp.GetMode();
    // The manager is reached through the current mode, so callers should ask again after a mode
    // change and not keep the pointer.
    return pxMode != nullptr ? &pxMode->GetAtmoSoundMgr() : nullptr;
}

void CObjAppServices::ResetFog()
{
    if (Vesk::CFOWMap* pxMap = m_rxApp.GetFogOfWarMap()) {
        pxMap->Reset();
    }
}

CPlayer* CObjAppServices::GetUnitListPlayer()
{
    // Only a game instance has a player to offer; the cast gives null for another kind of mode and
    // for no mode at all.
    auto* pxGame = dynamic_cast<CGameInst*>(m_rxApp.GetMode());
    return pxGame != nullptr ? &pxGame->GetPlayer() : nullptr;
}

void CObjAppServices::MinimapAdd(CClntHndl p_xHandle)
{
    // Without a minimap the call is dropped and not stored, so an object reported too early is not
    // added later from here. Removing and clearing work the same way.
    if (CMiniMap* pxMiniMap = m_rxApp.GetUIMgr().GetMiniMap()) {
        pxMiniMap->AddObject(p_xHandle);
    }
}

void CObjAppServices::MinimapRemove(CClntHndl p_xHandle)
{
    if (CMiniMap* pxMiniMap = m_rxApp.GetUIMgr().GetMiniMap()) {
        pxMiniMap->RemoveObject(p_xHandle);
    }
}

void CObjAppServices::MinimapClear()
{
    if (CMiniMap* pxMiniMap = m_rxApp.GetUIMgr().GetMiniMap()) {
        pxMiniMap->RemoveAllObjects();
    }
}

}  // namespace cln
