// The map list over a folder of level files written by the tests: fields,
// the cache and when it is rebuilt, look-ups and sorts.
#include "ClnMapInfoTestSupport.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

using namespace clntest;

namespace {

// Each test runs on its own temporary directory, with levels under "maps" and the cache under
// "temp", so no cache file is carried from one test to the next. The level opener is a static
// setting of CLevelInfo, shared by the whole process, so the fixture swaps it in SetUp and puts it
// back in TearDown.
class MapListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The call hands back the opener it replaces. Without keeping that pointer, TearDown could
        // not restore it and later tests in the process would read through the counting opener.
        m_pfOld = ZEM::CLevelInfo::SetFileOpener(&MapOpenCounter::Open);
        std::filesystem::create_directories(m_xDir / "maps");
        std::filesystem::create_directories(m_xDir / "temp");
        // MapFolderFiles walks this folder and not the one passed to Fill, so it has to be the
        // same directory that List names.
        m_xFiles.m_xFolder = m_xDir / "maps";
        MapOpenCounter::Count() = 0;
    }
    void TearDown() override { ZEM::CLevelInfo::SetFileOpener(m_pfOld); }

    void AddLevel(const std::string& p_krName, int32_t p_iPicSize = 4)
    {
        MapWriteFile(m_xDir / "maps" / (p_krName + ".zuz"), MapLevelFile(p_krName, p_iPicSize));
    }
    // Gives the path with forward slashes, the same text that MapFolderFiles lists. The write
    // times a test sets are looked up by this exact string, so a path spelled differently would
    // leave the override without effect.
    std::string LevelPath(const std::string& p_krName) const
    {
        return (m_xDir / "maps" / (p_krName + ".zuz")).generic_string();
    }
    // Lists the folder and tells how many level files were opened.
    int32_t List(cln::CMapInfoList& po_rxList, int32_t p_iWidth = 2, int32_t p_iHeight = 2)
    {
        // Reset before Fill, so the result counts the openings of this one listing: 0 means that
        // the cache was accepted, and any other number that levels were read again.
        MapOpenCounter::Count() = 0;
        po_rxList.Fill(m_xFiles, (m_xDir / "maps").generic_string().c_str(), p_iWidth, p_iHeight);
        return MapOpenCounter::Count();
    }

    // Declared before m_xFiles, whose initialiser already uses this directory.
    tltest::CTempDir m_xDir{"clnmaplist"};
    MapFolderFiles m_xFiles{m_xDir / "temp"};
    ZEM::CLevelInfo::FileOpenFunc m_pfOld = nullptr;
};

TEST_F(MapListTest, FieldsComeFromBaseAndThePreviewIsScaledTo32Bits)
{
    AddLevel("Fjord", 4);
    // The picture is written as 4 x 4 with 24 bits. Asking for 2 x 3 gives a preview with
    // different factors for width and height, and four bytes per pixel instead of three.
    cln::CMapInfoList xList;
    EXPECT_EQ(List(xList, 2, 3), 1);
    ASSERT_EQ(xList.NumEntries(), 1);
    cln::CMapInfo* pxInfo = xList.GetMapInfo(0);
    EXPECT_EQ(pxInfo->GetFile(), LevelPath("Fjord").c_str());
    EXPECT_EQ(pxInfo->GetMapName(), "Fjord");
    EXPECT_EQ(pxInfo->GetMapType(), "Multi");
    EXPECT_EQ(pxInfo->GetDescription(), "About Fjord");
    EXPECT_EQ(pxInfo->GetGameType(), "Deathmatch");
    EXPECT_EQ(pxInfo->GetMaxPlayers(), 6);
    EXPECT_DOUBLE_EQ(pxInfo->GetPlayedTime(), 12.5);
    EXPECT_NE(pxInfo->GetLastWriteTime(), 0u);
    EXPECT_EQ(pxInfo->GetPreviewBitmap().GetWidth(), 2);
    EXPECT_EQ(pxInfo->GetPreviewBitmap().GetHeight(), 3);
    EXPECT_EQ(pxInfo->GetPreviewBitmap().GetBytesPerPixel(), 4u);

    // Zero asks for the picture's own size.
    cln::CMapInfoList xOwnSize;
    List(xOwnSize, 0, 0);
    EXPECT_EQ(xOwnSize.GetMapInfo(0)->GetPreviewBitmap().GetWidth(), 4);
}

TEST_F(MapListTest, SecondListingReadsTheCacheWithoutOpeningALevel)
{
    AddLevel("Alpha");
    AddLevel("Beta");
    // Two separate list objects are used, so the second can take nothing from the memory of the
    // first; what they share is the cache file on disk.
    cln::CMapInfoList xFirst;
    EXPECT_EQ(List(xFirst), 2);
    cln::CMapInfoList xSecond;
    EXPECT_EQ(List(xSecond), 0);
    ASSERT_EQ(xSecond.NumEntries(), 2);
    // Index 1 is Beta because the file listing is sorted by path, which puts Alpha at index 0.
    EXPECT_EQ(xSecond.GetMapInfo(1)->GetMapName(), "Beta");
    EXPECT_EQ(xSecond.GetMapInfo(1)->GetPreviewBitmap().GetWidth(), 2);
    // The cached record carries no map type; the level information does.
    EXPECT_TRUE(xSecond.GetMapInfo(1)->GetMapType().IsEmpty());
    EXPECT_EQ(xSecond.GetMapInfo(1)->GetLevelInfo().GetGenericData().GetValueS("Base/MapType", YStr()), "Multi");
    EXPECT_TRUE(std::filesystem::exists(m_xDir / "temp" / m_xFiles.m_sCacheName));
}

TEST_F(MapListTest, NewPreviewSizeTouchedFileOrNewFileRebuild)
{
    AddLevel("Alpha");
    AddLevel("Beta");
    cln::CMapInfoList xList;
    // The first listing writes a cache for 2 x 2 previews. Asking for 3 x 3 does not fit it, so
    // both levels are opened again, and the repeat with 3 x 3 then opens none.
    EXPECT_EQ(List(xList), 2);
    EXPECT_EQ(List(xList, 3, 3), 2);
    EXPECT_EQ(List(xList, 3, 3), 0);
    // The override changes the reported time without touching the file. One differing time
    // discards the whole cache: Beta is opened again too, hence 2 and not 1.
    m_xFiles.m_xTimes[LevelPath("Alpha")] = 77;
    EXPECT_EQ(List(xList, 3, 3), 2);
    EXPECT_EQ(List(xList, 3, 3), 0);
    // A third file makes the cached set differ from the folder. Again the result is a full
    // rebuild, 3 openings, and not just the one for Gamma.
    AddLevel("Gamma");
    EXPECT_EQ(List(xList, 3, 3), 3);
    EXPECT_EQ(xList.NumEntries(), 3);
}

TEST_F(MapListTest, UnreadableLevelIsLeftOutAndEveryListingRebuilds)
{
    AddLevel("Alpha");
    AddLevel("Beta");
    // Three bytes do not make a level file. The opener still counts the attempt, so a listing
    // shows 3 openings but 2 entries.
    MapWriteFile(m_xDir / "maps" / "Broken.zuz", MapBytes{1, 2, 3});
    cln::CMapInfoList xList;
    EXPECT_EQ(List(xList), 3);
    EXPECT_EQ(xList.NumEntries(), 2);
    // The broken file has no entry in the list, so the cache cannot account for the three files in
    // the folder and the second listing opens them all again.
    EXPECT_EQ(List(xList), 3);
    EXPECT_EQ(xList.NumEntries(), 2);
}

TEST_F(MapListTest, FileWithoutWriteTimeNeverValidates)
{
    AddLevel("Alpha");
    // Zero is also what GetWriteTime returns when the file system gives no time. Two zeros are
    // therefore not taken as a match, and the level is opened on both listings although nothing
    // changed.
    m_xFiles.m_xTimes[LevelPath("Alpha")] = 0;
    cln::CMapInfoList xList;
    EXPECT_EQ(List(xList), 1);
    EXPECT_EQ(List(xList), 1);
}

TEST_F(MapListTest, CacheThatCannotBeWrittenStillGivesTheList)
{
    AddLevel("Alpha");
    // This folder does not exist, so the cache file cannot be created. The list must still be
    // filled from the levels themselves.
    m_xFiles.m_xTemp = m_xDir / "no" / "such" / "folder";
    cln::CMapInfoList xList;
    EXPECT_EQ(List(xList), 1);
    EXPECT_EQ(xList.NumEntries(), 1);
}

TEST(MapListName, CacheNameIsNormalisedCutAndChecksummed)
{
    // The two spellings differ in their separators and in the trailing one, and must still lead to
    // the same cache file.
    const YStr sBack = cln::CMapInfoList::CacheName("C:\\Maps\\Multi\\");
    EXPECT_EQ(sBack, cln::CMapInfoList::CacheName("C:/Maps/Multi"));
    // The colon and the slashes each become an underscore: "C:/Maps/Multi" has 13 characters and
    // stays 13 long.
    EXPECT_EQ(std::string(sBack.c_str()).substr(0, 13), "C__Maps_Multi");
    const std::string sLong = cln::CMapInfoList::CacheName("D:/Games/Some Long Folder/Of Maps/x").c_str();
    // 30 characters, 8 hex digits, the suffix.
    EXPECT_EQ(sLong.size(), 30u + 8u + 11u);
    EXPECT_EQ(sLong.substr(0, 30), "D__Games_Some_Long_Folder_Of_M");
    EXPECT_EQ(sLong.substr(38), "_mapilc.bin");
    // The two paths differ in their last character, which lies behind the cut at 30. The readable
    // parts are therefore equal and the hex digits have to tell the names apart.
    EXPECT_NE(cln::CMapInfoList::CacheName("D:/Games/Some Long Folder/Of Maps/y").c_str(), sLong);
}

// Adds three levels whose write times are chosen around the 32-bit and the sign boundary, and
// lists them once for the look-up and sort tests.
class MapLookupTest : public MapListTest
{
protected:
    void SetUp() override
    {
        MapListTest::SetUp();
        AddLevel("bravo");
        AddLevel("Alpha");
        AddLevel("charlie");
        // Alpha is one tick newer than bravo: 4294967296 against 4294967295. A comparison of the
        // low 32 bits would see 0 against 0xFFFFFFFF and turn the two round.
        m_xFiles.m_xTimes[LevelPath("Alpha")] = 0x100000000ull;
        m_xFiles.m_xTimes[LevelPath("bravo")] = 0xFFFFFFFFull;
        // Negative as a signed 64-bit time: the oldest.
        m_xFiles.m_xTimes[LevelPath("charlie")] = 0xFFFFFFFF00000000ull;
        // Listed after the times are set, because Fill takes them over into the entries.
        List(m_xList);
    }
    // Joins the map names in list order with a space after each one, so the expected strings end
    // in a space as well.
    std::string Order() const
    {
        std::string sOrder;
        for (int32_t i = 0; i < m_xList.NumEntries(); ++i) {
            sOrder += m_xList.GetMapInfo(i)->GetMapName().c_str();
            sOrder += ' ';
        }
        return sOrder;
    }
    cln::CMapInfoList m_xList;
};

TEST_F(MapLookupTest, FindByFilePartIndexAndCheckSumme)
{
    ASSERT_NE(m_xList.GetMapInfo(YStr("bravo.zuz")), nullptr);
    EXPECT_EQ(m_xList.GetMapInfo(YStr("bravo.zuz"))->GetMapName(), "bravo");
    // The look-up takes the bare file name in its exact case. Another case, or a name with a
    // folder in front, finds nothing.
    EXPECT_EQ(m_xList.GetMapInfo(YStr("Bravo.zuz")), nullptr);
    EXPECT_EQ(m_xList.GetMapInfo(YStr("maps/bravo.zuz")), nullptr);
    EXPECT_EQ(m_xList.GetMapInfo(-1), nullptr);
    EXPECT_EQ(m_xList.GetMapInfo(3), nullptr);
    // The sum is taken from the entry itself, so the test needs no fixed value that would change
    // with the level format.
    const YStr sSum = m_xList.GetMapInfo(YStr("charlie.zuz"))->GetLevelInfo().GetLevelCheckSumme();
    ASSERT_FALSE(sSum.IsEmpty());
    EXPECT_EQ(m_xList.GetMapInfo_CheckSumme(sSum)->GetMapName(), "charlie");
    EXPECT_EQ(m_xList.GetMapInfo_CheckSumme("none"), nullptr);
}

TEST_F(MapLookupTest, SortsByFileIgnoringCaseAndBySignedTimeBothWays)
{
    m_xList.SortByFile(true);
    EXPECT_EQ(Order(), "Alpha bravo charlie ");
    m_xList.SortByFile(false);
    EXPECT_EQ(Order(), "charlie bravo Alpha ");
    // Charlie's time is -4294967296 when read as signed, so it comes first, then bravo, then
    // Alpha. Read as unsigned it would come last.
    m_xList.SortByLastWriteTime(true);
    EXPECT_EQ(Order(), "charlie bravo Alpha ");
    m_xList.SortByLastWriteTime(false);
    EXPECT_EQ(Order(), "Alpha bravo charlie ");
}

// Loads 200 entries that are already in order, then sorts them in both directions. Sorted input
// and long runs of equal keys are the classic cases in which a simple quicksort recurses once per
// entry.
TEST(MapListSort, LongSortedAndEqualRunsSortWithoutDeepRecursion)
{
    cln::CMapInfoList xList;
    // Built through the cache form: equal times and an ascending run.
    CMemChannel xMem;
    xMem.SetData(0, nullptr);
    YArc xArc;
    xArc.OpenWrite(&xMem);
    xArc.SetVersion(cln::CMapInfoList::kiArcVersion);
    // The last number matches the 200 records written by the loop below; the two have to be
    // changed together.
    int32_t iHead[4] = {5, 0, 0, 200};
    for (int32_t& riValue : iHead) {
        DoYArc(xArc, riValue);
    }
    for (int32_t i = 0; i < 200; ++i) {
        cln::CMapInfo xInfo;
        // Padding with zeros makes text order equal number order: "m00009" sorts before "m00010".
        xInfo.m_sFile = YStr::Create("m%05d", i);
        // Entries 0 to 99 share the time 5, and entries 100 to 199 have their own index as time.
        // The highest time, 199, thus occurs once and must end up at the last index.
        xInfo.m_iLastWriteTime = static_cast<uint64_t>(i < 100 ? 5 : i);
        xInfo.DoYArc(xArc);
    }
    xArc.Close();
    // Reading begins at the channel's current position, so it has to go back to the start after
    // writing.
    xMem.Seek(0);
    ASSERT_TRUE(xArc.OpenRead(&xMem));
    ASSERT_TRUE(xList.DoYArc(xArc));
    xList.SortByFile(true);
    xList.SortByFile(false);
    EXPECT_EQ(xList.GetMapInfo(0)->GetFile(), "m00199");
    xList.SortByLastWriteTime(true);
    EXPECT_EQ(xList.GetMapInfo(199)->GetLastWriteTime(), 199u);
}

}  // namespace
