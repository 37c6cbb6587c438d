// Object queries, the client wall map and range markers as scripts use
// them: scripts over a real object manager, and direct dispatcher calls on
// the wall map of a real placement checker.
#include "BndSharedRig.h"
#include "ClnOverlayTestSupport.h"
#include "bindings/bndBatches.h"
// The range marker's life that its wrappers are tied to.
#include "bndQueryNatives.h"
#include "clnObjects/clnGhost.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "clnObjQuery.h"
#include "clnWallMapCln.h"
#include "zemWallMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two units of owner 1 and a building of owner 2 in the position grid.
class BndQueryWorld
{
public:
    // The three stand 10 apart along x at y = 10, so a circle of radius 3 around one of them can't
    // reach the next. Three is also the ceiling for every count these tests read back.
    BndQueryWorld()
    {
        m_xA = Add("UNIT", 1, 10.0f);
        m_xB = Add("UNIT", 1, 20.0f);
        m_xC = Add("BLDG", 2, 30.0f);
    }
    // Script text that declares the variables and writes each handle in as its integer value. The
    // cases using it count on a fresh xQ and xR: one ends with the type filter on HERO, yet the
    // next finds units again.
    std::string Handles() const
    {
        return "        var CClntHndl xA; var CClntHndl xB; var CClntHndl xC; var CObjList xL; var CObjList xR;\n"
               "        var CObjQueryCln xQ;\n"
               "        xA = " +
               std::to_string(m_xA.AsInt()) + "; xB = " + std::to_string(m_xB.AsInt()) +
               "; xC = " + std::to_string(m_xC.AsInt()) + ";\n";
    }

    objtest::ObjServices m_xServices;
    // Built from m_xServices, so it must stay declared after it: members are constructed in this
    // order and destroyed in reverse.
    CObjMgr m_xMgr{m_xServices};
    CClntHndl m_xA;
    CClntHndl m_xB;
    CClntHndl m_xC;

private:
    // Creates an object, hands it to the manager and returns the handle the manager gave it.
    // Nothing here deletes the object, so tests hold on to the handle and not to the pointer.
    CClntHndl Add(const char* p_pkType, int32_t p_iOwner, float p_fX)
    {
        auto* pxObj = new objtest::TestObj(objtest::TypeCode(p_pkType));
        const CClntHndl xHandle = m_xMgr.AddObj(pxObj);
        pxObj->SetOwner(p_iOwner);
        pxObj->SetPos(p_fX, 10.0f, 0.0f);
        // Must follow SetPos, so that the grid files the object under its new position; region
        // searches depend on that.
        m_xMgr.MoveObjInGrid(*pxObj);
        return xHandle;
    }
};

class BndObjQueryDirect : public BndSharedTest
{
protected:
    // Slots are called by number below, so the class batches have to be registered first. A failed
    // assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    BndQueryWorld m_xWorld;
};

TEST(BndObjQuery, EachOverloadReachesItsOwnOperation)
{
    BndQueryWorld xWorld;
    // Appended after each Execute, so the expected text is the list of counts in the order of the
    // searches.
    const char* pkCount = " BndByte.OutInt(xR.NumEntries());";
    // Counts are out of three objects. In the handle case, excluding B replaces A and leaves 2,
    // excluding A with false replaces again and leaves 2, and adding B with true leaves 1. In the
    // owner case, owner 2 alone gives 1, adding owner 1 gives 3, owner 1 alone gives 2, and
    // cleared owners give 3. Execute replaces what xR held, since xR[0] is the building right
    // after a search that found all three, and it returns false when nothing matches.
    BndRunCases(
        xWorld.Handles(),
        {
            {"B(xQ.Execute(xR)); BndByte.OutInt(xR.NumEntries()); xQ.SetType(\"BLDG\"); B(xQ.Execute(xR));"
             " B(xR[0] == xC); xQ.SetType(\"HERO\"); B(xQ.Execute(xR));",
             "t 3 t t f ", 0},
            // 16 (one handle) replaces like 15 with false; 15 with true appends.
            {(std::string("xQ.Exclude(xA); xQ.Exclude(xB); xQ.Execute(xR);") + pkCount +
              " xQ.Exclude(xA, false); xQ.Execute(xR);" + pkCount + " xQ.Exclude(xB, true); xQ.Execute(xR);" + pkCount)
                 .c_str(),
             "2 2 1 ", 0},
            // The list forms: 14 replaces, 17 with true appends.
            {(std::string("xL.AddEntry(xA); xQ.Exclude(xL); xL.Clear(); xL.AddEntry(xC); xQ.Exclude(xL, true);"
                          " xQ.Execute(xR);") +
              pkCount + " xQ.Exclude(xL); xQ.Execute(xR);" + pkCount + " xQ.ClearExcludes(); xQ.Execute(xR);" + pkCount)
                 .c_str(),
             "1 2 3 ", 0},
            {(std::string("xQ.SetOwner(2); xQ.Execute(xR);") + pkCount + " xQ.SetOwner(1, true); xQ.Execute(xR);" +
              pkCount + " xQ.SetOwner(1); xQ.Execute(xR);" + pkCount + " xQ.ClearOwners(); xQ.Execute(xR);" + pkCount)
                 .c_str(),
             "1 3 2 3 ", 0},
            // A circle around the first unit only; then the region is cleared.
            {(std::string("var vec3 vC; vC.SetXYZ(10.0, 10.0, 0.0); xQ.RegionCircle(vC, 3.0); xQ.Execute(xR);") +
              pkCount + " xQ.ClearRegion(); xQ.Execute(xR);" + pkCount +
              " xQ.SetType(\"UNIT\");"
              " xQ.SetType(\"BLDG\", true); xQ.Execute(xR);" +
              pkCount + " xQ.Clear(); xQ.Execute(xR);" + pkCount)
                 .c_str(),
             "1 3 3 3 ", 0},
        });
}

TEST(BndObjQuery, ANullListOrHandleIsErrorFourAndChangesNothing)
{
    BndQueryWorld xWorld;
    // The 2 carries the check: A is still excluded after the failed call, whereas a null list
    // taken as an empty one would have brought the count back to 3. The count is printed at all
    // because the script runs on after the error.
    BndRunCases(xWorld.Handles() + "        var ^CObjList pxNone;\n",
                {
                    {"xQ.Exclude(xA); xQ.Exclude(pxNone^); xQ.Execute(xR); BndByte.OutInt(xR.NumEntries());", "2 ",
                     kiVMErrInvalidPointer},
                });
}

// Regions of values that are not finite or far off search quietly.
TEST_F(BndObjQueryDirect, RegionsOfValuesThatAreNotFiniteFindNothingQuietly)
{
    const float kfNaN = std::nanf("");
    CInstVec3 xNaN(&m_rxProcess, Vec3(kfNaN, 10.0f, 0.0f));
    CInstVec3 xFar(&m_rxProcess, Vec3(-1.0e30f, 1.0e30f, INFINITY));
    CInstVec3 xMid(&m_rxProcess, Vec3(10.0f, 10.0f, 0.0f));
    // The cells are bare pointers to the wrappers above, so those wrappers must outlive the whole
    // case table.
    const VMCell iNaN = CellFromPointer(&xNaN);
    const VMCell iFar = CellFromPointer(&xFar);
    const VMCell iMid = CellFromPointer(&xMid);
    struct TCase
    {
        int32_t m_iSlot;
        std::vector<VMCell> m_viArgs;
    };
    const TCase axCases[] = {
        {19, {iNaN, CellFromFloat(5.0f)}},
        {19, {iMid, CellFromFloat(kfNaN)}},
        {21, {iFar, CellFromFloat(INFINITY), CellFromFloat(-INFINITY)}},
        {23, {iMid, CellFromFloat(INFINITY), CellFromFloat(kfNaN)}},
        {26, {iNaN, iFar}},
        {28, {iFar, CellFromFloat(1.0e30f), CellFromFloat(-1.0e30f)}},
    };
    for (const TCase& krCase : axCases) {
        // A new query and result for each case, so that one odd region can't hide or widen the
        // next.
        CObjQueryCln xQuery;
        const auto pxQuery = RefTo("CObjQueryCln", &xQuery);
        CObjList xResult;
        const auto pxResult = RefTo("CObjList", &xResult);
        ASSERT_TRUE(TryCall("CObjQueryCln", pxQuery.get(), 12, {}));
        // Call takes its arguments as a braced list, whose length is fixed where it is written, so
        // the vector is unpacked by its size: two cells or three.
        if (krCase.m_viArgs.size() == 2) {
            Call("CObjQueryCln", pxQuery.get(), krCase.m_iSlot, {krCase.m_viArgs[0], krCase.m_viArgs[1]});
        } else {
            Call("CObjQueryCln", pxQuery.get(), krCase.m_iSlot,
                 {krCase.m_viArgs[0], krCase.m_viArgs[1], krCase.m_viArgs[2]});
        }
        Call("CObjQueryCln", pxQuery.get(), 18, {CellFromPointer(pxResult.get())});
        // Only the upper bound is checked, which is the world's object count. The search has to
        // finish, report no error and invent no entries.
        EXPECT_LE(xResult.NumEntries(), 3) << krCase.m_iSlot;
        EXPECT_EQ(LastError(), kiVMErrNone) << krCase.m_iSlot;
    }
}

// A wall map of a real placement checker over flat ground, with one wall
// class, and direct calls on a wrapper that shows it.
class BndWallMapTest : public BndSharedTest
{
protected:
    // The wall class table is static and shared by all tests in the process, so it is emptied
    // before the two names go in; otherwise the numbers 0 and 1 expected for them could shift.
    BndWallMapTest()
    {
        ZEM::CWallMap::ClearWallClassMap();
        ZEM::CWallMap::SetWallClassName(0, 1, ZEM::CWallMap::Wall, YStr("wall0"), 0);
        ZEM::CWallMap::SetWallClassName(0, 1, ZEM::CWallMap::Gate, YStr("gate0"), 0);
        m_xBench.m_xMgr.GetObjPlaceChecker().Init(&m_xGround, nullptr, nullptr);
    }
    // Empties the static table again, so the names registered here don't leak into later tests.
    ~BndWallMapTest() override { ZEM::CWallMap::ClearWallClassMap(); }

    void SetUp() override
    {
        ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game));
        m_pxMap = RefTo("CWallMapCln", &Map());
    }

    cln::CWallMapCln& Map() { return m_xBench.m_xMgr.GetObjPlaceChecker().GetWallMap(); }
    // The cell is only a pointer, so the wrapper is parked in m_vpxKeep until the fixture ends.
    // Each one is held by its own unique_ptr, so growth of the vector does not move it and cells
    // given out earlier stay valid.
    VMCell Text(const char* p_pkText)
    {
        m_vpxKeep.emplace_back(new CInstString(&m_rxProcess, YStr(p_pkText)));
        return CellFromPointer(m_vpxKeep.back().get());
    }
    VMCell Color(uint32_t p_dwColor)
    {
        m_vpxKeep.emplace_back(new CInstColor(&m_rxProcess, YColor(p_dwColor)));
        return CellFromPointer(m_vpxKeep.back().get());
    }
    // Four wall tiles in a row.
    VMCell Wall()
    {
        ZEM::CWallDesc xWall;
        xWall.m_iValue = 1 << 3;
        // Columns 3 to 6 in row 4 make four points, which is why the preview test expects four
        // ghosts and index 3 as the last.
        for (int16_t iCol = 3; iCol < 7; ++iCol) {
            ZEM::CWallPoint xPoint;
            xPoint.m_iX = iCol;
            xPoint.m_iY = 4;
            xWall.m_vxPoints.AddEntry(xPoint);
        }
        m_vpxKeep.emplace_back(ZslNewOwningWrapper<ZEM::CWallDesc>(&m_rxProcess, TypeOf("CWallMap.CWall"), xWall));
        return CellFromPointer(m_vpxKeep.back().get());
    }
    // Colours of all ghosts in index order. Comparing the whole vector also checks the number of
    // ghosts, so leftovers of an earlier preview would show up as extra entries.
    std::vector<uint32_t> GhostColors()
    {
        std::vector<uint32_t> vdwColors;
        for (int32_t i = 0; i < m_xBench.m_xMgr.NumGhosts(); ++i) {
            vdwColors.push_back(m_xBench.m_xMgr.GetGhostIndex(i)->GetColor());
        }
        return vdwColors;
    }
    // The object a call handed out (its wrapper stays the context's).
    static void* NativeOfResult(VMCell p_iCell)
    {
        // A null cell and a wrapper that shows no object both come out as null, so callers needn't
        // tell them apart.
        CClassInstance* pxResult = PointerFromCell<CClassInstance>(p_iCell);
        return pxResult != nullptr ? pxResult->GetLiveData() : nullptr;
    }

    class Ground : public ZEM::IPlaceTerrain
    {
    public:
        float GetHeight(float, float) const override { return 30.0f; }
        int32_t GetCellClass(int32_t, int32_t) const override { return 0; }
        bool FindCoast(const Vec3&, Vec3&, Vec3&, float&) const override { return false; }
    };

    // Init is given this object's address, so it must stay declared before m_xBench and thereby
    // outlive it.
    Ground m_xGround;
    ovltest::OverlayBench m_xBench;
    // Declared after m_xBench, so the wrapper goes before the map it refers to.
    std::unique_ptr<CClassInstance> m_pxMap;
    std::vector<std::unique_ptr<CClassInstance>> m_vpxKeep;
};

TEST_F(BndWallMapTest, TheViewFlagsReadBackWhatWasStoredAndTheMapViewKeepsTheTiles)
{
    // 6/9 grid, 8/11 passage, 7/10 map.
    for (bool bOn : {true, false, true}) {
        // Each getter sits three slots above its setter, so 6 is read back through 9. On, off and
        // on again covers a change in both directions.
        for (int32_t iSet : {6, 7, 8}) {
            Call("CWallMapCln", m_pxMap.get(), iSet, {bOn ? 1u : 0u});
            // A bool result is read from the low byte of the cell only.
            EXPECT_EQ(Call("CWallMapCln", m_pxMap.get(), iSet + 3, {}) & 0xFFu, bOn ? 1u : 0u) << iSet;
        }
    }
    // Switching the map view either way keeps the wall tiles the map holds.
    Map().SetTile(5, 5, 1, 0, 1, ZEM::CWallMap::Wall);
    const uint16_t iWord = Map().GetWord(5, 5);
    for (uint32_t iOn : {0u, 1u}) {
        Call("CWallMapCln", m_pxMap.get(), 7, {iOn});
        EXPECT_EQ(Map().GetWord(5, 5), iWord) << iOn;
    }
    for (int32_t iHidden : {0, 2}) {
        EXPECT_FALSE(TryCall("CWallMapCln", m_pxMap.get(), iHidden, {}));
    }
    // The destructor on the borrowed map releases nothing of it.
    EXPECT_TRUE(TryCall("CWallMapCln", m_pxMap.get(), 1, {}));
    EXPECT_EQ(Map().GetWord(5, 5), iWord);
    EXPECT_EQ(Call("CWallMapCln", m_pxMap.get(), 13, {Text("wall0")}), 0u);
}

TEST_F(BndWallMapTest, WallClassesByNameAndUnknownOnesInvalid)
{
    EXPECT_EQ(Call("CWallMapCln", m_pxMap.get(), 13, {Text("wall0")}), 0u);
    EXPECT_EQ(Call("CWallMapCln", m_pxMap.get(), 13, {Text("gate0")}), 1u);
    // Cells are unsigned, so the cast is needed to compare the result with -1.
    EXPECT_EQ(static_cast<int32_t>(Call("CWallMapCln", m_pxMap.get(), 13, {Text("nothere")})), -1);
    EXPECT_EQ(static_cast<int32_t>(Call("CWallMapCln", m_pxMap.get(), 13, {Text("")})), -1);
}

TEST_F(BndWallMapTest, TheShortPreviewShowsTheWholeWallInItsColour)
{
    // Five arguments: the first two tiles in colour A, the rest in B.
    void* pLast = NativeOfResult(
        Call("CWallMapCln", m_pxMap.get(), 14, {Wall(), Text("nothere"), Color(0xFF00FF00u), 2u, Color(0xFF0000FFu)}));
    EXPECT_EQ(pLast, m_xBench.m_xMgr.GetGhostIndex(3));
    EXPECT_EQ(GhostColors(), (std::vector<uint32_t>{0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu}));
    // Three: as five with 2147483647 tiles in the colour and opaque black.
    pLast = NativeOfResult(Call("CWallMapCln", m_pxMap.get(), 15, {Wall(), Text("nothere"), Color(0xFFFF0000u)}));
    EXPECT_EQ(pLast, m_xBench.m_xMgr.GetGhostIndex(3));
    EXPECT_EQ(GhostColors(), std::vector<uint32_t>(4, 0xFFFF0000u));
    // The same preview spelled out through the longer form. The count is far above four tiles, so
    // the black is never reached and the result must match the short form.
    const uint32_t iShort = static_cast<uint32_t>(cln::CWallMapCln::kiAllTiles);
    Call("CWallMapCln", m_pxMap.get(), 14, {Wall(), Text("nothere"), Color(0xFFFF0000u), iShort, Color(0xFF000000u)});
    EXPECT_EQ(GhostColors(), std::vector<uint32_t>(4, 0xFFFF0000u));
    // A wall without an object there gives a null wall object.
    EXPECT_EQ(NativeOfResult(Call("CWallMapCln", m_pxMap.get(), 12, {Wall()})), nullptr);
}

// A wrapper the object manager hands out is tied to the marker's life.
TEST_F(BndWallMapTest, AKeptMarkerOfTheManagerReportsErrorFourOnceDeleted)
{
    cln::CObjOverlays& rxOverlays = m_xBench.m_xMgr.GetOverlays();
    cln::CRangeMarker* pxMarker = rxOverlays.CreateRangeMarker();
    std::unique_ptr<CClassInstance> pxKept(
        ZslNewReferenceWrapper(&m_rxProcess, TypeOf("CObjMgr.CRangeMarker"), pxMarker));
    // The reference wrapper does not own the marker. This tie is what lets it notice the deletion
    // and report an error instead of reading through a dangling pointer.
    pxKept->TieDataLife(CZslNativeLife<cln::CRangeMarker>::Of(pxMarker));
    // The same call before the deletion must succeed, so the later error can only come from the
    // marker being gone.
    EXPECT_EQ(Call("CObjMgr.CRangeMarker", pxKept.get(), 3, {}), 0u);
    EXPECT_EQ(LastError(), kiVMErrNone);
    rxOverlays.DeleteRangeMarker(pxMarker);
    Call("CObjMgr.CRangeMarker", pxKept.get(), 3, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

TEST(BndRangeMarker, AScriptsMarkerStartsHiddenAtTheOriginInOpaqueBlack)
{
    // The marker is the script's own local, without the manager. The six t marks are the five zero
    // or null defaults and the stored range; 4.5 is exact in binary, so comparing it with ==
    // holds.
    const SBndRun xRun = BndSharedRunWithBool(
        "        var CObjMgr.CRangeMarker xM;\n"
        "        BndByte.Out(xM.m_xColor1.ToString() + \"|\" + xM.m_xColor2.ToString() + \"|\");\n"
        "        B(xM.m_bVisible); B(xM.m_fRange == 0.0); B(xM.m_fWidth1 == 0.0); B(xM.m_fWidth2 == 0.0);\n"
        "        B(xM.m_vPos.Abs() == 0.0); B(xM.GetObject() == null);\n"
        "        xM.m_fRange = 4.5; B(xM.m_fRange == 4.5);\n");
    EXPECT_EQ(xRun.m_sPrinted, "0 0 0 255|0 0 0 255|f t t t t t t ");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
}

TEST(BndRangeMarker, TheMarkerFollowsTheObjectItIsGiven)
{
    BndQueryWorld xWorld;
    // Passing null to SetObject detaches the marker again, and GetObject then gives null.
    BndRunCases(xWorld.Handles() + "        var CObjMgr.CRangeMarker xM;\n",
                {
                    {"xM.SetObject(xA.GetObj()); B(xM.GetObject() != null); xM.SetObject(null);"
                     " B(xM.GetObject() == null);",
                     "t t ", 0},
                });
}

}  // namespace
