/*
 * Owns the Direct3D 9 object and at most one device wrapper, and ties both to the module's start,
 * frame, reset and shutdown callbacks. The constructor creates the Direct3D object and fills
 * m_vxAdapters; OnInit later builds the device on the adapter named by its parameter. A frame
 * opens the scene, then closes it and presents. A lost device is only flagged to the manager at
 * frame end; the reset itself runs in OnResetDevice.
 */
#include "veskCore/win/veskDirectGraphics.h"

#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

namespace {

constexpr const char* kpkGfxLogChannel = "VeskGfx.Device";

// SDK version 32 with the debug-information bit.
constexpr UINT kiSdkVersion = 0x80000020u;

CDisplayMode ModeOf(const D3DDISPLAYMODE& p_krMode)
{
    uint32_t iRed = 0;
    uint32_t iGreen = 0;
    uint32_t iBlue = 0;
    uint32_t iAlpha = 0;
    const int32_t iBits = GetFormatMasks(static_cast<uint32_t>(p_krMode.Format), iRed, iGreen, iBlue, iAlpha);
    // Only a positive result counts as a bit depth. Anything else becomes 0, since casting -1, for
    // example, would give 4294967295 bits.
    return CDisplayMode(p_krMode.Width, p_krMode.Height, iBits > 0 ? static_cast<uint32_t>(iBits) : 0,
                        p_krMode.RefreshRate, static_cast<uint32_t>(p_krMode.Format));
}

CAdapterCaps CapsOf(const D3DCAPS9& p_krCaps)
{
    CAdapterCaps xCaps;
    xCaps.m_iCaps2 = p_krCaps.Caps2;
    xCaps.m_iDevCaps = p_krCaps.DevCaps;
    xCaps.m_iRasterCaps = p_krCaps.RasterCaps;
    xCaps.m_iTextureCaps = p_krCaps.TextureCaps;
    xCaps.m_iTextureOpCaps = p_krCaps.TextureOpCaps;
    xCaps.m_iStencilCaps = p_krCaps.StencilCaps;
    xCaps.m_iMaxStreams = p_krCaps.MaxStreams;
    xCaps.m_iMaxSimultaneousTextures = p_krCaps.MaxSimultaneousTextures;
    xCaps.m_iMaxActiveLights = p_krCaps.MaxActiveLights;
    xCaps.m_iVertexShaderVersion = p_krCaps.VertexShaderVersion;
    xCaps.m_iPixelShaderVersion = p_krCaps.PixelShaderVersion;
    xCaps.m_iMaxVertexShaderConst = p_krCaps.MaxVertexShaderConst;
    return xCaps;
}

// Reads the first byte unconditionally, so the text must be non-null and terminated. An empty text
// gives a default-constructed YStr.
YStr TextOrNull(const char* p_pkText)
{
    return p_pkText[0] != '\0' ? YStr(p_pkText) : YStr();
}

}  // namespace

CDirectGraphics::CDirectGraphics()
{
    m_pxD3D = Direct3DCreate9(kiSdkVersion);
    // Without a Direct3D object there is nothing to query, so the adapter list is left unprobed.
    if (m_pxD3D != nullptr) {
        ProbeAdapters();
    }
}

CDirectGraphics::~CDirectGraphics()
{
    ReleaseAll();
}

void CDirectGraphics::ReleaseAll()
{
    // The device goes before the Direct3D object that it was created with. Both pointers are
    // nulled, so the destructor can run this again after OnDone without a double release.
    delete m_pxDevice;
    m_pxDevice = nullptr;
    if (m_pxD3D != nullptr) {
        m_pxD3D->Release();
        m_pxD3D = nullptr;
    }
}

void CDirectGraphics::ProbeAdapters()
{
    m_vxAdapters.Clear();
    const UINT iCount = m_pxD3D->GetAdapterCount();
    // Sized up front so that ProbeAdapter fills each element in place. The settings are read once,
    // so all adapters are judged by the same values.
    m_vxAdapters.SetArraySize(static_cast<int32_t>(iCount));
    const CProbeSettings xSettings = CProbeSettings::Read();
    for (UINT i = 0; i < iCount; ++i) {
        ProbeAdapter(i, m_vxAdapters[static_cast<int32_t>(i)], xSettings);
    }
}

void CDirectGraphics::ProbeAdapter(uint32_t p_iOrdinal, CAdapterInfo& po_rxAdapter, const CProbeSettings& p_krSettings)
{
    D3DADAPTER_IDENTIFIER9 xId = {};
    m_pxD3D->GetAdapterIdentifier(p_iOrdinal, 0, &xId);
    D3DDISPLAYMODE xMode = {};
    m_pxD3D->GetAdapterDisplayMode(p_iOrdinal, &xMode);
    po_rxAdapter.m_bCapsUnavailable = false;
    po_rxAdapter.m_xDeviceIdentifier.SetBytes(reinterpret_cast<const uint8_t*>(&xId.DeviceIdentifier));
    po_rxAdapter.m_iOrdinal = static_cast<int32_t>(p_iOrdinal);
    po_rxAdapter.m_iVendorId = xId.VendorId;
    po_rxAdapter.m_iDeviceId = xId.DeviceId;
    po_rxAdapter.m_iSubsystemId = xId.SubSysId;
    po_rxAdapter.m_iRevision = xId.Revision;
    po_rxAdapter.m_sFullName = ComposeAdapterName(xId.VendorId, xId.DeviceId, xId.SubSysId);
    po_rxAdapter.m_xCurrentMode = ModeOf(xMode);
    // The texts are fixed-size fields; a driver need not end them.
    xId.Description[sizeof(xId.Description) - 1] = '\0';
    xId.Driver[sizeof(xId.Driver) - 1] = '\0';
    po_rxAdapter.m_sDescription = TextOrNull(xId.Description);
    po_rxAdapter.m_sDriver = TextOrNull(xId.Driver);
    po_rxAdapter.m_sDriverVersion = FormatDriverVersion(static_cast<uint64_t>(xId.DriverVersion.QuadPart));
    ProbeModes(p_iOrdinal, po_rxAdapter);

    D3DCAPS9 xCaps = {};
    // On failure the identity, texts and modes filled above stay valid, but ApplyAdapterCaps and
    // ProbeMonitor are skipped, so readers must check m_bCapsUnavailable first.
    if (FAILED(m_pxD3D->GetDeviceCaps(p_iOrdinal, D3DDEVTYPE_HAL, &xCaps))) {
        po_rxAdapter.m_bCapsUnavailable = true;
        return;
    }
    CAdapterCaps xRaw = CapsOf(xCaps);
    // Tested against an X8R8G8B8 adapter format, whatever the current desktop mode is. This flag
    // comes from a separate query because D3DCAPS9 has no field for it.
    xRaw.m_bD24S8 = SUCCEEDED(m_pxD3D->CheckDeviceFormat(p_iOrdinal, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                         D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8));
    ApplyAdapterCaps(po_rxAdapter, xRaw, p_krSettings);
    ProbeMonitor(p_iOrdinal, po_rxAdapter);
}

void CDirectGraphics::ProbeModes(uint32_t p_iOrdinal, CAdapterInfo& po_rxAdapter)
{
    po_rxAdapter.m_vxModes.Clear();
    CModeScan xScan(po_rxAdapter);
    for (uint32_t iFormat : kviProbeFormats) {
        xScan.BeginFormat();
        const D3DFORMAT eFormat = static_cast<D3DFORMAT>(iFormat);
        // The count is 0 for a format the adapter doesn't support, so the inner loop adds nothing
        // and the scan moves on.
        const UINT iCount = m_pxD3D->GetAdapterModeCount(p_iOrdinal, eFormat);
        for (UINT i = 0; i < iCount; ++i) {
            D3DDISPLAYMODE xMode = {};
            if (SUCCEEDED(m_pxD3D->EnumAdapterModes(p_iOrdinal, eFormat, i, &xMode))) {
                xScan.Add(ModeOf(xMode));
            }
        }
    }
}

void CDirectGraphics::ProbeMonitor(uint32_t p_iOrdinal, CAdapterInfo& po_rxAdapter)
{
    MONITORINFO xInfo = {};
    // GetMonitorInfoA fails unless the size is set before the call.
    xInfo.cbSize = sizeof(xInfo);
    HMONITOR hMonitor = m_pxD3D->GetAdapterMonitor(p_iOrdinal);
    if (hMonitor == nullptr || !GetMonitorInfoA(hMonitor, &xInfo)) {
        return;
    }
    // These are virtual-screen coordinates and can be negative: a 1920-wide monitor directly left
    // of the primary one has left -1920 and right 0.
    po_rxAdapter.m_iMonitorLeft = xInfo.rcMonitor.left;
    po_rxAdapter.m_iMonitorTop = xInfo.rcMonitor.top;
    po_rxAdapter.m_iMonitorRight = xInfo.rcMonitor.right;
    po_rxAdapter.m_iMonitorBottom = xInfo.rcMonitor.bottom;
    po_rxAdapter.m_bPrimary = (xInfo.dwFlags & MONITORINFOF_PRIMARY) != 0;
}

void CDirectGraphics::CreateDeviceObject(int32_t p_iAdapter)
{
    delete m_pxDevice;
    m_pxDevice = new CDXGDevice(this, p_iAdapter);
}

void CDirectGraphics::OnInit(CModuleParam* p_pxParam)
{
    const CDeviceModuleParam* pkParam = dynamic_cast<const CDeviceModuleParam*>(p_pxParam);
    // The cast gives null for a null parameter as well as for one of another type; either way no
    // device is made and the state stays as it was.
    if (pkParam == nullptr) {
        return;
    }
    CreateDeviceObject(pkParam->m_iAdapter);
    // The started state is set only if Create succeeds. After a failure the wrapper still exists,
    // so a non-null m_pxDevice doesn't prove that the device works.
    if (m_pxDevice->Create(pkParam->m_xMode, pkParam->m_iFlags, static_cast<HWND>(pkParam->m_pWindow),
                           pkParam->m_iFullScreenWidth, pkParam->m_iFullScreenHeight)) {
        SetState(kiStarted);
    }
}

void CDirectGraphics::OnDone()
{
    SetState(0);
    ReleaseAll();
}

void CDirectGraphics::OnBeginFrame(CUpdateContext&)
{
    if (m_pxDevice != nullptr) {
        m_pxDevice->BeginScene(true);
    }
}

void CDirectGraphics::OnEndFrameReverse(CUpdateContext& p_rxCtx)
{
    if (m_pxDevice == nullptr) {
        return;
    }
    // Direct3D 9 wants the scene closed before Present. Loss is checked afterwards because Present
    // is where it is normally reported.
    m_pxDevice->EndScene();
    m_pxDevice->Present();
    if (m_pxDevice->IsDeviceLost() && p_rxCtx.m_pxMgr != nullptr) {
        p_rxCtx.m_pxMgr->SetResetPending();
    }
}

void CDirectGraphics::OnResetDevice()
{
    if (m_pxDevice != nullptr && !m_pxDevice->Reset()) {
        YLogHook::LogText(kpkGfxLogChannel, kiLogError, "Device couldn't be reseted!");
    }
}

// True means the wrapper reports a device that still needs a reset, not a healthy one. False also
// covers having no device.
bool CDirectGraphics::TestCooperativeLevel()
{
    return m_pxDevice != nullptr && m_pxDevice->IsDeviceNotReset();
}

}  // namespace Vesk
