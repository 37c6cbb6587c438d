/*
 * Runs the render state cache and the state list against a Direct3D 9 device, through a sink that
 * passes calls on to it. A test with a device makes its own 64 x 64 one, wraps it in a sink and
 * gives the sink's address to a cache. Values set in Vesk's enums can then be read back from the
 * device in Direct3D's own. The last test leaves the device out and expects error codes.
 */
#include "testing/win/tlTestWindow.h"
#include "veskCore/veskRenderState.h"
#include "veskCore/veskRenderStateList.h"
#include "veskCore/win/veskRenderStateWin.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>

using namespace Vesk;

TEST(RenderStateWinTest, StatesRoundTripThroughTheDevice)
{
    tltest::CTestDevice xDevice(64, 64);
    ASSERT_NE(xDevice.Get(), nullptr);
    // The cache is handed the sink's address, so the sink is declared first and is destroyed after
    // it.
    CD3D9RenderStateSink xSink(xDevice.Get());
    CRenderStateCache xCache(&xSink);

    // Unknown states come from the device's defaults.
    uint32_t iValue = 0;
    ASSERT_TRUE(xCache.GetRenderState(RS_ZFUNC, iValue).Succeeded());
    EXPECT_EQ(iValue, static_cast<uint32_t>(D3DCMP_LESSEQUAL));
    ASSERT_TRUE(xCache.GetSamplerState(1, SAMP_ADDRESSV, iValue).Succeeded());
    EXPECT_EQ(iValue, static_cast<uint32_t>(D3DTADDRESS_WRAP));

    // One state of each kind, with stage 2 and sampler 3 rather than 0, so a dropped or swapped
    // index would show.
    ASSERT_TRUE(xCache.SetRenderState(RS_CULLMODE, CULL_NONE).Succeeded());
    ASSERT_TRUE(xCache.SetTextureStageState(2, TSS_COLOROP, TOP_MODULATE2X).Succeeded());
    ASSERT_TRUE(xCache.SetSamplerState(3, SAMP_MAGFILTER, TEXF_POINT).Succeeded());
    DWORD iDevice = 0;
    // Asked of the device directly: a value that got no further than the cache would fail here.
    ASSERT_EQ(xDevice.Get()->GetRenderState(D3DRS_CULLMODE, &iDevice), D3D_OK);
    EXPECT_EQ(iDevice, static_cast<DWORD>(D3DCULL_NONE));
    ASSERT_EQ(xDevice.Get()->GetTextureStageState(2, D3DTSS_COLOROP, &iDevice), D3D_OK);
    EXPECT_EQ(iDevice, static_cast<DWORD>(D3DTOP_MODULATE2X));
    ASSERT_EQ(xDevice.Get()->GetSamplerState(3, D3DSAMP_MAGFILTER, &iDevice), D3D_OK);
    EXPECT_EQ(iDevice, static_cast<DWORD>(D3DTEXF_POINT));

    // The sink reads the device's own value.
    ASSERT_EQ(xSink.GetRenderState(RS_CULLMODE, iValue), D3D_OK);
    EXPECT_EQ(iValue, static_cast<uint32_t>(D3DCULL_NONE));
}

TEST(RenderStateWinTest, DefaultsAreCapturedFromTheDevice)
{
    tltest::CTestDevice xDevice(64, 64);
    ASSERT_NE(xDevice.Get(), nullptr);
    CD3D9RenderStateSink xSink(xDevice.Get());
    CRenderStateCache xCache(&xSink);
    CRenderStateList xList;
    EXPECT_TRUE(xList.CaptureDefaults(xCache).Succeeded());

    const int32_t iLighting = xList.FindValue(RS_LIGHTING);
    // FindValue gives an index, negative when the state is absent, so it has to be checked before
    // it is used on the array.
    ASSERT_GE(iLighting, 0);
    EXPECT_EQ(xList.GetValues()[iLighting].m_iValue, static_cast<uint32_t>(TRUE));
    const int32_t iColorOp = xList.FindStage(TSS_COLOROP, 0);
    ASSERT_GE(iColorOp, 0);
    EXPECT_EQ(xList.GetStages()[iColorOp].m_iValue, static_cast<uint32_t>(D3DTOP_MODULATE));
    // The capture has to hold an entry for every sampler state on each of eight samplers.
    EXPECT_EQ(xList.GetSamplers().NumEntries(), 8 * GetSamplerStateCount());
}

TEST(RenderStateWinTest, ASinkWithoutADeviceRefusesEveryCall)
{
    CD3D9RenderStateSink xSink;
    uint32_t iValue = 0;
    EXPECT_EQ(xSink.SetRenderState(RS_LIGHTING, 0), kiStateInvalidCall);
    EXPECT_EQ(xSink.GetTextureStageState(0, TSS_COLOROP, iValue), kiStateInvalidCall);
    EXPECT_EQ(xSink.GetSamplerState(0, SAMP_ADDRESSU, iValue), kiStateInvalidCall);
}
