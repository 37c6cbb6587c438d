/*
 * Pins down the byte form of CGameBase and how its reader copes with damaged records. DoYArc
 * passes through level info, category names and keys, settings, a flag byte and, if that is set,
 * the filters, in this order. The helpers run it over a byte stream or build the same bytes by
 * hand, so a change in the layout has to be matched in both. Filter names are looked up in the
 * tech tree, which is why the fixture loads one before a test body runs.
 */
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "yem/yArc.h"
#include "zemCmdStreams.h"
#include "zem/zemGameBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ZEM::CGameBase;

namespace {

using CBytes = std::vector<uint8_t>;

// The tests address these filters as "/Filters/A" and "/Filters/B", so renaming a node here breaks
// their lookups.
const char* const kpkGameBaseFilters = "Root {\n"
                                       " StartTT { U { X = 1 } }\n"
                                       " Filters {\n"
                                       "  A { priority = 0 Modificators { m { op = add path = U/X value = 1 } } }\n"
                                       "  B { priority = 0 Modificators { m { op = add path = U/Y value = 1 } } }\n"
                                       " }\n"
                                       "}\n";

// Sets no version, as DoYArc chooses it itself. The archive must still be open afterwards, since a
// closed one is how a failure shows.
CBytes GameBaseWrite(CGameBase& p_rxGame)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    p_rxGame.DoYArc(xArc);
    EXPECT_TRUE(xArc.IsOpen());
    return xStream.m_viBytes;
}

// Reads the bytes; true when the archive is still open afterwards.
bool GameBaseRead(CGameBase& po_rxGame, const CBytes& p_krBytes, int32_t* po_piVersion = nullptr)
{
    tltest::ByteStream xStream(p_krBytes);
    YArc xArc;
    xArc.OpenRead(&xStream);
    // A version from 0x50000 on would drop the 8-byte field of each setting. DoYArc has to put its
    // own version in place of this one, or the records would be read out of step.
    xArc.SetVersion(0x70000);
    po_rxGame.DoYArc(xArc);
    if (po_piVersion != nullptr) {
        *po_piVersion = xArc.GetVersion();
    }
    return xArc.IsOpen();
}

void AppendInt(CBytes& po_rviBytes, int32_t p_iValue)
{
    uint8_t viRaw[4];
    std::memcpy(viRaw, &p_iValue, 4);
    po_rviBytes.insert(po_rviBytes.end(), viRaw, viRaw + 4);
}

// The length counts the terminator: "A" becomes 2, 0, 0, 0, 'A', 0 and an empty text 1, 0, 0, 0,
// 0.
void AppendStr(CBytes& po_rviBytes, const char* p_pkText)
{
    AppendInt(po_rviBytes, static_cast<int32_t>(std::strlen(p_pkText)) + 1);
    po_rviBytes.insert(po_rviBytes.end(), p_pkText, p_pkText + std::strlen(p_pkText) + 1);
}

// The level info's own form: the part this routine only passes through.
CBytes LevelInfoBytes(ZEM::CLevelInfo& p_rxLevel)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    p_rxLevel.Serialize(xArc, false);
    return xStream.m_viBytes;
}

std::vector<std::string> ActiveFilters(CGameBase& p_rxGame)
{
    std::vector<std::string> vsNames;
    for (int32_t i = 0; i < p_rxGame.GetFilters().NumEntries(); ++i) {
        vsNames.push_back(p_rxGame.GetFilters().GetFilter(i).c_str());
    }
    return vsNames;
}

// Gives each test its own folder and tech tree. The tree manager is a global instance, so TearDown
// destroys it to keep one test's filters out of the next. The folder is a member and thus exists
// before SetUp and until after TearDown.
class GameBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_xDir.Write("filters.ttree", kpkGameBaseFilters));
        ASSERT_EQ(1, Vesk::CTechTreeMgr::Get().Load(m_xDir.Path().generic_string().c_str()));
    }
    void TearDown() override { Vesk::CTechTreeMgr::Destroy(); }

    // A small record: one category name, one key with one item, one setting.
    static void FillSmall(CGameBase& po_rxGame)
    {
        po_rxGame.GetCategories().SetCategoryName(0, "A");
        ZEM::CCategoryKeyMgr::CKey& rxKey = po_rxGame.GetCategories().AddKey(7);
        ZEM::CCategoryKeyMgr::CItem& rxItem = rxKey.m_axItems[rxKey.m_axItems.NewEntry()];
        rxItem.m_sCategory = "c";
        rxItem.m_sName = "n";
        rxItem.m_iValue1 = 1;
        rxItem.m_iValue2 = 2;
        po_rxGame.SetValue("k", "v");
    }

    tltest::CTempDir m_xDir{"zem_gamebase_"};
};

TEST_F(GameBaseTest, SmallRecordGoldenBytes)
{
    CGameBase xGame;
    FillSmall(xGame);
    xGame.SetHasFilters(true);
    xGame.GetFilters().EnableFilter("/Filters/B");

    // Level info comes from its own serializer, so only the parts behind it are pinned byte by
    // byte.
    CBytes viExpected = LevelInfoBytes(xGame.GetLevelInfo());
    AppendStr(viExpected, "A");
    // All kiNumCategories names are written without a count, unused ones as empty texts.
    for (int32_t i = 1; i < ZEM::CCategoryKeyMgr::kiNumCategories; ++i) {
        AppendStr(viExpected, "");
    }
    AppendInt(viExpected, 1);  // keys
    AppendInt(viExpected, 7);
    AppendInt(viExpected, 1);  // items
    AppendStr(viExpected, "c");
    AppendStr(viExpected, "n");
    AppendInt(viExpected, 1);
    AppendInt(viExpected, 2);
    AppendInt(viExpected, 1);  // settings, each with the 8-byte field of versions below 0x50000
    viExpected.insert(viExpected.end(), 8, 0);
    AppendStr(viExpected, "k");
    AppendStr(viExpected, "v");
    // The flag byte, followed by the filter count and the names.
    viExpected.push_back(1);
    AppendInt(viExpected, 1);
    AppendStr(viExpected, "/Filters/B");
    EXPECT_EQ(GameBaseWrite(xGame), viExpected);
}

TEST_F(GameBaseTest, FlagDecidesWhetherFiltersFollow)
{
    CGameBase xWriter;
    FillSmall(xWriter);
    const CBytes viOff = GameBaseWrite(xWriter);
    ASSERT_FALSE(viOff.empty());
    // With filters off the record ends in the flag byte, and no count follows.
    EXPECT_EQ(viOff.back(), 0);

    // Reading a record without filters keeps the reader's own.
    CGameBase xReader;
    xReader.GetFilters().EnableFilter("/Filters/A");
    xReader.SetHasFilters(true);
    EXPECT_TRUE(GameBaseRead(xReader, viOff));
    EXPECT_FALSE(xReader.HasFilters());
    EXPECT_EQ(ActiveFilters(xReader), (std::vector<std::string>{"/Filters/A"}));
    EXPECT_EQ(xReader.GetSettings().GetValue("k"), "v");
    EXPECT_EQ(xReader.GetCategories().GetKey(0).m_axItems[0].m_iValue2, 2);

    xWriter.SetHasFilters(true);
    const CBytes viOn = GameBaseWrite(xWriter);
    // Switching the flag on without enabling a filter adds just a 4-byte count of zero, so the
    // tail is the flag 1 and four zero bytes.
    ASSERT_EQ(viOn.size(), viOff.size() + 4);
    EXPECT_EQ(CBytes(viOn.end() - 5, viOn.end()), (CBytes{1, 0, 0, 0, 0}));

    xWriter.GetFilters().EnableFilter("/Filters/B");
    EXPECT_TRUE(GameBaseRead(xReader, GameBaseWrite(xWriter)));
    EXPECT_TRUE(xReader.HasFilters());
    // Filters from a record are added to those already active; "/Filters/A" survives from before.
    EXPECT_EQ(ActiveFilters(xReader), (std::vector<std::string>{"/Filters/A", "/Filters/B"}));
}

TEST_F(GameBaseTest, VersionIsMinusOneAndWritesRepeatWithTheMeasuredSize)
{
    CGameBase xGame;
    FillSmall(xGame);
    xGame.SetHasFilters(true);
    xGame.GetFilters().EnableFilter("/Filters/A");

    ZEM::CMsgSizeCounter xCounter;
    YArc xArc;
    xArc.OpenWrite(&xCounter);
    // Set only to show that DoYArc overwrites it with -1.
    xArc.SetVersion(0x60000);
    xGame.DoYArc(xArc);
    EXPECT_EQ(xArc.GetVersion(), -1);

    const CBytes viFirst = GameBaseWrite(xGame);
    // A second write with equal bytes shows that writing does not alter the game. The counting
    // stream must reach the same size, so it can measure a record beforehand.
    EXPECT_EQ(GameBaseWrite(xGame), viFirst);
    EXPECT_EQ(xCounter.GetByteCount(), viFirst.size());

    CGameBase xReader;
    int32_t iVersion = 0;
    EXPECT_TRUE(GameBaseRead(xReader, viFirst, &iVersion));
    EXPECT_EQ(iVersion, -1);
    EXPECT_EQ(GameBaseWrite(xReader), viFirst);
}

TEST_F(GameBaseTest, UnknownFilterNameIsLoggedAndSkipped)
{
    CGameBase xWriter;
    xWriter.SetHasFilters(true);
    CBytes viBytes = GameBaseWrite(xWriter);
    // Cuts off the zero filter count at the end and keeps the flag byte, so that a hand-made list
    // of two names can follow.
    viBytes.resize(viBytes.size() - 4);
    AppendInt(viBytes, 2);
    AppendStr(viBytes, "/Filters/Nope");
    AppendStr(viBytes, "/Filters/B");

    tltest::CLogCapture xLog;
    CGameBase xReader;
    // An unknown name is no read error: the archive stays open and the name behind it is still
    // taken.
    EXPECT_TRUE(GameBaseRead(xReader, viBytes));
    EXPECT_TRUE(tltest::CLogCapture::Has("no filter (/Filters/Nope) present"));
    EXPECT_EQ(ActiveFilters(xReader), (std::vector<std::string>{"/Filters/B"}));
}

TEST_F(GameBaseTest, CutFormsLeaveLaterMembersAndCloseTheArchive)
{
    CGameBase xWriter;
    FillSmall(xWriter);
    xWriter.SetHasFilters(true);
    xWriter.GetFilters().EnableFilter("/Filters/B");
    const CBytes viWhole = GameBaseWrite(xWriter);

    // Cuts the record at each length short of the whole, so the end of data falls into every
    // member once.
    for (size_t iCut = 0; iCut < viWhole.size(); ++iCut) {
        CGameBase xReader;
        xReader.SetValue("old", "1");
        xReader.GetCategories().SetCategoryName(3, "old");
        xReader.GetFilters().EnableFilter("/Filters/A");
        ASSERT_FALSE(GameBaseRead(xReader, CBytes(viWhole.begin(), viWhole.begin() + iCut))) << iCut;
        // Each member is either the old or the whole new one.
        const bool bNewCategories = xReader.GetCategories().GetCategoryName(0) == "A";
        // Slot 3 is empty in the written record, so "old" has to vanish together with the arrival
        // of "A"; a mix would mean a half-applied member.
        EXPECT_EQ(xReader.GetCategories().GetCategoryName(3), bNewCategories ? "" : "old") << iCut;
        const bool bNewSettings = xReader.GetSettings().GetValue("k") == "v";
        EXPECT_EQ(xReader.GetSettings().GetValue("old"), bNewSettings ? "" : "1") << iCut;
        EXPECT_TRUE(bNewCategories || !bNewSettings) << "a later member changed before an earlier one: " << iCut;
        // Holds even for cuts inside the filter list, behind a flag byte of 1: neither flag nor
        // filters take effect until the list is complete.
        EXPECT_EQ(ActiveFilters(xReader), (std::vector<std::string>{"/Filters/A"})) << iCut;
        EXPECT_FALSE(xReader.HasFilters()) << iCut;
    }
}

TEST_F(GameBaseTest, HostileCountsEndWithTheData)
{
    CGameBase xEmpty;
    const CBytes viLevel = LevelInfoBytes(xEmpty.GetLevelInfo());
    CBytes viNames = viLevel;
    for (int32_t i = 0; i < ZEM::CCategoryKeyMgr::kiNumCategories; ++i) {
        AppendStr(viNames, "");
    }
    // Each record announces more entries than it holds, or a negative number, so reading has to
    // stop where the data does and close the archive.
    CBytes viHugeKeys = viNames;
    AppendInt(viHugeKeys, 0x7FFFFFFF);
    CBytes viHugeItems = viNames;
    AppendInt(viHugeItems, 1);
    // Key number 5, whose item count then runs past the end. The key must not remain in the reader
    // either.
    AppendInt(viHugeItems, 5);
    AppendInt(viHugeItems, 0x7FFFFFFF);
    CBytes viNegative = viNames;
    AppendInt(viNegative, -4);
    CBytes viHugeFilters = GameBaseWrite(xEmpty);
    // An empty game ends in the flag byte 0; turning it to 1 makes the reader expect the filter
    // count appended next.
    viHugeFilters.back() = 1;
    AppendInt(viHugeFilters, 0x7FFFFFFF);
    AppendStr(viHugeFilters, "/Filters/A");

    for (const CBytes* pkBytes : {&viHugeKeys, &viHugeItems, &viNegative, &viHugeFilters}) {
        CGameBase xReader;
        xReader.GetCategories().SetCategoryName(0, "keep");
        EXPECT_FALSE(GameBaseRead(xReader, *pkBytes));
        EXPECT_EQ(xReader.GetCategories().NumKeys(), 0);
        // In the last record "/Filters/A" itself is complete, yet it must not be enabled because
        // the list around it breaks off.
        EXPECT_EQ(xReader.GetFilters().NumEntries(), 0);
    }
}

}  // namespace
