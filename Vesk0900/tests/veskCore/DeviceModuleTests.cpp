/*
 * Checks how display adapters are listed, named and reduced to usable capabilities, using
 * hand-filled values in place of real hardware. The parts follow the path of a probe: pick an
 * adapter, read format masks, look up PCI names, scan display modes, then turn reported
 * capabilities plus debug settings into the fields of a CAdapterInfo. FullCaps() is the common
 * starting point of the capability tests, which change one input and look at the fields it should
 * affect. Only the settings tests at the end need a configuration, and their fixture supplies it.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskPciTable.h"

#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vesk;

namespace {

// Sets the three fields the selection tests vary and leaves the rest at their defaults. The tests
// give each adapter an ordinal equal to its list position, so the ordinal of the result tells
// which entry was picked.
CAdapterInfo Adapter(int32_t p_iOrdinal, bool p_bPrimary, bool p_bCapsUnavailable)
{
    CAdapterInfo xAdapter;
    xAdapter.m_iOrdinal = p_iOrdinal;
    xAdapter.m_bPrimary = p_bPrimary;
    xAdapter.m_bCapsUnavailable = p_bCapsUnavailable;
    return xAdapter;
}

TEST(DeviceModuleTest, AdapterOutsideTheTableFallsBackToThePrimaryOne)
{
    DynArray<CAdapterInfo> vxAdapters;
    vxAdapters.AddEntry(Adapter(0, false, false));
    vxAdapters.AddEntry(Adapter(1, true, false));
    // A valid index wins even though entry 0 is not the primary adapter.
    EXPECT_EQ(PickAdapter(vxAdapters, 0)->m_iOrdinal, 0);
    // Neither -1 nor 5 is an index into the two entries, so the primary one is returned. It stands
    // second in the list, so code that simply returned the first entry would fail here.
    EXPECT_EQ(PickAdapter(vxAdapters, -1)->m_iOrdinal, 1);
    EXPECT_EQ(PickAdapter(vxAdapters, 5)->m_iOrdinal, 1);
}

TEST(DeviceModuleTest, PrimaryAdapterWithoutCapabilitiesIsNoFallback)
{
    DynArray<CAdapterInfo> vxAdapters;
    vxAdapters.AddEntry(Adapter(0, true, true));
    // The only candidate for the fallback has no capabilities, so the result is null, and callers
    // have to be ready for that.
    EXPECT_EQ(PickAdapter(vxAdapters, -1), nullptr);
    // Asked for by its index it is still given.
    EXPECT_EQ(PickAdapter(vxAdapters, 0), &vxAdapters[0]);
    // An empty list also gives null. The temporary list is gone after this statement, which does
    // no harm because no pointer into it is kept.
    EXPECT_EQ(PickAdapter(DynArray<CAdapterInfo>(), -1), nullptr);
}

TEST(DeviceModuleTest, FormatMasksGiveBitsAndChannels)
{
    struct Case
    {
        uint32_t m_iFormat;
        int32_t m_iBits;
        // Masks stand in the order red, green, blue, alpha. A zero means the format has no such
        // channel.
        uint32_t m_viMasks[4];
    };
    // The rows cover what a simple rule would get wrong: A2B10G10R10 has red in the low bits
    // (0x3FF) and blue above green, and A4L4 reports its alpha mask 0xF0 but no colour mask for
    // the luminance.
    const Case axCases[] = {
        {D3DValue::kiFmtA8R8G8B8, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        {D3DValue::kiFmtR5G6B5, 16, {0xF800, 0x7E0, 0x1F, 0}},
        {D3DValue::kiFmtA1R5G5B5, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}},
        {D3DValue::kiFmtA2B10G10R10, 32, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}},
        {D3DValue::kiFmtA4L4, 8, {0, 0, 0, 0xF0}},
    };
    for (const Case& krCase : axCases) {
        // Starting from 1 shows that absent channels are really written as 0 and not just left
        // alone.
        uint32_t viMasks[4] = {1, 1, 1, 1};
        EXPECT_EQ(GetFormatMasks(krCase.m_iFormat, viMasks[0], viMasks[1], viMasks[2], viMasks[3]), krCase.m_iBits);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(viMasks[i], krCase.m_viMasks[i]) << krCase.m_iFormat << " channel " << i;
        }
    }
    uint32_t viMasks[4] = {7, 7, 7, 7};
    // A depth format has no colour masks: the result is -1 and the caller's values stay as they
    // were, here 7.
    EXPECT_EQ(GetFormatMasks(D3DValue::kiFmtD24S8, viMasks[0], viMasks[1], viMasks[2], viMasks[3]), -1);
    EXPECT_EQ(viMasks[0], 7u);
    EXPECT_EQ(viMasks[3], 7u);
}

// A record with device 0 names the vendor, one with subsystem 0 names the device, and one with all
// three names a particular card. The record after the end marker is there to prove that the lookup
// stops at the marker.
const CPciName kxFixtureTable[] = {
    {0x1000, 0, 0, "Maker A"},        {0x1000, 0x10, 0, "Card Ten"}, {0x1000, 0x10, 0x55551000, "Card Ten Special"},
    {0x1000, 0x20, 0, "Card Twenty"}, {0x2000, 0, 0, "Maker B"},     {kiPciEndVendor, 0, 0, nullptr},
    {0x3000, 0, 0, "Past the end"},
};
// Counts all seven records, including the marker and the one behind it, so the count alone cannot
// hide "Past the end".
constexpr int32_t kiFixtureCount = static_cast<int32_t>(sizeof(kxFixtureTable) / sizeof(kxFixtureTable[0]));

TEST(PciTableTest, LookUpPrefersSubsystemThenDeviceThenVendor)
{
    struct Case
    {
        uint32_t m_iVendor;
        uint32_t m_iDevice;
        uint32_t m_iSubsystem;
        const char* m_pkName;
    };
    // Each miss falls back one level. Subsystem 0x12341000 is unknown, so device 0x10 answers with
    // "Card Ten"; device 0x99 is unknown, so its vendor answers with "Maker A". Device 0x10 under
    // vendor 0x2000 must give "Maker B", as device numbers only count within their vendor.
    const Case axCases[] = {
        {0x1000, 0, 0, "Maker A"},
        {0x1000, 0x10, 0, "Card Ten"},
        {0x1000, 0x10, 0x55551000, "Card Ten Special"},
        {0x1000, 0x10, 0x12341000, "Card Ten"},
        {0x1000, 0x99, 0, "Maker A"},
        {0x2000, 0x10, 0, "Maker B"},
        {0x4000, 0, 0, nullptr},
        // The end record closes the table.
        {0x3000, 0, 0, nullptr},
    };
    for (const Case& krCase : axCases) {
        const char* pkName =
            FindPciName(kxFixtureTable, kiFixtureCount, krCase.m_iVendor, krCase.m_iDevice, krCase.m_iSubsystem);
        // EXPECT_STREQ accepts two null pointers as equal, so the rows without a name need no
        // separate check.
        EXPECT_STREQ(pkName, krCase.m_pkName) << std::hex << krCase.m_iVendor << ":" << krCase.m_iDevice;
    }
}

TEST(PciTableTest, CountBoundsATableWithoutItsEndRecord)
{
    // With a count of 2 only "Maker A" and "Card Ten" are visible. Device 0x20 sits at index 3,
    // out of reach, so the vendor name is the best match.
    EXPECT_STREQ(FindPciName(kxFixtureTable, 2, 0x1000, 0x20, 0), "Maker A");
    // "Maker B" is at index 4, the first record a count of 4 excludes.
    EXPECT_EQ(FindPciName(kxFixtureTable, 4, 0x2000, 0, 0), nullptr);
    EXPECT_EQ(FindPciName(nullptr, 4, 0x1000, 0, 0), nullptr);
}

TEST(PciTableTest, EngineTableIsSortedAndClosed)
{
    const CPciName* pkTable = GetPciTable();
    const int32_t iSize = GetPciTableSize();
    // Must be an ASSERT: the next line indexes with iSize - 1, so the test has to stop on an empty
    // table.
    ASSERT_GT(iSize, 1);
    EXPECT_EQ(pkTable[iSize - 1].m_iVendor, kiPciEndVendor);
    // Stops before the end record, which need not have a name. Equal neighbours are allowed
    // because one vendor has many records; the order of devices within a vendor is not checked
    // here.
    for (int32_t i = 1; i + 1 < iSize; ++i) {
        EXPECT_LE(pkTable[i - 1].m_iVendor, pkTable[i].m_iVendor) << i;
        EXPECT_NE(pkTable[i].m_pkName, nullptr);
    }
}

TEST(AdapterNameTest, NameIsVendorAndDeviceFromThePciTable)
{
    EXPECT_STREQ(ComposeAdapterName(0x10DE, 0x0402, 0).c_str(), "NVIDIA Corporation G84 [GeForce 8600 GT]");
    // A subsystem without its own record adds nothing.
    EXPECT_STREQ(ComposeAdapterName(0x10DE, 0x0402, 0x12345678).c_str(), "NVIDIA Corporation G84 [GeForce 8600 GT]");
    // An unknown device of a known vendor does not repeat the vendor.
    EXPECT_STREQ(ComposeAdapterName(0x10DE, 0xFFFE, 0).c_str(), "NVIDIA Corporation ");
    // The space that separates vendor and device stays even when no device name follows it.
    EXPECT_STREQ(ComposeAdapterName(0x4242, 0x0001, 0).c_str(), "Unknown Vendor ");
}

TEST(AdapterNameTest, DriverVersionIsItsFourPartsMostSignificantFirst)
{
    // Each part takes 16 bits: 0x0006, 0x000E, 0x000B and 0x0A2B read as 6, 14, 11 and 2603 (10 *
    // 256 + 43).
    EXPECT_STREQ(FormatDriverVersion(0x0006000E000B0A2BULL).c_str(), "6.14.11.2603");
    EXPECT_STREQ(FormatDriverVersion(0).c_str(), "0.0.0.0");
}

TEST(ModeScanTest, LargestAndSmallestComeFromTheLastFormatWithModes)
{
    CAdapterInfo xAdapter;
    // The scan writes its results into xAdapter as modes are added, so the test reads them from
    // there.
    CModeScan xScan(xAdapter);
    xScan.BeginFormat();
    xScan.Add(CDisplayMode(1600, 1200, 32, 60, D3DValue::kiFmtX8R8G8B8));
    xScan.Add(CDisplayMode(640, 480, 32, 60, D3DValue::kiFmtX8R8G8B8));
    // A second format with modes makes the largest and smallest start over: 1600x1200 and 640x480
    // no longer count, though both stay in the mode list.
    xScan.BeginFormat();
    xScan.Add(CDisplayMode(1024, 768, 16, 60, D3DValue::kiFmtR5G6B5));
    xScan.Add(CDisplayMode(1024, 768, 16, 85, D3DValue::kiFmtR5G6B5));
    xScan.Add(CDisplayMode(1280, 1024, 16, 60, D3DValue::kiFmtR5G6B5));
    // A format that gets no modes must leave the earlier results standing, so the restart cannot
    // happen in BeginFormat() alone.
    xScan.BeginFormat();

    EXPECT_EQ(xAdapter.m_vxModes.NumEntries(), 5);
    EXPECT_EQ(xAdapter.m_xLargestMode, CDisplayMode(1280, 1024, 16, 60, D3DValue::kiFmtR5G6B5));
    // The higher refresh rate is the smaller of two equal sizes.
    EXPECT_EQ(xAdapter.m_xSmallestMode, CDisplayMode(1024, 768, 16, 85, D3DValue::kiFmtR5G6B5));
}

TEST(ModeScanTest, LargeModesAreWeighedWithoutOverflow)
{
    CAdapterInfo xAdapter;
    CModeScan xScan(xAdapter);
    xScan.BeginFormat();
    xScan.Add(CDisplayMode(3840, 2160, 32, 60, D3DValue::kiFmtX8R8G8B8));
    // 7680 * 4320 is 33177600 pixels, and a further factor of 130 already exceeds 32 bits. Any
    // weight that multiplies the area by more than that needs a wider type to keep the two modes
    // in order.
    xScan.Add(CDisplayMode(7680, 4320, 32, 60, D3DValue::kiFmtX8R8G8B8));
    EXPECT_EQ(xAdapter.m_xLargestMode.m_iWidth, 7680u);
    EXPECT_EQ(xAdapter.m_xSmallestMode.m_iWidth, 3840u);
}

// Describes a capable adapter with everything the tests expect to be switched off or lowered. The
// pure device bit is left out on purpose of the expectation that m_bPureDevice stays false.
CAdapterCaps FullCaps()
{
    CAdapterCaps xCaps;
    xCaps.m_iCaps2 =
        D3DValue::kiCaps2FullScreenGamma | D3DValue::kiCaps2CanManageResource | D3DValue::kiCaps2DynamicTextures;
    xCaps.m_iDevCaps = D3DValue::kiDevCapsHwTnL | D3DValue::kiDevCapsHwRasterization;
    xCaps.m_iRasterCaps = D3DValue::kiRasterCapsFogRange;
    xCaps.m_iTextureCaps = D3DValue::kiTextureCapsVolumeMap;
    xCaps.m_iTextureOpCaps = D3DValue::kiTexOpCapsBumpEnvMap | D3DValue::kiTexOpCapsBumpEnvMapLuminance;
    xCaps.m_iStencilCaps = 0x1FF;
    xCaps.m_iMaxStreams = 16;
    xCaps.m_iMaxSimultaneousTextures = 8;
    xCaps.m_iMaxActiveLights = 8;
    // The low 16 bits carry the version, major in the upper byte and minor in the lower: 0x0200 is
    // 2.0. The high word marks the kind of shader, 0xFFFE for vertex and 0xFFFF for pixel.
    xCaps.m_iVertexShaderVersion = 0xFFFE0200;
    xCaps.m_iPixelShaderVersion = 0xFFFF0200;
    xCaps.m_iMaxVertexShaderConst = 256;
    xCaps.m_bD24S8 = true;
    return xCaps;
}

TEST(AdapterCapsTest, CapabilitiesAreTakenAsReported)
{
    CAdapterInfo xAdapter;
    ApplyAdapterCaps(xAdapter, FullCaps(), CProbeSettings());
    EXPECT_TRUE(xAdapter.m_bVertexShaders);
    EXPECT_TRUE(xAdapter.m_bPixelShaders);
    EXPECT_EQ(xAdapter.m_iVSMajor, 2);
    EXPECT_EQ(xAdapter.m_iPSMajor, 2);
    EXPECT_EQ(xAdapter.m_iMaxVSConsts, 256);
    EXPECT_TRUE(xAdapter.m_bFullScreenGamma);
    EXPECT_TRUE(xAdapter.m_bResourceManagement);
    EXPECT_TRUE(xAdapter.m_bDynamicTextures);
    EXPECT_TRUE(xAdapter.m_bHardwareTnL);
    EXPECT_TRUE(xAdapter.m_bHardwareRasterization);
    EXPECT_FALSE(xAdapter.m_bPureDevice);
    EXPECT_TRUE(xAdapter.m_bMultipleStreams);
    EXPECT_TRUE(xAdapter.m_bBumpMapping);
    EXPECT_TRUE(xAdapter.m_bRangeFog);
    EXPECT_TRUE(xAdapter.m_bVolumeTextures);
    EXPECT_TRUE(xAdapter.m_bD24S8);
    // Reported as 0x1FF, so the ninth bit is expected to be masked away.
    EXPECT_EQ(xAdapter.m_iStencilOps, 0xFF);
    EXPECT_EQ(xAdapter.m_iTextureUnits, 8);
    EXPECT_EQ(xAdapter.m_iLights, 8);
}

TEST(AdapterCapsTest, ForcedShaderVersionsOnlyLower)
{
    struct Case
    {
        int32_t m_iForced;
        int32_t m_iMajor;
        int32_t m_iMinor;
    };
    // Versions are written as major * 10 + minor, so 11 is 1.1. The adapter has 2.0: 30 asks for
    // more than that and changes nothing, while 0 and -5 mean that nothing is forced.
    const Case axCases[] = {{11, 1, 1}, {30, 2, 0}, {20, 2, 0}, {0, 2, 0}, {-5, 2, 0}};
    for (const Case& krCase : axCases) {
        CProbeSettings xSettings;
        xSettings.m_iForceVSVersion = krCase.m_iForced;
        xSettings.m_iForcePSVersion = krCase.m_iForced;
        CAdapterInfo xAdapter;
        ApplyAdapterCaps(xAdapter, FullCaps(), xSettings);
        EXPECT_EQ(xAdapter.m_iVSMajor, krCase.m_iMajor) << krCase.m_iForced;
        EXPECT_EQ(xAdapter.m_iVSMinor, krCase.m_iMinor) << krCase.m_iForced;
        EXPECT_EQ(xAdapter.m_iPSMajor, krCase.m_iMajor) << krCase.m_iForced;
        EXPECT_EQ(xAdapter.m_iPSMinor, krCase.m_iMinor) << krCase.m_iForced;
    }
}

TEST(AdapterCapsTest, DisabledShadersLeaveNoShadersAtAll)
{
    CProbeSettings xSettings;
    xSettings.m_bDisableShaders = true;
    // Disabling has to win over a forced version, otherwise the major version would come out as 1
    // and not 0.
    xSettings.m_iForceVSVersion = 11;
    CAdapterInfo xAdapter;
    ApplyAdapterCaps(xAdapter, FullCaps(), xSettings);
    EXPECT_FALSE(xAdapter.m_bVertexShaders);
    EXPECT_FALSE(xAdapter.m_bPixelShaders);
    EXPECT_EQ(xAdapter.m_iVSMajor, 0);
    EXPECT_EQ(xAdapter.m_iPSMajor, 0);
}

TEST(AdapterCapsTest, VertexShadersWithoutPixelShadersAreDropped)
{
    CAdapterCaps xCaps = FullCaps();
    // The vertex shader version still says 2.0. It must be dropped with the pixel shaders, and its
    // version numbers cleared too, so that flag and numbers agree.
    xCaps.m_iPixelShaderVersion = 0;
    CAdapterInfo xAdapter;
    ApplyAdapterCaps(xAdapter, xCaps, CProbeSettings());
    EXPECT_FALSE(xAdapter.m_bVertexShaders);
    EXPECT_EQ(xAdapter.m_iVSMajor, 0);
    EXPECT_EQ(xAdapter.m_iVSMinor, 0);
}

TEST(AdapterCapsTest, DebugSettingsLowerUnitsAndSwitchFeaturesOff)
{
    struct Case
    {
        int32_t m_iForced;
        int32_t m_iExpected;
    };
    // One expected value serves both limits because FullCaps() reports 8 texture units and 8
    // lights. Only 2 lowers them; 0 and -3 force nothing, and 12 cannot raise them.
    const Case axCases[] = {{2, 2}, {0, 8}, {-3, 8}, {12, 8}};
    for (const Case& krCase : axCases) {
        CProbeSettings xSettings;
        xSettings.m_iForceNumTMUs = krCase.m_iForced;
        xSettings.m_iForceNumLights = krCase.m_iForced;
        CAdapterInfo xAdapter;
        ApplyAdapterCaps(xAdapter, FullCaps(), xSettings);
        EXPECT_EQ(xAdapter.m_iTextureUnits, krCase.m_iExpected) << krCase.m_iForced;
        EXPECT_EQ(xAdapter.m_iLights, krCase.m_iExpected) << krCase.m_iForced;
    }
    CProbeSettings xSettings;
    xSettings.m_bDisableBumpMap = true;
    xSettings.m_bDisableVolumeTextures = true;
    CAdapterInfo xAdapter;
    // FullCaps() reports both features, so a false below can only come from the settings.
    ApplyAdapterCaps(xAdapter, FullCaps(), xSettings);
    EXPECT_FALSE(xAdapter.m_bBumpMapping);
    EXPECT_FALSE(xAdapter.m_bVolumeTextures);
}

// An empty configuration in a fresh folder, put in place of the engine's.
class ProbeSettingsTest : public ::testing::Test
{
protected:
    // Shows whether a setting has a node in the user configuration, which is how the tests see
    // what Read() has listed.
    bool Exists(const char* p_pkPath) const { return m_xConfig.UserNode(p_pkPath) != nullptr; }

    // GoogleTest builds a new fixture object for each test, so values set in one test do not reach
    // the next.
    vesktest::CEngineConfig m_xConfig{"vesk_probe_"};
};

TEST_F(ProbeSettingsTest, DisableShadersIsOnlyReadWhileTheOthersAreListed)
{
    // Reading has a side effect: settings that were absent get a node, so they can be found in the
    // configuration. DisableShaders is the exception and gets none.
    const CProbeSettings xDefaults = CProbeSettings::Read();
    EXPECT_FALSE(xDefaults.m_bDisableShaders);
    EXPECT_EQ(xDefaults.m_iForceVSVersion, 0);
    EXPECT_FALSE(Exists("Vesk/Debug/DisableShaders"));
    EXPECT_TRUE(Exists("Vesk/Debug/ForceVSVersion"));
    EXPECT_TRUE(Exists("Vesk/Debug/ForceNumTMUs"));
    EXPECT_TRUE(Exists("Vesk/Debug/DisableVolumeTextures"));
}

TEST_F(ProbeSettingsTest, SettingsAreReadFromTheDebugGroup)
{
    m_xConfig->SetI("Vesk/Debug/DisableShaders", 1);
    m_xConfig->SetI("Vesk/Debug/ForceVSVersion", 11);
    m_xConfig->SetI("Vesk/Debug/ForcePSVersion", 14);
    m_xConfig->SetI("Vesk/Debug/DisableBumpMap", 1);
    m_xConfig->SetI("Vesk/Debug/ForceNumTMUs", 2);
    m_xConfig->SetI("Vesk/Debug/ForceNumLights", 3);
    // Read() returns the raw numbers, such as 14 for the pixel shader version. Holding them
    // against the hardware is left to ApplyAdapterCaps().
    const CProbeSettings xSettings = CProbeSettings::Read();
    EXPECT_TRUE(xSettings.m_bDisableShaders);
    EXPECT_EQ(xSettings.m_iForceVSVersion, 11);
    EXPECT_EQ(xSettings.m_iForcePSVersion, 14);
    EXPECT_TRUE(xSettings.m_bDisableBumpMap);
    // The one setting not written above keeps its default, so the others do not influence it.
    EXPECT_FALSE(xSettings.m_bDisableVolumeTextures);
    EXPECT_EQ(xSettings.m_iForceNumTMUs, 2);
    EXPECT_EQ(xSettings.m_iForceNumLights, 3);
}

}  // namespace
