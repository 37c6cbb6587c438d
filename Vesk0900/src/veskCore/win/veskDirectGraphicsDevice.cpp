/*
 * Takes a Direct3D 9 device through its life. Create turns adapter data, configuration and the
 * requested mode into presentation parameters, tries depth formats until a device comes up, then
 * tells the attached companions. A frame runs from BeginScene through EndScene to Present; the
 * first and last of these drop the remembered shaders, so callers bind them again for each scene.
 * The wrapped calls leave their results in m_xLastResult, which IsDeviceLost reads, and Reset
 * revives a lost device with the stored parameters. The state cache sends through m_xSink, so it
 * is invalidated or detached when its device changes.
 */
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskConfig.h"
#include "veskCore/win/veskD3DXLoader.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskShaderConstsWin.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace Vesk {

// The chosen back buffer and depth formats are kept as plain integers and cast straight to
// D3DFORMAT. A constant that differed from Direct3D's would silently request another format, so
// the build stops instead.
static_assert(D3DFMT_A8R8G8B8 == D3DValue::kiFmtA8R8G8B8 && D3DFMT_X8R8G8B8 == D3DValue::kiFmtX8R8G8B8 &&
                  D3DFMT_R5G6B5 == D3DValue::kiFmtR5G6B5 && D3DFMT_A2R10G10B10 == D3DValue::kiFmtA2R10G10B10 &&
                  D3DFMT_A4L4 == D3DValue::kiFmtA4L4 && D3DFMT_G16R16 == D3DValue::kiFmtG16R16,
              "colour formats match Direct3D");
static_assert(D3DFMT_D24S8 == D3DValue::kiFmtD24S8 && D3DFMT_D15S1 == D3DValue::kiFmtD15S1 &&
                  D3DFMT_D16 == D3DValue::kiFmtD16,
              "depth formats match Direct3D");
// These flags go to CreateDevice unconverted, as m_xChoice.m_iBehaviorFlags.
static_assert(D3DCREATE_FPU_PRESERVE == D3DValue::kiCreateFpuPreserve &&
                  D3DCREATE_PUREDEVICE == D3DValue::kiCreatePureDevice &&
                  D3DCREATE_SOFTWARE_VERTEXPROCESSING == D3DValue::kiCreateSoftwareVP &&
                  D3DCREATE_HARDWARE_VERTEXPROCESSING == D3DValue::kiCreateHardwareVP &&
                  D3DCREATE_MIXED_VERTEXPROCESSING == D3DValue::kiCreateMixedVP &&
                  D3DCREATE_DISABLE_DRIVER_MANAGEMENT == D3DValue::kiCreateDisableDriverManagement,
              "behaviour flags match Direct3D");
static_assert(D3DSWAPEFFECT_DISCARD == D3DValue::kiSwapDiscard && D3DSWAPEFFECT_FLIP == D3DValue::kiSwapFlip &&
                  D3DSWAPEFFECT_COPY == D3DValue::kiSwapCopy && D3DPRESENT_INTERVAL_ONE == D3DValue::kiIntervalOne &&
                  D3DPRESENT_INTERVAL_IMMEDIATE == D3DValue::kiIntervalImmediate,
              "swap effects and intervals match Direct3D");

namespace {

constexpr const char* kpkDeviceLogChannel = "VeskGfx.DXGDevice";

// With no sizing border and no maximise box, the user cannot drag the window away from the size of
// the back buffer.
constexpr DWORD kiWindowedStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kiFullScreenStyle = WS_POPUPWINDOW | WS_VISIBLE;

D3DMATRIX Identity()
{
    D3DMATRIX xMatrix = {};
    xMatrix._11 = xMatrix._22 = xMatrix._33 = xMatrix._44 = 1.0f;
    return xMatrix;
}

// HRESULT is a 32-bit long on Windows, so the cast keeps the whole code and failures stay
// negative.
int32_t Code(HRESULT p_hResult)
{
    return static_cast<int32_t>(p_hResult);
}

// Takes the pointer by reference so that it can be nulled: a second call on the same pointer does
// nothing, and null is accepted.
template <class T>
void Release(T*& p_rpxObject)
{
    if (p_rpxObject != nullptr) {
        p_rpxObject->Release();
        p_rpxObject = nullptr;
    }
}

}  // namespace

// Visits the companions in list order, starting with the shader constants that the constructor
// adds. A callback must not add or remove companions, since that would change the list under this
// loop.
template <class FUNC>
void CDXGDevice::ForEachCompanion(FUNC p_xFunc)
{
    for (IDeviceCompanion* pxCompanion : m_vpxCompanions) {
        p_xFunc(*pxCompanion);
    }
}

// The defaults are empty, so a companion overrides just the turning points it cares about.
void IDeviceCompanion::OnDeviceCreated(CDXGDevice&) {}
void IDeviceCompanion::OnBeginScene(CDXGDevice&) {}
void IDeviceCompanion::OnPresent(CDXGDevice&) {}
void IDeviceCompanion::OnReset(CDXGDevice&) {}
void IDeviceCompanion::OnDeviceReleased(CDXGDevice&) {}

// Makes no device yet: m_pxDevice stays null until Create. m_xSink is declared before m_xStates,
// so the sink already exists when the cache receives its address.
CDXGDevice::CDXGDevice(CDirectGraphics* p_pxOwner, int32_t p_iAdapter)
    : m_xFrameRate(CClock::GetTimeMsInt()),
      m_pxOwner(p_pxOwner),
      m_iAdapter(p_iAdapter),
      m_xSink(),
      m_xStates(&m_xSink),
      m_pxShaderConsts(new CDeviceShaderConstants())
{
    AddCompanion(m_pxShaderConsts);
    std::memset(m_vxTransforms, 0, sizeof(m_vxTransforms));
    // Slots 0 to 31 start as identity, which covers view (2) and projection (3). The higher slots,
    // with the world matrices from 256 on, hold zeros until SetTransform fills them.
    for (int32_t i = 0; i < 32; ++i) {
        m_vxTransforms[i] = Identity();
    }
}

CDXGDevice::~CDXGDevice()
{
    // The device goes first, because the shader constants are still attached and must get their
    // OnDeviceReleased call before they are detached and deleted.
    ReleaseDevice();
    RemoveCompanion(m_pxShaderConsts);
    delete m_pxShaderConsts;
}

// Used where a failure should be logged with its line. Other wrappers store the code in
// m_xLastResult themselves and leave the reaction to their caller.
bool CDXGDevice::Check(HRESULT p_hResult, int32_t p_iLine)
{
    m_xLastResult = Code(p_hResult);
    return m_xLastResult.Check(kpkSourceName, p_iLine);
}

const CAdapterInfo* CDXGDevice::Adapter() const
{
    return m_pxOwner != nullptr ? m_pxOwner->GetAdapter(m_iAdapter) : nullptr;
}

// Has to run before ChooseDevice, which takes m_b32BitBackBuffer. That flag is the inverse of its
// setting: with AllowNon32BitBackbuffer absent, the default false makes it true.
void CDXGDevice::ReadSettings(const CAdapterInfo& p_krAdapter)
{
    m_bFogRange = p_krAdapter.m_bRangeFog;
    m_iTextureUnits = p_krAdapter.m_iTextureUnits;
    m_iLights = p_krAdapter.m_iLights;
    m_bManagedFileTextures = CVeskConfig::GetBool("Global", "UseManagedFileTextures", false);
    m_bManagedDynTextures = CVeskConfig::GetBool("Global", "UseManagedDynTextures", false);
    m_bManagedBuffers = CVeskConfig::GetBool("Global", "UseManagedBuffers", false);
    m_b32BitBackBuffer = !CVeskConfig::GetBool("Global", "AllowNon32BitBackbuffer", false);
    m_iMaxTextureSize = CVeskConfig::GetInt("Global", "MaxTextureSize", 0);
}

// Clears the whole structure first, so nothing survives from an earlier device. The depth format
// is left at zero here; CreateWithDepthFormats fills it in for each attempt.
void CDXGDevice::FillPresentParams()
{
    m_xParams = {};
    m_xParams.PresentationInterval = m_xChoice.m_iPresentInterval;
    m_xParams.SwapEffect = static_cast<D3DSWAPEFFECT>(m_xChoice.m_iSwapEffect);
    m_xParams.Windowed = m_xChoice.m_bWindowed ? TRUE : FALSE;
    m_xParams.BackBufferWidth = m_xChoice.m_iBackBufferWidth;
    m_xParams.BackBufferHeight = m_xChoice.m_iBackBufferHeight;
    m_xParams.BackBufferFormat = static_cast<D3DFORMAT>(m_xChoice.m_iBackBufferFormat);
    m_xParams.BackBufferCount = 1;
    m_xParams.EnableAutoDepthStencil = TRUE;
    m_xParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_xParams.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    m_xParams.hDeviceWindow = m_hWnd;
}

// Walks kviDepthFormats in order and keeps the first format the device accepts. That format stays
// in m_xParams, so a later Reset asks for it again.
bool CDXGDevice::CreateWithDepthFormats(const CAdapterInfo& p_krAdapter)
{
    IDirect3D9* pxD3D = m_pxOwner->GetDirect3D();
    if (pxD3D == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < kiDepthFormatCount; ++i) {
        m_xParams.AutoDepthStencilFormat = static_cast<D3DFORMAT>(kviDepthFormats[i]);
        const HRESULT hResult = pxD3D->CreateDevice(static_cast<UINT>(p_krAdapter.m_iOrdinal), D3DDEVTYPE_HAL, m_hWnd,
                                                    m_xChoice.m_iBehaviorFlags, &m_xParams, &m_pxDevice);
        // A refused format is expected while others remain, so its code is just stored. With three
        // formats, for example, failures at i = 0 and 1 stay quiet and the one at i = 2 is logged.
        if (i + 1 < kiDepthFormatCount) {
            m_xLastResult = Code(hResult);
        } else {
            Check(hResult, __LINE__);
        }
        if (SUCCEEDED(hResult)) {
            // From here on the state cache can reach the device; the companions and the capture of
            // default states in Create come after this.
            m_xSink.SetDevice(m_pxDevice);
            return true;
        }
        m_pxDevice = nullptr;
    }
    return false;
}

bool CDXGDevice::Create(const CDisplayMode& p_krMode, uint32_t p_iFlags, HWND p_hWnd, uint32_t p_iFullScreenWidth,
                        uint32_t p_iFullScreenHeight)
{
    // An existing device is released while m_hWnd and m_iAdapter still describe it. The call
    // returns at once when there is none.
    ReleaseDevice();
    m_hWnd = p_hWnd;
    m_iFullScreenWidth = p_iFullScreenWidth;
    m_iFullScreenHeight = p_iFullScreenHeight;
    const CAdapterInfo* pkAdapter = Adapter();
    if (pkAdapter == nullptr) {
        return false;
    }
    // Later look-ups take the adapter the device really runs on.
    m_iAdapter = pkAdapter->m_iOrdinal;
    // Values cached for an earlier device say nothing about the new one, and a state wrongly taken
    // as already set would never be sent.
    m_xStates.Invalidate();
    ReadSettings(*pkAdapter);
    m_xChoice =
        ChooseDevice(*pkAdapter, p_iFlags, p_krMode, p_iFullScreenWidth, p_iFullScreenHeight, m_b32BitBackBuffer);
    m_bDynamicTextures = pkAdapter->m_bDynamicTextures;
    FillPresentParams();
    if (!CreateWithDepthFormats(*pkAdapter)) {
        return false;
    }
    // A missing D3DX library or function is reported now, not at first use.
    GetD3DXLoader();
    ForEachCompanion([this](IDeviceCompanion& p_rxPart) { p_rxPart.OnDeviceCreated(*this); });
    D3DVIEWPORT9 xViewport;
    // Called for its side effect of filling m_xViewport; the local copy is not used.
    RefreshViewport(xViewport);
    // Taken while the device is fresh, after the companions have been told but before the lights
    // are switched off below.
    m_xDefaultStates.CaptureDefaults(m_xStates);
    m_bFullScreenGamma = pkAdapter->m_bFullScreenGamma;
    SetGamma(static_cast<float>(CVeskConfig::GetFloat("Rendering/Gamma", "FullScreen", 1.0)));
    for (int32_t i = 0; i < m_iLights; ++i) {
        LightEnable(static_cast<uint32_t>(i), false);
    }
    return true;
}

void CDXGDevice::ReleaseDevice()
{
    if (m_pxDevice == nullptr) {
        return;
    }
    // The desktop keeps no ramp of ours.
    SetGamma(1.0f);
    // Companions are told while m_pxDevice is still valid, so they can let go of what they hold on
    // it.
    ForEachCompanion([this](IDeviceCompanion& p_rxPart) { p_rxPart.OnDeviceReleased(*this); });
    m_xOcclusion.Release();
    while (m_vxTargetStack.NumEntries() > 0) {
        // The reference is valid only until RemoveLastEntries, so both surfaces are released
        // before the entry is dropped. A pair may lack a surface, since Release skips null.
        CTargetPair& rxTop = m_vxTargetStack[m_vxTargetStack.NumEntries() - 1];
        Release(rxTop.m_pxColour);
        Release(rxTop.m_pxDepth);
        m_vxTargetStack.RemoveLastEntries(1);
    }
    // The sink is detached before the device is released, so the state cache cannot send to a
    // freed object.
    m_xSink.SetDevice(nullptr);
    Release(m_pxDevice);
    ForgetBindings();
}

// Reuses m_xParams from the last Create, including changes made through GetPresentParams; only the
// back buffer's format and count are set again here. The frame counter restarts even when there is
// no device.
bool CDXGDevice::Reset()
{
    m_iFrameCounter = 0;
    if (m_pxDevice == nullptr) {
        return false;
    }
    ReportLiveResources();
    ForEachCompanion([this](IDeviceCompanion& p_rxPart) { p_rxPart.OnReset(*this); });
    // A reset puts the device back to its default states, so the cached values no longer hold.
    m_xStates.Invalidate();
    m_xParams.BackBufferFormat = D3DFMT_A8R8G8B8;
    m_xParams.BackBufferCount = 1;
    if (!Check(m_pxDevice->Reset(&m_xParams), __LINE__)) {
        YLogHook::Log(kpkDeviceLogChannel, kiLogWarn, "CDXGDevice::Reset() failed! (%s)",
                      m_xLastResult.GetText().c_str());
    } else {
        const CAdapterInfo* pkAdapter = Adapter();
        m_bFullScreenGamma = pkAdapter != nullptr && pkAdapter->m_bFullScreenGamma;
        ApplyGammaRamp();
        // The back buffer may have another size now.
        D3DVIEWPORT9 xViewport;
        RefreshViewport(xViewport);
    }
    const bool bReset = m_xLastResult.Succeeded();
    // Runs after a failed reset too, as does the placing of the window.
    ForgetBindings();
    PlaceWindowAfterReset();
    return bReset;
}

void CDXGDevice::PlaceWindowAfterReset()
{
    if (m_hWnd == nullptr) {
        return;
    }
    if (m_xParams.Windowed != FALSE) {
        RECT xRect;
        // The client size is read before the style changes, so the new frame is built around the
        // same drawing area.
        GetClientRect(m_hWnd, &xRect);
        SetWindowLongPtrA(m_hWnd, GWL_STYLE, kiWindowedStyle);
        AdjustWindowRect(&xRect, kiWindowedStyle & ~WS_VISIBLE, FALSE);
        SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE) & ~WS_EX_TOPMOST);
        // AdjustWindowRect moves left and top below zero, hence the subtraction. If the frame adds
        // 3 pixels at the sides and bottom and 25 at the top, an 800 by 600 client area becomes
        // -3, -25, 803, 603, so the window is 806 by 628. It is placed at the screen origin, and
        // SWP_FRAMECHANGED makes the new styles take effect.
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, xRect.right - xRect.left, xRect.bottom - xRect.top,
                     SWP_FRAMECHANGED);
        return;
    }
    RECT xRect;
    GetWindowRect(m_hWnd, &xRect);
    xRect.right = xRect.left + static_cast<LONG>(m_xParams.BackBufferWidth);
    xRect.bottom = xRect.top + static_cast<LONG>(m_xParams.BackBufferHeight);
    SetWindowLongPtrA(m_hWnd, GWL_STYLE, kiFullScreenStyle);
    SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE) | WS_EX_TOPMOST);
    // WS_POPUPWINDOW includes a border, so the window is made larger than the back buffer. With a
    // one-pixel border, 1024 by 768 at 0, 0 becomes 1026 by 770 at -1, -1, and the client area
    // still matches the back buffer.
    AdjustWindowRect(&xRect, kiFullScreenStyle, FALSE);
    SetWindowPos(m_hWnd, HWND_TOPMOST, xRect.left, xRect.top, xRect.right - xRect.left, xRect.bottom - xRect.top,
                 SWP_FRAMECHANGED);
}

// Judges by the last stored result and does not ask the device. Test it right after Present,
// because the next wrapped call overwrites that result.
bool CDXGDevice::IsDeviceLost() const
{
    return m_xLastResult.Is(Code(D3DERR_DEVICELOST));
}

// Asks the device afresh. A lost device keeps reporting D3DERR_DEVICELOST until it can be reset,
// and only then D3DERR_DEVICENOTRESET.
bool CDXGDevice::IsDeviceNotReset() const
{
    return m_pxDevice != nullptr && m_pxDevice->TestCooperativeLevel() == D3DERR_DEVICENOTRESET;
}

void CDXGDevice::ForgetBindings()
{
    m_pxCurrentPS = nullptr;
    m_pxCurrentVS = nullptr;
    // Stands for no known vertex format. Zero would not do, because it is itself a value the
    // device can hold.
    m_iCurrentFVF = 0xFFFFFFFFu;
    m_pxCurrentVB = nullptr;
    m_pxCurrentIB = nullptr;
    // A reset or a new device holds no textures, and the ones remembered
    // may be freed: a new one at the same address must not look bound.
    m_xStates.ClearBoundTextures();
}

void CDXGDevice::BeginScene(bool p_bResetCounters)
{
    if (m_pxDevice == nullptr) {
        return;
    }
    WarnUnflushedStreams();
    ForEachCompanion([this](IDeviceCompanion& p_rxPart) { p_rxPart.OnBeginScene(*this); });
    Check(m_pxDevice->BeginScene(), __LINE__);
    // Has to precede ForgetBindings, which nulls the very pointers that tell UnbindShaders what to
    // unbind.
    UnbindShaders();
    ForgetBindings();
    m_xOcclusion.BeginFrame(this, m_xParams.BackBufferWidth, m_xParams.BackBufferHeight);
    // Lets several scenes add up to one frame: pass true for the first and false for the others,
    // and Present then reports their total.
    if (p_bResetCounters) {
        m_iPrimitivesThisFrame = 0;
    }
}

void CDXGDevice::EndScene()
{
    if (m_pxDevice != nullptr) {
        Check(m_pxDevice->EndScene(), __LINE__);
    }
}

void CDXGDevice::Present()
{
    if (m_pxDevice == nullptr) {
        return;
    }
    ForEachCompanion([this](IDeviceCompanion& p_rxPart) { p_rxPart.OnPresent(*this); });
    // The frame rate is updated only after the device's Present, so the value recorded here does
    // not yet include this frame.
    EndFrameStats();
    Check(m_pxDevice->Present(nullptr, nullptr, nullptr, nullptr), __LINE__);
    m_xFrameRate.Present(CClock::GetTimeMsInt(), m_iPrimitivesThisFrame);
    ++m_iFrameCounter;
    UnbindShaders();
    m_pxCurrentPS = nullptr;
    m_pxCurrentVS = nullptr;
}

// Forgotten shaders are unbound on the device as well: a later Clear would
// otherwise do nothing and leave the old shader drawing.
void CDXGDevice::UnbindShaders()
{
    // m_pxDevice is not tested here; BeginScene and Present have already returned if it is null.
    if (m_pxCurrentVS != nullptr) {
        m_pxDevice->SetVertexShader(nullptr);
    }
    if (m_pxCurrentPS != nullptr && m_xChoice.m_bPixelShaders) {
        m_pxDevice->SetPixelShader(nullptr);
    }
}

void CDXGDevice::EndFrameStats()
{
    // The state cache counts for itself; its counts belong to this frame.
    m_xFrameStats.Count(CFrameStats::kiStateChanges, static_cast<uint32_t>(m_xStates.GetChangeCount()));
    m_xFrameStats.Count(CFrameStats::kiStatesSkipped, static_cast<uint32_t>(m_xStates.GetRedundantCount()));
    // Must follow both reads above, or the next frame would count these changes again.
    m_xStates.ResetCounts();
    m_xFrameStats.SetFloat(CFrameStats::kiFps, static_cast<float>(m_xFrameRate.GetFps()));
    m_xFrameStats.EndFrame(static_cast<uint32_t>(GetTickCount()));
}

void CDXGDevice::Clear(bool p_bColour, bool p_bDepth, D3DCOLOR p_iColour, float p_fZ, bool p_bStencil,
                       uint32_t p_iStencil)
{
    if ((m_iSkipFlags & kiSkipClear) != 0 || m_pxDevice == nullptr) {
        return;
    }
    const DWORD iFlags =
        (p_bColour ? D3DCLEAR_TARGET : 0) | (p_bDepth ? D3DCLEAR_ZBUFFER : 0) | (p_bStencil ? D3DCLEAR_STENCIL : 0);
    Check(m_pxDevice->Clear(0, nullptr, iFlags, p_iColour, p_fZ, p_iStencil), __LINE__);
}

// Without a device the caller gets the last viewport known, which is all zeros before the first
// Create.
void CDXGDevice::RefreshViewport(D3DVIEWPORT9& po_rxViewport)
{
    if (m_pxDevice != nullptr) {
        m_xLastResult = Code(m_pxDevice->GetViewport(&m_xViewport));
    }
    po_rxViewport = m_xViewport;
}

void CDXGDevice::GetRenderTargetSize(uint32_t& po_riWidth, uint32_t& po_riHeight)
{
    IDirect3DSurface9* pxTarget = nullptr;
    if (GetRenderTarget(0, pxTarget).Failed() || pxTarget == nullptr) {
        return;
    }
    D3DSURFACE_DESC xDesc;
    if (SUCCEEDED(pxTarget->GetDesc(&xDesc))) {
        po_riWidth = xDesc.Width;
        po_riHeight = xDesc.Height;
    }
    // GetRenderTarget adds a reference to the surface. It has to be given back even when GetDesc
    // fails, or the surface would stay alive and block a later Reset.
    pxTarget->Release();
}

CDXResult CDXGDevice::GetRenderTarget(uint32_t p_iIndex, IDirect3DSurface9*& po_rpxSurface)
{
    // Nulled first, so the caller never sees a stale pointer after a failure.
    po_rpxSurface = nullptr;
    if (m_pxDevice == nullptr) {
        return CDXResult(Code(D3DERR_INVALIDCALL));
    }
    m_xLastResult = Code(m_pxDevice->GetRenderTarget(p_iIndex, &po_rpxSurface));
    return m_xLastResult;
}

CDXResult CDXGDevice::StretchRect(IDirect3DSurface9* p_pxSource, const RECT* p_pkSourceRect,
                                  IDirect3DSurface9* p_pxDest, const RECT* p_pkDestRect, D3DTEXTUREFILTERTYPE p_eFilter)
{
    if (m_pxDevice == nullptr) {
        return CDXResult(Code(D3DERR_INVALIDCALL));
    }
    m_xLastResult = Code(m_pxDevice->StretchRect(p_pxSource, p_pkSourceRect, p_pxDest, p_pkDestRect, p_eFilter));
    return m_xLastResult;
}

CDXResult CDXGDevice::UpdateSurface(IDirect3DSurface9* p_pxSource, const RECT* p_pkSourceRect,
                                    IDirect3DSurface9* p_pxDest, const POINT* p_pkDestPoint)
{
    if (m_pxDevice == nullptr) {
        return CDXResult(Code(D3DERR_INVALIDCALL));
    }
    m_xLastResult = Code(m_pxDevice->UpdateSurface(p_pxSource, p_pkSourceRect, p_pxDest, p_pkDestPoint));
    return m_xLastResult;
}

// The call is counted before the skip flag is looked at. A skipped call leaves the remembered
// matrix unchanged, whereas a call without a device still stores it for GetTransform.
CDXResult CDXGDevice::SetTransform(int32_t p_iSlot, const D3DMATRIX& p_krMatrix)
{
    if (p_iSlot < 0 || p_iSlot >= kiTransformSlots) {
        return CDXResult(Code(D3DERR_INVALIDCALL));
    }
    m_xFrameStats.Count(CFrameStats::kiTransformsSet);
    if ((m_iSkipFlags & kiSkipRenderStates) != 0) {
        return CDXResult();
    }
    m_vxTransforms[p_iSlot] = p_krMatrix;
    if (m_pxDevice == nullptr) {
        return CDXResult();
    }
    m_xLastResult = Code(m_pxDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(p_iSlot), &p_krMatrix));
    return m_xLastResult;
}

// Answers from the remembered table, so it works without a device and on a pure device, where
// Direct3D does not let transforms be read back.
CDXResult CDXGDevice::GetTransform(int32_t p_iSlot, D3DMATRIX& po_rxMatrix) const
{
    if (p_iSlot < 0 || p_iSlot >= kiTransformSlots) {
        return CDXResult(Code(D3DERR_INVALIDCALL));
    }
    po_rxMatrix = m_vxTransforms[p_iSlot];
    return CDXResult();
}

void CDXGDevice::SetSkipFlags(uint32_t p_iFlags)
{
    m_iSkipFlags = p_iFlags;
    // The cache does its own sending, so it needs its own copy of this bit; Clear and SetTransform
    // test m_iSkipFlags directly.
    m_xStates.SetSkipSending((p_iFlags & kiSkipRenderStates) != 0);
}

void CDXGDevice::AddCompanion(IDeviceCompanion* p_pxCompanion)
{
    // Null is refused here because ForEachCompanion dereferences each entry untested.
    if (p_pxCompanion != nullptr) {
        m_vpxCompanions.AddUniqueValue(p_pxCompanion);
    }
}

void CDXGDevice::RemoveCompanion(IDeviceCompanion* p_pxCompanion)
{
    m_vpxCompanions.RemoveValue(p_pxCompanion);
}

}  // namespace Vesk
