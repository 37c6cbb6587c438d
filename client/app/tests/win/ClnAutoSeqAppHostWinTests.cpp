// The automatic player's program host: the cut-scene's script events go to
// the current event interface's callouts, and nothing happens without one
// or without a mode.
#include "clnApp/win/clnClientApp.h"

#include "clnApp/clnClientScripts.h"
#include "clnApp/clnCurEvtInterface.h"
#include "clnApp/win/clnAutoSeqAppHost.h"
#include "clnObjects/clnEvtInterface.h"
#include "testing/tlTempDir.h"
#include "zsl/zslSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The script system's method, not the Windows function.
#undef CreateProcess

namespace {

// Checks which object the host's sequence events reach, by handing out two recording event
// interfaces, a native one and the callouts, and comparing what each wrote down. The host is
// called once with no current interface and again after a small script process has started and its
// main instance has been made current. The binding and the current interface are set through free
// functions and not owned here, so the test sets them before the first call and clears them at the
// end.
struct SeqEvtCallouts : IEvtInterface
{
    void Evt_OnConnectFailed() override {}
    void Evt_OnSequenceStart(const YStr& p_krName) override
    {
        m_vs.push_back(std::string("start ") + p_krName.c_str());
    }
    void Evt_OnSequenceEnd(const YStr& p_krName, const YStr& p_krCamera, bool p_bQuit) override
    {
        m_vs.push_back(std::string("end ") + p_krName.c_str() + " '" + p_krCamera.c_str() + "' " +
                       (p_bQuit ? "quit" : "stay"));
    }
    std::vector<std::string> m_vs;
};

struct SeqEvtBinding : cln::IEvtInterfaceBinding
{
    IEvtInterface* FindNative(CClassInstance&) override { return &m_xNative; }
    IEvtInterface& GetCallouts() override { return m_xCallouts; }
    SeqEvtCallouts m_xNative;
    SeqEvtCallouts m_xCallouts;
};

struct SeqEvtBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

}  // namespace

TEST(AutoSeqAppHost, TheSequenceEventsReachTheCurrentCalloutsOnly)
{
    CClientApp xApp(false);
    cln::CAutoSeqAppHost xHost(xApp);
    SeqEvtBinding xBinding;
    // An instance left current by an earlier test would let the calls below reach a callout.
    cln::ClearCurEvtInterface();
    cln::SetEvtInterfaceBinding(&xBinding);
    // No record, no mode: nothing is called and nothing fails.
    xHost.RaiseSequenceStart(YStr("Demo.seq"));
    xHost.CallMusicMgr("OnSequenceStart", nullptr);
    xHost.CallMusicMgr("OnSequenceEnd", nullptr);
    EXPECT_TRUE(xBinding.m_xCallouts.m_vs.empty());

    tltest::CTempDir xDir("cln_autoseqhost_");
    // An empty class is enough: the start only needs a main instance of CMain to hand over.
    xDir.Write("s/main.zsl", "class CMain\nendclass\n");
    xDir.Write("s/Game.ini", "main.zsl\n");
    cln::CClientScripts xScripts;
    ASSERT_TRUE(xScripts.CreateProcess(cln::CZslLimits()));
    CZSLProcess* pxProcess = xScripts.GetSystem().GetProcess();
    cln::CZslStartArgs xArgs;
    xArgs.m_sFolder = YStr((xDir / "s").string().c_str());
    xArgs.m_sListFile = YStr("Game.ini");
    xArgs.m_sMainClass = YStr("CMain");
    xArgs.m_bUseArchive = false;
    SeqEvtBox xBox;
    YStr sBase("ui/");
    // The start passes the main instance to this function; making it current here is what lets the
    // next two calls arrive.
    ASSERT_TRUE(xScripts.Start(xArgs, xBox, sBase, [pxProcess](CClassInstance& p_rxMain) {
        ASSERT_TRUE(cln::SetCurEvtInterface(&p_rxMain, pxProcess));
    }));
    xHost.RaiseSequenceStart(YStr("Demo.seq"));
    xHost.RaiseSequenceEnd(YStr("Demo.seq"), YStr("cam 1"), true);
    EXPECT_EQ(xBinding.m_xCallouts.m_vs, (std::vector<std::string>{"start Demo.seq", "end Demo.seq 'cam 1' quit"}));
    EXPECT_TRUE(xBinding.m_xNative.m_vs.empty());
    // The binding is a local and the current instance belongs to the local script process, so both
    // are let go before the locals are destroyed.
    cln::ClearCurEvtInterface();
    cln::SetEvtInterfaceBinding(nullptr);
}
