// The forest client manager: the "SFrstCmd" cell stream over the engine's
// grid, resolving the class aliases on a test clock, the tree-class methods
// and the configuration file.
#include "clnWorld/clnForestClnMgr.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yPropDB.h"
#include "zemCmdScape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Gives the manager its aliases, time and files, and counts what it asks for. The look-up counter
// is mutable because FindGfxEntry is const.
class ForestHost : public cln::IForestHost
{
public:
    int32_t FindGfxEntry(const YStr& p_krsAlias) const override
    {
        ++m_iLookUps;
        const auto xIt = m_xEntries.find(p_krsAlias.c_str());
        // -1 is the answer for an unknown alias; the manager stores it as unresolved and asks
        // again later.
        return xIt != m_xEntries.end() ? xIt->second : -1;
    }
    int32_t LoadTexture(const YStr& p_krsName) override
    {
        m_vsTextures.push_back(p_krsName.c_str());
        // The same id for every name, so tests check the names in m_vsTextures separately.
        return 7;
    }
    int64_t GetTimeMs() const override { return m_iNow; }
    YStr GetDataRoot() const override { return YStr(m_sRoot.c_str()); }
    Vesk::CModule* GetRenderer() override { return nullptr; }
    void ApplyClasses(const cln::SForestClassTable& p_krTable) override
    {
        // Keeps a copy, so the tests see the table as it was when last applied, not later changes
        // in the manager.
        m_xApplied = p_krTable;
        ++m_iApplied;
    }

    std::map<std::string, int32_t> m_xEntries;
    mutable int32_t m_iLookUps = 0;
    std::vector<std::string> m_vsTextures;
    // Moved by hand, in milliseconds; Tick compares it with the time of the last pass.
    int64_t m_iNow = 0;
    std::string m_sRoot = "C:/nowhere";
    cln::SForestClassTable m_xApplied;
    int32_t m_iApplied = 0;
};

// A terrain of 6 x 4 blocks and the manager's grid following it.
struct ForestRig
{
    // The order matters: the terrain is registered and given its size before the grid is
    // initialised, because the grid takes its size from the terrain. A block is 32 units wide, so
    // 32 * 6 by 32 * 4 makes 6 x 4 blocks.
    ForestRig()
    {
        m_xMgr.SetPassCount(1);
        m_xMgr.AddModule(&m_xTerrain, true);
        EXPECT_TRUE(m_xForest.Register(m_xMgr, 0));
        m_xTerrain.InitMap(32 * 6, 32 * 4, 20.0f);
        m_xTerrain.OnInit(nullptr);
        m_xForest.GetGrid().OnInit(nullptr);
        m_xForest.GetGrid().OnPostInit(nullptr);
    }
    // Ends the grid while the terrain and module manager still exist; the members are destroyed
    // only after this body.
    ~ForestRig() { m_xForest.GetGrid().OnDone(); }

    // Builds a real message and passes it through the manager's dispatch. The result says whether
    // the command was taken, not whether it changed anything. p_kviInts needs two values. Any
    // number other than 0 and 2 is sent as command 3.
    bool Send(int16_t p_iCmd, const std::vector<int32_t>& p_kviInts, const uint8_t* p_pkRecord = nullptr)
    {
        CEvtPointer xMsg;
        bool bBuilt = false;
        ZEM::CForestRecord xRecord{};
        // Without a record the bytes stay zero. With one, the pointer must give as many bytes as
        // the record holds, 32 from ForestRecordBytes.
        if (p_pkRecord != nullptr) {
            std::memcpy(xRecord.data(), p_pkRecord, xRecord.size());
        }
        switch (p_iCmd) {
        case 0:
            bBuilt = ZEM::BuildSFrstCmd0(xMsg, p_kviInts[0], p_kviInts[1]);
            break;
        case 2:
            bBuilt = ZEM::BuildSFrstCmd2(xMsg, p_kviInts[0], p_kviInts[1], xRecord);
            break;
        default:
            bBuilt = ZEM::BuildSFrstCmd3(xMsg, p_kviInts[0], p_kviInts[1]);
            break;
        }
        EXPECT_TRUE(bBuilt);
        return m_xForest.HandleForestMsg(*xMsg);
    }

    Vesk::CModuleMgr m_xMgr;
    Vesk::CTerrain m_xTerrain;
    ForestHost m_xHost;
    cln::CForestClnMgr m_xForest{m_xHost};
};

std::vector<uint8_t> ForestRecordBytes(uint8_t p_iSeed)
{
    std::vector<uint8_t> viBytes(32);
    for (size_t i = 0; i < viBytes.size(); ++i) {
        // Consecutive values from the seed: 40 gives 40 to 71. Two seeds differ at every position,
        // so a comparison shows which record a cell holds.
        viBytes[i] = static_cast<uint8_t>(p_iSeed + i);
    }
    return viBytes;
}

}  // namespace

TEST(ForestClnMgr, SizeCommandsFollowTheMapAndDiscardEveryCell)
{
    ForestRig xRig;
    Vesk::CForestMgr& rxGrid = xRig.m_xForest.GetGrid();
    EXPECT_TRUE(xRig.Send(0, {3, 2}));
    EXPECT_EQ(rxGrid.GetWidth(), 3);
    const std::vector<uint8_t> viRecord = ForestRecordBytes(40);
    EXPECT_TRUE(xRig.Send(2, {1, 1}, viRecord.data()));
    ASSERT_NE(rxGrid.GetCell(1, 1), nullptr);
    EXPECT_EQ(std::memcmp(rxGrid.GetCell(1, 1)->m_aiBytes, viRecord.data(), 32), 0);
    // The same size again still empties the grid.
    EXPECT_TRUE(xRig.Send(0, {3, 2}));
    EXPECT_FALSE(rxGrid.HasCell(1, 1));
    // 0 by 0 stands for the size of the map, so the grid goes back to 6 x 4.
    EXPECT_TRUE(xRig.Send(0, {0, 0}));
    EXPECT_EQ(rxGrid.GetWidth(), 6);
    EXPECT_EQ(rxGrid.GetHeight(), 4);
    // Beyond the largest map: refused by the grid, the cells gone all the same.
    EXPECT_TRUE(xRig.Send(2, {2, 2}, viRecord.data()));
    // True although the grid refuses the size, because the command itself was recognised.
    EXPECT_TRUE(xRig.Send(0, {129, 1}));
    EXPECT_FALSE(rxGrid.HasCell(2, 2));
}

TEST(ForestClnMgr, CellsAreCopiedReplacedAndRemovedOnlyInsideTheGrid)
{
    ForestRig xRig;
    Vesk::CForestMgr& rxGrid = xRig.m_xForest.GetGrid();
    // With the grid at 6 x 4, column 5 and row 3 used below are the last valid cell.
    xRig.Send(0, {0, 0});
    const std::vector<uint8_t> viFirst = ForestRecordBytes(1);
    const std::vector<uint8_t> viSecond = ForestRecordBytes(100);
    xRig.Send(2, {5, 3}, viFirst.data());
    xRig.Send(2, {5, 3}, viSecond.data());
    ASSERT_NE(rxGrid.GetCell(5, 3), nullptr);
    EXPECT_EQ(std::memcmp(rxGrid.GetCell(5, 3)->m_aiBytes, viSecond.data(), 32), 0);
    // The first index past each side, then the largest int, where row times width would overflow.
    // The range has to be checked before a cell index is calculated.
    for (const std::vector<int32_t>& krviOutside :
         std::vector<std::vector<int32_t>>{{6, 0}, {0, 4}, {-1, 0}, {0, -1}, {2147483647, 2147483647}}) {
        EXPECT_TRUE(xRig.Send(2, krviOutside, viFirst.data()));
        EXPECT_TRUE(xRig.Send(3, krviOutside));
    }
    // Counts the whole grid, because a bad column could land in another row: column 6 of row 0 has
    // the same flat index, 6, as column 0 of row 1. Exactly one cell may be left.
    int32_t iCells = 0;
    for (int32_t iRow = 0; iRow < 4; ++iRow) {
        for (int32_t iCol = 0; iCol < 6; ++iCol) {
            iCells += rxGrid.HasCell(iCol, iRow) ? 1 : 0;
        }
    }
    EXPECT_EQ(iCells, 1);
    EXPECT_TRUE(xRig.m_xForest.IsForestBlock(5, 3));
    EXPECT_TRUE(xRig.Send(3, {5, 3}));
    EXPECT_FALSE(xRig.m_xForest.IsForestBlock(5, 3));
}

TEST(ForestClnMgr, EveryCommandOfTheChannelIsTakenOthersAreNot)
{
    ForestRig xRig;
    tltest::CLogCapture xLog;
    CEvtPointer xMsg;
    // The manager takes command 4 as well, so the caller doesn't offer it to another handler.
    ASSERT_TRUE(ZEM::BuildSFrstCmd4(xMsg, 1, 1, 1, 2));
    EXPECT_TRUE(xRig.m_xForest.HandleForestMsg(*xMsg));
    // A cut payload is logged by the dispatcher and taken.
    ASSERT_TRUE(ZEM::BuildSFrstCmd0(xMsg, 3, 3));
    // Cuts into the last integer of the payload. The command must not run on partial data, so the
    // width stays 6 instead of becoming 3.
    xMsg->m_iSize -= 2;
    EXPECT_TRUE(xRig.m_xForest.HandleForestMsg(*xMsg));
    EXPECT_EQ(xRig.m_xForest.GetGrid().GetWidth(), 6);
    // A message of another channel has to come back as false, so that its own handler can still
    // receive it.
    ASSERT_TRUE(ZEM::BuildSScapCmd1(xMsg, YStr("x.ter")));
    EXPECT_FALSE(xRig.m_xForest.HandleForestMsg(*xMsg));
}

TEST(ForestClnMgr, UnresolvedClassesAreRetriedAtMostOnceASecond)
{
    ForestRig xRig;
    ForestHost& rxHost = xRig.m_xHost;
    cln::CForestClnMgr& rxForest = xRig.m_xForest;
    rxForest.GetObjInfo(2)->m_sStandard = "tree_b";
    rxForest.GetObjInfo(2)->m_sStump = "stump_b";
    rxForest.GetDecoInfo(4).m_sStandard = "bush";
    rxForest.FakeTreeTexture() = "fake.tga";
    // The aliases set above are only names until this pass, which runs at time 0 and finds nothing
    // but the fake texture.
    rxForest.UpdateObjInfos();
    EXPECT_EQ(rxForest.GetClasses().m_axTrees[2].m_iStandard, -1);
    EXPECT_EQ(rxHost.m_vsTextures, std::vector<std::string>{"fake.tga"});
    EXPECT_EQ(rxForest.GetClasses().m_iFakeTexture, 7);
    // Added after the first pass, so they can only be found by a retry. stump_b is left out and
    // stays unresolved.
    rxHost.m_xEntries = {{"tree_b", 0x10002}, {"bush", 5}};
    const int32_t iApplied = rxHost.m_iApplied;
    // Up to 1000 ms after the last pass nothing is looked up.
    for (const int64_t iNow : {0, 500, 1000}) {
        rxHost.m_iNow = iNow;
        const int32_t iLookUps = rxHost.m_iLookUps;
        rxForest.Tick();
        EXPECT_EQ(rxHost.m_iLookUps, iLookUps) << iNow;
    }
    // One millisecond past the limit: the wait has to be longer than 1000, not equal to it.
    rxHost.m_iNow = 1001;
    rxForest.Tick();
    EXPECT_EQ(rxForest.GetClasses().m_axTrees[2].m_iStandard, 0x10002);
    EXPECT_EQ(rxForest.GetClasses().m_axTrees[2].m_iStump, -1);
    EXPECT_EQ(rxForest.GetClasses().m_axDecos[4].m_iStandard, 5);
    // The table goes to the host once for the whole pass, not once for each id found.
    EXPECT_EQ(rxHost.m_iApplied, iApplied + 1);
    EXPECT_EQ(rxHost.m_xApplied.m_axTrees[2].m_iStandard, 0x10002);
    // Only the ids still -1 are asked again, once more a second later.
    rxHost.m_iNow = 1500;
    int32_t iLookUps = rxHost.m_iLookUps;
    rxForest.Tick();
    EXPECT_EQ(rxHost.m_iLookUps, iLookUps);
    rxHost.m_iNow = 2002;
    rxForest.Tick();
    // A full pass asks for a standard and a stump id for 5 trees and one id for 8 decorations, 18
    // in all. Two are resolved, which leaves 16. Classes without a name are asked for too.
    EXPECT_EQ(rxHost.m_iLookUps, iLookUps + 5 * 2 + 8 - 2);
    // This pass found nothing new, so the table is not applied again.
    EXPECT_EQ(rxHost.m_iApplied, iApplied + 1);
}

TEST(ForestClnMgr, TreeObjectsOnlyForTheFiveClasses)
{
    ForestRig xRig;
    ForestHost& rxHost = xRig.m_xHost;
    cln::CForestClnMgr& rxForest = xRig.m_xForest;
    rxHost.m_xEntries = {{"oak", 3}, {"oak_stump", 4}};
    rxHost.m_iNow = 4000;
    EXPECT_TRUE(rxForest.SetTreeObjects(0, "oak", "oak_stump", Vec3(1.0f, 2.0f, 3.0f)));
    EXPECT_EQ(rxForest.GetClasses().m_axTrees[0].m_iStump, 4);
    EXPECT_EQ(rxHost.m_xApplied.m_axTrees[0].m_iStandard, 3);
    // One alias unresolved: stored, but false; the clock restarted.
    EXPECT_FALSE(rxForest.SetTreeObjects(4, "oak", "elm_stump", Vec3(1.0f, 1.0f, 1.0f)));
    // Exactly 1000 ms after the call at 4000, so still inside the wait, although elm_stump is
    // unresolved.
    rxHost.m_iNow = 5000;
    const int32_t iLookUps = rxHost.m_iLookUps;
    rxForest.Tick();
    EXPECT_EQ(rxHost.m_iLookUps, iLookUps);
    YStr sTree;
    YStr sTrunk;
    Vec3 vSize(9.0f, 9.0f, 9.0f);
    // 5 is one past the last class. Both indices must be refused before anything is stored or
    // applied.
    for (const int32_t iIndex : {5, -1}) {
        const int32_t iApplied = rxHost.m_iApplied;
        EXPECT_FALSE(rxForest.SetTreeObjects(iIndex, "oak", "oak_stump", Vec3(7.0f, 7.0f, 7.0f)));
        EXPECT_FALSE(rxForest.GetTreeObjects(iIndex, sTree, sTrunk, vSize));
        EXPECT_EQ(rxForest.GetObjInfo(iIndex), nullptr);
        EXPECT_EQ(rxHost.m_iApplied, iApplied);
    }
    // A refused GetTreeObjects leaves its output arguments as they were.
    EXPECT_EQ(vSize.x, 9.0f);
    ASSERT_TRUE(rxForest.GetTreeObjects(4, sTree, sTrunk, vSize));
    EXPECT_STREQ(sTrunk.c_str(), "elm_stump");
    EXPECT_EQ(vSize.z, 1.0f);
}

TEST(ForestClnMgr, HitTreeFindsStandingTreesNearThePoint)
{
    ForestRig xRig;
    xRig.Send(0, {0, 0});
    std::vector<uint8_t> viRecord(32, 0);
    viRecord[1] = 0x40 | 10;  // entry 0: standing, size 10
    xRig.Send(2, {2, 1}, viRecord.data());
    // The pattern tells where in a block each entry's tree stands, so the test takes the position
    // from it instead of assuming one.
    const Vesk::SForestPattern& krPattern = xRig.m_xForest.GetGrid().GetPattern(2, 1);
    // Block (2, 1) starts at 64, 32 because blocks are 32 units wide.
    const Vec3 vTree(64.0f + krPattern.m_afX[0], 32.0f + krPattern.m_afY[0], 20.0f);
    EXPECT_TRUE(xRig.m_xForest.HitTree(vTree));
    // Two units to the side still hits, and the height plays no part: 0 works as well as 20. The
    // next point, 5 off on both axes and so about 7 units away, misses.
    EXPECT_TRUE(xRig.m_xForest.HitTree(Vec3(vTree.x + 2.0f, vTree.y, 0.0f)));
    EXPECT_FALSE(xRig.m_xForest.HitTree(Vec3(vTree.x + 5.0f, vTree.y + 5.0f, 0.0f)));
    viRecord[1] = 0x20 | 10;  // a stump does not count
    xRig.Send(2, {2, 1}, viRecord.data());
    EXPECT_FALSE(xRig.m_xForest.HitTree(vTree));
}

TEST(ForestClnMgr, SavedConfigurationLoadsBackToTheSameTable)
{
    tltest::CTempDir xDir("forest");
    ForestRig xRig;
    xRig.m_xHost.m_sRoot = xDir.Path().string();
    cln::CForestClnMgr& rxForest = xRig.m_xForest;
    for (int32_t i = 0; i < 5; ++i) {
        cln::CForestClnMgr::CForestObjInfo& rxInfo = *rxForest.GetObjInfo(i);
        // Create formats like printf, so the argument is cast to the int that %d expects.
        rxInfo.m_sStandard = YStr::Create("tree%d", static_cast<int>(i));
        rxInfo.m_sStump = YStr::Create("stump%d", static_cast<int>(i));
        rxInfo.m_sTimber = YStr::Create("timber%d", static_cast<int>(i));
        rxInfo.m_sFallAnim = YStr::Create("fall%d", static_cast<int>(i));
        // z is different for each tree, so entries loaded in the wrong order would show. The sizes
        // used in this test are exact as floats, which allows comparing them for equality after
        // the text round trip.
        rxInfo.m_vSize = Vec3(1.5f, 2.0f, 3.0f + static_cast<float>(i));
    }
    rxForest.GetDecoInfo(7).m_sStandard = "fern";
    rxForest.GetDecoInfo(7).m_vSize = Vec3(0.25f, 0.5f, 1.0f);
    rxForest.FakeTreeTexture() = "vegetation/fake.tga";
    // Writing this file makes the folder that the configuration is then saved into.
    ASSERT_TRUE(xDir.Write("Data/Base/Forest/keep.txt", ""));
    ASSERT_TRUE(rxForest.SaveForestConfig("Forest/demo.cfg"));
    CPropDB xSaved;
    ASSERT_TRUE(xSaved.Load((xDir / "Data/Base/Forest/demo.cfg").string().c_str()).IsOk());
    // Checks the stored text itself: numbers in brackets, separated by spaces, without trailing
    // zeros.
    EXPECT_STREQ(xSaved.GetValueS("Tree0/Size", YStr()).c_str(), "[1.5 2 3]");

    ForestRig xOther;
    xOther.m_xHost.m_sRoot = xRig.m_xHost.m_sRoot;
    // Only two aliases exist here. Both are resolved by the load itself, without a Tick.
    xOther.m_xHost.m_xEntries = {{"tree3", 30}, {"fern", 70}};
    ASSERT_TRUE(xOther.m_xForest.LoadForestConfig("Forest/demo.cfg"));
    for (int32_t i = 0; i < 5; ++i) {
        const cln::CForestClnMgr::CForestObjInfo& krA = *rxForest.GetObjInfo(i);
        const cln::CForestClnMgr::CForestObjInfo& krB = *xOther.m_xForest.GetObjInfo(i);
        EXPECT_STREQ(krA.m_sFallAnim.c_str(), krB.m_sFallAnim.c_str());
        EXPECT_STREQ(krA.m_sTimber.c_str(), krB.m_sTimber.c_str());
        EXPECT_EQ(krA.m_vSize.z, krB.m_vSize.z);
    }
    EXPECT_EQ(xOther.m_xForest.GetDecoInfo(7).m_vSize.x, 0.25f);
    EXPECT_STREQ(xOther.m_xForest.FakeTreeTexture().c_str(), "vegetation/fake.tga");
    EXPECT_EQ(xOther.m_xForest.GetClasses().m_axTrees[3].m_iStandard, 30);
    EXPECT_EQ(xOther.m_xForest.GetClasses().m_axDecos[7].m_iStandard, 70);
    // The sizes have to reach the host's table too, not only the manager's own entries.
    EXPECT_EQ(xOther.m_xHost.m_xApplied.m_axTrees[3].m_vSize.y, 2.0f);
}

TEST(ForestClnMgr, MissingAndRefusedConfigurationFilesAreFalse)
{
    tltest::CTempDir xDir("forest");
    ForestRig xRig;
    xRig.m_xHost.m_sRoot = xDir.Path().string();
    tltest::CLogCapture xLog;
    EXPECT_FALSE(xRig.m_xForest.LoadForestConfig("none.cfg"));
    EXPECT_TRUE(xLog.Has("Can't load config file none.cfg"));
    // A path that climbs out of the data folder, one with a drive letter and one to a network
    // share. Loading and saving must both refuse them, each with one log line, hence the count of
    // 2.
    for (const char* pkName : {"../../x.cfg", "C:\\x.cfg", "\\\\host\\share\\x.cfg"}) {
        xLog.Clear();
        EXPECT_FALSE(xRig.m_xForest.LoadForestConfig(pkName)) << pkName;
        EXPECT_FALSE(xRig.m_xForest.SaveForestConfig(pkName)) << pkName;
        EXPECT_EQ(xLog.Texts(cln::CForestClnMgr::kpkChannel).size(), 2u) << pkName;
    }
    // A file without a fake texture: the warning, no texture, empty names.
    ASSERT_TRUE(xDir.Write("Data/Base/bare.cfg", "Root {\n\tTree1 {\n\t\tSize = '[4'\n\t}\n}\n"));
    xLog.Clear();
    // A missing fake texture is only a warning: the load succeeds, no texture is requested, and
    // the id stays -1.
    ASSERT_TRUE(xRig.m_xForest.LoadForestConfig("bare.cfg"));
    EXPECT_TRUE(xLog.Has("ForestLoad FakeTexture undefined"));
    EXPECT_TRUE(xRig.m_xHost.m_vsTextures.empty());
    EXPECT_EQ(xRig.m_xForest.GetClasses().m_iFakeTexture, -1);
    // The size text "[4" is cut short. The number that is there is used as x, and the missing ones
    // become 0.
    EXPECT_EQ(xRig.m_xForest.GetObjInfo(1)->m_vSize.x, 4.0f);
    EXPECT_EQ(xRig.m_xForest.GetObjInfo(1)->m_vSize.y, 0.0f);
    EXPECT_TRUE(xRig.m_xForest.GetObjInfo(1)->m_sStandard.IsEmpty());
}
