// Simple shadows: which listed objects and trees cast a ground quad, and
// how far each corner is thrown away from the sun.
#include "ClnObjRenderTestSupport.h"
#include "ClnOverlayTestSupport.h"
#include "clnObjects/clnObjDebris.h"
#include "clnObjects/clnObjMgr.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace objrender;

namespace {

// Simple shadows on (complexity 1, shadow maps off); the sun in the east,
// so shadows fall to the west (-x).
struct ShadowBench : RenderBench
{
    ShadowBench()
    {
        m_xServices.m_xMode.m_iLocalPlayer = 0;
        m_xMgr.SetNoCulling(true);
        m_xEnv.m_xShadow = {true, false, false, false, false, 1};
        // Only x carries the throw: y is 0, so the corners keep their y.
        m_xEnv.m_vSun = Vec3(1.0f, 0.0f, -1.0f);
        m_xMgr.SetDebris(&m_xDebris);
    }
    // Render fills the list of simple-shadow objects and RenderSimpleShadows draws from it and
    // empties it, so the second call needs the first one in the same frame.
    void Frame()
    {
        m_xMgr.Render();
        m_xMgr.RenderSimpleShadows();
    }
    std::vector<std::string> m_vsJournal;
    // Built from the journal above, so it has to stay declared after it.
    ovltest::RecDebris m_xDebris{m_vsJournal};
};

}  // namespace

TEST(ObjSimpleShadows, HeightFromTheVerticalEdgeDecidesWhoCastsAndHowFar)
{
    struct Case
    {
        const char* m_pkType;
        float m_fEdge;
        bool m_bCasts;
        float m_fHeight;
    };
    // The heights fit the root of the edge for CHTR and ANML, and the root of half the edge for
    // BLDG: edge 10 gives the root of 5, edge 8 gives 2. BLDG with edge 6 does not cast, so its
    // limit lies above 6 and at most at 8.
    const Case axCases[] = {
        {"CHTR", 2.0f, true, std::sqrt(2.0f)},  {"ANML", 2.0f, true, std::sqrt(2.0f)}, {"BLDG", 2.0f, false, 0.0f},
        {"BLDG", 10.0f, true, std::sqrt(5.0f)}, {"BLDG", 6.0f, false, 0.0f},           {"BLDG", 8.0f, true, 2.0f},
    };
    for (const Case& krCase : axCases) {
        ShadowBench xBench;
        xBench.DescOf(0)->m_vSize = Vec3(2.0f, 2.0f, krCase.m_fEdge);
        xBench.Add(krCase.m_pkType, Vec3(10, 0, 0));
        xBench.Frame();
        ASSERT_EQ(xBench.m_xDebris.m_vxQuads.size(), krCase.m_bCasts ? 1u : 0u)
            << krCase.m_pkType << " " << krCase.m_fEdge;
        // The debris renderer is flushed once even when no quad was added.
        EXPECT_EQ(xBench.m_xDebris.m_iFlushes, 1);
        if (!krCase.m_bCasts) {
            continue;
        }
        // The box spans x 9..11: the sun-side corners (x 11) stay, the
        // others move west by 1 x h x 0.3.
        const std::array<Vec3, 4>& krQuad = xBench.m_xDebris.m_vxQuads[0];
        // Edge 8: 2 x 0.3 = 0.6, so the western corners land at x 8.4.
        const float fShift = krCase.m_fHeight * 0.3f;
        EXPECT_NEAR(krQuad[0].x, 9.0f - fShift, 1e-4f) << krCase.m_pkType << " " << krCase.m_fEdge;
        EXPECT_NEAR(krQuad[2].x, 9.0f - fShift, 1e-4f);
        EXPECT_NEAR(krQuad[1].x, 11.0f, 1e-4f);
        EXPECT_NEAR(krQuad[3].x, 11.0f, 1e-4f);
        for (const Vec3& krvCorner : krQuad) {
            EXPECT_NEAR(krvCorner.z, 0.0f, 1e-4f) << "a sun below the horizon does not lift the quad";
        }
        EXPECT_TRUE(xBench.m_xMgr.GetSimpleShadowObjs().empty());
    }
}

TEST(ObjSimpleShadows, FarObjectsSwitchOffAndMissingPartsEmptyTheList)
{
    {
        // View depth 150: every corner beyond 135 is far.
        ShadowBench xBench;
        // Spans x 141 to 143, wholly past 135, and drops. The corner at x 21 checked below belongs
        // to the one at 20.
        xBench.Add("CHTR", Vec3(142, 0, 0));
        xBench.Add("CHTR", Vec3(20, 0, 0));
        xBench.Frame();
        ASSERT_EQ(xBench.m_xDebris.m_vxQuads.size(), 1u);
        EXPECT_NEAR(xBench.m_xDebris.m_vxQuads[0][1].x, 21.0f, 1e-4f);
    }
    {
        // Shadow maps on with "AllObjShadows": every shadow comes from the map.
        ShadowBench xBench;
        xBench.m_xEnv.m_xShadow = {true, true, false, false, false, 2};
        xBench.Add("CHTR", Vec3(10, 0, 0));
        xBench.m_xMgr.Render();
        ASSERT_EQ(xBench.m_xMgr.GetSimpleShadowObjs().size(), 1u);
        // Changed between the two calls, so a list that Render has already filled must be thrown
        // away undrawn and unflushed.
        xBench.m_xEnv.m_xShadow = {true, true, false, true, false, 2};
        xBench.m_xMgr.RenderSimpleShadows();
        EXPECT_TRUE(xBench.m_xDebris.m_vxQuads.empty());
        EXPECT_EQ(xBench.m_xDebris.m_iFlushes, 0);
        EXPECT_TRUE(xBench.m_xMgr.GetSimpleShadowObjs().empty());
    }
    {
        tltest::CLogCapture xLog;
        ShadowBench xBench;
        xBench.m_xMgr.SetDebris(nullptr);
        xBench.Add("CHTR", Vec3(10, 0, 0));
        xBench.Frame();
        // Two frames without a debris renderer leave one line in the log, not one per frame, and
        // still empty the list.
        xBench.Frame();
        EXPECT_TRUE(xBench.m_xMgr.GetSimpleShadowObjs().empty());
        int32_t iLines = 0;
        for (const std::string& krLine : xLog.Lines()) {
            iLines += krLine.find("debris renderer is absent") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(iLines, 1);
    }
}

TEST(ObjSimpleShadows, TreesOfStateTwoOrThreeCastAndFarLateTreesDrop)
{
    struct Case
    {
        const char* m_pkName;
        cln::TObjShadowTree m_xTree;
        bool m_bCasts;
    };
    // The third tree LOD distance is 60.
    const Case axCases[] = {
        {"state 2", {Vec3(10, 0, 3), 0, 2}, true},        {"state 3", {Vec3(10, 0, 3), 0, 3}, true},
        {"state 1", {Vec3(10, 0, 3), 0, 1}, false},       {"state 4", {Vec3(10, 0, 3), 0, 4}, false},
        {"index 14 far", {Vec3(100, 0, 3), 14, 2}, true}, {"index 15 far", {Vec3(100, 0, 3), 15, 2}, false},
        {"index 15 near", {Vec3(50, 0, 3), 15, 2}, true},
    };
    for (const Case& krCase : axCases) {
        ShadowBench xBench;
        xBench.m_xEnv.m_vxTrees = {krCase.m_xTree};
        // Trees are drawn only when there is an object's shadow as well.
        xBench.DescOf(0)->m_vSize = Vec3(2.0f, 2.0f, 2.0f);
        xBench.Add("CHTR", Vec3(-20, 0, 0));
        xBench.Frame();
        // One quad belongs to the object and comes first, so a tree that casts makes two and is
        // found at index 1.
        ASSERT_EQ(xBench.m_xDebris.m_vxQuads.size(), krCase.m_bCasts ? 2u : 1u) << krCase.m_pkName;
        if (!krCase.m_bCasts) {
            continue;
        }
        // A square of +-4 at ground + 0.2 with h = sqrt(10).
        const std::array<Vec3, 4>& krQuad = xBench.m_xDebris.m_vxQuads[1];
        const Vec3 vPos = krCase.m_xTree.m_vPos;
        // 8 is the side of the square: 8 x 3.162 x 0.3 x 0.5 is about 3.79, so for the tree at x
        // 10 the western corner lands near 2.21. The eastern corners stay at 14.
        const float fShift = 8.0f * std::sqrt(10.0f) * 0.3f * 0.5f;
        EXPECT_NEAR(krQuad[0].x, vPos.x - 4.0f - fShift, 1e-3f) << krCase.m_pkName;
        EXPECT_NEAR(krQuad[0].y, vPos.y - 4.0f, 1e-4f);
        EXPECT_NEAR(krQuad[3].x, vPos.x + 4.0f, 1e-4f);
        EXPECT_NEAR(krQuad[3].y, vPos.y + 4.0f, 1e-4f);
        EXPECT_NEAR(krQuad[0].z, vPos.z + 0.2f, 1e-4f);
    }
}
