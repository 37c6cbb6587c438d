// CGameWrap's connection state as scripts see it, over a real connection
// manager linked to a fake local data server and game server, and the
// found servers on their way from the manager's list to the procedure the
// game mode's script set.
#include "BndScriptRig.h"
#include "ClnConTestSupport.h"
#include "bindings/bndBatches.h"
#include "bndEvtInterface.h"
#include "bndGameModeNatives.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnCurEvtInterface.h"
#include "clnApp/clnGameRequestLink.h"
#include "clnApp/clnGameRequests.h"
#include "clnApp/clnScriptRegistrar.h"
#include "clnApp/clnServerFound.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The fake net finds a listener by this text, so listening and connecting must use the same
// constant.
constexpr const char* kpkConLocal = "127.0.0.1:1111";
constexpr const char* kpkConServer = "10.0.0.5:4000";

// A CMain whose Main has this body; CMain.B prints a bool as "1 " or "0 ".
std::string BndConSource(const std::string& p_krBody)
{
    // The body is pasted in directly before "endproc", so each of its lines, the last one too,
    // must end with a newline.
    return "class CMain\n"
           "    export static proc void B(bool p_b)\n"
           "        if (p_b) then\n"
           "            BndByte.Out(\"1 \");\n"
           "        else\n"
           "            BndByte.Out(\"0 \");\n"
           "        endif\n"
           "    endproc\n"
           "    export static proc void Main()\n" +
           p_krBody + "    endproc\nendclass\n";
}

// The application's part: each listed server goes to the mode's scripts.
struct CBndConAppHost : clntest::FakeHost
{
    void AddServerListEntry(const YStr& p_krRemote, const YStr& p_krLocal) override
    {
        // Counts only the servers the report accepted. A refused one, for instance while m_pxMode
        // is still null, leaves the count as it was.
        m_iReported += cln::ReportServerFound(m_pxMode, p_krRemote, p_krLocal) ? 1 : 0;
    }

    // Not owned. It stays null until a test sets it to its started mode.
    CClient* m_pxMode = nullptr;
    int32_t m_iReported = 0;
};

// The requests' link over the real manager; no machine behind it.
struct CBndConRequestLink : CGameRequestLink
{
    using CGameRequestLink::CGameRequestLink;
    YStr GetLocalAddress() override { return YStr("10.0.0.1"); }
    bool IsServerRunning() override { return false; }
    // Returns at once, so a request that waits costs the test no time.
    void Sleep(int32_t) override {}
};

class BndGameConnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both listeners must exist before the manager connects to them below.
        m_xNet.Listen(kpkConLocal);
        m_pxServer = &m_xNet.Listen(kpkConServer);
        m_pxMgr = std::make_unique<CClientConMgr>(m_xNet.MakeEnv());
        ASSERT_TRUE(m_pxMgr->Connect(&m_xHost, -1, YStr(kpkConLocal)));
        ASSERT_TRUE(m_pxMgr->OpenServerLink(YStr(kpkConServer)));
        // The script natives take the manager from this process-wide pointer, not from the
        // fixture, so a test can take it away by setting null.
        CClient::SetConMgr(m_pxMgr.get());
        // Discards what connecting and opening the link sent, so later calls return only what the
        // test itself caused.
        Received();
    }
    // The manager is destroyed with the fixture, so the shared pointer must be cleared before
    // that.
    void TearDown() override { CClient::SetConMgr(nullptr); }

    std::vector<clntest::Record> Received()
    {
        // Pumping comes first so that records still waiting in the manager reach the fake server
        // before they are read.
        m_pxMgr->Pump();
        return m_pxServer->Receive();
    }

    clntest::FakeNet m_xNet;
    CBndConAppHost m_xHost;
    clntest::FakePeer* m_pxServer = nullptr;
    // Declared after the net and the host, so it is destroyed before the objects it was given.
    std::unique_ptr<CClientConMgr> m_pxMgr;
};

TEST_F(BndGameConnect, ScriptsReadAndSetTheManagersStateAndSendTheReadyFlag)
{
    // These three flags are set natively because the script only reads them; the reason and the
    // begin flag are set by the script itself.
    m_pxMgr->SetGameSpyInitFailed(true);
    m_pxMgr->SetConnectFailure(true);
    m_pxMgr->SetConnectSuccessful(true);
    const SBndRun xRun = BndRunScript(BndConSource("        CGameWrap.SetConnectionErrorReason(\"server full\");\n"
                                                   "        BndByte.Out(CGameWrap.ConnectionErrorReason() + \"|\");\n"
                                                   "        CMain.B(CGameWrap.LetTheGamesBegin());\n"
                                                   "        CGameWrap.SetLetTheGamesBegin(true);\n"
                                                   "        CMain.B(CGameWrap.LetTheGamesBegin());\n"
                                                   "        CMain.B(CGameWrap.GameSpyInitFailed());\n"
                                                   "        CMain.B(CGameWrap.IsConnectFailure());\n"
                                                   "        CMain.B(CGameWrap.IsConnectSuccessful());\n"
                                                   "        CGameWrap.ClientReadyForGame(true);\n"
                                                   "        CGameWrap.ClientReadyForGame(false);\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // After the reason and the bar, 0 and 1 are the begin flag before and after the script sets
    // it, and the last three are the flags set natively above.
    EXPECT_EQ(xRun.m_sPrinted, "server full|0 1 1 1 1 ");
    EXPECT_STREQ(m_pxMgr->GetConnectionErrorReason().c_str(), "server full");
    EXPECT_TRUE(m_pxMgr->GetLetTheGamesBegin());
    // The ready byte leads each record's (padded) payload.
    std::vector<uint8_t> viReady;
    for (const clntest::Record& krRecord : Received()) {
        // Other records may arrive in between, so only command 19 of "SConnect" counts. An empty
        // payload is skipped because its first byte is read next.
        if (krRecord.m_sTag == "SConnect" && krRecord.m_iCommand == 19 && !krRecord.m_viPayload.empty()) {
            viReady.push_back(krRecord.m_viPayload[0]);
        }
    }
    EXPECT_EQ(viReady, (std::vector<uint8_t>{1, 0}));
}

TEST_F(BndGameConnect, ThePasswordGoesIntoTheLoginAndIntoNoLogLine)
{
    // Capturing starts before the script runs, so it covers both setting the password and sending
    // the login again.
    tltest::CLogCapture xLog;
    // The "%s" would be changed if the password were ever used as a format string.
    const SBndRun xRun = BndRunScript(BndConSource("        CGameWrap.SetClientPassword(\"s3cret%s\");\n"
                                                   "        CGameWrap.SetClientCompatibleVersions(\"1.0;1.1\");\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // The login from SetUp was already read and dropped, so the one found below is sent after the
    // script set the password and versions.
    m_pxMgr->ResendLogin();
    std::string sLogin;
    for (const clntest::Record& krRecord : Received()) {
        if (krRecord.m_sTag == "SConnect" && krRecord.m_iCommand == 1) {
            sLogin.assign(krRecord.m_viPayload.begin(), krRecord.m_viPayload.end());
        }
    }
    // Looks for the text anywhere in the raw payload, so the test does not depend on where the
    // fields lie in the record.
    EXPECT_NE(sLogin.find("s3cret%s"), std::string::npos);
    EXPECT_NE(sLogin.find("1.0;1.1"), std::string::npos);
    for (const tltest::CLogLine& krLine : xLog.Records()) {
        // Searches for the part before "%s", so a line in which the rest had been expanded by
        // formatting would still be caught.
        EXPECT_EQ(krLine.m_sText.find("s3cret"), std::string::npos) << krLine.m_sText;
    }
}

TEST_F(BndGameConnect, WithoutAManagerEachNativeLogsAndAnswersFalseOrEmpty)
{
    // Only the shared pointer is cleared. The fixture's manager lives on but the natives can no
    // longer reach it.
    CClient::SetConMgr(nullptr);
    tltest::CLogCapture xLog;
    const SBndRun xRun = BndRunScript(BndConSource("        CGameWrap.SetConnectionErrorReason(\"x\");\n"
                                                   "        BndByte.Out(CGameWrap.ConnectionErrorReason() + \"|\");\n"
                                                   "        CGameWrap.SetLetTheGamesBegin(true);\n"
                                                   "        CMain.B(CGameWrap.LetTheGamesBegin());\n"
                                                   "        CMain.B(CGameWrap.GameSpyInitFailed());\n"
                                                   "        CMain.B(CGameWrap.IsConnectFailure());\n"
                                                   "        CMain.B(CGameWrap.IsConnectSuccessful());\n"
                                                   "        CGameWrap.ClientReadyForGame(true);\n"
                                                   "        CGameWrap.SetClientPassword(\"pw\");\n"
                                                   "        CGameWrap.SetClientCompatibleVersions(\"1\");\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // The bar follows an empty reason. The first 0 is the begin flag, which stays false although
    // the script has just set it to true.
    EXPECT_EQ(xRun.m_sPrinted, "|0 0 0 0 ");
    // Each name must match the start of the native's log line exactly, so renaming a native or its
    // message means changing this list too.
    for (const char* pkName : {"SetConnectionErrorReason", "ConnectionErrorReason", "SetLetTheGamesBegin",
                               "LetTheGamesBegin", "GameSpyInitFailed", "IsConnectFailure", "IsConnectSuccessful",
                               "ClientReadyForGame", "SetClientPassword", "SetClientCompatibleVersions"}) {
        EXPECT_TRUE(xLog.Has(std::string(pkName) + ": no connection manager")) << pkName;
    }
}

struct BndConErrorBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

// A bare client that reports the game kind, which is enough to run game scripts without a whole
// game mode.
struct BndConMode : CClient
{
    int32_t GetModeKind() const override { return kiKindGame; }
};

// The main instance sets the found-server procedure to a finder of its own.
constexpr const char* kpkConFinderScript = R"ZSL(
class CFinder
    export constructor() endconstructor
    export destructor() enddestructor
    export proc void Found(string p_sRemote, string p_sLocal)
        CClientWrap.LogInfo("S", p_sRemote + "|" + p_sLocal);
    endproc
endclass
class CGameInst
    var ^CFinder m_pxFinder;
    export constructor()
        m_pxFinder = new CFinder();
    endconstructor
    export destructor()
        delete m_pxFinder;
    enddestructor
    export static proc void Ask()
        var CStringArray asInclude;
        asInclude.AddEntry("5.6.7.8:666");
        asInclude.AddEntry("9.9.9.9:1");
        CGameWrap.UpdateServerList(666, asInclude);
    endproc
    export proc void Arm()
        CGameWrap.m_xOnServerFound = m_pxFinder^.Found;
    endproc
endclass
)ZSL";

class BndGameConnectFound : public BndGameConnect
{
protected:
    void SetUp() override
    {
        // Comes first because the request link below is built on the manager that the base
        // creates.
        BndGameConnect::SetUp();
        // Must be read before InstallClassBatches replaces the registrar, or TearDown would have
        // nothing to restore.
        m_pfOldRegistrar = cln::GetScriptRegistrar();
        bnd::InstallClassBatches();
        m_pxLink = std::make_unique<CBndConRequestLink>(*m_pxMgr, m_xHost);
        m_pxRequests = std::make_unique<cln::CGameRequests>(*m_pxLink);
        // Makes these requests the ones a script's UpdateServerList reaches. The path then runs
        // through the link and the manager to the host's AddServerListEntry, and from there to the
        // script.
        cln::CGameRequests::SetCurrent(m_pxRequests.get());
        m_xDir.Write("Data/Base/Scripts/Game/Game.ini", "main.zsl\n");
        m_xDir.Write("Data/Base/Scripts/Game/main.zsl", kpkConFinderScript);
    }
    void TearDown() override
    {
        // A failed test leaves the procedure's target in the mode's process.
        bnd::ForgetGameWrapStatics();
        cln::CGameRequests::SetCurrent(nullptr);
        cln::CClientWrap::SetCurrentClient(nullptr);
        cln::SetServerFoundReport(nullptr);
        cln::SetScriptRegistrar(m_pfOldRegistrar);
        cln::SetEvtInterfaceBinding(nullptr);
        // The base clears the manager pointer last, after everything that was built on the manager
        // has been unhooked.
        BndGameConnect::TearDown();
    }
    bool StartMode()
    {
        const YStr sRoot(m_xDir.Path().generic_string().c_str());
        m_xMode.SetScriptEnv(&m_xConfig, sRoot + "/", &m_xBox, &m_sBaseFolder);
        cln::CClientWrap::SetCurrentClient(&m_xMode);
        // The steps depend on each other, and the first failure skips the rest and gives false.
        // Starting CGameInst creates the main instance, whose constructor makes the finder that
        // Arm needs.
        return m_xMode.CreateScripts(m_xConfig, false) && m_xMode.Init() &&
               m_xMode.StartZSL(sRoot + "/Data/Base/Scripts/Game/", YStr("Game.ini"), YStr("CGameInst"));
    }
    void Call(CClassInstance* p_pxSelf, const char* p_pkMethod)
    {
        CZSLSystem& rxSystem = m_xMode.GetScripts().GetSystem();
        CScriptMethod xMethod(rxSystem, "CGameInst", p_pkMethod);
        CScriptValue xResult;
        // The instance is null for the static Ask. Arm needs the main instance, because it reads
        // that instance's m_pxFinder.
        EXPECT_TRUE(rxSystem.CallScriptMethod(p_pxSelf, xMethod, DynArray<CScriptValue>(), xResult)) << p_pkMethod;
    }

    cln::ScriptRegistrar m_pfOldRegistrar = nullptr;
    std::unique_ptr<CBndConRequestLink> m_pxLink;
    std::unique_ptr<cln::CGameRequests> m_pxRequests;
    tltest::CTempDir m_xDir{"bnd_confound_"};
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    BndConErrorBox m_xBox;
    YStr m_sBaseFolder{"ui/"};
    // Declared last so that it is destroyed before the config, error box and base folder that
    // StartMode passes by address.
    BndConMode m_xMode;
};

TEST_F(BndGameConnectFound, EachListedServerReachesTheProcedureTheScriptSet)
{
    ASSERT_TRUE(StartMode()) << tltest::CLogCapture::Joined(0);
    m_xHost.m_pxMode = &m_xMode;
    tltest::CLogCapture xLog;
    Call(nullptr, "Ask");
    EXPECT_EQ(m_xHost.m_iReported, 0) << "no procedure set: the list is not even asked for";

    Call(m_xMode.GetScripts().GetMainInstance(), "Arm");
    Call(nullptr, "Ask");
    // Both addresses the script passed to UpdateServerList come back, and each is accepted by the
    // report.
    EXPECT_EQ(m_xHost.m_iReported, 2);
    EXPECT_EQ(xLog.Texts("Zem.Client.ZSL.Game.S"),
              (std::vector<std::string>{"5.6.7.8:666|5.6.7.8:666", "9.9.9.9:1|9.9.9.9:1"}));

    // Without the program's report, or without a mode, nothing reaches it.
    cln::SetServerFoundReport(nullptr);
    EXPECT_FALSE(cln::ReportServerFound(&m_xMode, YStr("1.1.1.1:1"), YStr("1.1.1.1:1")));
    // Installs the report again, so that the next refusal is caused by the missing mode alone.
    bnd::InstallClassBatches();
    EXPECT_FALSE(cln::ReportServerFound(nullptr, YStr("1.1.1.1:1"), YStr("1.1.1.1:1")));
    EXPECT_TRUE(xLog.Has("found server 1.1.1.1:1 not reported: no script report"));
    EXPECT_TRUE(xLog.Has("found server 1.1.1.1:1 not reported: no mode"));
    // Still the two lines from before: neither refused server reached the script's procedure.
    EXPECT_EQ(xLog.Texts("Zem.Client.ZSL.Game.S").size(), 2u);
    // The procedure's reference goes while its process lives.
    bnd::GetOnServerFound().Clear();
    // Must follow the clearing above, because shutting down ends the process that holds the
    // procedure's target.
    m_xMode.Shutdown();
}

}  // namespace
