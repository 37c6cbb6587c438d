// The localiser: CSV quoting, master and translation files with their
// messages, the display modes and damaged or oversized files.
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaLocalizer.h"
#include "wefaCSVFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Weve::CCSVFile;
using Weve::CLocalizer;

// Copies by length rather than up to the first NUL, so a text with embedded NULs is compared
// whole.
std::string LocStr(const YStr& p_krText)
{
    return std::string(p_krText.c_str(), static_cast<size_t>(p_krText.GetLength()));
}

// Columns are text id, text and ruler length; the tests do not use the fourth. The ids get the
// indices 0, 1 and 2 in file order, and the lengths 4, 8 and 0 give the rulers expected later. The
// quoted text reads as Can;"cel" once its separator is protected and its doubled quotes are
// halved.
const char* const kpkMaster = "Wefa Localization Master File;a;b;c\n"
                              "_OK;OK;4;x\n"
                              "_Cancel;\"Can;\"\"cel\"\"\";8;x\n"
                              "_Quit;Quit;0;x\n";
// The second header field holds the language id and the encoding, parted by a space. _Quit has no
// row here, which makes it the untranslated text in the tests.
const char* const kpkGerman = "Wefa Localization File;de UTF8\n"
                              "_OK;Gut\n"
                              "_Cancel;Abbrechen\n";

class LocalizerFiles : public ::testing::Test
{
protected:
    LocalizerFiles() : m_xDir("wefa_loc_") {}

    YStr Write(const char* p_pkName, const std::string& p_krText)
    {
        // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(m_xDir.Write(p_pkName, p_krText));
        return YStr((m_xDir / p_pkName).string().c_str());
    }
    // Loads the master and German fixtures.
    void LoadBoth()
    {
        // The master has to come first: it defines the ids, and a translation row with an unknown
        // id is skipped.
        ASSERT_TRUE(m_xLoc.LoadMasterFile(Write("master.csv", kpkMaster)));
        ASSERT_TRUE(m_xLoc.LoadTranslationFile(Write("de.csv", kpkGerman)));
    }
    std::string Tr(const char* p_pkId) const { return LocStr(m_xLoc.Translate(p_pkId)); }

    // Members are built in this order and destroyed in reverse, so the log capture is in place
    // before the localiser exists and outlasts it.
    tltest::CTempDir m_xDir;
    tltest::CLogCapture m_xLog;
    CLocalizer m_xLoc;
};

struct SSplitCase
{
    const char* m_pkLine;
    std::vector<std::string> m_asFields;
};

TEST(LocalizerCSV, QuotesKeepSeparatorsAndDoubledQuotes)
{
    // A quote only switches protection on or off and may stand in the middle of a field: ab"c;d"e
    // gives abc;de. An unclosed quote protects the rest of the line, and spaces are kept. A lone
    // separator gives two empty fields, but a line that is just a pair of quotes gives none.
    const SSplitCase axCases[] = {
        {"a;\"b;\"\"c\"\"\";d", {"a", "b;\"c\"", "d"}},
        {"ab\"c;d\"e;f", {"abc;de", "f"}},
        {"\"\"", {}},
        {";", {"", ""}},
        {" a ; b ", {" a ", " b "}},
        {"\"open;to the end", {"open;to the end"}},
    };
    for (const SSplitCase& rkCase : axCases) {
        std::vector<YStr> vsFields;
        CCSVFile::SplitFields(rkCase.m_pkLine, vsFields);
        std::vector<std::string> asGot;
        for (const YStr& rkField : vsFields) {
            asGot.push_back(LocStr(rkField));
        }
        EXPECT_EQ(asGot, rkCase.m_asFields) << rkCase.m_pkLine;
    }
}

TEST_F(LocalizerFiles, MasterTextsLoadWithQuotingAndAByteOrderMark)
{
    // The three bytes of the UTF-8 mark have to be dropped before the first field is compared with
    // the header, or the file would be refused.
    const std::string sBom = "\xEF\xBB\xBF";
    // A line that starts with a non-ASCII letter keeps it.
    ASSERT_TRUE(m_xLoc.LoadMasterFile(Write("master.csv", sBom + kpkMaster + "\xC3\x84pfel;\xC3\x84pfel;5;x\n")));
    EXPECT_EQ(Tr("_Cancel"), "Can;\"cel\"");
    EXPECT_EQ(Tr("\xC3\x84pfel"), "\xC3\x84pfel");
    // The count is what proves the last row was loaded: its id and text are equal, and an unknown
    // id would also come back as itself.
    EXPECT_EQ(m_xLoc.NumKeys(), 4);
    EXPECT_EQ(LocStr(m_xLoc.GetLastError()), "no error");
}

struct SLoadErrorCase
{
    const char* m_pkName;
    bool m_bMaster;
    const char* m_pkText;
    const char* m_pkError;  // "%s" stands for the file's path
};

TEST_F(LocalizerFiles, LoadErrorsAreLoggedAndBecomeTheLastError)
{
    const SLoadErrorCase axCases[] = {
        {"five", true, "Wefa Localization Master File;a;b;c\n_A;A;1;x\n_B;B;1;x;extra\n_C;C;1;x\n",
         "Master file %s must have 4 rows; Line 3 has 5"},
        {"header", true, "Wrong Header;a;b;c\n", "Master file Header not found"},
        {"first", true, "Wefa Localization Master File;a\n", "Master file %s must have 4 rows; line 1 has 2"},
        {"parts", false, "Wefa Localization File;de\n",
         "Localization file header must contain language id and encoding type (file %s)"},
        {"utf16", false, "Wefa Localization File;de UTF16\n", "Unknown or unsupported encoding type UTF16 (file %s)"},
        {"trheader", false, "Other;de UTF8\n", "CLocalizer: Error: Translation file header not found in file %s"},
        {"trrows", false, "Wefa Localization File;de UTF8\n_A;x;y\n",
         "Translation file must have 2 rows; Line 2 has 3 (file %s)"},
        {"trfirst", false, "Wefa Localization File\n", "Localization file must have 2 rows; line 1 only 1 (file %s)"},
    };
    for (const SLoadErrorCase& rkCase : axCases) {
        // A new localiser per case, so that an earlier case's last error cannot pass for this
        // one's.
        CLocalizer xLoc;
        const YStr sPath = Write(rkCase.m_pkName, rkCase.m_pkText);
        m_xLog.Clear();
        EXPECT_FALSE(rkCase.m_bMaster ? xLoc.LoadMasterFile(sPath) : xLoc.LoadTranslationFile(sPath));
        // Fills the file's path into messages that have a place for it; the others ignore the
        // extra argument.
        const std::string sExpected = LocStr(YStr::Create(rkCase.m_pkError, sPath.c_str()));
        EXPECT_EQ(LocStr(xLoc.GetLastError()), sExpected) << rkCase.m_pkName;
        // The log puts a prefix before the text that GetLastError() returns. The "trheader"
        // message already begins with the same words, so its log line holds them twice.
        EXPECT_TRUE(m_xLog.Has("CLocalizer: Error: " + sExpected)) << rkCase.m_pkName;
    }
}

TEST_F(LocalizerFiles, EntriesBeforeABadMasterLineStay)
{
    // Loading stops at the first line with a wrong number of fields. _A was stored before that and
    // stays, while _C comes after it and is never read, so its id comes back instead of a text.
    EXPECT_FALSE(m_xLoc.LoadMasterFile(
        Write("m.csv", "Wefa Localization Master File;a;b;c\n_A;Alpha;1;x\n_B;B;1;x;y\n_C;Gamma;1;x\n")));
    EXPECT_EQ(Tr("_A"), "Alpha");
    EXPECT_EQ(Tr("_C"), "_C");
}

TEST_F(LocalizerFiles, FileErrorsAndUnknownIdsLeaveTheLastErrorAlone)
{
    LoadBoth();
    // An unknown id costs only its own row: it is logged, the load still succeeds and the last
    // error is not touched.
    ASSERT_TRUE(m_xLoc.LoadTranslationFile(Write("fr.csv", "Wefa Localization File;fr ASCII\n_Nope;Non\n_OK;Bon\n")));
    EXPECT_TRUE(m_xLog.Has("skipping unknown text id _Nope in file " + (m_xDir / "fr.csv").string() + ", Line 2"));
    EXPECT_EQ(LocStr(m_xLoc.GetLastError()), "no error");
    m_xLog.Clear();
    const std::string sMissing = (m_xDir / "missing.csv").string();
    EXPECT_FALSE(m_xLoc.LoadMasterFile(sMissing.c_str()));
    EXPECT_TRUE(m_xLog.Has("CCSVFile: Error opening file " + sMissing));
    // The failed opening is reported by the CSV reader under its own name and is not repeated as
    // an error of the localiser.
    EXPECT_FALSE(m_xLog.Has("CLocalizer: Error: CCSVFile"));
    // Only the localiser's own error follows: the empty file has no header.
    EXPECT_EQ(LocStr(m_xLoc.GetLastError()), "Master file " + sMissing + " must have 4 rows; line 1 has 0");
}

TEST_F(LocalizerFiles, TranslationsModesAndUnknownIds)
{
    LoadBoth();
    // Without a selected language: the master texts.
    EXPECT_EQ(Tr("_OK"), "OK");
    EXPECT_EQ(m_xLoc.GetCurrentEncodingType(), Weve::LE_ASCII);
    ASSERT_TRUE(m_xLoc.SetLanguage("de"));
    EXPECT_EQ(Tr("_OK"), "Gut");
    // Not translated: empty, no fall-back to the master text.
    EXPECT_EQ(Tr("_Quit"), "");
    // Takes an index, not an id: 0 is _OK, 2 is _Quit, which has no German text, and 99 is outside
    // the table, which counts as not translated.
    EXPECT_TRUE(m_xLoc.IsTranslated(0));
    EXPECT_FALSE(m_xLoc.IsTranslated(2));
    EXPECT_FALSE(m_xLoc.IsTranslated(99));
    EXPECT_EQ(m_xLoc.GetCurrentEncodingType(), Weve::LE_UTF8);
    m_xLoc.SetEncodingOverride(Weve::LE_UNICODE32);
    EXPECT_EQ(m_xLoc.GetCurrentEncodingType(), Weve::LE_UNICODE32);
    // LE_Invalid takes the override away, and the encoding of the selected language applies again.
    m_xLoc.SetEncodingOverride(Weve::LE_Invalid);
    EXPECT_EQ(m_xLoc.GetCurrentEncodingType(), Weve::LE_UTF8);

    // Rulers keep the language; a length of 0 gives an empty text.
    EXPECT_FALSE(m_xLoc.SetLanguage("ww"));
    EXPECT_EQ(LocStr(m_xLoc.GetCurrentLanguageID()), "de");
    // In ruler mode a text is a row of W's as long as the master's length column says: 4 for _OK
    // and 8 for _Cancel.
    EXPECT_EQ(Tr("_OK"), "WWWW");
    EXPECT_EQ(Tr("_Cancel"), "WWWWWWWW");
    EXPECT_EQ(Tr("_Quit"), "");
    EXPECT_EQ(Tr("_Unknown"), "_Unknown");
    m_xLoc.SetNormalMode();
    EXPECT_EQ(Tr("_OK"), "Gut");
    // "id", like "ww", switches the display mode but returns false because no language was
    // selected. The result alone therefore does not tell whether anything changed.
    EXPECT_FALSE(m_xLoc.SetLanguage("id"));
    EXPECT_EQ(Tr("_OK"), "_OK");
    EXPECT_EQ(Tr("_Unknown"), "_Unknown");
    m_xLoc.SetNormalMode();
    EXPECT_EQ(Tr("_Unknown"), "_Unknown");
    // An unknown language changes nothing.
    EXPECT_FALSE(m_xLoc.SetLanguage("xx"));
    EXPECT_EQ(Tr("_OK"), "Gut");
}

TEST_F(LocalizerFiles, ALaterMasterFileExtendsEveryTranslation)
{
    LoadBoth();
    ASSERT_TRUE(m_xLoc.LoadTranslationFile(Write("fr.csv", "Wefa Localization File;fr ASCII\n_OK;Bon\n")));
    // The second master file adds to the first: _New gets index 3 after the three existing ids.
    ASSERT_TRUE(m_xLoc.LoadMasterFile(Write("m2.csv", "Wefa Localization Master File;a;b;c\n_New;New;3;x\n")));
    // A second file for a loaded language is merged into it. _OK keeps its text from the first
    // file, and the ASCII in this header does not replace UTF8.
    ASSERT_TRUE(m_xLoc.LoadTranslationFile(Write("de2.csv", "Wefa Localization File;de ASCII\n_New;Neu\n")));
    ASSERT_TRUE(m_xLoc.SetLanguage("fr"));
    // The French texts were loaded before _New existed, so they must have gained an empty entry
    // for it; without one the new index would lie past their end.
    EXPECT_EQ(Tr("_New"), "");
    ASSERT_TRUE(m_xLoc.SetLanguage("de"));
    EXPECT_EQ(Tr("_New"), "Neu");
    EXPECT_EQ(Tr("_OK"), "Gut");
    // The encoding of a loaded translation stays.
    EXPECT_EQ(m_xLoc.GetCurrentEncodingType(), Weve::LE_UTF8);
    YStr sKey;
    EXPECT_TRUE(m_xLoc.GetKey(3, sKey));
    EXPECT_FALSE(m_xLoc.GetKey(4, sKey));
    EXPECT_FALSE(m_xLoc.GetKey(-1, sKey));
}

TEST_F(LocalizerFiles, LongLinesLoadWholeUpToTheBoundAndLongerOnesAreSkipped)
{
    ASSERT_TRUE(m_xLoc.LoadMasterFile(Write("master.csv", kpkMaster)));
    // 10000 characters are well below the limit of 65536 bytes, while the 1048576 of the next text
    // are far above it.
    const std::string sLong(10000, 'x');
    const std::string sHuge(1024 * 1024, 'y');
    ASSERT_TRUE(m_xLoc.LoadTranslationFile(Write("de.csv", std::string("Wefa Localization File;de ASCII\n_OK;") +
                                                               sLong + "\n_Quit;" + sHuge + "\n_Cancel;Ab\n")));
    ASSERT_TRUE(m_xLoc.SetLanguage("de"));
    EXPECT_EQ(Tr("_OK"), sLong);
    // The oversized line is dropped whole instead of being cut, so _Quit stays untranslated.
    // Reading resumes at the next line, which is why _Cancel still loads.
    EXPECT_EQ(Tr("_Quit"), "");
    EXPECT_EQ(Tr("_Cancel"), "Ab");
    EXPECT_TRUE(m_xLog.Has("line 3 of file " + (m_xDir / "de.csv").string() + " is longer than 65536 bytes, skipped"));
}

TEST_F(LocalizerFiles, HostileFilesFailCleanly)
{
    // Binary junk: NUL bytes, high bytes, stray quotes and separators.
    std::string sJunk;
    for (int32_t i = 0; i < 4096; ++i) {
        // 131 is odd, so any 256 steps in a row produce each byte value once; the 4096 steps go
        // round 16 times. The content is the same in every run.
        sJunk += static_cast<char>((i * 131 + 7) % 256);
    }
    // Both loads have to fail without harming the object, which is used again below for a valid
    // master file.
    EXPECT_FALSE(m_xLoc.LoadMasterFile(Write("junk.csv", sJunk)));
    EXPECT_FALSE(m_xLoc.LoadTranslationFile(Write("junk2.csv", sJunk)));

    // A huge ruler length is held at the cap.
    ASSERT_TRUE(m_xLoc.LoadMasterFile(
        Write("ruler.csv", "Wefa Localization Master File;a;b;c\n_Big;Big;99999999999;x\n_Neg;Neg;-99999999999;x\n")));
    // The number is first held at the largest int32_t, which the message shows, and then at
    // kiMaxRulerLength, which the ruler's size shows.
    EXPECT_TRUE(m_xLog.Has("ruler length 2147483647 of text id _Big"));
    m_xLoc.SetRulerMode();
    EXPECT_EQ(Tr("_Big").size(), static_cast<size_t>(CLocalizer::kiMaxRulerLength));
    // A negative length gives an empty ruler.
    EXPECT_EQ(Tr("_Neg"), "");
}

TEST_F(LocalizerFiles, AHundredThousandIdsLoadAndResolve)
{
    std::string sMaster = "Wefa Localization Master File;a;b;c\n";
    // Each id is paired with its own number in the text, so a lookup that lands on a neighbour
    // would be noticed. The first, the last and the first missing id are then tried.
    for (int32_t i = 0; i < 100000; ++i) {
        sMaster += "_id" + std::to_string(i) + ";text " + std::to_string(i) + ";10;x\n";
    }
    ASSERT_TRUE(m_xLoc.LoadMasterFile(Write("big.csv", sMaster)));
    EXPECT_EQ(m_xLoc.NumKeys(), 100000);
    EXPECT_EQ(Tr("_id0"), "text 0");
    EXPECT_EQ(Tr("_id99999"), "text 99999");
    EXPECT_EQ(Tr("_id100000"), "_id100000");
}

}  // namespace
