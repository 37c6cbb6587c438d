// The desktop window under the UI toolkit's window manager: input events
// for the controller, the frame notification, focus keeping, hiding the
// children, and the file names that script methods pass on.
#include "../../../Wefa/tests/WefaPlatformStandIn.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnDesktop.h"
#include "clnFrameTickSteps.h"
#include "editor/clnLevelEditorInst.h"

#include "testing/tlLogCapture.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Weve::CWindow;
using Weve::CWindowMgr;

// The window's own script object: counts what reaches HandleMessage.
class CDtWindowScript : public Weve::CWindowScriptObject
{
public:
    // Only HandleMessage is answered and counted. Other names get the no-method result, so they do
    // not disturb m_iHandled.
    int32_t CallMethod(const char* p_pkMethod, const Weve::SScriptArgs&) override
    {
        if (std::string(p_pkMethod) == "HandleMessage") {
            ++m_iHandled;
            return Weve::kiScriptTrue;
        }
        return Weve::kiScriptNoMethod;
    }
    YStr GetClassName() const override { return "CDesktop"; }
    // Does nothing because the tests keep these objects as locals, which must not be deleted. It
    // also makes the instance that stays in the shutdown test.
    void DeleteInstance() override {}
    int32_t m_iHandled = 0;
};

// Every call as a text: "input 6 5 <pos> -5 300", "frame", "script 3 ...".
using DtCalls = std::vector<std::string>;

// The prefix names the receiver, so one shared list shows both who was called and in which order.
std::string DtInputText(const char* p_pkWho, int32_t p_iEvent, int32_t p_iFlags, int32_t p_iPos, int32_t p_iX,
                        int32_t p_iY)
{
    return std::string(p_pkWho) + " " + std::to_string(p_iEvent) + " " + std::to_string(p_iFlags) + " " +
           std::to_string(p_iPos) + " " + std::to_string(p_iX) + " " + std::to_string(p_iY);
}

// Writes what it receives into the test's list. With a script instance given to the base, the
// desktop is expected to go through the host instead, and these overrides stay silent.
class CDtController : public ZEM::CDesktopInputController
{
public:
    CDtController(DtCalls& p_rvCalls, CClassInstance* p_pxScript = nullptr)
        : ZEM::CDesktopInputController(p_pxScript), m_rvCalls(p_rvCalls)
    {
    }
    void OnInput(int32_t p_iEvent, int32_t p_iFlags, int32_t p_iPos, int32_t p_iX, int32_t p_iY) override
    {
        m_rvCalls.push_back(DtInputText("input", p_iEvent, p_iFlags, p_iPos, p_iX, p_iY));
    }
    void OnFrame() override { m_rvCalls.push_back("frame"); }
    DtCalls& m_rvCalls;
};

// A window and an item control in one object, so that a test can delete the window while the
// desktop still has it selected.
class CDtSeqEd : public CWindow, public ZEM::IDesktopSeqEdItemCtrl
{
public:
    explicit CDtSeqEd(DtCalls& p_rvCalls) : m_rvCalls(p_rvCalls) {}
    void OnInput(int32_t p_iEvent, int32_t p_iFlags, int32_t p_iPos, int32_t p_iX, int32_t p_iY) override
    {
        m_rvCalls.push_back(DtInputText("seqed", p_iEvent, p_iFlags, p_iPos, p_iX, p_iY));
    }
    // Records only whether a helper arrived; the pointer is never followed.
    void OnFrame(Vesk::CDebugHelper* p_pxDebug) override
    {
        m_rvCalls.push_back(p_pxDebug != nullptr ? "seqed frame debug" : "seqed frame none");
    }
    DtCalls& m_rvCalls;
};

// Writes into the same list as the controller and the item control, which makes the order between
// them testable. Tests switch m_bMode to act as if no mode were running.
class CDtHost : public ZEM::IDesktopHost
{
public:
    explicit CDtHost(DtCalls& p_rvCalls) : m_rvCalls(p_rvCalls) {}
    bool HasMode() override { return m_bMode; }
    void CallScriptMethod(CClassInstance*, int32_t p_iIndex, const std::vector<int32_t>& p_kviArgs) override
    {
        std::string sCall = "script " + std::to_string(p_iIndex);
        for (int32_t iArg : p_kviArgs) {
            sCall += " " + std::to_string(iArg);
        }
        m_rvCalls.push_back(sCall);
    }
    // Only a non-null address is needed here. It does not point to a real helper, so no code under
    // test may read through it.
    Vesk::CDebugHelper* GetDebugHelper() override { return reinterpret_cast<Vesk::CDebugHelper*>(&m_iDebugStandIn); }
    void SetVideoActive(bool p_bActive) override { m_rvCalls.push_back(p_bActive ? "video on" : "video off"); }
    bool IsVideoActive() override { return false; }
    void SetVideoFadeTime(double) override {}
    void SwitchVideo(const char* p_pkPath, bool p_bFade) override
    {
        m_rvCalls.push_back(std::string("switch ") + p_pkPath + (p_bFade ? " fade" : ""));
    }
    const YStr& GetDataRoot() override { return m_sRoot; }
    YStr GetDocumentsFolder() override { return "C:/docs/Tessaland"; }
    bool StartCapture(const char* p_pkPath, int32_t p_iMode) override
    {
        m_rvCalls.push_back(std::string("capture ") + p_pkPath + " " + std::to_string(p_iMode));
        return true;
    }
    void StopCapture() override {}
    bool SaveScreenShot(const char* p_pkPath) override
    {
        m_rvCalls.push_back(std::string("shot ") + p_pkPath);
        return true;
    }

    DtCalls& m_rvCalls;
    bool m_bMode = true;
    int32_t m_iDebugStandIn = 0;
    YStr m_sRoot = "C:/game";
};

// Only the width and height matter: the no-map test uses them to move the terrain across the size
// limit.
class CDtScape : public cln::IScapeMgr
{
public:
    CDtScape(int32_t p_iWidth, int32_t p_iHeight) : m_iWidth(p_iWidth), m_iHeight(p_iHeight) {}
    bool HandleScapeCmd(CConnection&, const CEvtPointer&) override { return false; }
    int32_t GetWidth() const override { return m_iWidth; }
    int32_t GetHeight() const override { return m_iHeight; }
    void ResetTerrain() override {}
    int32_t m_iWidth, m_iHeight;
};

// A mode that holds a native desktop, as its "CDesktop" instance would.
class CDtMode : public CClient
{
public:
    // Succeeds without the base's start-up work, which most tests here do not want. CInitMode
    // further down calls CClient::Init() again where the real start-up is tested.
    bool Init() override { return true; }
    cln::IScapeMgr* GetScapeMgr() const override { return m_pxScape; }
    cln::IScapeMgr* m_pxScape = nullptr;
};

// The desktop is the manager's desktop of a bitmap device; windows made by
// the test are deleted before the manager goes.
class DesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order counts: the previous manager is shut down and the platform named before the
        // first Get(), so the manager used by the test works on m_xPlatform.
        CWindowMgr::ShutStatic();
        CWindowMgr::SetNextPlatform(&m_xPlatform);
        CWindowMgr::Get().SetScriptSystem(&m_xScripts);
        m_pxDesktop = new ZEM::CDesktop(m_xHost);
        // Handles are kept instead of pointers because a test may delete a window itself; a stored
        // pointer would then dangle.
        m_aiOwned.push_back(m_pxDesktop->GetHandle());
        CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 640, 480, m_pxDesktop);
    }
    void TearDown() override
    {
        // Runs backwards so that windows recorded later go first, children before the desktop they
        // hang on. A handle whose window is already gone gives null, and deleting null does
        // nothing.
        for (auto it = m_aiOwned.rbegin(); it != m_aiOwned.rend(); ++it) {
            delete CWindowMgr::Get().GetWindow(*it);
        }
        CWindowMgr::Get().RemoveDevice(&m_xDevice);
        CWindowMgr::ShutStatic();
        CWindowMgr::SetNextPlatform(nullptr);
    }
    // The handle is recorded at once, so TearDown() cleans up even if the test stops early. The
    // test may still delete the child itself.
    CWindow* Child(bool p_bVisible = true)
    {
        CWindow* pxChild = new CWindow();
        m_aiOwned.push_back(pxChild->GetHandle());
        m_pxDesktop->AddChild(pxChild);
        pxChild->SetVisible(p_bVisible);
        return pxChild;
    }

    wefatest::CTestUIPlatform m_xPlatform;
    wefatest::CTestScriptSystem m_xScripts;
    Weve::CBitmap m_xBitmap{16, 16, true};
    // Members are constructed in the order they are declared, so the device has to come after its
    // bitmap, and m_xHost after m_vCalls, whose reference it keeps.
    Weve::CBitmapDevice m_xDevice{m_xBitmap};
    DtCalls m_vCalls;
    CDtHost m_xHost{m_vCalls};
    ZEM::CDesktop* m_pxDesktop = nullptr;
    std::vector<Weve::CWindowHandle> m_aiOwned;
};

TEST_F(DesktopTest, ConstructionMakesATransparentPaneAtTheOrigin)
{
    EXPECT_EQ(m_pxDesktop->GetClassDescription(), "CPane");
    // An ARGB value of zero has zero alpha, which makes the pane transparent.
    EXPECT_EQ(m_pxDesktop->GetBackgroundColor().GetARGB(), 0u);
    EXPECT_EQ(m_pxDesktop->GetStoredPos().x, 0);
    EXPECT_EQ(m_pxDesktop->GetStoredPos().y, 0);
    EXPECT_EQ(CWindowMgr::Get().GetDesktop(0), m_pxDesktop);
}

TEST_F(DesktopTest, InputMessagesBecomeNumberedEvents)
{
    struct SCase
    {
        const CEvtClass* m_pkId;
        // The number the receivers must see, or -1 for a message that must not be forwarded at
        // all.
        int32_t m_iEvent;
    };
    const SCase kaxCases[] = {
        {&Weve::UIMsg::sMMove, 0},   {&Weve::UIMsg::sMRDbl, 6},  {&Weve::UIMsg::sKeyUp, 8},
        {&Weve::UIMsg::sMWheel, 9},  {&Weve::UIMsg::sMMDbl, 12}, {&Weve::UIMsg::sAAct, 14},
        {&Weve::UIMsg::sADeAct, 15}, {&Weve::UIMsg::sCopy, -1},  {&Weve::UIMsg::sBtnClik, -1},
        {&Weve::UIMsg::sMEnter, -1},
    };
    CDtController xController(m_vCalls);
    CDtSeqEd xSeqEd(m_vCalls);
    m_pxDesktop->SetInputController(&xController);
    m_pxDesktop->SetSeqEdItemCtrl(&xSeqEd);
    // x -5 and y 300 in the header words; flags in the first payload byte.
    const int32_t iPos = Weve::WefaPackPos(-5, 300);
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkId->GetChars());
        m_vCalls.clear();
        // Of the payload 0x1F05 only the low byte, 5, is the flags. The 0x1F above it must not
        // leak into the event.
        m_pxDesktop->DispatchMessage(Weve::WefaMakeMessage(*krCase.m_pkId, iPos, 0x1F05));
        if (krCase.m_iEvent < 0) {
            EXPECT_TRUE(m_vCalls.empty());
            continue;
        }
        // The controller hears of the event before the item control, and both get the same five
        // numbers: event, flags, packed position, x and y.
        EXPECT_EQ(m_vCalls, (DtCalls{DtInputText("input", krCase.m_iEvent, 5, iPos, -5, 300),
                                     DtInputText("seqed", krCase.m_iEvent, 5, iPos, -5, 300)}));
        // The desktop also remembers the flags of the event it forwarded.
        EXPECT_EQ(m_pxDesktop->GetLastInputFlags(), 5);
    }
}

TEST_F(DesktopTest, ScriptControllerGetsMethodThreeAndFrameMethodsFourThenThree)
{
    // Any instance pointer makes it a script controller; the host calls it.
    CDtController xScripted(m_vCalls, reinterpret_cast<CClassInstance*>(&m_vCalls));
    m_pxDesktop->SetInputController(&xScripted);
    // A left button press is event 1; with flags 2 at (7, -2) it should give the script the
    // arguments 1, 2, packed position, 7 and -2.
    m_pxDesktop->DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMLDown, Weve::WefaPackPos(7, -2), 2));
    m_pxDesktop->NotifyFrame();
    const int32_t iPos = Weve::WefaPackPos(7, -2);
    // Method 3 takes the five input values and method 4 takes none. The frame also arrives as
    // input event 13 with zeros. No "input" or "frame" entry appears, so the native overrides were
    // not called as well.
    EXPECT_EQ(m_vCalls, (DtCalls{"script 3 1 2 " + std::to_string(iPos) + " 7 -2", "script 4", "script 3 13 0 0 0 0"}));

    m_vCalls.clear();
    CDtController xNative(m_vCalls);
    CDtSeqEd xSeqEd(m_vCalls);
    m_pxDesktop->SetInputController(&xNative);
    m_pxDesktop->SetSeqEdItemCtrl(&xSeqEd);
    m_pxDesktop->NotifyFrame();
    // For a native controller the order is OnFrame(), then event 13, then the item control with
    // the debug helper. The item control gets no event 13 of its own.
    EXPECT_EQ(m_vCalls, (DtCalls{"frame", "input 13 0 0 0 0", "seqed frame debug"}));
}

TEST_F(DesktopTest, WithoutControllerNothingIsForwardedButTheWindowStillHandlesIt)
{
    CDtWindowScript xOwn;
    m_pxDesktop->AttachScriptObject(&xOwn);
    CDtSeqEd xSeqEd(m_vCalls);
    m_pxDesktop->SetSeqEdItemCtrl(&xSeqEd);
    // The message carries flags 3, so the check for 0 below proves that flags are recorded only
    // when there is a controller.
    EXPECT_TRUE(m_pxDesktop->DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMRDbl, 0, 3)));
    EXPECT_TRUE(m_vCalls.empty());
    EXPECT_EQ(xOwn.m_iHandled, 1);
    EXPECT_EQ(m_pxDesktop->GetLastInputFlags(), 0);
    // The frame notification reaches the control even so.
    m_pxDesktop->NotifyFrame();
    EXPECT_EQ(m_vCalls, DtCalls{"seqed frame debug"});
    // xOwn is a local and dies here, while the desktop lives on until TearDown(); it must not keep
    // a pointer to it.
    m_pxDesktop->AttachScriptObject(nullptr);
}

// The selected item window may die while selected: the desktop then feeds
// nothing instead of reaching freed memory.
TEST_F(DesktopTest, ADeletedSelectedItemWindowIsNoLongerFed)
{
    // Made with new so that it can die in the middle of the test. It is not in m_aiOwned because
    // the test deletes it itself.
    auto* pxSeqEd = new CDtSeqEd(m_vCalls);
    m_pxDesktop->SetSeqEdItemCtrl(pxSeqEd);
    EXPECT_EQ(m_pxDesktop->GetSeqEdItemCtrl(), pxSeqEd);
    m_pxDesktop->NotifyFrame();
    EXPECT_EQ(m_vCalls, DtCalls{"seqed frame debug"});
    delete pxSeqEd;
    m_vCalls.clear();
    // Nobody cleared the selection: the getter has to notice by itself that the window is gone.
    EXPECT_EQ(m_pxDesktop->GetSeqEdItemCtrl(), nullptr);
    m_pxDesktop->NotifyFrame();
    // Without a controller the message would not be forwarded anyway; the call only has to get
    // past the dead selection.
    m_pxDesktop->DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sMMove, 0, 0));
    EXPECT_TRUE(m_vCalls.empty());
    // Null clears it.
    CDtSeqEd xOther(m_vCalls);
    m_pxDesktop->SetSeqEdItemCtrl(&xOther);
    m_pxDesktop->SetSeqEdItemCtrl(nullptr);
    m_pxDesktop->NotifyFrame();
    EXPECT_TRUE(m_vCalls.empty());
}

TEST_F(DesktopTest, HideAndUnhideRestoreShownChildrenAndSkipStaleOnes)
{
    CWindow* pxShown = Child(true);
    CWindow* pxHidden = Child(false);
    CWindow* pxGone = Child(true);
    CWindow* pxScreen = Child(false);
    // The screen is hidden at this point. Being set as the in-game screen is what brings it back
    // later, not its recorded state.
    m_pxDesktop->SetIngameScreen(pxScreen);
    m_pxDesktop->ChildWindowsHide();
    EXPECT_FALSE(pxShown->IsShown());
    // All four children are recorded, including the two that were hidden already.
    EXPECT_EQ(m_pxDesktop->NumHiddenChildren(), 4u);
    // Leaves a stale entry in the desktop's record. Unhiding must step over it and still reach the
    // entries around it.
    delete pxGone;
    m_pxDesktop->ChildWindowsUnhide();
    EXPECT_TRUE(pxShown->IsShown());
    EXPECT_FALSE(pxHidden->IsShown());
    EXPECT_TRUE(pxScreen->IsShown()) << "the in-game screen comes back";
    EXPECT_EQ(m_pxDesktop->NumHiddenChildren(), 0u);

    // Twice before one unhide: the second pass records them hidden.
    pxScreen->SetVisible(false);
    // With no in-game screen set, only the recorded states decide what is shown again.
    m_pxDesktop->SetIngameScreen(nullptr);
    m_pxDesktop->ChildWindowsHide();
    // pxShown was hidden by the first pass, so this pass records it as hidden and its earlier
    // shown state is lost.
    m_pxDesktop->ChildWindowsHide();
    m_pxDesktop->ChildWindowsUnhide();
    EXPECT_FALSE(pxShown->IsShown());
    EXPECT_FALSE(pxHidden->IsShown());
    EXPECT_FALSE(pxScreen->IsShown());
}

TEST_F(DesktopTest, KeepFocusMovesTheFocusFromTheDesktopToTheActivationChild)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    CWindow* pxChild = Child();
    CWindow* pxOther = Child();
    rxMgr.BringWindowToTop(pxOther->GetHandle(), true);
    m_pxDesktop->KeepFocus();
    // The focused window is recorded even though no activation child has been set yet.
    EXPECT_EQ(m_pxDesktop->GetLastFocusWnd(), pxOther->GetHandle());

    m_pxDesktop->SetStandardActivationChild(pxChild);
    // Puts the focus on the desktop itself, which is the one case KeepFocus() has to correct.
    rxMgr.BringWindowToTop(m_pxDesktop->GetHandle(), true);
    ASSERT_EQ(rxMgr.GetFocusWindow(), m_pxDesktop);
    m_xHost.m_bMode = false;
    m_pxDesktop->KeepFocus();
    EXPECT_EQ(rxMgr.GetFocusWindow(), m_pxDesktop) << "no mode: nothing";
    m_xHost.m_bMode = true;
    m_pxDesktop->KeepFocus();
    EXPECT_EQ(rxMgr.GetFocusWindow(), pxChild);
    EXPECT_EQ(m_pxDesktop->GetLastFocusWnd(), pxOther->GetHandle()) << "the desktop itself is never recorded";
    // The call before moved the focus but recorded nothing new; the child is recorded only now,
    // when a call finds the focus already on it.
    m_pxDesktop->KeepFocus();
    EXPECT_EQ(m_pxDesktop->GetLastFocusWnd(), pxChild->GetHandle());

    // A stale child: skipped, and the getter clears it.
    const Weve::CWindowHandle iChild = pxChild->GetHandle();
    delete pxChild;
    rxMgr.BringWindowToTop(m_pxDesktop->GetHandle(), true);
    m_pxDesktop->KeepFocus();
    EXPECT_EQ(rxMgr.GetFocusWindow(), m_pxDesktop);
    // This must be asked before the pointer getter: the handle getter still returns the stale
    // number, while the pointer getter sets it to zero.
    EXPECT_EQ(m_pxDesktop->GetStandardActivationChildHandle(), iChild);
    EXPECT_EQ(m_pxDesktop->GetStandardActivationChild(), nullptr);
    EXPECT_EQ(m_pxDesktop->GetStandardActivationChildHandle(), 0u);
    // The child can also be set by handle, here with a window that is still alive.
    m_pxDesktop->SetStandardActivationChild(pxOther->GetHandle());
    EXPECT_EQ(m_pxDesktop->GetStandardActivationChild(), pxOther);
}

TEST_F(DesktopTest, ScriptFileNamesStayInTheirFolders)
{
    // Created before the calls so that the refusals further down are captured.
    tltest::CLogCapture xLog;
    EXPECT_TRUE(m_pxDesktop->BackgroundStreamSwitch("Video/intro.bik", true));
    EXPECT_TRUE(m_pxDesktop->CaptureStart("Movies/take1.avi"));
    EXPECT_TRUE(m_pxDesktop->SaveScreenShot("shot.jpg"));
    ASSERT_EQ(m_vCalls.size(), 3u);
    // Compared in lower case, so the letter case of the built path is left open. The video name
    // lands under data/base of the data root, while the other two names go below the documents
    // folder with their case kept.
    EXPECT_EQ(YStr(m_vCalls[0].c_str()).ToLower(), "switch c:/game/data/base/video/intro.bik fade");
    EXPECT_EQ(m_vCalls[1], "capture C:/docs/Tessaland/Movies/take1.avi 2");
    EXPECT_EQ(m_vCalls[2], "shot C:/docs/Tessaland/shot.jpg");

    m_vCalls.clear();
    // The names climb out of the folder, name a drive, start at the root, are empty, climb out
    // half way, or name a Windows device. In "a/../../b" one step down is followed by two up, so
    // it ends outside as well.
    for (const char* pkName : {"../../Windows/x", "C:/boot.ini", "/etc/x", "", "a/../../b", "nul"}) {
        SCOPED_TRACE(pkName);
        EXPECT_FALSE(m_pxDesktop->BackgroundStreamSwitch(pkName, false));
        EXPECT_FALSE(m_pxDesktop->CaptureStart(pkName));
        EXPECT_FALSE(m_pxDesktop->SaveScreenShot(pkName));
    }
    EXPECT_TRUE(m_vCalls.empty());
    // Six names through three calls make eighteen refusals but only twelve lines on this channel,
    // so not each refusal leaves a line of its own here.
    EXPECT_EQ(xLog.Texts(ZEM::CDesktop::kpkLogChannel).size(), 12u);
}

TEST_F(DesktopTest, DroppedWindowsGoToTheParentWhenThereIsOne)
{
    // The desktop of a device has no parent: nothing happens.
    CWindow* pxDragged = Child();
    // There is nothing to compare: the call only has to return without a parent to pass the window
    // to.
    m_pxDesktop->DropWindow(pxDragged, YPnt(3, 4));

    class CDtDropTarget : public CWindow
    {
    public:
        void DropWindow(CWindow* p_pxDragged, const YPnt& p_krMouse) override
        {
            m_pxGot = p_pxDragged;
            m_xAt = p_krMouse;
        }
        CWindow* m_pxGot = nullptr;
        YPnt m_xAt;
    };
    auto* pxParent = new CDtDropTarget();
    // Inserted at the front because TearDown() deletes from the back: the inner desktop, appended
    // below, then goes before its parent.
    m_aiOwned.insert(m_aiOwned.begin(), pxParent->GetHandle());
    ZEM::CDesktop* pxInner = new ZEM::CDesktop(m_xHost);
    m_aiOwned.push_back(pxInner->GetHandle());
    pxParent->AddChild(pxInner);
    pxInner->DropWindow(pxDragged, YPnt(3, 4));
    EXPECT_EQ(pxParent->m_pxGot, pxDragged);
    EXPECT_EQ(pxParent->m_xAt.x, 3);
    EXPECT_EQ(pxParent->m_xAt.y, 4);
}

TEST_F(DesktopTest, TheModeKeepsTheFocusInItsUpdateAndNotifiesTheFrameInItsRenderPreparation)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    CWindow* pxChild = Child();
    m_pxDesktop->SetStandardActivationChild(pxChild);
    CDtController xController(m_vCalls);
    m_pxDesktop->SetInputController(&xController);
    CDtMode xMode;
    rxMgr.BringWindowToTop(m_pxDesktop->GetHandle(), true);
    // Update() and PrepareRender() are both run without a desktop first, to show that neither of
    // them needs one.
    xMode.Update();
    xMode.PrepareRender();
    EXPECT_EQ(rxMgr.GetFocusWindow(), m_pxDesktop) << "no desktop: nothing";
    EXPECT_TRUE(m_vCalls.empty());

    xMode.SetDesktop(m_pxDesktop);
    // Only the focus may move here. A frame sent from the update as well would notify the
    // controller twice per round.
    xMode.Update();
    EXPECT_EQ(rxMgr.GetFocusWindow(), pxChild);
    EXPECT_TRUE(m_vCalls.empty()) << "the update sends no frame";
    xMode.PrepareRender();
    EXPECT_EQ(m_vCalls, (DtCalls{"frame", "input 13 0 0 0 0"}));
}

TEST_F(DesktopTest, WhileNoMapIsLoadedEachPumpIsFollowedByTheFocusKeeping)
{
    struct SCase
    {
        const char* m_pkWhat;
        bool m_bMode;
        bool m_bScape;
        int32_t m_iWidth, m_iHeight;
        int32_t m_iPumps;
    };
    // The limit lies between 63 and 64 cells: 7 x 9 still counts as no map and gets ten pumps, 8 x
    // 8 is a map and gets none. A missing terrain and a missing mode both count as no map.
    const SCase kaxCases[] = {
        {"no terrain", true, false, 0, 0, 10},
        {"63 cells", true, true, 7, 9, 10},
        {"64 cells: a map", true, true, 8, 8, 0},
        {"no mode", false, false, 0, 0, 10},
    };
    CWindowMgr& rxMgr = CWindowMgr::Get();
    CWindow* pxChild = Child();
    m_pxDesktop->SetStandardActivationChild(pxChild);
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        // Declared before the mode, which keeps a pointer to it: locals are destroyed in reverse
        // order, so the terrain outlives the mode.
        CDtScape xScape(krCase.m_iWidth, krCase.m_iHeight);
        CDtMode xMode;
        xMode.SetDesktop(m_pxDesktop);
        xMode.m_pxScape = krCase.m_bScape ? &xScape : nullptr;
        rxMgr.BringWindowToTop(m_pxDesktop->GetHandle(), true);
        int32_t iPumps = 0;
        // Each pump hands the focus back to the desktop: only a keeping
        // after the last one leaves it on the child.
        const bool bRan = cln::RunNoMapRounds(krCase.m_bMode ? &xMode : nullptr, [&] {
            ++iPumps;
            rxMgr.BringWindowToTop(m_pxDesktop->GetHandle(), true);
        });
        // The result tells whether the rounds ran, and it is true without a mode too.
        EXPECT_EQ(bRan, krCase.m_iPumps > 0);
        EXPECT_EQ(iPumps, krCase.m_iPumps);
        // Without a mode the pumps still run, but nobody keeps the focus, so it stays on the
        // desktop where the last pump put it.
        const bool bKept = krCase.m_bMode && krCase.m_iPumps > 0;
        EXPECT_EQ(rxMgr.GetFocusWindow(), bKept ? pxChild : static_cast<CWindow*>(m_pxDesktop));
    }
}

// The UI manager's minimap sits on the desktop but is the manager's.
class CDtUIHooks : public cln::IModeUIHooks
{
public:
    explicit CDtUIHooks(CDtHost& p_rxHost, DtCalls& p_rvCalls) : m_rxHost(p_rxHost), m_rvCalls(p_rvCalls) {}
    ZEM::IDesktopHost& GetDesktopHost() override { return m_rxHost; }
    void CreateMiniMap() override
    {
        m_pxMiniMap = std::make_unique<CWindow>();
        // Marked before it joins the desktop, so that clearing the desktop takes it off and leaves
        // the deletion to m_pxMiniMap. Otherwise the same window could be deleted twice.
        m_pxMiniMap->SetKeptByOwner(true);
        CWindowMgr::Get().AddTopLevelWindow(m_pxMiniMap->GetHandle());
    }
    void SetMiniMapEditorMode(int32_t p_iMode) override
    {
        m_rvCalls.push_back("minimap editor mode " + std::to_string(p_iMode));
    }
    void DestroyMiniMap() override
    {
        // The text records the state at this moment. A minimap that is missing or still has a
        // parent gives "minimap?", so a wrong order of shutdown shows up in the list comparison.
        m_rvCalls.push_back(m_pxMiniMap != nullptr && m_pxMiniMap->GetParentWindow() == nullptr
                                ? "minimap deleted, off the desktop"
                                : "minimap?");
        m_pxMiniMap.reset();
    }
    CDtHost& m_rxHost;
    DtCalls& m_rvCalls;
    std::unique_ptr<CWindow> m_pxMiniMap;
};

// What the scripts see when they hear of the end.
struct CDtShutEvents : IEvtInterface
{
    void Evt_OnConnectFailed() override {}
    void Evt_OnShutInstance() override
    {
        // A missing desktop window is reported as -1 children, which keeps it apart from a desktop
        // that is there but empty.
        const CWindow* pkDesktop = m_pxMode->GetDesktopWindow();
        m_rvCalls.push_back("shut: " + std::to_string(pkDesktop != nullptr ? pkDesktop->NumOwnChildren() : -1) +
                            " children, " + (CWindowMgr::Get().GetDesktop(0) == nullptr ? "no desktop" : "desktop"));
    }
    CClient* m_pxMode = nullptr;
    DtCalls& m_rvCalls;
    explicit CDtShutEvents(DtCalls& p_rvCalls) : m_rvCalls(p_rvCalls) {}
};

// The desktop's own children go, the minimap is only taken off and its
// owner deletes it once; a script window whose instance stays is taken off
// so the shutdown ends.
TEST_F(DesktopTest, ShutdownDeletesTheDesktopsChildrenThenLeavesNoDesktop)
{
    struct CInitMode : CDtMode
    {
        bool Init() override { return CClient::Init(); }
    };
    CDtUIHooks xHooks(m_xHost, m_vCalls);
    // Has to come before Init(), which creates the minimap through these hooks.
    CClient::SetUIHooks(&xHooks);
    {
        CInitMode xMode;
        CDtShutEvents xEvents(m_vCalls);
        xEvents.m_pxMode = &xMode;
        xMode.SetEvtInterface(&xEvents);
        ASSERT_TRUE(xMode.Init());
        CWindow* pxDesktop = xMode.GetDesktopWindow();
        ASSERT_NE(pxDesktop, nullptr);
        ASSERT_EQ(CWindowMgr::Get().GetDesktop(0), pxDesktop);
        ASSERT_EQ(xHooks.m_pxMiniMap->GetParentWindow(), pxDesktop);
        auto* pxPlain = new CWindow();
        // The grandchild is never recorded for TearDown(): it has to go together with pxPlain when
        // the shutdown deletes that one.
        pxPlain->AddChild(new CWindow());
        pxDesktop->AddChild(pxPlain);
        auto* pxScripted = new CWindow();
        // Recorded because the shutdown only takes this window off the desktop; TearDown() is what
        // deletes it.
        m_aiOwned.push_back(pxScripted->GetHandle());
        CDtWindowScript xScript;
        pxScripted->AttachScriptObject(&xScript);
        pxDesktop->AddChild(pxScripted);
        const Weve::CWindowHandle iPlain = pxPlain->GetHandle();
        // Counted after the last window has been made, so the difference later comes from the
        // shutdown alone.
        const int32_t iLive = CWindowMgr::Get().NumLiveWindows();
        m_vCalls.clear();

        xMode.Shutdown();
        // The scripts hear of the end when the children are gone and the manager has no desktop,
        // but while the mode can still give its desktop window. The minimap is deleted after that.
        EXPECT_EQ(m_vCalls, (DtCalls{"shut: 0 children, no desktop", "minimap deleted, off the desktop"}));
        EXPECT_EQ(CWindowMgr::Get().GetWindow(iPlain), nullptr);
        EXPECT_EQ(pxScripted->GetParentWindow(), nullptr);
        // The plain window, its child, the consoles' windows and the minimap are gone.
        EXPECT_LT(CWindowMgr::Get().NumLiveWindows(), iLive - 2);
        // The window survives this scope and xScript does not, so the link is cut before xScript
        // is destroyed.
        pxScripted->AttachScriptObject(nullptr);
    }
    // xHooks is a local, so the pointer held by CClient is cleared before it dangles.
    CClient::SetUIHooks(nullptr);
}

// The level editor switches the minimap to its editor view once its
// minimap exists.
TEST_F(DesktopTest, TheLevelEditorPutsTheMinimapIntoItsEditorView)
{
    CDtUIHooks xHooks(m_xHost, m_vCalls);
    CClient::SetUIHooks(&xHooks);
    {
        CLevelEditorInst xEditor(YStr("C:/nowhere"), nullptr);
        (void)xEditor.Init();
        // The result of Init() is ignored above; what matters is that it got as far as creating
        // the minimap. The check stops the test here if it did not.
        ASSERT_NE(xHooks.m_pxMiniMap, nullptr);
        // Counts the entry instead of comparing the whole list, because other calls may be
        // recorded around it. It must appear exactly once.
        EXPECT_EQ(std::count(m_vCalls.begin(), m_vCalls.end(), "minimap editor mode 1"), 1);
        // Shut down while the hooks are still set, so that the minimap can be destroyed through
        // them.
        xEditor.Shutdown();
    }
    CClient::SetUIHooks(nullptr);
}

}  // namespace
