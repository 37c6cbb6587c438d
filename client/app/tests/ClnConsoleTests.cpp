// The text consoles: the command edit's logical lines, the output line, the
// server console's link checks and the client shell's outputs.
#include "ClnConTestSupport.h"
#include "clnClientShell.h"
#include "clnApp/clnClientScripts.h"
#include "ClnConsoleKeys.h"
#include "clnConsoleWnd.h"
#include "clnModeConsoles.h"
#include "wefa/wefaWindowMgr.h"
#include "zem/zemCmdSConnect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace clntest;

namespace {

// Console whose every run can be checked afterwards: the texts handed to Execute pile up in
// m_asRuns, while the output line keeps just the latest result. The tests use it to see exactly
// which text the command edit passes on when Enter is pressed.
class CRecordingConsole : public cln::CConsoleWnd
{
public:
    CRecordingConsole() : cln::CConsoleWnd("Test") {}
    void Execute(const YStr& p_krText) override
    {
        // The base runs first so that its own output, if it writes one, is replaced by the result
        // line set below.
        cln::CConsoleWnd::Execute(p_krText);
        m_asRuns.emplace_back(p_krText.c_str());
        SetOutput(YStr("result ") + p_krText);
    }
    std::vector<std::string> m_asRuns;
};

TEST(ConsoleTest, EnterRunsTheLastLogicalLineAndABackslashContinuesIt)
{
    CRecordingConsole xConsole;
    EXPECT_STREQ(xConsole.GetTitle().c_str(), "<< Test >>");
    EXPECT_FALSE(xConsole.IsVisible());
    cln::CConsoleEdit& rxEdit = xConsole.GetEdit();
    EXPECT_TRUE(clntest::PressKey(rxEdit, cln::kiConsoleEnterKey));  // empty edit: the break alone
    // A control key is handled without typing a character: the second run below holds a single
    // 'a', the one from TypeKeys.
    EXPECT_TRUE(clntest::PressKey(rxEdit, 'a'));
    clntest::TypeKeys(rxEdit, "a = 1 \\");
    EXPECT_TRUE(clntest::PressKey(rxEdit, cln::kiConsoleEnterKey));
    // Still the one run from the empty edit. The backslash before the break keeps the logical line
    // open, so this Enter adds a break to the text and runs nothing.
    EXPECT_EQ(xConsole.m_asRuns.size(), 1u);
    clntest::TypeKeys(rxEdit, "+ 2");
    clntest::PressKey(rxEdit, cln::kiConsoleEnterKey);
    clntest::TypeKeys(rxEdit, "b");
    clntest::PressKey(rxEdit, cln::kiConsoleEnterKey);
    // Each run starts with the break that ended the logical line before it. After the first Enter
    // the edit holds "\n"; the typed "a = 1 \", a break, "+ 2" and the closing break then run as
    // one text, and "b" runs alone behind that closing break.
    EXPECT_EQ(xConsole.m_asRuns, (std::vector<std::string>{"\n", "\na = 1 \\\n+ 2\n", "\nb\n"}));
    EXPECT_STREQ(xConsole.GetOutput().c_str(), "result \nb\n");  // only the last result
    EXPECT_FALSE(rxEdit.OnDeactivate());

    // In a fresh edit no earlier break exists, so the continued line runs without a leading "\n".
    CRecordingConsole xFresh;
    clntest::TypeKeys(xFresh.GetEdit(), "x \\");
    clntest::PressKey(xFresh.GetEdit(), cln::kiConsoleEnterKey);
    clntest::TypeKeys(xFresh.GetEdit(), "y");
    clntest::PressKey(xFresh.GetEdit(), cln::kiConsoleEnterKey);
    EXPECT_EQ(xFresh.m_asRuns, (std::vector<std::string>{"x \\\ny\n"}));
}

TEST(ConsoleTest, ServerConsoleSendsCommand31OnlyWithALoggedInServerLink)
{
    LogCapture xLog;
    FakeNet xNet;
    FakeHost xHost;
    xNet.Listen("127.0.0.1:1111");
    CClientConMgr xMgr(xNet.MakeEnv());
    ASSERT_TRUE(xMgr.Connect(&xHost, -1, YStr("127.0.0.1:1111")));
    cln::CServerConsole xConsole;
    EXPECT_STREQ(xConsole.GetTitle().c_str(), "<< Server >>");
    xConsole.Execute(YStr("status"));
    // Without a target the console reports the missing server instead of sending.
    EXPECT_STREQ(xConsole.GetOutput().c_str(), "ERROR: server not present");
    xConsole.SetTarget(&xMgr);

    FakePeer& rxServer = xNet.Listen("10.0.0.5:4000");
    ASSERT_TRUE(xMgr.OpenServerLink(YStr("10.0.0.5:4000")));
    // Pump moves the client's side and Receive the peer's; both take a turn so that the link's
    // opening traffic is through before the command is tried.
    xMgr.Pump();
    rxServer.Receive();
    xConsole.Execute(YStr("status"));  // link open, no client id yet
    EXPECT_STREQ(xConsole.GetOutput().c_str(), "ERROR: server not present");
    xMgr.Pump();
    EXPECT_EQ(rxServer.CountOf("SGameCmd", 31), 0);

    CEvtPointer xId;
    // The server's connect message carries client id 7. Once the client has pumped it in, the link
    // counts as logged in and the same command that failed above goes out.
    ASSERT_TRUE(ZEM::BuildSConnect0(xId, 7, xMgr.GetClientGuid()));
    rxServer.SendMsg(xId);
    xMgr.Pump();
    ASSERT_EQ(xMgr.GetClientID(), 7);
    xConsole.Execute(YStr("status"));
    // A command that was sent leaves the output empty, which also wipes the error of the earlier
    // attempt.
    EXPECT_TRUE(xConsole.GetOutput().IsEmpty());
    xMgr.Pump();
    const std::vector<Record> axGot = rxServer.Receive();
    ASSERT_EQ(rxServer.CountOf("SGameCmd", 31), 1);
    // Receive returns everything that arrived since the previous call, so other records may stand
    // beside the command and are skipped by tag.
    for (const Record& krxRecord : axGot) {
        if (krxRecord.m_sTag == "SGameCmd") {
            // The payload is a length byte followed by the text: for "status" the first byte is 6
            // and the text spans bytes 1 to 6.
            const std::string sText(krxRecord.m_viPayload.begin() + 1,
                                    krxRecord.m_viPayload.begin() + 1 + krxRecord.m_viPayload[0]);
            EXPECT_EQ(sText, "status");
        }
    }
}

TEST(ConsoleTest, ClientShellWritesErrorsAndPrintsIntoItsConsole)
{
    cln::CClientConsole xConsole;
    EXPECT_STREQ(xConsole.GetTitle().c_str(), "<< Client >>");
    cln::CClientShell xShell(xConsole);
    // The two need each other: the shell writes its errors and prints into the console, and the
    // console hands its commands to the shell. The shell gets its side in the constructor, the
    // console only here.
    xConsole.SetTarget(&xShell);
    EXPECT_STREQ(xShell.GetBaseClassName().c_str(), "CShellBase");
    xShell.SetBaseShellClass(YStr("CNoSuchShell"));
    EXPECT_STREQ(xConsole.GetOutput().c_str(), "ERROR: invalid class 'CNoSuchShell'");
    // A class name that can't be resolved is refused, and the base class set before stays in
    // force.
    EXPECT_STREQ(xShell.GetBaseClassName().c_str(), "CShellBase");
    xShell.OnPrint(YStr("42"));
    EXPECT_STREQ(xConsole.GetOutput().c_str(), "42");
    // A shell without its script system reports that instead of the print.
    xConsole.Execute(YStr("\n"));
    EXPECT_STREQ(xConsole.GetOutput().c_str(), "ERROR: no script system");
}

// The consoles are hidden 400 x 400 children of the desktop, activating one
// hands its command edit the focus, and whichever of desktop and consoles
// goes first, nothing is deleted twice or written through a stale console.
TEST(ConsoleTest, ConsolesAreHiddenChildrenOfTheDesktopAndActivationFocusesTheEdit)
{
    LogCapture xLog;
    cln::CClientScripts xScripts;
    Weve::CWindow* pxDesktop = new Weve::CWindow();
    cln::CModeConsoles xConsoles;
    xConsoles.Create(xScripts.GetSystem(), "", pxDesktop);
    cln::CClientConsole* pxClient = xConsoles.GetClientConsole();
    cln::CServerConsole* pxServer = xConsoles.GetServerConsole();
    ASSERT_TRUE(pxClient != nullptr && pxServer != nullptr);
    ASSERT_EQ(pxDesktop->NumChildWindows(), 2);
    EXPECT_EQ(pxDesktop->GetChildWindow(0), pxClient);
    EXPECT_EQ(pxDesktop->GetChildWindow(1), pxServer);
    EXPECT_FALSE(pxClient->IsVisible() || pxServer->IsVisible());
    EXPECT_TRUE(pxClient->GetWidth() == 400 && pxClient->GetHeight() == 400);
    cln::CConsoleEdit& rxEdit = pxClient->GetEdit();
    EXPECT_EQ(rxEdit.GetParentWindow(), pxClient);
    // The parts stack without gaps in the 400 high console: the edit starts at 20 and is 330 high,
    // so it ends at 350, where the output line begins and fills the last 50.
    EXPECT_TRUE(rxEdit.GetStoredPos().x == 0 && rxEdit.GetStoredPos().y == 20);
    EXPECT_TRUE(rxEdit.GetWidth() == 400 && rxEdit.GetHeight() == 330);
    EXPECT_TRUE(rxEdit.GetMultiLine() && rxEdit.GetForceFixedFont() && !rxEdit.GetReadOnly());
    // Children in order: the title label, the command edit, the output line.
    ASSERT_EQ(pxClient->NumChildWindows(), 3);
    EXPECT_EQ(pxClient->GetChildWindow(0), &pxClient->GetTitleLabel());
    EXPECT_EQ(pxClient->GetChildWindow(1), &rxEdit);
    EXPECT_EQ(pxClient->GetChildWindow(2), &pxClient->GetOutputLine());
    EXPECT_EQ(pxClient->GetTitleLabel().GetBackgroundType(), Weve::BT_None);
    EXPECT_FALSE(pxClient->GetTitleLabel().HasOwnTextColor());
    const Weve::CEdit& krOutput = pxClient->GetOutputLine();
    EXPECT_TRUE(krOutput.GetStoredPos().x == 0 && krOutput.GetStoredPos().y == 350);
    EXPECT_TRUE(krOutput.GetWidth() == 400 && krOutput.GetHeight() == 50);
    EXPECT_TRUE(krOutput.GetMultiLine() && krOutput.GetReadOnly() && krOutput.GetForceFixedFont());

    // The server console goes first so that the client's activation has to move the focus from one
    // edit to the other.
    EXPECT_TRUE(pxServer->OnActivate());
    EXPECT_EQ(Weve::CWindowMgr::Get().GetFocusWindow(), &pxServer->GetEdit());
    EXPECT_TRUE(pxClient->OnActivate());
    EXPECT_EQ(Weve::CWindowMgr::Get().GetFocusWindow(), &rxEdit);
    // A single typed character shows up as the edit's whole content, so creation leaves the edit
    // empty.
    rxEdit.OnCharacterKey('x', 0);
    EXPECT_STREQ(rxEdit.GetClassDescription().c_str(), "CEdit Content = x");

    // First order of teardown: the consoles go while the desktop lives, and must take themselves
    // off its child list.
    xConsoles.Destroy();
    EXPECT_EQ(pxDesktop->NumChildWindows(), 0);
    EXPECT_EQ(xConsoles.GetShell(), nullptr);

    // The same object can be filled again after Destroy. This time the desktop goes first and
    // deletes the consoles as its children, so the getters must turn null by themselves.
    xConsoles.Create(xScripts.GetSystem(), "", pxDesktop);
    delete pxDesktop;  // takes its children along
    EXPECT_EQ(xConsoles.GetClientConsole(), nullptr);
    EXPECT_EQ(xConsoles.GetServerConsole(), nullptr);
    // The shell outlives its console here; a print arriving now must be dropped rather than
    // written to the deleted window. The Destroy after it must likewise leave the consoles alone.
    xConsoles.GetShell()->OnPrint(YStr("late"));
    xConsoles.Destroy();
}

// Switching a console: the other one hides first, the shown console is on
// top with the focus, and hiding it gives the focus back.
TEST(ConsoleTest, SwitchingShowsOneConsoleOnTopAndGivesTheFocusBack)
{
    LogCapture xLog;
    cln::CClientScripts xScripts;
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    Weve::CWindow* pxDesktop = new Weve::CWindow();
    pxDesktop->SetVisible(true);
    cln::CModeConsoles xConsoles;
    EXPECT_FALSE(xConsoles.Switch(true)) << "no consoles yet";
    xConsoles.Create(xScripts.GetSystem(), "", pxDesktop);
    // An ordinary window holds the focus before any console shows. It is the baseline that the
    // last switch has to return to.
    Weve::CWindow* pxOther = new Weve::CWindow();
    pxDesktop->AddChild(pxOther);
    pxOther->SetCanReceiveFocus(true);
    pxOther->SetVisible(true);
    rxMgr.BringWindowToTop(pxOther->GetHandle(), true);
    ASSERT_EQ(rxMgr.GetFocusWindow(), pxOther);
    cln::CClientConsole* pxClient = xConsoles.GetClientConsole();
    cln::CServerConsole* pxServer = xConsoles.GetServerConsole();

    // The argument picks the console: false the server's, true the client's.
    ASSERT_TRUE(xConsoles.Switch(false));
    EXPECT_TRUE(pxServer->IsShown());
    ASSERT_TRUE(xConsoles.Switch(true));
    EXPECT_FALSE(pxServer->IsShown() || pxServer->GetAlwaysOnTop());
    EXPECT_TRUE(pxClient->IsShown() && pxClient->GetAlwaysOnTop());
    // The last child is the topmost one. The other window was added after both consoles, so the
    // client console has to be moved to the end to get there.
    EXPECT_EQ(pxDesktop->GetChildWindow(pxDesktop->NumChildWindows() - 1), pxClient) << "on top";
    const Weve::CWindow* pkFocus = rxMgr.GetFocusWindow();
    // Focus may rest on the console itself or on a window inside it, such as its command edit;
    // both count.
    EXPECT_TRUE(pkFocus != nullptr && (pkFocus == pxClient || pkFocus->IsDescendantOf(pxClient->GetHandle())));

    // Switching to the console already shown hides it.
    ASSERT_TRUE(xConsoles.Switch(true));
    EXPECT_FALSE(pxClient->IsShown() || pxClient->GetAlwaysOnTop());
    EXPECT_EQ(rxMgr.GetFocusWindow(), pxOther) << "the focus before the server console showed";
    // Consoles first, then the desktop, which also deletes the other window as its child.
    xConsoles.Destroy();
    delete pxDesktop;
}

}  // namespace
