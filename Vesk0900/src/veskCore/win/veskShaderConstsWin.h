#pragma once
// The device's shader constant cache: attached to the device as a companion,
// it is set up when the device is created, cleared at every BeginScene and
// sends its uploads to the Direct3D device.
#include "veskCore/veskShaderConsts.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

namespace Vesk {

class CDeviceShaderConstants : public IDeviceCompanion, public IShaderConstantSink
{
public:
    CShaderConstantCache& Cache() { return m_xCache; }

    void OnDeviceCreated(CDXGDevice& p_rxDevice) override;
    void OnBeginScene(CDXGDevice& p_rxDevice) override;
    void OnDeviceReleased(CDXGDevice& p_rxDevice) override;

    // Device failures are not the cache's to handle.
    void UploadVertexF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount) override;
    void UploadVertexI(uint32_t p_iStart, const int32_t* p_pkData, uint32_t p_iCount) override;
    void UploadPixelF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount) override;

private:
    IDirect3DDevice9* m_pxD3D = nullptr;
    CShaderConstantCache m_xCache;
};

}  // namespace Vesk
