/*
 * Tests YConfig, a store of keyed settings kept in four layers with a file each, and CConfig, a
 * view that puts a path before its keys. A test writes layer files if it needs them, calls Make,
 * then works on the returned object and inspects single layers through GetDB. Reads without a
 * layer look in layer 3 before layer 1, while writes without a layer go to layer 3. The last group
 * feeds text files to LoadPathsFile, which redirects base folders.
 */
#include "yem/yConfig.h"

#include "FileTestDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Global because the warning callback is a plain function that receives nothing but the text.
// SetUp empties it, so a test sees its own warnings.
std::vector<std::string> g_vsWarnings;

void CaptureWarning(const char* p_pkText)
{
    g_vsWarnings.push_back(p_pkText);
}

// The answer comes from is_directory, since create_directories also returns false for a folder
// that exists already. The error code keeps a failed creation from throwing.
bool MakeFolders(const char* p_pkPath)
{
    std::error_code xError;
    std::filesystem::create_directories(p_pkPath, xError);
    return std::filesystem::is_directory(p_pkPath);
}

std::string Str(const YStr& p_krText)
{
    return p_krText.c_str();
}

// A configuration whose base folders lie in a fresh test folder.
class ConfigTest : public ::testing::Test
{
protected:
    void SetUp() override { g_vsWarnings.clear(); }
    // The no-create switch is static and would carry over into the next test, so it is put back
    // here, even after a test that stopped at a failed ASSERT.
    void TearDown() override
    {
        m_pxConfig.reset();
        YConfig::SetNoCreate(false);
    }

    std::string Folder(const char* p_pkName) const { return m_xDir / p_pkName; }

    YConfig::CBaseFolders Base() const
    {
        YConfig::CBaseFolders xBase;
        xBase.m_sProgramFiles = Folder("prog").c_str();
        xBase.m_sCommonAppData = Folder("common").c_str();
        xBase.m_sUserAppData = Folder("user").c_str();
        xBase.m_sDocuments = Folder("docs").c_str();
        xBase.m_sTemp = Folder("tmp").c_str();
        return xBase;
    }

    // The constructor loads the layer files, so WriteLayer has to come first. A second call
    // destroys the earlier configuration, and references to it dangle.
    YConfig& Make()
    {
        m_pxConfig = std::make_unique<YConfig>(Base(), "Quillmarsh", "Tessaland", &MakeFolders, &CaptureWarning);
        return *m_pxConfig;
    }

    // Writes a layer's file before the configuration loads it.
    void WriteLayer(const char* p_pkRelative, const char* p_pkText) const
    {
        const std::filesystem::path xPath = m_xDir.Path() / p_pkRelative;
        std::filesystem::create_directories(xPath.parent_path());
        CTestDir::WriteFile(xPath.string(), p_pkText);
    }

    CTestDir m_xDir;
    std::unique_ptr<YConfig> m_pxConfig;
};

const char* const kpkUserProductFile = "user/Quillmarsh/Tessaland/Settings.cfg";
const char* const kpkUserCompanyFile = "user/Quillmarsh/YConfig_GlobalSettings.cfg";

TEST_F(ConfigTest, FormsFoldersAndLayerFilesBelowTheBaseFolders)
{
    YConfig& rxConfig = Make();
    // The test folder's own separators may be backslashes: every one becomes "/".
    const auto Expect = [](const std::string& p_krFolder) {
        YStr sText(p_krFolder.c_str());
        sText.Replace('\\', '/');
        return Str(sText);
    };
    EXPECT_EQ(Expect(Folder("common") + "/Quillmarsh/"), Str(rxConfig.GetGlobalCompanyPath()));
    EXPECT_EQ(Expect(Folder("user") + "/Quillmarsh/"), Str(rxConfig.GetUserCompanyPath()));
    EXPECT_EQ(Expect(Folder("user") + "/Quillmarsh/Tessaland/"), Str(rxConfig.GetUserProductPath()));
    EXPECT_EQ(Expect(Folder("docs") + "/"), Str(rxConfig.GetDocumentsPath()));
    EXPECT_EQ(Expect(Folder("docs") + "/Quillmarsh/Tessaland/"), Str(rxConfig.GetDocumentsProductPath()));
    EXPECT_EQ(Expect(Folder("prog") + "/Quillmarsh/Tessaland/"), Str(rxConfig.GetProgramProductPath()));
    EXPECT_EQ(Expect(Folder("tmp") + "/Quillmarsh/Tessaland/"), Str(rxConfig.GetTempPath()));

    // Layers 0 and 1 are per company, 2 and 3 per product; the even ones lie in the common folder,
    // the odd ones in the user folder.
    EXPECT_EQ(Expect(Folder("common") + "/Quillmarsh/YConfig_GlobalSettings.cfg"), Str(rxConfig.GetLayerPath(0)));
    EXPECT_EQ(Expect(Folder("user") + "/Quillmarsh/YConfig_GlobalSettings.cfg"), Str(rxConfig.GetLayerPath(1)));
    EXPECT_EQ(Expect(Folder("common") + "/Quillmarsh/Tessaland/Settings.cfg"), Str(rxConfig.GetLayerPath(2)));
    EXPECT_EQ(Expect(Folder("user") + "/Quillmarsh/Tessaland/Settings.cfg"), Str(rxConfig.GetLayerPath(3)));
    EXPECT_EQ(Str(rxConfig.GetLayerPath(3)), Str(rxConfig.GetLayerPath(YConfig::kiAnyLayer)));
}

TEST_F(ConfigTest, ReadsTheUserProductLayerBeforeTheUserCompanyLayer)
{
    WriteLayer(kpkUserCompanyFile, "Root { Video { Width = '800' Depth = '16' } }");
    WriteLayer(kpkUserProductFile, "Root { Video { Width = '1024' } }");
    YConfig& rxConfig = Make();

    EXPECT_EQ(1024, rxConfig.GetI("Video/Width", 0));
    EXPECT_EQ(16, rxConfig.GetI("Video/Depth", 0));
    // An explicit layer switches the fallback off: layer 1 gives its own 800, and Depth, which
    // layer 3 lacks, gives the default -1 instead of 16.
    EXPECT_EQ(800, rxConfig.GetI("Video/Width", 0, 1));
    EXPECT_EQ(-1, rxConfig.GetI("Video/Depth", -1, 3));

    // Removing the upper key uncovers the 800 below it, so the layers are not merged at load time.
    ASSERT_TRUE(rxConfig.GetDB(3)->FindNode("Video", false)->DeleteChild(YStr("Width")));
    EXPECT_EQ(800, rxConfig.GetI("Video/Width", 0));
}

TEST_F(ConfigTest, SetCreatesTheKeyInTheWrittenLayerOnly)
{
    WriteLayer(kpkUserCompanyFile, "Root { Audio { Volume = '3' } }");
    YConfig& rxConfig = Make();

    ASSERT_TRUE(rxConfig.SetI("Game/Speed", 5, YConfig::kiAnyLayer));
    // GetDB reads one layer directly and so shows where the key landed, which a layered read would
    // hide.
    EXPECT_EQ("5", Str(rxConfig.GetDB(3)->GetValueS("Game/Speed", "absent")));
    for (int32_t iLayer = 0; iLayer < 3; ++iLayer) {
        EXPECT_EQ(nullptr, rxConfig.GetDB(iLayer)->FindNode("Game", false)) << iLayer;
        EXPECT_FALSE(rxConfig.IsModified(iLayer)) << iLayer;
    }
    EXPECT_TRUE(rxConfig.IsModified(3));

    // A key that a lower layer holds is written to layer 3, not changed below.
    ASSERT_TRUE(rxConfig.SetI("Audio/Volume", 9));
    EXPECT_EQ(3, rxConfig.GetI("Audio/Volume", 0, 1));
    EXPECT_EQ(9, rxConfig.GetI("Audio/Volume", 0));

    ASSERT_TRUE(rxConfig.Save());
    EXPECT_FALSE(rxConfig.IsModified(3));
    // Writing the value that is already stored, 5 again, does not count as a change; 6 does.
    ASSERT_TRUE(rxConfig.SetI("Game/Speed", 5));
    EXPECT_FALSE(rxConfig.IsModified(3));
    ASSERT_TRUE(rxConfig.SetI("Game/Speed", 6));
    EXPECT_TRUE(rxConfig.IsModified(3));
}

TEST_F(ConfigTest, SaveWritesModifiedLayersThatReloadAsWritten)
{
    YConfig& rxConfig = Make();
    ASSERT_TRUE(rxConfig.SetS("Net/Host", "example", 1));
    ASSERT_TRUE(rxConfig.SetF("Net/Rate", 2.5f));
    ASSERT_TRUE(rxConfig.Save());
    EXPECT_TRUE(std::filesystem::exists(m_xDir.Path() / kpkUserCompanyFile));
    // Layers 0 and 2 were not modified, so their folder is not even created.
    EXPECT_FALSE(std::filesystem::exists(m_xDir.Path() / "common"));

    // This change is not saved, so Reload brings back the text on disk and clears the modified
    // mark.
    ASSERT_TRUE(rxConfig.SetS("Net/Host", "changed", 1));
    rxConfig.Reload();
    EXPECT_EQ("example", Str(rxConfig.GetS("Net/Host")));
    EXPECT_FLOAT_EQ(2.5f, rxConfig.GetF("Net/Rate"));
    EXPECT_FALSE(rxConfig.IsModified(1));
}

TEST_F(ConfigTest, FailedSaveKeepsTheLayerModifiedAndWarns)
{
    // A file where the product folder should be: the folder cannot be made.
    WriteLayer("user/Quillmarsh/Tessaland", "in the way");
    YConfig& rxConfig = Make();
    ASSERT_TRUE(rxConfig.SetB("Global/KeepDefaults", true));

    // A layer that could not be written keeps its mark, so its values stay pending and a later
    // Save tries again, as happens below once the obstacle is gone.
    EXPECT_FALSE(rxConfig.Save());
    EXPECT_TRUE(rxConfig.IsModified(3));
    ASSERT_EQ(1u, g_vsWarnings.size());
    EXPECT_NE(std::string::npos, g_vsWarnings[0].find("WARN"));
    EXPECT_NE(std::string::npos, g_vsWarnings[0].find("Tessaland/Settings.cfg"));

    std::filesystem::remove(m_xDir.Path() / "user/Quillmarsh/Tessaland");
    EXPECT_TRUE(rxConfig.Save());
    EXPECT_FALSE(rxConfig.IsModified(3));
    EXPECT_TRUE(std::filesystem::exists(m_xDir.Path() / kpkUserProductFile));
}

TEST_F(ConfigTest, GetSetCreatesTheDefaultUnlessTheSwitchIsOn)
{
    YConfig& rxConfig = Make();
    YConfig::SetNoCreate(true);
    // With the switch on the default is still returned, but neither the key nor its parent node
    // Game is created.
    EXPECT_EQ(7, rxConfig.GetSetI("Game/Lives", 7));
    EXPECT_EQ("x", Str(rxConfig.GetSetS("Game/Name", "x")));
    EXPECT_FALSE(rxConfig.Exists("Game/Lives"));
    EXPECT_FALSE(rxConfig.Exists("Game"));
    EXPECT_FALSE(rxConfig.IsModified(3));

    YConfig::SetNoCreate(false);
    EXPECT_EQ(7, rxConfig.GetSetI("Game/Lives", 7));
    EXPECT_EQ("7", Str(rxConfig.GetDB(3)->GetValueS("Game/Lives", "")));
    EXPECT_TRUE(rxConfig.IsModified(3));
    // Once there, the stored text wins over the default.
    EXPECT_EQ(7, rxConfig.GetSetI("Game/Lives", 99));
}

TEST_F(ConfigTest, GetSetStoresEachTypeInItsTextForm)
{
    WriteLayer(kpkUserCompanyFile, "Root { Old { F = '0.25' B = '0' I = 'abc' } }");
    YConfig& rxConfig = Make();

    EXPECT_TRUE(rxConfig.GetSetB("New/B", true));
    EXPECT_EQ("1", Str(rxConfig.GetDB(3)->GetValueS("New/B", "")));
    EXPECT_FLOAT_EQ(0.1f, rxConfig.GetSetF("New/F", 0.1f));
    EXPECT_EQ("0.100000", Str(rxConfig.GetDB(3)->GetValueS("New/F", "")));
    // Numbers are stored with six decimals. The creating call returns the default itself, so 1/3
    // comes back in full although the stored text 0.333333 holds less.
    EXPECT_DOUBLE_EQ(1.0 / 3.0, rxConfig.GetSetD("New/D", 1.0 / 3.0));
    EXPECT_EQ("0.333333", Str(rxConfig.GetDB(3)->GetValueS("New/D", "")));

    // Existing keys, here in layer 1, are read and left where they are.
    EXPECT_FLOAT_EQ(0.25f, rxConfig.GetSetF("Old/F", 9.0f));
    EXPECT_FALSE(rxConfig.GetSetB("Old/B", true));
    // The key exists, so its text is converted and the default 5 is ignored; text that is no
    // number reads as 0.
    EXPECT_EQ(0, rxConfig.GetSetI("Old/I", 5));
    EXPECT_EQ(nullptr, rxConfig.GetDB(3)->FindNode("Old", false));
}

TEST_F(ConfigTest, TypedReadsFallBackToTheDefaultWithoutCreating)
{
    WriteLayer(kpkUserProductFile, "Root { V { Word = 'text' Num = '12' Empty = '' } }");
    YConfig& rxConfig = Make();

    // The default replaces a missing key, not a text of the wrong form: 'text' gives 0, and the
    // empty text gives false although the default is true.
    EXPECT_EQ(0, rxConfig.GetI("V/Word", 5));
    EXPECT_EQ(12, rxConfig.GetI("V/Num", 5));
    EXPECT_TRUE(rxConfig.GetB("V/Num", false));
    EXPECT_FALSE(rxConfig.GetB("V/Empty", true));
    EXPECT_EQ("", Str(rxConfig.GetS("V/Missing")));
    EXPECT_EQ("dflt", Str(rxConfig.GetS("V/Missing", "dflt")));
    EXPECT_FLOAT_EQ(1.5f, rxConfig.GetF("V/Missing", 1.5f));
    EXPECT_FALSE(rxConfig.Exists("V/Missing"));
    EXPECT_FALSE(rxConfig.IsModified(3));
}

TEST_F(ConfigTest, RefusesBadKeysAndLayers)
{
    YConfig& rxConfig = Make();
    // Values on both sides of the layers 0 to 3, with 4 the first one too high. GetSetI still
    // hands back its default, though nothing can be stored.
    for (const int32_t iLayer : {-2, 4, 100}) {
        EXPECT_FALSE(rxConfig.SetI("A/B", 1, iLayer)) << iLayer;
        EXPECT_EQ(3, rxConfig.GetSetI("A/B", 3, iLayer)) << iLayer;
        EXPECT_EQ(nullptr, rxConfig.GetDB(iLayer)) << iLayer;
        EXPECT_FALSE(rxConfig.IsModified(iLayer)) << iLayer;
        EXPECT_EQ("", Str(rxConfig.GetLayerPath(iLayer))) << iLayer;
    }
    EXPECT_FALSE(rxConfig.SetS(nullptr, "x"));
    EXPECT_FALSE(rxConfig.SetS("", "x"));
    EXPECT_FALSE(rxConfig.SetS(std::string(CPropDB::kiMaxPathChars + 1, 'k').c_str(), "x"));
    for (int32_t iLayer = 0; iLayer < YConfig::kiNumLayers; ++iLayer) {
        EXPECT_FALSE(rxConfig.IsModified(iLayer)) << iLayer;
        // A refused write must not leave nodes behind, such as an A without its B.
        EXPECT_EQ(0, rxConfig.GetDB(iLayer)->GetRoot()->NumChildren()) << iLayer;
    }
}

TEST_F(ConfigTest, ChoicesMatchIgnoringCaseAndClampTheDefault)
{
    WriteLayer(kpkUserProductFile, "Root { Gfx { Detail = 'medium' Bad = 'ultra' } }");
    YConfig& rxConfig = Make();
    const char* const kpkChoices = "Low,Medium,High";

    EXPECT_EQ(1, rxConfig.GetE("Gfx/Detail", kpkChoices, 2));
    struct Case
    {
        const char* m_pkKey;
        int32_t m_iDefault;
        int32_t m_iExpected;
    };
    // Three choices clamp the default to 0 to 3, not 0 to 2: 9 becomes 3 and -4 becomes 0. The 3
    // is one past the last index, so a caller must not index the list with the result unchecked.
    const Case kaxCases[] = {
        {"Gfx/Bad", 2, 2}, {"Gfx/Bad", -4, 0}, {"Gfx/Bad", 9, 3}, {"Gfx/Missing", 9, 3}, {"Gfx/Missing", 0, 0},
    };
    for (const Case& krCase : kaxCases) {
        EXPECT_EQ(krCase.m_iExpected, rxConfig.GetE(krCase.m_pkKey, kpkChoices, krCase.m_iDefault))
            << krCase.m_pkKey << " " << krCase.m_iDefault;
    }
    EXPECT_FALSE(rxConfig.IsModified(3));
}

TEST_F(ConfigTest, ChoiceWritesStoreTheChoiceText)
{
    WriteLayer(kpkUserProductFile, "Root { Gfx { Bad = 'ultra' Set = 'HIGH' } }");
    YConfig& rxConfig = Make();
    const char* const kpkChoices = "Low,Medium,High";

    EXPECT_TRUE(rxConfig.SetE("Gfx/Detail", kpkChoices, 2));
    EXPECT_EQ("High", Str(rxConfig.GetS("Gfx/Detail")));
    // Index 3 is past the last choice, 2, so there is no text to store.
    EXPECT_FALSE(rxConfig.SetE("Gfx/Other", kpkChoices, 3));
    EXPECT_FALSE(rxConfig.Exists("Gfx/Other"));

    EXPECT_EQ(1, rxConfig.GetSetE("Gfx/New", kpkChoices, 1));
    EXPECT_EQ("Medium", Str(rxConfig.GetS("Gfx/New")));
    EXPECT_EQ(2, rxConfig.GetSetE("Gfx/Set", kpkChoices, 0));
    EXPECT_EQ(0, rxConfig.GetSetE("Gfx/Bad", kpkChoices, 0));
    // A default that is no choice creates nothing.
    EXPECT_EQ(5, rxConfig.GetSetE("Gfx/Invalid", kpkChoices, 5));
    EXPECT_FALSE(rxConfig.Exists("Gfx/Invalid"));
}

TEST_F(ConfigTest, ListGivesTheChildNamesInOrder)
{
    WriteLayer(kpkUserCompanyFile, "Root { Group { Zeta = 'v1' Alpha = 'v2' } }");
    YConfig& rxConfig = Make();
    DynArray<YStr> vsNames;
    // Shows that GetList replaces the contents of the array instead of appending to them.
    vsNames.AddEntry("stale");

    rxConfig.GetList("Group", vsNames);
    ASSERT_EQ(2, vsNames.NumEntries());
    // File order is kept; sorted names would put Alpha first.
    EXPECT_EQ("Zeta", Str(vsNames[0]));
    EXPECT_EQ("Alpha", Str(vsNames[1]));

    rxConfig.GetList("Nowhere", vsNames);
    EXPECT_EQ(0, vsNames.NumEntries());
}

TEST_F(ConfigTest, TempFileNamesStayInTheTempFolder)
{
    YConfig& rxConfig = Make();
    const YStr sName = rxConfig.GetTempFileName("cache.bin");
    EXPECT_EQ(Str(rxConfig.GetTempPath()) + "cache.bin", Str(sName));
    EXPECT_TRUE(std::filesystem::is_directory(rxConfig.GetTempPath().c_str()));

    // These would leave the temp folder or name no file: a step up, a root, a drive, nothing, and
    // a step down followed by two steps up, which ends one level above.
    for (const char* pkBad : {"../escape.txt", "/abs.txt", "C:x.txt", "", "sub/../../x"}) {
        EXPECT_EQ("", Str(rxConfig.GetTempFileName(pkBad))) << pkBad;
    }
    EXPECT_EQ("", Str(rxConfig.GetTempFileName(nullptr)));
}

TEST_F(ConfigTest, ScriptViewPrefixesEveryKey)
{
    YConfig& rxConfig = Make();
    // The view writes into the configuration it was given, so both see the same keys, and the
    // configuration has to live as long as the view is used.
    CConfig xView("Video", rxConfig);
    EXPECT_EQ("Video/", Str(xView.GetPath()));

    EXPECT_TRUE(xView.SetI("Width", 640));
    EXPECT_EQ(640, rxConfig.GetI("Video/Width", 0));
    EXPECT_EQ(640, xView.GetI("Width", 0));
    EXPECT_TRUE(xView.Exists("Width"));
    EXPECT_EQ(3, xView.GetSetI("Height", 3));
    EXPECT_EQ("x", Str(xView.GetSetS("Name", "x")));
    EXPECT_TRUE(xView.GetSetB("On", true));
    EXPECT_FLOAT_EQ(0.5f, xView.GetSetF("Gamma", 0.5f));
    EXPECT_TRUE(xView.SetE("Detail", "Low,High", 1));
    EXPECT_EQ("High", Str(rxConfig.GetS("Video/Detail")));
    EXPECT_EQ(1, xView.GetE("Detail", "low,high", 0));
    EXPECT_EQ(0, xView.GetSetE("Mode", "Window,Full", 0));
    EXPECT_EQ("Window", Str(rxConfig.GetS("Video/Mode")));

    DynArray<YStr> vsNames;
    CConfig xRoot(nullptr, rxConfig);
    xRoot.GetList("Video", vsNames);
    // Width, Height, Name, On, Gamma, Detail and Mode make seven.
    EXPECT_EQ(7, vsNames.NumEntries());
    // An empty path gets no slash, or keys would start with one.
    EXPECT_EQ("", Str(xRoot.GetPath()));

    // SetPath replaces the old prefix instead of adding to it, turns backslashes into slashes and
    // appends the closing one.
    xView.SetPath("Video\\Sub");
    EXPECT_EQ("Video/Sub/", Str(xView.GetPath()));
    EXPECT_TRUE(xView.SetB("Flag", true));
    EXPECT_TRUE(rxConfig.GetB("Video/Sub/Flag", false));
}

// ---- the ".paths" file ----

YStr Upper(const YStr& p_krText)
{
    YStr sText(p_krText);
    sText.MakeUpper();
    return sText;
}

class PathsFileTest : public ::testing::Test
{
protected:
    // Writes the text to a file and loads it over folders with known values, so a folder that no
    // line redirects is recognised by its old value. The bin folder ends in a slash, which the
    // lines with %BINPATH% count on.
    YConfig::CBaseFolders Load(const std::string& p_krText, YConfig::ExpandFunc p_pfExpand = nullptr)
    {
        const std::string sFile = m_xDir / "Tessaland.paths";
        CTestDir::WriteFile(sFile, p_krText);
        YConfig::CBaseFolders xFolders;
        xFolders.m_sCommonAppData = "C:/Common/";
        xFolders.m_sUserAppData = "C:/User/";
        xFolders.m_sDocuments = "C:/Docs/";
        YConfig::LoadPathsFile(sFile.c_str(), "C:/Game/bin/", p_pfExpand, xFolders);
        return xFolders;
    }

    CTestDir m_xDir;
};

TEST_F(PathsFileTest, BinPathIsReplacedAndTheResultCanonicalised)
{
    // C:/Game/bin/ followed by ../UserData leads to C:/Game/UserData, and the closing slash is
    // added.
    const YConfig::CBaseFolders xFolders = Load("appuserdata=%BINPATH%../UserData\n");
    EXPECT_EQ("C:/Game/UserData/", Str(xFolders.m_sUserAppData));
    EXPECT_EQ("C:/Common/", Str(xFolders.m_sCommonAppData));
    EXPECT_EQ("C:/Docs/", Str(xFolders.m_sDocuments));
}

TEST_F(PathsFileTest, RedirectsTheThreeFoldersByKeyInAnyCase)
{
    // Keys match in any case, and the blanks around key and value are trimmed, as is the carriage
    // return. Lines without an equals sign or with another key do not disturb the rest. Of two
    // lines for one key the later wins: E:/Second/sub/.. gives E:/Second/.
    const YConfig::CBaseFolders xFolders = Load("# comment = ignored\n"
                                                "\n"
                                                "   AppGlobalData  =  D:\\Shared\\.\\Data\\  \r\n"
                                                "no equals sign\n"
                                                "programfiles=E:/Nope\n"
                                                "=E:/NoKey\n"
                                                "userappdoc=\n"
                                                "USERAPPDOC = E:/First\n"
                                                "userappdoc = E:/Second/sub/..\n"
                                                "appuserdata = %BINPATH%");  // last line without a line end
    EXPECT_EQ("D:/Shared/Data/", Str(xFolders.m_sCommonAppData));
    EXPECT_EQ("E:/Second/", Str(xFolders.m_sDocuments));
    EXPECT_EQ("C:/Game/bin/", Str(xFolders.m_sUserAppData));
}

TEST_F(PathsFileTest, ExpandsVariablesAfterBinPath)
{
    // %BINPATH% is replaced first, so the expander sees C:/Game/bin/sub whole. In the other order
    // the inserted path would keep its small letters.
    const YConfig::CBaseFolders xFolders = Load("appuserdata=%BINPATH%sub\n", &Upper);
    EXPECT_EQ("C:/GAME/BIN/SUB/", Str(xFolders.m_sUserAppData));
}

TEST_F(PathsFileTest, OverlongLinesAreDroppedWhole)
{
    // The run of x alone fills the limit, so the line is too long; neither a cut path nor its tail
    // may take effect, and reading resumes at the next line.
    const std::string sLong = "appuserdata=C:/" + std::string(YConfig::kiMaxPathsLine, 'x') + "/tail\n";
    // The text userappdoc=C:/ has 14 characters, so this line is exactly at the limit, with the
    // line end not counted.
    const std::string sFits = "userappdoc=C:/" + std::string(YConfig::kiMaxPathsLine - 14, 'y') + "\n";
    ASSERT_EQ(static_cast<size_t>(YConfig::kiMaxPathsLine) + 1, sFits.size());
    const YConfig::CBaseFolders xFolders = Load(sLong + sFits + "appglobaldata=C:/After\n");
    EXPECT_EQ("C:/User/", Str(xFolders.m_sUserAppData));
    EXPECT_EQ("C:/" + std::string(YConfig::kiMaxPathsLine - 14, 'y') + "/", Str(xFolders.m_sDocuments));
    EXPECT_EQ("C:/After/", Str(xFolders.m_sCommonAppData));
}

TEST_F(PathsFileTest, MissingFileChangesNothing)
{
    YConfig::CBaseFolders xFolders;
    xFolders.m_sUserAppData = "C:/User/";
    YConfig::LoadPathsFile((m_xDir / "none.paths").c_str(), "C:/Game/", nullptr, xFolders);
    EXPECT_EQ("C:/User/", Str(xFolders.m_sUserAppData));
}

}  // namespace
