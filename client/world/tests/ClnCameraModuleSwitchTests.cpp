// The controller's module list: switching, transitions and their events,
// target moves and the input hand-over.
#include "ClnCameraTestSupport.h"

#include <gtest/gtest.h>

using cameratest::CRecModule;
using cln::CCamera;
using cln::CCameraControllerBase;

namespace {

struct SSwitchRig
{
    std::vector<std::string> m_vsLog;
    CCamera m_xCamera;
    CCameraControllerBase m_xCtrl;
    CRecModule* m_pxA = new CRecModule("A", &m_vsLog);
    CRecModule* m_pxB = new CRecModule("B", &m_vsLog);

    SSwitchRig()
    {
        m_xCtrl.SetFollowGround(false);
        m_xCtrl.SetClampToWorld(false);
        m_xCtrl.AddControllerModule(m_pxA);
        m_xCtrl.AddControllerModule(m_pxB);
        m_pxA->m_vEye = Vec3(0.0f, 0.0f, 10.0f);
        m_pxB->m_vEye = Vec3(100.0f, 0.0f, 10.0f);
        m_xCtrl.SetCamera(&m_xCamera);
        m_pxA->m_vEye = Vec3(0.0f, 0.0f, 10.0f);
        m_pxB->m_vEye = Vec3(100.0f, 0.0f, 10.0f);
        m_vsLog.clear();
    }
};

// UpdateCamera calls until the transition ends, at most 100.
int32_t SwitchFramesToEnd(CCameraControllerBase& p_rxCtrl)
{
    int32_t iFrames = 0;
    while (p_rxCtrl.IsTransitionActive() && iFrames < 100) {
        p_rxCtrl.UpdateCamera();
        ++iFrames;
    }
    return iFrames;
}

}  // namespace

TEST(CameraModules, AddingSetsTheParentAndASecondAddIsRefused)
{
    std::vector<std::string> vsLog;
    CCameraControllerBase xCtrl;
    auto* pxA = new CRecModule("A", &vsLog);
    EXPECT_TRUE(xCtrl.AddControllerModule(pxA));
    EXPECT_EQ(pxA->GetParent(), &xCtrl);
    EXPECT_EQ(vsLog, std::vector<std::string>{"A.OnSetParent"});
    EXPECT_FALSE(xCtrl.AddControllerModule(pxA)) << "the destructor would free it twice";
    EXPECT_FALSE(xCtrl.AddControllerModule(nullptr));
    EXPECT_EQ(xCtrl.NumModules(), 1);
}

TEST(CameraModules, SwitchingToTheCurrentOrPendingModuleChangesNothing)
{
    SSwitchRig xRig;
    EXPECT_TRUE(xRig.m_xCtrl.SwitchToModule(YStr("A")));
    EXPECT_EQ(xRig.m_vsLog, (std::vector<std::string>{"A.PreActivate", "A.OnActivate"}));
    EXPECT_FALSE(xRig.m_xCtrl.IsTransitionActive()) << "without a current module it takes over at once";
    EXPECT_TRUE(xRig.m_xCtrl.SwitchToModule(YStr("B")));
    xRig.m_vsLog.clear();
    for (const char* pkName : {"A", "B"}) {
        EXPECT_TRUE(xRig.m_xCtrl.SwitchToModule(YStr(pkName)));
        EXPECT_EQ(xRig.m_xCtrl.GetCurrentModule(), xRig.m_pxA) << pkName;
        EXPECT_EQ(xRig.m_xCtrl.GetNextModule(), xRig.m_pxB) << pkName;
    }
    EXPECT_TRUE(xRig.m_vsLog.empty());
    EXPECT_FALSE(xRig.m_xCtrl.SwitchToModule(YStr("none")));
}

TEST(CameraModules, TransitionSpeedDecidesHowManyFramesTheBlendTakes)
{
    struct SCase
    {
        float m_fSpeed;
        float m_fStored;
        int32_t m_iMinFrames, m_iMaxFrames;
    };
    const SCase axCases[] = {{1.0f, 1.0f, 1, 1}, {0.3f, 0.3f, 5, 40}, {0.0f, 0.01f, 41, 100}};
    for (const SCase& rkCase : axCases) {
        SSwitchRig xRig;
        xRig.m_xCtrl.SetTransitionSpeed(rkCase.m_fSpeed);
        EXPECT_FLOAT_EQ(xRig.m_xCtrl.GetTransitionSpeed(), rkCase.m_fStored);
        xRig.m_xCtrl.SwitchToModule(YStr("A"));
        xRig.m_xCtrl.SwitchToModule(YStr("B"));
        const int32_t iFrames = SwitchFramesToEnd(xRig.m_xCtrl);
        EXPECT_GE(iFrames, rkCase.m_iMinFrames) << rkCase.m_fSpeed;
        EXPECT_LE(iFrames, rkCase.m_iMaxFrames) << rkCase.m_fSpeed;
    }
}

TEST(CameraModules, PlainTransitionNotifiesAtTheEndAndASilentOneNever)
{
    SSwitchRig xRig;
    xRig.m_xCtrl.SwitchToModule(YStr("A"));
    xRig.m_vsLog.clear();
    xRig.m_xCtrl.SwitchToModule(YStr("B"));
    EXPECT_EQ(xRig.m_vsLog, std::vector<std::string>{"B.PreActivate"});
    xRig.m_xCtrl.UpdateCamera();
    EXPECT_EQ(xRig.m_vsLog.size(), 1u) << "nothing before the blend converges";
    SwitchFramesToEnd(xRig.m_xCtrl);
    EXPECT_EQ(xRig.m_vsLog, (std::vector<std::string>{"B.PreActivate", "A.OnDeactivate", "B.OnActivate"}));
    EXPECT_EQ(xRig.m_xCtrl.GetCurrentModule(), xRig.m_pxB);
    EXPECT_FLOAT_EQ(xRig.m_xCamera.m_vEye.x, 100.0f);

    xRig.m_vsLog.clear();
    CCamera xFrom;
    xFrom.m_vEye = Vec3(-50.0f, 0.0f, 0.0f);
    EXPECT_TRUE(xRig.m_xCtrl.FromCameraToModule(&xFrom, YStr("A")));
    xRig.m_xCtrl.UpdateCamera();
    EXPECT_LT(xRig.m_xCamera.m_vEye.x, 0.0f) << "the blend starts from the given camera";
    SwitchFramesToEnd(xRig.m_xCtrl);
    EXPECT_EQ(xRig.m_xCtrl.GetCurrentModule(), xRig.m_pxA);
    EXPECT_TRUE(xRig.m_vsLog.empty());
}

TEST(CameraModules, DestroyingTheCurrentOrNextModuleEndsTheTransition)
{
    for (bool bCurrent : {true, false}) {
        SSwitchRig xRig;
        xRig.m_xCtrl.SwitchToModule(YStr("A"));
        xRig.m_xCtrl.SwitchToModule(YStr("B"));
        EXPECT_TRUE(xRig.m_xCtrl.DestroyModule(bCurrent ? xRig.m_pxA : xRig.m_pxB));
        EXPECT_FALSE(xRig.m_xCtrl.IsTransitionActive());
        EXPECT_EQ(xRig.m_xCtrl.GetNextModule(), nullptr);
        EXPECT_EQ(xRig.m_xCtrl.GetCurrentModule(), bCurrent ? xRig.m_pxB : xRig.m_pxA);
        EXPECT_EQ(xRig.m_xCtrl.NumModules(), 1);
        xRig.m_xCtrl.UpdateCamera();
        xRig.m_xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0);
    }
}

TEST(CameraModules, TargetMoveCoversNineTenthsPerTickThenHandsTheCameraToTheModule)
{
    SSwitchRig xRig;
    xRig.m_xCtrl.SwitchToModule(YStr("A"));
    xRig.m_xCamera.m_vEye = Vec3(0.0f, 0.0f, 10.0f);
    xRig.m_xCamera.m_vLookAt = Vec3(0.0f, 0.0f, 0.0f);
    xRig.m_xCtrl.SetCameraTarget(Vec3(100.0f, 0.0f, 0.0f));
    EXPECT_TRUE(xRig.m_xCtrl.IsTargetMoveActive());
    xRig.m_xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0);
    EXPECT_NEAR(xRig.m_xCamera.m_vLookAt.x, 90.0f, 1e-3f);
    EXPECT_NEAR(xRig.m_xCamera.m_vEye.x, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(xRig.m_pxA->m_vLookAt.x, 0.0f) << "the module waits for the end";
    xRig.m_xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0);
    EXPECT_NEAR(xRig.m_xCamera.m_vLookAt.x, 99.0f, 1e-3f);
    int32_t iTicks = 2;
    while (xRig.m_xCtrl.IsTargetMoveActive() && iTicks < 20) {
        xRig.m_xCtrl.HandleMsg(cln::MT_Tick, 0, 0, 0, 0);
        ++iTicks;
    }
    EXPECT_EQ(iTicks, 3);
    EXPECT_NEAR(xRig.m_pxA->m_vLookAt.x, 99.9f, 1e-3f);
    EXPECT_NEAR(xRig.m_pxA->m_fDistance, 10.0f, 1e-3f);

    // Immediate: the camera and the module take it at once.
    xRig.m_xCtrl.SetCameraTarget(Vec3(10.0f, 20.0f, 0.0f), true);
    EXPECT_FALSE(xRig.m_xCtrl.IsTargetMoveActive());
    EXPECT_FLOAT_EQ(xRig.m_pxA->m_vLookAt.y, 20.0f);
    EXPECT_FLOAT_EQ(xRig.m_xCamera.m_vEye.z, 10.0f);
}

TEST(CameraModules, NonFiniteCameraValuesAreRefused)
{
    SSwitchRig xRig;
    const float fNaN = std::nanf("");
    xRig.m_xCamera.m_vEye = Vec3(1.0f, 2.0f, 3.0f);
    xRig.m_xCtrl.SetEye(Vec3(fNaN, 0.0f, 0.0f));
    xRig.m_xCtrl.SetFOV(INFINITY);
    xRig.m_xCtrl.SetCameraTarget(Vec3(0.0f, fNaN, 0.0f));
    xRig.m_xCtrl.SetSnapOffset(Vec3(0.0f, 0.0f, fNaN));
    EXPECT_FLOAT_EQ(xRig.m_xCamera.m_vEye.x, 1.0f);
    EXPECT_FLOAT_EQ(xRig.m_xCamera.m_fFOV, 1.0f);
    EXPECT_FALSE(xRig.m_xCtrl.IsTargetMoveActive());
    EXPECT_FLOAT_EQ(xRig.m_xCtrl.GetSnapOffset().z, 0.0f);
    EXPECT_FALSE(xRig.m_xCtrl.SetModuleFOV(YStr("A"), fNaN));
    EXPECT_TRUE(xRig.m_xCtrl.SetModuleFOV(YStr("A"), 0.8f));
}

TEST(CameraModules, MouseMovesReportTheDifferenceAndATrueAnswerUpdatesTheCamera)
{
    SSwitchRig xRig;
    xRig.m_xCtrl.SwitchToModule(YStr("A"));
    CRecModule& rxA = *xRig.m_pxA;
    struct SStep
    {
        int32_t m_iX, m_iY, m_iDiffX, m_iDiffY;
    };
    // After the native activation the first move measures from (0, 0).
    const SStep axSteps[] = {{30, 40, 30, 40}, {35, 38, 5, -2}, {35, 38, 0, 0}};
    for (const SStep& rkStep : axSteps) {
        xRig.m_xCtrl.HandleMsg(cln::MT_MouseMove, 0, 0, rkStep.m_iX, rkStep.m_iY);
        EXPECT_EQ(rxA.GetDiffX(), rkStep.m_iDiffX);
        EXPECT_EQ(rxA.GetDiffY(), rkStep.m_iDiffY);
        EXPECT_EQ(rxA.GetLastX(), rkStep.m_iX);
    }
    xRig.m_xCtrl.HandleMsg(cln::MT_MouseRBtnDown, 0, 0, 0, 0);
    EXPECT_TRUE(rxA.GetRMB());
    EXPECT_EQ(xRig.m_vsLog.back(), "A.OnBtnDown2");
    xRig.m_xCtrl.HandleMsg(cln::MT_MouseRBtnUp, 0, 0, 0, 0);
    EXPECT_FALSE(rxA.GetRMB());

    // The camera follows the module only when the handler says so.
    rxA.m_vEye = Vec3(5.0f, 5.0f, 5.0f);
    EXPECT_FALSE(xRig.m_xCtrl.HandleMsg(cln::MT_KeyDown, 0, 65, 0, 0));
    EXPECT_FLOAT_EQ(xRig.m_xCamera.m_vEye.x, 0.0f);
    rxA.m_bAnswer = true;
    EXPECT_TRUE(xRig.m_xCtrl.HandleMsg(cln::MT_KeyDown, cln::MF_Repeat, 65, 0, 0));
    EXPECT_FLOAT_EQ(xRig.m_xCamera.m_vEye.x, 5.0f);

    CCameraControllerBase xEmpty;
    EXPECT_FALSE(xEmpty.HandleMsg(cln::MT_Tick, 0, 0, 0, 0)) << "no module";
}

TEST(CameraModules, InitStopsAtTheFirstFailureAndStillSucceeds)
{
    SSwitchRig xRig;
    xRig.m_pxA->m_bInit = false;
    EXPECT_TRUE(xRig.m_xCtrl.Init());
    EXPECT_EQ(xRig.m_pxA->m_iInits, 1);
    EXPECT_EQ(xRig.m_pxB->m_iInits, 0);
    EXPECT_TRUE(xRig.m_xCtrl.Shut());
}

namespace {

// Frees itself from inside its mouse event, as a script module may.
class CSelfFreeingModule : public CRecModule
{
public:
    using CRecModule::CRecModule;
    ~CSelfFreeingModule() override { Note("gone"); }
    bool OnMouseMove(uint32_t, int32_t, int32_t) override
    {
        Note("OnMouseMove");
        DeleteSelf();
        Note("still here");
        return true;
    }
};

}  // namespace

// The free waits for the dispatch, which still records the position.
TEST(CameraModules, AModuleFreedInsideItsEventGoesWhenTheDispatchEnds)
{
    SSwitchRig xRig;
    auto* pxSelf = new CSelfFreeingModule("S", &xRig.m_vsLog);
    ASSERT_TRUE(xRig.m_xCtrl.AddControllerModule(pxSelf));
    xRig.m_xCtrl.SwitchToModule(pxSelf);
    xRig.m_vsLog.clear();
    EXPECT_TRUE(xRig.m_xCtrl.HandleMsg(cln::MT_MouseMove, 0, 0, 4, 5));
    EXPECT_EQ(xRig.m_vsLog, (std::vector<std::string>{"S.OnMouseMove", "S.still here", "S.gone"}));
    EXPECT_EQ(xRig.m_xCtrl.GetCurrentModule(), nullptr);
    EXPECT_EQ(xRig.m_xCtrl.GetControllerModule(YStr("S")), nullptr);
    EXPECT_EQ(xRig.m_xCtrl.NumModules(), 2);
    EXPECT_FALSE(xRig.m_xCtrl.HandleMsg(cln::MT_MouseMove, 0, 0, 4, 5));
}
