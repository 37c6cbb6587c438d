#pragma once
// The object info overlay's host in the application: the mode's answers
// from the base, the view's from the application camera, the device and
// the mode's terrain.
#include "clnApp/clnInfoOverlayApp.h"

class CClientApp;

namespace cln {

class CInfoOverlayAppHost : public CInfoOverlayModeHost
{
public:
    explicit CInfoOverlayAppHost(CClientApp& p_rxApp);

    uint32_t GetTickCount() override;
    // 0 without a loaded map.
    float GetTerrainHeight(float p_fX, float p_fY) override;
    Vec3 GetCameraPos() override;
    // 0 (not in view) and no projection without a device.
    float TestSphereVisible(const Vec3& p_krvCentre, float p_fRadius, float p_fMaxDist) override;
    bool Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY, float& po_rfDepth) override;
    void GetBackBufferSize(int32_t& po_riWidth, int32_t& po_riHeight) override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
