#include "clnApp/win/clnObjRenderEnvWin.h"

#include "clnApp/clnClientMode.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "clnObjects/clnSkyMgr.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/veskSelection.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskGfx/landscape/win/veskForestRenderer.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "veskGfx/veskDebrisScene.h"
#include "veskGfx/win/veskEngineModuleSet.h"

namespace cln {

void CObjRenderEnvWin::CollectForestCells()
{
    m_rxModules.GetForestRenderer().CollectVisibleCells();
}

void CObjRenderEnvWin::SetForestLODs(const float (&p_krafBorders)[4], float p_fViewDepth)
{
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

bool CObjRenderEnvWin::GetShadowTrees(std::vector<TObjShadowTree>& po_rvxTrees, float& po_rfTreeLod2)
{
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

void CObjRenderEnvWin::FlushDebris()
{
    m_rxModules.GetDebrisScene().RenderBillboards();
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
    return {krCamera.m_vEye, krCamera.m_vLookAt, krCamera.m_vUp};
}

void CObjRenderEnvWin::SetSkipDraw(bool p_bOn)
{
    Vesk::CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    const uint32_t iFlags = pxDevice->GetSkipFlags();
    pxDevice->SetSkipFlags(p_bOn ? iFlags | Vesk::CDXGDevice::kiSkipDraw : iFlags & ~Vesk::CDXGDevice::kiSkipDraw);
}

Vec3 CObjRenderEnvWin::GetCameraEye()
{
    const Vesk::CDXGDevice* pkDevice = Device();
    return pkDevice != nullptr ? pkDevice->GetCameraView().GetEye() : IObjRenderEnv::GetCameraEye();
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

const Vesk::CCameraView* CObjRenderEnvWin::GetCameraView()
{
    const Vesk::CDXGDevice* pkDevice = Device();
    return pkDevice != nullptr ? &pkDevice->GetCameraView() : IObjRenderEnv::GetCameraView();
}

const Vesk::CDragBox* CObjRenderEnvWin::GetDragBox()
{
    const CClient* pkMode = m_pxApp != nullptr ? m_pxApp->GetMode() : nullptr;
    return pkMode != nullptr ? &pkMode->GetDragBox() : IObjRenderEnv::GetDragBox();
}

namespace {

CScapeMgrCln* ModeScapeMgr(const CClientApp* p_pkApp)
{
    const CClient* pkMode = p_pkApp != nullptr ? p_pkApp->GetMode() : nullptr;
    return pkMode != nullptr ? dynamic_cast<CScapeMgrCln*>(pkMode->GetScapeMgr()) : nullptr;
}

}  // namespace

bool CObjRenderEnvWin::GetSeaLevel(float& po_rfLevel)
{
    const CScapeMgrCln* pkScape = ModeScapeMgr(m_pxApp);
    if (pkScape == nullptr) {
        return IObjRenderEnv::GetSeaLevel(po_rfLevel);
    }
    po_rfLevel = pkScape->GetSeaLevel();
    return true;
}

float CObjRenderEnvWin::GetWaveSeaLevel(float p_fX, float p_fY, double p_fTime)
{
    CScapeMgrCln* pxScape = ModeScapeMgr(m_pxApp);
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

Vesk::IScapeShadowMaps* CObjRenderEnvWin::GetShadowMaps()
{
    Vesk::CModuleMgr* pxMgr = m_pxApp != nullptr ? m_pxApp->GetModuleMgr() : nullptr;
    Vesk::CModule* pxModule = nullptr;
    for (int32_t iPass = -1; pxMgr != nullptr && pxModule == nullptr && iPass < 3; ++iPass) {
        pxModule = pxMgr->FindModuleByID(Vesk::CShadowRenderer::ModuleID(), iPass);
    }
    auto* pxMaps = dynamic_cast<Vesk::IScapeShadowMaps*>(pxModule);
    return pxMaps != nullptr ? pxMaps : IObjRenderEnv::GetShadowMaps();
}

TObjShadowSetup CObjRenderEnvWin::GetShadowSetup()
{
    const Vesk::IScapeShadowMaps* pkMaps = GetShadowMaps();
    TObjShadowSetup xSetup;
    if (pkMaps == nullptr) {
        return xSetup;
    }
    const Vesk::TShadowSettings xSettings = pkMaps->GetShadowSettings();
    xSetup.m_bExists = true;
    xSetup.m_bEnable = pkMaps->IsShadowEnabled();
    xSetup.m_bObjShadowed = xSettings.m_bObjShadowed;
    xSetup.m_bAllObjShadows = xSettings.m_bAllObjShadows;
    xSetup.m_bBigObjShadows = xSettings.m_bBigObjShadows;
    xSetup.m_iComplexity = xSettings.m_iComplexity;
    return xSetup;
}

}  // namespace cln
