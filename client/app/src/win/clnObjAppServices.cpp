#include "clnApp/win/clnObjAppServices.h"

#include "veskCore/veskClock.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "clnApp/win/clnClientApp.h"

namespace cln {

IModeView* CObjAppServices::GetMode()
{
    return m_rxApp.GetMode();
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
    uint32_t iWidth = 0;
    uint32_t iHeight = 0;
    pxDevice->GetRenderTargetSize(iWidth, iHeight);
    po_rxView.m_xView = krCamera.GetView();
    po_rxView.m_fProjScale = krCamera.GetProjection().At(1, 1);
    po_rxView.m_fViewportHeight = static_cast<float>(iHeight);
    po_rxView.m_fViewDepth = m_rxApp.GetViewDepth();
    return true;
}

bool CObjAppServices::IsBoxInViewport(const Vesk::CAABox& p_krBox)
{
    Vesk::CDXGDevice* pxDevice = m_rxApp.GetDevice();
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

}  // namespace cln
