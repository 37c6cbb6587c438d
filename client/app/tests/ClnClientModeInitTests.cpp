// The mode base's Init and the client script class's natives, driven from
// compiled scripts of a mode.
#include "ClnConsoleKeys.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnMusicMgrCalls.h"
#include "clnModeConsoles.h"
#include "clnApp/clnUserProfile.h"
#include "clnScriptPreCompile.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslValue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct InitBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

struct InitHost : cln::IClientWrapHost
{
    int32_t GetWidth() const override { return 800; }
    int32_t GetHeight() const override { return 600; }
    bool IsFullScreen() const override { return false; }
    bool CanDoWindowMode() const override { return true; }
    void StartMouseWrap() override { ++m_iWraps; }
    void SetFullColorClear(bool p_bOn) override { m_bFullClear = p_bOn; }
    void ToggleFullScreen() override { ++m_iToggles; }
    cln::CUserProfileList* GetUserProfileList() override { return m_pxProfiles; }
    void SendProfileSettings() override { ++m_iProfileSends; }
    int32_t m_iWraps = 0;
    bool m_bFullClear = false;
    int32_t m_iToggles = 0;
    cln::CUserProfileList* m_pxProfiles = nullptr;
    int32_t m_iProfileSends = 0;
};

// Profiles that never reach the disk.
struct InitProfileFiles : cln::IUserProfileFiles
{
    bool MakeFolder(const YStr&) override { return true; }
    int32_t RemoveFile(const YStr&) override { return kiMissing; }
    void ListFiles(const YStr&, const char*, DynArray<YStr>& po_rasNames) override { po_rasNames.Clear(); }
};

struct InitMode : CClient
{
    explicit InitMode(int32_t p_iKind) : m_iKind(p_iKind) {}
    int32_t GetModeKind() const override { return m_iKind; }
    int32_t m_iKind;
};

// The main class hands the mode its three procedures and uses the
// application's services once.
constexpr const char* kpkInitScript =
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
    "        CClientWrap.SetProcRefOnChatMsg(m_pxTicker^.Chat);\n"
    "        var int iW = 0;\n"
    "        var int iH = 0;\n"
    "        CClientWrap.GetResolution(iW, iH);\n"
    "        if (iW == 800 && iH == 600 && CClientWrap.CanDoWindowMode() && !CClientWrap.IsFullScreen()) then\n"
    "            CClientWrap.LogSpam(\"T\", \"resolution\");\n"
    "        endif\n"
    "        CClientWrap.SetFullColorClear(true);\n"
    "        CClientWrap.EnableMouseWrapAutoReset();\n"
    "        CClientWrap.ToggleFullScreen();\n"
    "    endconstructor\n"
    "    export destructor() delete m_pxTicker; enddestructor\n"
    "    export static proc void DropChat() CClientWrap.UnSetProcRefOnChatMsg(); endproc\n"
    "    export static proc void Profile()\n"
    "        CClientWrap.SetUserProfileValue(\"Game/Volume\", 7);\n"
    "        CClientWrap.SetUserProfileValue(\"Game/Nick\", \"Ada\");\n"
    "        CClientWrap.UpdateUserProfile();\n"
    "    endproc\n"
    "endclass\n";

class ModeInitTest : public ::testing::Test
{
protected:
    ModeInitTest()
    {
        // The folders have capitals; the script system records the sources
        // in lower case and must still find them.
        m_xDir.Write("Data/Base/Scripts/Game/Game.ini", "main.zsl\n");
        m_xDir.Write("Data/Base/Scripts/Game/main.zsl", kpkInitScript);
        cln::CClientWrap::SetHost(&m_xHost);
    }
    ~ModeInitTest() override { cln::CClientWrap::SetHost(nullptr); }

    YStr Temp() const { return YStr((m_xDir.Path().generic_string() + "/").c_str()); }
    YStr Root() const { return YStr(m_xDir.Path().generic_string().c_str()); }
    bool StartMode(CClient& p_rxMode, bool p_bTrace = false)
    {
        p_rxMode.SetScriptEnv(&m_xConfig, Temp(), &m_xBox, &m_sBaseFolder);
        cln::CClientWrap::SetCurrentClient(&p_rxMode);
        return p_rxMode.CreateScripts(m_xConfig, p_bTrace) && p_rxMode.Init() &&
               p_rxMode.StartZSL(Root() + "/Data/Base/Scripts/Game/", YStr("Game.ini"), YStr("CGameInst"));
    }
    static std::vector<std::string> ScriptLines() { return tltest::CLogCapture::Texts("Zem.Client.ZSL.Game.T"); }

    tltest::CTempDir m_xDir{"cln_modeinit_"};
    tltest::CLogCapture m_xLog;
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    InitBox m_xBox;
    InitHost m_xHost;
    YStr m_sBaseFolder{"ui/"};
};

TEST_F(ModeInitTest, InitRunsWithoutADesktopClassAndTracesInOrder)
{
    m_xConfig.SetI("Game/GUIOptions/Selection/ObjAlign", 1);
    InitMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(xMode.CreateScripts(m_xConfig, true));
    xMode.SetScriptEnv(&m_xConfig, Temp(), &m_xBox, &m_sBaseFolder);
    tltest::CLogCapture::Clear();
    ASSERT_TRUE(xMode.Init());
    EXPECT_EQ(xMode.GetDesktopInstance(), nullptr);
    EXPECT_TRUE(tltest::CLogCapture::Has("Class CDesktop not found"));
    EXPECT_TRUE(cln::IsObjAlign());
    const std::vector<std::string> vsExpected = {"Client CClient init start",   "Client CClient init desktop created",
                                                 "Client CClient init UI init", "Client CClient init Atmo init",
                                                 "Client CClient init shells",  "Client CClient init translator",
                                                 "Client CClient init done"};
    EXPECT_EQ(tltest::CLogCapture::Texts(""), vsExpected);

    m_xConfig.SetI("Game/GUIOptions/Selection/ObjAlign", 0);
    ASSERT_TRUE(xMode.Init());
    EXPECT_FALSE(cln::IsObjAlign());
}

TEST_F(ModeInitTest, ScriptsSetTheProceduresAndReachTheApplication)
{
    InitMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"resolution"}));
    EXPECT_TRUE(m_xHost.m_bFullClear);
    EXPECT_EQ(m_xHost.m_iWraps, 1);
    EXPECT_EQ(m_xHost.m_iToggles, 1);

    tltest::CLogCapture::Clear();
    xMode.Update();
    xMode.PrepareRender();
    xMode.NotifyChatMsg(YStr("hello"));
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"tick", "render", "hello"}));

    // Unset, the chat procedure is no longer called.
    CZSLSystem& rxSystem = xMode.GetScripts().GetSystem();
    CScriptMethod xDrop(rxSystem, "CGameInst", "DropChat");
    CScriptValue xResult;
    ASSERT_TRUE(rxSystem.CallScriptMethod(nullptr, xDrop, DynArray<CScriptValue>(), xResult));
    tltest::CLogCapture::Clear();
    xMode.NotifyChatMsg(YStr("again"));
    EXPECT_TRUE(ScriptLines().empty());
    cln::CClientWrap::SetCurrentClient(nullptr);
}

TEST_F(ModeInitTest, ScriptsSetProfileValuesAndEachChangeSendsTheProfiles)
{
    InitMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    CZSLSystem& rxSystem = xMode.GetScripts().GetSystem();
    CScriptMethod xProfile(rxSystem, "CGameInst", "Profile");
    CScriptValue xResult;
    // Without a profile list the values have nowhere to go; only the update
    // sends.
    ASSERT_TRUE(rxSystem.CallScriptMethod(nullptr, xProfile, DynArray<CScriptValue>(), xResult));
    EXPECT_EQ(m_xHost.m_iProfileSends, 1);
    EXPECT_TRUE(tltest::CLogCapture::Has("SetUserProfileValue: no current user profile"));

    InitProfileFiles xFiles;
    cln::CUserProfileList xList(m_xConfig, xFiles, "Ada");
    m_xHost.m_pxProfiles = &xList;
    ASSERT_TRUE(rxSystem.CallScriptMethod(nullptr, xProfile, DynArray<CScriptValue>(), xResult));
    EXPECT_EQ(m_xHost.m_iProfileSends, 4);
    CPropDB& rxSettings = xList.GetCurrentProfile()->GetPropDB();
    EXPECT_EQ(rxSettings.GetValueI("Game/Volume", 0), 7);
    EXPECT_EQ(std::string(rxSettings.GetValueS("Game/Nick", YStr()).c_str()), "Ada");
    cln::CClientWrap::SetCurrentClient(nullptr);
}

TEST_F(ModeInitTest, ScriptLogChannelFollowsTheModeKind)
{
    cln::CClientWrap::SetCurrentClient(nullptr);
    EXPECT_EQ(std::string(cln::CClientWrap::ScriptLogChannel(YStr("M")).c_str()), "Zem.Client.ZSL.Game.M");
    InitMode xEditor(CClient::kiKindLevelEditor);
    cln::CClientWrap::SetCurrentClient(&xEditor);
    EXPECT_EQ(std::string(cln::CClientWrap::ScriptLogChannel(YStr("M")).c_str()), "Zem.Client.ZSL.Leveleditor.M");
    cln::CClientWrap::SetCurrentClient(nullptr);
}

TEST_F(ModeInitTest, PreCompiledArchiveIsTakenWithoutRecompiling)
{
    // The pre-compile also writes the card-bitmap cache of the UI folder.
    m_xDir.Write("Data/Base/UI/All_def.txt", "file dot.tga\nsource dot -1 0 0 1 1 0 0\n");
    const uint8_t aiDot[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x28, 1, 2, 3, 255};
    m_xDir.Write("Data/Base/UI/dot.tga", std::string(reinterpret_cast<const char*>(aiDot), sizeof aiDot));
    cln::PreCompileClientScripts(Root(), Temp());
    EXPECT_TRUE(fs::exists(m_xDir / "cardbitmapcache.bin")) << tltest::CLogCapture::Joined(0);
    ASSERT_TRUE(fs::exists(m_xDir / "Game.zbc"));
    const fs::file_time_type xWritten = fs::last_write_time(m_xDir / "Game.zbc");

    InitMode xMode(CClient::kiKindGame);
    tltest::CLogCapture::Clear();
    ASSERT_TRUE(StartMode(xMode, true)) << tltest::CLogCapture::Joined(0);
    EXPECT_TRUE(tltest::CLogCapture::Has("Client CClient StartZSL binary loaded"));
    EXPECT_FALSE(tltest::CLogCapture::Has("binary failed")) << tltest::CLogCapture::Joined(0);
    EXPECT_FALSE(tltest::CLogCapture::Has("Client CClient StartZSL binary saved"));
    EXPECT_EQ(fs::last_write_time(m_xDir / "Game.zbc"), xWritten);
    EXPECT_NE(xMode.GetScripts().GetMainInstance(), nullptr);
    cln::CClientWrap::SetCurrentClient(nullptr);
}

}  // namespace

namespace {

TEST_F(ModeInitTest, ConsolesLiveFromInitToShutdownAndTheShellTakesCShellOnceScriptsStart)
{
    m_xDir.Write("Data/Base/Scripts/Game/Game.ini", "main.zsl\nshell.zsl\n");
    m_xDir.Write("Data/Base/Scripts/Game/shell.zsl", "class CShell inherit CShellBase\n"
                                                     "    export proc void Hello()\n"
                                                     "        Print(\"hello\");\n"
                                                     "    endproc\n"
                                                     "endclass\n");
    InitMode xMode(CClient::kiKindGame);
    xMode.SetScriptEnv(&m_xConfig, Temp(), &m_xBox, &m_sBaseFolder);
    cln::CClientWrap::SetCurrentClient(&xMode);
    ASSERT_TRUE(xMode.CreateScripts(m_xConfig, false) && xMode.Init());
    cln::CModeConsoles& rxConsoles = xMode.GetConsoles();
    ASSERT_NE(rxConsoles.GetClientConsole(), nullptr);
    ASSERT_NE(rxConsoles.GetServerConsole(), nullptr);
    EXPECT_STREQ(rxConsoles.GetClientConsole()->GetTitle().c_str(), "<< Client >>");
    EXPECT_STREQ(rxConsoles.GetShell()->GetBaseClassName().c_str(), "CShellBase");
    EXPECT_STREQ(rxConsoles.GetShell()->GetName().c_str(), "CClientShell");
    ASSERT_TRUE(xMode.StartZSL(Root() + "/Data/Base/Scripts/Game/", YStr("Game.ini"), YStr("CGameInst")))
        << tltest::CLogCapture::Joined(0);
    EXPECT_STREQ(rxConsoles.GetShell()->GetBaseClassName().c_str(), "CShell");

    cln::CConsoleEdit& rxEdit = rxConsoles.GetClientConsole()->GetEdit();
    clntest::TypeKeys(rxEdit, "Hello();");
    clntest::PressKey(rxEdit, cln::kiConsoleEnterKey);
    // The shell's file is "ClientShell.zsl", recorded in lower case.
    EXPECT_STREQ(rxConsoles.GetClientConsole()->GetOutput().c_str(), "hello");
    clntest::TypeKeys(rxEdit, "NoSuchProc();");
    clntest::PressKey(rxEdit, cln::kiConsoleEnterKey);
    const std::string sError = rxConsoles.GetClientConsole()->GetOutput().c_str();
    EXPECT_EQ(sError.rfind("ERROR: ", 0), 0u) << sError;
    EXPECT_GT(sError.size(), 7u);

    xMode.Shutdown();
    EXPECT_EQ(rxConsoles.GetClientConsole(), nullptr);
    EXPECT_EQ(rxConsoles.GetShell(), nullptr);
    EXPECT_EQ(rxConsoles.GetServerConsole(), nullptr);
    cln::CClientWrap::SetCurrentClient(nullptr);
}

// The atmosphere's music regions call the script class CMusicMgr's statics;
// scripts without the class hear nothing and nothing fails.
TEST_F(ModeInitTest, MusicRegionsCallTheMusicManagersStaticsWhenTheClassHasThem)
{
    for (const bool bWithClass : {true, false}) {
        SCOPED_TRACE(bWithClass ? "with CMusicMgr" : "without it");
        m_xDir.Write("Data/Base/Scripts/Game/Game.ini", bWithClass ? "main.zsl\nmusic.zsl\n" : "main.zsl\n");
        m_xDir.Write("Data/Base/Scripts/Game/music.zsl",
                     "class CMusicMgr\n"
                     "    export static proc void OnEnterRegion(string p_sName)\n"
                     "        CClientWrap.LogInfo(\"T\", \"enter \" + p_sName);\n"
                     "    endproc\n"
                     "    export static proc void OnLeaveRegion() CClientWrap.LogInfo(\"T\", \"leave\"); endproc\n"
                     "endclass\n");
        InitMode xMode(CClient::kiKindGame);
        cln::CMusicMgrCalls xMusic(xMode.GetScripts().GetSystem());
        xMusic.OnEnterRegion(YStr("early"));
        ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
        tltest::CLogCapture::Clear();
        xMusic.OnEnterRegion(YStr("forest"));
        xMusic.OnLeaveRegion();
        EXPECT_EQ(ScriptLines(),
                  bWithClass ? (std::vector<std::string>{"enter forest", "leave"}) : std::vector<std::string>{});
        EXPECT_EQ(tltest::CLogCapture::Joined(kiLogWarn), "");
        cln::CClientWrap::SetCurrentClient(nullptr);
    }
}

}  // namespace
