// The terrain, region and statistics managers as scripts reach them through
// CClientWrap: scripts over a real scape manager on a small terrain, the
// current mode's region manager and a statistics manager with two players;
// direct calls where a kept wrapper must outlive its object.
#include "BndWrapHostBase.h"
#include "BndSharedRig.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnStatisticMgr.h"
#include "clnObjects/clnRegionMgr.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "testing/tlLogCapture.h"
#include "veskGfx/veskTerrain.h"
#include "zsl/zslInstNativPtr.h"
#include "zem/zemRegionBase.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The terrain renderer's side: a grid and a water switch that remember.
class WorldView final : public cln::IScapeQueryView
{
public:
    // The setters store and the getters return the stored value, so a script's round trip passes
    // through this object and the test can read the same fields natively.
    int32_t GetGridMode() const override { return m_iGridMode; }
    void SetGridMode(int32_t p_iMode) override { m_iGridMode = p_iMode; }
    uint32_t GetGridColor() const override { return m_dwGridColor; }
    void SetGridColor(uint32_t p_dwColor) override { m_dwGridColor = p_dwColor; }
    // No cursor ray and no hit: a query that depends on picking finds nothing here.
    bool GetCursorRay(Vesk::CRay&) const override { return false; }
    bool IntersectRay(const Vesk::CRay&, Vec3&) override { return false; }
    // Gives the ground height back, so waves add nothing to a height.
    float GetWaveSeaLevel(float, float, float, float p_fGround) const override { return p_fGround; }
    bool GetWaterDraw() const override { return m_bWater; }
    void SetWaterDraw(bool p_bEnable) override { m_bWater = p_bEnable; }

    int32_t m_iGridMode = 0;
    uint32_t m_dwGridColor = 0;
    // Starts switched on, so a script that reads true, switches off and reads false has seen a
    // real change.
    bool m_bWater = true;
};

// Owns a real terrain and the remembering view, while the loading and table calls do nothing or
// report success. The scape manager can thus work on real heights without data files.
class WorldLandscape final : public cln::IScapeLandscape
{
public:
    Vesk::CTerrain& GetTerrain() override { return m_xTerrain; }
    bool AddModules() override { return true; }
    void SetTablePath(const YStr&) override {}
    void LoadTable(const YStr&) override {}
    float GetTextureDetail() const override { return 1.0f; }
    void SetSettingName(const YStr&) override {}
    cln::IScapeQueryView* GetQueryView() override { return &m_xView; }

    Vesk::CTerrain m_xTerrain;
    WorldView m_xView;
};

// Reports the game kind and a scape manager set from outside; the region manager used by the tests
// is the one inherited from CClient.
struct WorldMode : CClient
{
    int32_t GetModeKind() const override { return kiKindGame; }
    cln::IScapeMgr* GetScapeMgr() const override { return m_pxScape; }
    // Not owned. It is null until the fixture sets it.
    cln::IScapeMgr* m_pxScape = nullptr;
};

// Sending and shell commands succeed without doing anything. Slot colours are made from the index,
// so a printed colour shows which index was asked for.
struct WorldStatHost final : cln::IStatisticHost
{
    bool SendToServer(const CEvtPointer&) override { return true; }
    bool RunShellCommand(const YStr&) override { return true; }
    uint32_t GetPlayerSlotColor(int32_t p_iColorIndex) override
    {
        // Index 2 gives 0xFF102032, which a script prints as 16 32 50 255.
        return 0xFF102030u + static_cast<uint32_t>(p_iColorIndex);
    }
};

// Supplies the statistics manager, which it does not own, and leaves the other getters to the
// base.
struct WorldWrapHost final : bndtest::CWrapHostBase
{
    CStatisticMgrClient* GetStatisticMgr() override { return m_pxStats; }

    CStatisticMgrClient* m_pxStats = nullptr;
};

// A current mode with a scape manager on a 64 x 64 terrain and the
// application's statistics; both go again with the fixture.
class BndWorldTest : public BndSharedTest
{
protected:
    BndWorldTest()
    {
        // The old source is kept because the setting is static and has to be put back for the
        // tests that follow.
        m_pfOldGuids = ZEM::CRegionBase::SetGuidSource(&WorldGuid);
        // A flat map at height 20, the value the height checks below expect wherever they ask.
        m_xLand.m_xTerrain.InitMap(64, 64, 20.0f);
        m_xMode.m_pxScape = &m_xScape;
        m_xWrapHost.m_pxStats = &m_xStats;
        cln::CClientWrap::SetCurrentClient(&m_xMode);
        cln::CClientWrap::SetHost(&m_xWrapHost);
    }
    ~BndWorldTest() override
    {
        // The destructor's body runs while the members still exist, so the static pointers are
        // cleared before the mode and the hosts they point to are gone.
        cln::CClientWrap::SetCurrentClient(nullptr);
        cln::CClientWrap::SetHost(nullptr);
        ZEM::CRegionBase::SetGuidSource(m_pfOldGuids);
    }
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    // The cell carries a bare pointer, so the string object is kept in the fixture until the test
    // ends. A temporary would be gone before the call reads it.
    VMCell Text(const char* p_pkText)
    {
        m_vpxKeep.emplace_back(new CInstString(&m_rxProcess, YStr(p_pkText)));
        return CellFromPointer(m_vpxKeep.back().get());
    }
    // Makes an owning wrapper for the node and keeps it with the strings, so the cell can be used
    // for several calls, also after the node has been deleted in the manager.
    VMCell Node(const CRegionMgrClient::CNode& p_krNode)
    {
        m_vpxKeep.emplace_back(
            ZslNewOwningWrapper<CRegionMgrClient::CNode>(&m_rxProcess, TypeOf("CRegionMgrClient.CNode"), p_krNode));
        return CellFromPointer(m_vpxKeep.back().get());
    }
    // A value the call handed out, now the test's.
    static std::unique_ptr<CClassInstance> Taken(VMCell p_iCell)
    {
        // The returned pointer deletes the object, so this is to be used once per cell and not on
        // an object whose wrapper belongs to the context.
        return std::unique_ptr<CClassInstance>(PointerFromCell<CClassInstance>(p_iCell));
    }
    // An object the call handed out; its wrapper stays the context's.
    static CClassInstance* Shown(VMCell p_iCell) { return PointerFromCell<CClassInstance>(p_iCell); }

    // Numbered region guids.
    static bool WorldGuid(CGuid& po_rxGuid)
    {
        // The counter runs on across tests, so guids differ from one test to the next, until the
        // byte wraps and repeats after 256 of them. The fixed last byte keeps a guid from being
        // all zero even then.
        static uint8_t s_iNext = 0;
        uint8_t aiBytes[CGuid::kiBytes] = {};
        aiBytes[0] = ++s_iNext;
        aiBytes[15] = 0x6B;
        po_rxGuid.SetBytes(aiBytes);
        return true;
    }

    ZEM::CRegionBase::GuidSource m_pfOldGuids = nullptr;
    // The order of these members matters: the scape manager is built from the landscape and the
    // statistics manager from its host, so each of the two must come after what it is given.
    WorldLandscape m_xLand;
    cln::CScapeMgrCln m_xScape{m_xLand, {YStr(""), YStr("")}, nullptr, nullptr};
    WorldMode m_xMode;
    WorldStatHost m_xStatHost;
    CStatisticMgrClient m_xStats{m_xStatHost};
    WorldWrapHost m_xWrapHost;
    // Declared last and so destroyed first: the kept wrappers go while the managers they may refer
    // to still exist.
    std::vector<std::unique_ptr<CClassInstance>> m_vpxKeep;
};

// iX and iY start at 7, a value no case expects, so an output that was not written would show.
const std::string kWorldScape = "        var int iX = 7; var int iY = 7; var vec3 vP;\n";

TEST_F(BndWorldTest, TerrainQueriesGoToTheModesScapeManager)
{
    cln::CScapeQuery& rxQuery = m_xScape.GetQuery();
    // Cell (0, 0) of a 2 x 2 free-point map is fixed land; (1, 1) is free.
    ASSERT_TRUE(rxQuery.SetFreePointMap(2, 2, {0x01}));
    // The widths are taken from the query itself, so the first case tests the way from the script
    // to this manager and not a fixed map size.
    const std::string sWidth = std::to_string(rxQuery.GetMapWidth());
    const std::string sBlocks = std::to_string(rxQuery.GetWidthInBlocks());
    // The coordinates (65.5, 31.9) fit a block edge of 32: 65.5 / 32 rounds down to 2 and 31.9 /
    // 32 to 0. The free-point answers fit two coordinates per cell: (1, 1) still falls in the
    // fixed cell (0, 0), (2, 3) in the clear cell (1, 1), and (4, 0) is past the 2 x 2 map and
    // counts as free.
    BndRunCases(kWorldScape,
                {
                    {"B(CClientWrap.GetScapeMgr().HasMap()); BndByte.OutInt(CClientWrap.GetScapeMgr().GetMapWidth());"
                     " BndByte.OutInt(CClientWrap.GetScapeMgr().GetWidthInBlocks());",
                     ("t " + sWidth + " " + sBlocks + " ").c_str(), 0},
                    {"vP.SetXYZ(65.5, 31.9, 0.0); CScapeMgrCln.GetBlockCoords(vP, iX, iY); BndByte.OutInt(iX);"
                     " BndByte.OutInt(iY);",
                     "2 0 ", 0},
                    // Outside the grid, a clear bit: free; a set bit: not.
                    {"B(CClientWrap.GetScapeMgr().IsFreePointFixLand(-1, 0));"
                     " B(CClientWrap.GetScapeMgr().IsFreePointFixLand(0, 0));"
                     " B(CClientWrap.GetScapeMgr().IsFreePointFixLand(1, 1));"
                     " B(CClientWrap.GetScapeMgr().IsFreePointFixLand(2, 3));"
                     " B(CClientWrap.GetScapeMgr().IsFreePointFixLand(4, 0));"
                     " B(CClientWrap.GetScapeMgr().IsFreePointFixLand(2147483647, -2147483647));",
                     "t f f t t t ", 0},
                    {"B(CClientWrap.GetScapeMgr().GetHeight(10.0, 10.0) == 20.0);"
                     " B(CClientWrap.GetScapeMgr().GetHeight(10.0, 10.0, true) == 20.0);"
                     " B(CClientWrap.GetScapeMgr().GetWaterDraw()); CClientWrap.GetScapeMgr().SetWaterDraw(false);"
                     " B(CClientWrap.GetScapeMgr().GetWaterDraw());",
                     "t t t f ", 0},
                });
    // Checked on the view itself, to show that the script's switch went through to the renderer's
    // side.
    EXPECT_FALSE(m_xLand.m_xView.m_bWater);
}

TEST_F(BndWorldTest, HostileBlocksAndFileNamesGetNeutralAnswersOrARefusal)
{
    // Must exist before the cases run, to catch the messages they cause.
    tltest::CLogCapture xLog;
    // Outside the map a material query gives the outside class.
    BndRunCases("        var real fMin = 5.0; var real fMax = 5.0;\n",
                {
                    {"CClientWrap.GetScapeMgr().GetBlockBounds(-1, 2147483647, fMin, fMax);"
                     " BndByte.OutInt(CClientWrap.GetScapeMgr().GetPredominantMaterial(2147483647, -1));"
                     " CClientWrap.GetScapeMgr().RaiseBlock(2147483647, -2147483647, 1.0);"
                     " CClientWrap.GetScapeMgr().RaiseBlock(0, 0, 3000000000.0);"
                     " BndByte.OutInt(CClientWrap.GetScapeMgr().GetMaterial(-100000.0, 100000.0));",
                     "2 2 ", 0},
                    {"CClientWrap.GetScapeMgr().ExportOBJ(\"..\\\\..\\\\x\");", "", 0},
                });
    EXPECT_TRUE(xLog.Has("RaiseBlock 2147483647 -2147483647 refused"));
    // Block (0, 0) exists, so here it is the amount of 3000000000 that is refused and not the
    // position.
    EXPECT_TRUE(xLog.Has("RaiseBlock 0 0 refused"));
    // The backslashes are escaped once for C++ and once for the script, so the manager sees
    // ..\..\x. The refusal is logged and the script goes on without a VM error.
    EXPECT_TRUE(xLog.Has("ExportOBJ: '..\\..\\x' not written"));
    // This point lies in block (0, 0), so a height still at 20 shows that the refused raise
    // changed nothing there.
    EXPECT_EQ(m_xLand.m_xTerrain.GetHeight(10.0f, 10.0f, false), 20.0f);
}

TEST_F(BndWorldTest, TheGridsColourAndTypeRoundTripThroughTheRenderer)
{
    const SBndRun xRun =
        BndSharedRunWithBool("        var color xC = {{10, 20, 30, 255}};\n"
                             "        CClientWrap.GetScapeMgr().GetGrid().SetColor(xC);\n"
                             "        CClientWrap.GetScapeMgr().GetGrid().SetGridType(3);\n"
                             "        BndByte.Out(CClientWrap.GetScapeMgr().GetGrid().GetColor().ToString() + \" \");\n"
                             "        BndByte.OutInt(CClientWrap.GetScapeMgr().GetGrid().GetGridType());\n");
    EXPECT_EQ(xRun.m_sPrinted, "10 20 30 255 3 ");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(m_xLand.m_xView.m_iGridMode, 3);
    // 10, 20 and 30 are 0A, 14 and 1E in hex, with the alpha of 255 in the top byte.
    EXPECT_EQ(m_xLand.m_xView.m_dwGridColor, 0xFF0A141Eu);
}

TEST_F(BndWorldTest, BlockCoordsOfValuesThatAreNotFiniteAreNoBlock)
{
    // Both start at 7, so the -1 below must have been written by the call.
    int32_t iX = 7;
    int32_t iY = 7;
    CInstVec3 xPos(&m_rxProcess, Vec3(std::nanf(""), INFINITY, 0.0f));
    // The wrappers borrow the two locals, and the call writes through them into iX and iY; the
    // locals are declared earlier and so outlive them.
    std::unique_ptr<CClassInstance> pxRefX(CInstNativPtr::NewBorrowed(&m_rxProcess, &iX, 1));
    std::unique_ptr<CClassInstance> pxRefY(CInstNativPtr::NewBorrowed(&m_rxProcess, &iY, 1));
    // Converting NaN or infinity to an integer is undefined in C++, so the position has to be
    // checked before it becomes a block. The call still counts as answered and reports -1 for
    // both.
    EXPECT_TRUE(TryCall("CScapeMgrCln", nullptr, 6,
                        {CellFromPointer(&xPos), CellFromPointer(pxRefX.get()), CellFromPointer(pxRefY.get())}));
    EXPECT_EQ(iX, -1);
    EXPECT_EQ(iY, -1);
}

TEST_F(BndWorldTest, WithoutAModeTheWrapHandsOutNoManagers)
{
    // Takes back what the fixture's constructor set, so the wrap has neither a mode nor a host to
    // ask.
    cln::CClientWrap::SetCurrentClient(nullptr);
    cln::CClientWrap::SetHost(nullptr);
    const SBndRun xRun = BndSharedRunWithBool("        B(CClientWrap.GetRegionMgr() == null);\n");
    EXPECT_EQ(xRun.m_sPrinted, "t ");
    // GetScapeMgr and GetStatisticMgr.
    for (int32_t iSlot : {38, 45}) {
        VMCell iResult = 1;
        // The slot is answered, with a null result: a missing manager is not a failed call.
        EXPECT_TRUE(TryCall("CClientWrap", nullptr, iSlot, {}, &iResult));
        EXPECT_EQ(iResult, 0u) << iSlot;
    }
}

// The variables are fresh in each case while the region manager stays the same. That is why xG
// finds no region in the case after the one that filled it, although "North" is still there.
const std::string kWorldRegions = "        var ^CRegionMgrClient pxM = CClientWrap.GetRegionMgr(); var CGuid xG;\n"
                                  "        var CRegionMgrClient.CNode xN; var CRegionMgrClient.CNode xR;\n";

TEST_F(BndWorldTest, RegionsAndNodesOfTheModesRegionManager)
{
    // The order of the cases matters. The second adds "Isle" under the root, which the last one
    // finds as child 0, and the third creates the one region whose index is 0, so that 1 is
    // already out of range in the fourth. The expected path is built from the root's own path plus
    // "/Isle".
    BndRunCases(
        kWorldRegions,
        {
            // A default node: no children, not valid.
            {"BndByte.OutInt(xN.NumChildren()); B(xN.IsValid()); B(xN.GetData() == null);", "0 f t ", 0},
            {"xR = pxM^.GetHierarchyRoot(); xN = pxM^.CreateNewNode(xR, \"Isle\"); BndByte.OutInt(xR.NumChildren());"
             " BndByte.Out(xN.GetFullPath() + \" \" + pxM^.GetNodeName(xN) + \" \");"
             " B(pxM^.FindNodeByPath(xN.GetFullPath()).IsValid()); B(xR.FindChild(\"Isle\").IsValid());",
             ("1 " + std::string(m_xMode.GetRegionMgr().GetHierarchyRoot().GetFullPath().c_str()) + "/Isle Isle t t ")
                 .c_str(),
             0},
            {"xG = pxM^.CreateRegion(\"North\"); BndByte.OutInt(pxM^.NumRegions()); B(pxM^.GetRegion(\"North\") != null);"
             " B(pxM^.GetRegion(xG) != null); B(pxM^[0] != null); BndByte.OutInt(pxM^.FindRegion(\"North\"));",
             "1 t t t 0 ", 0},
            // Unknown guids and names, and indices outside the one region: null.
            {"B(pxM^.GetRegion(xG) == null); B(pxM^.GetRegion(\"South\") == null);"
             " B(pxM^.GetRegion(-1) == null); B(pxM^.GetRegion(1) == null); B(pxM^.GetRegion(2147483647) == null);"
             " B(pxM^[-1] == null); B(pxM^[1] == null); B(pxM^[2147483647] == null);",
             "t t t t t t t t ", 0},
            {"xR = pxM^.GetHierarchyRoot(); B(xR.GetChild(-1).IsValid()); B(xR.GetChild(0).IsValid());"
             " B(xR.GetChild(2147483647).IsValid()); pxM^.SetRenderAllRegions(true); B(pxM^.GetRenderAllRegions());",
             "f t f t ", 0},
        });
}

TEST_F(BndWorldTest, KeptRegionsAndNodeDataReportErrorFourOnceDeleted)
{
    CRegionMgrClient& rxMgr = m_xMode.GetRegionMgr();
    const auto pxMgr = RefTo("CRegionMgrClient", &rxMgr);
    const CGuid xGuid = rxMgr.CreateRegion(YStr("North"));
    // Looked up by name through the dispatcher. The wrapper belongs to the context, so it is not
    // put in a unique_ptr and stays usable after the region is deleted.
    CClassInstance* pxRegion = Shown(Call("CRegionMgrClient", pxMgr.get(), 17, {Text("North")}));
    ASSERT_NE(pxRegion, nullptr);
    // Reading the name works while the region lives, so the error from the same slot further down
    // can be put down to the deletion.
    const auto pxName = Taken(Call("CRegionBase", pxRegion, 17, {}));
    ASSERT_NE(pxName, nullptr);
    EXPECT_STREQ(static_cast<CInstString*>(pxName.get())->GetValue()->c_str(), "North");
    rxMgr.DeleteServerRegion(xGuid);
    // Cleared so that the error read below can only come from the next call.
    ClearError();
    Call("CRegionBase", pxRegion, 17, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);

    const CRegionMgrClient::CNode xNode = rxMgr.CreateNewNode(rxMgr.GetHierarchyRoot(), YStr("Isle"));
    const VMCell iNode = Node(xNode);
    // The node's data is also an object with a kept wrapper, and it is fetched before the deletion
    // for the same reason as the region.
    CClassInstance* pxData = Shown(Call("CRegionMgrClient.CNode", PointerFromCell<CClassInstance>(iNode), 6, {}));
    ASSERT_NE(pxData, nullptr);
    rxMgr.DeleteNode(xNode);
    ClearError();
    Call("CRegionBase.TNodeData", pxData, 9, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
    // The node value itself is a node no more.
    ClearError();
    // Only the low byte of this result is compared. Unlike the wrapper of the data, the node value
    // stays callable after the deletion: it answers 0 and leaves no error.
    EXPECT_EQ(Call("CRegionMgrClient.CNode", PointerFromCell<CClassInstance>(iNode), 9, {}) & 0xFFu, 0u);
    EXPECT_EQ(Call("CRegionMgrClient.CNode", PointerFromCell<CClassInstance>(iNode), 10, {}), 0u);
    EXPECT_EQ(LastError(), kiVMErrNone);
}

TEST_F(BndWorldTest, StatisticsOfTheApplicationAndUnknownPlayersDefaults)
{
    // Ann becomes player 0 with colour index 2 and Bob player 1, so 2 is the first unknown player.
    // The two samples share their first two numbers and add up to 5 + 7 = 12, the sum the script
    // prints.
    m_xStats.AddPlayer({YStr("Ann"), 2, true, true});
    m_xStats.AddPlayer({YStr("Bob"), 12, true, false});
    m_xStats.AddSample({0, 1, 5, 100});
    m_xStats.AddSample({0, 1, 7, 200});
    // Run after the last sample and before the scripts ask for data and sums.
    m_xStats.PrepareData();
    // Unknown players and extreme indices give plain defaults, false, -1 for the colour index and
    // 0 for the sums, with no VM error.
    BndRunCases("", {
                        {"BndByte.OutInt(CClientWrap.GetStatisticMgr().GetNumPlayers());"
                         " BndByte.Out(CClientWrap.GetStatisticMgr().GetPlayerName(0) + \" \");"
                         " BndByte.Out(CClientWrap.GetStatisticMgr().GetPlayerColor(0).ToString() + \" \");"
                         " B(CClientWrap.GetStatisticMgr().IsWinner(0)); B(CClientWrap.GetStatisticMgr().HasData());"
                         " BndByte.OutInt(CClientWrap.GetStatisticMgr().GetSum(1, 0));",
                         "2 Ann 16 32 50 255 t t 12 ", 0},
                        {"B(CClientWrap.GetStatisticMgr().PlayerExists(-1));"
                         " B(CClientWrap.GetStatisticMgr().PlayerExists(2147483647));"
                         " BndByte.OutInt(CClientWrap.GetStatisticMgr().GetPlayerColorIndex(2));"
                         " BndByte.OutInt(CClientWrap.GetStatisticMgr().GetSum(2147483647, -1));"
                         " BndByte.OutInt(CClientWrap.GetStatisticMgr().GetSumAt(-1, 2147483647, -5));",
                         "f f -1 0 0 ", 0},
                    });
}

}  // namespace
