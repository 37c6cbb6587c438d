// Circle queries of radius 40 on the object position grid against a scan of
// every object's position, 20,000 objects spread over the map, same run.
// The grid answers candidates by cell; the scan answers the exact circle, so
// the comparison favours the scan.
#include "benchHarness.h"
#include "zem/zemPosGrid.h"

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kiObjects = 20000;
constexpr int kiQueries = 2000;
constexpr float kfRadius = 40.0f;

struct CPosBenchObj
{
    Vec3 m_vPos;
};

}  // namespace

int main()
{
    std::mt19937 xGen(7);
    std::uniform_real_distribution<float> xCoord(0.0f, 4096.0f);
    std::vector<CPosBenchObj> vxObjects(kiObjects);
    ZEM::CPosGrid xGrid;
    xGrid.Create();
    for (CPosBenchObj& rxObj : vxObjects) {
        rxObj.m_vPos = Vec3(xCoord(xGen), xCoord(xGen), 0.0f);
        xGrid.Insert(rxObj.m_vPos, &rxObj);
    }
    std::vector<Vec3> vCentres(kiQueries);
    for (Vec3& rvCentre : vCentres) {
        rvCentre = Vec3(xCoord(xGen), xCoord(xGen), 0.0f);
    }

    ZEM::CPosGridList vxOut;
    auto fnGrid = [&] {
        long long iFound = 0;
        for (const Vec3& krvCentre : vCentres) {
            vxOut.Clear();
            iFound += xGrid.QueryCircle(krvCentre, kfRadius * kfRadius, vxOut);
        }
        bench::Keep(iFound);
    };
    std::vector<const CPosBenchObj*> vpxFound;
    vpxFound.reserve(kiObjects);
    auto fnScan = [&] {
        long long iFound = 0;
        for (const Vec3& krvCentre : vCentres) {
            vpxFound.clear();
            for (const CPosBenchObj& krObj : vxObjects) {
                const float kfDX = krObj.m_vPos.x - krvCentre.x;
                const float kfDY = krObj.m_vPos.y - krvCentre.y;
                if (kfDX * kfDX + kfDY * kfDY <= kfRadius * kfRadius) {
                    vpxFound.push_back(&krObj);
                }
            }
            iFound += static_cast<long long>(vpxFound.size());
        }
        bench::Keep(iFound);
    };
    const double kfGrid = bench::BestSeconds(5, fnGrid);
    const double kfScan = bench::BestSeconds(5, fnScan);
    bench::PrintRatio("CPosGrid::QueryCircle", "scan", kfGrid, kfScan);
    std::printf("speed-up %.1fx (target at least 20x)\n", kfScan / kfGrid);
    return 0;
}
