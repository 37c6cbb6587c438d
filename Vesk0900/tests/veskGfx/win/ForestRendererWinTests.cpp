// The forest renderer module: its start-up reports, its settings, its stream
// across a device reset, and billboards read back from a real device.
#include "../ObjRendererSupport.h"
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "VeskTextureFixtures.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/landscape/win/veskForestRenderer.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "testing/tlObjDescWriter.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Side of the square device window and of the off-screen target. ExpectCentre reads its window at
// 124, which is (256 - 8) / 2, so a change here has to move that number too.
constexpr int32_t kiForestRndSize = 256;

// A static list, because the start-up hook is a plain function without a context argument. It
// lives across tests, so whoever installs the hook clears it first.
std::vector<std::string>& ForestStartupTexts()
{
    static std::vector<std::string> s_vsTexts;
    return s_vsTexts;
}

void ForestRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    ForestStartupTexts().emplace_back(p_pkText);
}

// Runs OnInit with the recording hook in place and returns a copy of the messages in the order
// they came. The renderer has to be added to the manager beforehand.
std::vector<std::string> ForestStartWith(CModuleMgr& p_rxMgr, CForestRenderer& p_rxRenderer)
{
    ForestStartupTexts().clear();
    CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(ForestRecordStartup);
    CDefaultModuleParam xParam(&p_rxMgr, 0);
    p_rxRenderer.OnInit(&xParam);
    // The earlier hook goes back at once, so that start-ups of other modules do not land in this
    // list.
    CModuleMgr::SetStartupErrorHook(pfOld);
    return ForestStartupTexts();
}

// The shadow module's face: whether it is on, asks for object shadows and
// for casters in their normal mode.
class CForestShadowStandIn : public CShadowModule, public IScapeShadowMaps
{
public:
    // The parameter is not read, so the shadow test can start this module with a null pointer.
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    bool IsShadowEnabled() const override { return m_bEnabled; }
    int32_t GetShadowMode() const override { return 0; }
    bool WantsLandscapeInMap() const override { return false; }
    bool WantsObjectShadows() const override { return m_bObjects; }
    bool WantsNormalCasters() const override { return m_bNormal; }
    // A fixed slot that cannot be confused with -2, the value the renderer reports when there is
    // no shadow module.
    int32_t GetShadowMapSlot(int32_t, int32_t) override { return 7; }
    void GetLightVectors(int32_t, Vec3 (&)[2]) const override {}
    void SetLightCamera(int32_t, const Vec3 (&)[2], const Mat4&, const Mat4&) override {}
    void BeginCasters(int32_t) override {}
    void AddCasterBox(const CAABox&, int32_t) override {}
    void EndCasters(int32_t) override {}
    void ComputeLightFrustum(int32_t) override {}
    bool BeginShadowMapRender(int32_t, float) override { return true; }
    void EndShadowMapRender() override {}
    void RenderLandscapeShadow(int32_t) override {}
    void BeginShadowReceive(int32_t, int32_t) override {}
    void EndShadowReceive() override {}

    // The shadow test sets these three flags before each case. The initial values equal its first
    // case: shadows on, object shadows wanted, caster mode.
    bool m_bEnabled = true;
    bool m_bObjects = true;
    bool m_bNormal = false;
};

// A 256 x 256 atlas of sixteen solid 64 x 64 images, top row first; colour
// channels are multiples of 17, which the 4-bit texture keeps exactly.
std::array<uint32_t, 16> ForestAtlasColours()
{
    std::array<uint32_t, 16> aiColours = {};
    for (uint32_t n = 0; n < 16; ++n) {
        // Red counts the column and green the row, in steps of 0x44 from 0x11. Image 6 has column
        // 2 and row 1, so red is 0x99 and green 0x55; blue is 30 % 16 = 14 times 0x11, or 0xEE,
        // which makes 0xFF9955EE. Two images therefore differ by at least 68 in red or green, far
        // more than the tolerance of ExpectCentre.
        aiColours[n] =
            0xFF000000u | ((n % 4) * 0x44u + 0x11u) << 16 | ((n / 4) * 0x44u + 0x11u) << 8 | ((n * 5) % 16) * 0x11u;
    }
    return aiColours;
}

std::vector<uint8_t> ForestAtlasTga()
{
    const std::array<uint32_t, 16> aiColours = ForestAtlasColours();
    std::vector<uint8_t> vcData = vesktest::MakeTopLeftTga(256, 256, 0);
    // The pixels are the last 256 * 256 * 4 bytes of the file, so the header's length follows from
    // the total size and need not be known here.
    const size_t iHeader = vcData.size() - 256 * 256 * 4;
    for (uint32_t y = 0; y < 256; ++y) {
        for (uint32_t x = 0; x < 256; ++x) {
            // Integer division picks the image: the pixel x = 130, y = 70 gives 1 * 4 + 2 = image
            // 6. The word is copied as it lies in memory, blue byte first on a little-endian
            // machine, which is the order a 32-bit TGA stores.
            const uint32_t iColour = aiColours[(y / 64) * 4 + x / 64];
            std::memcpy(vcData.data() + iHeader + 4 * (256 * y + x), &iColour, 4);
        }
    }
    return vcData;
}

// Splits off red, green and blue in that order and drops the alpha: 0xFF9955EE becomes 153, 85,
// 238. The signed type lets the values go straight into a comparison with a tolerance.
std::array<int32_t, 3> ForestRgb(uint32_t p_iColour)
{
    return {static_cast<int32_t>((p_iColour >> 16) & 0xFF), static_cast<int32_t>((p_iColour >> 8) & 0xFF),
            static_cast<int32_t>(p_iColour & 0xFF)};
}

}  // namespace

// The manager holds nothing but the renderer, so every lookup of another module fails. OnInit must
// name each one and still finish, rather than stop at the first.
TEST(ForestRendererStart, EachMissingRequiredModuleIsReported)
{
    vesktest::CEngineConfig xConfig("vesk_forest_start_");
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CForestRenderer xRenderer;
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xRenderer, true));
    // The whole vector is compared, so the order of the lookups counts as well, and a further
    // message would fail the test.
    const std::vector<std::string> vsExpected = {
        "Vesk::CForestRenderer needs Vesk::CDirectGraphics", "Vesk::CForestRenderer needs Vesk::CTerrain",
        "Vesk::CForestRenderer needs Vesk::CTextureMgr",     "Vesk::CForestRenderer needs Vesk::CMaterialMgr",
        "Vesk::CForestRenderer needs Vesk::CMaterialRender", "Vesk::CForestRenderer needs Vesk::CGFXObjMgr",
        "Vesk::CForestRenderer needs Vesk::CGFXObjRenderer", "Vesk::CForestRenderer needs Vesk::CForestMgr"};
    EXPECT_EQ(ForestStartWith(xMgr, xRenderer), vsExpected);
    // Start-up goes on: the module is started, only without a stream.
    EXPECT_EQ(xRenderer.GetState(), CModule::kiStarted);
    EXPECT_EQ(xRenderer.GetStream(), nullptr);
    // The shadow module is absent too, but it is optional: no message names it, and only the slot
    // of -2 shows that it was not found.
    EXPECT_EQ(xRenderer.GetShadowSlot(), -2);
    // With neither device nor stream, both calls must return without drawing, and the cell list
    // has to stay empty.
    xRenderer.CollectVisibleCells();
    xRenderer.RenderTrees();
    EXPECT_TRUE(xRenderer.GetVisibleCells().empty());
    xRenderer.OnDone();
}

// Follows the settings both ways: reading creates the missing keys with their defaults, a second
// reading takes changed keys over, and OnDone stores what the renderer holds by then.
TEST(ForestRendererSettings, DefaultsAreCreatedAndWrittenBack)
{
    vesktest::CEngineConfig xConfig("vesk_forest_cfg_");
    CForestRenderer xRenderer;
    xRenderer.ReadConfig(nullptr);
    const SForestSettings& krS = xRenderer.GetSettings();
    EXPECT_TRUE(krS.m_bEnable);
    EXPECT_TRUE(krS.m_bFadeBillboards);
    const float kafDefaults[5] = {0.0f, 25.0f, 50.0f, 75.0f, 100.0f};
    CPropDB::CNode* pxNode = CModuleMgr::GetModuleConfigNodeOf(&xRenderer);
    ASSERT_NE(pxNode, nullptr);
    for (int32_t i = 0; i < 5; ++i) {
        // The defaults are whole numbers that a float holds exactly, so they can be compared
        // without a tolerance.
        EXPECT_EQ(krS.m_afLOD[i], kafDefaults[i]);
        const std::string sKey = "TreeLOD" + std::to_string(i);
        EXPECT_NE(pxNode->Find(YStr(sKey.c_str())), nullptr) << sKey;
    }
    EXPECT_NE(pxNode->Find(YStr("Enable")), nullptr);
    EXPECT_NE(pxNode->Find(YStr("FadeBillboards")), nullptr);
    // Default sizes of the tree kinds (width, depth, height).
    const float kafSizes[5][3] = {{7, 7, 9}, {7, 7, 8}, {10, 10, 8}, {9, 9, 13}, {6, 6, 17}};
    for (int32_t k = 0; k < 5; ++k) {
        const SForestKind& krKind = xRenderer.Trees().m_axTrees[k];
        EXPECT_EQ(krKind.m_fWidth, kafSizes[k][0]);
        EXPECT_EQ(krKind.m_fDepth, kafSizes[k][1]);
        EXPECT_EQ(krKind.m_fHeight, kafSizes[k][2]);
        // -1 means that no model is assigned to the kind. The shadow test puts a registry index
        // here to get a mesh drawn.
        EXPECT_EQ(krKind.m_iModel, -1);
    }

    // Changed values are read, and written back by OnDone.
    pxNode->SetValueR(YStr("TreeLOD2"), 44.0);
    pxNode->SetValueI(YStr("FadeBillboards"), 0);
    xRenderer.ReadConfig(nullptr);
    EXPECT_EQ(xRenderer.GetSettings().m_afLOD[2], 44.0f);
    EXPECT_FALSE(xRenderer.GetSettings().m_bFadeBillboards);
    // Written straight into the live settings, past ReadConfig, so the values can reach the node
    // only through OnDone.
    xRenderer.Trees().m_xSettings.m_afLOD[4] = 140.0f;
    xRenderer.Trees().m_xSettings.m_bEnable = false;
    xRenderer.OnDone();
    // The fallback values 0.0 and 1 differ from the expected 140 and 0, so a missing key cannot
    // pass for a stored one.
    EXPECT_DOUBLE_EQ(pxNode->GetValueR(YStr("TreeLOD4"), 0.0), 140.0);
    EXPECT_EQ(pxNode->GetValueI(YStr("Enable"), 1), 0);
}

// The modules on a 256 x 256 device: a flat 4 x 4-block map at height 20
// with one forest cell (1, 1) that holds a single standing tree, the atlas
// in the texture folder, and the object registry holding one model, which
// the object renderer streams into a recording render core.
class ForestRenderWinTest : public ::testing::Test
{
protected:
    // The order matters. Files are written before the managers that load them start, the modules
    // are added before any of them looks up another, and the forest cell is filled before the
    // renderer under test starts as the last one.
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        // Returns without a failure of its own, so each test begins by asserting that the device
        // exists before it touches anything set up below.
        if (m_pxDevice == nullptr) {
            return;
        }
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        ASSERT_TRUE(vesktest::WriteBytes((xTex / "vegetation" / "Nor_TreeFake_a.tga").string(), ForestAtlasTga()));
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        // A named string, so that the pointer given to the parameter stays valid until OnInit has
        // returned.
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xObjMgr), static_cast<CModule*>(&m_xForest)}) {
            rxMgr.AddModule(pxModule, true);
        }
        rxMgr.SetPassCount(1);
        // Set before the object renderer starts. What it streams is then recorded in
        // m_xModelDevice, where the tests can count the draws and read their key words.
        m_xObjRenderer.SetDevice(&m_xModelDevice);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xObjRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xRenderer, true);
        // 128 units in 4 blocks make 32 units a block, so cell (1, 1) begins at (32, 32), the
        // offset used for m_vTree below.
        ASSERT_TRUE(m_xTerrain.InitMap(128, 128, 20.0f));
        // The registry first: the object renderer binds it at its start.
        m_xObjMgr.OnInit(nullptr);
        const tltest::ObjBytes viModel = tltest::ObjSlabFileBytes(1.0f, 2.0f, "Model.tga");
        // The stream is a temporary and closes at the end of this statement, so the model file is
        // complete before LoadObject opens it.
        std::ofstream(xTex / "model.god", std::ios::binary)
            .write(reinterpret_cast<const char*>(viModel.data()), static_cast<std::streamsize>(viModel.size()));
        m_xObjMgr.SetBasePath(xTex.generic_string().c_str());
        m_iModel = m_xObjMgr.LoadObject("model", "model.god");
        CDefaultModuleParam xParam(&rxMgr, 0);
        // m_xRenderer is left out on purpose: it starts further down, with the recording hook in
        // place and the forest cell already filled.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xForest), static_cast<CModule*>(&m_xMatRenderer),
                                  static_cast<CModule*>(&m_xObjRenderer)}) {
            pxModule->OnInit(&xParam);
        }
        m_xForest.OnPostInit(&xParam);
        // The base value of the pass words. The shadow test expects it back after each shadow draw
        // and finds it as the key of the scene's draw.
        m_xObjRenderer.SetPassWords(0x3u);
        ASSERT_TRUE(m_xForest.AddCell(1, 1));
        CForestCell* pxCell = m_xForest.GetCell(1, 1);
        // All entries are cleared first, so that the one set next is the only tree and the camera
        // can aim at it.
        std::memset(pxCell->m_aiBytes, 0, sizeof(pxCell->m_aiBytes));
        // Entry n lies in byte n + 1, so entry 5 is byte 6, and byte 0 stays zero.
        pxCell->m_aiBytes[1 + kiEntry] = 0x40 | 20;
        ForestStartupTexts().clear();
        CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(ForestRecordStartup);
        m_xRenderer.OnInit(&xParam);
        CModuleMgr::SetStartupErrorHook(pfOld);
        // Billboards from 20 units on, drawn up to 24.
        const float kafNear[5] = {0.0f, 5.0f, 10.0f, 15.0f, 20.0f};
        // Has to follow OnInit. The shadow test, which starts the renderer a second time, sets the
        // distances again for the same reason.
        m_xRenderer.SetLODDistances(kafNear);
        const SForestPattern& krPattern = m_xForest.GetPattern(1, 1);
        // The tree stands at the cell's corner plus the pattern's offset for the entry, on the
        // flat ground at 20. The cameras aim at this point, so it must agree with where the
        // renderer puts the tree.
        m_vTree = Vec3(32.0f + krPattern.m_afX[kiEntry], 32.0f + krPattern.m_afY[kiEntry], 20.0f);
        // The lowest bit is dropped, 30 bits are kept, and the remainder by 5 is the kind: a word
        // of 23 gives 11 and so kind 1. The result stays within 0 to 4, the range of m_axTrees,
        // and has to match the renderer's own choice, or the tests expect the wrong images.
        m_iKind = static_cast<int32_t>(((krPattern.m_aiWord[kiEntry] >> 1) & 0x3FFFFFFFu) % 5);
        // The two factors cancel out, so a kind 9 high gives a tree 9 high.
        m_fHeight = m_xRenderer.Trees().m_axTrees[m_iKind].m_fHeight * 5.0f * 0.2f;
    }

    void TearDown() override { DropTarget(); }

    // Also needed before a device reset, since Direct3D 9 refuses to reset while a render target
    // in the default pool is still alive. The next Render binds the target afresh.
    void DropTarget() { m_xTarget.Free(); }

    // One frame from the eye towards the point; the picture as 0x00RRGGBB.
    std::vector<uint32_t> Render(const Vec3& p_krvEye, const Vec3& p_krvAt, const Vec3& p_krvUp)
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(p_krvEye, p_krvAt, p_krvUp);
        xCamera.m_fFov = 1.0f;
        m_pxDevice->ApplyCamera(xCamera);
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        // The empty picture makes the size check in ExpectCentre fail, so a failed bind does not
        // go unnoticed.
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        xRCtx.m_fViewDepth = 1000.0f;
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, kiBackground, 1.0f, false, 0);
        // Without fog the atlas colours arrive unmixed and can be compared with the values written
        // into the file.
        pxD3D->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_xRenderer.PresentPass(xCtx, xRCtx);
        m_xRenderer.CollectVisibleCells();
        // Counted between collecting and drawing, so a test can tell a cell that was never listed
        // from a tree that was listed but not drawn.
        m_iListed = static_cast<int32_t>(m_xRenderer.GetVisibleCells().size());
        m_xRenderer.RenderTrees();
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    // From 18 units along the direction, at half the tree's height.
    std::vector<uint32_t> RenderLevel(const Vec3& p_krvDir)
    {
        const Vec3 vMid = m_vTree + Vec3(0.0f, 0.0f, 0.5f * m_fHeight);
        // The direction should be level and of length 1: the eye moves back by 18 times its
        // length, and a vertical one would be parallel to the up vector.
        return Render(vMid - p_krvDir * 18.0f, vMid, Vec3(0, 0, 1));
    }
    // The view runs along -z here, so y has to serve as the up vector. The eye is 22 units above
    // the foot of the tree.
    std::vector<uint32_t> RenderDown() { return Render(m_vTree + Vec3(0, 0, 22), m_vTree, Vec3(0, 1, 0)); }

    void ExpectCentre(const std::vector<uint32_t>& p_krviPixels, const std::array<int32_t, 3>& p_kraiWanted,
                      const std::string& p_krWhat) const
    {
        // Leaves only this helper when it fails; the calling test goes on.
        ASSERT_EQ(p_krviPixels.size(), static_cast<size_t>(kiForestRndSize * kiForestRndSize)) << p_krWhat;
        // The mean of the 8 x 8 pixels from 124 to 131, the middle of the picture, where the
        // camera's aim point lies.
        const std::array<int32_t, 3> aiSeen = vesktest::MeanRgb8x8(p_krviPixels, kiForestRndSize, 124, 124);
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(aiSeen[c], p_kraiWanted[c], 8) << p_krWhat << " channel " << c;
        }
    }
    // Kind k owns images 3k and 3k + 1 for its side views and 3k + 2 for its top view. The highest
    // in use is 14, for kind 4; image 15 belongs to no kind.
    std::array<int32_t, 3> Image(int32_t p_iImage) const { return ForestRgb(ForestAtlasColours()[p_iImage]); }

    static constexpr int32_t kiEntry = 5;
    // Opaque black. Every atlas image has at least 17 in red and in green, so with a tolerance of
    // 8 none of them passes for the background.
    static constexpr uint32_t kiBackground = 0xFF000000u;

    CGFXObjMgr m_xObjMgr;
    objrtest::CRecordingObjDevice m_xModelDevice;
    CGFXObjRenderer m_xObjRenderer;
    int32_t m_iModel = -1;
    // Added to the modules only by the shadow test.
    CForestShadowStandIn m_xShadow;
    CTextureMgr m_xTextures;
    CTerrain m_xTerrain;
    CForestMgr m_xForest;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CForestRenderer m_xRenderer;
    // Declared after the modules and therefore destroyed before them, so the modules registered
    // with its manager still exist while the rig shuts down.
    vesktest::CDeviceRig m_xRig{"vesk_forest_rnd_", kiForestRndSize, kiForestRndSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiForestRndSize};
    Vec3 m_vTree;
    int32_t m_iKind = 0;
    float m_fHeight = 0.0f;
    int32_t m_iListed = 0;
};

// An empty message list shows that the fixture supplies every required module. The "(Init)" in the
// stream's name tells this stream from the one made after a reset.
TEST_F(ForestRenderWinTest, StartsWithItsStreamAndAtlas)
{
    ASSERT_NE(m_pxDevice, nullptr);
    EXPECT_TRUE(ForestStartupTexts().empty());
    EXPECT_EQ(m_xRenderer.GetState(), CModule::kiStarted);
    ASSERT_NE(m_xRenderer.GetStream(), nullptr);
    EXPECT_STREQ(m_xRenderer.GetStream()->GetName().c_str(), "Vesk::CForestRenderer::OnInit: CrossHatch (Init)");
    EXPECT_EQ(m_xRenderer.GetStream()->GetVertexCapacity(), 8192u);
    EXPECT_EQ(m_xRenderer.GetStream()->GetIndexCapacity(), 12288u);
    EXPECT_GE(m_xRenderer.GetAtlas(), 0);
}

TEST_F(ForestRenderWinTest, SeenLevelTheSideViewsShow)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // Along x the second side view faces the camera, along y the first.
    ExpectCentre(RenderLevel(Vec3(1, 0, 0)), Image(3 * m_iKind + 1), "along x");
    EXPECT_EQ(m_iListed, 1);
    ExpectCentre(RenderLevel(Vec3(0, 1, 0)), Image(3 * m_iKind), "along y");
    // The kind has no model here, so nothing may go through the object renderer.
    EXPECT_TRUE(m_xModelDevice.m_vxStreams.empty());
}

TEST_F(ForestRenderWinTest, SeenStraightDownOnlyTheTopView)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // From straight above, the upright side views are seen edge-on, which leaves the flat top
    // view: image 8 for kind 2.
    ExpectCentre(RenderDown(), Image(3 * m_iKind + 2), "from above");
}

TEST_F(ForestRenderWinTest, SwitchedOffLeavesTheBackground)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // The two switches are tried one at a time. "Enable" already keeps the cells off the list, and
    // it is turned on again so that only SetShow can hide the tree in the second picture.
    m_xRenderer.Trees().m_xSettings.m_bEnable = false;
    ExpectCentre(RenderLevel(Vec3(1, 0, 0)), ForestRgb(kiBackground), "Enable 0");
    EXPECT_EQ(m_iListed, 0);
    m_xRenderer.Trees().m_xSettings.m_bEnable = true;
    m_xRenderer.SetShow(false);
    ExpectCentre(RenderLevel(Vec3(1, 0, 0)), ForestRgb(kiBackground), "hidden");
}

TEST_F(ForestRenderWinTest, TheImageSurvivesADeviceReset)
{
    ASSERT_NE(m_pxDevice, nullptr);
    const std::vector<uint32_t> viBefore = RenderLevel(Vec3(1, 0, 0));
    // The order is fixed: the target is freed, then the device is reset, and RenderLevel binds a
    // new target afterwards.
    DropTarget();
    m_xRig.Mgr().ResetDevice();
    ASSERT_NE(m_xRenderer.GetStream(), nullptr);
    EXPECT_STREQ(m_xRenderer.GetStream()->GetName().c_str(),
                 "Vesk::CForestRenderer::OnResetRecreateRessources: CrossHatch (Reset)");
    const std::vector<uint32_t> viAfter = RenderLevel(Vec3(1, 0, 0));
    ASSERT_EQ(viBefore.size(), viAfter.size());
    ExpectCentre(viAfter, Image(3 * m_iKind + 1), "after the reset");
    // Samples 8 x 8 windows at 0, 32 and so on up to 224, 64 in all. The means must be equal
    // without a tolerance, because the same frame is drawn on the same device.
    for (int32_t y = 0; y + 8 <= kiForestRndSize; y += 32) {
        for (int32_t x = 0; x + 8 <= kiForestRndSize; x += 32) {
            EXPECT_EQ(vesktest::MeanRgb8x8(viAfter, kiForestRndSize, x, y),
                      vesktest::MeanRgb8x8(viBefore, kiForestRndSize, x, y))
                << x << "," << y;
        }
    }
}

// The trees go into the shadow map only while the shadow module is on and
// asks for object shadows, in the caster mode unless it asks for the normal
// one; the pass words are restored after each draw. The slot is taken at
// start.
TEST_F(ForestRenderWinTest, ShadowTreesAsTheShadowModuleAsks)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_TRUE(m_xRig.Mgr().AddModuleToPass(0, &m_xShadow, true));
    m_xShadow.OnInit(nullptr);
    // The slot is asked for in OnInit only, so the renderer has to be shut down and started again
    // to find the shadow module added above.
    m_xRenderer.OnDone();
    CDefaultModuleParam xParam(&m_xRig.Mgr(), 0);
    m_xRenderer.OnInit(&xParam);
    EXPECT_EQ(m_xRenderer.GetShadowSlot(), 7);
    const float kafNear[5] = {0.0f, 5.0f, 10.0f, 15.0f, 20.0f};
    m_xRenderer.SetLODDistances(kafNear);
    ASSERT_EQ(m_iModel, 0);
    // With a model the kind is drawn as a mesh through the recording device. Index 0 is the first
    // object loaded into the registry.
    m_xRenderer.Trees().m_axTrees[m_iKind].m_iModel = m_iModel;
    // The simple shadows' trees: none without a terrain renderer showing
    // blocks, with the third distance.
    std::vector<SForestShownTree> vxShown(3);
    float fLod2 = 0.0f;
    EXPECT_TRUE(m_xRenderer.GetShownTrees(vxShown, fLod2));
    EXPECT_TRUE(vxShown.empty());
    EXPECT_EQ(fLod2, 10.0f);
    struct SCase
    {
        bool m_bEnabled, m_bObjects, m_bNormal;
        int32_t m_iShadowDraws;
        uint32_t m_iWords;
    };
    // 0x80003 is the base value 0x3 with the caster bit 0x80000 added, and the normal mode keeps
    // plain 0x3. The words of the rows without a draw are not looked at.
    const SCase kaxCases[] = {{true, true, false, 1, 0x80003u},
                              {true, true, true, 1, 0x3u},
                              {true, false, false, 0, 0u},
                              {false, true, false, 0, 0u}};
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(testing::Message() << krCase.m_bEnabled << krCase.m_bObjects << krCase.m_bNormal);
        m_xShadow.m_bEnabled = krCase.m_bEnabled;
        m_xShadow.m_bObjects = krCase.m_bObjects;
        m_xShadow.m_bNormal = krCase.m_bNormal;
        CCameraParams xCamera;
        const Vec3 vMid = m_vTree + Vec3(0.0f, 0.0f, 0.5f * m_fHeight);
        // 12 units lies between the near distances 10 and 15, where the mesh is expected.
        xCamera.SetLookAt(vMid - Vec3(1, 0, 0) * 12.0f, vMid, Vec3(0, 0, 1));
        xCamera.m_fFov = 1.0f;
        m_pxDevice->ApplyCamera(xCamera);
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        xRCtx.m_fViewDepth = 1000.0f;
        m_xRenderer.PresentPass(xCtx, xRCtx);
        // Emptied for each case, so the counts below do not include the draws of the case before.
        m_xModelDevice.m_vxStreams.clear();
        m_xRenderer.CollectVisibleCells();
        EXPECT_EQ(m_xRenderer.GetVisibleCells().size(), 1u);
        m_xRenderer.RenderShadowTrees();
        // The model's one sub-mesh, streamed under the pass words.
        ASSERT_EQ(m_xModelDevice.m_vxStreams.size(), static_cast<size_t>(krCase.m_iShadowDraws));
        if (krCase.m_iShadowDraws > 0) {
            EXPECT_EQ(m_xModelDevice.m_vxStreams[0].m_iKeyLo, krCase.m_iWords);
        }
        // Checked in the cases without a shadow draw as well: the words must be the base value
        // whether or not they were changed.
        EXPECT_EQ(m_xObjRenderer.GetPassWords(), 0x3u);
        // The scene pass draws the model in its normal mode.
        m_xRenderer.RenderTrees();
        // One more than the shadow draws, so 2 in the first two cases and 1 in the others. The
        // scene's draw comes last and must not carry the caster bit.
        ASSERT_EQ(m_xModelDevice.m_vxStreams.size(), static_cast<size_t>(krCase.m_iShadowDraws) + 1u);
        EXPECT_EQ(m_xModelDevice.m_vxStreams.back().m_iKeyLo, 0x3u);
    }
}
