// The placement checker's terrain over the scape queries and its tables
// over the object classes and descriptions, driven through the checker.
#include "ClnOverlayTestSupport.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "clnObjects/clnObjPlaceSources.h"
#include "clnObjects/clnScapeQuery.h"
#include "testing/tlLogCapture.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

namespace {

// A box of 6 x 6 x 4 units with link points of the given four-character ids.
class PlaceLinkDesc : public ovltest::NamedPartsDesc
{
public:
    // The ids are kept as plain pointers and are not copied, so pass string literals or text that
    // outlives the description.
    explicit PlaceLinkDesc(std::vector<std::pair<const char*, Vec3>> p_vxLinks) : m_vxLinks(std::move(p_vxLinks)) {}
    // Together with the size this gives a box from -3 to 3 in x and y that stands on z = 0.
    Vec3 GetBoxOrigin() const override { return Vec3(-3.0f, -3.0f, 0.0f); }
    Vec3 GetBoxSize() const override { return Vec3(6.0f, 6.0f, 4.0f); }
    int32_t NumLinkPoints() const override { return static_cast<int32_t>(m_vxLinks.size()); }
    uint32_t GetLinkPointId(int32_t p_iIndex) const override
    {
        return objtest::TypeCode(m_vxLinks[static_cast<size_t>(p_iIndex)].first);
    }
    void GetLinkPoint(int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot) const override
    {
        // There is no range check: the index must lie below NumLinkPoints.
        po_rvPos = m_vxLinks[static_cast<size_t>(p_iIndex)].second;
        po_rxRot = Quat();
    }

private:
    std::vector<std::pair<const char*, Vec3>> m_vxLinks;
};

// Runs the real terrain queries and class tables behind the manager's checker, in contrast to
// stubs, over a flat map of 128 x 128 units at height 20.
struct PlaceSourcesBench : ovltest::OverlayBench
{
    PlaceSourcesBench()
    {
        m_xTerrain.InitMap(128, 128, 20.0f);
        // The order matters: the descriptions below are stored under 100, 101 and 102 for hut,
        // harbour and pier as they are loaded here.
        m_xServices.LoadGfx({"hut_gfx", "harbour_gfx", "pier_gfx"});
        m_xServices.AddClass("hut", "hut_gfx");
        m_xServices.AddClass("harbour", "harbour_gfx");
        m_xServices.AddClass("pier", "pier_gfx");
        // Names a graphic that is not loaded, so the class is found but its graphic is not.
        m_xServices.AddClass("ghostly", "no_gfx");
        m_xServices.m_xDescs.m_xDescs[100] =
            std::make_unique<PlaceLinkDesc>(std::vector<std::pair<const char*, Vec3>>{});
        m_xServices.m_xDescs.m_xDescs[101] = std::make_unique<PlaceLinkDesc>(
            std::vector<std::pair<const char*, Vec3>>{{"Bl_1", Vec3(0, -3, 0)}, {"RE_1", Vec3(0, 3, 0)}});
        // The pier has Bl_1 but lacks RE_1, which is what makes its coastal check warn. The hut
        // has no link points at all.
        m_xServices.m_xDescs.m_xDescs[102] =
            std::make_unique<PlaceLinkDesc>(std::vector<std::pair<const char*, Vec3>>{{"Bl_1", Vec3(0, -3, 0)}});
        m_xMgr.GetObjPlaceChecker().Init(&m_xPlaceTerrain, nullptr, &m_xTables);
    }

    Vesk::CTerrain m_xTerrain;
    // Holds on to the terrain, so it has to be declared after it.
    cln::CScapeQuery m_xQuery{m_xTerrain};
    // The terrain source asks for this pointer through the lambda at each call. Setting it to null
    // later takes the queries away without rebuilding anything.
    const cln::CScapeQuery* m_pkQuery = &m_xQuery;
    cln::CObjPlaceTerrain m_xPlaceTerrain{[this] { return m_pkQuery; }};
    cln::CObjPlaceTables m_xTables{&m_xServices.m_xClasses, &m_xServices.m_xDescs};
};

}  // namespace

TEST(ObjPlaceSources, TheTerrainAnswersFromTheModesQueriesAndNothingWithoutThem)
{
    PlaceSourcesBench xBench;
    uint8_t iClass = 5;
    // Addresses the cell by its middle: 4 * 3 + 2 = 14 and 4 * 7 + 2 = 30 lie inside cell (3, 7).
    ASSERT_TRUE(xBench.m_xTerrain.SetCellClasses(4.0f * 3 + 2.0f, 4.0f * 7 + 2.0f, &iClass, 1, 1));
    const cln::CObjPlaceTerrain& krTerrain = xBench.m_xPlaceTerrain;
    EXPECT_EQ(krTerrain.GetHeight(10.0f, 10.0f), 20.0f);
    struct TCase
    {
        int32_t m_iCX;
        int32_t m_iCY;
        int32_t m_iClass;
    };
    // 128 units: cells 0..31.
    const TCase axCases[] = {{3, 7, 5}, {0, 0, 0}, {31, 31, 0}, {32, 0, -1}, {0, 32, -1}, {-1, 0, -1}, {0, -1, -1}};
    for (const TCase& krCase : axCases) {
        EXPECT_EQ(krTerrain.GetCellClass(krCase.m_iCX, krCase.m_iCY), krCase.m_iClass)
            << krCase.m_iCX << " " << krCase.m_iCY;
    }
    Vec3 vStart;
    Vec3 vDir;
    float fT = -1.0f;
    // The map is still flat at 20, so there is no coast to find. The same query succeeds only
    // after the slope is built.
    EXPECT_FALSE(krTerrain.FindCoast(Vec3(10.0f, 10.0f, 0.0f), vStart, vDir, fT));

    // A gentle slope out of the sea along x: the shore map's coast near
    // x = 64 serves a point beside it.
    for (int32_t iY = 0; iY < 64; ++iY) {
        for (int32_t iX = 0; iX < 64; ++iX) {
            // Samples are addressed by block and by place in the block, 16 to a side: sample 37 is
            // number 5 of block 2. Sample 32 gets 8 + 0.25 * 32 = 16, and at two units per sample
            // it lies at x = 64.
            xBench.m_xTerrain.SetSampleHeight(iX / 16, iY / 16, iX % 16, iY % 16,
                                              8.0f + 0.25f * static_cast<float>(iX));
        }
    }
    // Has to follow the loop, since the shore map is worked out from the heights.
    xBench.m_xTerrain.GetShoreMap().Build(xBench.m_xTerrain);
    ASSERT_TRUE(krTerrain.FindCoast(Vec3(60.0f, 60.0f, 0.0f), vStart, vDir, fT));
    // The coast point is vStart + fT * vDir, with fT as a fraction from 0 to 1 along vDir. The
    // shore map is coarse, hence the wide tolerance of 8 units.
    EXPECT_NEAR(vStart.x + fT * vDir.x, 64.0f, 8.0f);
    EXPECT_GE(fT, 0.0f);
    EXPECT_LE(fT, 1.0f);

    // From here on the source has no queries. It must fall back to height 0, class -1 and no
    // coast, and must not use the null pointer.
    xBench.m_pkQuery = nullptr;
    EXPECT_EQ(krTerrain.GetHeight(10.0f, 10.0f), 0.0f);
    EXPECT_EQ(krTerrain.GetCellClass(3, 7), -1);
    EXPECT_FALSE(krTerrain.FindCoast(Vec3(10.0f, 10.0f, 0.0f), vStart, vDir, fT));
    // Without a terrain everything lies under the sea.
    EXPECT_FALSE(xBench.m_xMgr.GetObjPlaceChecker().Check(YStr("hut"), Vec3(40.0f, 40.0f, 0.0f), Vec3()));
}

TEST(ObjPlaceSources, TheCheckerFindsClassesGraphicsAndLinkPointsThroughTheTables)
{
    PlaceSourcesBench xBench;
    cln::CObjPlaceCheckerCln& rxChecker = xBench.m_xMgr.GetObjPlaceChecker();
    EXPECT_TRUE(rxChecker.Check(YStr("hut"), Vec3(40.0f, 40.0f, 0.0f), Vec3()));
    {
        tltest::CLogCapture xLog;
        // Both failures return the same false. Only the log tells an unknown class from a class
        // whose graphic is missing.
        EXPECT_FALSE(rxChecker.Check(YStr("nosuch"), Vec3(40.0f, 40.0f, 0.0f), Vec3()));
        EXPECT_TRUE(xLog.Has("class 'nosuch' not found"));
        EXPECT_FALSE(rxChecker.Check(YStr("ghostly"), Vec3(40.0f, 40.0f, 0.0f), Vec3()));
        EXPECT_TRUE(xLog.Has("gfx 'no_gfx' for class 'ghostly' not found"));
    }
    // The pointer stays the property of the tables. A later request for the same graphic returns
    // the same address, so do not treat it as a private copy.
    const ZEM::CPlaceDesc* pkDesc = xBench.m_xTables.FindGfxDesc(YStr("harbour_gfx"));
    ASSERT_NE(pkDesc, nullptr);
    EXPECT_EQ(pkDesc->m_xBounds.m_vSize.x, 6.0f);
    Vec3 vLink;
    EXPECT_TRUE(pkDesc->GetLink("RE_1", vLink));
    EXPECT_EQ(vLink.y, 3.0f);
    // Asked again: the same record, built anew.
    EXPECT_EQ(xBench.m_xTables.FindGfxDesc(YStr("harbour_gfx")), pkDesc);

    struct TCase
    {
        const char* m_pkClass;
        bool m_bWarned;
    };
    const TCase axCases[] = {{"harbour", false}, {"pier", true}};
    for (const TCase& krCase : axCases) {
        // A fresh capture for each class, so that a warning of one case cannot be counted for the
        // next.
        tltest::CLogCapture xLog;
        Vec3 vPos;
        Quat xRot;
        // No coast on this map: refused either way.
        EXPECT_FALSE(rxChecker.CheckGetCoastal(YStr(krCase.m_pkClass), Vec3(60.0f, 60.0f, 0.0f), vPos, xRot));
        // The return value is false in both cases, so the warning alone shows that the link points
        // were looked up: the harbour has both, the pier only one.
        EXPECT_EQ(xLog.Has("coastal check, but gfx don't have needed links ==> needs Bl_1 and RE_1"), krCase.m_bWarned)
            << krCase.m_pkClass;
    }
}
