/*
 * Checks how CPointClusterSet groups points as they are added one by one, and how CPointCluster
 * measures its box and distances. Build feeds x positions in order, with the index as tag, and Xs
 * turns the resulting set into sorted lists for comparison. The result depends on the order of
 * adding, because a later point can link two clusters that already exist.
 */
#include "veskLogic/veskPointCluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

using namespace Vesk;

namespace {

// Each cluster's x coordinates, sorted, clusters in the set's order.
std::vector<std::vector<float>> Xs(const CPointClusterSet& p_krSet)
{
    std::vector<std::vector<float>> vvfOut;
    for (int32_t i = 0; i < p_krSet.GetCount(); ++i) {
        std::vector<float> vfXs;
        for (const CPointCluster::SPoint& krPoint : p_krSet.Get(i).GetPoints()) {
            vfXs.push_back(krPoint.m_vPos.x);
        }
        // Joining clusters mixes the order of points, so each list is sorted; the order of the
        // clusters is left as it is.
        std::sort(vfXs.begin(), vfXs.end());
        vvfOut.push_back(vfXs);
    }
    return vvfOut;
}

// The centre limit applies to the last point only.
CPointClusterSet Build(const std::vector<float>& p_krvfXs, float p_fMerge, float p_fMaxCentre)
{
    CPointClusterSet xSet;
    for (size_t i = 0; i < p_krvfXs.size(); ++i) {
        const bool bLast = i + 1 == p_krvfXs.size();
        // A centre limit of 0 means no limit, so the earlier points can form a long cluster before
        // the last one is tested.
        xSet.Add(Vec3(p_krvfXs[i], 0.0f, 0.0f), static_cast<int32_t>(i), p_fMerge, bLast ? p_fMaxCentre : 0.0f);
    }
    return xSet;
}

using Clusters = std::vector<std::vector<float>>;

TEST(PointCluster, SetsJoinNearPointsAndChains)
{
    struct SCase
    {
        const char* m_pkWhat;
        std::vector<float> m_vfXs;
        float m_fMaxCentre;
        Clusters m_xExpected;
    };
    // With a merge distance of 32, 45 is 35 away from 10 and starts its own cluster; a later 25
    // lies 15 from 10 and 20 from 45 and links both. In the centre case 110 is only 10 from the
    // edge but 60 from the centre at 50, over the limit of 30. For {0, 20, 30} the centre is 10,
    // and 20 is within it.
    const SCase axCases[] = {
        {"near points join, a far one stays", {0, 10, 45}, 0, {{0, 10}, {45}}},
        {"a point between joins the first, which then joins the second", {0, 10, 45, 25}, 0, {{0, 10, 25, 45}}},
        {"the same position twice", {7, 7}, 0, {{7, 7}}},
        {"exactly the merge distance apart stays apart", {0, 32}, 0, {{0}, {32}}},
        {"a point near the edge of a cluster whose centre is too far stays alone",
         {0, 20, 40, 60, 80, 100, 110},
         30,
         {{0, 20, 40, 60, 80, 100}, {110}}},
        {"the same point with the centre near enough joins", {0, 20, 30}, 30, {{0, 20, 30}}},
    };
    for (const SCase& rxCase : axCases) {
        SCOPED_TRACE(rxCase.m_pkWhat);
        EXPECT_EQ(Xs(Build(rxCase.m_vfXs, 32.0f, rxCase.m_fMaxCentre)), rxCase.m_xExpected);
    }
}

TEST(PointCluster, TagsBoxAndDistances)
{
    CPointClusterSet xSet = Build({0, 10, 45, 25}, 32.0f, 0.0f);
    ASSERT_EQ(xSet.GetCount(), 1);
    const CPointCluster& krAll = xSet.Get(0);
    // The second cluster took the first's points after its own.
    std::vector<int32_t> viTags;
    for (const CPointCluster::SPoint& krPoint : krAll.GetPoints()) {
        viTags.push_back(krPoint.m_iTag);
    }
    // Point 3 had joined the first cluster, making it 0, 1, 3, before these were appended to the 2
    // of the second.
    EXPECT_EQ(viTags, (std::vector<int32_t>{2, 0, 1, 3}));
    EXPECT_FLOAT_EQ(krAll.GetMin().x, 0.0f);
    EXPECT_FLOAT_EQ(krAll.GetMax().x, 45.0f);

    CPointCluster xA;
    xA.AddPoint(Vec3(0, 0, 0), 0);
    xA.AddPoint(Vec3(2, 2, 0), 1);
    CPointCluster xB;
    xB.AddPoint(Vec3(5, 6, 0), 2);
    // The box of xA ends at (2, 2), which is also its nearest point, so both distances to (5, 6)
    // are 3-4-5 triangles.
    EXPECT_FLOAT_EQ(xA.BoxDistance(xB), 5.0f);
    EXPECT_FLOAT_EQ(xA.MinPointDistance(xB), 5.0f);
    // Centres are (1, 1) and (5, 6), so the distance is the root of 16 + 25.
    EXPECT_FLOAT_EQ(xA.CenterDistance(xB), std::sqrt(41.0f));
    // An empty cluster has no point to measure from and reports FLT_MAX, so it never counts as
    // near.
    EXPECT_EQ(CPointCluster().MinPointDistance(xB), FLT_MAX);
}

}  // namespace
