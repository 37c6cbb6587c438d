// Module camera operations and curves, script modules called by index, and
// the controller's settings.
#include "ClnCameraTestSupport.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <cmath>

using cln::CCamera;
using cln::CCameraControllerBase;
using cln::CCameraControllerModule;

namespace {

// A script object of a test-only class: records the method indices it is
// called with and answers m_iAnswer in the result cell.
class CModuleScript : public CClassInstance
{
public:
    explicit CModuleScript(CZSLProcess* p_pxProcess) : CClassInstance(p_pxProcess, 8192, 0) {}

    bool CallMethod(int32_t p_iIndex, CVMContext* p_pxContext) override
    {
        m_viCalls.push_back(p_iIndex);
        // The result cell lies below the arguments. With one argument and a stack top of 2 it is
        // cell 0; a tick passes none, so with a top of 1 it is cell 0 again. A wrong count would
        // put the answer into another cell.
        const int32_t iArgs = p_iIndex == CCameraControllerModule::keOnTick ? 0 : m_iArgs;
        p_pxContext->m_xStack.SetAt(p_pxContext->m_xStack.GetTop() - 1 - iArgs, CellFromInt(m_iAnswer));
        return true;
    }
    CClassInstance* Clone() const override { return nullptr; }
    CClassInstance* GetBasePart() const override { return nullptr; }
    CClassInstance* GetMemberHolder(int32_t, CZSLProcess*) override { return nullptr; }
    bool IsNativeInstance() const override { return false; }
    bool CarriesNativeObject() const override { return true; }

    std::vector<int32_t> m_viCalls;
    int32_t m_iAnswer = 0;
    int32_t m_iArgs = 1;
};

}  // namespace

TEST(CameraModuleOps, AnglesFromTheCameraAndTheEyeFromAngles)
{
    CCameraControllerModule xModule;
    CCamera xCamera;
    xCamera.m_vEye = Vec3(10.0f, 0.0f, 10.0f);
    // A point of interest away from the origin, so that the check for 0 shows it was replaced from
    // the camera.
    xModule.m_vPOI = Vec3(1.0f, 1.0f, 1.0f);
    xModule.UpdateFromCamera(&xCamera);
    // Seen from the origin, the eye is 10 along x and 10 up: the angle is 0, the elevation a
    // quarter of pi and the distance the root of 200.
    EXPECT_NEAR(xModule.m_fAngle, 0.0f, 1e-6f);
    EXPECT_NEAR(xModule.m_fElevation, kfMathPi / 4.0f, 1e-6f);
    EXPECT_NEAR(xModule.m_fDistance, 14.142136f, 1e-4f);
    EXPECT_EQ(xModule.m_vPOI.x, 0.0f);

    // A 3-4-5 triangle: the flat distance is 3, the height 4 and the full distance 5.
    // EyeFromAngles must lead back to the same eye, which shows that both methods use the same
    // angle convention.
    xCamera.m_vEye = Vec3(0.0f, -3.0f, 4.0f);
    xModule.UpdateFromCamera(&xCamera);
    EXPECT_NEAR(xModule.m_fAngle, -kfMathPi / 2.0f, 1e-6f);
    EXPECT_NEAR(xModule.m_fElevation, std::atan2(4.0f, 3.0f), 1e-6f);
    xModule.EyeFromAngles();
    EXPECT_NEAR(xModule.m_vEye.y, -3.0f, 1e-5f);
    EXPECT_NEAR(xModule.m_vEye.z, 4.0f, 1e-5f);

    // Both values are out of range. The elevation is held 0.01 below half of pi, since looking
    // straight down would leave no flat direction, and the distance is held at 0.1 so that eye and
    // target never coincide.
    xModule.m_fElevation = 2.0f;
    xModule.m_fDistance = 0.0f;
    xModule.EyeFromAngles();
    EXPECT_FLOAT_EQ(xModule.m_fElevation, 1.5607964f);
    EXPECT_FLOAT_EQ(xModule.m_fDistance, 0.1f);
    EXPECT_NEAR(xModule.m_vEye.z, 0.1f * std::sin(1.5607964f), 1e-6f);
}

TEST(CameraModuleOps, UpVectorAndDirections)
{
    CCameraControllerModule xModule;
    xModule.m_vEye = Vec3(0.0f, -10.0f, 10.0f);
    xModule.m_vLookAt = Vec3(0.0f, 0.0f, 0.0f);
    xModule.FixUpVector();
    const float fR = std::sqrt(0.5f);
    // The view falls at 45 degrees along (0, 1, -1), so the up vector at right angles to it is (0,
    // 1, 1) scaled to length 1.
    EXPECT_NEAR(xModule.m_vUp.y, fR, 1e-6f);
    EXPECT_NEAR(xModule.m_vUp.z, fR, 1e-6f);
    xModule.UpdateDirections();
    EXPECT_NEAR(xModule.m_vDirX.x, 1.0f, 1e-6f) << "right";
    EXPECT_NEAR(xModule.m_vDirY.y, 1.0f, 1e-6f) << "flat forward";
    EXPECT_NEAR(xModule.m_vDirZ.z, 1.0f, 1e-6f);
}

TEST(CameraModuleOps, Curves)
{
    CCameraControllerModule xModule;
    // Indices outside the set of curves, here 8 and -1, are refused with false when writing and
    // read as 0.
    EXPECT_FALSE(xModule.SetCurvePoint(8, 0.0f, 0.0f));
    EXPECT_FALSE(xModule.ClearCurve(-1, 1.0f));
    EXPECT_EQ(xModule.GetCurveValue(8, 0.5f), 0.0f);
    EXPECT_EQ(xModule.GetCurveValue(0, 0.5f), 0.0f) << "a new curve evaluates to 0";
    ASSERT_TRUE(xModule.SetCurvePoint(0, 0.0f, 0.0f));
    ASSERT_TRUE(xModule.SetCurvePoint(0, 1.0f, 1.0f));
    // The two getters are inverses: GetCurvePoint takes a value and finds its position, while
    // GetCurveValue takes a position and gives the value. On this straight curve both answer 0.5.
    EXPECT_FLOAT_EQ(xModule.GetCurvePoint(0, 0.5f), 0.5f);
    EXPECT_NEAR(xModule.GetCurveValue(0, 0.5f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(xModule.GetCurvePoint(0, 0.0f), 0.0f);
    EXPECT_EQ(xModule.GetCurvePoint(0, 2.0f), 0.0f) << "no pair encloses it";
    // A falling pair: the lower value's position comes first; a flat pair
    // is skipped.
    ASSERT_TRUE(xModule.SetCurvePoint(1, 0.0f, 5.0f));
    ASSERT_TRUE(xModule.SetCurvePoint(1, 2.0f, 5.0f));
    ASSERT_TRUE(xModule.SetCurvePoint(1, 4.0f, 3.0f));
    // The flat pair from 0 to 2 would divide by a difference of 0, so the value 5 is found at the
    // start of the falling pair, at position 2. The value 4 is halfway from 5 to 3, hence halfway
    // from 2 to 4, at 3.
    EXPECT_FLOAT_EQ(xModule.GetCurvePoint(1, 5.0f), 2.0f);
    EXPECT_FLOAT_EQ(xModule.GetCurvePoint(1, 4.0f), 3.0f);
    EXPECT_TRUE(xModule.ClearCurve(1, -1.0f));
    EXPECT_EQ(xModule.GetCurvePoint(1, 4.0f), 0.0f);
}

TEST(CameraModuleOps, ScriptModuleEventsGoByIndex)
{
    CZSLProcess xProcess;
    xProcess.GetMonitor().m_bExceptionsDisabled = true;
    cameratest::CTestHost xHost;
    xHost.m_pxContext = &xProcess.GetDefCtx();
    CModuleScript xScript(&xProcess);
    // Declared outside the block because the test still needs the pointer after the controller is
    // gone.
    cameratest::CRecModule* pxModule = nullptr;
    {
        CCameraControllerBase xCtrl(nullptr, &xHost);
        xCtrl.SetFollowGround(false);
        std::vector<std::string> vsLog;
        pxModule = new cameratest::CRecModule("S", &vsLog);
        // Attached before the module is added, so that the set-parent event already goes to the
        // script and not to the native method.
        pxModule->AttachScriptObject(&xScript);
        ASSERT_TRUE(xCtrl.AddControllerModule(pxModule));
        EXPECT_EQ(xScript.m_viCalls, std::vector<int32_t>{CCameraControllerModule::keOnSetParent});
        xCtrl.SwitchToModule(YStr("S"));
        // Drops whatever the switch itself called, leaving only the two ticks to compare.
        xScript.m_viCalls.clear();
        EXPECT_FALSE(xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0)) << "0 counts as false";
        // The answer is 2 rather than 1 to show that any nonzero result, not just 1, counts as
        // true.
        xScript.m_iAnswer = 2;
        EXPECT_TRUE(xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0));
        EXPECT_EQ(xScript.m_viCalls,
                  (std::vector<int32_t>{CCameraControllerModule::keOnTick, CCameraControllerModule::keOnTick}));
        EXPECT_TRUE(vsLog.empty()) << "the native operations stay out";
        // Arguments and result must be taken off the stack after each call; a leftover cell would
        // let it grow with every tick.
        EXPECT_EQ(xProcess.GetDefCtx().m_xStack.GetTop(), 0);

        // Without a context the native operation answers.
        xHost.m_pxContext = nullptr;
        EXPECT_FALSE(xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0));
        EXPECT_EQ(vsLog, std::vector<std::string>{"S.OnTick"});
    }
    // The controller's destructor ran at the end of the block and passed the script object to the
    // host. The object is a local variable here, so the host may only note it and not delete it.
    EXPECT_EQ(xHost.m_vpxDeleted, std::vector<CClassInstance*>{&xScript}) << "freed through the script system";
    // The script system's part: the wrapper frees its native module.
    delete pxModule;
}

TEST(CameraModuleOps, SettingsAreReadAtConstructionAndWrittenOnChange)
{
    tltest::CTempDir xDir("camera-settings");
    YConfig xConfig(tltest::TempBaseFolders(xDir.Path()), "Co", "Prod");
    // The settings must be in place before the controller is built, as its constructor reads them.
    xConfig.SetI("Client/Mouse/ScrollBorder", 25);
    xConfig.SetB("Client/ClampCameraToWorld", false);
    CCameraControllerBase xCtrl(&xConfig);
    EXPECT_EQ(xCtrl.GetScreenBorderMargin(), 25);
    EXPECT_FALSE(xCtrl.GetClampToWorld());
    EXPECT_GT(CCameraControllerBase::GetMousePanSpeed(), 0.0f);

    struct SCase
    {
        float m_fValue, m_fStored;
    };
    // The speed is limited to 0.001 up to 1000, and the limited value, not the one passed in, goes
    // to the configuration as well.
    const SCase axCases[] = {{0.0f, 0.001f}, {5000.0f, 1000.0f}, {2.5f, 2.5f}};
    for (const SCase& rkCase : axCases) {
        xCtrl.SetMousePanSpeed(rkCase.m_fValue);
        EXPECT_FLOAT_EQ(CCameraControllerBase::GetMousePanSpeed(), rkCase.m_fStored);
        EXPECT_FLOAT_EQ(xConfig.GetF("Client/Mouse/PanSpeed", 0.0f), rkCase.m_fStored);
    }
    // An unchanged value writes nothing.
    xConfig.SetF("Client/Mouse/PanSpeed", 7.0f);
    xCtrl.SetMousePanSpeed(2.5f);
    EXPECT_FLOAT_EQ(xConfig.GetF("Client/Mouse/PanSpeed", 0.0f), 7.0f);
    // Unlike the pan speed, the border margin is stored as given, even when negative.
    xCtrl.SetScreenBorderMargin(-3);
    EXPECT_EQ(xConfig.GetI("Client/Mouse/ScrollBorder", 0), -3);
    // The pan speed is static and shared by all controllers, so the test leaves a moderate value
    // behind for those that follow.
    xCtrl.SetMousePanSpeed(1.0f);
}
