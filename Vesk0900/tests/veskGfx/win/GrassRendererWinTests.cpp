// The grass renderer module: start-up reports, settings, materials, the
// stream across a device reset, and pictures read back from a real device.
#include "ScapePageFixtures.h"
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "VeskTextureFixtures.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/win/veskCulling.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/landscape/win/veskGrassRenderer.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Side of the square device window and target. The tests compare 8 x 8 windows, 32 in each
// direction, so it should stay a multiple of 8.
constexpr int32_t kiGrassRndSize = 256;

// Reached through a function because the hook takes no context argument. The texts stay until the
// next GrassStart clears them, which lets a test read what its fixture's start reported.
std::vector<std::string>& GrassStartupTexts()
{
    static std::vector<std::string> s_vsTexts;
    return s_vsTexts;
}

void GrassRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    GrassStartupTexts().emplace_back(p_pkText);
}

// Starts the grass renderer while its messages are recorded, then puts the earlier hook back. The
// fixture uses it for the first start and the shadow test for the second; either way the list
// holds the messages of the latest start only.
void GrassStart(CModuleMgr& p_rxMgr, CGrassRenderer& p_rxGrass)
{
    GrassStartupTexts().clear();
    CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(GrassRecordStartup);
    CDefaultModuleParam xParam(&p_rxMgr, 0);
    p_rxGrass.OnInit(&xParam);
    CModuleMgr::SetStartupErrorHook(pfOld);
}

}  // namespace

// Only the grass renderer is in the manager. Its start must report each required module and still
// reach the started state, and the calls that follow have to cope with nothing to draw on.
TEST(GrassRendererStart, EachMissingRequiredModuleIsReportedAndDrawIsOffWithoutTheForest)
{
    vesktest::CEngineConfig xConfig("vesk_grass_start_");
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CGrassRenderer xGrass;
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xGrass, true));
    GrassStart(xMgr, xGrass);
    // Compared as a whole, so the order counts. The forest manager is missing too but is not
    // reported; its absence shows only in GetDraw being false.
    const std::vector<std::string> vsExpected = {
        "Vesk::CGrassRenderer needs Vesk::CDirectGraphics", "Vesk::CGrassRenderer needs Vesk::CTerrain",
        "Vesk::CGrassRenderer needs Vesk::CScapeRenderer",  "Vesk::CGrassRenderer needs Vesk::CMaterialMgr",
        "Vesk::CGrassRenderer needs Vesk::CMaterialRender", "Vesk::CGrassRenderer needs Vesk::CCulling"};
    EXPECT_EQ(GrassStartupTexts(), vsExpected);
    EXPECT_EQ(xGrass.GetState(), CModule::kiStarted);
    EXPECT_FALSE(xGrass.GetDraw());
    EXPECT_EQ(xGrass.GetStream(), nullptr);
    EXPECT_EQ(xGrass.GetShadowSlot(), -2);
    // -1 stands for no material, both before a texture is named and, without a material manager,
    // after it.
    EXPECT_EQ(xGrass.GetBladeMaterial(0), -1);
    // Without a material manager the textures make no materials.
    xGrass.SetBladeTexture(YStr("grassblades.tga"));
    EXPECT_EQ(xGrass.GetBladeMaterial(3), -1);
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    // Turned on by hand, so that PresentPass is not stopped by the switch alone and has to get by
    // without device, terrain and stream.
    xGrass.SetDraw(true);
    xGrass.PresentPass(xCtx, xRCtx);
    xGrass.OnDone();
    EXPECT_EQ(xGrass.GetState(), 0);
}

// Reading creates missing keys with their defaults. Changed keys are then read back, corrected
// where they are out of range, and WriteConfig stores the values the renderer really uses.
TEST(GrassRendererStart, SettingsAreCreatedAndWrittenBack)
{
    vesktest::CEngineConfig xConfig("vesk_grass_cfg_");
    CGrassRenderer xGrass;
    xGrass.ReadConfig(nullptr);
    CPropDB::CNode* pxNode = CModuleMgr::GetModuleConfigNodeOf(&xGrass);
    ASSERT_NE(pxNode, nullptr);
    const std::pair<const char*, double> axReals[] = {
        {"UmbraDistance", 90.0}, {"PenUmbraDistance", 120.0}, {"UmbraHeight", 20.0}, {"PenUmbraHeight", 60.0},
        {"GrassVScale", 2.0},    {"GrassHScale", 4.0},        {"DirtScale", 2.0},    {"FlowerScale", 8.0}};
    for (const auto& krReal : axReals) {
        ASSERT_NE(pxNode->Find(YStr(krReal.first)), nullptr) << krReal.first;
        // The fallback of -1 equals none of the expected values, so a key that was not created
        // cannot pass.
        EXPECT_DOUBLE_EQ(pxNode->GetValueR(YStr(krReal.first), -1.0), krReal.second) << krReal.first;
    }
    EXPECT_EQ(pxNode->GetValueI(YStr("Draw"), -1), 1);
    EXPECT_EQ(pxNode->GetValueI(YStr("BladeSkip"), -1), 2);
    EXPECT_EQ(xGrass.GetSettings().m_fPenUmbraDistance, 120.0f);

    // Changed values are read (a blade skip below 1 as 1) and written back.
    pxNode->SetValueR(YStr("UmbraHeight"), 25.0);
    // Below the lowest skip allowed, so the next ReadConfig has to raise it to 1.
    pxNode->SetValueI(YStr("BladeSkip"), 0);
    xGrass.ReadConfig(nullptr);
    EXPECT_EQ(xGrass.GetSettings().m_fUmbraHeight, 25.0f);
    EXPECT_EQ(xGrass.GetSettings().m_iBladeSkip, 1);
    xGrass.Draw().m_xSettings.m_fFlowerScale = 6.0f;
    xGrass.SetDraw(false);
    xGrass.WriteConfig(nullptr);
    EXPECT_DOUBLE_EQ(pxNode->GetValueR(YStr("FlowerScale"), 0.0), 6.0);
    EXPECT_EQ(pxNode->GetValueI(YStr("Draw"), 1), 0);
    // The 0 stored above has been replaced by the corrected 1. The fallback of 0 makes sure that
    // this 1 comes from the node.
    EXPECT_EQ(pxNode->GetValueI(YStr("BladeSkip"), 0), 1);
    // The switches live outside the renderer and would carry over into later tests in the same
    // process, so they go back to their defaults.
    GrassSwitches() = SGrassSwitches();
}

// The sink is a static function and no renderer exists here, so its answer depends on the event
// alone: true for the terrain's three events, false for anything else.
TEST(GrassRendererStart, TheTerrainSinkAnswersOnlyTheTerrainsEvents)
{
    EXPECT_TRUE(CGrassRenderer::OnTerrainEvent(CTerrain::MakeMapLoadedEvent()));
    EXPECT_TRUE(CGrassRenderer::OnTerrainEvent(CTerrain::MakeMapClosedEvent()));
    YRectList xList;
    xList.AddDirty(0, 0, 4, 4);
    EXPECT_TRUE(CGrassRenderer::OnTerrainEvent(CTerrain::MakeRectChangedEvent(xList)));
    // A valid message of the smallest size whose channel tag is not one the sink answers to.
    const CEvtPointer xOther(AllocMessage(CEvtClass::MakeChannelTag("FMRctCha"), CMsgBlock::kiMinBytes, 0));
    EXPECT_FALSE(CGrassRenderer::OnTerrainEvent(xOther));
    // An empty pointer must be turned down before anything is read through it.
    EXPECT_FALSE(CGrassRenderer::OnTerrainEvent(CEvtPointer()));
}

namespace {

// The shadow module's face, recording the receiving it is asked for.
class CGrassShadowRecorder : public CShadowModule, public IScapeShadowMaps
{
public:
    // Does not read its parameter, so the shadow test can pass a null pointer.
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    bool IsShadowEnabled() const override { return m_bEnabled; }
    int32_t GetShadowMode() const override { return 0; }
    bool WantsLandscapeInMap() const override { return false; }
    int32_t GetShadowMapSlot(int32_t p_iMap, int32_t p_iParam) override
    {
        // Both arguments go into the text, so a request for map 0 with -1 is logged as "slot 0
        // -1". The returned 7 comes back later as the slot in "receive 1 7".
        m_vsCalls.push_back("slot " + std::to_string(p_iMap) + " " + std::to_string(p_iParam));
        return 7;
    }
    void GetLightVectors(int32_t, Vec3 (&)[2]) const override {}
    void SetLightCamera(int32_t, const Vec3 (&)[2], const Mat4&, const Mat4&) override {}
    void BeginCasters(int32_t) override {}
    void AddCasterBox(const CAABox&, int32_t) override {}
    void EndCasters(int32_t) override {}
    void ComputeLightFrustum(int32_t) override {}
    bool BeginShadowMapRender(int32_t, float) override { return false; }
    void EndShadowMapRender() override {}
    void RenderLandscapeShadow(int32_t) override {}
    void BeginShadowReceive(int32_t p_iMode, int32_t p_iSlot) override
    {
        m_vsCalls.push_back("receive " + std::to_string(p_iMode) + " " + std::to_string(p_iSlot));
    }
    void EndShadowReceive() override { m_vsCalls.emplace_back("receive end"); }

    bool m_bEnabled = true;
    // One log for all calls, in the order they come. Comparing it whole shows extra calls and a
    // wrong order as well as missing ones.
    std::vector<std::string> m_vsCalls;
};

// The landscape and grass modules on a 256 x 256 device: an 8 x 8-block map
// at height 20, every cell of class 2, the forest's patterns and a white
// blade and dirt texture.
class GrassRenderWinTest : public ::testing::Test
{
protected:
    // Files first, then the modules are added, then they are started, then the map is filled, and
    // the two renderers start last. A fatal failure here keeps the test body from running, so the
    // tests need not check the device again.
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        ASSERT_NE(m_pxDevice, nullptr);
        CModuleMgr& rxMgr = m_xRig.Mgr();
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        ASSERT_TRUE(vesktest::WriteScapeTwoPages(xTex / "Scape"));
        // Both textures are one solid light grey, so the choice of texture coordinates does not
        // affect the pictures.
        for (const char* pkName : {"grassblades.tga", "dirt.tga"}) {
            ASSERT_TRUE(vesktest::WriteBytes((xTex / "grass" / pkName).string(),
                                             vesktest::MakeTopLeftTga(16, 16, 0xFFF0F0F0u)));
        }
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        // Kept in a variable so that the pointer in the parameter is valid for the whole OnInit
        // call.
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xCulling), static_cast<CModule*>(&m_xTerrain),
                                  static_cast<CModule*>(&m_xMaterials), static_cast<CModule*>(&m_xPages),
                                  static_cast<CModule*>(&m_xSky), static_cast<CModule*>(&m_xForest)}) {
            rxMgr.AddModule(pxModule, true);
        }
        rxMgr.SetPassCount(1);
        // Added in the order in which Render uses them: the landscape before the grass.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xLights),
                                  static_cast<CModule*>(&m_xRenderer), static_cast<CModule*>(&m_xGrass)}) {
            rxMgr.AddModuleToPass(0, pxModule, true);
        }
        CDefaultModuleParam xParam(&rxMgr, 0);
        // Culling, sky and lights are added but not started. Being added is enough for the grass
        // renderer to find the culling module, as its empty message list shows.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xPages), static_cast<CModule*>(&m_xMatRenderer),
                                  static_cast<CModule*>(&m_xForest)}) {
            pxModule->OnInit(&xParam);
        }
        m_xPages.SetTablePath("Scape");
        m_xPages.LoadTable((xTex / "Scape" / "split.dat").string().c_str());
        m_xTerrain.SetTilePages(nullptr);
        ASSERT_TRUE(m_xTerrain.InitMap(256, 256, 20.0f));
        // 64 x 64 cells over 256 units make 4 units a cell and 8 x 8 cells a block. The rectangle
        // is placed by its centre, so (128, 128) covers the whole map.
        const std::vector<uint8_t> viGrass(64 * 64, 2);
        m_xTerrain.SetCellClasses(128.0f, 128.0f, viGrass.data(), 64, 64);
        m_xTerrain.UpdateNormals(nullptr);
        m_xRenderer.OnInit(&xParam);
        // The map was made before the landscape renderer started, so the event is sent by hand
        // once that renderer can hear it.
        m_xTerrain.GetEventSource().Broadcast(CTerrain::MakeMapLoadedEvent());
        GrassStart(rxMgr, m_xGrass);
        // Has to follow the start: the materials are made through the material manager, and
        // without one GetBladeMaterial stays at -1.
        m_xGrass.SetBladeTexture(YStr("grass/grassblades.tga"));
        m_xGrass.SetDirtTexture(YStr("grass/dirt.tga"));
    }

    void TearDown() override
    {
        DropTarget();
        // Runs even if a test stopped halfway, so a switch changed by the shadow test does not
        // reach the next one.
        GrassSwitches() = SGrassSwitches();
    }

    // Called before a device reset as well, because Direct3D 9 does not reset while a render
    // target in the default pool exists. Render binds a new one when it needs it.
    void DropTarget() { m_xTarget.Free(); }

    // One frame from p_fAbove over the ground looking north-east and down;
    // 0x00RRGGBB words.
    std::vector<uint32_t> Render(float p_fAbove)
    {
        CCameraParams xCamera;
        // The aim point is about 57 units away along the ground. From 10 above, the view dips by
        // some 10 degrees; from 61 above, by about 47.
        xCamera.SetLookAt(Vec3(100.0f, 100.0f, 20.0f + p_fAbove), Vec3(140.0f, 140.0f, 20.0f), Vec3(0, 0, 1));
        xCamera.m_fAspect = 1.0f;
        xCamera.m_fZFar = 2000.0f;
        m_pxDevice->ApplyCamera(xCamera);
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        xRCtx.m_fViewDepth = 1000.0f;
        m_xRenderer.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        // The frame does not run the light renderer, so light 0 is set by hand. It shines straight
        // down, which gives the flat ground its full diffuse light on top of the ambient part.
        D3DLIGHT9 xLight = {};
        xLight.Type = D3DLIGHT_DIRECTIONAL;
        xLight.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        xLight.Direction = {0.0f, 0.0f, -1.0f};
        pxD3D->SetLight(0, &xLight);
        pxD3D->LightEnable(0, TRUE);
        pxD3D->SetRenderState(D3DRS_AMBIENT, 0xFF404040u);
        D3DMATERIAL9 xMaterial = {};
        xMaterial.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        xMaterial.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        pxD3D->SetMaterial(&xMaterial);
        // Far vertex fog: vertices without a fog value would come out black.
        const float afRange[2] = {5000.0f, 6000.0f};
        DWORD aiRange[2];
        // SetRenderState takes a DWORD, so the bits of the floats are copied over; a cast would
        // turn 5000.0 into the integer 5000, a different bit pattern.
        std::memcpy(aiRange, afRange, sizeof(aiRange));
        // The fog begins at 5000, beyond the far plane at 2000, so a vertex with a proper fog
        // value keeps its colour.
        pxD3D->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        pxD3D->SetRenderState(D3DRS_FOGSTART, aiRange[0]);
        pxD3D->SetRenderState(D3DRS_FOGEND, aiRange[1]);
        // The ground is drawn before the grass that stands on it. With the grass switched off, the
        // same frame gives the bare picture to compare with.
        m_xRenderer.PresentPass(xCtx, xRCtx);
        m_xGrass.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    // The 8 x 8 windows of rows p_iFirst.. whose means differ by more than
    // p_iTolerance in a channel.
    static int32_t DifferingWindows(const std::vector<uint32_t>& p_krviA, const std::vector<uint32_t>& p_krviB,
                                    int32_t p_iFirst, int32_t p_iLast, int32_t p_iTolerance)
    {
        // p_iLast is exclusive: rows 128 to 256 give 16 rows of 32 windows, 512 in all, and the
        // full picture gives 1024. Both pictures must have the full size, since it is not checked
        // here.
        int32_t iDiffering = 0;
        for (int32_t y = p_iFirst; y + 8 <= p_iLast; y += 8) {
            for (int32_t x = 0; x + 8 <= kiGrassRndSize; x += 8) {
                const std::array<int32_t, 3> aiA = vesktest::MeanRgb8x8(p_krviA, kiGrassRndSize, x, y);
                const std::array<int32_t, 3> aiB = vesktest::MeanRgb8x8(p_krviB, kiGrassRndSize, x, y);
                bool bDiffers = false;
                for (int32_t c = 0; c < 3; ++c) {
                    // A difference equal to the tolerance still counts as the same, and a window
                    // counts once however many of its channels differ.
                    bDiffers = bDiffers || std::abs(aiA[c] - aiB[c]) > p_iTolerance;
                }
                iDiffering += bDiffers ? 1 : 0;
            }
        }
        return iDiffering;
    }

    CTextureMgr m_xTextures;
    CCulling m_xCulling;
    CTerrain m_xTerrain;
    CScapeTextureMgr m_xPages;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CSkyMgr m_xSky;
    CLightRenderer m_xLights;
    CForestMgr m_xForest;
    CScapeRenderer m_xRenderer;
    CGrassRenderer m_xGrass;
    // Added to the modules only by the shadow test.
    CGrassShadowRecorder m_xShadow;
    // Declared after the modules so that it is destroyed before them, while everything registered
    // with its manager still exists.
    vesktest::CDeviceRig m_xRig{"vesk_grass_rnd_", kiGrassRndSize, kiGrassRndSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiGrassRndSize};
};

}  // namespace

// The empty message list shows that the fixture has every required module, and "(Init)" in the
// name marks the stream made at the start.
TEST_F(GrassRenderWinTest, StartsWithItsStreamAndMaterials)
{
    EXPECT_TRUE(GrassStartupTexts().empty());
    EXPECT_TRUE(m_xGrass.GetDraw());
    ASSERT_NE(m_xGrass.GetStream(), nullptr);
    EXPECT_STREQ(m_xGrass.GetStream()->GetName().c_str(), "Vesk::CGrassRenderer::OnInit: Grass (Init)");
    EXPECT_EQ(m_xGrass.GetStream()->GetVertexCapacity(), 8192u);
    EXPECT_EQ(m_xGrass.GetStream()->GetIndexCapacity(), 12288u);
    // Four materials per texture, each with its own state words.
    for (int32_t i = 0; i < CGrassRenderer::kiMaterials; ++i) {
        EXPECT_GE(m_xGrass.GetBladeMaterial(i), 0) << i;
        EXPECT_GE(m_xGrass.GetDirtMaterial(i), 0) << i;
        // Each blade material is compared with the blade and dirt materials of lower index: number
        // 3 with 0, 1 and 2. Two equal numbers would mean that two sets of state words share one
        // material.
        for (int32_t j = 0; j < i; ++j) {
            EXPECT_NE(m_xGrass.GetBladeMaterial(i), m_xGrass.GetBladeMaterial(j));
            EXPECT_NE(m_xGrass.GetBladeMaterial(i), m_xGrass.GetDirtMaterial(j));
        }
    }
}

TEST_F(GrassRenderWinTest, NearTheGroundGrassCoversTheLowerHalfAndHighAboveNothing)
{
    const std::vector<uint32_t> viGrass = Render(10.0f);
    EXPECT_TRUE(CGrassRenderer::SwitchesRegistered());
    // Shows that grass cells really were collected, before the picture is used as the one with
    // grass.
    EXPECT_FALSE(m_xGrass.Draw().GetCells().empty());
    // The second picture differs in this switch alone, so what differs between the two is the
    // grass.
    m_xGrass.SetDraw(false);
    const std::vector<uint32_t> viBare = Render(10.0f);
    ASSERT_EQ(viGrass.size(), static_cast<size_t>(kiGrassRndSize * kiGrassRndSize));
    ASSERT_EQ(viBare.size(), viGrass.size());
    // The lower half, where the ground is near, has 512 windows. More than 32 of them must differ
    // by more than 8, which leaves room for gaps between the blades.
    EXPECT_GT(DifferingWindows(viGrass, viBare, kiGrassRndSize / 2, kiGrassRndSize, 8), 32);

    // 61 above the ground: the same picture with and without grass.
    m_xGrass.SetDraw(true);
    // One unit above 60, the default of "PenUmbraHeight".
    const std::vector<uint32_t> viHigh = Render(61.0f);
    m_xGrass.SetDraw(false);
    const std::vector<uint32_t> viHighBare = Render(61.0f);
    // Far stricter than the check above: over the whole picture, no window may differ by more than
    // 1.
    EXPECT_EQ(DifferingWindows(viHigh, viHighBare, 0, kiGrassRndSize, 1), 0);
}

// The blades receive shadow map 0 (mode 1) around their draws while the
// shadow module is enabled and "bSelfShadowing" is on; otherwise it is not
// asked. The slot is taken once at start.
TEST_F(GrassRenderWinTest, ReceivesTheShadowMapWhileShadowsAreOn)
{
    CGrassShadowRecorder& xShadow = m_xShadow;
    ASSERT_TRUE(m_xRig.Mgr().AddModuleToPass(0, &xShadow, true));
    xShadow.OnInit(nullptr);
    // The slot is taken in OnInit only, so the renderer is shut down and started again after the
    // shadow module has been added.
    m_xGrass.OnDone();
    GrassStart(m_xRig.Mgr(), m_xGrass);
    // Named again after the second start, as in SetUp, so that the blades and the dirt have their
    // materials.
    m_xGrass.SetBladeTexture(YStr("grass/grassblades.tga"));
    m_xGrass.SetDirtTexture(YStr("grass/dirt.tga"));
    EXPECT_EQ(m_xGrass.GetShadowSlot(), 7);
    // Exactly one request for the whole start. From here on the renderer uses the 7 it was given.
    ASSERT_EQ(xShadow.m_vsCalls, std::vector<std::string>{"slot 0 -1"});
    struct SCase
    {
        bool m_bEnabled;
        bool m_bSelf;
        bool m_bReceive;
    };
    // One row with both conditions met, and one for each of them missing alone, so neither can
    // stand in for the other.
    const SCase kaxCases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(testing::Message() << krCase.m_bEnabled << krCase.m_bSelf);
        // Drops the slot request and the calls of the previous case, so the comparison below
        // covers a single frame.
        xShadow.m_vsCalls.clear();
        xShadow.m_bEnabled = krCase.m_bEnabled;
        GrassSwitches().m_bSelfShadowing = krCase.m_bSelf;
        const std::vector<uint32_t> viGrass = Render(10.0f);
        // Checked in every case, so that an empty log means the shadow module was not asked, not
        // that there was no grass to draw.
        EXPECT_FALSE(m_xGrass.Draw().GetCells().empty());
        // One opening call with mode 1 and slot 7, then one closing call. A second pair or a
        // missing end would fail as well.
        const std::vector<std::string> vsWanted =
            krCase.m_bReceive ? std::vector<std::string>{"receive 1 7", "receive end"} : std::vector<std::string>{};
        EXPECT_EQ(xShadow.m_vsCalls, vsWanted);
    }
}

TEST_F(GrassRenderWinTest, TheStreamIsMadeAgainAfterADeviceReset)
{
    // The target has to go before the reset; the pictures below get a new one.
    DropTarget();
    m_xRig.Mgr().ResetDevice();
    ASSERT_NE(m_xGrass.GetStream(), nullptr);
    // "(Reset)" proves that the stream was made again and is not the one from the start.
    EXPECT_STREQ(m_xGrass.GetStream()->GetName().c_str(),
                 "Vesk::CGrassRenderer::OnResetRecreateRessources: Grass (Reset)");
    // The textures are not named again after the reset, so the materials made in SetUp have to
    // work on the reset device.
    const std::vector<uint32_t> viGrass = Render(10.0f);
    m_xGrass.SetDraw(false);
    // The picture with grass is already stored, so the inner Render draws the bare ground. The
    // limits are those of the test near the ground, so the grass must cover as much as before the
    // reset.
    EXPECT_GT(DifferingWindows(viGrass, Render(10.0f), kiGrassRndSize / 2, kiGrassRndSize, 8), 32);
}
