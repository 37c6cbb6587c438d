/*
 * Connects one shader constant cache to a Direct3D 9 device. Creation gives the cache the device's
 * limits and this object as its sink, and each BeginScene resets it. What the cache sends comes
 * back through the Upload methods, which pass it to the device and drop it while there is none.
 */
#include "veskCore/win/veskShaderConstsWin.h"

namespace Vesk {

void CDeviceShaderConstants::OnDeviceCreated(CDXGDevice& p_rxDevice)
{
    m_pxD3D = p_rxDevice.GetD3DDevice();
    CShaderDeviceCaps xCaps;
    xCaps.m_iVertexShaderVersion = p_rxDevice.GetVertexShaderVersion();
    xCaps.m_iPixelShaderVersion = p_rxDevice.GetPixelShaderVersion();
    xCaps.m_bPixelShaders = p_rxDevice.HasPixelShaders();
    xCaps.m_iMaxVertexShaderConsts = p_rxDevice.GetMaxVertexShaderConsts();
    // The device pointer is set first, so an upload made during Init would already reach the
    // device.
    m_xCache.Init(xCaps, this);
}

void CDeviceShaderConstants::OnBeginScene(CDXGDevice&)
{
    m_xCache.Reset();
}

void CDeviceShaderConstants::OnDeviceReleased(CDXGDevice&)
{
    m_pxD3D = nullptr;
    m_xCache.Init(CShaderDeviceCaps(), nullptr);
}

void CDeviceShaderConstants::UploadVertexF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount)
{
    if (m_pxD3D != nullptr) {
        // Start and count are in registers of four floats: a count of 2 reads 8 floats.
        m_pxD3D->SetVertexShaderConstantF(p_iStart, p_pkData, p_iCount);
    }
}

void CDeviceShaderConstants::UploadVertexI(uint32_t p_iStart, const int32_t* p_pkData, uint32_t p_iCount)
{
    if (m_pxD3D != nullptr) {
        m_pxD3D->SetVertexShaderConstantI(p_iStart, reinterpret_cast<const int*>(p_pkData), p_iCount);
    }
}

void CDeviceShaderConstants::UploadPixelF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount)
{
    if (m_pxD3D != nullptr) {
        m_pxD3D->SetPixelShaderConstantF(p_iStart, p_pkData, p_iCount);
    }
}

}  // namespace Vesk
