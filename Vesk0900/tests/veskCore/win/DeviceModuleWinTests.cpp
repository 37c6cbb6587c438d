/*
 * Runs the device module against the machine's real adapter and a small test window. Constructing
 * a CDirectGraphics is enough to probe the adapters, so the first tests need no module manager.
 * The others add the module and its parameter to a manager, start it, and follow the device
 * through frames, a reset and full screen toggles. The configuration connects the two halves:
 * debug settings shape what a probe reports, and a toggle writes the screen mode back.
 */
#include "../VeskTestSupport.h"
#include "veskCore/veskConfig.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "testing/win/tlTestWindow.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

using namespace Vesk;

namespace {

// A configuration of the test's own, so debug settings can be given.
class DeviceModuleWinTest : public ::testing::Test
{
protected:
    // Adapter -1 is the index for which GetAdapter returns the primary adapter. The full screen
    // size is left alone here, so a test that needs one sets it before handing the parameter over.
    CDeviceModuleParam* NewParam(CModuleMgr& p_rxMgr)
    {
        auto* pxParam = new CDeviceModuleParam(&p_rxMgr);
        pxParam->m_iAdapter = -1;
        pxParam->m_pWindow = m_xWindow.Get();
        return pxParam;
    }

    vesktest::CEngineConfig m_xConfig{"vesk_devmod_"};
    tltest::CTestWindow m_xWindow{160, 120};
};

TEST_F(DeviceModuleWinTest, ProbeRecordsThePrimaryAdapterWithItsNameAndModes)
{
    CDirectGraphics xModule;
    ASSERT_NE(xModule.GetDirect3D(), nullptr);
    EXPECT_EQ(xModule.GetKind(), MK_Device);
    EXPECT_STREQ(xModule.GetName(), "Device");
    EXPECT_EQ(xModule.GetID(), CEvtClass("DEVICE"));
    ASSERT_GE(xModule.GetAdapters().NumEntries(), 1);

    const CAdapterInfo* pkPrimary = xModule.GetAdapter(-1);
    ASSERT_NE(pkPrimary, nullptr);
    EXPECT_TRUE(pkPrimary->m_bPrimary);
    EXPECT_FALSE(pkPrimary->m_bCapsUnavailable);
    // An index past the end falls back to the primary adapter.
    EXPECT_EQ(xModule.GetAdapter(xModule.GetAdapters().NumEntries() + 5), pkPrimary);
    EXPECT_STREQ(pkPrimary->m_sFullName.c_str(),
                 ComposeAdapterName(pkPrimary->m_iVendorId, pkPrimary->m_iDeviceId, pkPrimary->m_iSubsystemId).c_str());
    EXPECT_FALSE(pkPrimary->m_sDriverVersion.IsEmpty());
    EXPECT_GT(pkPrimary->m_vxModes.NumEntries(), 0);
    EXPECT_GT(pkPrimary->m_xLargestMode.m_iWidth, 0u);
    EXPECT_GT(pkPrimary->m_xSmallestMode.m_iWidth, 0u);
    EXPECT_GT(pkPrimary->m_xCurrentMode.m_iBitsPerPixel, 0u);
    EXPECT_GT(pkPrimary->m_iMonitorRight, pkPrimary->m_iMonitorLeft);
    EXPECT_GT(pkPrimary->m_iTextureUnits, 0);
}

TEST_F(DeviceModuleWinTest, DebugSettingsLowerWhatTheAdapterOffers)
{
    // Probed before any setting is written, this module gives the values to compare with.
    CDirectGraphics xPlain;
    const CAdapterInfo* pkPlain = xPlain.GetAdapter(-1);
    ASSERT_NE(pkPlain, nullptr);
    ASSERT_TRUE(pkPlain->m_bVertexShaders);

    // The value packs major and minor version as decimal digits: 11 becomes 1 and 1.
    m_xConfig->SetI("Vesk/Debug/ForceVSVersion", 11);
    m_xConfig->SetI("Vesk/Debug/ForceNumTMUs", 2);
    // A new module is needed for each change, because the settings take effect when the adapters
    // are probed.
    CDirectGraphics xForced;
    const CAdapterInfo* pkForced = xForced.GetAdapter(-1);
    ASSERT_NE(pkForced, nullptr);
    EXPECT_EQ(pkForced->m_iVSMajor, 1);
    EXPECT_EQ(pkForced->m_iVSMinor, 1);
    // Forcing the vertex shader version must leave the pixel shader version as it was.
    EXPECT_EQ(pkForced->m_iPSMajor, pkPlain->m_iPSMajor);
    EXPECT_EQ(pkForced->m_iTextureUnits, 2);

    m_xConfig->SetI("Vesk/Debug/DisableShaders", 1);
    CDirectGraphics xDisabled;
    const CAdapterInfo* pkDisabled = xDisabled.GetAdapter(-1);
    ASSERT_NE(pkDisabled, nullptr);
    EXPECT_FALSE(pkDisabled->m_bVertexShaders);
    EXPECT_FALSE(pkDisabled->m_bPixelShaders);
}

TEST_F(DeviceModuleWinTest, AdapterWithoutShadersGetsAMixedDeviceWithSoftwareShaders)
{
    m_xConfig->SetI("Vesk/Debug/DisableShaders", 1);
    CModuleMgr xMgr;
    CDirectGraphics xModule;
    xMgr.AddModule(&xModule, true);
    xMgr.AddParam(NewParam(xMgr));
    xMgr.StartModules();
    ASSERT_EQ(xModule.GetState(), CModule::kiStarted);
    const CDeviceChoice& krChoice = xModule.GetDevice()->GetChoice();
    EXPECT_EQ(krChoice.m_iVertexProcessing, VP_Mixed);
    EXPECT_TRUE(krChoice.SwitchesProcessingForShaders());
    // In the same coding as the forced version, 20 is 2.0. It is reported although the probe was
    // told that the adapter has no shaders, because vertex shaders can run in software.
    EXPECT_EQ(xModule.GetDevice()->GetVertexShaderVersion(), 20);
    EXPECT_EQ(xModule.GetDevice()->GetMaxVertexShaderConsts(), 256);
    EXPECT_FALSE(xModule.GetDevice()->HasPixelShaders());
    // The module is declared after the manager and so is destroyed first. Shutting down here
    // releases the device while both still exist.
    xMgr.Shutdown();
}

TEST_F(DeviceModuleWinTest, ModuleWithoutItsParameterStaysStopped)
{
    CModuleMgr xMgr;
    CDirectGraphics xModule;
    xMgr.AddModule(&xModule, true);
    xMgr.StartModules();
    EXPECT_NE(xModule.GetState(), CModule::kiStarted);
    EXPECT_EQ(xModule.GetDevice(), nullptr);
    // Without a device the call has to answer false and not fail.
    EXPECT_FALSE(xModule.TestCooperativeLevel());
    xMgr.Shutdown();
}

TEST_F(DeviceModuleWinTest, ModuleDrivesFramesAndComesBackFromAReset)
{
    CModuleMgr xMgr;
    CDirectGraphics xModule;
    xMgr.AddModule(&xModule, true);
    xMgr.AddParam(NewParam(xMgr));
    xMgr.StartModules();
    ASSERT_EQ(xModule.GetState(), CModule::kiStarted);
    CDXGDevice* pxDevice = xModule.GetDevice();
    ASSERT_NE(pxDevice, nullptr);

    for (int32_t i = 0; i < 3; ++i) {
        // This is the order of a frame: the reset check, the update, the frame, the drawing, and
        // then the end of the update. Each round adds one to the frame counter.
        ASSERT_TRUE(xMgr.CheckDeviceReset());
        CUpdateContext* pxCtx = xMgr.BeginUpdate();
        xMgr.BeginFrame(pxCtx);
        pxDevice->Clear(true, true, D3DCOLOR_XRGB(10, 20, 30), 1.0f, false, 0);
        xMgr.EndUpdate(pxCtx);
    }
    EXPECT_EQ(pxDevice->GetFrameCounter(), 3u);
    EXPECT_TRUE(pxDevice->GetLastResult().Succeeded());
    EXPECT_FALSE(xMgr.IsResetPending());
    // A healthy device is not ready for a reset.
    EXPECT_FALSE(xModule.TestCooperativeLevel());

    // GetPresentParams gives access to the device's own values, so the new size takes effect with
    // the reset that follows.
    pxDevice->GetPresentParams().BackBufferWidth = 40;
    pxDevice->GetPresentParams().BackBufferHeight = 30;
    xMgr.ResetDevice();
    uint32_t iWidth = 0;
    uint32_t iHeight = 0;
    pxDevice->GetRenderTargetSize(iWidth, iHeight);
    EXPECT_EQ(iWidth, 40u);
    EXPECT_EQ(iHeight, 30u);
    // The reset also sets the frame counter back to zero, which is why the single frame below
    // brings it to 1.
    EXPECT_EQ(pxDevice->GetFrameCounter(), 0u);

    CUpdateContext* pxCtx = xMgr.BeginUpdate();
    xMgr.BeginFrame(pxCtx);
    xMgr.EndUpdate(pxCtx);
    EXPECT_EQ(pxDevice->GetFrameCounter(), 1u);
    EXPECT_TRUE(pxDevice->GetLastResult().Succeeded());

    xMgr.Shutdown();
    // Shutdown releases both the device and the Direct3D object, so pointers taken earlier must
    // not be used after it.
    EXPECT_EQ(xModule.GetDevice(), nullptr);
    EXPECT_EQ(xModule.GetDirect3D(), nullptr);
}

TEST_F(DeviceModuleWinTest, ToggleFullScreenTwiceReturnsToTheWindowAndRecordsEachStep)
{
    CModuleMgr xMgr;
    CDirectGraphics xModule;
    xMgr.AddModule(&xModule, true);
    CDeviceModuleParam* pxParam = NewParam(xMgr);
    // The display's own mode: the test display cannot switch modes.
    const CAdapterInfo* pkAdapter = xModule.GetAdapter(-1);
    ASSERT_NE(pkAdapter, nullptr);
    pxParam->m_iFullScreenWidth = pkAdapter->m_xCurrentMode.m_iWidth;
    pxParam->m_iFullScreenHeight = pkAdapter->m_xCurrentMode.m_iHeight;
    xMgr.AddParam(pxParam);
    xMgr.StartModules();
    CDXGDevice* pxDevice = xModule.GetDevice();
    ASSERT_NE(pxDevice, nullptr);
    ASSERT_FALSE(pxDevice->IsFullScreen());

    pxDevice->ToggleFullScreen();
    EXPECT_TRUE(pxDevice->IsFullScreen());
    EXPECT_TRUE(pxDevice->GetLastResult().Succeeded());
    // The default passed here is the opposite of the expected value, so a setting that was never
    // written fails the check. The later check with true works the same way.
    EXPECT_TRUE(m_xConfig->GetB("ScreenMode/FullScreen", false));
    EXPECT_EQ(pxDevice->GetPresentParams().BackBufferWidth, pkAdapter->m_xCurrentMode.m_iWidth);
    pxDevice->ToggleFullScreen();
    EXPECT_FALSE(pxDevice->IsFullScreen());
    EXPECT_TRUE(pxDevice->GetLastResult().Succeeded());
    EXPECT_FALSE(m_xConfig->GetB("ScreenMode/FullScreen", true));
    xMgr.Shutdown();
}

}  // namespace
