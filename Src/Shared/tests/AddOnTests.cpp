/*
 * Tests the add-on manager against small info files written to a temporary folder. CTestEnv feeds
 * it settings, arguments and a made-up "T:" drive, and the AddOnTest fixture holds that
 * environment, the log capture and the manager. A test first writes its files and sets arguments
 * or settings, then calls Started, which builds the manager and runs Init, and afterwards checks
 * states, mapped paths and log lines. What is set up later is seen only by a manager started after
 * it.
 */
#include "ModelTestSupport.h"
#include "yem/yLog.h"
#include "zem/zemAddOnMgr.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using ZEM::CAddOnMgr;

namespace {

// The game lives on a drive "T:" that stands for the test's folder, so that
// drive-letter paths work on every platform. File names there are lower case.
class CTestEnv : public ZEM::CAddOnEnv
{
public:
    explicit CTestEnv(std::string p_sFolder) : m_sFolder(std::move(p_sFolder)) {}

    int32_t GetSetI(const char* p_pkKey, int32_t p_iDefault) override { return GetI(p_pkKey, p_iDefault); }
    int32_t GetI(const char* p_pkKey, int32_t p_iDefault) override
    {
        const auto xIt = m_xSettings.find(p_pkKey);
        // Text that isn't a number counts as 0 here, so GetB reads it as false.
        return xIt != m_xSettings.end() ? std::atoi(xIt->second.c_str()) : p_iDefault;
    }
    bool GetB(const char* p_pkKey, bool p_bDefault) override { return GetI(p_pkKey, p_bDefault ? 1 : 0) != 0; }
    YStr GetS(const char* p_pkKey, const char* p_pkDefault) override
    {
        const auto xIt = m_xSettings.find(p_pkKey);
        return YStr(xIt != m_xSettings.end() ? xIt->second.c_str() : p_pkDefault);
    }
    YStr GetExeFolder() override { return YStr("T:\\Game\\Bin\\"); }
    void GetArgs(DynArray<YStr>& po_rxArgs) override
    {
        // Emptied first, so that entries the caller already had don't mix with the arguments.
        po_rxArgs.SetArraySize(0);
        for (const std::string& krArg : m_vsArgs) {
            po_rxArgs.AddEntry(YStr(krArg.c_str()));
        }
    }
    // The file calls translate the path and leave the work to the base class, so the tests use
    // real files on disk.
    FILE* OpenRead(const char* p_pkPath) override { return CAddOnEnv::OpenRead(Real(p_pkPath).c_str()); }
    bool FileExists(const char* p_pkPath) override { return CAddOnEnv::FileExists(Real(p_pkPath).c_str()); }
    void ListFiles(const char* p_pkFolder, DynArray<YStr>& po_rxNames) override
    {
        CAddOnEnv::ListFiles(Real(p_pkFolder).c_str(), po_rxNames);
    }

    std::map<std::string, std::string> m_xSettings;
    std::vector<std::string> m_vsArgs;

private:
    // Turns "T:\Game\Bin\" into the test folder plus "/game/bin/". Paths that don't begin with the
    // drive pass through unchanged.
    std::string Real(const char* p_pkPath) const
    {
        std::string sPath(p_pkPath);
        // The cast to unsigned char is needed because tolower is undefined for negative values.
        if (sPath.size() < 2 || std::tolower(static_cast<unsigned char>(sPath[0])) != 't' || sPath[1] != ':') {
            return sPath;
        }
        for (char& rcChar : sPath) {
            rcChar = rcChar == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(rcChar)));
        }
        return m_sFolder + sPath.substr(2);
    }

    std::string m_sFolder;
};

// Makes lists comparable with ==, and readable when a test fails.
std::vector<std::string> ToStrings(const DynArray<YStr>& p_krList)
{
    std::vector<std::string> vsList;
    for (const YStr& krEntry : p_krList) {
        vsList.emplace_back(krEntry.c_str());
    }
    return vsList;
}

class AddOnTest : public ::testing::Test
{
protected:
    AddOnTest() : m_xEnv(m_xDir.Path()) {}

    // Info files lie in "data/info" below the data root "T:/Game/".
    void Info(const std::string& p_krName, const std::string& p_krText)
    {
        m_xDir.Write("game/data/info/" + p_krName + ".info", p_krText);
    }
    // The content doesn't matter; rules that try a file only need it to exist.
    void DataFile(const std::string& p_krRelative) { m_xDir.Write("game/" + p_krRelative, "x"); }

    // Each call replaces the manager, so a reference from an earlier call is no longer valid.
    CAddOnMgr& Started()
    {
        m_pxMgr = std::make_unique<CAddOnMgr>(&m_xEnv);
        m_pxMgr->Init();
        return *m_pxMgr;
    }
    std::vector<std::string> Enabled() const
    {
        DynArray<YStr> asIDs;
        m_pxMgr->GetEnabledIDs(asIDs);
        return ToStrings(asIDs);
    }
    std::string Map(const char* p_pkPath) const { return m_pxMgr->MapFileName(p_pkPath).c_str(); }

    // The order of the members matters: m_xEnv is built from the path of m_xDir, and m_pxMgr,
    // declared last, is destroyed while the environment it points to still exists.
    modeltest::CTempDir m_xDir;
    modeltest::CLogCapture m_xLog;
    CTestEnv m_xEnv;
    std::unique_ptr<CAddOnMgr> m_pxMgr;
};

TEST(AddOnPatternTest, WildcardsMatchWholePathsAndAFinalStarNeedsACharacter)
{
    struct CCase
    {
        const char* m_pkPattern;
        const char* m_pkText;
        bool m_bMatch;
    };
    const CCase kaxCases[] = {
        {"c:/game/*", "c:/game/a.txt", true},
        {"c:/game/*", "c:/game/", false},         // the final "*" needs one character
        {"c:/game/*.txt", "c:/game/.txt", true},  // an inner "*" may match nothing
        {"a*b*c", "axxbyybzc", true},             // backtracks to the last "*"
        {"a*bc", "abcbc", true},
        {"a*bc", "abcb", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"abc", "abcd", false},  // the whole path must match
        {"ABC", "abc", false},   // case counts: paths come lower case
        {"**", "x", true},
        {"a**", "a", false},
    };
    // A "**" shows both star rules at once: the first may match nothing while the last needs a
    // character, so "a**" fails on "a".
    for (const CCase& krCase : kaxCases) {
        EXPECT_EQ(ZEM::MatchAddOnPattern(krCase.m_pkPattern, krCase.m_pkText), krCase.m_bMatch)
            << krCase.m_pkPattern << " / " << krCase.m_pkText;
    }
}

TEST(AddOnNameTest, OnlyPlainNamesPass)
{
    // The limit is inclusive: a name of exactly kiMaxAddOnName characters passes, and one more
    // character fails below.
    const std::string ksLongest(ZEM::kiMaxAddOnName, 'a');
    for (const std::string& krName :
         {std::string("BaseData"), std::string("Locale_UK"), std::string("my-mod.v2"), ksLongest}) {
        EXPECT_TRUE(ZEM::IsValidAddOnName(krName.c_str())) << krName;
    }
    // Dots are refused at either end and in pairs, though "my-mod.v2" passes. Separators, blanks,
    // quotes and a leading dash are refused too.
    const std::string kasBad[] = {"",         "..",      ".",     "a..b", "../x", "a/b", "a\\b", "c:x",
                                  "-disable", ".hidden", "name.", "a b",  "a\tb", "a;b", "a\"b", ksLongest + "a"};
    for (const std::string& krName : kasBad) {
        EXPECT_FALSE(ZEM::IsValidAddOnName(krName.c_str())) << krName;
    }
    EXPECT_FALSE(ZEM::IsValidAddOnName(nullptr));
}

TEST_F(AddOnTest, OnlyDriveLetterPathsAreMappedToLowerCaseWithSlashes)
{
    CAddOnMgr xUnstarted(&m_xEnv);
    EXPECT_STREQ(xUnstarted.MapFileName("C:\\Game\\X.TXT").c_str(), "C:\\Game\\X.TXT") << "nothing before Init";

    Started();
    EXPECT_EQ(Map("C:\\Game\\Data\\Base\\X.TXT"), "c:/game/data/base/x.txt");
    EXPECT_EQ(Map("T:\\Game\\Data\\Base\\X.TXT"), "t:/game/data/base/x.txt");
    EXPECT_EQ(Map("Data\\Base\\X.TXT"), "Data\\Base\\X.TXT");
    EXPECT_EQ(Map("/Data/Base/X.TXT"), "/Data/Base/X.TXT");
    // Too short to hold a drive letter and a colon.
    EXPECT_EQ(Map("C"), "C");
    // A null path comes back as a string without a buffer, not as an empty text.
    EXPECT_EQ(m_pxMgr->MapFileName(nullptr).GetStrBuffer(), nullptr);
    // The root is the parent of the program folder "T:\Game\Bin\", with slashes but its case kept.
    EXPECT_EQ(m_pxMgr->GetDataRoot(), "T:/Game/");
}

TEST_F(AddOnTest, InfoFileStatementsAreReadAndBadLinesLogged)
{
    // Mixes good and bad statements. A bare "requires" and a surplus word after the version pass
    // without an error, and a later "version" overwrites an earlier one.
    Info("mod", "# comment\n"
                "\n"
                "  id   Mod  \n"
                "version 1.2 extra\n"
                "info   Some free  text \n"
                "type locale\n"
                "requires\n"
                "requires A B A\n"
                "excludes C\n"
                "replaces D D\n"
                "priority 7\n"
                "priority 1 2\n"
                "tryfilereplace C:\\Game\\Data\\Base\\* /base/ /mod/\n"
                "joindirscan a b\n"
                "frobnicate x\n"
                "id ../evil\n" +
                    std::string(1100, 'x') +
                    "\n"
                    "version 3\n");
    CAddOnMgr& rxMgr = Started();

    ASSERT_EQ(rxMgr.NumAddOns(), 1);
    const ZEM::CAddOnInfo kxAddOn = rxMgr.GetAddOn(0);
    EXPECT_EQ(kxAddOn.m_sID, "Mod");
    EXPECT_EQ(kxAddOn.m_sVersion, "3") << "a line cut at its length must not spill into the next";
    EXPECT_EQ(kxAddOn.m_sInfo, "Some free  text");
    EXPECT_EQ(kxAddOn.m_sType, "locale");
    // The faulty "priority 1 2" leaves the 7 read before it.
    EXPECT_EQ(kxAddOn.m_iPriority, 7);
    // A repeated entry is dropped from "requires" but kept in "replaces".
    EXPECT_EQ(ToStrings(kxAddOn.m_asRequires), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ToStrings(kxAddOn.m_asReplaces), (std::vector<std::string>{"D", "D"}));
    // Only the try rule counts, since "joindirscan" lacks its third argument. Its pattern is
    // stored in lower case with slashes, ready to be matched with mapped paths.
    ASSERT_EQ(kxAddOn.m_axRules.NumEntries(), 1);
    EXPECT_EQ(kxAddOn.m_axRules[0].m_sPattern, "c:/game/data/base/*");
    EXPECT_FALSE(kxAddOn.IsEnabled());

    const std::string ksFile = m_pxMgr->GetDataRoot().c_str() + std::string("data/info/mod.info");
    for (const char* pkLine : {"priority 1 2", "joindirscan a b", "frobnicate x", "id ../evil"}) {
        EXPECT_EQ(m_xLog.Count("Error in info file " + ksFile + ":" + pkLine), 1) << pkLine;
    }
    // Of the 1100 characters 1023 are kept and logged, and the other 77 are skipped. Read as a
    // line of their own, they would add a sixth error.
    EXPECT_EQ(m_xLog.Count("Error in info file " + ksFile + ":" + std::string(1023, 'x')), 1);
    EXPECT_EQ(m_xLog.Lines().size(), 5u);
    EXPECT_EQ(m_xLog.Lines()[0].m_sChannel, ZEM::kpkAddOnChannel);
    EXPECT_EQ(m_xLog.Lines()[0].m_iLevel, kiLogError);
}

TEST_F(AddOnTest, VersionComesFromTheDataFolderElseUnknown)
{
    EXPECT_EQ(Started().GetDataVersion(), "unknown");
    m_xDir.Write("game/data/zemrel_data.txt", "Build\r\nVersion:  1.0.42 \r\nOther: 3\r\n");
    // The second Started is needed because the first manager ran without the file. The blanks and
    // the carriage return around the number are trimmed.
    EXPECT_EQ(Started().GetDataVersion(), "1.0.42");
}

TEST_F(AddOnTest, CommandLineSwitchesFindNamesWithoutRegardToCase)
{
    Info("a", "id Alpha\n");
    Info("b", "id Beta\n");
    Info("l", "id leveled\n");
    // Covers another spelling of a name, a switch in capitals, unknown names, the short form
    // "-leveled" and a last "-enable" without a name.
    m_xEnv.m_vsArgs = {"-enable", "ALPHA", "-ENABLE",  "beta",     "-enable", "Nope",
                       "-enable", "../x",  "-leveled", "-disable", "alpha",   "-enable"};
    CAddOnMgr& rxMgr = Started();

    // The switches are listed in the order given and with the ids as the info files spell them;
    // the unknown ones are left out.
    EXPECT_EQ(rxMgr.GetSwitches(), " -enable Alpha -enable leveled -disable Alpha");
    // The disables run first, then the enables.
    EXPECT_TRUE(rxMgr.IsEnabled("Alpha") && rxMgr.IsEnabled("leveled"));
    EXPECT_EQ(m_xLog.Count("Unknown module Nope"), 1);
    EXPECT_EQ(m_xLog.Count("Unknown module ../x"), 1);
    EXPECT_FALSE(rxMgr.IsEnabled("Beta")) << "a switch in capitals is no switch";
}

TEST_F(AddOnTest, EnabledAddOnsAreListedByDescendingPriority)
{
    Info("a", "id Low\npriority -3\n");
    Info("b", "id High\npriority 9\n");
    Info("c", "id Mid1\npriority 2\n");
    Info("d", "id Mid2\npriority 2\n");
    Info("e", "id Off\npriority 5\n");
    CAddOnMgr& rxMgr = Started();
    for (const char* pkID : {"Low", "High", "Mid1", "Mid2"}) {
        ASSERT_TRUE(rxMgr.Enable(pkID));
    }
    // Equal priorities keep the order in which the info files were found.
    std::vector<std::string> vsMid;
    // The order in which a folder lists its files differs between platforms, so the expected order
    // of the two is read from the manager. Both must exist for the indexing below, which the
    // ASSERT above has made sure of.
    for (int32_t i = 0; i < rxMgr.NumAddOns(); ++i) {
        const YStr sID = rxMgr.GetAddOn(i).m_sID;
        if (sID.Compare("Mid", 3) == 0) {
            vsMid.emplace_back(sID.c_str());
        }
    }
    // "Off" has priority 5 but was not enabled, so it must not appear.
    EXPECT_EQ(Enabled(), (std::vector<std::string>{"High", vsMid[0], vsMid[1], "Low"}));
}

TEST_F(AddOnTest, DependenciesAreEnabledAndDisablingCascadesToDependants)
{
    Info("base", "id Base\n");
    Info("mid", "id Mid\nrequires Base\n");
    Info("top", "id Top\nrequires Mid\n");
    Info("other", "id Other\n");
    Info("broken", "id Broken\nrequires Other Missing\n");
    CAddOnMgr& rxMgr = Started();

    // Enabling Top has to reach Base through Mid, two steps down.
    EXPECT_TRUE(rxMgr.Enable("Top"));
    EXPECT_TRUE(rxMgr.Enable("Other"));
    EXPECT_TRUE(rxMgr.IsEnabled("Base") && rxMgr.IsEnabled("Mid"));
    EXPECT_FALSE(rxMgr.Enable("top")) << "ids are exact outside the command line";

    // The cascade takes the same way back up, and leaves Other alone because it doesn't depend on
    // Base.
    EXPECT_TRUE(rxMgr.Disable("Base"));
    EXPECT_FALSE(rxMgr.IsEnabled("Mid"));
    EXPECT_FALSE(rxMgr.IsEnabled("Top"));
    EXPECT_TRUE(rxMgr.IsEnabled("Other"));

    // One missing dependency is enough to fail, even with Other already enabled.
    EXPECT_FALSE(rxMgr.Enable("Broken"));
    EXPECT_FALSE(rxMgr.IsEnabled("Broken"));
    EXPECT_EQ(m_xLog.Count("Failed to enable Broken because of missing dependency Missing"), 1);
    EXPECT_EQ(m_xLog.Count("Unknown module top"), 1);
}

TEST_F(AddOnTest, ExcludedAddOnsAreSwitchedOffOrBlockTheEnable)
{
    Info("red", "id Red\n");
    Info("blue", "id Blue\nexcludes Red\n");
    Info("green", "id Green\nexcludes Nobody\n");
    Info("self", "id Self\nrequires Red\nexcludes Red\n");
    CAddOnMgr& rxMgr = Started();

    ASSERT_TRUE(rxMgr.Enable("Red"));
    // The add-on enabled later wins, and the excluded one goes off without an error.
    EXPECT_TRUE(rxMgr.Enable("Blue"));
    EXPECT_FALSE(rxMgr.IsEnabled("Red"));

    // An exclusion that names an unknown add-on can't be carried out, so it blocks the enable.
    EXPECT_FALSE(rxMgr.Enable("Green"));
    EXPECT_EQ(m_xLog.Count("Failed to enable Green because of conflict with Nobody"), 1);

    // Switching off what it excludes takes the add-on itself down with it.
    EXPECT_FALSE(rxMgr.Enable("Self"));
    EXPECT_FALSE(rxMgr.IsEnabled("Self"));
    EXPECT_EQ(m_xLog.Count("Failed to enable Self because of conflict with Red"), 1);
}

TEST_F(AddOnTest, ReplacingAddOnsStandInAndRingsEnd)
{
    Info("old", "id Old\n");
    Info("new", "id New\nreplaces Old\n");
    Info("ring1", "id Ring1\nreplaces Ring2\n");
    Info("ring2", "id Ring2\nreplaces Ring1\n");
    // Each stand-in needs an add-on that another one stands in for.
    Info("a", "id A\n");
    Info("b", "id B\nreplaces A\nrequires C\n");
    Info("c", "id C\n");
    Info("d", "id D\nreplaces C\nrequires A\n");
    CAddOnMgr& rxMgr = Started();

    // The call succeeds although Old itself stays off, because New is enabled in its place.
    EXPECT_TRUE(rxMgr.Enable("Old"));
    EXPECT_TRUE(rxMgr.IsEnabled("New"));
    EXPECT_FALSE(rxMgr.IsEnabled("Old"));

    EXPECT_TRUE(rxMgr.Enable("Ring1"));
    // Either one may win, but exactly one of the two must be on.
    EXPECT_TRUE(rxMgr.IsEnabled("Ring1") != rxMgr.IsEnabled("Ring2"));

    EXPECT_TRUE(rxMgr.Enable("A"));
    EXPECT_TRUE(rxMgr.IsEnabled("B") && rxMgr.IsEnabled("D"));
}

TEST_F(AddOnTest, TryRuleRedirectsOnlyToExistingFiles)
{
    Info("mod", "id Mod\ntryfilereplace t:/game/data/base/* /data/base/ /data/mod/\n");
    DataFile("data/mod/there.txt");
    m_xEnv.m_vsArgs = {"-enable", "mod"};
    Started();

    // The file exists in the mod folder, so "/data/base/" is replaced by "/data/mod/".
    EXPECT_EQ(Map("T:\\GAME\\Data\\Base\\There.txt"), "t:/game/data/mod/there.txt");
    // Without a file there the path keeps its folder, but is still put into lower case.
    EXPECT_EQ(Map("T:\\GAME\\Data\\Base\\Missing.txt"), "t:/game/data/base/missing.txt");
}

TEST_F(AddOnTest, ForceRuleRedirectsEvenWithoutTheFile)
{
    Info("mod", "id Mod\nforcefilereplace t:/game/data/base/*.txt /data/base/ /data/mod/\n");
    m_xEnv.m_vsArgs = {"-enable", "Mod"};
    Started();
    EXPECT_EQ(Map("T:/Game/Data/Base/Missing.txt"), "t:/game/data/mod/missing.txt");
    // The pattern ends in ".txt", so other files stay where they are even under a force rule.
    EXPECT_EQ(Map("T:/Game/Data/Base/Missing.dds"), "t:/game/data/base/missing.dds");
}

TEST_F(AddOnTest, OfTwoMatchingTryRulesTheLowerPriorityDecides)
{
    Info("high", "id High\npriority 5\ntryfilereplace t:/game/data/base/* /data/base/ /data/high/\n");
    Info("low", "id Low\npriority 1\ntryfilereplace t:/game/data/base/* /data/base/ /data/low/\n");
    DataFile("data/high/x.txt");
    DataFile("data/low/x.txt");
    DataFile("data/high/y.txt");
    m_xEnv.m_vsArgs = {"-enable", "High", "-enable", "Low"};
    Started();
    // Each candidate is made from the first form, so the later rule wins.
    EXPECT_EQ(Map("t:/game/data/base/x.txt"), "t:/game/data/low/x.txt");
    // Only the higher priority has this file, so the later rule finds nothing and the earlier
    // result stands.
    EXPECT_EQ(Map("t:/game/data/base/y.txt"), "t:/game/data/high/y.txt");
}

TEST_F(AddOnTest, RulesStayInsideTheDataRoot)
{
    // The first rule matches any path, so only the limits on the data root can hold it back. The
    // second would lead out of the root, the third to "nul", a device name on Windows, and the
    // fourth depends on the language.
    Info("mod", "id Mod\n"
                "forcefilereplace * /secret/ /data/mod/\n"
                "forcefilereplace t:/game/data/base/up/* /data/base/up/ /../../windows/\n"
                "forcefilereplace t:/game/data/base/dev/* /data/base/dev/ /data/nul/\n"
                "forcefilereplace t:/game/data/base/lang/* /lang/ /[lang]/\n");
    m_xEnv.m_vsArgs = {"-enable", "Mod"};
    CAddOnMgr& rxMgr = Started();

    EXPECT_EQ(Map("C:/Other/Secret/X.txt"), "c:/other/secret/x.txt") << "outside the data root";
    EXPECT_EQ(Map("t:/game/data/base/up/x.txt"), "t:/game/data/base/up/x.txt");
    EXPECT_EQ(Map("t:/game/data/base/dev/x.txt"), "t:/game/data/base/dev/x.txt");
    // A path that already contains ".." is not redirected, though it holds "/secret/" and fits the
    // first rule.
    EXPECT_EQ(Map("t:/game/data/../../secret/x.txt"), "t:/game/data/../../secret/x.txt");
    EXPECT_EQ(Map("t:/game/secret/x.txt"), "t:/game/data/mod/x.txt");

    EXPECT_FALSE(rxMgr.SetLanguage("../.."));
    EXPECT_FALSE(rxMgr.SetLanguage("de/../.."));
    // The two refused languages left nothing behind: "[lang]" is still empty and its folder drops
    // out of the path.
    EXPECT_EQ(Map("t:/game/data/base/lang/x.txt"), "t:/game/data/base/x.txt") << "no language yet";
    EXPECT_FALSE(rxMgr.SetLanguage("De")) << "no add-on Locale_DE";
    EXPECT_EQ(m_xLog.Count("Unknown module Locale_DE"), 1);
    // The language is set, in lower case, even though SetLanguage returned false for want of its
    // add-on.
    EXPECT_EQ(Map("t:/game/data/base/lang/x.txt"), "t:/game/data/base/de/x.txt");
}

TEST_F(AddOnTest, LanguageEnablesItsLocaleAddOn)
{
    Info("uk", "id Locale_UK\ntype locale\n");
    Info("base", "id BaseData\n");
    Info("mod", "id Mod\n");
    // Both are set before Started, since the manager is given its arguments and settings there.
    m_xEnv.m_vsArgs = {"-enable", "BaseData", "-enable", "Mod"};
    m_xEnv.m_xSettings["Game/EnableCheats"] = "1";
    CAddOnMgr& rxMgr = Started();
    EXPECT_TRUE(rxMgr.SetLanguage("uk"));
    EXPECT_TRUE(rxMgr.IsEnabled("Locale_UK"));
    EXPECT_EQ(rxMgr.GetLanguage(), "uk");
    // The text starts with the data version, unknown here without its file, and lists Mod but
    // neither BaseData nor the locale add-on.
    EXPECT_EQ(rxMgr.GetAddOnText(), "unknown Mod NativeSrv CheatSrv");
}

TEST_F(AddOnTest, FolderScansJoinOrReplaceFolders)
{
    Info("join", "id Join\npriority 2\njoindirscan t:/game/data/base/map* /base/ /join/\n");
    Info("repl", "id Repl\npriority 1\nreplacedirscan t:/game/data/base/map* /base/ /repl/\n");
    m_xEnv.m_vsArgs = {"-enable", "Join"};
    CAddOnMgr& rxMgr = Started();
    DynArray<YStr> asFolders;

    rxMgr.MapDirScan("T:\\Game\\Data\\Base\\Maps\\", asFolders);
    // A join keeps the folder asked for and adds its own behind it.
    EXPECT_EQ(ToStrings(asFolders), (std::vector<std::string>{"t:/game/data/base/maps/", "t:/game/data/join/maps/"}));
    ASSERT_TRUE(rxMgr.Enable("Repl"));
    rxMgr.MapDirScan("T:\\Game\\Data\\Base\\Maps\\", asFolders);
    // Repl has the lower priority and so comes after Join; its replacement drops both folders
    // gathered before. The array is also filled anew on each call.
    EXPECT_EQ(ToStrings(asFolders), (std::vector<std::string>{"t:/game/data/repl/maps/"}));
    rxMgr.MapDirScan("Maps\\", asFolders);
    // A path without a drive letter comes back untouched, backslash included.
    EXPECT_EQ(ToStrings(asFolders), (std::vector<std::string>{"Maps\\"}));
}

TEST_F(AddOnTest, DataPathsAreJoinedInsideTheRootAndMappedInDataBase)
{
    Info("mod", "id Mod\nforcefilereplace t:/game/data/base/* /data/base/ /data/mod/\n"
                "forcefilereplace t:/game/logs/* /logs/ /data/mod/\n");
    m_xEnv.m_vsArgs = {"-enable", "Mod"};
    CAddOnMgr& rxMgr = Started();

    // Below "Data/Base" the joined path goes through the rules, and so comes back in lower case.
    EXPECT_STREQ(rxMgr.GetDataPath("/Data/Base/A.txt").c_str(), "t:/game/data/mod/a.txt");
    // The second rule would match this path, but outside "Data/Base" the path is only joined to
    // the root and keeps its case.
    EXPECT_STREQ(rxMgr.GetDataPath("Logs\\A.txt").c_str(), "T:/Game/Logs/A.txt");
    // A path that climbs out of the root gives an empty string, so callers have to expect one.
    EXPECT_STREQ(rxMgr.GetDataPath("/Data/../../Windows/A.txt").c_str(), "");
}

}  // namespace
