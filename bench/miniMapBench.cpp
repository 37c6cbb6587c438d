// The minimap's content update of a 128 x 128-block map with every cell
// dirty against a plain loop writing the same texel colours from classes
// worked out before (a new colour table; and, for the figure, new heights
// everywhere, which samples and classifies every texel again); and the dots
// of 5,000 units against a loop over the same list doing only the window
// mapping and the bounds test.
#include "benchHarness.h"
#include "clnWorld/clnMiniMap.h"
#include "veskGfx/veskTerrain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// 128 blocks of 32 units make an edge of 4,096 units.
constexpr int32_t kiBenchMap = 128 * 32;
constexpr int32_t kiBenchUnits = 5000;

// A host with cheap, constant answers, so that the timings show the minimap's own work. Only the
// unit list and m_fLift change between calls.
class CBenchHost : public cln::IMiniMapHost
{
public:
    bool HasTerrain() const override { return true; }
    int32_t GetMapWidth() const override { return kiBenchMap; }
    int32_t GetMapHeight() const override { return kiBenchMap; }
    // A plane rising along both axes: at (1000, 500) it is 10 + 10 = 20 plus the lift. The lift
    // moves every point by the same amount.
    float GetHeight(float p_fX, float p_fY) const override { return (p_fX * 0.01f) + (p_fY * 0.02f) + m_fLift; }
    int32_t GetCellClass(float p_fX, float) const override { return p_fX > 2000.0f ? 4 : 0; }
    // With no lift only the corner near the origin lies below this level, for example (100, 100)
    // at height 3. Once the lift reaches 5 nothing does.
    float GetWaterLevel() const override { return 5.0f; }
    bool HasTemplateOverride() const override { return false; }
    YStr GetTerrainSetName() const override { return "bench"; }
    bool IntersectTerrain(const Vec3&, const Vec3&, Vec3&) const override { return false; }
    bool SubscribeTerrain(CEvtSink*, bool) override { return true; }
    bool SubscribeFog(CEvtSink*, bool) override { return true; }
    bool SubscribeForest(CEvtSink*, bool) override { return true; }
    bool HasFogGrid() const override { return true; }
    int32_t GetFogState(int32_t, int32_t) const override { return 3; }
    bool IsForest(float, float) const override { return false; }
    bool ResolveObject(CClntHndl p_xHandle, cln::SMiniMapObject& po_rxObject) const override
    {
        // A handle is simply an index into m_vxUnits. A negative one becomes a huge size_t and
        // fails the range test as well.
        const size_t iIndex = static_cast<size_t>(p_xHandle.AsInt());
        if (iIndex >= m_vxUnits.size()) {
            return false;
        }
        po_rxObject = m_vxUnits[iIndex];
        return true;
    }
    int32_t GetLocalPlayer() const override { return 0; }
    int32_t GetPlayerSlot(int32_t p_iOwner) const override { return p_iOwner; }
    int32_t GetMyOpinion(int32_t) const override { return 0; }
    double GetGameTime() const override { return 0.0; }
    double GetRealTime() const override { return 0.0; }
    bool GetCamera(cln::SMiniMapCamera&) const override { return false; }
    bool GetViewProjection(Mat4&) const override { return false; }
    float GetMaxViewDistance() const override { return 500.0f; }
    YStr GetDataRoot() const override { return "/nowhere"; }
    float GetDefaultCameraHeading() const override { return 0.0f; }
    cln::IMiniMapDevice* GetDevice() override { return nullptr; }

    // Filled by main before the map uses the host; the handles added later rely on this order.
    std::vector<cln::SMiniMapObject> m_vxUnits;
    // Raised between rounds: every texel's height changes.
    float m_fLift = 0.0f;
};

YImage BenchTable()
{
    YImage xTable;
    xTable.Create(21, 6, 32);
    for (int32_t i = 0; i < 21 * 6; ++i) {
        // Gives each of the 126 entries its own opaque colour: entry 2 is 0xFF020406. The largest
        // product, 125 * 0x010203 = 0x7DFB77, stays clear of the alpha byte.
        const uint32_t iValue = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
        // Treats the pixels as one run of 4-byte values, which relies on rows of 84 bytes with no
        // padding between them.
        std::memcpy(xTable.GetPixels() + i * 4, &iValue, 4);
    }
    return xTable;
}

}  // namespace

int main()
{
    CBenchHost xHost;
    for (int32_t i = 0; i < kiBenchUnits; ++i) {
        // Scatters the units over 128..3967, which keeps them at least 128 units inside the map's
        // edges; unit 1 lands at (165, 219).
        const float fX = 128.0f + static_cast<float>((i * 37) % 3840);
        const float fY = 128.0f + static_cast<float>((i * 91) % 3840);
        xHost.m_vxUnits.push_back({0x43485452u, "", Vec3{fX, fY, 0.0f}, i % 4, 0x2u, 0u, false, true});
    }
    cln::CMiniMap xMap;
    // The host is attached before the terrain event and the first update, which need its heights
    // and cell classes.
    xMap.SetClient(&xHost);
    xMap.OnTerrainEvent(Vesk::CTerrain::MakeMapLoadedEvent());
    const YImage xTable = BenchTable();
    xMap.SetColorTable(xTable);
    xMap.EnableLayers(cln::CMiniMap::LT_All);
    // This first update is untimed. It works out the texel classes that the reference copies
    // below, so it has to come before the GetTexel loop.
    xMap.OnUpdateContent();

    // The reference: the texels' table colours from the classes the update
    // worked out, written into a buffer of the layer's edge.
    const int32_t iW = xMap.GetTextureWidth();
    const int32_t iH = xMap.GetTextureHeight();
    // The layer's edge can exceed the map's texture size, so the output buffer is strided by the
    // edge and the input by the width.
    const int32_t iEdge = xMap.GetLayer(cln::CMiniMap::kiLayerScape).m_iEdge;
    std::vector<uint8_t> viColumns(static_cast<size_t>(iW) * iH);
    for (int32_t iRow = 0; iRow < iH; ++iRow) {
        for (int32_t iCol = 0; iCol < iW; ++iCol) {
            // The shade is the texel's column in the colour table, small enough for a byte.
            viColumns[static_cast<size_t>(iRow) * iW + iCol] = static_cast<uint8_t>(xMap.GetTexel(iCol, iRow).m_iShade);
        }
    }
    std::vector<uint16_t> aiColours(21 * 6);
    for (int32_t i = 0; i < 21 * 6; ++i) {
        // Entry i sits at column i % 21 and row i / 21, so 45 is column 3, row 2. Converting to 16
        // bits here leaves only look-ups and stores in the timed loop.
        aiColours[i] = cln::CMiniMap::To4444(xMap.GetTableColor(i % 21, i / 21));
    }
    std::vector<uint16_t> viOut(static_cast<size_t>(iEdge) * iEdge);
    const auto kPlainLoop = [&] {
        // Scape, passability and forest: three layers of texels.
        for (int32_t iLayer = 0; iLayer < 3; ++iLayer) {
            for (int32_t iRow = 0; iRow < iH; ++iRow) {
                uint16_t* piOut = viOut.data() + static_cast<size_t>(iRow) * iEdge;
                const uint8_t* pkiIn = viColumns.data() + static_cast<size_t>(iRow) * iW;
                for (int32_t iCol = 0; iCol < iW; ++iCol) {
                    // Each layer reads 15 entries further on, so shade 4 in layer 2 takes entry
                    // 34. All layers overwrite the same buffer.
                    piOut[iCol] = aiColours[pkiIn[iCol] + 15 * iLayer];
                }
            }
            bench::Keep(viOut[5]);
        }
    };
    bench::Report(
        "content update 128 blocks", "plain texel loop", 5,
        [&] {
            // Setting the table again, although its colours are the same, makes every cell dirty;
            // without it the update would have little to do.
            xMap.SetColorTable(xTable);
            xMap.OnUpdateContent();
            bench::Keep(xMap.GetLayerTexel(cln::CMiniMap::kiLayerScape, 5, 5));
        },
        kPlainLoop);
    bench::Report(
        "content update new terrain", "plain texel loop", 5,
        [&] {
            // Raising all heights before Update forces the sampling and classification to be
            // repeated in each round, unlike the colour-only case above.
            xHost.m_fLift += 1.0f;
            xMap.Update();
            xMap.OnUpdateContent();
            bench::Keep(xMap.GetLayerTexel(cln::CMiniMap::kiLayerScape, 5, 5));
        },
        kPlainLoop);

    for (int32_t i = 0; i < kiBenchUnits; ++i) {
        // Units are added only after the content timings, so those contain no dots. Handle i
        // resolves to m_vxUnits[i].
        xMap.AddObject(CClntHndl(i));
    }
    // An untimed update first, so that the printed count shows how many units really got a dot.
    xMap.OnUpdateContent();
    std::printf("%zu dots of %i units\n", xMap.GetDots().size(), kiBenchUnits);
    bench::Report(
        "dots of 5000 units", "map and bounds loop", 20,
        [&] {
            xMap.OnUpdateContent();
            bench::Keep(static_cast<long long>(xMap.GetDots().size()));
        },
        [&] {
            long long iInside = 0;
            for (int32_t i = 0; i < kiBenchUnits; ++i) {
                cln::SMiniMapObject xUnit;
                // The reference pays for the same host look-up as the map, so the ratio reflects
                // what the map does beyond it.
                xHost.ResolveObject(CClntHndl(i), xUnit);
                const Vec3 vMap = xMap.WorldToMap(xUnit.m_vPos);
                // Both bounds are exclusive: a unit at x = 1 or x = 133 is not counted.
                iInside += (vMap.x > 1.0f && vMap.x < 133.0f && vMap.y > -1.0f && vMap.y < 131.0f) ? 1 : 0;
            }
            bench::Keep(iInside);
        });
    return 0;
}
