#include "clnApp/win/clnObjRenderEnvWin.h"

#include "clnApp/clnClientMode.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "veskCore/veskSelection.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskGfx/landscape/win/veskForestRenderer.h"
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

}  // namespace cln
