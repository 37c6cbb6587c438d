// What the application gives the scripts' statistics, system figures and
// lava glow: the statistics' player colours from the scene's party table,
// the device's frame figures, and nothing (answered as absent) before the
// modules they need exist.
#include "clnApp/clnStatisticMgr.h"
#include "clnApp/win/clnClientApp.h"
#include "clnApp/win/clnLavaGlowSwitchWin.h"
#include "clnApp/win/clnSystemStatsAppSource.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/win/veskEngineModuleSet.h"

#include <gtest/gtest.h>

// Checks the values the application passes on to scripts, first while their source is absent and
// then once it is there. Player colours come from the party table of a material renderer placed in
// the module manager; frame figures come from the device, which exists after the modules start.
// Until then the answers are opaque black or false.
TEST(AppScriptSources, StatisticsColoursComeFromTheScenesPartyTable)
{
    // Declared before the application so that it is destroyed after it, as the application's
    // module manager is given its address.
    Vesk::CMaterialRenderer xMaterials;
    CClientApp xApp(false);
    CStatisticMgrClient& rxStats = *xApp.GetStatisticMgr();
    // The 3 is the player's colour index and picks the table entry, not the player's place in the
    // list.
    rxStats.AddPlayer({YStr("Ann"), 3, true, false});
    rxStats.AddPlayer({YStr("Bob"), 1, true, true});
    EXPECT_EQ(rxStats.GetPlayerColor(0), CStatisticMgrClient::kiOpaqueBlack);
    // Without a mode the reload has no shell to go to.
    rxStats.MiVoReloadScripts();

    Vesk::CModuleMgr& rxMgr = *xApp.GetModuleMgr();
    // The pass must exist before a module can be added to pass 0.
    rxMgr.SetPassCount(1);
    ASSERT_TRUE(rxMgr.AddModuleToPass(0, &xMaterials, true));
    // 8 x 5 entries of 32 bits make the 40 words filled below. Each holds its own index in the low
    // bits, so index 3 reads back as 0xFF000003.
    ASSERT_TRUE(xMaterials.m_xPartyColors.Create(8, 5, 32));
    uint32_t* pxWords = reinterpret_cast<uint32_t*>(xMaterials.m_xPartyColors.GetPixels());
    for (uint32_t i = 0; i < 40; ++i) {
        pxWords[i] = 0xFF000000u | i;
    }
    EXPECT_EQ(rxStats.GetPlayerColor(0), 0xFF000003u);
    EXPECT_EQ(rxStats.GetPlayerColor(1), 0xFF000001u);
    // There is no tenth player, so the answer stays black even with the table present.
    EXPECT_EQ(rxStats.GetPlayerColor(9), CStatisticMgrClient::kiOpaqueBlack);
}

TEST(AppScriptSources, SystemFiguresNeedTheDeviceAndLavaGlowAStartedWaterRenderer)
{
    CClientApp xApp(false);
    cln::CSystemStatsAppSource xSource(xApp);
    cln::SSystemCounters xCounters;
    Vec3 vPick(1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(xSource.ReadCounters(xCounters));
    EXPECT_FALSE(xSource.GetPickPoint(vPick));

    // The water renderer has not been started, so the switch refuses and still reads as off.
    cln::CLavaGlowSwitchWin xLava(xApp.GetEngineModules().GetScapeSeaRenderer());
    EXPECT_FALSE(xLava.SetLavaGlow(true));
    EXPECT_FALSE(xLava.GetLavaGlow());

    tltest::CTestWindow xWindow(200, 100);
    // Declared after the application and the window, so it is destroyed while both still exist.
    Vesk::CModuleMgr xMgr;
    auto* pxParam = new Vesk::CDeviceModuleParam(&xMgr);
    pxParam->m_iAdapter = -1;
    pxParam->m_pWindow = xWindow.Get();
    xMgr.AddModule(&xApp.GetGraphics(), true);
    // The window has to be handed over before StartModules, which creates the device.
    xMgr.AddParam(pxParam);
    xMgr.StartModules();
    ASSERT_NE(xApp.GetDevice(), nullptr);
    xApp.GetDevice()->GetFrameStats().AddPrimitives(1234);
    // Closes the frame, after which its 1234 primitives are read as the polygon count.
    xApp.GetDevice()->GetFrameStats().EndFrame(5000);
    ASSERT_TRUE(xSource.ReadCounters(xCounters));
    EXPECT_EQ(xCounters.m_iPolygonCount, 1234);
    // The rate depends on timing, so only its sign is checked.
    EXPECT_GE(xCounters.m_fFrameRate, 0.0f);
}
