// Object queries: the criteria one by one against a few objects of the
// position grid, the region forms and the geometric search.
#include "ClnObjTestSupport.h"
#include "clnObjQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace objtest;

namespace {

// Objects on a live manager, so that each criterion runs through the real Execute. Tests add
// objects, set raw fields on them, then compare Run with the objects they expect.
struct QueryBench
{
    // MoveObjInGrid has to follow SetPos, because the query searches the grid and the object must
    // be filed under its new position. The caller gets a plain pointer for later comparison and
    // does not delete it.
    TestObj* Add(const char* p_pkType, int32_t p_iOwner, float p_fX, float p_fY)
    {
        auto* pxObj = new TestObj(TypeCode(p_pkType));
        m_xMgr.AddObj(pxObj);
        pxObj->SetOwner(p_iOwner);
        pxObj->SetPos(p_fX, p_fY, 0.0f);
        m_xMgr.MoveObjInGrid(*pxObj);
        return pxObj;
    }
    // Besides collecting the hits, this checks on each run that Execute's return value agrees with
    // whether the list has entries. Hits are sorted by address, so tests do not depend on search
    // order, and duplicates are kept so that they show up as a mismatch.
    std::vector<CObj*> Run(const CObjQueryCln& p_krQuery)
    {
        CObjList xResult;
        const bool bAny = p_krQuery.Execute(xResult);
        EXPECT_EQ(bAny, xResult.NumEntries() > 0);
        std::vector<CObj*> vxObjs;
        for (int32_t i = 0; i < xResult.NumEntries(); ++i) {
            vxObjs.push_back(xResult[i].GetObj());
        }
        std::sort(vxObjs.begin(), vxObjs.end());
        return vxObjs;
    }
    // Puts an expected list into the same address order as Run. The argument is taken by value, so
    // the caller's list keeps its order; lists of one object need no sorting.
    static std::vector<CObj*> Sorted(std::vector<CObj*> p_vxObjs)
    {
        std::sort(p_vxObjs.begin(), p_vxObjs.end());
        return p_vxObjs;
    }

    // Must stay declared before m_xMgr: members are built in declaration order, and the manager is
    // constructed from these services.
    ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

TEST(ObjQuery, ANewQueryFindsEveryLiveObjectNotQueuedForDeletion)
{
    QueryBench xBench;
    TestObj* pxA = xBench.Add("CHTR", 0, 100, 100);
    TestObj* pxB = xBench.Add("BLDG", 1, 900, 2000);
    TestObj* pxGone = xBench.Add("CHTR", 0, 110, 100);
    // The object has to be missing from the very next query, with no other manager step in
    // between.
    xBench.m_xMgr.DeleteObj(pxGone->GetHandle());
    CObjQueryCln xQuery;
    EXPECT_EQ(xBench.Run(xQuery), QueryBench::Sorted({pxA, pxB}));
    // A region name no region has searches everything too.
    xQuery.SetRegion("Nowhere");
    EXPECT_EQ(xBench.Run(xQuery), QueryBench::Sorted({pxA, pxB}));
    // Excluding works by handle and on top of the other criteria, so only pxB is left.
    xQuery.Exclude(pxA->GetHandle());
    EXPECT_EQ(xBench.Run(xQuery), std::vector<CObj*>{pxB});
    xQuery.SetType("BLDG");
    // With the exclusion gone, pxA is kept out by its type alone, which shows that SetType filters
    // by itself.
    xQuery.ClearExcludes();
    EXPECT_EQ(xBench.Run(xQuery), std::vector<CObj*>{pxB});
    // Without a second argument SetType replaces the earlier type. Had "BLDG" stayed in the list,
    // pxB would still be found and Execute would return true.
    xQuery.SetType("HERO");
    CObjList xResult;
    EXPECT_FALSE(xQuery.Execute(xResult));
}

TEST(ObjQuery, OwnerVisibilityFlagsClassesAndTypes)
{
    // All three objects share one spot, so position cannot decide any result here.
    QueryBench xBench;
    TestObj* pxP2 = xBench.Add("CHTR", 2, 10, 10);
    TestObj* pxNeutral = xBench.Add("CHTR", -1, 10, 10);
    TestObj* pxP40 = xBench.Add("ANML", 40, 10, 10);
    // One bit per player: 0x04 is bit 2, so player 2 sees pxP2; 0x00 is seen by nobody and 0xFF by
    // players 0 to 7.
    pxP2->SetVisibleRaw(0x04);
    pxNeutral->SetVisibleRaw(0x00);
    pxP40->SetVisibleRaw(0xFF);
    pxP2->SetClassID(5);
    pxNeutral->SetClassID(9);
    pxP40->SetClassID(5);
    pxP2->SetFlagsRaw(0x3);
    pxNeutral->SetFlagsRaw(0x1);

    CObjQueryCln xQuery;
    xQuery.SetOwner(2);
    EXPECT_EQ(xBench.Run(xQuery), std::vector<CObj*>{pxP2});
    // Owners outside 0..7, negative or not, share bit 31.
    xQuery.SetOwner(40);
    EXPECT_EQ(xQuery.GetOwnerMask(), 0x80000000u);
    EXPECT_EQ(xBench.Run(xQuery), QueryBench::Sorted({pxNeutral, pxP40}));
    // The true argument appends: bit 2 joins bit 31, and the owners 2, -1 and 40 all match.
    xQuery.SetOwner(2, true);
    EXPECT_EQ(xBench.Run(xQuery).size(), 3u);
    xQuery.ClearOwners();

    // Passing false asks for objects the player does not see. Bit 2 is set in 0x04 and in 0xFF, so
    // only pxNeutral with 0x00 remains.
    xQuery.SetVisibility(2, false);
    EXPECT_EQ(xBench.Run(xQuery), std::vector<CObj*>{pxNeutral});
    xQuery.SetVisibility(2, true);
    EXPECT_EQ(xBench.Run(xQuery), QueryBench::Sorted({pxP2, pxP40}));
    // Players outside 0..7 are ignored for visibility, unlike owners, which fall into bit 31. The
    // mask keeps the 0x4 of player 2.
    for (int32_t iPlayer : {-1, 8, 40}) {
        xQuery.SetVisibility(iPlayer, true);
        EXPECT_EQ(xQuery.GetVisibilityMask(), 0x4u);
    }
    xQuery.ClearVisibility();

    // Flags 0x3 and 0x1 both hold the wanted bit 0x1, but 0x3 also holds the unwanted 0x2, so pxP2
    // drops out and pxNeutral stays.
    xQuery.SetFlagsPos(0x1);
    xQuery.SetFlagsNeg(0x2);
    EXPECT_EQ(xBench.Run(xQuery), std::vector<CObj*>{pxNeutral});
    xQuery.ClearFlagsPos();
    xQuery.ClearFlagsNeg();

    xQuery.SetClass(9);
    // Appending class -1 does not widen the search: class 9 is still the only one that matches.
    xQuery.SetClass(-1, true);
    EXPECT_EQ(xBench.Run(xQuery), std::vector<CObj*>{pxNeutral});
    // Classes 9 and 5 together with types ANML and CHTR cover all three objects. Adding CHTR twice
    // must not change the result.
    xQuery.SetClass(5, true);
    xQuery.SetType("ANML");
    xQuery.SetType("CHTR", true);
    xQuery.SetType("CHTR", true);
    EXPECT_EQ(xBench.Run(xQuery).size(), 3u);
    xQuery.Clear();
    EXPECT_EQ(xBench.Run(xQuery).size(), 3u);
}

TEST(ObjQuery, AttributeValuesCompareAsText)
{
    QueryBench xBench;
    TestObj* pxWith = xBench.Add("CHTR", 0, 10, 10);
    TestObj* pxWithout = xBench.Add("CHTR", 0, 10, 10);
    pxWith->UseAttribs().SetValue(YStr("speed"), YStr("0.5"), ZEM::kiAttribString, false);
    pxWith->GetAttribs()->SetValue(YStr("armed"), YStr("1"), ZEM::kiAttribString, false);
    pxWith->GetAttribs()->SetValue(YStr("rank"), YStr("3"), ZEM::kiAttribString, false);

    CObjQueryCln xQuery;
    // A negative attribute drops an object only when the value is equal. "3" differs from "4", and
    // pxWithout has no rank at all, so both stay.
    xQuery.SetAttribsNeg("rank", 4);
    EXPECT_EQ(xBench.Run(xQuery), QueryBench::Sorted({pxWith, pxWithout}));
    xQuery.SetAttribsNeg("rank", 3);
    EXPECT_TRUE(xBench.Run(xQuery) == std::vector<CObj*>{pxWithout});
    xQuery.ClearAttribsNeg();

    // The number is turned into text before comparing, so 0.5f has to come out as "0.5" to match
    // the stored string.
    xQuery.SetAttribsPos("speed", 0.5f);
    EXPECT_EQ(xBench.Run(xQuery), std::vector<CObj*>{pxWith});
    // The bool true matches the stored text "1". Positive attributes add up, so speed, armed and
    // rank must all fit.
    xQuery.SetAttribsPos("armed", true);
    xQuery.SetAttribsPos("rank", YStr("3"));
    EXPECT_EQ(xBench.Run(xQuery), std::vector<CObj*>{pxWith});
    xQuery.SetAttribsPos("speed", 0.25f);
    EXPECT_TRUE(xBench.Run(xQuery).empty());
    xQuery.ClearAttribsPos();
    // An attribute the object lacks fails a positive test, whereas it passes a negative one.
    xQuery.SetAttribsPos("missing", 1);
    EXPECT_TRUE(xBench.Run(xQuery).empty());
}

TEST(ObjQuery, RegionFormsAndTheirSizes)
{
    CObjQueryCln xQuery;
    const Vec3 vC(100.0f, 200.0f, 5.0f);
    xQuery.RegionCircle(vC, 10.0f);
    EXPECT_EQ(xQuery.GetMainRegion().GetType(), ZEM::CSubRegion::RT_Oval);
    // The box encloses the circle: radius 10 around x = 100 gives a width of 20 starting at 90.
    EXPECT_FLOAT_EQ(xQuery.GetMainRegion().m_xBox.m_vSize.x, 20.0f);
    EXPECT_FLOAT_EQ(xQuery.GetMainRegion().m_xBox.m_vOrigin.x, 90.0f);
    xQuery.RegionCircleAux(vC, 10.0f);
    ASSERT_EQ(xQuery.NumAuxRegions(), 1);
    // The auxiliary circle gets a smaller box than the main one: half its side is 10 / sqrt(2) =
    // 7.0710678, the square whose corners touch the circle.
    EXPECT_NEAR(xQuery.GetAuxRegion(0).m_xBox.m_vSize.x * 0.5f, 7.0710678f, 1e-5f);
    EXPECT_NEAR(xQuery.GetAuxRegion(0).m_xBox.m_vSize.y * 0.5f, 7.0710678f, 1e-5f);
    EXPECT_FLOAT_EQ(xQuery.GetAuxRegion(0).m_xBox.m_vSize.z, 0.0f);

    // The arguments are two opposite corners. The height is flattened to the middle, (-4 + 12) / 2
    // = 4, with size 0, and setting a main region also drops the auxiliary one.
    xQuery.RegionRect(Vec3(0.0f, 10.0f, -4.0f), Vec3(20.0f, 30.0f, 12.0f));
    EXPECT_EQ(xQuery.NumAuxRegions(), 0);
    EXPECT_EQ(xQuery.GetMainRegion().GetType(), ZEM::CSubRegion::RT_Rect);
    EXPECT_FLOAT_EQ(xQuery.GetMainRegion().m_xBox.m_vSize.z, 0.0f);
    EXPECT_FLOAT_EQ(xQuery.GetMainRegion().m_xBox.m_vOrigin.z, 4.0f);
    EXPECT_FLOAT_EQ(xQuery.GetMainRegion().m_xBox.m_vSize.x, 20.0f);

    // An Aux form on an empty query fills the main region.
    xQuery.ClearRegion();
    xQuery.RegionConeAux(vC, 6.0f, 2.0f);
    EXPECT_EQ(xQuery.NumAuxRegions(), 0);
    EXPECT_EQ(xQuery.GetMainRegion().GetType(), ZEM::CSubRegion::RT_Cone);
    EXPECT_FLOAT_EQ(xQuery.GetMainRegion().m_xBox.m_vSize.z, 4.0f);
    EXPECT_TRUE(xQuery.GetMainRegion().GetEnable());
}

TEST(ObjQuery, AGeometricQueryAddsTheUnionOfItsRegionsOnce)
{
    QueryBench xBench;
    TestObj* pxNear = xBench.Add("CHTR", 0, 100, 100);
    TestObj* pxBoth = xBench.Add("CHTR", 0, 108, 100);
    TestObj* pxAux = xBench.Add("CHTR", 0, 125, 100);
    xBench.Add("CHTR", 0, 300, 300);
    CObjQueryCln xQuery;
    // pxNear is 0 and pxBoth 8 from the centre, both within radius 10; pxAux at 25 is out until
    // the second region is added.
    xQuery.RegionCircle(Vec3(100.0f, 100.0f, 0.0f), 10.0f);
    EXPECT_EQ(xBench.Run(xQuery), QueryBench::Sorted({pxNear, pxBoth}));
    xQuery.RegionCircleAux(Vec3(120.0f, 100.0f, 0.0f), 20.0f);
    CObjList xResult;
    ASSERT_TRUE(xQuery.Execute(xResult));
    // pxBoth at x = 108 lies in both regions, so a count of 3 instead of 4 shows that it is listed
    // once.
    EXPECT_EQ(xResult.NumEntries(), 3);
    EXPECT_EQ(xBench.Run(xQuery), QueryBench::Sorted({pxNear, pxBoth, pxAux}));
}

// The region manager as the query needs it: one region "camp" with a
// 20 x 20 rectangle around (100, 100).
class QueryRegions : public ObjServices
{
public:
    bool GetRegionAreas(const YStr& p_krName, std::vector<ZEM::CSubRegion>& po_rvxAreas) override
    {
        // Each lookup is recorded, known name or not, so a test can tell which queries reached the
        // region manager.
        m_vsAsked.push_back(p_krName.c_str());
        if (p_krName != YStr("camp")) {
            return false;
        }
        ZEM::CSubRegion xArea;
        // The origin is the low corner, so the rectangle runs from 90 to 110 on both axes.
        xArea.m_xBox = Vesk::CAABox(Vec3(90.0f, 90.0f, 0.0f), Vec3(20.0f, 20.0f, 0.0f));
        po_rvxAreas.push_back(xArea);
        return true;
    }
    std::vector<std::string> m_vsAsked;
};

TEST(ObjQuery, ANamedRegionIsSearchedNearItsAreasWithoutAnInsideTest)
{
    // The manager is built by hand here because QueryBench is tied to plain ObjServices, which
    // would not supply the region.
    QueryRegions xServices;
    CObjMgr xMgr(xServices);
    auto fnAdd = [&xMgr](float p_fX, float p_fY) {
        auto* pxObj = new TestObj(TypeCode("CHTR"));
        xMgr.AddObj(pxObj);
        pxObj->SetPos(p_fX, p_fY, 0.0f);
        xMgr.MoveObjInGrid(*pxObj);
        return pxObj;
    };
    TestObj* pxInside = fnAdd(100, 100);
    // Outside the rectangle but within the circle around it.
    TestObj* pxCorner = fnAdd(112, 101);
    TestObj* pxFar = fnAdd(300, 300);
    auto fnRun = [](const CObjQueryCln& p_krQuery) {
        CObjList xResult;
        p_krQuery.Execute(xResult);
        std::vector<CObj*> vxObjs;
        for (int32_t i = 0; i < xResult.NumEntries(); ++i) {
            vxObjs.push_back(xResult[i].GetObj());
        }
        return QueryBench::Sorted(vxObjs);
    };
    CObjQueryCln xQuery;
    xQuery.SetRegion("camp");
    // pxCorner is about 12.04 from the centre, past the edge at 110 but inside the circle through
    // the corners, whose radius is 10 * sqrt(2) = 14.14.
    EXPECT_EQ(fnRun(xQuery), QueryBench::Sorted({pxInside, pxCorner}));
    xQuery.SetRegion("market");
    // GetRegionAreas returns false for "market", and the query then searches everything, pxFar
    // included.
    EXPECT_EQ(fnRun(xQuery), QueryBench::Sorted({pxInside, pxCorner, pxFar}));
    EXPECT_EQ(xServices.m_vsAsked, (std::vector<std::string>{"camp", "market"}));
    // A geometric region leaves the region manager alone.
    xQuery.RegionCircle(Vec3(300.0f, 300.0f, 0.0f), 5.0f);
    EXPECT_EQ(fnRun(xQuery), std::vector<CObj*>{pxFar});
    EXPECT_EQ(xServices.m_vsAsked.size(), 2u);
}

TEST(ObjQuery, ExcludeFormsReplaceOrAppend)
{
    QueryBench xBench;
    TestObj* pxA = xBench.Add("CHTR", 0, 10, 10);
    TestObj* pxB = xBench.Add("CHTR", 0, 20, 10);
    TestObj* pxC = xBench.Add("CHTR", 0, 30, 10);
    CObjList xAB;
    xAB.Include(pxA->GetHandle());
    xAB.Include(pxB->GetHandle());
    struct Case
    {
        const char* m_pkName;
        std::function<void(CObjQueryCln&)> m_fnExclude;
        std::vector<CObj*> m_vxLeft;
    };
    // Each case starts with pxC excluded. Replacing that with pxA leaves pxB and pxC, while
    // appending pxA leaves pxB alone; the list forms do the same with pxA and pxB together.
    const Case kaxCases[] = {
        {"a handle alone replaces the list", [&](CObjQueryCln& p_rxQ) { p_rxQ.Exclude(pxA->GetHandle()); }, {pxB, pxC}},
        {"a handle appended", [&](CObjQueryCln& p_rxQ) { p_rxQ.Exclude(pxA->GetHandle(), true); }, {pxB}},
        {"a list replaces", [&](CObjQueryCln& p_rxQ) { p_rxQ.Exclude(xAB); }, {pxC}},
        {"a list appended", [&](CObjQueryCln& p_rxQ) { p_rxQ.Exclude(xAB, true); }, {}},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // A new query for each case keeps the exclusions of one case from reaching the next.
        CObjQueryCln xQuery;
        xQuery.Exclude(pxC->GetHandle());
        krCase.m_fnExclude(xQuery);
        EXPECT_EQ(xBench.Run(xQuery), QueryBench::Sorted(krCase.m_vxLeft));
    }
}

}  // namespace
