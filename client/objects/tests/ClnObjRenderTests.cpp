// The object manager's frame render on a recording renderer: the render
// list, the passes, markers, simple shadows, the hover choice and the
// mirage feed.
#include "ClnObjRenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace objrender;

namespace {

// Renders frames of the object manager on a bench that records draws, notes and feeds, then
// compares the render list and those records with hand-worked values. A test builds a fresh
// FrameBench, adds objects, sets fields of the services or environment, calls Render and reads the
// outcome back. The constructor makes player 0 the local one and turns culling off, so a test
// about culling has to turn it on again and supply the shown blocks. Draw records add up from
// frame to frame, so a count after a second Render is a total unless m_vxDrawn was cleared in
// between.
struct FrameBench : RenderBench
{
    FrameBench()
    {
        m_xServices.m_xMode.m_iLocalPlayer = 0;
        m_xMgr.SetNoCulling(true);
    }
    // The owner is set after Add but before the first Render, so the first frame already sees it.
    // The tests pass -1 for an unowned object.
    RenderObj* AddUnit(const char* p_pkType, const Vec3& p_krvPos, int32_t p_iOwner, const char* p_pkName = "")
    {
        RenderObj* pxObj = Add(p_pkType, p_krvPos, 0, p_pkName);
        pxObj->SetOwner(p_iOwner);
        return pxObj;
    }
    // Searches by pointer identity and returns null for an object that is not listed, which tests
    // use as the sign that it was culled. The result points into the manager's own list, so read
    // it before the next Render.
    const CObjMgr::TRenderEntry* Entry(const CObj* p_pkObj) const
    {
        for (const CObjMgr::TRenderEntry& krEntry : m_xMgr.GetRenderList()) {
            if (krEntry.m_pxObj == p_pkObj) {
                return &krEntry;
            }
        }
        return nullptr;
    }
    // One frame whose pick records hold the objects, picked.
    void FrameWithPicks(std::initializer_list<CObj*> p_xPicked)
    {
        // Old records go first, so an empty argument list gives a frame with nothing picked.
        m_xEnv.m_vxPickRecords.clear();
        for (CObj* pxObj : p_xPicked) {
            // Each record carries the same numbers, so only the order of the arguments and the
            // state of the objects can tell two picks apart.
            m_xEnv.m_vxPickRecords.push_back({pxObj, 1.0f, 2.0f, true});
        }
        m_xMgr.Render();
    }
};

}  // namespace

TEST(ObjRender, TheSubPassFollowsTheCategoryNearAndItsLowBitBeyondTheClipDistance)
{
    struct Case
    {
        const char* m_pkType;
        int32_t m_iOwner;
        int32_t m_iNear;
        int32_t m_iFar;
    };
    // The far values equal four times the low bit of the category: 1 and 7 are odd and give 4,
    // while 2 and 4 are even and give 0. The near values have no such formula here and are listed
    // one by one.
    const Case axCases[] = {
        {"BLDG", -1, 4, 4},  // category 1
        {"CHTR", 2, 2, 0},   // category 2: owned units
        {"CHTR", -1, 1, 0},  // category 4: unowned units
        {"SHIP", -1, 3, 4},  // category 7: the others
    };
    for (const Case& krCase : axCases) {
        FrameBench xBench;
        // A distance of 20 falls between the objects at x = 10 and x = 30, so a single frame
        // yields both the near and the far value.
        xBench.m_xMgr.SetClipDist(20.0f);
        RenderObj* pxNear = xBench.AddUnit(krCase.m_pkType, Vec3(10, 0, 0), krCase.m_iOwner);
        RenderObj* pxFar = xBench.AddUnit(krCase.m_pkType, Vec3(30, 0, 0), krCase.m_iOwner);
        xBench.m_xMgr.Render();
        ASSERT_NE(xBench.Entry(pxNear), nullptr);
        ASSERT_NE(xBench.Entry(pxFar), nullptr);
        EXPECT_EQ(xBench.Entry(pxNear)->m_iSubPass, krCase.m_iNear) << krCase.m_pkType << krCase.m_iOwner;
        EXPECT_EQ(xBench.Entry(pxFar)->m_iSubPass, krCase.m_iFar) << krCase.m_pkType << krCase.m_iOwner;
    }
    // The list comes sorted by sub-pass.
    FrameBench xMixed;
    // Types repeat every 4 objects and owners every 3, so the 12 objects pair each type with one
    // owned and two unowned cases; CHTR, for example, comes at i = 1, 5 and 9, and only 9 is
    // owned. Buildings and units alternate, so the order of adding is not already sorted.
    for (int32_t i = 0; i < 12; ++i) {
        const char* apkTypes[4] = {"BLDG", "CHTR", "SHIP", "TREE"};
        xMixed.AddUnit(apkTypes[i % 4], Vec3(float(5 + i), 0, 0), i % 3 == 0 ? 1 : -1);
    }
    xMixed.m_xMgr.Render();
    const std::vector<CObjMgr::TRenderEntry>& krList = xMixed.m_xMgr.GetRenderList();
    ASSERT_EQ(krList.size(), 12u);
    // Only the sub-pass is compared. Entries that share one may stand in any order without failing
    // the check.
    EXPECT_TRUE(std::is_sorted(krList.begin(), krList.end(), [](const auto& p_krA, const auto& p_krB) {
        return p_krA.m_iSubPass < p_krB.m_iSubPass;
    }));
}

TEST(ObjRender, CandidatesComeFromTheShownBlocksEachOnceAndTheRestFollowTheirPaths)
{
    FrameBench xBench;
    xBench.m_xMgr.SetNoCulling(false);
    // A box is given as corner and size, so these two cover x from 0 to 32 and from 32 to 64. The
    // object at x = 32 stands on the shared face and can be found through both blocks, yet must be
    // listed and drawn once. The one at x = 80 is in neither.
    xBench.m_xServices.m_vxBlocks = {Vesk::CAABox(Vec3(0, 0, 0), Vec3(32, 32, 100)),
                                     Vesk::CAABox(Vec3(32, 0, 0), Vec3(32, 32, 100))};
    RenderObj* pxEdge = xBench.Add("BLDG", Vec3(32, 10, 0), 0, "edge");
    RenderObj* pxInside = xBench.Add("BLDG", Vec3(5, 5, 0), 0, "inside");
    RenderObj* pxOutside = xBench.Add("BLDG", Vec3(80, 5, 0), 0, "outside");
    // Paths that hold each object where it stands.
    for (RenderObj* pxObj : {pxEdge, pxInside, pxOutside}) {
        ZEM::CVisualisationPath xPath;
        xPath.Reset(-100.0, true);
        // Both keys hold the same position, so stepping along the path between -100 and 1000
        // leaves the object in place. The step can then be seen in the state bit without changing
        // which block the object is in.
        xPath.AddPosKey(pxObj->GetPos(), -100.0);
        xPath.AddPosKey(pxObj->GetPos(), 1000.0);
        xPath.CalcEndTime();
        pxObj->SetPath(xPath);
    }
    xBench.m_xMgr.Render();
    EXPECT_NE(xBench.Entry(pxEdge), nullptr);
    EXPECT_NE(xBench.Entry(pxInside), nullptr);
    EXPECT_EQ(xBench.Entry(pxOutside), nullptr);
    EXPECT_EQ(xBench.m_xMgr.GetRenderList().size(), 2u);
    EXPECT_EQ(xBench.m_xRenderer.Count(pxEdge), 1);
    // Each object steps along its path: candidates while listed, the
    // others in the walk over all objects.
    for (const RenderObj* pkObj : {pxEdge, pxInside, pxOutside}) {
        EXPECT_TRUE(pkObj->HasState(CObj::kdwStatePathMoved)) << pkObj->GetName().c_str();
    }
    for (const RenderObj* pkObj : {pxEdge, pxInside, pxOutside}) {
        EXPECT_FALSE(pkObj->HasState(0x80000));
    }
}

TEST(ObjRender, EachFrameSeesTheMovesHidingAndDeletionsSinceTheFrameBefore)
{
    FrameBench xBench;
    xBench.m_xMgr.SetNoCulling(false);
    xBench.m_xServices.m_vxBlocks = {Vesk::CAABox(Vec3(0, 0, 0), Vec3(32, 32, 100))};
    RenderObj* pxLeaving = xBench.AddUnit("CHTR", Vec3(5, 5, 0), 0, "leaving");
    RenderObj* pxArriving = xBench.AddUnit("CHTR", Vec3(80, 5, 0), 0, "arriving");
    RenderObj* pxHidden = xBench.AddUnit("CHTR", Vec3(10, 5, 0), 0, "hidden");
    RenderObj* pxFogged = xBench.AddUnit("CHTR", Vec3(15, 5, 0), 0, "fogged");
    RenderObj* pxDeleted = xBench.AddUnit("CHTR", Vec3(20, 5, 0), 0, "deleted");
    // Names are sorted so that the comparison does not depend on the order of the render list. The
    // lambda reads the list anew at each call and returns copies, so it can be used after every
    // frame.
    const auto Listed = [&xBench] {
        std::vector<YStr> vsNames;
        for (const CObjMgr::TRenderEntry& krEntry : xBench.m_xMgr.GetRenderList()) {
            vsNames.push_back(krEntry.m_pxObj->GetName());
        }
        std::sort(vsNames.begin(), vsNames.end());
        return vsNames;
    };
    xBench.m_xMgr.Render();
    EXPECT_EQ(Listed(), (std::vector<YStr>{"deleted", "fogged", "hidden", "leaving"}));

    pxLeaving->SetPos(80, 20, 0);
    pxArriving->SetPos(25, 25, 0);
    // Mask 0xFE lacks only bit 0, the bit of local player 0, so the unit is hidden from that
    // player alone. The mask 0x01 set further down gives exactly that bit back.
    pxHidden->SetVisibleMask(0xFE);
    pxFogged->SetState(CObj::kdwStateFOWVisible, false);
    xBench.m_xMgr.DeleteObj(pxDeleted->GetHandle());
    // The deletion is carried out between the two frames, so treat pxDeleted as dangling from here
    // on. The checks below look for its name and never touch the pointer.
    xBench.m_xMgr.ProcessDeletions();
    // Without this the draw of the leaving unit in the first frame would still be counted, and the
    // zero expected below would fail.
    xBench.m_xRenderer.m_vxDrawn.clear();
    xBench.m_xMgr.Render();
    EXPECT_EQ(Listed(), (std::vector<YStr>{"arriving"}));
    EXPECT_EQ(xBench.m_xRenderer.Count(pxLeaving), 0);
    EXPECT_EQ(xBench.m_xRenderer.Count(pxHidden), 0);
    EXPECT_EQ(xBench.m_xRenderer.Count(pxArriving), 1);

    // Shown again for the local player: listed the next frame.
    pxHidden->SetVisibleMask(0x01);
    pxFogged->SetState(CObj::kdwStateFOWVisible, true);
    xBench.m_xMgr.Render();
    EXPECT_EQ(Listed(), (std::vector<YStr>{"arriving", "fogged", "hidden"}));
}

TEST(ObjRender, ACameraInsideABuildingsShrunkenBoxHidesIt)
{
    struct Case
    {
        Vec3 m_vSize;
        Vec3 m_vEye;
        bool m_bDrawn;
    };
    // Taking a unit off each side of an edge of 10 leaves 1 to 9. The centre at 5 is inside that,
    // so the building is hidden; an eye at x = 0.5 is inside the full box but outside the shrunken
    // one, so it is drawn. In the flat row an eye lying exactly in the plane of the box does not
    // count as inside.
    const Case axCases[] = {
        {Vec3(10, 10, 10), Vec3(5, 5, 5), false},    // the centre
        {Vec3(10, 10, 10), Vec3(0.5f, 5, 5), true},  // within the outer unit
        {Vec3(10, 10, 0), Vec3(5, 5, 0), true},      // a flat box keeps its zero edge
    };
    for (const Case& krCase : axCases) {
        FrameBench xBench;
        xBench.DescOf(0)->m_vOrigin = Vec3(0, 0, 0);
        xBench.DescOf(0)->m_vSize = krCase.m_vSize;
        RenderObj* pxHall = xBench.Add("BLDG", Vec3(0, 0, 0));
        xBench.m_xMgr.SetNoCulling(false);
        // The block surrounds the building at the origin in all cases, so only the position of the
        // eye can keep it from being drawn.
        xBench.m_xServices.m_vxBlocks = {Vesk::CAABox(Vec3(-16, -16, 0), Vec3(32, 32, 100))};
        xBench.m_xEnv.m_vEye = krCase.m_vEye;
        xBench.m_xMgr.Render();
        EXPECT_EQ(xBench.m_xRenderer.Count(pxHall), krCase.m_bDrawn ? 1 : 0) << krCase.m_vEye.x;
    }
}

TEST(ObjRender, AHiddenUnitIsAnimatedOnlyWhenNearerThan500)
{
    // The two distances sit on either side of a strict limit: at 499 the hidden unit is animated
    // once, at exactly 500 no longer. It is drawn in neither case.
    for (const float fX : {499.0f, 500.0f}) {
        FrameBench xBench;
        RenderObj* pxUnit = xBench.AddUnit("CHTR", Vec3(fX, 0, 0), 1, "unit");
        pxUnit->SetVisibleRaw(0);
        xBench.m_xMgr.Render();
        EXPECT_EQ(xBench.m_xRenderer.Count(pxUnit), 0);
        EXPECT_EQ(pxUnit->m_aiAnimated[0], fX < 500.0f ? 1 : 0) << fX;
    }
}

TEST(ObjRender, WithoutCullingEveryObjectIsDrawnAtLevelZeroWithBit31OnlyDuringItsDraw)
{
    FrameBench xBench;
    RenderObj* pxFogged = xBench.Add("BLDG", Vec3(140, 0, 0));
    pxFogged->SetState(CObj::kdwStateFOWVisible, false);
    RenderObj* pxFar = xBench.AddUnit("CHTR", Vec3(300, 0, 0), 0);
    xBench.m_xMgr.Render();
    for (const RenderObj* pkObj : {pxFogged, pxFar}) {
        const Drawn* pkDrawn = xBench.m_xRenderer.Find(pkObj);
        ASSERT_NE(pkDrawn, nullptr);
        // The recorder notes the bit while the object is being drawn, and the object itself is
        // asked after the frame. Both checks are needed: the first shows that the bit is set in
        // time, the second that it does not stay on for later frames.
        EXPECT_TRUE(pkDrawn->m_bNoCullingAtDraw);
        EXPECT_FALSE(pkObj->IsNoCulling());
        EXPECT_EQ(xBench.Entry(pkObj)->m_iLod, 0);
        EXPECT_EQ(pkObj->GetLastLod(), 0);
    }
    // With culling the fogged one only animates and the far one is too far.
    xBench.m_xMgr.SetNoCulling(false);
    // The block runs from x = 0 to 512 and y = -32 to 32, so it holds both objects. Neither can be
    // missing merely because its block is not shown.
    xBench.m_xServices.m_vxBlocks = {Vesk::CAABox(Vec3(0, -32, 0), Vec3(512, 64, 100))};
    xBench.m_xRenderer.m_vxDrawn.clear();
    xBench.m_xMgr.Render();
    EXPECT_TRUE(xBench.m_xRenderer.m_vxDrawn.empty());
}

TEST(ObjRender, TheCameraViewForLevelsIsAskedOncePerFrameAndItsChangeCountsTheNextFrame)
{
    FrameBench xBench;
    xBench.m_xMgr.SetNoCulling(false);
    xBench.m_xServices.m_vxBlocks = {Vesk::CAABox(Vec3(0, -32, 0), Vec3(64, 64, 100))};
    // Depth along x.
    cln::TLodView& rxView = xBench.m_xServices.m_xLodView;
    rxView.m_bValid = true;
    rxView.m_xView.At(0, 2) = 1.0f;
    rxView.m_fViewDepth = 100.0f;
    RenderObj* pxNear = xBench.AddUnit("CHTR", Vec3(10, 0, 0), 0);
    RenderObj* pxFar = xBench.AddUnit("ANML", Vec3(40, 0, 0), 0);
    RenderObj* pxTree = xBench.Add("TREE", Vec3(20, 0, 0));
    xBench.m_xMgr.Render();
    EXPECT_EQ(xBench.m_xServices.m_iLodViewsAsked, 1);
    for (RenderObj* pxObj : {pxNear, pxFar, pxTree}) {
        const CObjMgr::TRenderEntry* pkEntry = xBench.Entry(pxObj);
        ASSERT_NE(pkEntry, nullptr);
        // Outside a frame the view is asked at each call.
        EXPECT_EQ(pkEntry->m_iLod, xBench.m_xMgr.GetLODLevel(pxObj, pkEntry->m_fDist));
    }
    // The frame asked once for all its objects. Of the three direct calls above, the two units ask
    // once each and the tree not at all, which makes 1 + 2 = 3.
    EXPECT_EQ(xBench.m_xServices.m_iLodViewsAsked, 3);

    // The units lie at depths 10 and 40, so a view depth of 20 keeps the first and drops the
    // second. The new value is picked up because the next frame asks for the view again, which
    // raises the count from 3 to 4.
    rxView.m_fViewDepth = 20.0f;
    xBench.m_xRenderer.m_vxDrawn.clear();
    xBench.m_xMgr.Render();
    EXPECT_EQ(xBench.m_xServices.m_iLodViewsAsked, 4);
    EXPECT_EQ(xBench.m_xRenderer.Count(pxNear), 1);
    EXPECT_EQ(xBench.m_xRenderer.Count(pxFar), 0);
    EXPECT_EQ(xBench.m_xRenderer.Count(pxTree), 1) << "the general row asks no view";
}

TEST(ObjRender, ObjectsAreDrawnEveryFrameWithoutAShadowRenderer)
{
    FrameBench xBench;
    RenderObj* pxObj = xBench.Add("BLDG", Vec3(10, 0, 0));
    for (int32_t i = 0; i < 3; ++i) {
        xBench.m_xMgr.Render();
    }
    EXPECT_EQ(xBench.m_xRenderer.Count(pxObj), 3);
    EXPECT_EQ(xBench.m_xEnv.CountNotes("receive+"), 0);
    xBench.m_xEnv.m_xShadow = {true, true, false, false, false, 2};
    xBench.m_xMgr.Render();
    // Three frames without shadows and one with them make 4. Rendering the shadow map therefore
    // adds no draw of its own to the count.
    EXPECT_EQ(xBench.m_xRenderer.Count(pxObj), 4);
    EXPECT_EQ(xBench.m_xEnv.CountNotes("shadow map"), 1);
    EXPECT_EQ(xBench.m_xEnv.CountNotes("receive+"), 1);
    EXPECT_EQ(xBench.m_xEnv.CountNotes("receive-"), 1);
}

TEST(ObjRender, HeroesGetTheBigRingAndUnitsWithItemsTheSmallOne)
{
    FrameBench xBench;
    xBench.m_xMgr.SetHeroPrefixes({YStr("Hero_")});
    RenderObj* pxHero = xBench.AddUnit("CHTR", Vec3(10, 0, 0), 3, "Hero_Bob");
    RenderObj* pxCarrier = xBench.AddUnit("CHTR", Vec3(11, 0, 0), 3, "Carrier");
    RenderObj* pxEmpty = xBench.AddUnit("CHTR", Vec3(12, 0, 0), 3, "Empty");
    RenderObj* pxStray = xBench.AddUnit("ANML", Vec3(13, 0, 0), 9, "Stray");
    // Items are objects the manager knows; each carrier gets its update.
    auto* pxItem = new RenderObj(objtest::TypeCode("ITEM"));
    pxItem->SetGuid(objtest::MakeObjGuid(1));
    xBench.m_xMgr.AddObj(pxItem);
    const std::pair<RenderObj*, int32_t> axCarried[] = {{pxHero, 2}, {pxCarrier, 1}, {pxEmpty, 0}, {pxStray, 1}};
    for (const auto& [pxObj, iItems] : axCarried) {
        pxObj->UseAttribs();
        // The same item guid is repeated as often as the count says, so one known item object
        // serves all the carriers, and the hero holds it twice.
        const std::vector<CGuid> vxItems(static_cast<size_t>(iItems), objtest::MakeObjGuid(1));
        ASSERT_TRUE(objtest::ApplyRecord(*pxObj, ZEM::UF_Inventory, objtest::InventorySection(4, iItems, vxItems)));
    }
    xBench.m_xMgr.Render();
    const std::vector<CObjMgr::TGroundMarker>& krMarkers = xBench.m_xMgr.GetGroundMarkers();
    // The markers belong to the hero, the carrier and the stray, in the order they were added. The
    // hero's two items do not add a small ring to its big one, and the unit with an empty
    // inventory gets none.
    ASSERT_EQ(krMarkers.size(), 3u);
    EXPECT_FLOAT_EQ(krMarkers[0].m_fRadius, 3.0f);
    EXPECT_FLOAT_EQ(krMarkers[1].m_fRadius, 1.4f);
    EXPECT_EQ(krMarkers[0].m_iTile, -1);
    // Owner 3 sits in colour slot 4; an owner outside 0..7 is white.
    EXPECT_EQ(krMarkers[0].m_dwColor, 0xFF000004u);
    EXPECT_EQ(krMarkers[2].m_dwColor, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(krMarkers[2].m_vPos.x, 13.0f);
}

TEST(ObjRender, BuffDecalsMakeTheSeeThroughLookAndAMarkerByTheVisibilityTable)
{
    struct Case
    {
        int32_t m_iOwner;
        int32_t m_iVisibility;
        int32_t m_iRelation;
        bool m_bMarker;
    };
    // Player 0 is local and the relation is set for player 2 only. At visibility 0 the local
    // player's own unit is marked and player 2's is not; at 1 player 2's is marked. At 2 the mark
    // appears for relation 0 but not 1, at 3 for relation 2 but not 0, and the unowned unit gets
    // none.
    const Case axCases[] = {
        {0, 0, 1, true},  {2, 0, 0, false}, {2, 1, 1, true},  {2, 2, 0, true},
        {2, 2, 1, false}, {2, 3, 2, true},  {2, 3, 0, false}, {-1, 3, 2, false},
    };
    for (const Case& krCase : axCases) {
        FrameBench xBench;
        // Two entries share a name, and the first one decides, which is why tile 7 is expected and
        // never 9. The rows without a marker also show that the second entry does not step in when
        // the first is refused.
        xBench.m_xMgr.SetBuffDecals(
            {{YStr("Other"), 5, 1}, {YStr("Name"), 7, krCase.m_iVisibility}, {YStr("Name"), 9, 1}});
        xBench.m_xServices.m_aiRelations[2] = krCase.m_iRelation;
        RenderObj* pxUnit = xBench.AddUnit("CHTR", Vec3(10, 0, 0), krCase.m_iOwner);
        // This list is separated by a comma and the building's list below by a semicolon; the
        // see-through entry has to be found in both.
        pxUnit->UseAttribs().SetValue(YStr("BuffDecals"), "is_invisible,Name");
        xBench.m_xMgr.Render();
        EXPECT_TRUE(pxUnit->HasState(CObj::kdwStateBuffInvisible));
        ASSERT_NE(xBench.m_xRenderer.Find(pxUnit), nullptr);
        EXPECT_EQ(xBench.m_xRenderer.Find(pxUnit)->m_iRenderFlags & 0x8000, 0x8000);
        const std::vector<CObjMgr::TGroundMarker>& krMarkers = xBench.m_xMgr.GetGroundMarkers();
        ASSERT_EQ(krMarkers.size(), krCase.m_bMarker ? 1u : 0u) << krCase.m_iOwner << " " << krCase.m_iVisibility;
        if (krCase.m_bMarker) {
            EXPECT_EQ(krMarkers[0].m_iTile, 7);
            EXPECT_FLOAT_EQ(krMarkers[0].m_fRadius, 3.0f);
        }
    }
    // A building only takes the see-through part; without the value the
    // bit goes again.
    FrameBench xBench;
    // Visibility 1 and a local owner put nothing in the way of a marker, so its absence comes from
    // the object being a building.
    xBench.m_xMgr.SetBuffDecals({{YStr("Name"), 7, 1}});
    RenderObj* pxHall = xBench.AddUnit("BLDG", Vec3(10, 0, 0), 0);
    pxHall->UseAttribs().SetValue(YStr("BuffDecals"), "Name;is_invisible");
    xBench.m_xMgr.Render();
    EXPECT_TRUE(pxHall->HasState(CObj::kdwStateBuffInvisible));
    EXPECT_TRUE(xBench.m_xMgr.GetGroundMarkers().empty());
    pxHall->UseAttribs().SetValue(YStr("BuffDecals"), "");
    xBench.m_xMgr.Render();
    EXPECT_FALSE(pxHall->HasState(CObj::kdwStateBuffInvisible));
}

TEST(ObjRender, MirageStrengthFallsWithDistanceAndEndsNear40)
{
    struct Case
    {
        float m_fDist;
        int32_t m_iKind;
        float m_fStrength;
    };
    // The strength is 2 * 20 / distance - 1, held at 1 at most: 10 would give 3 and becomes 1, and
    // 30 gives 1/3. At 39.5 about 0.0127 is left and still fed, while 39.61 would give about
    // 0.0098 and is dropped, so the cut lies between those two strengths. The last row is near
    // enough but has kind 0, which feeds nothing.
    const Case axCases[] = {{10.0f, 1, 1.0f},
                            {30.0f, 1, 1.0f / 3.0f},
                            {39.61f, 1, 0.0f},
                            {39.5f, 1, 2.0f * 20.0f / 39.5f - 1.0f},
                            {10.0f, 0, 0.0f}};
    for (const Case& krCase : axCases) {
        FrameBench xBench;
        xBench.m_xRenderer.m_vxHeat = {{krCase.m_iKind, Vec3(krCase.m_fDist, 0, 0)}};
        xBench.m_xMgr.Render();
        if (krCase.m_fStrength == 0.0f) {
            EXPECT_TRUE(xBench.m_xEnv.m_vxMirage.empty()) << krCase.m_fDist;
            // A strength of 0 in the table stands for no entry at all, not for an entry of zero
            // strength, so there is nothing to index below.
            continue;
        }
        ASSERT_EQ(xBench.m_xEnv.m_vxMirage.size(), 1u);
        EXPECT_NEAR(xBench.m_xEnv.m_vxMirage[0].m_fStrength, krCase.m_fStrength, 1e-5f);
        // The source is at height 0 and the effect is raised in proportion to its strength: at
        // distance 30 that is 1.05 / 3 = 0.35.
        EXPECT_NEAR(xBench.m_xEnv.m_vxMirage[0].m_vPos.z, 1.05f * krCase.m_fStrength, 1e-5f);
    }
}

TEST(ObjRender, TheHoveredObjectStaysForFramesByItsRadiusAndExcludeEndsThat)
{
    struct Case
    {
        float m_fSide;
        bool m_bExclude;
        int32_t m_iFramesKept;
    };
    // A box side of 3 gives radius 1.5, of 16 radius 8.
    const Case axCases[] = {{3.0f, false, 6}, {16.0f, false, 1}, {3.0f, true, 0}};
    for (const Case& krCase : axCases) {
        FrameBench xBench;
        xBench.DescOf(0)->m_vSize = Vec3(krCase.m_fSide, krCase.m_fSide, 2);
        RenderObj* pxObj = xBench.AddUnit("CHTR", Vec3(10, 0, 0), 0);
        pxObj->SetFlagsRaw(CObj::kdwSelectable);
        xBench.FrameWithPicks({pxObj});
        ASSERT_EQ(xBench.m_xMgr.GetHitObj(), pxObj->GetHandle());
        if (krCase.m_bExclude) {
            xBench.m_xMgr.ExcludeHoveredObj(pxObj->GetHandle());
        }
        int32_t iKept = 0;
        // Ten frames exceed the longest stay of 6, so the loop also sees the object being let go.
        for (int32_t i = 0; i < 10; ++i) {
            xBench.FrameWithPicks({});
            if (xBench.m_xMgr.GetHitObj() == pxObj->GetHandle()) {
                // This demands that the kept frames run on from the first without a gap. If the
                // object were lost at i = 1 and back at i = 2, iKept would be 1 there and the
                // check would fail.
                EXPECT_EQ(iKept, i);
                EXPECT_EQ(xBench.m_xMgr.GetHoveredObjs().FindEntry(pxObj->GetHandle()), 0);
                ++iKept;
            }
        }
        EXPECT_EQ(iKept, krCase.m_iFramesKept) << krCase.m_fSide;
    }
}

TEST(ObjRender, AnExtendedHoveredObjectThatDiesLinksOrLosesSelectableLeavesNextFrame)
{
    for (int32_t iChange = 0; iChange < 3; ++iChange) {
        FrameBench xBench;
        RenderObj* pxObj = xBench.AddUnit("CHTR", Vec3(10, 0, 0), 0);
        RenderObj* pxCart = xBench.AddUnit("VHCL", Vec3(12, 0, 0), 0);
        pxObj->SetFlagsRaw(CObj::kdwSelectable);
        // The handle is copied out first because the first variant deletes the object; the checks
        // after the change use the handle alone.
        const CClntHndl xHandle = pxObj->GetHandle();
        xBench.m_xMgr.IncludeHoveredObj(xHandle);
        xBench.FrameWithPicks({});
        // Nothing is picked in this frame, so the object is hovered only because it was included
        // by hand. Checking that first ties its later absence to the change made below.
        EXPECT_GE(xBench.m_xMgr.GetHoveredObjs().FindEntry(xHandle), 0);
        if (iChange == 0) {
            xBench.m_xMgr.DeleteObj(xHandle);
            xBench.m_xMgr.ProcessDeletions();
        } else if (iChange == 1) {
            ASSERT_TRUE(pxCart->LinkTo(-1, *pxObj));
        } else {
            pxObj->SetFlagsRaw(0);
        }
        xBench.FrameWithPicks({});
        EXPECT_EQ(xBench.m_xMgr.GetExtHoveredObjs().NumEntries(), 0) << iChange;
        EXPECT_EQ(xBench.m_xMgr.GetHoveredObjs().FindEntry(xHandle), -1) << iChange;
    }
}

TEST(ObjRender, TheHitObjectPrefersAnUnselectedPickAndJoinsTheDragBox)
{
    FrameBench xBench;
    RenderObj* pxChosen = xBench.AddUnit("CHTR", Vec3(10, 0, 0), 0);
    RenderObj* pxSelected = xBench.AddUnit("CHTR", Vec3(11, 0, 0), 0);
    for (RenderObj* pxObj : {pxChosen, pxSelected}) {
        pxObj->SetFlagsRaw(CObj::kdwSelectable);
    }
    xBench.m_xEnv.m_xSelection.AddEntry(pxSelected->GetHandle());
    // The selected unit comes first in the picks, so the other can only win by being unselected.
    xBench.FrameWithPicks({pxSelected, pxChosen});
    EXPECT_EQ(xBench.m_xMgr.GetHitObj(), pxChosen->GetHandle());
    EXPECT_EQ(xBench.m_xMgr.GetDragboxObjs().FindEntry(pxChosen->GetHandle()), 0);
    // Within 300 ms of a selection change the order stays.
    xBench.m_xEnv.m_iSelectionChange = xBench.m_xEnv.m_iNowMs - 300;
    xBench.FrameWithPicks({pxSelected, pxChosen});
    EXPECT_EQ(xBench.m_xMgr.GetHitObj(), pxSelected->GetHandle());
}

TEST(ObjRender, VideoOrADisabledManagerChangesNothing)
{
    // One flag drives both settings. When true, video plays and the manager stays enabled; when
    // false, there is no video but the manager is disabled. Each run thus has a single reason to
    // skip the frame.
    for (const bool bVideo : {true, false}) {
        FrameBench xBench;
        xBench.m_xMgr.SetHeroPrefixes({YStr("Hero")});
        RenderObj* pxHero = xBench.AddUnit("CHTR", Vec3(10, 0, 0), 0, "Hero");
        pxHero->SetFlagsRaw(CObj::kdwSelectable);
        xBench.FrameWithPicks({pxHero});
        // The size is taken after a normal frame that filled the list, the marker and the hit
        // object. The skipped frame must add no note and must leave those results standing instead
        // of emptying them.
        const size_t iJournal = xBench.m_xEnv.m_vsJournal.size();
        xBench.m_xEnv.m_bVideo = bVideo;
        xBench.m_xMgr.SetEnable(bVideo);
        xBench.FrameWithPicks({});
        EXPECT_EQ(xBench.m_xEnv.m_vsJournal.size(), iJournal);
        EXPECT_EQ(xBench.m_xMgr.GetRenderList().size(), 1u);
        EXPECT_EQ(xBench.m_xMgr.GetGroundMarkers().size(), 1u);
        EXPECT_EQ(xBench.m_xMgr.GetHitObj(), pxHero->GetHandle());
        EXPECT_EQ(xBench.m_xRenderer.Count(pxHero), 1);
    }
}

TEST(ObjRender, FivePassesInOrderAndTheSamplerBiasRestored)
{
    FrameBench xBench;
    xBench.m_xEnv.m_fMipBias = 0.25f;
    xBench.m_xMgr.SetObjectMipBias(-1.5f);
    xBench.m_xMgr.Render();
    std::vector<std::string> vsPasses;
    for (const std::string& krLine : xBench.m_xEnv.m_vsJournal) {
        // Calling rfind with position 0 tests for a prefix, so begin and mip lines match whatever
        // follows them. Other notes are left out, and only the order of the kept lines is
        // compared.
        if (krLine.rfind("begin", 0) == 0 || krLine == "end" || krLine == "trees" || krLine.rfind("mip", 0) == 0) {
            vsPasses.push_back(krLine);
        }
    }
    // No object was added, so each pass begins and ends even with nothing to draw. The trees come
    // inside the fourth pass, and the object bias is set before the first pass and put back after
    // the last.
    const std::vector<std::string> vsWant = {"mip -1.500000",
                                             "begin 1 Render ObjMgr",
                                             "end",
                                             "begin 2 Render ObjMgr",
                                             "end",
                                             "begin 3 Render ObjMgr",
                                             "end",
                                             "begin 4 Render ObjMgr",
                                             "trees",
                                             "end",
                                             "begin 5 Render ObjMgr",
                                             "end",
                                             "mip 0.250000"};
    EXPECT_EQ(vsPasses, vsWant);
    EXPECT_FLOAT_EQ(xBench.m_xEnv.m_fMipBias, 0.25f);
    EXPECT_EQ(xBench.m_xRenderer.m_iBatches, 5);
    EXPECT_EQ(xBench.m_xRenderer.m_iFlushes, 5);
}

TEST(ObjRender, DecorationsTakeTheDayOrNightLook)
{
    FrameBench xBench;
    RenderObj* pxDeco = xBench.Add("DECO", Vec3(10, 0, 0));
    RenderObj* pxTree = xBench.Add("TREE", Vec3(11, 0, 0));
    // By day bit 0x20000 is replaced by 0x100000, and by night the swap is undone. The low bit
    // belongs to neither look and has to survive both frames, while the tree's mask stays 0.
    pxDeco->SetRndInvMask(0x20001);
    xBench.m_xMgr.Render();
    EXPECT_EQ(pxDeco->GetRndInvMask(), 0x100001u);
    xBench.m_xEnv.m_bDay = false;
    xBench.m_xMgr.Render();
    EXPECT_EQ(pxDeco->GetRndInvMask(), 0x20001u);
    EXPECT_EQ(pxTree->GetRndInvMask(), 0u);
}

TEST(ObjRender, SimpleShadowsByShadowSetupTypeAndFlags)
{
    struct Case
    {
        cln::TObjShadowSetup m_xShadow;
        const char* m_pkType;
        uint32_t m_dwFlags;
        bool m_bJoins;
    };
    const cln::TObjShadowSetup xSimple{true, false, false, false, false, 1};
    const cln::TObjShadowSetup xMaps{true, true, false, false, false, 2};
    const cln::TObjShadowSetup xBig{true, false, false, false, true, 1};
    // Under xSimple both CHTR and BLDG join, but flag 0x80 keeps a CHTR out and DECO does not
    // join. Under xMaps the CHTR still joins and the BLDG no longer does. Under xBig the VHCL is
    // left out while the CHTR stays, and with a default setup even the CHTR is left out.
    const Case axCases[] = {
        {xSimple, "CHTR", 0, true},  {xSimple, "BLDG", 0, true}, {xSimple, "CHTR", 0x80, false},
        {xSimple, "DECO", 0, false}, {xMaps, "CHTR", 0, true},   {xMaps, "BLDG", 0, false},
        {xBig, "VHCL", 0, false},    {xBig, "CHTR", 0, true},    {cln::TObjShadowSetup(), "CHTR", 0, false},
    };
    for (const Case& krCase : axCases) {
        FrameBench xBench;
        xBench.m_xEnv.m_xShadow = krCase.m_xShadow;
        RenderObj* pxObj = xBench.Add(krCase.m_pkType, Vec3(10, 0, 0));
        pxObj->SetFlagsRaw(krCase.m_dwFlags);
        xBench.m_xMgr.Render();
        const std::vector<CObj*>& krList = xBench.m_xMgr.GetSimpleShadowObjs();
        EXPECT_EQ(krList.size(), krCase.m_bJoins ? 1u : 0u) << krCase.m_pkType << " " << krCase.m_dwFlags;
    }
}
