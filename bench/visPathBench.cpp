// GetPos on a 127-key path at slowly rising times, as every moving object
// asks each frame: with the segment cache against the same queries with
// the cache emptied before each, so every query searches from the first
// key. Prints cached / uncached; the cache should be at least 4 times
// faster (ratio 0.25 or less).
#include "benchHarness.h"
#include "zem/zemStartUp.h"
#include "zem/zemVisPath.h"

#include <cstdio>

namespace {

constexpr int kiVisBenchKeys = 127;
constexpr int kiVisBenchQueries = 200000;

ZEM::CVisualisationPath VisBenchPath()
{
    ZEM::CVisualisationPath xPath;
    xPath.Reset(100.0, true);
    for (int i = 0; i < kiVisBenchKeys; ++i) {
        const float fI = static_cast<float>(i);
        xPath.AddPosKey(Vec3(fI * 3.0f, fI * (i % 2 == 0 ? 1.0f : 2.0f), 0.0f), 100.0 + i * 0.5);
    }
    xPath.CalcEndTime();
    return xPath;
}

double VisBenchTime(int p_iQuery)
{
    const double fSpan = (kiVisBenchKeys - 1) * 0.5;
    return 100.0 + fSpan * p_iQuery / kiVisBenchQueries;
}

long long VisBenchRun(ZEM::CVisualisationPath& p_rxPath, bool p_bEmptyCache)
{
    long long iSum = 0;
    Vec3 vPos;
    for (int i = 0; i < kiVisBenchQueries; ++i) {
        if (p_bEmptyCache) {
            p_rxPath.InvalidateCaches();
        }
        if (p_rxPath.GetPos(VisBenchTime(i), vPos)) {
            iSum += static_cast<long long>(vPos.x);
        }
    }
    return iSum;
}

}  // namespace

int main()
{
    ZEM::StartUp();
    ZEM::CVisualisationPath xCached = VisBenchPath();
    ZEM::CVisualisationPath xSearched = VisBenchPath();
    bench::Report(
        "vispath GetPos rising", "no cache", 5, [&] { bench::Keep(VisBenchRun(xCached, false)); },
        [&] { bench::Keep(VisBenchRun(xSearched, true)); });
    return 0;
}
