// A cursor moving one cell per call over a placement window of 11 cells:
// Check with its ring cache against Check with the cache forgotten before
// each call (every call computes all 121 cells), same run and same terrain.
#include "benchHarness.h"
#include "zem/zemObjPlaceChecker.h"
#include "zem/zemStartUp.h"

#include <cmath>
#include <cstdio>

namespace {

class CBenchTerrain : public ZEM::IPlaceTerrain
{
public:
    float GetHeight(float p_fX, float p_fY) const override
    {
        return 20.0f + 2.0f * std::sin(p_fX * 0.05f) + 2.0f * std::cos(p_fY * 0.07f);
    }
    int32_t GetCellClass(int32_t, int32_t) const override { return 0; }
    bool FindCoast(const Vec3&, Vec3&, Vec3&, float&) const override { return false; }
};

class CBenchTables : public ZEM::IPlaceTables
{
public:
    CBenchTables() { m_xDesc.m_xBounds = Vesk::CAABox(Vec3(-3, -3, 0), Vec3(6, 6, 10)); }
    bool FindClassGfx(const YStr&, YStr& po_rsGfx) const override
    {
        po_rsGfx = "hut";
        return true;
    }
    const ZEM::CPlaceDesc* FindGfxDesc(const YStr&) const override { return &m_xDesc; }

    ZEM::CPlaceDesc m_xDesc;
};

class CBenchChecker : public ZEM::CObjPlaceChecker
{
public:
    void GetObjectsInBox(const Vesk::CAABox&, std::vector<ZEM::CPlaceObj>&) override {}
    bool HasObjectInBox(const Vesk::CAABox&, bool) override { return false; }
    ZEM::CPlaceBitGrid GetBlockingGrid() override { return ZEM::CPlaceBitGrid{}; }
};

constexpr int kiSteps = 2000;

long long Walk(CBenchChecker& p_rxChecker, bool p_bForget)
{
    long long iPlaced = 0;
    for (int i = 0; i < kiSteps; ++i) {
        if (p_bForget) {
            p_rxChecker.Invalidate();
        }
        // East along a row, one cell per call, turning north every 50.
        const float fX = 4.0f * static_cast<float>(i % 50) + 2.0f;
        const float fY = 4.0f * static_cast<float>(i / 50) + 2.0f;
        iPlaced += p_rxChecker.Check("hut", Vec3(fX, fY, 0.0f), Vec3()) ? 1 : 0;
    }
    return iPlaced;
}

}  // namespace

int main()
{
    ZEM::StartUp();
    CBenchTerrain xTerrain;
    CBenchTables xTables;
    CBenchChecker xCached;
    CBenchChecker xForgetful;
    for (CBenchChecker* pxChecker : {&xCached, &xForgetful}) {
        pxChecker->Init(&xTerrain, nullptr, &xTables);
        pxChecker->SetGridSize(11);
    }
    bench::Report(
        "place check, 1 cell moves", "cache forgotten", 5, [&] { bench::Keep(Walk(xCached, false)); },
        [&] { bench::Keep(Walk(xForgetful, true)); });
    return 0;
}
