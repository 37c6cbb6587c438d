// The mode's script start: the archive tied to its source list, the
// "ZSL Error" box, the main class and the trace lines.
#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnClientWrap.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskLogic/veskTechTreeDef.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "yem/yConfig.h"
#include "zem/zemObjClassMgrBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kpkScriptsMain = "class CGameInst\n    export var int m_iValue;\nendclass\n";
constexpr const char* kpkScriptsOther = "class COther\n    export var int m_iValue;\nendclass\n";
// The variable has a type but no name, which the compiler refuses.
constexpr const char* kpkScriptsBroken = "class CGameInst\n    export var int\nendclass\n";

// Answers from a list; the hook runs before each answer (e.g. mends the file).
struct ScriptsBox : cln::IZslErrorBox
{
    // The error is noted first, then the hook runs, and only then is the answer given. A hook can
    // therefore repair the source before the retry compiles it again.
    bool AskRetry(const YStr& p_krError) override
    {
        m_vsErrors.emplace_back(p_krError.c_str());
        if (m_fnBefore) {
            m_fnBefore();
        }
        return m_bRetry;
    }
    bool m_bRetry = false;
    std::function<void()> m_fnBefore;
    std::vector<std::string> m_vsErrors;
};

// Drives CClientScripts directly, without a mode, so each test picks its own list, archive switch
// and main class.
class ClientScriptsTest : public ::testing::Test
{
protected:
    // Two lists over the same folder: Game.ini names both sources, Short.ini only the first. A
    // start with one after the other meets an archive made from a different list.
    ClientScriptsTest()
    {
        m_xDir.Write("scripts/main.zsl", kpkScriptsMain);
        m_xDir.Write("scripts/other.zsl", kpkScriptsOther);
        m_xDir.Write("scripts/Game.ini", "main.zsl\nother.zsl\n");
        m_xDir.Write("scripts/Short.ini", "main.zsl\n");
    }

    // The archive path is filled in even when archives are off, so a missing file then proves that
    // the switch works and not that the path was empty.
    cln::CZslStartArgs Args(const char* p_pkList, bool p_bArchive = true) const
    {
        cln::CZslStartArgs xArgs;
        xArgs.m_sFolder = YStr((m_xDir / "scripts").string().c_str());
        xArgs.m_sListFile = YStr(p_pkList);
        xArgs.m_sMainClass = YStr("CGameInst");
        xArgs.m_sArchive = YStr(Archive().string().c_str());
        xArgs.m_bUseArchive = p_bArchive;
        return xArgs;
    }
    // The same path for every list, so that starts with different lists meet the same file.
    fs::path Archive() const { return m_xDir / "Game.zbc"; }

    // Each call uses a new CClientScripts, so a later start can learn of an earlier one only
    // through the files on disk and m_sBaseFolder. Whether there was a main instance is noted
    // before the local object goes.
    bool Start(const cln::CZslStartArgs& p_krArgs, bool p_bTrace = false)
    {
        cln::CClientScripts xScripts;
        xScripts.SetTrace(p_bTrace);
        if (!xScripts.CreateProcess(cln::CZslLimits())) {
            return false;
        }
        // The callback only counts its calls, so a test can tell whether the start got as far as
        // binding an instance.
        const bool bStarted = xScripts.Start(p_krArgs, m_xBox, m_sBaseFolder, [this](CClassInstance&) { ++m_iBinds; });
        m_bHadMain = xScripts.GetMainInstance() != nullptr;
        return bStarted;
    }

    tltest::CTempDir m_xDir{"cln_scripts_"};
    tltest::CLogCapture m_xLog;
    ScriptsBox m_xBox;
    YStr m_sBaseFolder{"ui/"};
    // Not reset by Start; it adds up over all starts of a test.
    int32_t m_iBinds = 0;
    bool m_bHadMain = false;
};

TEST_F(ClientScriptsTest, WithoutArchivesNoArchiveIsReadOrWritten)
{
    ASSERT_TRUE(Start(Args("Game.ini", false)));
    EXPECT_FALSE(fs::exists(Archive()));
    EXPECT_TRUE(m_bHadMain);
    EXPECT_EQ(m_iBinds, 1);
    // A successful start moves the base folder from "ui/" to the scripts folder, written with
    // forward slashes and a closing slash although Args gave none.
    EXPECT_EQ(std::string(m_sBaseFolder.c_str()), (m_xDir / "scripts").generic_string() + "/");

    // A damaged archive beside is not even opened.
    m_xDir.Write("Game.zbc", "not an archive");
    ASSERT_TRUE(Start(Args("Game.ini", false)));
    EXPECT_FALSE(tltest::CLogCapture::Has("binary failed"));
}

TEST_F(ClientScriptsTest, ClassDocumentationIsWrittenOnlyWhenAFolderIsGiven)
{
    ASSERT_TRUE(Start(Args("Game.ini", false)));
    // The first start has no documentation folder set, so this also shows that the files found
    // further down come from the second one.
    EXPECT_FALSE(fs::exists(m_xDir / "zsldoc"));

    cln::CZslStartArgs xArgs = Args("Game.ini", false);
    xArgs.m_sDocFolder = YStr((m_xDir / "zsldoc").string().c_str());
    ASSERT_TRUE(Start(xArgs, true));
    EXPECT_TRUE(fs::exists(m_xDir / "zsldoc" / "index_client.html"));
    EXPECT_TRUE(fs::exists(m_xDir / "zsldoc" / "zsldoc_cln_CGameInst.html"));
    const std::vector<std::string> vsTrace = tltest::CLogCapture::Texts("");
    // The trace lines are all in one list, so comparing positions in it compares the order of the
    // steps.
    const auto itDoc = std::find(vsTrace.begin(), vsTrace.end(), "Client CClient StartZSL autodoc");
    ASSERT_NE(itDoc, vsTrace.end());
    // After the scripts are ready, before the main instance.
    EXPECT_LT(itDoc - vsTrace.begin(),
              std::find(vsTrace.begin(), vsTrace.end(), "Client CClient StartZSL instance create: CGameInst") -
                  vsTrace.begin());
    EXPECT_GT(itDoc - vsTrace.begin(),
              std::find(vsTrace.begin(), vsTrace.end(), "Client CClient StartZSL scripts loaded") - vsTrace.begin());
}

TEST_F(ClientScriptsTest, ArchiveOfTheSameListIsUsedAndOneOfAnotherListIsRejected)
{
    // Writes the archive that the next two starts meet: the second uses it, the third arrives with
    // another list.
    ASSERT_TRUE(Start(Args("Game.ini"), true));
    ASSERT_TRUE(fs::exists(Archive()));

    tltest::CLogCapture::Clear();
    ASSERT_TRUE(Start(Args("Game.ini"), true));
    EXPECT_TRUE(tltest::CLogCapture::Has("Client CClient StartZSL binary loaded"));
    EXPECT_FALSE(tltest::CLogCapture::Has("Load game binary failed"));
    // Nothing compiled, nothing saved.
    EXPECT_FALSE(tltest::CLogCapture::Has("Client CClient StartZSL binary saved"));
    EXPECT_TRUE(m_bHadMain);

    tltest::CLogCapture::Clear();
    // A rejected archive does not fail the start. The sources are compiled instead and the archive
    // is written again, now for the short list.
    ASSERT_TRUE(Start(Args("Short.ini"), true));
    EXPECT_TRUE(tltest::CLogCapture::Has("Load game binary failed"));
    EXPECT_TRUE(tltest::CLogCapture::Has("Client CClient StartZSL binary saved"));
    EXPECT_TRUE(m_bHadMain);
}

TEST_F(ClientScriptsTest, TouchedSourceIsRebuiltDespiteTheArchive)
{
    // Leaves an archive with the good main.zsl in it.
    ASSERT_TRUE(Start(Args("Game.ini")));
    // A broken source newer than the archive: the archive's copy must not win.
    m_xDir.Write("scripts/main.zsl", kpkScriptsBroken);
    const fs::path xMain = m_xDir / "scripts/main.zsl";
    // Pushes the time 5 seconds on, because a file written right after the archive could otherwise
    // carry the same time and not count as newer.
    fs::last_write_time(xMain, fs::last_write_time(xMain) + std::chrono::seconds(5));
    tltest::CLogCapture::Clear();
    // The failure is the proof: had the archived copy been used, the broken source would have gone
    // unnoticed.
    EXPECT_FALSE(Start(Args("Game.ini"), true));
    // The list has not changed, so the archive as a whole is still accepted; only the touched
    // source is compiled again.
    EXPECT_TRUE(tltest::CLogCapture::Has("Client CClient StartZSL binary loaded"));
    EXPECT_FALSE(tltest::CLogCapture::Has("Load game binary failed"));
    EXPECT_EQ(m_xBox.m_vsErrors.size(), 1U);
}

TEST_F(ClientScriptsTest, CompileErrorRetriesAfterAFixOrCancelsRestoringTheFolder)
{
    m_xDir.Write("scripts/main.zsl", kpkScriptsBroken);
    m_xBox.m_bRetry = true;
    // Repairs the file while the error box is open. The retry has to read the source from disk
    // again to succeed.
    m_xBox.m_fnBefore = [this] { m_xDir.Write("scripts/main.zsl", kpkScriptsMain); };
    ASSERT_TRUE(Start(Args("Game.ini")));
    // One error in all: the first compile failed and the second went through without asking.
    EXPECT_EQ(m_xBox.m_vsErrors.size(), 1U);
    EXPECT_TRUE(tltest::CLogCapture::Has("ZSL Error:"));
    EXPECT_TRUE(m_bHadMain);

    m_xDir.Write("scripts/main.zsl", kpkScriptsBroken);
    // Clears the hook, the retry answer and the noted errors, so that this time the box cancels.
    m_xBox = ScriptsBox();
    // The successful start above has moved the folder, so it is set back to give the restore
    // something to show.
    m_sBaseFolder = YStr("ui/");
    // Runs without archives, so that the copy saved by the first start cannot take the place of
    // the broken source.
    EXPECT_FALSE(Start(Args("Game.ini", false)));
    EXPECT_EQ(m_xBox.m_vsErrors.size(), 1U);
    EXPECT_FALSE(m_xBox.m_vsErrors[0].empty());
    EXPECT_EQ(std::string(m_sBaseFolder.c_str()), "ui/");
    EXPECT_FALSE(m_bHadMain);
}

TEST_F(ClientScriptsTest, MissingMainClassFailsAndRestoresTheFolder)
{
    cln::CZslStartArgs xArgs = Args("Game.ini", false);
    // The scripts themselves compile; only the class asked for is missing. This covers a failure
    // that comes after the compile, which must restore the folder as well.
    xArgs.m_sMainClass = YStr("CLevelEditorInst");
    EXPECT_FALSE(Start(xArgs));
    EXPECT_TRUE(tltest::CLogCapture::Has("Class CLevelEditorInst not found"));
    EXPECT_EQ(std::string(m_sBaseFolder.c_str()), "ui/");
    // The class is looked up before anything is bound.
    EXPECT_EQ(m_iBinds, 0);
}

TEST_F(ClientScriptsTest, TraceLinesComeInOrderOnlyWhenOn)
{
    ASSERT_TRUE(Start(Args("Game.ini"), false));
    EXPECT_TRUE(tltest::CLogCapture::Texts("").empty());

    // The start above has saved an archive. With it in place the next start would load it and log
    // "binary loaded" in place of saving a new one.
    fs::remove(Archive());
    ASSERT_TRUE(Start(Args("Game.ini"), true));
    const std::vector<std::string> vsExpected = {
        "Client CClient StartZSL begin",
        "Client CClient StartZSL scripts collected",
        "Client CClient StartZSL scripts loaded",
        "Client CClient StartZSL binary saved",
        "Client CClient StartZSL instance create: CGameInst",
        "Client CClient StartZSL evt iface init",
        "Client CClient StartZSL instance finalize",
        "Client CClient StartZSL main class instantiated",
    };
    EXPECT_EQ(tltest::CLogCapture::Texts(""), vsExpected);
}

TEST(ClientScriptsNames, ArchiveAndFolderForms)
{
    EXPECT_STREQ(cln::ZslArchiveName(1), "Game.zbc");
    EXPECT_STREQ(cln::ZslArchiveName(0), "Leveleditor.zbc");
    // Both 0 and -1 give the level editor's name; of the kinds tried here only 1 gives the game's.
    EXPECT_STREQ(cln::ZslArchiveName(-1), "Leveleditor.zbc");
    // Backslashes become slashes and a closing slash is added; the next line shows that one
    // already there is not doubled.
    EXPECT_EQ(std::string(cln::ZslResourceFolder(YStr("a\\b")).c_str()), "a/b/");
    EXPECT_EQ(std::string(cln::ZslResourceFolder(YStr("a/b/")).c_str()), "a/b/");
}

// A mode of a chosen kind with an optional terrain manager.
struct ScriptsMode : CClient
{
    explicit ScriptsMode(int32_t p_iKind, cln::IScapeMgr* p_pxScape = nullptr) : m_iKind(p_iKind), m_pxScape(p_pxScape)
    {
    }
    // Skips the base's setup, which the script start does not need here; StartMode below does not
    // call it either.
    bool Init() override { return true; }
    int32_t GetModeKind() const override { return m_iKind; }
    cln::IScapeMgr* GetScapeMgr() const override { return m_pxScape; }
    int32_t m_iKind;
    cln::IScapeMgr* m_pxScape;
};

// Uses the same sources and error box as the base fixture but starts them through a mode, which
// works out the archive's name and the archive switch for itself.
class ClientModeScriptsTest : public ClientScriptsTest
{
protected:
    // The temp folder gets a closing slash, and the archive then appears directly in the temp
    // directory. The list and main class are fixed, so only the mode's kind and the settings vary.
    bool StartMode(CClient& p_rxMode)
    {
        p_rxMode.SetScriptEnv(&m_xConfig, YStr((m_xDir.Path().string() + "/").c_str()), &m_xBox, &m_sBaseFolder);
        return p_rxMode.CreateScripts(m_xConfig, false) &&
               p_rxMode.StartZSL(YStr((m_xDir / "scripts").string().c_str()), YStr("Game.ini"), YStr("CGameInst"));
    }

    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
};

TEST_F(ClientModeScriptsTest, LimitsAreCreatedWhenMissingAndKeptWhenSet)
{
    m_xConfig.SetI("Client/ZSLExecutionLimits/MaxCallDepth", 64);
    // Only the call depth is set beforehand. Read keeps that 64, returns 4096 and 268435456 for
    // the two missing keys and also writes those two into the settings, as the text checks below
    // show.
    const cln::CZslLimits xLimits = cln::CZslLimits::Read(m_xConfig);
    EXPECT_EQ(xLimits.m_iMaxCallDepth, 64);
    EXPECT_EQ(xLimits.m_iMaxStackSize, 4096);
    EXPECT_EQ(xLimits.m_iMaxInstructions, 268435456);
    EXPECT_EQ(std::string(m_xConfig.GetS("Client/ZSLExecutionLimits/MaxStackSize").c_str()), "4096");
    EXPECT_EQ(std::string(m_xConfig.GetS("Client/ZSLExecutionLimits/MaxInstructions").c_str()), "268435456");
}

TEST_F(ClientModeScriptsTest, ArchiveNameFollowsTheModeAndZslBinaryZeroWritesNone)
{
    ScriptsMode xGame(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xGame));
    EXPECT_TRUE(fs::exists(m_xDir / "Game.zbc"));
    EXPECT_NE(xGame.GetScripts().GetMainInstance(), nullptr);

    ScriptsMode xEditor(CClient::kiKindLevelEditor);
    // Same folder and settings as the game mode, so the different archive name can come only from
    // the kind.
    ASSERT_TRUE(StartMode(xEditor));
    EXPECT_TRUE(fs::exists(m_xDir / "Leveleditor.zbc"));

    // The switch is an engine setting: the bare key is not it.
    fs::remove(m_xDir / "Game.zbc");
    m_xConfig.SetI("Global/ZslBinary", 0);
    // The archive was removed just before, so finding it again shows that this mode has written it
    // in spite of the setting.
    ScriptsMode xStillArchived(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xStillArchived));
    EXPECT_TRUE(fs::exists(m_xDir / "Game.zbc"));

    fs::remove(m_xDir / "Game.zbc");
    // The key with the "Vesk/" prefix is the one that counts. The archive is removed first, as the
    // file left by the previous mode would hide the effect.
    m_xConfig.SetI("Vesk/Global/ZslBinary", 0);
    ScriptsMode xPlain(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xPlain));
    EXPECT_FALSE(fs::exists(m_xDir / "Game.zbc"));
    // The shutdown deletes the main instance.
    xPlain.Shutdown();
    EXPECT_EQ(xPlain.GetScripts().GetMainInstance(), nullptr);
}

// Every mode's construction loads the filter files below the data root, so
// a filter that bans a unit changes the tech tree the client computes; the
// reverse look-up and the object classes come with it.
TEST_F(ClientModeScriptsTest, ConstructionLoadsTheFilterFilesBelowTheDataRoot)
{
    // Scout and Archer are units, Archer is trained at Buildings/BLDG/Tower, and the filter
    // NoScout removes Units/Scout. The checks below rest on these names.
    m_xDir.Write("root/Data/Base/Scripts/Server/settings/units.ttree",
                 "Root {\n StartTT {\n  Units { Scout { Speed = 3 } Archer { Speed = 2 } }\n"
                 "  Actions { Train { Build { CHTR { Archer { locations { a = Buildings/BLDG/Tower } } } } } }\n }\n"
                 " Filters {\n  NoScout { priority = 1 Modificators { m0 { op = remove path = Units/Scout "
                 "value = 0 } } }\n }\n}\n");
    // The tech tree manager is shared by the whole process and may hold what an earlier mode
    // loaded. Destroying it gives a new one with no filters to start from.
    Vesk::CTechTreeMgr::Destroy();
    ASSERT_EQ(Vesk::CTechTreeMgr::Get().NumFilters(), 0);

    const YStr sRoot((m_xDir / "root").generic_string().c_str());
    ZEM::CObjClassMgrBase xClasses;
    ScriptsMode xMode(CClient::kiKindGame);
    // Given before CreateScripts, since the data must be loaded by the time that call returns.
    xMode.SetModelSource({sRoot, nullptr, &xClasses});
    ASSERT_TRUE(xMode.CreateScripts(m_xConfig, false));

    const Vesk::CTechTreeMgr& krMgr = Vesk::CTechTreeMgr::Get();
    EXPECT_EQ(krMgr.NumFilters(), 1);
    Vesk::CTechTreeDef xDef;
    // A filter acts only on definitions that enable it: with NoScout on, Scout is gone and Archer
    // stays, while the empty definition below still finds Scout.
    xDef.EnableFilter("/Filters/NoScout");
    EXPECT_EQ(krMgr.GetTechTree(xDef).FindNode(YStr("Units/Scout")), nullptr);
    EXPECT_NE(krMgr.GetTechTree(xDef).FindNode(YStr("Units/Archer")), nullptr);
    EXPECT_NE(krMgr.GetTechTree(Vesk::CTechTreeDef()).FindNode(YStr("Units/Scout")), nullptr);
    // The reverse path leads from the building to the unit: Archer's training location
    // Buildings/BLDG/Tower becomes RevLookUp/BLDG/Tower/Archer.
    EXPECT_NE(krMgr.GetStartTree().FindNode(YStr("RevLookUp/BLDG/Tower/Archer")), nullptr);
    // Reloaded from the data root (which has no class files here).
    EXPECT_EQ(std::string(xClasses.GetRootPath().c_str()), std::string(sRoot.c_str()));
    EXPECT_TRUE(tltest::CLogCapture::Has("CClient: absent: add-on language (uk)"));
    // Leaves no filter behind for later tests.
    Vesk::CTechTreeMgr::Destroy();
}

TEST_F(ClientModeScriptsTest, StartWithoutEnvironmentFailsWithALogLine)
{
    ScriptsMode xMode(CClient::kiKindGame);
    // SetScriptEnv was not called. The log line below shows that this is the reason for the
    // failure, not the folder "x/".
    EXPECT_FALSE(xMode.StartZSL(YStr("x/"), YStr("Game.ini"), YStr("CGameInst")));
    EXPECT_TRUE(tltest::CLogCapture::Has("StartZSL: no script environment"));
}

// Only its address matters: the test compares pointers and calls none of these methods.
struct WrapScape : cln::IScapeMgr
{
    bool HandleScapeCmd(CConnection&, const CEvtPointer&) override { return false; }
    int32_t GetWidth() const override { return 0; }
    int32_t GetHeight() const override { return 0; }
    void ResetTerrain() override {}
};

TEST(ClientWrap, ScapeMgrIsTheCurrentModesAndNoneWithoutOne)
{
    cln::CClientWrap::SetCurrentClient(nullptr);
    EXPECT_EQ(cln::CClientWrap::GetScapeMgr(), nullptr);
    WrapScape xScape;
    {
        // Lives in an inner block so that it is destroyed while still current. Nothing here clears
        // the current client, so the mode's own end has to.
        ScriptsMode xMode(CClient::kiKindGame, &xScape);
        cln::CClientWrap::SetCurrentClient(&xMode);
        EXPECT_EQ(cln::CClientWrap::GetScapeMgr(), &xScape);
    }
    // A mode that ends stops being current.
    EXPECT_EQ(cln::CClientWrap::GetCurrentClient(), nullptr);
    EXPECT_EQ(cln::CClientWrap::GetScapeMgr(), nullptr);
}

}  // namespace
