/*
 * Checks the rules that turn an adapter description and a word of device flags into the parameters
 * for creating a device, and the small calculations around a running one: gamma, frame rate,
 * window placement and screenshot names. ShaderAdapter() supplies the description and Choose()
 * passes it to ChooseDevice() with a fixed display mode, so most tests vary only the flags or one
 * adapter field. The rules work on plain values and return plain values, so no device or window is
 * created.
 */
#include "veskCore/veskDeviceRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vesk;

namespace {

// Its values differ from those of software vertex shaders (version 20, 256 constants), so a test
// can tell whether a result came from the adapter or from the software fallback.
CAdapterInfo ShaderAdapter()
{
    CAdapterInfo xAdapter;
    xAdapter.m_bHardwareTnL = true;
    xAdapter.m_bVertexShaders = true;
    xAdapter.m_bPixelShaders = true;
    xAdapter.m_iVSMajor = 3;
    xAdapter.m_iPSMajor = 2;
    xAdapter.m_iPSMinor = 0;
    xAdapter.m_iMaxVSConsts = 128;
    return xAdapter;
}

CDeviceChoice Choose(const CAdapterInfo& p_krAdapter, uint32_t p_iFlags)
{
    // The desktop mode is 800x600 while the full-screen size passed below is 1024x768, so a mix-up
    // of the two would show in the back buffer size.
    const CDisplayMode xMode(800, 600, 16, 60, D3DValue::kiFmtR5G6B5);
    return ChooseDevice(p_krAdapter, p_iFlags, xMode, 1024, 768, true);
}

TEST(DeviceRulesTest, VertexProcessingFollowsTheWordWhereTheAdapterCanTransform)
{
    struct Case
    {
        uint32_t m_iFlags;
        int32_t m_iMode;
        uint32_t m_iBehavior;
    };
    // The low two bits of the flags select the processing, and 0 and 1 both mean hardware.
    const Case axCases[] = {
        {0, VP_Hardware, D3DValue::kiCreateHardwareVP},
        {1, VP_Hardware, D3DValue::kiCreateHardwareVP},
        {2, VP_Software, D3DValue::kiCreateSoftwareVP},
        {3, VP_Mixed, D3DValue::kiCreateMixedVP},
    };
    for (const Case& krCase : axCases) {
        const CDeviceChoice xChoice = Choose(ShaderAdapter(), krCase.m_iFlags);
        EXPECT_EQ(xChoice.m_iVertexProcessing, krCase.m_iMode) << krCase.m_iFlags;
        // On this adapter the flag is set for pure hardware processing only. Mixed processing has
        // it set only where vertex shaders run in software, as a later test shows.
        EXPECT_EQ(xChoice.m_bHardwareVertexProcessing, krCase.m_iMode == VP_Hardware) << krCase.m_iFlags;
        // The FPU flag is expected in every case; without it Direct3D may lower the floating-point
        // precision of the calling thread.
        EXPECT_EQ(xChoice.m_iBehaviorFlags, krCase.m_iBehavior | D3DValue::kiCreateFpuPreserve) << krCase.m_iFlags;
        EXPECT_EQ(xChoice.m_iVertexShaderVersion, 30);
        EXPECT_EQ(xChoice.m_iMaxVertexShaderConsts, 128);
        EXPECT_FALSE(xChoice.m_bSoftwareVertexShaders);
    }
}

TEST(DeviceRulesTest, AdapterWithoutTransformAndLightingAlwaysGetsSoftwareProcessing)
{
    CAdapterInfo xAdapter = ShaderAdapter();
    xAdapter.m_bHardwareTnL = false;
    // Runs through all four values of the selection bits, as none of them may bring hardware
    // processing back.
    for (uint32_t iFlags = 0; iFlags < 4; ++iFlags) {
        const CDeviceChoice xChoice = Choose(xAdapter, iFlags);
        EXPECT_EQ(xChoice.m_iVertexProcessing, VP_Software) << iFlags;
        EXPECT_EQ(xChoice.m_iBehaviorFlags & D3DValue::kiCreateSoftwareVP, D3DValue::kiCreateSoftwareVP);
    }
}

TEST(DeviceRulesTest, AdapterWithoutVertexShadersGetsMixedProcessingWithSoftwareShaders)
{
    CAdapterInfo xAdapter = ShaderAdapter();
    xAdapter.m_bVertexShaders = false;
    // Flag and version are cleared together, the state ApplyAdapterCaps() leaves behind when it
    // drops vertex shaders.
    xAdapter.m_iVSMajor = 0;
    const CDeviceChoice xChoice = Choose(xAdapter, 0);
    EXPECT_EQ(xChoice.m_iVertexProcessing, VP_Mixed);
    // Both flags together make shader binding switch the processing.
    EXPECT_TRUE(xChoice.m_bHardwareVertexProcessing);
    EXPECT_TRUE(xChoice.SwitchesProcessingForShaders());
    EXPECT_FALSE(Choose(ShaderAdapter(), 0).SwitchesProcessingForShaders());
    EXPECT_TRUE(xChoice.m_bSoftwareVertexShaders);
    // Software shaders bring their own limits: version 2.0 and 256 constants, not the adapter's 0
    // and 128.
    EXPECT_EQ(xChoice.m_iVertexShaderVersion, 20);
    EXPECT_EQ(xChoice.m_iMaxVertexShaderConsts, 256);
    EXPECT_EQ(xChoice.m_iBehaviorFlags, D3DValue::kiCreateMixedVP | D3DValue::kiCreateFpuPreserve);
    // An explicit software request stays software.
    EXPECT_EQ(Choose(xAdapter, 2).m_iVertexProcessing, VP_Software);
}

TEST(DeviceRulesTest, PixelShaderVersionIsZeroWithoutPixelShaders)
{
    CAdapterInfo xAdapter = ShaderAdapter();
    EXPECT_EQ(Choose(xAdapter, 0).m_iPixelShaderVersion, 20);
    // The version fields still say 2.0, so the zero expected below has to come from the flag.
    xAdapter.m_bPixelShaders = false;
    const CDeviceChoice xChoice = Choose(xAdapter, 0);
    EXPECT_FALSE(xChoice.m_bPixelShaders);
    EXPECT_EQ(xChoice.m_iPixelShaderVersion, 0);
}

TEST(DeviceRulesTest, VerticalSyncIsHonouredOnlyWithDefaultOrCopySwap)
{
    struct Case
    {
        uint32_t m_iSwapBits;
        uint32_t m_iSwapEffect;
        bool m_bSyncs;
    };
    // Bits 0x20 and 0x40 form one field. Its values 0 and 1 both give the discard effect but
    // differ in vertical sync, so the swap effect alone does not tell whether the sync is
    // honoured.
    const Case axCases[] = {
        {0x00, D3DValue::kiSwapDiscard, true},
        {0x20, D3DValue::kiSwapDiscard, false},
        {0x40, D3DValue::kiSwapFlip, false},
        {0x60, D3DValue::kiSwapCopy, true},
    };
    for (const Case& krCase : axCases) {
        const CDeviceChoice xSync = Choose(ShaderAdapter(), krCase.m_iSwapBits | DeviceFlag::kiVSync);
        EXPECT_EQ(xSync.m_iSwapEffect, krCase.m_iSwapEffect) << krCase.m_iSwapBits;
        EXPECT_EQ(xSync.m_iPresentInterval, krCase.m_bSyncs ? D3DValue::kiIntervalOne : D3DValue::kiIntervalImmediate)
            << krCase.m_iSwapBits;
        // Without the sync flag the interval is immediate for every swap setting.
        EXPECT_EQ(Choose(ShaderAdapter(), krCase.m_iSwapBits).m_iPresentInterval, D3DValue::kiIntervalImmediate);
    }
}

TEST(DeviceRulesTest, FullScreenTakesTheFullScreenSizeAndWindowedTheClientSize)
{
    const CDeviceChoice xFull = Choose(ShaderAdapter(), DeviceFlag::kiFullScreen);
    EXPECT_FALSE(xFull.m_bWindowed);
    EXPECT_EQ(xFull.m_iBackBufferWidth, 1024u);
    EXPECT_EQ(xFull.m_iBackBufferHeight, 768u);
    const CDeviceChoice xWindow = Choose(ShaderAdapter(), 0);
    EXPECT_TRUE(xWindow.m_bWindowed);
    // Zero makes Direct3D take the size of the window's client area.
    EXPECT_EQ(xWindow.m_iBackBufferWidth, 0u);
    EXPECT_EQ(xWindow.m_iBackBufferHeight, 0u);
}

TEST(DeviceRulesTest, BackBufferIs32BitUnlessTheModeFormatIsAllowed)
{
    const CDisplayMode xMode(800, 600, 16, 60, D3DValue::kiFmtR5G6B5);
    // The last argument decides: true gives the 32-bit format although the mode is 16-bit, false
    // lets the mode's own format through.
    EXPECT_EQ(ChooseDevice(ShaderAdapter(), 0, xMode, 0, 0, true).m_iBackBufferFormat, D3DValue::kiFmtA8R8G8B8);
    EXPECT_EQ(ChooseDevice(ShaderAdapter(), 0, xMode, 0, 0, false).m_iBackBufferFormat, D3DValue::kiFmtR5G6B5);
}

TEST(DeviceRulesTest, PureDeviceAndDriverManagementBitsReachTheBehaviourFlags)
{
    const uint32_t iBehavior =
        Choose(ShaderAdapter(), DeviceFlag::kiPureDevice | DeviceFlag::kiDisableDriverManagement).m_iBehaviorFlags;
    // Single bits are tested because the processing flag is part of the same word.
    EXPECT_NE(iBehavior & D3DValue::kiCreatePureDevice, 0u);
    EXPECT_NE(iBehavior & D3DValue::kiCreateDisableDriverManagement, 0u);
    EXPECT_NE(iBehavior & D3DValue::kiCreateFpuPreserve, 0u);
}

TEST(DeviceRulesTest, DepthFormatsAreTriedFrom24BitStencilDown)
{
    // The position in the array is the order of the attempts. The first two formats carry stencil
    // bits and D16 has none, so reordering them could cost the stencil buffer.
    EXPECT_EQ(kviDepthFormats[0], D3DValue::kiFmtD24S8);
    EXPECT_EQ(kviDepthFormats[1], D3DValue::kiFmtD15S1);
    EXPECT_EQ(kviDepthFormats[2], D3DValue::kiFmtD16);
}

TEST(DeviceRulesTest, GammaIsClampedToItsRange)
{
    EXPECT_FLOAT_EQ(ClampGamma(0.05f), 0.1f);
    EXPECT_FLOAT_EQ(ClampGamma(20.0f), 10.0f);
    EXPECT_FLOAT_EQ(ClampGamma(2.2f), 2.2f);
    EXPECT_FLOAT_EQ(ClampGamma(-1.0f), 0.1f);
    // NaN fails every comparison and could slip through a plain range check, so it is expected to
    // become the neutral 1.0.
    EXPECT_FLOAT_EQ(ClampGamma(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(DeviceRulesTest, GammaRampRisesFromZeroToFullScale)
{
    uint16_t viRamp[kiGammaRampSize] = {};
    BuildGammaRamp(1.0f, viRamp);
    EXPECT_EQ(viRamp[0], 0);
    EXPECT_EQ(viRamp[128], static_cast<uint16_t>(128 * 0.003921569 * 65535.0));
    // The factor 0.003921569 is slightly above 1/255, so the last entry works out to about
    // 65535.006. Cutting off the fraction keeps it at 65535; a value of 65536 would not fit the 16
    // bits.
    EXPECT_EQ(viRamp[255], 65535);
    BuildGammaRamp(2.0f, viRamp);
    // The exponent is 1 / gamma. With gamma 2 entry 64 becomes 32831, where gamma 1 gives 16448,
    // so a larger gamma brightens the middle of the ramp.
    EXPECT_EQ(viRamp[64], static_cast<uint16_t>(std::pow(64 * 0.003921569, 0.5) * 65535.0));
    for (int32_t i = 1; i < kiGammaRampSize; ++i) {
        EXPECT_GE(viRamp[i], viRamp[i - 1]);
    }
}

TEST(DeviceRulesTest, FrameRateIsMeasuredOverFivePresents)
{
    CFrameRate xRate(1000);
    // Within the millisecond of the fifth frame before.
    for (int32_t i = 0; i < 5; ++i) {
        xRate.Present(1000, 10);
    }
    // All five presents fall on the start time, so the measured span is zero and a fixed rate
    // replaces the division.
    EXPECT_DOUBLE_EQ(xRate.GetFps(), CFrameRate::kfSameMillisecondFps);

    CFrameRate xSteady(0);
    // Ten presents, 20 ms apart: five frames in 100 ms make 50 per second, and 100 primitives
    // every 20 ms make 5000 per second.
    for (int64_t iTime = 20; iTime <= 200; iTime += 20) {
        xSteady.Present(iTime, 100);
    }
    EXPECT_DOUBLE_EQ(xSteady.GetFps(), 50.0);
    EXPECT_DOUBLE_EQ(xSteady.GetPrimsPerSec(), 5000.0);
    EXPECT_GT(xSteady.GetSmoothedFps(), 0.0);
    // The smoothed rate approaches the measured one from below and has not reached it after ten
    // presents.
    EXPECT_LT(xSteady.GetSmoothedFps(), 50.0);
}

TEST(DeviceRulesTest, PrimitiveRateKeepsItsValueWhenNoTimePassedSinceTheLastFrame)
{
    CFrameRate xRate(0);
    for (int64_t iTime = 10; iTime <= 50; iTime += 10) {
        xRate.Present(iTime, 10);
    }
    const double fBefore = xRate.GetPrimsPerSec();
    // Has the same time as the last frame, so there is no span to divide by, and the 999
    // primitives must not disturb the rate.
    xRate.Present(50, 999);
    EXPECT_DOUBLE_EQ(xRate.GetPrimsPerSec(), fBefore);
}

TEST(DeviceRulesTest, WindowIsFittedIntoItsMonitor)
{
    const CScreenRect xMonitor{0, 0, 1024, 768};
    struct Case
    {
        CScreenRect m_xWindow;
        CScreenRect m_xFitted;
        bool m_bChanged;
    };
    // A window that fits is moved with its size kept: {900, 700, 1100, 800} is 200x100 and ends up
    // at 824, 668. One that is too large is cut to the monitor in that direction only: {-10, -10,
    // 2000, 300} becomes 1024 wide but stays 310 high.
    const Case axCases[] = {
        {{10, 10, 410, 310}, {10, 10, 410, 310}, false},      {{-50, 20, 350, 320}, {0, 20, 400, 320}, true},
        {{900, 700, 1100, 800}, {824, 668, 1024, 768}, true}, {{-10, -10, 2000, 300}, {0, 0, 1024, 310}, true},
        {{5, -100, 100, 1000}, {5, 0, 100, 768}, true},
    };
    for (const Case& krCase : axCases) {
        // The rectangle is changed in place, so each case works on a copy, and the call must come
        // before the comparison.
        CScreenRect xWindow = krCase.m_xWindow;
        EXPECT_EQ(FitRectToMonitor(xWindow, xMonitor), krCase.m_bChanged);
        EXPECT_EQ(xWindow, krCase.m_xFitted)
            << xWindow.m_iLeft << "," << xWindow.m_iTop << "," << xWindow.m_iRight << "," << xWindow.m_iBottom;
    }
}

TEST(DeviceRulesTest, ScreenshotIsTgaOnlyForTgaNamesInAnyCase)
{
    EXPECT_TRUE(IsTgaFileName("shot.tga"));
    EXPECT_TRUE(IsTgaFileName("SHOT.TGA"));
    EXPECT_TRUE(IsTgaFileName("a.TgA"));
    EXPECT_FALSE(IsTgaFileName("shot.jpg"));
    EXPECT_FALSE(IsTgaFileName("shot"));
    // The dot is part of the match; a bare "tga" is a name without an extension.
    EXPECT_FALSE(IsTgaFileName("tga"));
    EXPECT_FALSE(IsTgaFileName(""));
    EXPECT_FALSE(IsTgaFileName(nullptr));
}

}  // namespace
