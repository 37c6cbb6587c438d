// CClientWrap's built statics driven from a mode's compiled scripts: the
// mode's procedures, the application's services and the profile values.
#include "BndWrapHostBase.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnGameRequests.h"
#include "clnApp/clnMusicMgrCalls.h"
#include "clnApp/clnScriptRegistrar.h"
#include "clnApp/clnUserProfile.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a small compiled script program inside a real client mode and checks what its CClientWrap
// calls leave in a recording host, the log and the profile list. The fixture writes the script
// files to a temporary folder and installs the script registrar and the host; StartMode then makes
// the mode current, compiles the scripts and starts CGameInst. Host and current client are static
// state of CClientWrap, so the fixture destructor clears them and puts the earlier registrar back
// for later tests. What the scripts did is mostly read back from the log lines they write under
// the tag "T".
struct WrapBox : cln::IZslErrorBox
{
    // Answers no without asking anybody, so a test run needs no user at the screen.
    bool AskRetry(const YStr&) override { return false; }
};

// Counts calls instead of setting flags where a repeated call would matter, so a service reached
// twice fails a comparison with 1.
struct WrapHost : bndtest::CWrapHostBase
{
    void StartMouseWrap() override { ++m_iWraps; }
    void SetFullColorClear(bool p_bOn) override { m_bFullClear = p_bOn; }
    void ToggleFullScreen() override { ++m_iToggles; }
    cln::CUserProfileList* GetUserProfileList() override { return m_pxProfiles; }
    void SendProfileSettings() override { ++m_iProfileSends; }
    int32_t m_iWraps = 0;
    bool m_bFullClear = false;
    int32_t m_iToggles = 0;
    // Borrowed, not owned. Null stands for an application without profiles until a test points it
    // at a list of its own.
    cln::CUserProfileList* m_pxProfiles = nullptr;
    int32_t m_iProfileSends = 0;
};

// Profiles that never reach the disk.
struct WrapProfileFiles : cln::IUserProfileFiles
{
    bool MakeFolder(const YStr&) override { return true; }
    int32_t RemoveFile(const YStr&) override { return kiMissing; }
    // Empties the caller's array instead of leaving it, so names from an earlier use are not taken
    // for profile files.
    void ListFiles(const YStr&, const char*, DynArray<YStr>& po_rasNames) override { po_rasNames.Clear(); }
};

// Supplies the mode kind and nothing else; script start, update, render and chat therefore run
// CClient's own code.
struct WrapMode : CClient
{
    int32_t GetModeKind() const override { return kiKindGame; }
};

// The main class hands the mode two procedures and uses the application's
// services once; CTicker's Chat follows Tick and Render.
constexpr const char* kpkWrapScript =
    "class CTicker\n"
    "    export constructor() endconstructor\n"
    "    export destructor() enddestructor\n"
    "    export proc void Tick() CClientWrap.LogInfo(\"T\", \"tick\"); endproc\n"
    "    export proc void Render() CClientWrap.LogWarning(\"T\", \"render\"); endproc\n"
    "    export proc void Chat(string p_sText) CClientWrap.LogError(\"T\", p_sText); endproc\n"
    "endclass\n"
    "class CGameInst\n"
    "    var ^CTicker m_pxTicker;\n"
    "    export constructor()\n"
    "        m_pxTicker = new CTicker();\n"
    "        CClientWrap.SetProcRefTick(m_pxTicker^.Tick);\n"
    "        CClientWrap.SetProcRefRender(m_pxTicker^.Render);\n"
    "        var int iW = 0;\n"
    "        var int iH = 0;\n"
    "        CClientWrap.GetResolution(iW, iH);\n"
    "        if (iW == 800 && iH == 600 && CClientWrap.CanDoWindowMode() && CClientWrap.IsFullScreen() == 0) then\n"
    "            CClientWrap.LogSpam(\"T\", \"resolution\");\n"
    "        endif\n"
    "        if (CClientWrap.GetAllocatedMemoryYDL() == 0) then\n"
    "            CClientWrap.LogSpam(\"T\", \"no memory count\");\n"
    "        endif\n"
    "        CClientWrap.SetFullColorClear(true);\n"
    "        CClientWrap.EnableMouseWrapAutoReset();\n"
    "        CClientWrap.ToggleFullScreen();\n"
    "    endconstructor\n"
    "    export destructor() delete m_pxTicker; enddestructor\n"
    "    export static proc void Profile()\n"
    "        CClientWrap.SetUserProfileValue(\"Game/Volume\", 7);\n"
    "        CClientWrap.SetUserProfileValue(\"Game/Nick\", \"Ada\");\n"
    "        CClientWrap.UpdateUserProfile();\n"
    "    endproc\n"
    "endclass\n";

class BndClientWrap : public ::testing::Test
{
protected:
    // The old registrar is read in the initialiser, before the body replaces it; read later it
    // would be the batch registrar itself.
    BndClientWrap() : m_pfOldRegistrar(cln::GetScriptRegistrar())
    {
        m_xDir.Write("Data/Base/Scripts/Game/Game.ini", "main.zsl\n");
        m_xDir.Write("Data/Base/Scripts/Game/main.zsl", kpkWrapScript);
        cln::SetScriptRegistrar(&bnd::RegisterClassBatches);
        cln::CClientWrap::SetHost(&m_xHost);
    }
    // The body runs before the members are destroyed, so CClientWrap lets go of the host while
    // m_xHost still exists.
    ~BndClientWrap() override
    {
        cln::CClientWrap::SetHost(nullptr);
        cln::CClientWrap::SetCurrentClient(nullptr);
        cln::SetScriptRegistrar(m_pfOldRegistrar);
    }

    // Runs the start steps in order and stops at the first that fails, so a false result may mean
    // compiling, Init or the start of CGameInst. The callers print the whole log with the
    // assertion to tell these apart.
    bool StartMode(CClient& p_rxMode)
    {
        const YStr sTemp((m_xDir.Path().generic_string() + "/").c_str());
        const YStr sRoot(m_xDir.Path().generic_string().c_str());
        p_rxMode.SetScriptEnv(&m_xConfig, sTemp, &m_xBox, &m_sBaseFolder);
        // Has to come before StartZSL: CGameInst's constructor already hands over the tick and
        // render procedures, and they need a current mode to go to.
        cln::CClientWrap::SetCurrentClient(&p_rxMode);
        return p_rxMode.CreateScripts(m_xConfig, false) && p_rxMode.Init() &&
               p_rxMode.StartZSL(sRoot + "/Data/Base/Scripts/Game/", YStr("Game.ini"), YStr("CGameInst"));
    }
    // The last part of the channel name is the tag "T" that the scripts pass as the first argument
    // of each log call. Only texts are compared, so the level of a line does not show here.
    static std::vector<std::string> ScriptLines() { return tltest::CLogCapture::Texts("Zem.Client.ZSL.Game.T"); }

    cln::ScriptRegistrar m_pfOldRegistrar;
    // Declared before m_xConfig, whose initialiser already asks this folder for its path.
    tltest::CTempDir m_xDir{"bnd_clientwrap_"};
    tltest::CLogCapture m_xLog;
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    WrapBox m_xBox;
    WrapHost m_xHost;
    YStr m_sBaseFolder{"ui/"};
};

TEST_F(BndClientWrap, ScriptsSetTheProceduresAndReachTheApplication)
{
    WrapMode xMode;
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    // The desktop class is bound: the mode still takes its native desktop
    // (none here, without a UI manager).
    EXPECT_TRUE(tltest::CLogCapture::Has("Class CDesktop bound: the mode runs without a desktop"))
        << tltest::CLogCapture::Joined(0);
    // The script cannot assert, so it logs a line only when its condition holds. "resolution"
    // needs 800 by 600, window mode possible and full screen off all at once; "no memory count"
    // needs a count of 0.
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"resolution", "no memory count"}));
    EXPECT_TRUE(m_xHost.m_bFullClear);
    EXPECT_EQ(m_xHost.m_iWraps, 1);
    EXPECT_EQ(m_xHost.m_iToggles, 1);

    // The chat procedure is the game mode's (set through its own class);
    // the mode calls it with each text.
    CProcRef xChat;
    // Copying the tick reference keeps the same CTicker instance. Two methods further on, past
    // Render, stands Chat, so moving or inserting a procedure in CTicker changes what this
    // reaches.
    xChat = xMode.GetTickProc();
    xChat.m_iMethod += 2;
    ASSERT_TRUE(cln::SetChatProcOfCurrentMode(&xChat));
    // Cleared before the mode calls the procedure: "hello" must still arrive, so the mode may not
    // rely on the caller's reference.
    xChat.Clear();
    // Drops the lines of the start, so that the next comparison sees the three calls below and no
    // others.
    tltest::CLogCapture::Clear();
    xMode.Update();
    xMode.PrepareRender();
    xMode.NotifyChatMsg(YStr("hello"));
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"tick", "render", "hello"}));
    xMode.Shutdown();
}

TEST_F(BndClientWrap, ScriptsSetProfileValuesAndEachChangeSendsTheProfiles)
{
    WrapMode xMode;
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    CZSLSystem& rxSystem = xMode.GetScripts().GetSystem();
    // Profile is static, so it is called with a null instance and needs no CGameInst object.
    CScriptMethod xProfile(rxSystem, "CGameInst", "Profile");
    CScriptValue xResult;
    // Without a profile list the values have nowhere to go; only the update
    // sends.
    ASSERT_TRUE(rxSystem.CallScriptMethod(nullptr, xProfile, DynArray<CScriptValue>(), xResult));
    // Profile makes two value calls and one update. With a null list the two value calls send
    // nothing, so the count goes from 0 to 1.
    EXPECT_EQ(m_xHost.m_iProfileSends, 1);
    EXPECT_TRUE(tltest::CLogCapture::Has("SetUserProfileValue: no current user profile"));

    WrapProfileFiles xFiles;
    cln::CUserProfileList xList(m_xConfig, xFiles, "Ada");
    // The running mode picks the list up without a restart, because the host is asked for it again
    // by the later calls.
    m_xHost.m_pxProfiles = &xList;
    ASSERT_TRUE(rxSystem.CallScriptMethod(nullptr, xProfile, DynArray<CScriptValue>(), xResult));
    // The count goes on from 1: the volume, the nickname and the update each send once, which
    // makes 1 + 3 = 4.
    EXPECT_EQ(m_xHost.m_iProfileSends, 4);
    CPropDB& rxSettings = xList.GetCurrentProfile()->GetPropDB();
    // The defaults passed here, 0 and an empty text, differ from the expected values, so a setting
    // that was never stored would fail.
    EXPECT_EQ(rxSettings.GetValueI("Game/Volume", 0), 7);
    EXPECT_EQ(std::string(rxSettings.GetValueS("Game/Nick", YStr()).c_str()), "Ada");
    xMode.Shutdown();
}

// The atmosphere's music regions and the automatic cut-scenes call the
// script class CMusicMgr's statics; scripts without the class hear nothing
// and nothing fails.
TEST_F(BndClientWrap, MusicRegionsAndCutScenesCallTheMusicManagersStaticsWhenTheClassHasThem)
{
    for (const bool bWithClass : {true, false}) {
        SCOPED_TRACE(bWithClass ? "with CMusicMgr" : "without it");
        // The list file decides what is compiled. music.zsl is on the disk in both passes, but the
        // second list leaves it out.
        m_xDir.Write("Data/Base/Scripts/Game/Game.ini", bWithClass ? "main.zsl\nmusic.zsl\n" : "main.zsl\n");
        m_xDir.Write(
            "Data/Base/Scripts/Game/music.zsl",
            "class CMusicMgr\n"
            "    export static proc void OnEnterRegion(string p_sName)\n"
            "        CClientWrap.LogInfo(\"T\", \"enter \" + p_sName);\n"
            "    endproc\n"
            "    export static proc void OnLeaveRegion() CClientWrap.LogInfo(\"T\", \"leave\"); endproc\n"
            "    export static proc void OnSequenceStart(string p_sSound)\n"
            "        CClientWrap.LogInfo(\"T\", \"sequence \" + p_sSound);\n"
            "    endproc\n"
            "    export static proc void OnSequenceEnd() CClientWrap.LogInfo(\"T\", \"sequence end\"); endproc\n"
            "endclass\n");
        WrapMode xMode;
        cln::CMusicMgrCalls xMusic(xMode.GetScripts().GetSystem());
        // Called before the scripts are started. It must do no harm, and it must not settle that
        // the class is missing: in the first pass "forest" still has to arrive.
        xMusic.OnEnterRegion(YStr("early"));
        ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
        tltest::CLogCapture::Clear();
        xMusic.OnEnterRegion(YStr("forest"));
        xMusic.OnLeaveRegion();
        xMusic.OnSequenceStart(YStr("-silence-"));
        xMusic.OnSequenceEnd();
        EXPECT_EQ(ScriptLines(),
                  bWithClass ? (std::vector<std::string>{"enter forest", "leave", "sequence -silence-", "sequence end"})
                             : std::vector<std::string>{});
        // Text lines alone would not show a complaint from the engine, so the pass without the
        // class also has to stay free of warnings.
        EXPECT_EQ(tltest::CLogCapture::Joined(kiLogWarn), "");
        xMode.Shutdown();
        // The mode ends with this pass of the loop, long before the fixture destructor would clear
        // the pointer.
        cln::CClientWrap::SetCurrentClient(nullptr);
    }
}

}  // namespace
