// The application's landscape over the engine's own modules: registration,
// and the terrain queries reaching the terrain renderer's grid, water switch
// and picks.
#include "clnObjects/clnScapeMgrCln.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskModule.h"
#include "veskGfx/win/veskEngineModuleSet.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "clnObjects/win/clnScapeLandscapeWin.h"

#include <gtest/gtest.h>

namespace {

TEST(ScapeLandscapeWin, RegistersOnceAndLetsTheQueriesDriveTheRenderer)
{
    Vesk::CModuleMgr xMgr;
    xMgr.SetPassCount(3);
    Vesk::CEngineModuleSet xModules;
    cln::CScapeLandscapeWin xLandscape(xModules, xMgr, nullptr, 0);
    EXPECT_TRUE(cln::CScapeMgrCln::RegisterLandscape(xLandscape));
    EXPECT_NE(xMgr.FindModule("Terrain", -1), nullptr);
    EXPECT_NE(xMgr.FindModule("ScapeRenderer", 0), nullptr);
    // The same modules again are refused: the registration reports it.
    EXPECT_FALSE(cln::CScapeMgrCln::RegisterLandscape(xLandscape));

    cln::CScapeMgrCln xScape(xLandscape, {}, nullptr, nullptr);
    cln::CScapeQuery& rxQuery = xScape.GetQuery();
    Vesk::CScapeRenderer& rxRenderer = xModules.GetScapeRenderer();
    EXPECT_EQ(rxRenderer.GetGridMode(), 0);
    rxQuery.GetGrid().SetGridType(2);
    rxQuery.GetGrid().SetColor(0xFF102030u);
    EXPECT_EQ(rxRenderer.GetGridMode(), 2);
    EXPECT_EQ(rxRenderer.GetGridColor(), 0xFF102030u);
    rxQuery.SetWaterDraw(false);
    EXPECT_FALSE(rxRenderer.GetSettings().m_bDraw);
    EXPECT_FALSE(rxQuery.GetWaterDraw());
    rxQuery.SetWaterDraw(true);
    EXPECT_TRUE(rxRenderer.GetSettings().m_bDraw);

    // No device: no cursor ray, so the pick point stays at the origin; a
    // given ray over blocks nobody drew finds nothing either.
    xLandscape.GetTerrain().InitMap(64, 64, 20.0f);
    const Vec3 vPick = rxQuery.GetPickPoint();
    EXPECT_EQ(vPick.x, 0.0f);
    EXPECT_EQ(vPick.z, 0.0f);
    Vec3 vHit;
    EXPECT_FALSE(rxQuery.Pick(Vesk::CRay(Vec3(10.0f, 10.0f, 50.0f), Vec3(0.0f, 0.0f, -1.0f)), vHit));
    EXPECT_EQ(xScape.GetWidth(), 64);
}

}  // namespace
