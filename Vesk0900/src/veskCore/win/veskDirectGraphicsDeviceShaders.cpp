// CDXGDevice: shader objects, shader binding and shader constants.
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskShader.h"
#include "veskCore/win/veskShaderConstsWin.h"

namespace Vesk {

CDXGVertexShader* CDXGDevice::CreateVertexShaderObject()
{
    return new CDXGVertexShader(this);
}

CDXGPixelShader* CDXGDevice::CreatePixelShaderObject()
{
    return new CDXGPixelShader(this);
}

// A null shader goes to ClearVertexShader, and the shader that is already current returns early,
// so the device is called only on a change. The pointer is stored before the device test, so the
// choice is remembered even while there is no device.
void CDXGDevice::SetVertexShader(CDXGVertexShader* p_pxShader)
{
    if (p_pxShader == nullptr) {
        ClearVertexShader();
        return;
    }
    if (p_pxShader == m_pxCurrentVS) {
        return;
    }
    m_pxCurrentVS = p_pxShader;
    if (m_pxDevice == nullptr) {
        return;
    }
    // Software processing is turned on here and off in ClearVertexShader under the same condition.
    // The two tests have to stay alike, or the mode would outlast the shader.
    if (m_xChoice.SwitchesProcessingForShaders()) {
        m_pxDevice->SetSoftwareVertexProcessing(TRUE);
    }
    Check(m_pxDevice->SetVertexShader(p_pxShader->GetD3DShader()), __LINE__);
}

void CDXGDevice::ClearVertexShader()
{
    if (m_pxCurrentVS == nullptr) {
        return;
    }
    m_pxCurrentVS = nullptr;
    if (m_pxDevice == nullptr) {
        return;
    }
    if (m_xChoice.SwitchesProcessingForShaders()) {
        m_pxDevice->SetSoftwareVertexProcessing(FALSE);
    }
    Check(m_pxDevice->SetVertexShader(nullptr), __LINE__);
    // The fixed-function format, once one is known.
    if (m_iCurrentFVF != 0xFFFFFFFFu) {
        // The value 0xFFFFFFFF marks that no format is known yet, and it must not reach SetFVF.
        Check(m_pxDevice->SetFVF(m_iCurrentFVF), __LINE__);
    }
}

void CDXGDevice::SetPixelShader(CDXGPixelShader* p_pxShader)
{
    // Null unbinds on the device too, or the last shader would stay active.
    if (p_pxShader == nullptr) {
        ClearPixelShader();
        return;
    }
    if (p_pxShader == m_pxCurrentPS) {
        return;
    }
    m_pxCurrentPS = p_pxShader;
    // With pixel shaders off in m_xChoice the device is left alone, but m_pxCurrentPS is still
    // set, so FlushShaderConstants counts a pixel shader as current.
    if (m_pxDevice != nullptr && m_xChoice.m_bPixelShaders) {
        Check(m_pxDevice->SetPixelShader(p_pxShader->GetD3DShader()), __LINE__);
    }
}

void CDXGDevice::ClearPixelShader()
{
    if (m_pxCurrentPS == nullptr) {
        return;
    }
    m_pxCurrentPS = nullptr;
    if (m_pxDevice != nullptr && m_xChoice.m_bPixelShaders) {
        Check(m_pxDevice->SetPixelShader(nullptr), __LINE__);
    }
}

CShaderConstantCache& CDXGDevice::GetShaderConstants()
{
    return m_pxShaderConsts->Cache();
}

// A range outside the registers is refused: it would write past them.
CDXResult CDXGDevice::SetVertexShaderConstantF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount)
{
    return CDXResult(GetShaderConstants().SetVertexF(p_iStart, p_pkData, p_iCount) ? D3D_OK : D3DERR_INVALIDCALL);
}

CDXResult CDXGDevice::SetVertexShaderConstantI(uint32_t p_iStart, const int32_t* p_pkData, uint32_t p_iCount)
{
    return CDXResult(GetShaderConstants().SetVertexI(p_iStart, p_pkData, p_iCount) ? D3D_OK : D3DERR_INVALIDCALL);
}

CDXResult CDXGDevice::SetPixelShaderConstantF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount)
{
    return CDXResult(GetShaderConstants().SetPixelF(p_iStart, p_pkData, p_iCount) ? D3D_OK : D3DERR_INVALIDCALL);
}

// The two flags are taken from the current shader pointers at the moment of the call, so the
// shaders have to be chosen before the flush. The constant setters above write to the same cache
// that is flushed here.
void CDXGDevice::FlushShaderConstants()
{
    GetShaderConstants().Flush(m_pxCurrentVS != nullptr, m_pxCurrentPS != nullptr);
}

}  // namespace Vesk
