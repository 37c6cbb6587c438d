// The tooltip table: records from help items, the help index and the cache
// with its rebuild rule, the look-ups and the setting, news messages, and
// hostile indexes, caches and messages.
#include "clnGui/clnTooltipTable.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaVemlParser.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using cln::CTooltipTable;
using cln::STooltipRecord;

namespace {

// Two items: one with a -name and texts of three lengths, and one inside a chapter whose id has to
// come from its title. The -nodisplay of the first does not keep it out of the table.
const char* const kpkTipDoc = "\\{helpitem -name build_farm Build a farm -nodisplay}"
                              "\\{tooltipshort}A\\{/tooltipshort}\\{tooltipmedium}B\\{/tooltipmedium}"
                              "\\{tooltiplong}C\\{/tooltiplong}\\{/helpitem}"
                              "\\{chapter Units}\\{helpitem Worker}\\{tooltipshort}Works\\{/tooltipshort}\\{/helpitem}";

// Takes the stored length, so a zero byte inside a text would not cut the comparison short.
std::string TipStr(const YStr& p_krText)
{
    return std::string(p_krText.c_str(), static_cast<size_t>(p_krText.GetLength()));
}

class TooltipFiles : public ::testing::Test
{
protected:
    // Each test gets its own temporary data root and cache folder, so no cache of another test can
    // be picked up. The cache folder is given with its closing slash.
    TooltipFiles() : m_xDir("cln_tips_")
    {
        std::filesystem::create_directories(m_xDir / "cache");
        m_xTable.SetDataRoot(m_xDir.Path().generic_string().c_str());
        m_xTable.SetCacheFolder((m_xDir.Path().generic_string() + "/cache/").c_str());
    }
    // The localiser is a singleton; without this the languages loaded by one test would still be
    // active in the next.
    ~TooltipFiles() override { Weve::CLocalizer::ShutStatic(); }

    std::filesystem::path HelpPath(const char* p_pkName) const { return m_xDir / "Data/Base/Texts/Help" / p_pkName; }
    void WriteHelp(const char* p_pkName, const std::string& p_krText)
    {
        // A failed ASSERT leaves only this helper and not the calling test, which then runs on
        // with the file missing. The same holds for LoadLanguages.
        ASSERT_TRUE(m_xDir.Write(std::filesystem::path("Data/Base/Texts/Help") / p_pkName, p_krText));
    }
    void WriteStandardFiles()
    {
        // Names units.veml twice, once in a nested block, and also a file that does not exist.
        // Only the two records of units.veml may come out of it.
        WriteHelp("index.txt", "Index {\r\n\thelpfile = 'units.veml'\r\n\tAddOn {\r\n\t\thelpfile = 'units.veml'\r\n"
                               "\t\thelpfile = 'missing.veml'\r\n\t}\r\n}\r\n");
        WriteHelp("units.veml", kpkTipDoc);
    }
    // Drops the title; for the tests that only care about the long text.
    std::string Long(const char* p_pkId) const
    {
        YStr sTitle;
        return TipStr(m_xTable.GetToopTipTextLong(p_pkId, sTitle));
    }
    bool CacheExists() const { return std::filesystem::exists(m_xDir / "cache" / CTooltipTable::kpkCacheFile); }
    // Two languages the localiser can switch between.
    void LoadLanguages()
    {
        // "_Has" has a place for one argument and a literal percent sign, and "_Five" asks for a
        // fifth argument that the messages below do not supply.
        ASSERT_TRUE(m_xDir.Write("master.csv",
                                 "Wefa Localization Master File;a;b;c\n_Has;%1 has %%;9;x\n_Gold;Gold;4;x\n"
                                 "_Five;x%5y;4;x\n"));
        ASSERT_TRUE(m_xDir.Write("de.csv", "Wefa Localization File;de UTF8\n_Has;%1 hat %%\n_Gold;Gold\n_Five;x%5y\n"));
        ASSERT_TRUE(m_xDir.Write("fr.csv", "Wefa Localization File;fr UTF8\n_Has;%1 a %%\n_Gold;Or\n_Five;x%5y\n"));
        Weve::CLocalizer& rxLoc = Weve::CLocalizer::Get();
        ASSERT_TRUE(rxLoc.LoadMasterFile((m_xDir / "master.csv").string().c_str()));
        ASSERT_TRUE(rxLoc.LoadTranslationFile((m_xDir / "de.csv").string().c_str()));
        ASSERT_TRUE(rxLoc.LoadTranslationFile((m_xDir / "fr.csv").string().c_str()));
        // German is the language in force when the helper returns, which the expected news texts
        // build on.
        ASSERT_TRUE(rxLoc.SetLanguage("de"));
    }

    // Declared first and so destroyed last, after the table that works in this folder.
    tltest::CTempDir m_xDir;
    tltest::CLogCapture m_xLog;
    CTooltipTable m_xTable;
};

STooltipRecord TipRecordOf(const char* p_pkMarkup)
{
    Weve::CVemlParser xParser;
    std::unique_ptr<Weve::CVemlDocument> pxDoc(xParser.Parse(p_pkMarkup));
    // The parsed document is destroyed on return, so the record has to own its texts and must not
    // point into the markup tree.
    return CTooltipTable::MakeRecord(*pxDoc->GetRoot().GetChild(0));
}

}  // namespace

// The id is the -name, or else the title with underscores for spaces, in lower case both ways:
// "Big Title" gives "big_title". Options are taken out of the title, -redirect together with its
// value. The long text is the short one followed by the medium one and the rest, but without the
// tooltiplong element: A, B and C give "AB".
TEST(TooltipRecord, HelpItemsGiveIdTitleAndTexts)
{
    // clang-format off
    const struct { const char* m_pkMarkup; const char* m_pkId; const char* m_pkTitle; const char* m_pkShort;
                   const char* m_pkLong; } axCases[] = {
        {"\\{helpitem -name build_farm Build a farm -nodisplay}\\{/helpitem}", "build_farm", "Build a farm", "", ""},
        {"\\{helpitem -name R Go -redirect other There}\\{/helpitem}",       "r",   "Go There", "", ""},
        {"\\{helpitem Big Title}\\{tooltipshort}A\\{/tooltipshort}\\{tooltipmedium}B\\{/tooltipmedium}"
         "\\{tooltiplong}C\\{/tooltiplong}\\{/helpitem}",                     "big_title", "Big Title", "A", "AB"},
        {"\\{helpitem S}\\{tooltipshort}A%/x%B\\{/tooltipshort}\\{tooltipmedium}M\\{/tooltipmedium}plain"
         "\\{tooltip}\\{i}t\\{/i}\\{/tooltip}\\{/helpitem}",                  "s", "S", "AB%/x%", "ABMplaint%/x%"},
        {"\\{helpitem T}\\{TOOLTIPSHORT}u\\{/TOOLTIPSHORT}\\{x type:TooltipShort}v\\{/x}\\{/helpitem}",
                                                                              "t", "T", "v", "vu"},
        {"\\{helpitem P}\\{tooltipshort}a%/b%%c%d\\{/tooltipshort}\\{/helpitem}", "p", "P", "ad%/b%%c%", "ad%/b%%c%"},
        // Taking a segment out can make a new "%/" where the pieces meet.
        {"\\{helpitem J}\\{tooltipshort}Q%%/x%/yZ\\{/tooltipshort}\\{/helpitem}", "j", "J", "Q%/x%%/yZ", "Q%/x%%/yZ"},
        {"\\{helpitem E}\\{tooltipshort}end%/\\{/tooltipshort}\\{/helpitem}", "e", "E", "end%/", "end%/"},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        const STooltipRecord xRecord = TipRecordOf(krCase.m_pkMarkup);
        EXPECT_EQ(TipStr(xRecord.m_sId), krCase.m_pkId) << krCase.m_pkMarkup;
        EXPECT_EQ(TipStr(xRecord.m_sTitle), krCase.m_pkTitle) << krCase.m_pkMarkup;
        // Segments from "%/" to the closing "%" move to the end: "A%/x%B" becomes "AB%/x%". A
        // doubled "%%" does not close one, so "%/b%%c%" moves as a whole. In "Q%%/x%/yZ" removing
        // "%/x%" leaves "Q%/yZ", whose new "%/" opens a second segment that runs to the end of the
        // text.
        EXPECT_EQ(TipStr(xRecord.m_sShort), krCase.m_pkShort) << krCase.m_pkMarkup;
        // Segments of the short text stand behind the whole long text, not in its middle:
        // "ABMplaint%/x%". An element in capitals is not taken as the short text but still adds
        // its content here, hence "vu".
        EXPECT_EQ(TipStr(xRecord.m_sLong), krCase.m_pkLong) << krCase.m_pkMarkup;
    }
}

TEST_F(TooltipFiles, TheIndexNamesTheDocumentsAndTheCacheIsWritten)
{
    WriteStandardFiles();
    m_xTable.LoadHelp();
    // The second mention of units.veml adds no further records, and the missing file does not stop
    // the load.
    ASSERT_EQ(m_xTable.GetRecords().size(), 2u);
    EXPECT_FALSE(m_xTable.LastLoadUsedCache());
    EXPECT_EQ(TipStr(m_xTable.GetRecords()[1].m_sId), "worker");
    EXPECT_EQ(Long("build_farm"), "AB");
    EXPECT_TRUE(CacheExists());

    CTooltipTable xSecond;
    xSecond.SetDataRoot(m_xDir.Path().generic_string().c_str());
    // Cuts the cache file's name, 16 characters, off the path and leaves the folder with its
    // slash. The number has to change along with kpkCacheFile.
    xSecond.SetCacheFolder(m_xTable.GetCachePath().Left(m_xTable.GetCachePath().GetLength() - 16));
    xSecond.LoadHelp();
    EXPECT_TRUE(xSecond.LastLoadUsedCache());
    // The second table has parsed no help file, so these records show that the cache brings back
    // the texts as well as the count.
    ASSERT_EQ(xSecond.GetRecords().size(), 2u);
    EXPECT_EQ(TipStr(xSecond.GetRecords()[0].m_sShort), "A");
}

TEST_F(TooltipFiles, TheCacheIsRebuiltWhenTimeLanguageOrVersionDiffer)
{
    // The cache is tied to the language it was built in, so the test needs two to switch between.
    LoadLanguages();
    WriteStandardFiles();
    // A whole second, which every clock here can set and read back exactly.
    const std::filesystem::file_time_type xOldTime =
        std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(HelpPath("units.veml")));
    std::filesystem::last_write_time(HelpPath("units.veml"), xOldTime);
    m_xTable.LoadHelp();

    // Rewritten with its old write time: the cached texts stay.
    WriteHelp("units.veml", "\\{helpitem -name build_farm New}\\{tooltipshort}N\\{/tooltipshort}\\{/helpitem}");
    // Writing the file has given it a new time; putting the old one back leaves the content as the
    // only difference, and the cache does not look at that.
    std::filesystem::last_write_time(HelpPath("units.veml"), xOldTime);
    m_xTable.LoadHelp();
    EXPECT_TRUE(m_xTable.LastLoadUsedCache());
    EXPECT_EQ(Long("build_farm"), "AB");

    ASSERT_TRUE(Weve::CLocalizer::Get().SetLanguage("fr"));
    m_xTable.LoadHelp();
    EXPECT_FALSE(m_xTable.LastLoadUsedCache());
    // The language made the cache stale, and the rebuild now picks up the text that was rewritten
    // earlier.
    EXPECT_EQ(Long("build_farm"), "N");
    m_xTable.LoadHelp();
    // The rebuild has stored the cache under the new language, so the next load can use it.
    EXPECT_TRUE(m_xTable.LastLoadUsedCache());

    // Touched: rebuilt.
    WriteHelp("units.veml", "\\{helpitem -name build_farm T}\\{tooltipshort}T\\{/tooltipshort}\\{/helpitem}");
    // Moved on by a whole hour, so the difference shows even where file times are coarse.
    std::filesystem::last_write_time(HelpPath("units.veml"), xOldTime + std::chrono::hours(1));
    m_xTable.LoadHelp();
    EXPECT_FALSE(m_xTable.LastLoadUsedCache());
    EXPECT_EQ(Long("build_farm"), "T");

    // A cache of version 2 with the right time and language is not read.
    std::vector<uint8_t> axBytes;
    ASSERT_TRUE(cln::ReadTooltipCacheBytes(m_xTable.GetCachePath(), axBytes));
    // The cache begins with its version, so changing this one byte makes it version 2 and leaves
    // the rest as it was.
    axBytes[0] = 2;
    {
        YArc xArc;
        ASSERT_TRUE(xArc.OpenWrite(m_xTable.GetCachePath(), 2));
        xArc.DoData(axBytes.data(), static_cast<uint32_t>(axBytes.size()));
        // Closed before LoadHelp opens the same file, so that the bytes are written out by then.
        xArc.Close();
    }
    m_xTable.LoadHelp();
    EXPECT_FALSE(m_xTable.LastLoadUsedCache());
    EXPECT_EQ(Long("build_farm"), "T");
}

TEST_F(TooltipFiles, AMissingIndexLeavesTheTableEmptyAndWritesNoCache)
{
    // The document is there, but no index names it, and the folder is not searched for documents.
    WriteHelp("units.veml", kpkTipDoc);
    m_xTable.LoadHelp();
    EXPECT_TRUE(m_xTable.GetRecords().empty());
    EXPECT_FALSE(CacheExists());
}

TEST_F(TooltipFiles, TheSettingPicksShortOrLongAndUnknownIdsGiveNothing)
{
    WriteStandardFiles();
    m_xTable.LoadHelp();
    tltest::CTempDir xConfigDir("cln_tips_cfg_");
    YConfig xConfig(tltest::TempBaseFolders(xConfigDir.Path()), "Quillmarsh", "Tessaland");
    // The table keeps this pointer, as the SetB further down takes effect without another
    // SetConfig. The config is local to the test, so the table must not look up the setting after
    // it ends.
    m_xTable.SetConfig(&xConfig);
    YStr sTitle;
    // With the key not yet set the default is the long text. Once it is false the short one is
    // given, while GetToopTipTextLong pays no attention to the setting.
    EXPECT_EQ(TipStr(m_xTable.GetToopTipText("build_farm", sTitle)), "AB");
    EXPECT_EQ(TipStr(sTitle), "Build a farm");
    // The missing key was made with its default.
    EXPECT_TRUE(xConfig.Exists(CTooltipTable::kpkLongTooltipsKey));
    xConfig.SetB(CTooltipTable::kpkLongTooltipsKey, false);
    EXPECT_EQ(TipStr(m_xTable.GetToopTipText("build_farm", sTitle)), "A");
    EXPECT_EQ(Long("build_farm"), "AB");
    sTitle = "kept";
    // Ids are stored in lower case and compared exactly, so the caller has to pass them in lower
    // case. An unknown id leaves the caller's title as it was.
    EXPECT_EQ(TipStr(m_xTable.GetToopTipText("Build_Farm", sTitle)), "");
    EXPECT_EQ(TipStr(m_xTable.GetToopTipTextLong("nothing", sTitle)), "");
    EXPECT_EQ(TipStr(sTitle), "kept");
}

// Tabs separate the template from its arguments, and empty arguments are skipped, so "plain" is
// still the first one after three tabs. An argument may be a localised key, an item's id, which
// gives its title, or plain text. Places without an argument become empty, however large their
// number. In "%0%" both "%0" and the lone last "%" insert the template itself.
TEST_F(TooltipFiles, NewsMessagesFillTheirPlaces)
{
    LoadLanguages();
    WriteStandardFiles();
    m_xTable.LoadHelp();
    // GetLocalizedNewstickerMsg is static and finds the titles of help items only through the
    // shared table.
    CTooltipTable::SetShared(&m_xTable);
    // clang-format off
    const struct { const char* m_pkMsg; const char* m_pkResult; } axCases[] = {
        {"_Has\t_Gold",                "Gold hat %"},
        {"_Has\tbuild_farm",           "Build a farm hat %"},
        {"_Has\tplain",                "plain hat %"},
        {"_Has\t\t\tplain\t",          "plain hat %"},
        {"_Has",                       " hat %"},
        {"_Five\ta",                   "xy"},
        {"\t\t",                       "\t\t"},
        {"",                           ""},
        {"a%1b%99999999999c%2\tX",     "aXbc"},
        {"%0%\tY",                     "%0%%0%"},
        {"p%%1\tQ",                    "p%1"},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        EXPECT_EQ(TipStr(CTooltipTable::GetLocalizedNewstickerMsg(krCase.m_pkMsg)), krCase.m_pkResult)
            << krCase.m_pkMsg;
    }
    // Taken back before the fixture destroys the table, as the shared pointer would otherwise
    // dangle. Without a table the id stays in the text as it is.
    CTooltipTable::SetShared(nullptr);
    EXPECT_EQ(TipStr(CTooltipTable::GetLocalizedNewstickerMsg("_Has\tbuild_farm")), "build_farm hat %");
}

TEST_F(TooltipFiles, HostileIndexesCachesAndMessagesStayBounded)
{
    std::string sIndex = "Index {\r\n";
    for (int32_t i = 0; i < 10000; ++i) {
        sIndex += "helpfile = '../../x" + std::to_string(i) + ".veml'\r\n";
    }
    // The good entry comes last, so it is loaded only if the 10000 refused ones before it do not
    // end the reading of the index.
    WriteHelp("index.txt", sIndex + "helpfile = 'units.veml'\r\n}\r\n");
    WriteHelp("units.veml", kpkTipDoc);
    m_xTable.LoadHelp();
    EXPECT_EQ(m_xTable.GetRecords().size(), 2u);
    EXPECT_TRUE(tltest::CLogCapture::Has("help file '../../x9999.veml' refused: it leaves " +
                                         m_xDir.Path().generic_string() + "/Data/Base/Texts/Help/"));

    // Every cut of a valid cache, and counts of 2^31, are refused.
    std::vector<uint8_t> axBytes;
    ASSERT_TRUE(cln::ReadTooltipCacheBytes(m_xTable.GetCachePath(), axBytes));
    cln::STooltipCacheHead xHead;
    std::vector<STooltipRecord> axRecords;
    // The undamaged bytes have to be accepted first; otherwise the refusals below would prove
    // nothing.
    ASSERT_TRUE(cln::ReadTooltipCache(axBytes.data(), axBytes.size(), xHead, axRecords));
    for (size_t i = 0; i < axBytes.size(); ++i) {
        EXPECT_FALSE(cln::ReadTooltipCache(axBytes.data(), i, xHead, axRecords)) << i;
    }
    // The record count follows the fixed fields of the head, the language's characters and one
    // more byte, so its offset depends on the length of the language name.
    const size_t iCountAt = 4 + 8 + 4 + static_cast<size_t>(xHead.m_sLanguage.GetLength()) + 1;
    // The first two would ask for billions of records. The 3 is just one more than the two records
    // present and must fail because the data ends.
    for (const uint32_t iCount : {0x80000000u, 0xFFFFFFFFu, 3u}) {
        // A new copy each time, so every count is tried on otherwise valid bytes.
        std::vector<uint8_t> axDamaged = axBytes;
        std::memcpy(axDamaged.data() + iCountAt, &iCount, 4);
        EXPECT_FALSE(cln::ReadTooltipCache(axDamaged.data(), axDamaged.size(), xHead, axRecords)) << iCount;
    }
    // A damaged cache counts as missing: rebuilt and written anew.
    {
        YArc xArc;
        ASSERT_TRUE(xArc.OpenWrite(m_xTable.GetCachePath(), 2));
        xArc.DoData(axBytes.data(), static_cast<uint32_t>(axBytes.size() - 3));
        xArc.Close();
    }
    m_xTable.LoadHelp();
    EXPECT_FALSE(m_xTable.LastLoadUsedCache());
    EXPECT_EQ(m_xTable.GetRecords().size(), 2u);
    m_xTable.LoadHelp();
    // The load before replaced the damaged cache with a complete one, which is used now.
    EXPECT_TRUE(m_xTable.LastLoadUsedCache());

    // "%0" is the template's own text, "%1" the 10 KB argument.
    for (const char* pkPlace : {"%0", "%1"}) {
        std::string sMsg;
        for (int32_t i = 0; i < 5000; ++i) {
            sMsg += pkPlace;
        }
        // Emptied for each round, so the count of one log line below belongs to this message
        // alone.
        tltest::CLogCapture::Clear();
        // The template has 5000 places of two characters, so "%0" and "%1" each insert 10000 bytes
        // 5000 times. That would be 50 million bytes without the limit.
        const YStr sResult = CTooltipTable::GetLocalizedNewstickerMsg((sMsg + "\t" + std::string(10000, 'w')).c_str());
        EXPECT_EQ(static_cast<size_t>(sResult.GetLength()), CTooltipTable::kiMaxMessageBytes);
        // The cut is reported once for the message and not once per place; the report quotes just
        // the first 40 characters of the template.
        EXPECT_EQ(tltest::CLogCapture::Lines().size(), 1u);
        EXPECT_TRUE(tltest::CLogCapture::Has("news message '" + sMsg.substr(0, 40) + "' cut at 65536 bytes"));
    }
}
