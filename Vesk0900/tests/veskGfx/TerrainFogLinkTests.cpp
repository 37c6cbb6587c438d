// The fog-of-war renderer finds the real terrain through the module manager
// and builds its ground samples from the terrain's own map-loaded event.
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/effects/veskFOWRenderer2.h"
#include "veskGfx/veskTerrain.h"

#include "testing/tlByteStream.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// The hook is a plain function pointer and cannot carry state, so the messages go into a global
// that the test clears before it starts.
std::vector<std::string> g_vsTerrainFogStartup;

void TerrainFogRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsTerrainFogStartup.push_back(p_pkText);
}

// A 3 x 2-block map, flat at 20 with a 40-unit plateau east of x = 48.
std::vector<uint8_t> TerrainFogStream()
{
    // Block 1 is raised from column 8 on: global column 24, at 2 units a sample, is x = 48. The
    // source terrain is separate from the one under test, which therefore sees the map only
    // through Serialize.
    CTerrain xSource;
    xSource.InitMap(96, 64, 20.0f);
    for (int32_t iBY = 0; iBY < 2; ++iBY) {
        for (int32_t iRow = 0; iRow < 16; ++iRow) {
            for (int32_t iColumn = 8; iColumn < 16; ++iColumn) {
                xSource.SetSampleHeight(1, iBY, iColumn, iRow, 40.0f);
            }
            for (int32_t iColumn = 0; iColumn < 16; ++iColumn) {
                xSource.SetSampleHeight(2, iBY, iColumn, iRow, 40.0f);
            }
        }
    }
    tltest::ByteStream xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    xSource.Serialize(xArc);
    xArc.Close();
    return xOut.m_viBytes;
}

TEST(TerrainFogLink, FogRendererReadsTheTerrainModule)
{
    g_vsTerrainFogStartup.clear();
    // The hook is set before any module exists, so no start-up message is missed, and the former
    // one is put back at the end because it is shared by all managers.
    const CModuleMgr::StartupErrorHook pfBefore = CModuleMgr::SetStartupErrorHook(&TerrainFogRecordStartup);
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CFOWMap xMap;
    CTerrain xTerrain;
    CFOWRenderer2 xRenderer;
    ASSERT_TRUE(xMgr.AddModule(&xMap, true));
    ASSERT_TRUE(xMgr.AddModule(&xTerrain, true));
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xRenderer, true));
    xTerrain.OnInit(nullptr);
    xRenderer.OnInit(nullptr);
    // Only this one message is ruled out; other start-up messages do not fail the test.
    EXPECT_EQ(std::count(g_vsTerrainFogStartup.begin(), g_vsTerrainFogStartup.end(),
                         std::string("Vesk::CFOWRenderer2 needs Vesk::CTerrain")),
              0);
    EXPECT_EQ(xTerrain.GetEventSource().NumSubscribers(), 1);

    tltest::ByteStream xIn(TerrainFogStream());
    YArc xArc;
    xArc.OpenRead(&xIn);
    ASSERT_TRUE(xTerrain.Serialize(xArc));
    const CFOWPuffField& krField = xRenderer.GetField();
    ASSERT_TRUE(krField.HasSamples());
    // The 96 x 64 map gives 6 x 4 samples, one per 16 units. Column 0 lies on the flat part and
    // column 5 on the plateau.
    EXPECT_EQ(krField.GetGridWidth(), 6);
    EXPECT_EQ(krField.GetGridHeight(), 4);
    EXPECT_FLOAT_EQ(krField.GetSample(0, 0).m_fHeight, 20.0f);
    EXPECT_FLOAT_EQ(krField.GetSample(5, 1).m_fHeight, 40.0f);

    // The renderer must drop its subscription here, while the terrain still exists.
    xRenderer.OnDone();
    EXPECT_EQ(xTerrain.GetEventSource().NumSubscribers(), 0);
    CModuleMgr::SetStartupErrorHook(pfBefore);
}

}  // namespace
