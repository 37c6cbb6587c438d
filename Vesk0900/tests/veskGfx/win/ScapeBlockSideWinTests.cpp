// The terrain renderer module's block side on a real device: the sea level
// it publishes and the built blocks it hands to the grass renderer.
#include "TextureMgrRig.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/objrender/veskClothSim.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Vesk;

namespace {

// Stands in for the grass renderer: it answers under that module name and only notes the blocks it
// is told about, in order. It counts as started from OnInit on, which the test calls late.
class CBlockSideWinGrass : public CModule, public IScapeBlockBuilt
{
    VESK_MODULE_ID("Vesk::CBlockSideWinGrass", "BSWGRASS")

public:
    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "GrassRenderer"; }
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    void OnBlockBuilt(int32_t p_iBlockX, int32_t p_iBlockY) override { m_vxBuilt.emplace_back(p_iBlockX, p_iBlockY); }

    std::vector<std::pair<int32_t, int32_t>> m_vxBuilt;
};

// Puts every tile on page 0 with the full 0 to 1 rectangle, so blocks can be built without a
// loaded texture table.
class CBlockSideWinPages : public IScapePages
{
public:
    int32_t GetScapePageCount() const override { return 1; }
    int32_t GetScapeTilePage(uint16_t) const override { return 0; }
    void GetScapeTileRect(uint16_t, float (&po_rafRect)[4]) const override
    {
        po_rafRect[0] = po_rafRect[1] = 0.0f;
        po_rafRect[2] = po_rafRect[3] = 1.0f;
    }
};

}  // namespace

TEST(ScapeRendererBlockSide, SeaLevelIsPublishedAndBuiltBlocksReachTheGrass)
{
    CTerrain xTerrain;
    // 64 by 64 cells are 2 by 2 blocks of 32, so blocks (1, 0) and (1, 1) both exist.
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 20.0f));
    CScapeTextureMgr xPages;
    CMaterialMgr xMaterials;
    CMaterialRenderer xMaterialRenderer;
    CSkyMgr xSky;
    CLightRenderer xLights;
    CBlockSideWinGrass xGrass;
    CScapeRenderer xRenderer;
    // Checked before anything is initialised, so 16 is the engine's default and the value to
    // expect again after OnDone.
    EXPECT_FLOAT_EQ(GetGlobalSeaLevel(), 16.0f);
    vesktest::CDeviceRig xRig("vesk_scape_side_dev_", 64, 64);
    xRig.Config();
    ASSERT_NE(xRig.Start(), nullptr);
    CModuleMgr& rxMgr = xRig.Mgr();
    rxMgr.SetPassCount(1);
    for (CModule* pxModule : {static_cast<CModule*>(&xTerrain), static_cast<CModule*>(&xPages),
                              static_cast<CModule*>(&xMaterials), static_cast<CModule*>(&xSky)}) {
        rxMgr.AddModule(pxModule, true);
    }
    rxMgr.AddModuleToPass(0, &xMaterialRenderer, true);
    rxMgr.AddModuleToPass(0, &xLights, true);
    rxMgr.AddModuleToPass(0, &xGrass, true);
    rxMgr.AddModuleToPass(0, &xRenderer, true);
    // Only the renderer is started here; it comes after all registrations, so the other modules
    // are already in the manager.
    xRenderer.OnInit(nullptr);
    ASSERT_EQ(xRenderer.GetState(), CModule::kiStarted);

    CUpdateContext xCtx;
    CRenderContext xRCtx;
    // A level unlike the default 16, so a publish that did not happen is noticed.
    xRCtx.m_fSeaLevel = 12.5f;
    xRenderer.OnPreRender(xCtx, xRCtx);
    EXPECT_FLOAT_EQ(xRenderer.GetSeaLevel(), 12.5f);
    EXPECT_FLOAT_EQ(GetGlobalSeaLevel(), 12.5f);
    EXPECT_FLOAT_EQ(CClothSim::Settings().m_fWaterLevel, 12.5f);

    // Not started yet: the block is not handed on; then it is.
    CBlockSideWinPages xStandInPages;
    // The build succeeds even without a started listener; only the notice is left out.
    ASSERT_TRUE(xRenderer.GetBlocks().BuildBlock(xTerrain, xStandInPages, 1, 0));
    EXPECT_TRUE(xGrass.m_vxBuilt.empty());
    xGrass.OnInit(nullptr);
    // A different block from before, so a late report of (1, 0) would show as an extra entry.
    ASSERT_TRUE(xRenderer.GetBlocks().BuildBlock(xTerrain, xStandInPages, 1, 1));
    EXPECT_EQ(xGrass.m_vxBuilt, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));

    // Shutting down returns the engine to the default sea level.
    xRenderer.OnDone();
    EXPECT_FLOAT_EQ(GetGlobalSeaLevel(), 16.0f);
    EXPECT_FLOAT_EQ(CClothSim::Settings().m_fWaterLevel, 16.0f);
    rxMgr.Shutdown();
}
