/*
 * Passes the state cache's calls on to a Direct3D 9 device. Plain integers are cast to the
 * Direct3D enum types without a range check, and the HRESULT goes back unchanged as an int32_t.
 * The setters forward directly, while the getters read through a local DWORD. Nothing is
 * remembered here except the device pointer.
 */
#include "veskCore/win/veskRenderStateWin.h"

#include <d3d9.h>

namespace Vesk {

int32_t CD3D9RenderStateSink::SetRenderState(uint32_t p_iState, uint32_t p_iValue)
{
    if (m_pxDevice == nullptr) {
        return kiStateInvalidCall;
    }
    return m_pxDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(p_iState), p_iValue);
}

int32_t CD3D9RenderStateSink::GetRenderState(uint32_t p_iState, uint32_t& po_riValue)
{
    if (m_pxDevice == nullptr) {
        // The caller's value stays untouched on this path.
        return kiStateInvalidCall;
    }
    // DWORD is unsigned long on Windows, a different type from uint32_t, so the reference cannot
    // be passed directly. Starting from the caller's value keeps it intact if a failing call
    // writes nothing.
    DWORD iValue = po_riValue;
    const HRESULT hResult = m_pxDevice->GetRenderState(static_cast<D3DRENDERSTATETYPE>(p_iState), &iValue);
    po_riValue = iValue;
    return hResult;
}

int32_t CD3D9RenderStateSink::SetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t p_iValue)
{
    if (m_pxDevice == nullptr) {
        return kiStateInvalidCall;
    }
    return m_pxDevice->SetTextureStageState(p_iStage, static_cast<D3DTEXTURESTAGESTATETYPE>(p_iType), p_iValue);
}

int32_t CD3D9RenderStateSink::GetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t& po_riValue)
{
    if (m_pxDevice == nullptr) {
        return kiStateInvalidCall;
    }
    // Seeded like the value in GetRenderState, for the same reason.
    DWORD iValue = po_riValue;
    const HRESULT hResult =
        m_pxDevice->GetTextureStageState(p_iStage, static_cast<D3DTEXTURESTAGESTATETYPE>(p_iType), &iValue);
    po_riValue = iValue;
    return hResult;
}

int32_t CD3D9RenderStateSink::SetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t p_iValue)
{
    if (m_pxDevice == nullptr) {
        return kiStateInvalidCall;
    }
    return m_pxDevice->SetSamplerState(p_iSampler, static_cast<D3DSAMPLERSTATETYPE>(p_iType), p_iValue);
}

int32_t CD3D9RenderStateSink::GetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t& po_riValue)
{
    if (m_pxDevice == nullptr) {
        return kiStateInvalidCall;
    }
    // Seeded again, because the copy back below runs even when the call fails.
    DWORD iValue = po_riValue;
    const HRESULT hResult = m_pxDevice->GetSamplerState(p_iSampler, static_cast<D3DSAMPLERSTATETYPE>(p_iType), &iValue);
    po_riValue = iValue;
    return hResult;
}

}  // namespace Vesk
