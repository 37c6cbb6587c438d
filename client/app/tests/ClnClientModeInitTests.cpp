// The mode base's Init, its consoles and its pre-compiled scripts.
#include "ClnConsoleKeys.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientWrap.h"
#include "clnModeConsoles.h"
#include "clnScriptPreCompile.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Turns down each retry, so a script that does not compile ends the start instead of asking again.
struct InitBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

// Only the kind is chosen here. Init is left as the base has it, because the base's Init is what
// these tests run. The kind decides the archive name and the script log channel.
struct InitMode : CClient
{
    explicit InitMode(int32_t p_iKind) : m_iKind(p_iKind) {}
    int32_t GetModeKind() const override { return m_iKind; }
    int32_t m_iKind;
};

// The scripts' own classes only: the client batch lies above this library
// (its CClientWrap statics are tested with it).
constexpr const char* kpkInitScript = "class CGameInst\n"
                                      "    export constructor() endconstructor\n"
                                      "    export destructor() enddestructor\n"
                                      "endclass\n";

class ModeInitTest : public ::testing::Test
{
protected:
    // Game.ini lists the source files, one name per line, relative to its own folder. Both files
    // must exist before a test starts a mode or pre-compiles.
    ModeInitTest()
    {
        // The folders have capitals; the script system records the sources
        // in lower case and must still find them.
        m_xDir.Write("Data/Base/Scripts/Game/Game.ini", "main.zsl\n");
        m_xDir.Write("Data/Base/Scripts/Game/main.zsl", kpkInitScript);
    }

    // Temp() ends in a slash and Root() does not; callers of Root() append "/Data/..." themselves.
    YStr Temp() const { return YStr((m_xDir.Path().generic_string() + "/").c_str()); }
    YStr Root() const { return YStr(m_xDir.Path().generic_string().c_str()); }
    // The order matters: the environment must be set before StartZSL, which fails without it, and
    // Init runs between creating the script system and starting the scripts. The && chain stops at
    // the first step that fails, so a false result can come from any of the three.
    bool StartMode(CClient& p_rxMode, bool p_bTrace = false)
    {
        p_rxMode.SetScriptEnv(&m_xConfig, Temp(), &m_xBox, &m_sBaseFolder);
        cln::CClientWrap::SetCurrentClient(&p_rxMode);
        return p_rxMode.CreateScripts(m_xConfig, p_bTrace) && p_rxMode.Init() &&
               p_rxMode.StartZSL(Root() + "/Data/Base/Scripts/Game/", YStr("Game.ini"), YStr("CGameInst"));
    }

    // Must stay above m_xConfig, whose initialiser reads the folder's path; members are built in
    // the order they are declared.
    tltest::CTempDir m_xDir{"cln_modeinit_"};
    tltest::CLogCapture m_xLog;
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    InitBox m_xBox;
    YStr m_sBaseFolder{"ui/"};
};

TEST_F(ModeInitTest, InitRunsWithoutADesktopClassAndTracesInOrder)
{
    // Init reads this setting, so it is set first; the second half of the test sets 0 and runs
    // Init again to show that the value is read anew each time.
    m_xConfig.SetI("Game/GUIOptions/Selection/ObjAlign", 1);
    InitMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(xMode.CreateScripts(m_xConfig, true));
    xMode.SetScriptEnv(&m_xConfig, Temp(), &m_xBox, &m_sBaseFolder);
    // Drops what CreateScripts logged, since the list below is compared as a whole and must hold
    // Init's lines alone.
    tltest::CLogCapture::Clear();
    ASSERT_TRUE(xMode.Init());
    EXPECT_TRUE(tltest::CLogCapture::Has("Class CDesktop not found"));
    EXPECT_TRUE(cln::IsObjAlign());
    const std::vector<std::string> vsExpected = {"Client CClient init start",   "Client CClient init desktop created",
                                                 "Client CClient init UI init", "Client CClient init Atmo init",
                                                 "Client CClient init shells",  "Client CClient init translator",
                                                 "Client CClient init done"};
    // Texts("") gives the lines logged without a channel. The "Class CDesktop not found" line was
    // found by Has() but is absent from this list, so it goes to a channel and does not disturb
    // the comparison.
    EXPECT_EQ(tltest::CLogCapture::Texts(""), vsExpected);

    m_xConfig.SetI("Game/GUIOptions/Selection/ObjAlign", 0);
    ASSERT_TRUE(xMode.Init());
    EXPECT_FALSE(cln::IsObjAlign());
}

TEST_F(ModeInitTest, ScriptLogChannelFollowsTheModeKind)
{
    // The log channels are reached through a static call and outlive a single test, so they are
    // reset before the names are checked.
    cln::CClientWrap::GetLogChannels().Reset();
    cln::CClientWrap::SetCurrentClient(nullptr);
    // With no current client the line still has to land somewhere: the first check below expects
    // it under the Game channel, the same as for a game mode.
    cln::CClientWrap::ScriptLog(kiLogInfo, YStr("M"), YStr("game"));
    InitMode xEditor(CClient::kiKindLevelEditor);
    cln::CClientWrap::SetCurrentClient(&xEditor);
    cln::CClientWrap::ScriptLog(kiLogInfo, YStr("M"), YStr("editor"));
    cln::CClientWrap::SetCurrentClient(nullptr);
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.ZSL.Game.M"), std::vector<std::string>{"game"});
    // The channel name is put together from the mode's part and the first argument of ScriptLog,
    // here "Leveleditor" and "M".
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.ZSL.Leveleditor.M"), std::vector<std::string>{"editor"});
}

TEST_F(ModeInitTest, PreCompiledArchiveIsTakenWithoutRecompiling)
{
    // The pre-compile also writes the card-bitmap cache of the UI folder.
    m_xDir.Write("Data/Base/UI/All_def.txt", "file dot.tga\nsource dot -1 0 0 1 1 0 0\n");
    const uint8_t aiDot[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x28, 1, 2, 3, 255};
    // The length is passed explicitly because the data holds zero bytes; a string made from the
    // pointer alone would end at the first of them.
    m_xDir.Write("Data/Base/UI/dot.tga", std::string(reinterpret_cast<const char*>(aiDot), sizeof aiDot));
    // Writes into the same temp folder that StartMode later gives the mode, which is how the mode
    // comes to find the archive.
    cln::PreCompileClientScripts(Root(), Temp());
    EXPECT_TRUE(fs::exists(m_xDir / "cardbitmapcache.bin")) << tltest::CLogCapture::Joined(0);
    ASSERT_TRUE(fs::exists(m_xDir / "Game.zbc"));
    // Kept to compare after the start: an equal time shows that the mode did not write the archive
    // again, besides the missing "binary saved" line.
    const fs::file_time_type xWritten = fs::last_write_time(m_xDir / "Game.zbc");

    InitMode xMode(CClient::kiKindGame);
    tltest::CLogCapture::Clear();
    // Tracing must be on, as the "binary loaded" and "binary saved" lines are trace lines.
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
    // Replaces the fixture's list by one that names a second source; a file that is not listed
    // would not bring CShell into the scripts.
    m_xDir.Write("Data/Base/Scripts/Game/Game.ini", "main.zsl\nshell.zsl\n");
    m_xDir.Write("Data/Base/Scripts/Game/shell.zsl", "class CShell inherit CShellBase\n"
                                                     "    export proc void Hello()\n"
                                                     "        Print(\"hello\");\n"
                                                     "    endproc\n"
                                                     "endclass\n");
    InitMode xMode(CClient::kiKindGame);
    // The steps of StartMode are written out here because the shell has to be looked at between
    // Init and StartZSL.
    xMode.SetScriptEnv(&m_xConfig, Temp(), &m_xBox, &m_sBaseFolder);
    cln::CClientWrap::SetCurrentClient(&xMode);
    ASSERT_TRUE(xMode.CreateScripts(m_xConfig, false) && xMode.Init());
    // The reference belongs to the mode, not to the consoles, so it can still be asked after
    // Shutdown has deleted them.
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
    // Hello is a procedure of the CShell class above, so the call works only if the shell really
    // runs on that class. Enter executes the typed line.
    clntest::TypeKeys(rxEdit, "Hello();");
    clntest::PressKey(rxEdit, cln::kiConsoleEnterKey);
    // The shell's file is "ClientShell.zsl", recorded in lower case.
    EXPECT_STREQ(rxConsoles.GetClientConsole()->GetOutput().c_str(), "hello");
    clntest::TypeKeys(rxEdit, "NoSuchProc();");
    clntest::PressKey(rxEdit, cln::kiConsoleEnterKey);
    const std::string sError = rxConsoles.GetClientConsole()->GetOutput().c_str();
    // rfind with position 0 matches at the very start only. The earlier "hello" must therefore be
    // gone: each command's output replaces the last one.
    EXPECT_EQ(sError.rfind("ERROR: ", 0), 0u) << sError;
    // The prefix "ERROR: " is 7 characters long, so a greater size means that a message follows
    // it.
    EXPECT_GT(sError.size(), 7u);

    xMode.Shutdown();
    EXPECT_EQ(rxConsoles.GetClientConsole(), nullptr);
    EXPECT_EQ(rxConsoles.GetShell(), nullptr);
    EXPECT_EQ(rxConsoles.GetServerConsole(), nullptr);
    cln::CClientWrap::SetCurrentClient(nullptr);
}

}  // namespace
