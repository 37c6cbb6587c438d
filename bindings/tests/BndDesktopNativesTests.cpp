// The desktop's own script methods over a real desktop and a recording
// host: file names confined to the documents folder, a fade time that is no
// finite time of at least 0 refused, a handle of no window changing
// nothing, the empty slot 144.
#include "../../Wefa/tests/WindowTestSupport.h"
#include "bindings/bndBatches.h"
#include "bndCameraNatives.h"
#include "bndClient.zslbind.h"
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnDesktop.h"
#include "wefa/wefaWindowMsg.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Calls the script-facing CDesktop functions directly on a desktop whose host merely writes down
// what it is told, so a test can see which calls passed the checks and which were stopped on the
// way. The fixture gives the host a temporary folder as its documents folder and then makes the
// desktop on it. One test goes through a registered script class instead and calls slots by
// number, and the last one installs a camera controller and feeds the desktop a mouse message and
// frames. Refusals are mostly checked by an unchanged record together with a log line.
struct DeskRecHost : ZEM::IDesktopHost
{
    bool HasMode() override { return true; }
    void CallScriptMethod(CClassInstance*, int32_t, const std::vector<int32_t>&) override {}
    Vesk::CDebugHelper* GetDebugHelper() override { return nullptr; }
    void SetVideoActive(bool) override {}
    bool IsVideoActive() override { return false; }
    void SetVideoFadeTime(double p_dSeconds) override { m_adFades.push_back(p_dSeconds); }
    void SwitchVideo(const char*, bool) override {}
    const YStr& GetDataRoot() override { return m_sRoot; }
    YStr GetDocumentsFolder() override { return m_sRoot; }
    // Captures and screenshots go into one list with a word in front, so a single size check
    // covers both kinds of file.
    bool StartCapture(const char* p_pkPath, int32_t) override
    {
        m_asFiles.push_back(std::string("capture ") + p_pkPath);
        return true;
    }
    void StopCapture() override {}
    bool SaveScreenShot(const char* p_pkPath) override
    {
        m_asFiles.push_back(std::string("shot ") + p_pkPath);
        return true;
    }
    // Serves as data root and documents folder alike. It is a member because GetDataRoot returns a
    // reference to it.
    YStr m_sRoot;
    std::vector<double> m_adFades;
    std::vector<std::string> m_asFiles;
};

class BndDesktopNatives : public wefatest::CWindowTest
{
protected:
    // The base class is set up first, since Make comes from it, and the root is filled in before
    // the desktop gets its host.
    void SetUp() override
    {
        CWindowTest::SetUp();
        // Ends in a slash, so a file name can be appended directly: root plus "shot.bmp" gives the
        // path expected below.
        m_xHost.m_sRoot = (m_xDir.Path().generic_string() + "/").c_str();
        m_pxDesktop = Make<ZEM::CDesktop>(m_xHost);
    }

    tltest::CTempDir m_xDir{"bnd_desktop_"};
    DeskRecHost m_xHost;
    ZEM::CDesktop* m_pxDesktop = nullptr;
};

}  // namespace

TEST_F(BndDesktopNatives, ScreenshotsAndCapturesStayInTheDocumentsFolder)
{
    const tltest::CLogCapture xLog;
    ZslNative_CDesktop_SaveScreenShot(m_pxDesktop, "shot.bmp");
    ZslNative_CDesktop_CaptureStart(m_pxDesktop, "film.avi");
    ASSERT_EQ(m_xHost.m_asFiles.size(), 2u);
    EXPECT_EQ(m_xHost.m_asFiles[0], "shot " + m_xDir.Path().generic_string() + "/shot.bmp");
    EXPECT_EQ(m_xHost.m_asFiles[1], "capture " + m_xDir.Path().generic_string() + "/film.avi");
    // One name for each way out of the folder: up to the parent, a drive path, a network share,
    // and the empty name, which names no file at all.
    for (const char* pkName : {"../x.bmp", "C:/Windows/x.bmp", "\\\\host\\share\\x.bmp", ""}) {
        ZslNative_CDesktop_SaveScreenShot(m_pxDesktop, pkName);
        ZslNative_CDesktop_CaptureStart(m_pxDesktop, pkName);
    }
    // Four names through two functions are eight calls, and the list still holds just the two
    // entries from before.
    EXPECT_EQ(m_xHost.m_asFiles.size(), 2u);
    EXPECT_TRUE(xLog.Has("file name refused: ../x.bmp"));
}

TEST_F(BndDesktopNatives, AFadeTimeMustBeAFiniteTimeOfAtLeastZero)
{
    const tltest::CLogCapture xLog;
    // A check for "less than 0" alone would stop only the first value: NaN compares false with
    // everything, and infinity is greater than 0.
    for (float fBad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        ZslNative_CDesktop_BackgroundStreamSetFadeTime(m_pxDesktop, fBad);
    }
    EXPECT_TRUE(m_xHost.m_adFades.empty());
    EXPECT_TRUE(xLog.Has("BackgroundStreamSetFadeTime: fade time refused"));
    // Zero is the lowest accepted value. Both 0.0 and 1.5 are exact as float and as double, so the
    // recorded values can be compared for equality.
    ZslNative_CDesktop_BackgroundStreamSetFadeTime(m_pxDesktop, 0.0f);
    ZslNative_CDesktop_BackgroundStreamSetFadeTime(m_pxDesktop, 1.5f);
    EXPECT_EQ(m_xHost.m_adFades, (std::vector<double>{0.0, 1.5}));
}

TEST_F(BndDesktopNatives, AHandleOfNoWindowLeavesTheActivationChild)
{
    wefatest::CRecWindow* pxChild = MakeRec("child");
    ZslNative_CDesktop_SetStandardActivationChild(m_pxDesktop, Weve::CScriptHwnd{pxChild->GetHandle()});
    EXPECT_EQ(ZslNative_CDesktop_GetStandardActivationChildHandle(m_pxDesktop).m_iHandle, pxChild->GetHandle());
    // The offset gives a handle number that belongs to no window here. Like the 0 below, it must
    // neither replace nor clear the child set before.
    ZslNative_CDesktop_SetStandardActivationChild(m_pxDesktop, Weve::CScriptHwnd{pxChild->GetHandle() + 1000});
    ZslNative_CDesktop_SetStandardActivationChild(m_pxDesktop, Weve::CScriptHwnd{0});
    EXPECT_EQ(ZslNative_CDesktop_GetStandardActivationChildHandle(m_pxDesktop).m_iHandle, pxChild->GetHandle());
}

TEST_F(BndDesktopNatives, SlotsWithoutAMethodAnswerFalse)
{
    CZSLSystem xSystem;
    // The process has to exist before classes can be registered, because they are entered in its
    // type manager.
    ASSERT_TRUE(xSystem.CreateProcess(cln::kiClientLibFlags));
    ASSERT_TRUE(bnd::RegisterClassBatches(*xSystem.GetProcess(), cln::EScriptRun::Game));
    CTypeMgr& rxTypes = xSystem.GetProcess()->GetTypeMgr();
    CClassDesc* pxClass = rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr("CDesktop")));
    ASSERT_NE(pxClass, nullptr);
    std::unique_ptr<CClassInstance> pxDesk(pxClass->NewInstance());
    CVMContext& rxCtx = xSystem.GetProcess()->GetDefCtx();
    // 130 is hidden, 144 an empty entry; neither reaches the pane's dispatcher.
    for (int32_t iSlot : {130, 144, 152}) {
        // No arguments are pushed, since the call is expected to end before a method would read
        // them.
        EXPECT_FALSE(pxDesk->CallMethod(iSlot, &rxCtx)) << iSlot;
    }
}

namespace {

// Notes what the controller hands it.
class DeskRecModule : public cln::CCameraControllerModule
{
public:
    // The name "Rec" is the key by which SwitchToModule finds this module.
    DeskRecModule() : cln::CCameraControllerModule(YStr("Rec")) {}
    bool OnMouseMove(uint32_t, int32_t p_iX, int32_t p_iY) override
    {
        m_vsHeard.push_back("move " + std::to_string(p_iX) + "," + std::to_string(p_iY));
        return false;
    }
    bool OnTick() override
    {
        m_vsHeard.push_back("tick");
        return false;
    }
    std::vector<std::string> m_vsHeard;
};

}  // namespace

// A script-made controller installed on the desktop hears its input and
// frames until it is replaced by null or goes; another kind is refused.
TEST_F(BndDesktopNatives, AnInstalledControllerHearsTheDesktopUntilItGoes)
{
    const tltest::CLogCapture xLog;
    auto pxCtl = std::make_unique<bnd::CScriptCameraController>(nullptr, nullptr);
    // Handed over as a plain pointer and not deleted here; the test reads it only while pxCtl is
    // still alive.
    auto* pxModule = new DeskRecModule();
    ASSERT_TRUE(pxCtl->AddControllerModule(pxModule));
    // Adding a module does not make it the chosen one here; the test switches to it by name before
    // expecting it to hear anything.
    ASSERT_TRUE(pxCtl->SwitchToModule(YStr("Rec")));
    ZslNative_CDesktop_SetInputController(m_pxDesktop, pxCtl.get());
    ASSERT_NE(m_pxDesktop->GetInputController(), nullptr);
    // Both coordinates travel packed in one message parameter. Two different numbers make a swap
    // of x and y visible in "move 12,34".
    m_pxDesktop->DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMMove, Weve::WefaPackPos(12, 34), 0));
    m_pxDesktop->NotifyFrame();
    EXPECT_EQ(pxModule->m_vsHeard, (std::vector<std::string>{"move 12,34", "tick"}));

    ZslNative_CDesktop_SetInputController(m_pxDesktop, nullptr);
    EXPECT_EQ(m_pxDesktop->GetInputController(), nullptr);
    m_pxDesktop->NotifyFrame();
    // The frame just sent would have added a second "tick"; the size stays at the 2 entries noted
    // before the removal.
    EXPECT_EQ(pxModule->m_vsHeard.size(), 2u);

    // A plain base class object, neither made by a script nor given any module. The call refuses
    // it and leaves the desktop without a controller.
    cln::CCameraControllerBase xNative;
    ZslNative_CDesktop_SetInputController(m_pxDesktop, &xNative);
    EXPECT_EQ(m_pxDesktop->GetInputController(), nullptr);
    EXPECT_TRUE(xLog.Has("SetInputController: not a script-made controller"));

    // Installed a second time so that the next step can end the controller while the desktop still
    // refers to it.
    ZslNative_CDesktop_SetInputController(m_pxDesktop, pxCtl.get());
    ASSERT_NE(m_pxDesktop->GetInputController(), nullptr);
    pxCtl.reset();
    EXPECT_EQ(m_pxDesktop->GetInputController(), nullptr);
    // No expectation follows: the frame simply has to pass without reaching the destroyed
    // controller.
    m_pxDesktop->NotifyFrame();
}
