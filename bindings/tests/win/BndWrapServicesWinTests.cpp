// CClientWrap's statics on the machine: the game server's named mutex as the
// application's request host tests it, and the profiler over the stand-in
// "yprofiler.dll" built beside this program.
#include "BndWrapHostBase.h"
#include "BndScriptRig.h"
#include "ClnConTestSupport.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnGameRequests.h"
#include "clnApp/win/clnGameRequestHostWin.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zem/zemProfilerHook.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

// The application's services that these statics reach, the rest inert.
struct BndWinHost : bndtest::CWrapHostBase
{
    // m_xRequests receives a reference to m_xConHost, which is declared before it and is therefore
    // already constructed.
    explicit BndWinHost(CClientConMgr& p_rxConMgr) : m_xRequests(p_rxConMgr, m_xConHost) {}
    ZEM::CProfilerHook* GetProfiler() override { return m_pxProfiler; }
    bool IsServerRunning() override { return m_xRequests.IsServerRunning(); }

    clntest::FakeHost m_xConHost;
    CGameRequestHostWin m_xRequests;
    // Not owned: a test points it at a local hook and sets it back to null before that hook is
    // destroyed.
    ZEM::CProfilerHook* m_pxProfiler = nullptr;
};

// The members build on each other in declaration order: the net supplies the manager's
// environment, and the host takes the manager. The constructor's body registers the host once all
// are built, and the destructor's body withdraws it before any is destroyed.
class BndWrapServicesWin : public ::testing::Test
{
protected:
    BndWrapServicesWin() { cln::CClientWrap::SetHost(&m_xHost); }
    ~BndWrapServicesWin() override { cln::CClientWrap::SetHost(nullptr); }

    clntest::FakeNet m_xNet;
    CClientConMgr m_xConMgr{m_xNet.MakeEnv()};
    BndWinHost m_xHost{m_xConMgr};
};

TEST_F(BndWrapServicesWin, TheServerRunsWhileItsNamedMutexExists)
{
    const std::string ksAsk = BndMainSource("        if (CClientWrap.IsServerExeRunning()) then\n"
                                            "            BndByte.Out(\"1\");\n"
                                            "        else\n"
                                            "            BndByte.Out(\"0\");\n"
                                            "        endif\n");
    // Expects that no game server is running on the test machine, as its mutex would turn this
    // answer into "1".
    EXPECT_EQ(BndRunScript(ksAsk).m_sPrinted, "0");
    // FALSE creates the mutex without owning it; its existence alone has to be enough for the
    // answer.
    HANDLE hMutex = CreateMutexA(nullptr, FALSE, cln::kpkGameServerMutex);
    ASSERT_NE(hMutex, nullptr);
    EXPECT_EQ(BndRunScript(ksAsk).m_sPrinted, "1");
    // Windows removes a named mutex with its last handle. The "0" that follows thus also shows
    // that the earlier query kept no handle of its own open.
    CloseHandle(hMutex);
    EXPECT_EQ(BndRunScript(ksAsk).m_sPrinted, "0");
}

TEST_F(BndWrapServicesWin, ProfilingRunsOnlyWithTheLibraryBesideTheProgram)
{
    const tltest::CTempDir xDir("bnd_profwin_");
    // The report's path is built from the same forward-slash string, so it begins with exactly
    // this root. The roots are cleared again at the end, as they are static and would outlast the
    // test.
    CZslScriptPaths::SetRoots(nullptr, xDir.Path().generic_string().c_str(), nullptr, nullptr);
    const std::string ksReport = xDir.Path().generic_string() + "/prof.csv";
    // Each step that succeeds adds its word, and the closing "|" is printed in any case, so a run
    // where all steps fail differs from a script that printed nothing. "still" would show that
    // stopping left the profiler running.
    const std::string ksRun = BndMainSource("        var string s = \"\";\n"
                                            "        if (CClientWrap.ProfilingStart()) then\n"
                                            "            s = s + \"start \";\n"
                                            "        endif\n"
                                            "        if (CClientWrap.IsProfiling()) then\n"
                                            "            s = s + \"running \";\n"
                                            "        endif\n"
                                            "        if (CClientWrap.ProfilingStop(\"" +
                                            ksReport +
                                            "\")) then\n"
                                            "            s = s + \"stop \";\n"
                                            "        endif\n"
                                            "        if (CClientWrap.IsProfiling()) then\n"
                                            "            s = s + \"still \";\n"
                                            "        endif\n"
                                            "        BndByte.Out(s + \"|\");\n");

    // The temporary folder holds no library, so starting fails, and the two queries and the stop
    // answer false as well.
    ZEM::CProfilerHook xMissing(ZEM::MakeProfilerLibrary(YStr(xDir.Path().string().c_str())));
    m_xHost.m_pxProfiler = &xMissing;
    // Capturing starts before the run, so the message of the failed start is caught.
    tltest::CLogCapture xLog;
    EXPECT_EQ(BndRunScript(ksRun).m_sPrinted, "|");
    EXPECT_TRUE(xLog.Has("couldn't start YProfiler! (YProfiler.dll is missing or not up to date)"));

    // Without a folder argument the library built beside the program is used, and the same script
    // now gets through start, query and stop.
    ZEM::CProfilerHook xBeside(ZEM::MakeProfilerLibrary());
    m_xHost.m_pxProfiler = &xBeside;
    EXPECT_EQ(BndRunScript(ksRun).m_sPrinted, "start running stop |");
    xBeside.Unload();
    // The fixture's host outlives both local hooks, so it must not keep a pointer to them.
    m_xHost.m_pxProfiler = nullptr;
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
