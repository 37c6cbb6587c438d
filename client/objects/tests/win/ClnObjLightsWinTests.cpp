// The light objects on a real Direct3D 9 device: the lights one frame
// switches on are switched off by the next frame without them.
#include "../ClnObjRenderTestSupport.h"
#include "clnObjects/clnObjMgr.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskLightDeviceDX.h"
#include "zem/zemAttribs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace objrender;

namespace {

// The device module started on a hidden window.
struct LightsDeviceRig
{
    // The module and its parameters must both be with the manager before StartModules, which
    // creates the device from them. The parameter object is handed over and not deleted here.
    LightsDeviceRig()
    {
        auto* pxParam = new Vesk::CDeviceModuleParam(&m_xMgr);
        pxParam->m_iAdapter = -1;
        pxParam->m_pWindow = m_xWindow.Get();
        m_xMgr.AddModule(&m_xGraphics, true);
        m_xMgr.AddParam(pxParam);
        m_xMgr.StartModules();
    }

    // The order of the members matters: they are destroyed in reverse, so the manager goes before
    // the graphics module it points to, and the window goes last.
    tltest::CTestWindow m_xWindow{64, 64};
    Vesk::CDirectGraphics m_xGraphics;
    Vesk::CModuleMgr m_xMgr;
};

// Reads the switch of each light index back from the device itself. A failed query fails the test
// and counts as off.
std::vector<bool> DeviceLightsOn(Vesk::CDXGDevice& p_rxDevice, uint32_t p_iCount)
{
    std::vector<bool> vbOn;
    for (uint32_t i = 0; i < p_iCount; ++i) {
        bool bOn = false;
        EXPECT_TRUE(p_rxDevice.GetLightEnable(i, bOn).Succeeded()) << i;
        vbOn.push_back(bOn);
    }
    return vbOn;
}

}  // namespace

TEST(ObjLightsWin, AFramesLightsAreSwitchedOffByTheNextFrameWithoutThem)
{
    LightsDeviceRig xRig;
    Vesk::CDXGDevice* pxDevice = xRig.m_xGraphics.GetDevice();
    // Without a device nothing below can run, so the test stops here.
    ASSERT_NE(pxDevice, nullptr);
    Vesk::CLightDeviceDX xLink(pxDevice);
    Vesk::CLightRenderer xLights;
    xLights.SetDevice(&xLink);
    xLights.OnInit(nullptr);

    RenderBench xBench;
    xBench.m_xMgr.SetLightRenderer(&xLights);
    std::vector<RenderObj*> vpxLights;
    for (int32_t i = 0; i < 3; ++i) {
        RenderObj* pxObj = xBench.Add("LGHT", Vec3(0, 0, 0));
        pxObj->UseAttribs().SetValue(YStr("type"), YStr("dir"), ZEM::kiAttribString, false);
        vpxLights.push_back(pxObj);
    }
    Vesk::CUpdateContext xCtx;
    Vesk::CRenderContext xRCtx;
    xBench.m_xMgr.UpdateLights();
    // UpdateLights gathers the lights of the frame, and PresentPass brings them to the device, so
    // each frame needs both in this order.
    xLights.PresentPass(xCtx, xRCtx);
    // Light 0 is the sun.
    EXPECT_EQ(DeviceLightsOn(*pxDevice, 6), (std::vector<bool>{true, true, true, true, false, false}));

    // The objects stay in the manager and are only made invisible, which must be enough to drop
    // their lights.
    for (RenderObj* pxObj : vpxLights) {
        pxObj->SetVisibleRaw(0);
    }
    xBench.m_xMgr.UpdateLights();
    // Direct3D keeps a light enabled until it is switched off, so lights 1 to 3 need an explicit
    // call. Light 0 stays on, and 4 and 5 were never used.
    xLights.PresentPass(xCtx, xRCtx);
    EXPECT_EQ(DeviceLightsOn(*pxDevice, 6), (std::vector<bool>{true, false, false, false, false, false}));
}
