// 2,000 points in 40 crowds added one at a time to a point cluster set,
// against a naive union of every pair closer than the merge distance.
#include "benchHarness.h"
#include "veskLogic/veskPointCluster.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace Vesk;

namespace {

// Builds a fixed set of crowded points and groups it twice: by adding the points in order to a
// CPointClusterSet, and by a union over all pairs that serves as the reference. CrowdPoints feeds
// both sides, and NaiveGroups joins roots found by Root. The exit code is 0 only when both counts
// agree.
constexpr float kfMerge = 32.0f;

std::vector<Vec3> CrowdPoints()
{
    uint32_t iSeed = 12345;
    auto fnUnit = [&iSeed] {
        iSeed = iSeed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1, exact in
        // a float.
        return static_cast<float>(iSeed >> 8) / 16777216.0f;
    };
    std::vector<Vec3> vvPoints;
    for (int32_t i = 0; i < 2000; ++i) {
        // Point 47 falls in crowd 7, based at (2100, 0). Neighbouring crowds stay about 260 apart,
        // far beyond the merge distance, so the reference cannot join two crowds.
        const int32_t iCrowd = i % 40;
        const float fCx = static_cast<float>(iCrowd % 8) * 300.0f;
        const float fCy = static_cast<float>(iCrowd / 8) * 300.0f;
        vvPoints.emplace_back(fCx + fnUnit() * 40.0f, fCy + fnUnit() * 40.0f, fnUnit() * 5.0f);
    }
    return vvPoints;
}

int32_t Root(std::vector<int32_t>& p_rviParent, int32_t p_iAt)
{
    while (p_rviParent[static_cast<size_t>(p_iAt)] != p_iAt) {
        p_iAt = p_rviParent[static_cast<size_t>(p_iAt)];
    }
    return p_iAt;
}

int32_t NaiveGroups(const std::vector<Vec3>& p_krvPoints)
{
    std::vector<int32_t> viParent(p_krvPoints.size());
    std::iota(viParent.begin(), viParent.end(), 0);
    for (size_t i = 0; i < p_krvPoints.size(); ++i) {
        for (size_t j = i + 1; j < p_krvPoints.size(); ++j) {
            const float fX = p_krvPoints[i].x - p_krvPoints[j].x;
            const float fY = p_krvPoints[i].y - p_krvPoints[j].y;
            const float fZ = p_krvPoints[i].z - p_krvPoints[j].z;
            if (std::sqrt(fX * fX + fY * fY + fZ * fZ) < kfMerge) {
                // Linking root to root keeps the parent chains free of cycles, which Root needs to
                // end. If both share a root, this changes nothing.
                viParent[static_cast<size_t>(Root(viParent, static_cast<int32_t>(i)))] =
                    Root(viParent, static_cast<int32_t>(j));
            }
        }
    }
    int32_t iGroups = 0;
    for (size_t i = 0; i < viParent.size(); ++i) {
        iGroups += viParent[i] == static_cast<int32_t>(i) ? 1 : 0;
    }
    return iGroups;
}

}  // namespace

int main()
{
    const std::vector<Vec3> vvPoints = CrowdPoints();
    int32_t iOurs = 0;
    int32_t iNaive = 0;
    bench::Report(
        "point cluster adds", "all-pairs union", 5,
        [&] {
            // A fresh set per run, so no clusters carry over.
            CPointClusterSet xSet;
            for (size_t i = 0; i < vvPoints.size(); ++i) {
                xSet.Add(vvPoints[i], static_cast<int32_t>(i), kfMerge, 0.0f);
            }
            iOurs = xSet.GetCount();
        },
        [&] { iNaive = NaiveGroups(vvPoints); });
    std::printf("%d clusters, %d groups\n", iOurs, iNaive);
    bench::Keep(iOurs + iNaive);
    return iOurs == iNaive ? 0 : 1;
}
