#pragma once
// The light renderer's link to the Direct3D device: fixed-function lights,
// the material, fog states through the state cache, and sphere visibility.
#include "veskCore/veskLightRenderer.h"

namespace Vesk {

class CDXGDevice;

class CLightDeviceDX : public ILightDevice
{
public:
    explicit CLightDeviceDX(CDXGDevice* p_pxDevice) : m_pxDevice(p_pxDevice) {}

    void SetFogState(int32_t p_iState, uint32_t p_iValue) override;
    bool HasRangeFog() const override;
    float TestSphereVisible(const Vec3& p_krvPos, float p_fRadius, float p_fFar) override;
    int32_t GetMaxLights() const override;
    void SetLight(int32_t p_iIndex, const CLightDesc& p_krLight) override;
    void LightEnable(int32_t p_iIndex, bool p_bEnable) override;
    void SetMaterial(const uint32_t p_aiColors[4], float p_fPower) override;
    float GetFarPlane() const override;

private:
    CDXGDevice* m_pxDevice;
};

}  // namespace Vesk
