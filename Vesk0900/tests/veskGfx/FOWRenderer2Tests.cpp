/*
 * Runs the second fog renderer inside a real module manager, with small doubles for the terrain
 * and the landscape renderer. On OnInit the renderer looks up the modules it needs, reports each
 * missing one through the startup error hook and subscribes to the terrain's events. The map-load
 * event then makes it build its ground samples, and OnDone drops both the subscription and the
 * samples. The fixture swaps the process-wide hook for one that fills a global text list.
 */
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/effects/veskFOWRenderer2.h"
#include "veskGfx/effects/veskSkyMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;

namespace {

// The hook is a plain function without access to the fixture, so the texts pass through this
// global, which SetUp empties before each test.
std::vector<std::string> g_vsFowRnd2Startup;

void FowRnd2RecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsFowRnd2Startup.push_back(p_pkText);
}

// The terrain module's surface the renderer reads: block counts, heights
// and its change events.
class CTerrainDouble : public CModule, public IFOWTerrain
{
public:
    static const CEvtClass& ModuleID()
    {
        static const CEvtClass s_xId("TERRAIN");
        return s_xId;
    }
    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "Terrain"; }
    const CEvtClass& GetID() const override { return ModuleID(); }
    void OnInit(CModuleParam*) override { SetState(kiStarted); }

    // Three by two blocks become a sample grid of 6 x 4 cells.
    int32_t GetBlocksX() const override { return 3; }
    int32_t GetBlocksY() const override { return 2; }
    // The step at x 40 falls in the middle of cell 2, so one terrain gives flat cells and an
    // uneven one.
    float GetGroundHeight(float p_fX, float) const override { return p_fX > 40.0f ? 30.0f : 0.0f; }
    CEvtSource& GetTerrainEvents() override { return m_xEvents; }

    void Send(const char* p_pkId)
    {
        const CEvtPointer xEvent = AllocMessage(CEvtClass::MakeChannelTag(p_pkId), 32, 0);
        // The tests read the renderer's state right after Send, so they rely on Broadcast reaching
        // the subscribers before it returns.
        m_xEvents.Broadcast(xEvent);
    }

    CEvtSource m_xEvents;
};

class FOWRenderer2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_vsFowRnd2Startup.clear();
        // The former hook is kept and put back in TearDown; otherwise later tests would still
        // report into this file's list.
        m_pfBefore = CModuleMgr::SetStartupErrorHook(&FowRnd2RecordStartup);
    }
    void TearDown() override { CModuleMgr::SetStartupErrorHook(m_pfBefore); }

    CModuleMgr::StartupErrorHook m_pfBefore = nullptr;
};

TEST_F(FOWRenderer2Test, MissingModulesAreReportedWithTheirTexts)
{
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CFOWRenderer2 xRenderer;
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xRenderer, true));
    // A null parameter names no pass row, and no other module is registered, so every lookup
    // fails. The whole vector is compared, so wording and order of the reports both count.
    xRenderer.OnInit(nullptr);
    const std::vector<std::string> vsExpected = {
        "Vesk::CFOWRenderer2 needs Vesk::CFOWMap",         "Vesk::CFOWRenderer2 needs Vesk::CTerrain",
        "Vesk::CFOWRenderer2 needs Vesk::CScapeRenderer",  "Vesk::CFOWRenderer2 needs Vesk::CScapeTextureMgr",
        "Vesk::CFOWRenderer2 needs Vesk::CDirectGraphics", "Vesk::CFOWRenderer needs2 Vesk::CMaterialRenderer",
        "Vesk::CFOWRenderer needs2 Vesk::CMaterialMgr",    "Vesk::CFOWRenderer2 needs Vesk::CSkyMgr",
    };
    EXPECT_EQ(g_vsFowRnd2Startup, vsExpected);
    // A pass without the terrain draws nothing and keeps the view range.
    CUpdateContext xUpdate;
    CRenderContext xContext;
    xContext.m_fViewDepth = 321.0f;
    xRenderer.PresentPass(xUpdate, xContext);
    // The context's depth of 321 must not replace the renderer's own 500 when the pass stops
    // early.
    EXPECT_EQ(xRenderer.GetViewRange(), 500.0f);
    xRenderer.OnDone();
}

// The landscape renderer of the same pass group: found through the row
// the renderer starts with, not only in the global list.
class CTilesDouble : public CModule, public IFOWDrawnTiles
{
public:
    static const CEvtClass& ModuleID()
    {
        static const CEvtClass s_xId("SCAPERND");
        return s_xId;
    }
    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "ScapeRenderer"; }
    const CEvtClass& GetID() const override { return ModuleID(); }
    // No tile pointer goes with a count of 0, so there is no record to read.
    const uint8_t* GetDrawnTiles() const override { return nullptr; }
    int32_t NumDrawnTiles() const override { return 0; }
    float GetWaterLevel() const override { return 0.0f; }
};

TEST_F(FOWRenderer2Test, ModulesOfItsPassGroupAreFoundThroughItsRow)
{
    CModuleMgr xMgr;
    xMgr.SetPassCount(2);
    CTilesDouble xTiles;
    CFOWRenderer2 xRenderer;
    ASSERT_TRUE(xMgr.AddModuleToPass(1, &xTiles, true));
    ASSERT_TRUE(xMgr.AddModuleToPass(1, &xRenderer, true));
    // The parameter carries row 1, the row both modules were added to; row 0 stays empty, so a
    // search there would miss the tiles.
    CDefaultModuleParam xParam(&xMgr, 1);
    xRenderer.OnInit(&xParam);
    for (const std::string& krText : g_vsFowRnd2Startup) {
        // The other needed modules are still absent and may be reported, so only this one name is
        // looked for.
        EXPECT_EQ(krText.find("CScapeRenderer"), std::string::npos) << krText;
    }
    xRenderer.OnDone();
}

TEST_F(FOWRenderer2Test, MapLoadBuildsTheGroundSamples)
{
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CFOWMap xMap;
    CTerrainDouble xTerrain;
    CFOWRenderer2 xRenderer;
    ASSERT_TRUE(xMgr.AddModule(&xMap, true));
    ASSERT_TRUE(xMgr.AddModule(&xTerrain, true));
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xRenderer, true));
    // The terrain is started before the renderer, which subscribes to its events in OnInit.
    xTerrain.OnInit(nullptr);
    xRenderer.OnInit(nullptr);
    EXPECT_EQ(xTerrain.m_xEvents.NumSubscribers(), 1);
    EXPECT_FALSE(xRenderer.GetField().HasSamples());

    xTerrain.Send("TRRctLCh");
    // A different terrain event must not trigger the build; only the map load below does.
    EXPECT_FALSE(xRenderer.GetField().HasSamples());
    xTerrain.Send("TRMapLoa");
    ASSERT_TRUE(xRenderer.GetField().HasSamples());
    EXPECT_EQ(xRenderer.GetField().GetGridWidth(), 6);
    EXPECT_EQ(xRenderer.GetField().GetGridHeight(), 4);
    // Cell 0 is flat; cell 2 (x 32..48) meets the 30-unit step at x 40.
    EXPECT_EQ(xRenderer.GetField().GetSample(0, 0).m_fFlatness, 1.0f);
    EXPECT_EQ(xRenderer.GetField().GetSample(2, 2).m_fFlatness, 0.0f);
    // Cell 5 starts at x 80, well past the step, so it takes the upper ground height.
    EXPECT_EQ(xRenderer.GetField().GetSample(5, 0).m_fHeight, 30.0f);

    xRenderer.OnDone();
    // Without the unsubscribe the terrain would keep a subscriber that is destroyed before it,
    // since the renderer is declared last.
    EXPECT_EQ(xTerrain.m_xEvents.NumSubscribers(), 0);
    EXPECT_FALSE(xRenderer.GetField().HasSamples());
}

}  // namespace
