// The device wrapper's state, light, render-target, window and gamma calls.
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "veskCore/veskConfig.h"
#include "veskCore/win/veskDirectGraphics.h"

#include "yem/yConfig.h"

namespace Vesk {

namespace {

// The cast keeps the sign, so a failed HRESULT, which has its top bit set, stays negative.
int32_t StateCode(HRESULT p_hResult)
{
    return static_cast<int32_t>(p_hResult);
}

// Built at the call, so that the refused call is logged as it happens.
CDXResult NoDevice()
{
    return CDXResult(StateCode(D3DERR_INVALIDCALL));
}

}  // namespace

// The state goes to the m_xStates cache, not straight to m_pxDevice. Code in this class that sets
// a render state on the device directly has to call ForgetRenderStates afterwards.
CDXResult CDXGDevice::SetRenderState(uint32_t p_iState, uint32_t p_iValue)
{
    return m_xStates.SetRenderState(p_iState, p_iValue);
}

CDXResult CDXGDevice::SetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t p_iValue)
{
    return m_xStates.SetTextureStageState(p_iStage, p_iType, p_iValue);
}

CDXResult CDXGDevice::SetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t p_iValue)
{
    return m_xStates.SetSamplerState(p_iSampler, p_iType, p_iValue);
}

CDXResult CDXGDevice::GetRenderState(uint32_t p_iState, uint32_t& po_riValue)
{
    return m_xStates.GetRenderState(p_iState, po_riValue);
}

CDXResult CDXGDevice::GetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t& po_riValue)
{
    return m_xStates.GetTextureStageState(p_iStage, p_iType, po_riValue);
}

CDXResult CDXGDevice::GetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t& po_riValue)
{
    return m_xStates.GetSamplerState(p_iSampler, p_iType, po_riValue);
}

void CDXGDevice::ClearTexture(uint32_t p_iStage)
{
    // While kiSkipSetTexture is set the bound texture also stays recorded, so a later call without
    // the flag still finds it and clears it.
    if ((m_iSkipFlags & kiSkipSetTexture) != 0 || m_xStates.GetBoundTexture(p_iStage) == nullptr) {
        return;
    }
    // The record is cleared even without a device, so a second call for the same stage returns
    // early.
    m_xStates.SetBoundTexture(p_iStage, nullptr);
    if (m_pxDevice != nullptr) {
        Check(m_pxDevice->SetTexture(p_iStage, nullptr), __LINE__);
    }
}

CDXResult CDXGDevice::SetMaterial(const D3DMATERIAL9& p_krMaterial)
{
    return m_pxDevice != nullptr ? CDXResult(StateCode(m_pxDevice->SetMaterial(&p_krMaterial))) : NoDevice();
}

// Without a device the result is D3DERR_INVALIDCALL and po_rxMaterial is not written, so callers
// have to test the result before they read it. GetLight behaves the same way.
CDXResult CDXGDevice::GetMaterial(D3DMATERIAL9& po_rxMaterial)
{
    return m_pxDevice != nullptr ? CDXResult(StateCode(m_pxDevice->GetMaterial(&po_rxMaterial))) : NoDevice();
}

CDXResult CDXGDevice::SetLight(uint32_t p_iIndex, const D3DLIGHT9& p_krLight)
{
    return m_pxDevice != nullptr ? CDXResult(StateCode(m_pxDevice->SetLight(p_iIndex, &p_krLight))) : NoDevice();
}

CDXResult CDXGDevice::LightEnable(uint32_t p_iIndex, bool p_bEnable)
{
    return m_pxDevice != nullptr ? CDXResult(StateCode(m_pxDevice->LightEnable(p_iIndex, p_bEnable ? TRUE : FALSE)))
                                 : NoDevice();
}

CDXResult CDXGDevice::GetLight(uint32_t p_iIndex, D3DLIGHT9& po_rxLight)
{
    return m_pxDevice != nullptr ? CDXResult(StateCode(m_pxDevice->GetLight(p_iIndex, &po_rxLight))) : NoDevice();
}

CDXResult CDXGDevice::GetLightEnable(uint32_t p_iIndex, bool& po_rbEnabled)
{
    if (m_pxDevice == nullptr) {
        return NoDevice();
    }
    // The flag starts as FALSE, so a call that fails without writing it reports the light as off.
    // Any nonzero BOOL counts as on.
    BOOL bEnabled = FALSE;
    const CDXResult xResult(StateCode(m_pxDevice->GetLightEnable(p_iIndex, &bEnabled)));
    po_rbEnabled = bEnabled != FALSE;
    return xResult;
}

// Direct sets bypass the cache; forgetting the entries keeps a later
// cached set of the old value from being dropped as redundant.
void CDXGDevice::ForgetRenderStates(std::initializer_list<uint32_t> p_xStates)
{
    for (const uint32_t iState : p_xStates) {
        m_xStates.Forget(CRenderStateCache::RenderStateIndex(iState));
    }
}

// Both masks are written past the state cache, so both entries have to be forgotten, or a later
// SetRenderState could be dropped against an outdated value.
void CDXGDevice::SetStencilMasks(uint32_t p_iRead, uint32_t p_iWrite)
{
    if (m_pxDevice != nullptr) {
        m_pxDevice->SetRenderState(D3DRS_STENCILMASK, p_iRead);
        m_pxDevice->SetRenderState(D3DRS_STENCILWRITEMASK, p_iWrite);
        ForgetRenderStates({D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK});
    }
}

// Reads the device itself and not the cache, so it sees what SetStencilMasks wrote. Without a
// device both outputs keep the values the caller put in them.
void CDXGDevice::GetStencilMasks(uint32_t& po_riRead, uint32_t& po_riWrite)
{
    if (m_pxDevice != nullptr) {
        // Direct3D writes through DWORD pointers, and DWORD is a different type from uint32_t on
        // Windows, hence the locals.
        DWORD iRead = 0;
        DWORD iWrite = 0;
        m_pxDevice->GetRenderState(D3DRS_STENCILMASK, &iRead);
        m_pxDevice->GetRenderState(D3DRS_STENCILWRITEMASK, &iWrite);
        po_riRead = iRead;
        po_riWrite = iWrite;
    }
}

void CDXGDevice::SetClipPlane0(const float (&p_krPlane)[4])
{
    if (m_pxDevice != nullptr) {
        m_pxDevice->SetClipPlane(0, p_krPlane);
        // This state is a bit mask with one bit for each plane, so 1 enables plane 0 and switches
        // the other planes off.
        m_pxDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
        ForgetRenderStates({D3DRS_CLIPPLANEENABLE});
    }
}

void CDXGDevice::DisableClipPlanes()
{
    if (m_pxDevice != nullptr) {
        // Zero clears the whole mask, so planes enabled elsewhere go off too. The plane equations
        // on the device are not touched.
        m_pxDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        ForgetRenderStates({D3DRS_CLIPPLANEENABLE});
    }
}

// Saves the current colour and depth surfaces before it binds the new ones. With a device, each
// call adds one stack entry whatever surfaces are passed, so each needs one PopRenderTarget, and
// nested pushes unwind in reverse order.
void CDXGDevice::PushRenderTargetSurfaces(IDirect3DSurface9* p_pxColour, IDirect3DSurface9* p_pxDepth)
{
    if (m_pxDevice == nullptr) {
        return;
    }
    CTargetPair xPushed = {nullptr, nullptr};
    // Both getters add a reference to the surface they return. The stack entry owns these
    // references until PopRenderTarget releases them, and a surface that is not there leaves its
    // pointer null.
    m_pxDevice->GetRenderTarget(0, &xPushed.m_pxColour);
    m_pxDevice->GetDepthStencilSurface(&xPushed.m_pxDepth);
    m_vxTargetStack.AddEntry(xPushed);
    if (p_pxColour == nullptr) {
        m_pxDevice->SetDepthStencilSurface(nullptr);
        Check(m_pxDevice->SetRenderTarget(0, nullptr), __LINE__);
        return;
    }
    Check(m_pxDevice->SetRenderTarget(0, p_pxColour), __LINE__);
    // A null depth surface leaves the previous one bound, so that one has to suit the new colour
    // target.
    if (p_pxDepth != nullptr) {
        Check(m_pxDevice->SetDepthStencilSurface(p_pxDepth), __LINE__);
    }
}

void CDXGDevice::PopRenderTarget()
{
    const int32_t iCount = m_vxTargetStack.NumEntries();
    // A pop without a matching push does nothing.
    if (iCount == 0) {
        return;
    }
    // The pair is copied out because the entry is gone after RemoveLastEntries.
    CTargetPair xTop = m_vxTargetStack[iCount - 1];
    m_vxTargetStack.RemoveLastEntries(1);
    if (m_pxDevice != nullptr) {
        m_pxDevice->SetDepthStencilSurface(xTop.m_pxDepth);
        Check(m_pxDevice->SetRenderTarget(0, xTop.m_pxColour), __LINE__);
    }
    // The references taken by the push are dropped only after the surfaces are bound again, when
    // the device holds its own. They are dropped without a device as well, or they would leak.
    if (xTop.m_pxColour != nullptr) {
        xTop.m_pxColour->Release();
    }
    if (xTop.m_pxDepth != nullptr) {
        xTop.m_pxDepth->Release();
    }
}

void CDXGDevice::ToggleFullScreen()
{
    // bWindowed is the mode being switched to, the opposite of the present one.
    const bool bWindowed = m_xParams.Windowed == FALSE;
    m_xParams.Windowed = bWindowed ? TRUE : FALSE;
    // For a windowed device a size of zero makes Direct3D take the back buffer size from the
    // window's client area. Full screen needs the explicit size.
    m_xParams.BackBufferWidth = bWindowed ? 0 : m_iFullScreenWidth;
    m_xParams.BackBufferHeight = bWindowed ? 0 : m_iFullScreenHeight;
    if (m_hWnd != nullptr) {
        SetWindowLongPtrA(m_hWnd, GWL_STYLE,
                          bWindowed ? (WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)
                                    : (WS_POPUPWINDOW | WS_VISIBLE));
    }
    if (YConfig* pxConfig = CVeskConfig::GetConfig()) {
        pxConfig->SetB("ScreenMode/FullScreen", !bWindowed);
    }
    CModuleMgr* pxMgr = m_pxOwner != nullptr ? m_pxOwner->GetMgr() : nullptr;
    // The reset is asked for last, once the present parameters, the window style and the stored
    // setting all agree on the new mode.
    if (pxMgr != nullptr) {
        pxMgr->ResetDevice();
    }
}

// Works only in windowed mode with a known adapter and window. The result is true only when
// SetWindowPos was called.
bool CDXGDevice::FitWindowToMonitor(HWND p_hWnd)
{
    const CAdapterInfo* pkAdapter = Adapter();
    if (m_xParams.Windowed == FALSE || pkAdapter == nullptr || p_hWnd == nullptr) {
        return false;
    }
    RECT xRect;
    if (!GetWindowRect(p_hWnd, &xRect)) {
        return false;
    }
    CScreenRect xWindow{xRect.left, xRect.top, xRect.right, xRect.bottom};
    const CScreenRect xMonitor{pkAdapter->m_iMonitorLeft, pkAdapter->m_iMonitorTop, pkAdapter->m_iMonitorRight,
                               pkAdapter->m_iMonitorBottom};
    // xWindow is passed in to be adjusted, and its edges are used for the move below. False means
    // that the window stays where it is.
    if (!FitRectToMonitor(xWindow, xMonitor)) {
        return false;
    }
    // The rectangle holds edges while SetWindowPos wants a size: left 100 and right 900 give a
    // width of 800.
    SetWindowPos(p_hWnd, nullptr, xWindow.m_iLeft, xWindow.m_iTop, xWindow.m_iRight - xWindow.m_iLeft,
                 xWindow.m_iBottom - xWindow.m_iTop, SWP_NOZORDER | SWP_NOSENDCHANGING | SWP_DEFERERASE);
    return true;
}

void CDXGDevice::SetGamma(float p_fGamma)
{
    if (p_fGamma == m_fGamma) {
        return;
    }
    // The clamped value is stored even when ApplyGammaRamp has nothing to do, so a later call to
    // it uses the latest setting.
    m_fGamma = ClampGamma(p_fGamma);
    ApplyGammaRamp();
}

void CDXGDevice::ApplyGammaRamp()
{
    if (!m_bFullScreenGamma || m_pxDevice == nullptr) {
        return;
    }
    // D3DGAMMARAMP has 256 entries for each colour, so kiGammaRampSize must not exceed that.
    uint16_t viRamp[kiGammaRampSize];
    BuildGammaRamp(m_fGamma, viRamp);
    D3DGAMMARAMP xRamp;
    for (int32_t i = 0; i < kiGammaRampSize; ++i) {
        // All three colours get the same curve, so the ramp changes brightness without tinting the
        // picture.
        xRamp.red[i] = xRamp.green[i] = xRamp.blue[i] = viRamp[i];
    }
    m_pxDevice->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &xRamp);
}

}  // namespace Vesk
