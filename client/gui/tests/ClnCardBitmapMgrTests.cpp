/*
 * Tests how the card bitmap manager turns definitions into its tables of sources and cut-outs, and
 * when it takes them from the cache on disk instead. A CCardFolder supplies a folder and a manager
 * working in it; a test puts pictures and a definition text there, loads or defines, then looks at
 * the return value, the captured log and the tables. A log capture has to be open before the calls
 * whose messages are compared. The cache test adds fresh managers on the same folder, so that
 * nothing held in memory can stand in for the file.
 */
#include "ClnCardTestSupport.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using cardtest::CCardFolder;
using cardtest::MakeImage;
using cln::CCardBitmapMgr;

namespace {

std::vector<std::string> CardLines()
{
    return tltest::CLogCapture::Texts("Zem.Client.CardBitmap");
}

// The definition pictures: a 64 x 64 TGA with alpha, one JPEG.
void MakeDefPictures(CCardFolder& p_rxFolder)
{
    // A pixel tells its own position: alpha is 4 x, red is 4 y, green and blue stay 0x30 and 0x60.
    // The largest value is 63 x 4 = 252, which fits a byte, so a cut-out taken from the wrong
    // place shows in its pixels.
    p_rxFolder.SaveTGA("sheet.tga", MakeImage(64, 64, [](int32_t x, int32_t y) {
                           return static_cast<uint32_t>((x * 4) << 24 | (y * 4) << 16 | 0x3060);
                       }));
    // One flat colour is enough: JPEG is lossy, and the tests look at the size and the alpha of
    // this picture, not at its exact colours.
    const YImage xPhoto = MakeImage(16, 8, [](int32_t, int32_t) { return 0xFF808080u; });
    xPhoto.SaveJPEG(p_rxFolder.Path("photo.jpg").c_str(), 90);
}

}  // namespace

TEST(CardBitmapMgr, BasePathUsesSlashesAndOneFinalSlash)
{
    struct SCase
    {
        const char* m_pkIn;
        const char* m_pkOut;
    };
    // "a/" shows that a slash already there is not doubled. The empty path stays empty, because a
    // slash added to it would make a relative path start at the root.
    const SCase axCases[] = {
        {"C:\\Games\\Data\\Base\\UI", "C:/Games/Data/Base/UI/"}, {"a/", "a/"}, {"x", "x"}, {"", ""}};
    for (const SCase& krCase : axCases) {
        CCardBitmapMgr xMgr;
        xMgr.SetBasePath(YStr(krCase.m_pkIn));
        EXPECT_STREQ(xMgr.GetBasePath().c_str(), krCase.m_pkOut) << krCase.m_pkIn;
    }
}

TEST(CardBitmapMgr, DefinitionFileErrorsEndTheReadingAndWriteNoCache)
{
    struct SCase
    {
        const char* m_pkText;
        std::vector<std::string> m_vsLines;
    };
    const std::vector<SCase> vxCases = {
        {"source a 0 0 0 8 8 0 0\n", {"SourcePic  not found.", "Error in file All_def.txt, line 1: "}},
        {"file sheet.tga\nsource a 0 0 0 8 8 0\n",
         {"Error in file All_def.txt, line 2: insufficient arguments (expected 8, got 7)"}},
        {"# comment\n\n   \nfile sheet.tga\nword\n", {"Error in file All_def.txt, line 5: "}},
        {"file sheet.tga\nFile x\n", {"Error in file All_def.txt, line 2: unknown command File"}},
        {"file sheet.tga\nsource a 0 0 0 8 8 0 0\nsource b 35 0 0 8 8 0 0\nsource c 0 0 0 8 8 0 0\n",
         {"Invalid level: 35", "Error in file All_def.txt, line 3: "}},
    };
    for (const SCase& krCase : vxCases) {
        // A new folder for each case, so a cache file or a source from the case before cannot
        // affect the result.
        CCardFolder xFolder;
        MakeDefPictures(xFolder);
        xFolder.WriteText("All_def.txt", krCase.m_pkText);
        tltest::CLogCapture xLog;
        EXPECT_FALSE(xFolder.Mgr().LoadBlendSourcesFromDefFile(YStr("All_def.txt"))) << krCase.m_pkText;
        const std::vector<std::string> vsLines = CardLines();
        // The refusal of the empty picture name comes first.
        ASSERT_GE(vsLines.size(), krCase.m_vsLines.size()) << krCase.m_pkText;
        // Only the tail is compared, as a case may log more lines before the expected ones. The
        // size check above keeps the start of the tail inside the list.
        EXPECT_EQ(std::vector<std::string>(vsLines.end() - static_cast<long>(krCase.m_vsLines.size()), vsLines.end()),
                  krCase.m_vsLines);
        EXPECT_FALSE(std::filesystem::exists(xFolder.Path("cardbitmapcache.bin"))) << krCase.m_pkText;
    }
}

TEST(CardBitmapMgr, DefinitionsBeforeAnErrorStay)
{
    CCardFolder xFolder;
    MakeDefPictures(xFolder);
    xFolder.WriteText("All_def.txt", "file sheet.tga\nsource a 0 0 0 8 8 0 0\nfile photo.jpg\n"
                                     "source p 1 0 0 16 8 2 3\nbogus line\nsource c 0 0 0 8 8 0 0\n");
    tltest::CLogCapture xLog;
    EXPECT_FALSE(xFolder.Mgr().LoadBlendSourcesFromDefFile(YStr("All_def.txt")));
    EXPECT_TRUE(xFolder.Mgr().BlendSourceExists(YStr("a")));
    EXPECT_TRUE(xFolder.Mgr().BlendSourceExists(YStr("p")));
    EXPECT_FALSE(xFolder.Mgr().BlendSourceExists(YStr("c")));
    // The pictures are dropped at the end of the pass.
    EXPECT_EQ(xFolder.Mgr().NumSourcePics(), 0);
    const cln::SCardTables& krTables = xFolder.Mgr().GetTables();
    const cln::CBlendSource& krPhoto = krTables.m_vxSources[static_cast<size_t>(krTables.FindSource(YStr("p")))];
    EXPECT_EQ(krPhoto.OffsetAt(1).x, 2);
    EXPECT_EQ(krPhoto.OffsetAt(1).y, 3);
    EXPECT_EQ(krTables.CutOutOf(krPhoto, 1)->GetWidth(), 16);
    // A JPEG has no alpha: its pixels are opaque, not invisible.
    EXPECT_EQ(cardtest::Pixel(*krTables.CutOutOf(krPhoto, 1), 3, 3) >> 24, 0xFFu);
}

TEST(CardBitmapMgr, MissingDefinitionFileIsFalseWithoutAMessage)
{
    CCardFolder xFolder;
    tltest::CLogCapture xLog;
    EXPECT_FALSE(xFolder.Mgr().LoadBlendSourcesFromDefFile(YStr("All_def.txt")));
    EXPECT_TRUE(CardLines().empty());
}

TEST(CardBitmapMgr, DefineChecksLevelNameAndPicture)
{
    CCardFolder xFolder;
    MakeDefPictures(xFolder);
    CCardBitmapMgr& rxMgr = xFolder.Mgr();
    rxMgr.AllocBlendSource(YStr("a"));
    tltest::CLogCapture xLog;
    // Levels run from -1 to 34, so 35 is the first one refused, and the two calls after it take
    // both ends of the range.
    EXPECT_FALSE(rxMgr.DefineBlendSource(YStr("a"), 35, YStr("sheet.tga"), YRct(0, 0, 8, 8), YPnt()));
    EXPECT_TRUE(rxMgr.DefineBlendSource(YStr("a"), -1, YStr("sheet.tga"), YRct(0, 0, 8, 8), YPnt()));
    EXPECT_TRUE(rxMgr.DefineBlendSource(YStr("a"), 34, YStr("sheet.tga"), YRct(0, 0, 8, 8), YPnt()));
    EXPECT_FALSE(rxMgr.DefineBlendSource(YStr("zz"), 0, YStr("sheet.tga"), YRct(0, 0, 8, 8), YPnt()));
    // YRct holds edges, not a size: a right edge of 65 is one past the 64 columns of the sheet,
    // and (8,0,4,8) has its right edge left of its left one. Both give the same message.
    EXPECT_FALSE(rxMgr.DefineBlendSource(YStr("a"), 0, YStr("sheet.tga"), YRct(0, 0, 65, 8), YPnt()));
    EXPECT_FALSE(rxMgr.DefineBlendSource(YStr("a"), 0, YStr("sheet.tga"), YRct(8, 0, 4, 8), YPnt()));
    EXPECT_EQ(CardLines(), (std::vector<std::string>{
                               "Invalid level: 35",
                               "BlendSource zz was not found.",
                               "source rect (0,0,65,8) exceeds image dimensions of sheet.tga.",
                               "source rect (8,0,4,8) exceeds image dimensions of sheet.tga.",
                           }));
    const cln::CBlendSource& krSource = rxMgr.GetTables().m_vxSources[0];
    EXPECT_EQ(krSource.m_iFirstLevel, -1);
    // The levels span from the lowest to the highest one defined: 34 - (-1) + 1 = 36, although
    // just two of them have a cut-out.
    EXPECT_EQ(krSource.NumLevels(), 36);
}

TEST(CardBitmapMgr, CutOutsAreSharedByKeyAndLevelsGrowBothWays)
{
    CCardFolder xFolder;
    MakeDefPictures(xFolder);
    CCardBitmapMgr& rxMgr = xFolder.Mgr();
    rxMgr.AllocBlendSource(YStr("a"));
    rxMgr.AllocBlendSource(YStr("b"));
    // Makes cut-out 0. Its key is built from the picture name, the four edges and the offset,
    // while source and level are no part of it.
    ASSERT_TRUE(rxMgr.DefineBlendSource(YStr("a"), 5, YStr("sheet.tga"), YRct(2, 3, 12, 9), YPnt(1, 1)));
    // The picture is found despite the other case of its name, but the key differs, so the same
    // pixels are stored again as cut-out 1.
    ASSERT_TRUE(rxMgr.DefineBlendSource(YStr("b"), 5, YStr("SHEET.TGA"), YRct(2, 3, 12, 9), YPnt(1, 1)));
    EXPECT_EQ(rxMgr.GetTables().m_vxCutOuts.size(), 2u) << "the key holds the name as given";
    // Now the key equals that of source a, so b moves to cut-out 0 and the table does not grow.
    // Cut-out 1 keeps its place.
    ASSERT_TRUE(rxMgr.DefineBlendSource(YStr("b"), 5, YStr("sheet.tga"), YRct(2, 3, 12, 9), YPnt(1, 1)));
    EXPECT_EQ(rxMgr.GetTables().m_vxCutOuts.size(), 2u);
    // A different offset alone makes a new key, which gives cut-out 2.
    ASSERT_TRUE(rxMgr.DefineBlendSource(YStr("b"), 2, YStr("sheet.tga"), YRct(2, 3, 12, 9), YPnt(0, 1)));
    EXPECT_EQ(rxMgr.GetTables().m_vxCutOuts.size(), 3u);
    ASSERT_TRUE(rxMgr.DefineBlendSource(YStr("a"), 2, YStr("sheet.tga"), YRct(0, 0, 4, 20), YPnt()));
    const cln::SCardTables& krTables = rxMgr.GetTables();
    const cln::CBlendSource& krA = krTables.m_vxSources[0];
    EXPECT_EQ(krA.m_iFirstLevel, 2);
    // Level 2 lies below the first level 5, so the list grows at the front: entries for levels 2,
    // 3, 4 and 5, with -1 where a level has no cut-out. The new one is number 3, the old one at
    // level 5 still number 0.
    EXPECT_EQ(krA.m_viCutOuts, (std::vector<int32_t>{3, -1, -1, 0}));
    // A level size is the largest width and the largest height among its cut-outs, each taken
    // separately. Level 5 has 12 - 2 = 10, without the offset of 1. Level 2 takes its width 10
    // from b and its height 20 from a.
    EXPECT_EQ(krTables.m_axLevelSizes[5].x, 10);
    EXPECT_EQ(krTables.m_axLevelSizes[2].x, 10);
    EXPECT_EQ(krTables.m_axLevelSizes[2].y, 20);
    // The cut-out holds the picture's rectangle.
    EXPECT_EQ(cardtest::Pixel(krTables.m_vxCutOuts[0], 0, 0), static_cast<uint32_t>(8 << 24 | 12 << 16 | 0x3060));
}

TEST(CardBitmapMgr, FailedPictureIsNotRetried)
{
    CCardFolder xFolder;
    CCardBitmapMgr& rxMgr = xFolder.Mgr();
    rxMgr.AllocBlendSource(YStr("a"));
    tltest::CLogCapture xLog;
    // Logs two lines: the failed load and the picture that was not found.
    EXPECT_FALSE(rxMgr.DefineBlendSource(YStr("a"), 0, YStr("late.tga"), YRct(0, 0, 1, 1), YPnt()));
    xFolder.SaveTGA("late.tga", MakeImage(4, 4, [](int32_t, int32_t) { return 0xFFFFFFFFu; }));
    // The file exists by now, but the failure is remembered under the name without regard to case.
    // So there is no second "Can't load" line, just the "not found" one with the name as given
    // here.
    EXPECT_FALSE(rxMgr.DefineBlendSource(YStr("a"), 0, YStr("LATE.tga"), YRct(0, 0, 1, 1), YPnt()));
    const std::vector<std::string> vsLines = CardLines();
    ASSERT_EQ(vsLines.size(), 3u);
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(vsLines[0].rfind("Can't load ", 0), 0u);
    EXPECT_EQ(vsLines[1], "SourcePic late.tga not found.");
    EXPECT_EQ(vsLines[2], "SourcePic LATE.tga not found.");
}

TEST(CardBitmapMgr, FreeingTheFirstSourceKeepsTheOthersReachable)
{
    CCardFolder xFolder;
    ASSERT_TRUE(xFolder.Define("first", 0, 4, 4, 0xFF0000FFu));
    ASSERT_TRUE(xFolder.Define("second", 0, 4, 4, 0xFF00FF00u));
    ASSERT_TRUE(xFolder.Define("third", 0, 4, 4, 0xFFFF0000u));
    CCardBitmapMgr& rxMgr = xFolder.Mgr();
    rxMgr.FreeBlendSource(YStr("first"));
    // An unknown name must leave the table as it is.
    rxMgr.FreeBlendSource(YStr("unknown"));
    EXPECT_FALSE(rxMgr.BlendSourceExists(YStr("first")));
    const cln::SCardTables& krTables = rxMgr.GetTables();
    // The index found by name has to lead to the source with that name. If the removal moved
    // sources without correcting the lookup, the two would no longer agree.
    for (const char* pkName : {"second", "third"}) {
        const int32_t iIndex = krTables.FindSource(YStr(pkName));
        ASSERT_GE(iIndex, 0) << pkName;
        EXPECT_STREQ(krTables.m_vxSources[static_cast<size_t>(iIndex)].m_sName.c_str(), pkName);
    }
    // Composing goes through the lookup as well. A layer weighs colour by 255/256, so red 255
    // becomes 254 = 0xFE.
    EXPECT_EQ(cardtest::Pixel(xFolder.Canvas("0, layer third"), 1, 1), 0xFFFE0000u);
}

TEST(CardBitmapMgr, UnchangedDefinitionFileReadsTheCache)
{
    CCardFolder xFolder;
    MakeDefPictures(xFolder);
    xFolder.WriteText("All_def.txt", "file sheet.tga\nsource a 0 0 0 8 8 0 0\n");
    ASSERT_TRUE(xFolder.Mgr().LoadBlendSourcesFromDefFile(YStr("All_def.txt")));
    // There was no cache yet, so the first load reads the text and then writes the file checked
    // next.
    EXPECT_FALSE(xFolder.Mgr().LastLoadUsedCache());
    ASSERT_TRUE(std::filesystem::exists(xFolder.Path("cardbitmapcache.bin")));
    // Without the picture only the cache can give the source.
    std::filesystem::remove(xFolder.Path("sheet.tga"));
    // A new manager starts with empty tables, so what it knows after the load must come from disk.
    CCardBitmapMgr xSecond;
    xSecond.SetBasePath(xFolder.Mgr().GetBasePath());
    // Path("x") serves just to get at the folder; no file x is needed. The slash is put back
    // because parent_path drops it.
    xSecond.SetCacheFolder(YStr((std::filesystem::path(xFolder.Path("x")).parent_path().string() + "/").c_str()));
    tltest::CLogCapture xLog;
    ASSERT_TRUE(xSecond.LoadBlendSourcesFromDefFile(YStr("All_def.txt")));
    EXPECT_TRUE(xSecond.LastLoadUsedCache());
    EXPECT_TRUE(CardLines().empty());
    EXPECT_TRUE(xSecond.BlendSourceExists(YStr("a")));
    // Position (7, 7) has alpha and red 7 x 4 = 28, so the pixels came through the cache
    // unchanged.
    EXPECT_EQ(cardtest::Pixel(xSecond.GetTables().m_vxCutOuts[0], 7, 7),
              static_cast<uint32_t>(28 << 24 | 28 << 16 | 0x3060));
    EXPECT_EQ(xSecond.GetTables().m_axLevelSizes[0].x, 8);

    // A new write time reads the text again (and misses the picture).
    const auto xPath = std::filesystem::path(xFolder.Path("All_def.txt"));
    // The text itself stays the same; the changed time alone must make the cache stale.
    std::filesystem::last_write_time(xPath, std::filesystem::last_write_time(xPath) + std::chrono::seconds(5));
    CCardBitmapMgr xThird;
    xThird.SetBasePath(xFolder.Mgr().GetBasePath());
    xThird.SetCacheFolder(YStr((xPath.parent_path().string() + "/").c_str()));
    // Failure is the proof here: the text was read again, and its picture has been removed.
    EXPECT_FALSE(xThird.LoadBlendSourcesFromDefFile(YStr("All_def.txt")));
    EXPECT_FALSE(xThird.LastLoadUsedCache());
}
