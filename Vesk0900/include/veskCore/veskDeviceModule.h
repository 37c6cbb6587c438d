#pragma once
// What the device module knows of the machine's adapters, and the rules by
// which it fills its adapter records from what Direct3D reports. The module
// itself (CDirectGraphics, win/veskDirectGraphics.h) runs the probe.
#include "veskCore/veskDisplayMode.h"
#include "veskCore/veskModule.h"

#include "yem/DynArray.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {

// Direct3D 9 values used by the portable rules (the Windows side checks
// them against d3d9.h).
namespace D3DValue {
constexpr uint32_t kiFmtR8G8B8 = 20;
constexpr uint32_t kiFmtA8R8G8B8 = 21;
constexpr uint32_t kiFmtX8R8G8B8 = 22;
constexpr uint32_t kiFmtR5G6B5 = 23;
constexpr uint32_t kiFmtX1R5G5B5 = 24;
constexpr uint32_t kiFmtA1R5G5B5 = 25;
constexpr uint32_t kiFmtA4R4G4B4 = 26;
constexpr uint32_t kiFmtR3G3B2 = 27;
constexpr uint32_t kiFmtA8 = 28;
constexpr uint32_t kiFmtA8R3G3B2 = 29;
constexpr uint32_t kiFmtX4R4G4B4 = 30;
constexpr uint32_t kiFmtA2B10G10R10 = 31;
constexpr uint32_t kiFmtG16R16 = 34;
constexpr uint32_t kiFmtA2R10G10B10 = 35;
constexpr uint32_t kiFmtA8P8 = 40;
constexpr uint32_t kiFmtP8 = 41;
constexpr uint32_t kiFmtL8 = 50;
constexpr uint32_t kiFmtA8L8 = 51;
constexpr uint32_t kiFmtA4L4 = 52;
constexpr uint32_t kiFmtD15S1 = 73;
constexpr uint32_t kiFmtD24S8 = 75;
constexpr uint32_t kiFmtD16 = 80;

constexpr uint32_t kiCreateFpuPreserve = 0x02;
constexpr uint32_t kiCreatePureDevice = 0x10;
constexpr uint32_t kiCreateSoftwareVP = 0x20;
constexpr uint32_t kiCreateHardwareVP = 0x40;
constexpr uint32_t kiCreateMixedVP = 0x80;
constexpr uint32_t kiCreateDisableDriverManagement = 0x100;

constexpr uint32_t kiSwapDiscard = 1;
constexpr uint32_t kiSwapFlip = 2;
constexpr uint32_t kiSwapCopy = 3;

constexpr uint32_t kiIntervalOne = 0x00000001;
constexpr uint32_t kiIntervalImmediate = 0x80000000;
constexpr uint32_t kiCaps2FullScreenGamma = 0x00020000;
constexpr uint32_t kiCaps2CanManageResource = 0x10000000;
constexpr uint32_t kiCaps2DynamicTextures = 0x20000000;
constexpr uint32_t kiDevCapsHwTnL = 0x00010000;
constexpr uint32_t kiDevCapsHwRasterization = 0x00080000;
constexpr uint32_t kiDevCapsPureDevice = 0x00100000;
constexpr uint32_t kiRasterCapsFogRange = 0x00010000;
constexpr uint32_t kiTextureCapsVolumeMap = 0x00002000;
constexpr uint32_t kiTexOpCapsBumpEnvMap = 0x00200000;
constexpr uint32_t kiTexOpCapsBumpEnvMapLuminance = 0x00400000;
}  // namespace D3DValue

struct CAdapterInfo
{
    CGuid m_xDeviceIdentifier;
    int32_t m_iOrdinal = 0;
    YStr m_sDescription;
    YStr m_sFullName;
    YStr m_sDriver;
    YStr m_sDriverVersion;
    CDisplayMode m_xCurrentMode;
    CDisplayMode m_xLargestMode;
    CDisplayMode m_xSmallestMode;
    DynArray<CDisplayMode> m_vxModes;
    int32_t m_iMonitorLeft = 0;
    int32_t m_iMonitorTop = 0;
    int32_t m_iMonitorRight = 0;
    int32_t m_iMonitorBottom = 0;
    bool m_bPrimary = false;
    bool m_bVertexStreams = false;
    bool m_bHardwareRasterization = false;
    bool m_bHardwareTnL = false;
    bool m_bResourceManagement = false;
    bool m_bPureDevice = false;
    bool m_bVertexShaders = false;
    bool m_bPixelShaders = false;
    bool m_bBumpMapping = false;
    bool m_bDynamicTextures = false;
    bool m_bRangeFog = false;
    bool m_bVolumeTextures = false;
    int32_t m_iTextureUnits = 0;
    int32_t m_iLights = 0;
    bool m_bMultipleStreams = false;
    bool m_bD24S8 = false;
    uint8_t m_iStencilOps = 0;
    bool m_bFullScreenGamma = false;
    int32_t m_iVSMajor = 0;
    int32_t m_iVSMinor = 0;
    int32_t m_iPSMajor = 0;
    int32_t m_iPSMinor = 0;
    int32_t m_iMaxVSConsts = 0;
    uint32_t m_iVendorId = 0;
    uint32_t m_iDeviceId = 0;
    uint32_t m_iSubsystemId = 0;
    uint32_t m_iRevision = 0;
    bool m_bCapsUnavailable = false;
};

// Start data of the device module, prepared by the client application.
class CDeviceModuleParam : public CModuleParam
{
public:
    using CModuleParam::CModuleParam;
    CEvtClass GetID() const override { return CEvtClass("DEVICE"); }

    int32_t m_iAdapter = -1;
    CDisplayMode m_xMode;
    // The creation word of CDXGDevice::Create.
    uint32_t m_iFlags = 0;
    // The window the device presents into (an HWND).
    void* m_pWindow = nullptr;
    uint32_t m_iFullScreenWidth = 0;
    uint32_t m_iFullScreenHeight = 0;
};

// Bits per pixel of a Direct3D format and its channel masks; -1 (masks
// untouched) for a format outside the table.
int32_t GetFormatMasks(uint32_t p_iFormat, uint32_t& po_riRed, uint32_t& po_riGreen, uint32_t& po_riBlue,
                       uint32_t& po_riAlpha);

// The record of that index when there is one, else the first record with
// readable capabilities on the primary monitor, else null.
const CAdapterInfo* PickAdapter(const DynArray<CAdapterInfo>& p_krAdapters, int32_t p_iIndex);

// Vendor name, " " and device text, named from the PCI table.
YStr ComposeAdapterName(uint32_t p_iVendor, uint32_t p_iDevice, uint32_t p_iSubsystem);
// "%d.%d.%d.%d" of the four 16-bit parts, most significant first.
YStr FormatDriverVersion(uint64_t p_iVersion);

// Display formats the probe enumerates, in order.
constexpr int32_t kiProbeFormatCount = 6;
extern const uint32_t kviProbeFormats[kiProbeFormatCount];

// Keeps the largest and smallest mode of one format's enumeration; the
// records keep the choice of the last format that had modes.
class CModeScan
{
public:
    explicit CModeScan(CAdapterInfo& p_rxAdapter) : m_rxAdapter(p_rxAdapter) {}
    void BeginFormat();
    // Appends the mode to the adapter's list and weighs it.
    void Add(const CDisplayMode& p_krMode);

private:
    CAdapterInfo& m_rxAdapter;
    int64_t m_iBestScore = 0;
    int64_t m_iLowestScore = 0;
};

// The raw capabilities the probe reads from Direct3D.
struct CAdapterCaps
{
    uint32_t m_iCaps2 = 0;
    uint32_t m_iDevCaps = 0;
    uint32_t m_iRasterCaps = 0;
    uint32_t m_iTextureCaps = 0;
    uint32_t m_iTextureOpCaps = 0;
    uint32_t m_iStencilCaps = 0;
    uint32_t m_iMaxStreams = 0;
    uint32_t m_iMaxSimultaneousTextures = 0;
    uint32_t m_iMaxActiveLights = 0;
    uint32_t m_iVertexShaderVersion = 0;
    uint32_t m_iPixelShaderVersion = 0;
    uint32_t m_iMaxVertexShaderConst = 0;
    bool m_bD24S8 = false;
};

// The debug settings that lower what an adapter offers.
struct CProbeSettings
{
    bool m_bDisableShaders = false;
    int32_t m_iForceVSVersion = 0;
    int32_t m_iForcePSVersion = 0;
    bool m_bDisableBumpMap = false;
    bool m_bDisableVolumeTextures = false;
    int32_t m_iForceNumTMUs = 0;
    int32_t m_iForceNumLights = 0;

    // From "Vesk/Debug/"; "DisableShaders" is only read, the others are
    // created with their defaults.
    static CProbeSettings Read();
};

// Steps g-j and l of the probe: the capability fields of the record.
void ApplyAdapterCaps(CAdapterInfo& po_rxAdapter, const CAdapterCaps& p_krCaps, const CProbeSettings& p_krSettings);

}  // namespace Vesk
