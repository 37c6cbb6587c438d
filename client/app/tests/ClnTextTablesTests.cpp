// The localisation lists, the missing-translation check, the master table's
// running index and the script pre-compilation's source list, over files
// made here.
#include "clnScriptPreCompile.h"
#include "clnTextTables.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaLocalizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the text table loader and the script pre-compilation on small list files written to a
// temporary folder, then compares the calls they make with an expected sequence. The folder object
// creates the tree, supplies the root path and deletes the tree when the test ends. Two recording
// classes take the place of the localiser and the compiler front end, turning loads and build
// steps into strings in call order. Where refusals or warnings matter, a log capture set up before
// the run is read afterwards. One test uses the framework's real localiser, and another checks the
// master table alone.
class CTextTableDir
{
public:
    explicit CTextTableDir(const char* p_pkName) : m_xRoot(fs::temp_directory_path() / p_pkName)
    {
        // Files left by a run that was cut short would otherwise be read as part of this test's
        // input.
        fs::remove_all(m_xRoot);
        fs::create_directories(m_xRoot / "data/base/texts");
        fs::create_directories(m_xRoot / "Data/Base/Scripts/Game");
    }
    ~CTextTableDir() { fs::remove_all(m_xRoot); }

    void Write(const char* p_pkRelative, const std::string& p_krText) const
    {
        fs::create_directories((m_xRoot / p_pkRelative).parent_path());
        // Binary mode keeps the \r\n and bare \n endings exactly as the test wrote them. The
        // temporary stream closes at the end of the statement, so the text is on disk before a
        // loader opens it.
        std::ofstream(m_xRoot / p_pkRelative, std::ios::binary) << p_krText;
    }
    // Forward slashes on every platform let the tests build expected paths by simply appending
    // "/data/...".
    YStr Root() const { return YStr(m_xRoot.generic_string().c_str()); }

private:
    fs::path m_xRoot;
};

class CRecordingLocalizer : public cln::ILocalizer
{
public:
    std::vector<std::string> m_vsCalls;
    std::vector<std::string> m_vsMaster{"Hello", "Bye"};
    // Runs parallel to m_vsMaster: entry i says whether master text i has a translation. A test
    // that adds master texts must extend both, because HasTranslation indexes without a range
    // check.
    std::vector<bool> m_vbTranslated{true, true};

    bool LoadMasterFile(const YStr& p_krPath) override { return Record("master ", p_krPath); }
    bool LoadTranslationFile(const YStr& p_krPath) override { return Record("translation ", p_krPath); }
    void SetLanguage(const YStr& p_krLanguage) override { Record("language ", p_krLanguage); }
    int32_t GetMasterCount() const override { return static_cast<int32_t>(m_vsMaster.size()); }
    bool HasTranslation(int32_t p_iIndex) const override { return m_vbTranslated[static_cast<size_t>(p_iIndex)]; }
    bool GetMasterText(int32_t p_iIndex, YStr& po_rsText) const override
    {
        po_rsText = YStr(m_vsMaster[static_cast<size_t>(p_iIndex)].c_str());
        return true;
    }

private:
    // Always reports success, so these tests do not cover a table that fails to load.
    bool Record(const char* p_pkWhat, const YStr& p_krValue)
    {
        m_vsCalls.push_back(p_pkWhat + std::string(p_krValue.c_str()));
        return true;
    }
};

TEST(TextTables, ListLinesAreTrimmedCommentsSkippedAndEscapesRefused)
{
    tltest::CLogCapture xLog;
    CTextTableDir xDir("cln_text_lists");
    const std::string sLong(600, 'x');
    // Of the lines here, two are comments, one is blank and two name usable files. The indented
    // "#" shows that trimming comes before the comment test, and the leading slash of two.txt must
    // not double the one after the root. The climbing path and the 600-character name must not
    // reach the localiser.
    xDir.Write("data/base/texts/_lmflist.txt",
               "   # x\n#y\n\n data/base/texts/ui.txt\r\n..\\..\\x.txt\n" + sLong + "\n\t/data/base/texts/two.txt  \n");
    // There is no newline at the end, so the last line of a list must count without one.
    xDir.Write("data/base/texts/_ltflist.txt", "data/base/texts/ui_de.txt");
    CRecordingLocalizer xLoc;
    cln::LoadTextTables(xLoc, xDir.Root(), YStr("de"), false);
    const std::string sRoot = xDir.Root().c_str();
    // Master tables come first, then translations, and the language is set last.
    EXPECT_EQ(xLoc.m_vsCalls,
              (std::vector<std::string>{"master " + sRoot + "/data/base/texts/ui.txt",
                                        "master " + sRoot + "/data/base/texts/two.txt",
                                        "translation " + sRoot + "/data/base/texts/ui_de.txt", "language de"}));
    // Two log lines match the two refused entries; comments and blank lines add none.
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.App").size(), 2u) << tltest::CLogCapture::Joined(0);
}

TEST(TextTables, MissingListsAreSkippedSilentlyAndTheCheckNamesOnlyMissingTexts)
{
    tltest::CLogCapture xLog;
    CTextTableDir xDir("cln_text_check");
    CRecordingLocalizer xLoc;
    // Neither list file exists here, yet the language is still set and nothing is logged, even
    // with the check switched on.
    cln::LoadTextTables(xLoc, xDir.Root(), YStr("uk"), true);
    EXPECT_EQ(xLoc.m_vsCalls, (std::vector<std::string>{"language uk"}));
    EXPECT_TRUE(tltest::CLogCapture::Lines().empty()) << tltest::CLogCapture::Joined(0);

    // Index 1 is "Bye", so the check must name that text and stay quiet about "Hello".
    xLoc.m_vbTranslated[1] = false;
    cln::LoadTextTables(xLoc, xDir.Root(), YStr("uk"), true);
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.App"), (std::vector<std::string>{"Missing translation: 'Bye'"}));
    // The capture keeps earlier lines, so without this the next expectation would still see the
    // 'Bye' warning.
    tltest::CLogCapture::Clear();
    cln::LoadTextTables(xLoc, xDir.Root(), YStr("uk"), false);
    EXPECT_TRUE(tltest::CLogCapture::Lines().empty());
}

// The lists load into the UI framework's localiser: its texts translate, and
// the check names the master text the language lacks.
TEST(TextTables, ListsLoadIntoTheFrameworksLocaliser)
{
    tltest::CLogCapture xLog;
    CTextTableDir xDir("cln_text_wefa");
    xDir.Write("data/base/texts/_lmflist.txt", "data/base/texts/ui.csv\n");
    xDir.Write("data/base/texts/_ltflist.txt", "data/base/texts/ui_de.csv\n");
    // The first row is a header and is not counted, which leaves two master texts. Only _OK gets a
    // German text below, so _Quit is the one to be reported, by its text and not its key.
    xDir.Write("data/base/texts/ui.csv", "Wefa Localization Master File;a;b;c\n_OK;OK;2;x\n_Quit;Quit;4;x\n");
    xDir.Write("data/base/texts/ui_de.csv", "Wefa Localization File;de UTF8\n_OK;Gut\n");
    Weve::CLocalizer xWefa;
    cln::CWefaLocalizer xLoc(xWefa);
    cln::LoadTextTables(xLoc, xDir.Root(), YStr("de"), true);
    EXPECT_EQ(xLoc.GetMasterCount(), 2);
    EXPECT_STREQ(xWefa.Translate(YStr("_OK")).c_str(), "Gut");
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.App"), (std::vector<std::string>{"Missing translation: 'Quit'"}));
    YStr sText;
    // With two texts the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(xLoc.GetMasterText(2, sText));
}

TEST(TextTables, MasterTableIndexRunsOverAllBuckets)
{
    cln::CLocalizerTable xTable;
    YStr sText;
    EXPECT_FALSE(xTable.GetTextByIndex(0, sText));
    std::vector<std::string> vsTexts;
    for (int32_t i = 0; i < 3000; ++i) {
        // Key and text carry the same number, so a text read back by index tells which entry it
        // came from.
        xTable.Add(YStr::Create("key%d", static_cast<int>(i)), YStr::Create("text%d", static_cast<int>(i)));
    }
    ASSERT_EQ(xTable.Count(), 3000);
    std::vector<bool> vbSeen(3000, false);
    for (int32_t i = 0; i < 3000; ++i) {
        ASSERT_TRUE(xTable.GetTextByIndex(i, sText));
        // Skips the four letters of "text": "text17" gives 17.
        const int32_t iText = std::stoi(sText.c_str() + 4);
        // The order of the index is left open. 3000 successful reads without a repeat mean that
        // each entry was reached exactly once.
        EXPECT_FALSE(vbSeen[static_cast<size_t>(iText)]);
        vbSeen[static_cast<size_t>(iText)] = true;
    }
    EXPECT_FALSE(xTable.GetTextByIndex(3000, sText));
    EXPECT_FALSE(xTable.GetTextByIndex(-1, sText));
}

class CRecordingPreCompiler : public cln::IScriptPreCompiler
{
public:
    std::vector<std::string> m_vsCalls;
    // False by default, so the pre-compile test runs the path where compilation fails.
    bool m_bCompiles = false;

    bool CreateProcess(uint32_t p_iLibFlags) override
    {
        m_vsCalls.push_back("process " + std::to_string(p_iLibFlags));
        return true;
    }
    void RegisterNatives() override { m_vsCalls.push_back("natives"); }
    bool Compile(const DynArray<YStr>& p_krSources) override
    {
        for (const YStr& krSource : p_krSources) {
            m_vsCalls.push_back(std::string("source ") + krSource.c_str());
        }
        return m_bCompiles;
    }
    bool SaveBinary(const YStr& p_krPath, const DynArray<YStr>& p_krSources) override
    {
        // Records the number of sources rather than their names, since Compile has already listed
        // those.
        m_vsCalls.push_back(std::string("save ") + p_krPath.c_str() + " " + std::to_string(p_krSources.NumEntries()));
        return true;
    }
    void RebuildCardCache(const YStr&) override { m_vsCalls.push_back("cards"); }
};

TEST(ScriptPreCompile, CompilesTheListedSourcesAndWritesTheArchiveWhateverTheResult)
{
    tltest::CLogCapture xLog;
    CTextTableDir xDir("cln_precompile");
    // Covers a \r\n ending, a blank line, a tab with a backslash and capitals, and a path that
    // climbs out of the folder.
    xDir.Write("Data/Base/Scripts/Game/Game.ini", " a.zsl\r\n\n\tSub\\B.zsl \n..\\..\\x.zsl\n");
    CRecordingPreCompiler xFront;
    cln::PreCompileScriptList(xFront, xDir.Root(), YStr("T:/tmp/"));
    std::string sFolder = std::string(xDir.Root().c_str()) + "/data/base/scripts/game/";
    for (char& rcChar : sFolder) {
        // The sources are expected in lower case, root included, so the temporary path is lowered
        // as well. The cast to unsigned char is needed because tolower is undefined for negative
        // values other than EOF.
        rcChar = static_cast<char>(std::tolower(static_cast<unsigned char>(rcChar)));
    }
    // "Sub\B.zsl" arrives as "sub/b.zsl", and the save counts 2 because the climbing path was
    // dropped. The save and the card cache still follow although Compile returned false.
    EXPECT_EQ(xFront.m_vsCalls,
              (std::vector<std::string>{"process 217", "natives", "source " + sFolder + "a.zsl",
                                        "source " + sFolder + "sub/b.zsl", "save T:/tmp/Game.zbc 2", "cards"}));
    EXPECT_TRUE(tltest::CLogCapture::Has("leaves the folder")) << tltest::CLogCapture::Joined(0);
    EXPECT_TRUE(tltest::CLogCapture::Has("did not compile"));
}

}  // namespace
