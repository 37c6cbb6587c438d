/*
 * Turns what a graphics adapter reports into the CAdapterInfo values used to pick and describe it.
 * CProbeSettings::Read collects the debug overrides, and ApplyAdapterCaps combines them with the
 * raw capabilities; an override can lower or switch off a capability but not add one. CModeScan
 * records display modes and tracks the largest and smallest, with BeginFormat resetting the scores
 * that Add compares against, so it belongs before the modes of a format. The remaining functions
 * are look-ups and text helpers that keep no state.
 */
#include "veskCore/veskDeviceModule.h"

#include "veskCore/veskConfig.h"
#include "veskCore/veskPciTable.h"

#include <algorithm>
#include <limits>

namespace Vesk {

namespace {

// One pixel layout: its size in bits and the bits of each channel. A mask of 0 means that the
// format has no separate field for that channel. R5G6B5, for example, has red in the top five bits
// (0xF800), green in the next six (0x7E0) and blue in the low five (0x1F).
struct CFormatMasks
{
    uint32_t m_iFormat;
    int32_t m_iBits;
    uint32_t m_iRed;
    uint32_t m_iGreen;
    uint32_t m_iBlue;
    uint32_t m_iAlpha;
};

const CFormatMasks kxFormatMasks[] = {
    {D3DValue::kiFmtR8G8B8, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DValue::kiFmtA8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {D3DValue::kiFmtX8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DValue::kiFmtR5G6B5, 16, 0xF800, 0x7E0, 0x1F, 0},
    {D3DValue::kiFmtX1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {D3DValue::kiFmtA1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {D3DValue::kiFmtA4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {D3DValue::kiFmtR3G3B2, 8, 0xE0, 0x1C, 0x3, 0},
    {D3DValue::kiFmtA8, 8, 0, 0, 0, 0xFF},
    {D3DValue::kiFmtA8R3G3B2, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {D3DValue::kiFmtX4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0},
    {D3DValue::kiFmtA2B10G10R10, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    {D3DValue::kiFmtG16R16, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {D3DValue::kiFmtA8P8, 16, 0, 0, 0, 0xFF00},
    {D3DValue::kiFmtP8, 8, 0, 0, 0, 0},
    {D3DValue::kiFmtL8, 8, 0, 0, 0, 0},
    {D3DValue::kiFmtA8L8, 16, 0, 0, 0, 0xFF00},
    {D3DValue::kiFmtA4L4, 8, 0, 0, 0, 0xF0},
};

// Makes the area outweigh the refresh rate: one more pixel counts as much as 250 Hz, so the rate
// only decides between modes of the same area as long as rates differ by less than that.
constexpr int64_t kiModeAreaWeight = 250;

// The major version is the second byte and the minor version the lowest: 0xFFFE0300 gives 3 and 0.
int32_t MajorOf(uint32_t p_iVersion)
{
    return static_cast<int32_t>((p_iVersion >> 8) & 0xFF);
}

int32_t MinorOf(uint32_t p_iVersion)
{
    return static_cast<int32_t>(p_iVersion & 0xFF);
}

// A forced version F > 0 (major F / 10, minor F % 10) only ever lowers.
void LowerVersion(int32_t p_iForced, int32_t& po_riMajor, int32_t& po_riMinor)
{
    if (p_iForced <= 0) {
        return;
    }
    // Versions are compared as major x 10 + minor. On a 3.0 adapter a forced 20 gives 2.0, while a
    // forced 30 or 40 changes nothing.
    if (p_iForced < po_riMajor * 10 + po_riMinor) {
        po_riMajor = p_iForced / 10;
        po_riMinor = p_iForced % 10;
    }
}

int32_t LowerCount(uint32_t p_iCount, int32_t p_iForced)
{
    // Capped before the cast, since 0xFFFFFFFF would otherwise turn into -1. With a count of 8, a
    // forced 4 gives 4, and a forced 16 or 0 leaves 8.
    const int32_t iCount = static_cast<int32_t>(std::min<uint32_t>(p_iCount, std::numeric_limits<int32_t>::max()));
    return p_iForced > 0 && p_iForced < iCount ? p_iForced : iCount;
}

// The order matters: the reported versions are read first, then lowered or zeroed, and only then
// do the two shader flags follow from what is left.
void ApplyShaderCaps(CAdapterInfo& po_rxAdapter, const CAdapterCaps& p_krCaps, const CProbeSettings& p_krSettings)
{
    po_rxAdapter.m_iVSMajor = MajorOf(p_krCaps.m_iVertexShaderVersion);
    po_rxAdapter.m_iVSMinor = MinorOf(p_krCaps.m_iVertexShaderVersion);
    po_rxAdapter.m_iPSMajor = MajorOf(p_krCaps.m_iPixelShaderVersion);
    po_rxAdapter.m_iPSMinor = MinorOf(p_krCaps.m_iPixelShaderVersion);
    po_rxAdapter.m_iMaxVSConsts =
        static_cast<int32_t>(std::min<uint32_t>(p_krCaps.m_iMaxVertexShaderConst, std::numeric_limits<int32_t>::max()));
    if (p_krSettings.m_bDisableShaders) {
        po_rxAdapter.m_iVSMajor = po_rxAdapter.m_iVSMinor = 0;
        po_rxAdapter.m_iPSMajor = po_rxAdapter.m_iPSMinor = 0;
    } else {
        LowerVersion(p_krSettings.m_iForceVSVersion, po_rxAdapter.m_iVSMajor, po_rxAdapter.m_iVSMinor);
        LowerVersion(p_krSettings.m_iForcePSVersion, po_rxAdapter.m_iPSMajor, po_rxAdapter.m_iPSMinor);
    }
    // The version word carries a type tag in its high half: the version
    // proper decides whether shaders exist.
    po_rxAdapter.m_bVertexShaders = po_rxAdapter.m_iVSMajor != 0 || po_rxAdapter.m_iVSMinor != 0;
    // A word such as 0xFFFF0000 is not zero, yet its version is 0.0 and it counts as no pixel
    // shaders.
    po_rxAdapter.m_bPixelShaders = po_rxAdapter.m_iPSMajor != 0 || po_rxAdapter.m_iPSMinor != 0;
    // Vertex shaders are of no use to the engine without pixel shaders.
    if (po_rxAdapter.m_bVertexShaders && !po_rxAdapter.m_bPixelShaders) {
        // Flag and version are cleared together, so that a nonzero version still means usable
        // vertex shaders.
        po_rxAdapter.m_bVertexShaders = false;
        po_rxAdapter.m_iVSMajor = po_rxAdapter.m_iVSMinor = 0;
    }
}

}  // namespace

const uint32_t kviProbeFormats[kiProbeFormatCount] = {
    D3DValue::kiFmtX8R8G8B8, D3DValue::kiFmtA8R8G8B8, D3DValue::kiFmtA2R10G10B10,
    D3DValue::kiFmtX1R5G5B5, D3DValue::kiFmtA1R5G5B5, D3DValue::kiFmtR5G6B5,
};

// Returns the bits per pixel. For a format that is not in the table it returns -1 and leaves the
// four masks untouched, so check the result before reading them.
int32_t GetFormatMasks(uint32_t p_iFormat, uint32_t& po_riRed, uint32_t& po_riGreen, uint32_t& po_riBlue,
                       uint32_t& po_riAlpha)
{
    for (const CFormatMasks& krEntry : kxFormatMasks) {
        if (krEntry.m_iFormat == p_iFormat) {
            po_riRed = krEntry.m_iRed;
            po_riGreen = krEntry.m_iGreen;
            po_riBlue = krEntry.m_iBlue;
            po_riAlpha = krEntry.m_iAlpha;
            return krEntry.m_iBits;
        }
    }
    return -1;
}

// A valid index wins even if that adapter is not primary or has no capabilities. Otherwise the
// first primary adapter with capabilities is taken, or null if there is none. The result points
// into the array and is good only as long as its entries stay in place.
const CAdapterInfo* PickAdapter(const DynArray<CAdapterInfo>& p_krAdapters, int32_t p_iIndex)
{
    if (p_iIndex >= 0 && p_iIndex < p_krAdapters.NumEntries()) {
        return &p_krAdapters[p_iIndex];
    }
    for (const CAdapterInfo& krAdapter : p_krAdapters) {
        if (!krAdapter.m_bCapsUnavailable && krAdapter.m_bPrimary) {
            return &krAdapter;
        }
    }
    return nullptr;
}

YStr ComposeAdapterName(uint32_t p_iVendor, uint32_t p_iDevice, uint32_t p_iSubsystem)
{
    const char* pkVendor = GetPciName(p_iVendor, 0, 0);
    const YStr sVendor(pkVendor != nullptr ? pkVendor : "Unknown Vendor");
    // Only a record of this very device names it: the vendor's record, which
    // the look-up falls back to, would repeat the vendor's name.
    const CPciName* pkDevice = GetPciRecord(p_iVendor, p_iDevice, 0);
    const CPciName* pkSubsystem = GetPciRecord(p_iVendor, p_iDevice, p_iSubsystem);
    YStr sDevice;
    if (pkDevice != nullptr && pkDevice->m_iDevice == p_iDevice && pkDevice->m_pkName[0] != '\0') {
        sDevice = pkDevice->m_pkName;
        // The same pointer means that both look-ups ended at one record, whose name must not
        // appear twice; the subsystem number has to match as well.
        if (pkSubsystem != pkDevice && pkSubsystem->m_iSubsystem == p_iSubsystem) {
            sDevice += YStr(" ") + pkSubsystem->m_pkName;
        }
    }
    // An unnamed device leaves the vendor's name followed by a space.
    return sVendor + " " + sDevice;
}

// Four 16-bit parts, highest first: 0x0006000E000A1A2B becomes "6.14.10.6699".
YStr FormatDriverVersion(uint64_t p_iVersion)
{
    return YStr::Create("%d.%d.%d.%d", static_cast<int>((p_iVersion >> 48) & 0xFFFF),
                        static_cast<int>((p_iVersion >> 32) & 0xFFFF), static_cast<int>((p_iVersion >> 16) & 0xFFFF),
                        static_cast<int>(p_iVersion & 0xFFFF));
}

// Resets the scores but not the modes already picked; those stay in the adapter until a later Add
// replaces them.
void CModeScan::BeginFormat()
{
    m_iBestScore = 0;
    // Every real mode lies below this, so a smallest mode is always found.
    m_iLowestScore = std::numeric_limits<int64_t>::max();
}

void CModeScan::Add(const CDisplayMode& p_krMode)
{
    m_rxAdapter.m_vxModes.AddEntry(p_krMode);
    // In 64 bits: large modes overflow 32-bit scores.
    const int64_t iWeighted = static_cast<int64_t>(p_krMode.GetArea()) * kiModeAreaWeight;
    const int64_t iRefresh = p_krMode.m_iRefreshRate;
    // The refresh rate is added here and subtracted below, so at equal area the faster mode wins
    // both picks. For an area of 307200, 60 Hz scores 76800060 and 76799940, and 75 Hz scores
    // 76800075 and 76799925. Between equal scores the first mode stays.
    if (iWeighted + iRefresh > m_iBestScore) {
        m_iBestScore = iWeighted + iRefresh;
        m_rxAdapter.m_xLargestMode = p_krMode;
    }
    if (iWeighted - iRefresh < m_iLowestScore) {
        m_iLowestScore = iWeighted - iRefresh;
        m_rxAdapter.m_xSmallestMode = p_krMode;
    }
}

// A forced number of 0 means no override, because LowerVersion and LowerCount ignore values that
// are not above 0.
CProbeSettings CProbeSettings::Read()
{
    CProbeSettings xSettings;
    xSettings.m_bDisableShaders = CVeskConfig::QueryBool("Debug", "DisableShaders", false);
    xSettings.m_iForceVSVersion = CVeskConfig::GetInt("Debug", "ForceVSVersion", 0);
    xSettings.m_iForcePSVersion = CVeskConfig::GetInt("Debug", "ForcePSVersion", 0);
    xSettings.m_bDisableBumpMap = CVeskConfig::GetBool("Debug", "DisableBumpMap", false);
    xSettings.m_bDisableVolumeTextures = CVeskConfig::GetBool("Debug", "DisableVolumeTextures", false);
    xSettings.m_iForceNumTMUs = CVeskConfig::GetInt("Debug", "ForceNumTMUs", 0);
    xSettings.m_iForceNumLights = CVeskConfig::GetInt("Debug", "ForceNumLights", 0);
    return xSettings;
}

void ApplyAdapterCaps(CAdapterInfo& po_rxAdapter, const CAdapterCaps& p_krCaps, const CProbeSettings& p_krSettings)
{
    po_rxAdapter.m_bD24S8 = p_krCaps.m_bD24S8;
    po_rxAdapter.m_iStencilOps = static_cast<uint8_t>(p_krCaps.m_iStencilCaps & 0xFF);
    po_rxAdapter.m_bFullScreenGamma = (p_krCaps.m_iCaps2 & D3DValue::kiCaps2FullScreenGamma) != 0;
    po_rxAdapter.m_bVertexStreams = p_krCaps.m_iMaxStreams > 0;
    po_rxAdapter.m_bMultipleStreams = p_krCaps.m_iMaxStreams > 1;
    po_rxAdapter.m_bHardwareRasterization = (p_krCaps.m_iDevCaps & D3DValue::kiDevCapsHwRasterization) != 0;
    po_rxAdapter.m_bHardwareTnL = (p_krCaps.m_iDevCaps & D3DValue::kiDevCapsHwTnL) != 0;
    po_rxAdapter.m_bPureDevice = (p_krCaps.m_iDevCaps & D3DValue::kiDevCapsPureDevice) != 0;
    po_rxAdapter.m_bResourceManagement = (p_krCaps.m_iCaps2 & D3DValue::kiCaps2CanManageResource) != 0;
    ApplyShaderCaps(po_rxAdapter, p_krCaps, p_krSettings);

    po_rxAdapter.m_bDynamicTextures = (p_krCaps.m_iCaps2 & D3DValue::kiCaps2DynamicTextures) != 0;
    const uint32_t iBumpOps = D3DValue::kiTexOpCapsBumpEnvMap | D3DValue::kiTexOpCapsBumpEnvMapLuminance;
    // Both operations must be present: comparing with the whole mask, not with 0, turns down a
    // card that offers just one of them.
    po_rxAdapter.m_bBumpMapping = (p_krCaps.m_iTextureOpCaps & iBumpOps) == iBumpOps && !p_krSettings.m_bDisableBumpMap;
    po_rxAdapter.m_bRangeFog = (p_krCaps.m_iRasterCaps & D3DValue::kiRasterCapsFogRange) != 0;
    po_rxAdapter.m_bVolumeTextures =
        (p_krCaps.m_iTextureCaps & D3DValue::kiTextureCapsVolumeMap) != 0 && !p_krSettings.m_bDisableVolumeTextures;
    po_rxAdapter.m_iTextureUnits = LowerCount(p_krCaps.m_iMaxSimultaneousTextures, p_krSettings.m_iForceNumTMUs);
    po_rxAdapter.m_iLights = LowerCount(p_krCaps.m_iMaxActiveLights, p_krSettings.m_iForceNumLights);
}

}  // namespace Vesk
