/*
 * Answers the info overlay's questions about terrain, camera and screen from the running
 * application. The mode and the device are fetched anew on each call and either may be null.
 * Queries that need them then return zero or false.
 */
#include "clnApp/win/clnInfoOverlayAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <cmath>

namespace cln {

// The base takes a callable instead of a mode pointer, so it gets the mode that is current when it
// asks. The application must outlive this object.
CInfoOverlayAppHost::CInfoOverlayAppHost(CClientApp& p_rxApp)
    : CInfoOverlayModeHost([&p_rxApp] { return p_rxApp.GetMode(); }), m_rxApp(p_rxApp)
{
}

uint32_t CInfoOverlayAppHost::GetTickCount()
{
    // The leading :: selects the Windows function; without it the method would call itself without
    // end.
    return ::GetTickCount();
}

float CInfoOverlayAppHost::GetTerrainHeight(float p_fX, float p_fY)
{
    const CClient* pkMode = m_rxApp.GetMode();
    const auto* pkScape = pkMode != nullptr ? dynamic_cast<const CScapeMgrCln*>(pkMode->GetScapeMgr()) : nullptr;
    // The width is tested before the height is read, so a landscape with no map gives 0.
    return pkScape != nullptr && pkScape->GetWidth() > 0 ? pkScape->GetHeight(p_fX, p_fY) : 0.0f;
}

Vec3 CInfoOverlayAppHost::GetCameraPos()
{
    return m_rxApp.GetCamera().m_vEye;
}

float CInfoOverlayAppHost::TestSphereVisible(const Vec3& p_krvCentre, float p_fRadius, float p_fMaxDist)
{
    const Vesk::CDXGDevice* pkDevice = m_rxApp.GetDevice();
    return pkDevice != nullptr ? pkDevice->TestSphereVisible(p_krvCentre, p_fRadius, p_fMaxDist) : 0.0f;
}

bool CInfoOverlayAppHost::Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY, float& po_rfDepth)
{
    const Vesk::CDXGDevice* pkDevice = m_rxApp.GetDevice();
    if (pkDevice == nullptr) {
        return false;
    }
    const Vec3 vScreen = pkDevice->ProjectPoint(p_krvPos);
    if (!std::isfinite(vScreen.x) || !std::isfinite(vScreen.y) || !std::isfinite(vScreen.z)) {
        return false;
    }
    // The outputs are written only on success; on false the caller's values stay as they were.
    po_rfX = vScreen.x;
    po_rfY = vScreen.y;
    po_rfDepth = vScreen.z;
    return true;
}

void CInfoOverlayAppHost::GetBackBufferSize(int32_t& po_riWidth, int32_t& po_riHeight)
{
    Vesk::CDXGDevice* pxDevice = m_rxApp.GetDevice();
    po_riWidth = pxDevice != nullptr ? static_cast<int32_t>(pxDevice->GetPresentParams().BackBufferWidth) : 0;
    po_riHeight = pxDevice != nullptr ? static_cast<int32_t>(pxDevice->GetPresentParams().BackBufferHeight) : 0;
}

}  // namespace cln
