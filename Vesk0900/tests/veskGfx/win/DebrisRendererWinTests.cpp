// The debris renderer module: start-up reports, its streams, materials and
// queues, a device reset, and a selection ring read back from a real device.
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "VeskTextureFixtures.h"
#include "veskCore/veskBox.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskRenderJobStream.h"
#include "veskCore/veskSelection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/objects/veskDebrisGround.h"
#include "veskGfx/objects/veskDebrisVertex.h"
#include "veskGfx/objects/veskGroundMarks.h"
#include "veskGfx/objects/veskSpeedLine.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/veskTerrainBrush.h"
#include "veskGfx/win/veskEngineModuleSet.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Edge length of the square device and target; DebrisProject() scales to it as well.
constexpr int32_t kiDebrisRndSize = 256;

// The start-up hook is a plain function pointer with no room for a context, so its texts go into
// this one shared list.
std::vector<std::string>& DebrisStartupTexts()
{
    static std::vector<std::string> s_vsTexts;
    return s_vsTexts;
}

// Keeps the last argument of the report, its text, and drops the others.
void DebrisRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    DebrisStartupTexts().emplace_back(p_pkText);
}

// Starts the renderer with the recording hook in place. The list is emptied first and the old hook
// is put back afterwards, so the texts belong to the latest start alone.
void DebrisStart(CModuleMgr& p_rxMgr, CDebrisRenderer& p_rxRenderer)
{
    DebrisStartupTexts().clear();
    CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(DebrisRecordStartup);
    CDefaultModuleParam xParam(&p_rxMgr, 0);
    p_rxRenderer.OnInit(&xParam);
    CModuleMgr::SetStartupErrorHook(pfOld);
}

// A world point on the device's screen, pixel centres at whole numbers.
Vec2 DebrisProject(IDirect3DDevice9* p_pxD3D, const SDebrisVertex& p_krV)
{
    D3DMATRIX xView = {};
    D3DMATRIX xProj = {};
    // The matrices are read from the device, so this gives the view of the last Render() call and
    // has to be used before another camera is applied.
    p_pxD3D->GetTransform(D3DTS_VIEW, &xView);
    p_pxD3D->GetTransform(D3DTS_PROJECTION, &xProj);
    const float afIn[4] = {p_krV.m_fX, p_krV.m_fY, p_krV.m_fZ, 1.0f};
    float afEye[4] = {};
    float afClip[4] = {};
    // Direct3D multiplies a row vector from the left, hence the sum over rows r for each column c.
    for (int32_t c = 0; c < 4; ++c) {
        for (int32_t r = 0; r < 4; ++r) {
            afEye[c] += afIn[r] * xView.m[r][c];
        }
    }
    for (int32_t c = 0; c < 4; ++c) {
        for (int32_t r = 0; r < 4; ++r) {
            afClip[c] += afEye[r] * xProj.m[r][c];
        }
    }
    const float fHalf = 0.5f * static_cast<float>(kiDebrisRndSize);
    // Maps -1..1 to 0..256 and turns y over, because clip space points up and pixel rows count
    // down. A point on the view axis lands on (128, 128).
    return Vec2((afClip[0] / afClip[3] + 1.0f) * fHalf, (1.0f - afClip[1] / afClip[3]) * fHalf);
}

// The additive mark blend (source colour times itself, plus what is there)
// over black at one pixel: each segment's middle-vertex colour spread over
// its triangles, every other vertex black.
std::array<float, 3> DebrisMarkReference(const std::vector<std::array<Vec2, 9>>& p_krvxScreen,
                                         const std::vector<uint32_t>& p_krviColours, float p_fX, float p_fY)
{
    // Adds up in the range 0 to 1 per channel, in the order red, green, blue; the segments
    // overlap, so several may add to one pixel.
    std::array<float, 3> afSum = {};
    for (size_t n = 0; n < p_krvxScreen.size(); ++n) {
        const std::array<Vec2, 9>& krP = p_krvxScreen[n];
        for (int32_t t = 0; t < 8; ++t) {
            const uint16_t* pkTri = &kaiGroundMarkIndices[3 * t];
            const Vec2& krA = krP[pkTri[0]];
            const Vec2& krB = krP[pkTri[1]];
            const Vec2& krC = krP[pkTri[2]];
            // Twice the signed area. The sign is kept so that the weights below come out positive
            // inside the triangle for either winding; a flat triangle is skipped before the
            // division.
            const float fArea = (krB.x - krA.x) * (krC.y - krA.y) - (krC.x - krA.x) * (krB.y - krA.y);
            if (fArea == 0.0f) {
                continue;
            }
            // Weights of the three corners at the pixel. They sum to 1, and a negative one means
            // that the pixel lies outside this triangle.
            float afW[3] = {((krB.x - p_fX) * (krC.y - p_fY) - (krC.x - p_fX) * (krB.y - p_fY)) / fArea,
                            ((krC.x - p_fX) * (krA.y - p_fY) - (krA.x - p_fX) * (krC.y - p_fY)) / fArea, 0.0f};
            afW[2] = 1.0f - afW[0] - afW[1];
            if (afW[0] < 0.0f || afW[1] < 0.0f || afW[2] < 0.0f) {
                continue;
            }
            float fMiddle = 0.0f;
            for (int32_t k = 0; k < 3; ++k) {
                // Vertex 4 is the middle of the nine and the one with a colour, so just its weight
                // counts.
                fMiddle += pkTri[k] == 4 ? afW[k] : 0.0f;
            }
            for (int32_t c = 0; c < 3; ++c) {
                // With a middle weight of 0.5 and a channel of 255 the source is 0.5, and blending
                // it with itself adds 0.25, or about 64 of 255. The shift picks red for c = 0,
                // then green, then blue.
                const float fSrc = fMiddle * static_cast<float>((p_krviColours[n] >> (16 - 8 * c)) & 0xFFu) / 255.0f;
                afSum[c] += fSrc * fSrc;
            }
            // One triangle per segment is enough; going on could count a pixel on a shared edge
            // twice.
            break;
        }
    }
    for (float& rfC : afSum) {
        // The target cannot hold more than full brightness, so the sum is cut at 1 before it is
        // scaled to 255.
        rfC = std::min(rfC, 1.0f) * 255.0f;
    }
    return afSum;
}

// The colour of cell (column, row) of the 8 x 8 icon atlas; channels are
// multiples of 17, which the texture manager's 4-bit formats keep.
uint32_t DebrisIconCell(int32_t p_iColumn, int32_t p_iRow)
{
    // Red tells the column and green the row. Cell (1, 1) is 0xFF333388 and cell (6, 2) is
    // 0xFFDD5588; column 7 gives 0xFF, so no channel overflows into the next.
    return 0xFF000088u | static_cast<uint32_t>(0x11 * (2 * p_iColumn + 1)) << 16 |
           static_cast<uint32_t>(0x11 * (2 * p_iRow + 1)) << 8;
}

// 64 x 64, top row first, 32-bit pixels stored blue first.
std::vector<uint8_t> DebrisIconAtlas()
{
    std::vector<uint8_t> vcTga = vesktest::MakeTopLeftTga(64, 64, 0u);
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            const uint32_t iColour = DebrisIconCell(x / 8, y / 8);
            for (int32_t b = 0; b < 4; ++b) {
                // The pixels start after the 18-byte TGA header; byte 0 of the colour is blue,
                // which gives the stored order.
                vcTga[18 + 4 * (64 * y + x) + b] = static_cast<uint8_t>(iColour >> (8 * b));
            }
        }
    }
    return vcTga;
}

}  // namespace

TEST(DebrisRendererStart, RequiredModulesAreReportedAndTheModuleStillStarts)
{
    vesktest::CEngineConfig xConfig("vesk_debris_start_");
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CDebrisRenderer xRenderer;
    // Before the start there are no materials, and the floor stands at 16 until a frame brings a
    // sea level.
    EXPECT_EQ(xRenderer.GetMaterial(CDebrisRenderer::kiSelection), -1);
    EXPECT_EQ(xRenderer.GetFloorHeight(), 16.0f);
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xRenderer, true));
    DebrisStart(xMgr, xRenderer);
    // The order of the reports is checked too, as the two lists are compared whole.
    const std::vector<std::string> vsExpected = {"Vesk::CDebrisRenderer needs Vesk::CDirectGraphics",
                                                 "Vesk::CDebrisRenderer needs Vesk::CMaterialMgr",
                                                 "Vesk::CDebrisRenderer needs Vesk::CMaterialRenderer"};
    EXPECT_EQ(DebrisStartupTexts(), vsExpected);
    // The reports do not stop the start: the state is started, and it is the stream that stays
    // null.
    EXPECT_EQ(xRenderer.GetState(), CModule::kiStarted);
    EXPECT_EQ(xRenderer.GetWorldStream(), nullptr);
    EXPECT_EQ(std::string(xRenderer.GetName()), "DebrisRenderer");
    EXPECT_EQ(xRenderer.GetKind(), MK_Renderer);
    EXPECT_EQ(CDebrisRenderer::ModuleID(), CEvtClass("DEBRISRN"));

    // Without a render manager there is no job stream: job-stream drawing
    // and the billboard pass do nothing; without terrain the queue empties.
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    // Pre-render takes the sea level over as the floor height, so the 16 from above becomes 12.
    xRCtx.m_fSeaLevel = 12.0f;
    xRenderer.OnPreRender(xCtx, xRCtx);
    EXPECT_EQ(xRenderer.GetJobStream(), nullptr);
    EXPECT_EQ(xRenderer.GetFloorHeight(), 12.0f);
    xRenderer.QueueCircle(Vec3(10, 10, 0), 2.0f, 0);
    EXPECT_EQ(xRenderer.GetCircleQueue().size(), 1u);
    // The circle cannot be drawn here, but the queue must still be emptied, or circles would pile
    // up from frame to frame.
    xRenderer.RenderSelectionSpans();
    EXPECT_TRUE(xRenderer.GetCircleQueue().empty());
    const float afPos[3] = {10.0f, 10.0f, 20.0f};
    xRenderer.RenderGroundGlowDefault(afPos, 1.0f, 0xFFFFFFFFu);
    xRenderer.RenderBillboards();
    // Billboard textures are numbered from 0 in the order they are added, even with no device.
    EXPECT_EQ(xRenderer.AddBillboardTexture("Test/a.tga"), 0);
    EXPECT_EQ(xRenderer.AddBillboardTexture("Test/b.tga"), 1);
    EXPECT_EQ(xRenderer.AddBillboardTexture("Test/c.tga"), 2);
    // Has to get through with null streams, and the shutdown after it leaves state 0.
    xRenderer.PresentPass(xCtx, xRCtx);
    xRenderer.OnDone();
    EXPECT_EQ(xRenderer.GetState(), 0);
}

TEST(DebrisRendererStart, TheModuleSetPlacesBothInstances)
{
    vesktest::CEngineConfig xConfig("vesk_debris_set_");
    CEngineModuleSet xSet;
    CModuleMgr xMgr;
    xMgr.SetPassCount(2);
    // The scene instance stands at "Debris0" of the render order.
    auto* pxScene = dynamic_cast<CDebrisRenderer*>(xSet.GetRenderOrderModule("Debris0"));
    ASSERT_NE(pxScene, nullptr);
    // Both ways of asking lead to the same object: the module at that place is also the scene
    // interface the set hands out.
    EXPECT_EQ(static_cast<IDebrisScene*>(pxScene), &xSet.GetDebrisScene());
    // The after-scene instance follows the second material renderer.
    xSet.AddAfterSceneRenderers(xMgr, 1);
    const CModuleList* pkPass = xMgr.GetPassList(1);
    ASSERT_NE(pkPass, nullptr);
    // Order within the pass matters: the material renderer comes first, then this second debris
    // renderer, then the render manager.
    ASSERT_EQ(pkPass->NumEntries(), 3);
    EXPECT_NE(dynamic_cast<CMaterialRenderer*>((*pkPass)[0]), nullptr);
    auto* pxAfter = dynamic_cast<CDebrisRenderer*>((*pkPass)[1]);
    ASSERT_NE(pxAfter, nullptr);
    EXPECT_NE(pxAfter, pxScene);
    EXPECT_NE(dynamic_cast<CRenderMgr*>((*pkPass)[2]), nullptr);
}

// The modules on a 256 x 256 device over a flat map at height 20; the
// selection texture is white and opaque.
class DebrisRenderWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        // Leaves everything else unstarted when there is no device; each test of this fixture
        // checks the pointer and skips.
        if (m_pxDevice == nullptr) {
            return;
        }
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        ASSERT_TRUE(vesktest::WriteBytes((xTex / "Effects" / "Selection.tga").string(),
                                         vesktest::MakeTopLeftTga(64, 64, 0xFFFFFFFFu)));
        // The atlas has a different colour in each cell, so a drawn icon reveals which cell it was
        // taken from.
        ASSERT_TRUE(vesktest::WriteBytes((xTex / "Effects" / "fx_icons.tga").string(), DebrisIconAtlas()));
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        // Held in a variable because the parameter keeps a pointer to its characters until
        // OnInit() has run.
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        rxMgr.AddModule(&m_xTerrain, true);
        rxMgr.AddModule(&m_xMaterials, true);
        rxMgr.SetPassCount(1);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xRenderMgr, true);
        rxMgr.AddModuleToPass(0, &m_xRenderer, true);
        // The flat map exists before any of the modules below is initialised; the tests rely on
        // its height of 20 for the marks, frames and brushes.
        ASSERT_TRUE(m_xTerrain.InitMap(128, 128, 20.0f));
        CDefaultModuleParam xParam(&rxMgr, 0);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xRenderMgr)}) {
            pxModule->OnInit(&xParam);
        }
        m_xRenderMgr.Init();
        // The debris renderer is started last, after the managers it asks for, and through the
        // recording hook, so that a test can check that nothing was reported.
        DebrisStart(rxMgr, m_xRenderer);
    }

    void TearDown() override { m_xTarget.Free(); }

    // One frame, by default looking straight down on (64, 64) from 40 units
    // above the ground; the drawing runs between pre-render and the present
    // pass.
    template <class TDraw>
    std::vector<uint32_t> Render(TDraw p_xDraw, const Vec3& p_krvEye = Vec3(64, 64, 60),
                                 const Vec3& p_krvAt = Vec3(64, 64, 20), const Vec3& p_krvUp = Vec3(0, 1, 0))
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(p_krvEye, p_krvAt, p_krvUp);
        // Half the view is 40 x tan(0.5) = 21.9 units at the ground, so 128 pixels cover it and
        // one unit is about 5.86 pixels. The pixel distances in the ring tests come from this.
        xCamera.m_fFov = 1.0f;
        // Sets the view and projection that DebrisProject() reads back after the frame.
        m_pxDevice->ApplyCamera(xCamera);
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        if (!m_xTarget.Bind(pxD3D)) {
            // An empty result stands for a target that could not be bound; tests that look at
            // pixels assert the size first.
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderMgr.OnPreRender(xCtx, xRCtx);
        // The renderer's own pre-render follows that of the render manager, without which it has
        // no job stream.
        m_xRenderer.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        pxD3D->SetRenderState(D3DRS_FOGENABLE, FALSE);
        // Runs with the scene open and the target cleared to black, so any light in the picture
        // comes from the drawing or from the present pass after it.
        p_xDraw();
        // The render manager's present pass is not run in this frame, so a drawing that goes
        // through the job stream flushes it itself.
        m_xRenderer.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    CTextureMgr m_xTextures;
    CTerrain m_xTerrain;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CDebrisRenderer m_xRenderer;
    // Placed behind the modules to be destroyed ahead of them, as its module manager points to
    // them.
    vesktest::CDeviceRig m_xRig{"vesk_debris_rnd_", kiDebrisRndSize, kiDebrisRndSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiDebrisRndSize};
};

TEST_F(DebrisRenderWinTest, StreamsAndMaterialsAndADeviceReset)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // With all the required modules in place the start must be silent, in contrast to the bare
    // start tested above.
    EXPECT_TRUE(DebrisStartupTexts().empty());
    struct SStream
    {
        CDXGVStream* m_pxStream;
        const char* m_pkName;
        int32_t m_iFormat;
        int32_t m_iType;
        uint32_t m_iVertices;
        uint32_t m_iIndices;
    };
    // The two screen streams are small; the world stream is the large one, with 4002 vertices and
    // 12000 indices.
    const SStream kaxStreams[3] = {
        {m_xRenderer.GetScreenLineStream(), "ScreenLineStream", kVF_TPRD, D3DPrimitive::kiLineList, 300, 600},
        {m_xRenderer.GetScreenTexStream(), "ScreenTxStream", kVF_TPRUV1, D3DPrimitive::kiTriangleList, 300, 600},
        {m_xRenderer.GetWorldStream(), "WorldLineStream", kVF_PDUV1, D3DPrimitive::kiTriangleList, 4002, 12000}};
    std::vector<uint32_t> viIds;
    for (const SStream& krS : kaxStreams) {
        ASSERT_NE(krS.m_pxStream, nullptr) << krS.m_pkName;
        EXPECT_EQ(std::string(krS.m_pxStream->GetName().c_str()),
                  std::string("Vesk::CDebrisRenderer::InitVMResources: ") + krS.m_pkName);
        EXPECT_EQ(krS.m_pxStream->GetFormat(), krS.m_iFormat);
        EXPECT_EQ(krS.m_pxStream->GetPrimitiveType(), krS.m_iType);
        EXPECT_EQ(krS.m_pxStream->GetVertexCapacity(), krS.m_iVertices);
        EXPECT_EQ(krS.m_pxStream->GetIndexCapacity(), krS.m_iIndices);
        // Remembered so that the reset below can be seen to make new streams and not hand back the
        // old ones.
        viIds.push_back(krS.m_pxStream->GetId());
    }
    // Each material is the one of its texture and flag word, in this order.
    const char* const kapkTextures[6] = {"Effects/Selection.tga", "Effects/Selection.tga", "Effects/UnitDecals.tga",
                                         "Effects/ColorGrid.tga", "Effects/fx_icons.tga",  "Effects/fx_icons.tga"};
    const uint32_t kaiFlags[6] = {0x702, 0x704, 0x702, 0x702, 0x704, 0x702};
    int32_t aiMaterials[6] = {};
    for (int32_t i = 0; i < 6; ++i) {
        aiMaterials[i] = m_xRenderer.GetMaterial(static_cast<CDebrisRenderer::EMaterial>(i));
        EXPECT_GE(aiMaterials[i], 0) << i;
        // Asking the manager again with the same texture and flags must give the same index, which
        // shows what the renderer asked for without reading the material itself.
        EXPECT_EQ(m_xMaterials.GetMaterial(YStr(kapkTextures[i]), kaiFlags[i], 0, false, 1), aiMaterials[i]) << i;
    }
    // The first two share a texture and differ in their flags alone, 0x702 and 0x704, so the flags
    // must be part of a material's identity.
    EXPECT_NE(aiMaterials[0], aiMaterials[1]);
    EXPECT_GE(m_xRenderer.GetBaseStates().FindValue(D3DRS_ZFUNC), 0);
    EXPECT_GE(m_xRenderer.GetMarkStates().FindValue(D3DRS_SRCBLEND), 0);

    // A reset drops the streams and builds them anew with other ids, while the material indices
    // outlast it. Code that keeps a stream pointer across a reset would hold a stale one.
    m_xRenderer.OnResetReleaseRessources();
    EXPECT_EQ(m_xRenderer.GetWorldStream(), nullptr);
    m_xRenderer.OnResetRecreateRessources();
    ASSERT_NE(m_xRenderer.GetWorldStream(), nullptr);
    EXPECT_NE(m_xRenderer.GetWorldStream()->GetId(), viIds[2]);
    EXPECT_NE(m_xRenderer.GetScreenLineStream()->GetId(), viIds[0]);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m_xRenderer.GetMaterial(static_cast<CDebrisRenderer::EMaterial>(i)), aiMaterials[i]) << i;
    }
    // A frame with nothing queued draws nothing; its present pass still
    // applies the base states and leaves the three streams empty.
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    // The drawing is empty, so the frame shows what pre-render and the present pass do by
    // themselves.
    const std::vector<uint32_t> viPixels = Render([] {});
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiDebrisRndSize * kiDebrisRndSize));
    EXPECT_EQ(vesktest::MeanRgb8x8(viPixels, kiDebrisRndSize, 124, 124)[0], 0);
    EXPECT_EQ(m_pxDevice->GetPrimitivesThisFrame(), 0);
    DWORD iZFunc = 0;
    pxD3D->GetRenderState(D3DRS_ZFUNC, &iZFunc);
    // This value is left on the device by the base states that the present pass applies.
    EXPECT_EQ(iZFunc, static_cast<DWORD>(D3DCMP_ALWAYS));
    for (CDXGVStream* pxStream :
         {m_xRenderer.GetScreenLineStream(), m_xRenderer.GetScreenTexStream(), m_xRenderer.GetWorldStream()}) {
        EXPECT_EQ(pxStream->GetWrittenVertices(), 0u) << pxStream->GetName().c_str();
    }
}

TEST_F(DebrisRenderWinTest, ASelectionRingCoversItsAnnulusOnly)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // Radius 8, width 2 at the view's centre: 7..9 units, 41..53 px out.
    const std::vector<uint32_t> viPixels = Render([this] {
        // Reset and flush enclose the ring within one frame: the flush sends out the jobs
        // collected since the reset.
        m_xRenderer.GetJobStream()->Reset();
        // The texture is white throughout, so these coordinates do not influence the colours
        // checked below.
        const float fU = 7.0f / 256.0f;
        m_xRenderer.RenderSelectionRing(Vec3(64, 64, 0), 8.0f, 2.0f, fU, 1.0f / 128.0f, fU, 13.0f / 128.0f);
        m_xRenderer.GetJobStream()->Flush();
    });
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiDebrisRndSize * kiDebrisRndSize));
    const auto xMean = [&](int32_t p_iX, int32_t p_iY) {
        return vesktest::MeanRgb8x8(viPixels, kiDebrisRndSize, p_iX, p_iY);
    };
    // Centre and outside stay black; on the ring right, left, above, below: white.
    for (const std::array<int32_t, 2>& krAt : {std::array<int32_t, 2>{124, 124}, std::array<int32_t, 2>{200, 124},
                                               std::array<int32_t, 2>{124, 48}, std::array<int32_t, 2>{150, 124}}) {
        // The windows are 8 pixels wide. The one at 150 ends 29 pixels from the centre, inside the
        // hole, and the one at 200 begins 72 pixels out, beyond the rim at 53.
        EXPECT_EQ(xMean(krAt[0], krAt[1])[1], 0) << krAt[0] << "," << krAt[1];
    }
    for (const std::array<int32_t, 2>& krAt : {std::array<int32_t, 2>{171, 124}, std::array<int32_t, 2>{77, 124},
                                               std::array<int32_t, 2>{124, 171}, std::array<int32_t, 2>{124, 77}}) {
        // Column 171 to 178 is 43 to 50 pixels from the centre and 77 to 84 is 51 to 44, so the
        // whole window lies on the ring and full white can be demanded.
        EXPECT_EQ(xMean(krAt[0], krAt[1])[1], 255) << krAt[0] << "," << krAt[1];
    }
}

TEST_F(DebrisRenderWinTest, QueuedCirclesAsPlainRingsOrAsAWidenedOutline)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // Draws the same queued circle with the span switch on or off. UseSpans() hands out a
    // reference to a shared setting, so it is set back to true after the frame for whatever runs
    // next.
    const auto xFrame = [this](bool p_bSpans) {
        CDebrisRenderer::UseSpans() = p_bSpans;
        std::vector<uint32_t> viPixels = Render([this] {
            m_xRenderer.GetJobStream()->Reset();
            // Starts from an empty queue, so that exactly one circle is drawn.
            m_xRenderer.ClearCircleQueue();
            m_xRenderer.QueueCircle(Vec3(64, 64, 0), 8.0f, 0);
            // Drawing also empties the queue in both modes, as checked after the frame.
            m_xRenderer.RenderSelectionSpans();
            m_xRenderer.GetJobStream()->Flush();
        });
        CDebrisRenderer::UseSpans() = true;
        EXPECT_TRUE(m_xRenderer.GetCircleQueue().empty());
        return viPixels;
    };
    // Off: the ring of radius 8 (41..53 px out), opaque.
    const std::vector<uint32_t> viRings = xFrame(false);
    ASSERT_EQ(viRings.size(), static_cast<size_t>(kiDebrisRndSize * kiDebrisRndSize));
    // The same window as in the ring test above, with the ring drawn from the queue this time.
    EXPECT_EQ(vesktest::MeanRgb8x8(viRings, kiDebrisRndSize, 171, 124)[1], 255);
    EXPECT_EQ(vesktest::MeanRgb8x8(viRings, kiDebrisRndSize, 124, 124)[1], 0);
    // On: radius 8.8 with a strip of 1 either side (46..58 px out), drawn
    // with alpha 0xAF.
    const std::vector<uint32_t> viSpans = xFrame(true);
    ASSERT_EQ(viSpans.size(), viRings.size());
    // The window covers 48 to 55 pixels from the centre, within the outline. White at alpha 0xAF
    // over black leaves 175.
    EXPECT_NEAR(vesktest::MeanRgb8x8(viSpans, kiDebrisRndSize, 176, 124)[1], 0xAF, 3);
    EXPECT_NEAR(vesktest::MeanRgb8x8(viSpans, kiDebrisRndSize, 72, 124)[1], 0xAF, 3);
    // The middle stays black: the spans make an outline and do not fill the circle.
    EXPECT_EQ(vesktest::MeanRgb8x8(viSpans, kiDebrisRndSize, 124, 124)[1], 0);
    EXPECT_EQ(vesktest::MeanRgb8x8(viSpans, kiDebrisRndSize, 200, 124)[1], 0);
}

TEST_F(DebrisRenderWinTest, MarksAdvanceThePhaseAndSplatsSetTheDepthFunction)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    const float afPos[3] = {64.0f, 64.0f, 20.0f};
    // The phase is shared and runs on between tests, so the change is measured and not the value.
    const float fBefore = GroundMarkPhase();
    Render([&] {
        m_xRenderer.AddGroundMark(afPos, 4.0f, 0.2f, 0.2f, 0x00FF0000u, 0x00FF0000u);
        m_xRenderer.AddGroundMark(afPos, 6.0f, 0.0f, 0.0f, 0x00FF0000u, 0x00FF0000u);
        EXPECT_EQ(m_xRenderer.GetGroundMarks().size(), 2u);
        // Marks are collected by AddGroundMark() and drawn together here; the list is empty
        // afterwards.
        m_xRenderer.FlushGroundMarks();
        EXPECT_TRUE(m_xRenderer.GetGroundMarks().empty());
        m_xRenderer.RenderGroundSplat(afPos, 2.0f, 0xFFFFFFFFu);
        // Read inside the frame, because the present pass that follows applies the base states
        // with their own depth function.
        DWORD iFunc = 0;
        m_pxDevice->GetD3DDevice()->GetRenderState(D3DRS_ZFUNC, &iFunc);
        EXPECT_EQ(iFunc, static_cast<DWORD>(D3DCMP_LESS));
    });
    // Two marks move the phase by 0.001, which agrees with the 0.0005 that the next test allows
    // for its single mark.
    EXPECT_NEAR(GroundMarkPhase() - fBefore, 0.001f, 1e-6f);
}

TEST_F(DebrisRenderWinTest, AGroundMarkShowsItsCentreColoursAdditivelyAndADarkRim)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // Size 8 over the flat map at 20: lift 0.4, 76 segments.
    const float afPos[3] = {64.0f, 64.0f, 0.0f};
    const float fSize = 8.0f;
    // The mark is drawn with the phase already moved on by one step, so the reference needs the
    // step added to the value read beforehand.
    const float fPhase = GroundMarkPhase() + 0.0005f;
    const std::vector<uint32_t> viPixels = Render([&] {
        m_xRenderer.AddGroundMark(afPos, fSize, 0.3f, 1.2f, 0x00FFFF80u, 0x0080FFFFu);
        m_xRenderer.FlushGroundMarks();
    });
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiDebrisRndSize * kiDebrisRndSize));
    // Taken after the frame, whose camera is still set on the device and serves to project the
    // reference vertices.
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    const int32_t iSegments = GroundMarkSegments(fSize);
    const float fStep = 6.2831855f / static_cast<float>(iSegments);
    std::vector<std::array<Vec2, 9>> vxScreen;
    std::vector<uint32_t> viColours;
    // Rebuilds the mark on the CPU, segment by segment, with the same numbers as the call above.
    // Each segment yields nine screen points and one centre colour, the two inputs of
    // DebrisMarkReference().
    for (int32_t i = 0; i < iSegments; ++i) {
        const SGroundMarkSegment xSeg =
            GroundMarkSegmentAt(i, fStep, fPhase, fSize, 0.3f, 1.2f, 0x00FFFF80u, 0x0080FFFFu);
        SDebrisVertex axV[9] = {};
        // Heights come from the flat map, with 16 as the floor passed along.
        WriteGroundMarkSegment(axV, afPos, xSeg, fStep, GroundMarkLift(fSize), CDebrisGround(&m_xTerrain, 16.0f));
        std::array<Vec2, 9> axP;
        for (int32_t k = 0; k < 9; ++k) {
            axP[k] = DebrisProject(pxD3D, axV[k]);
        }
        vxScreen.push_back(axP);
        viColours.push_back(xSeg.m_iCentreColour);
    }
    // 8 x 8 windows centred on the middle radius in four directions, on the
    // rim's outside and in the middle of the ring.
    int32_t iLit = 0;
    // Radius 8.3 runs along the lit middle, 10.5 lies outside the rim and 3 lies in the hole.
    for (const float fRadius : {fSize + 0.3f, fSize + 2.5f, 3.0f}) {
        for (const float fAngle : {0.0f, 1.5707964f, 3.1415927f, 4.712389f}) {
            SDebrisVertex xAt = {};
            // Sine goes with x and cosine with y, so angle 0 points along +y and the angles turn
            // towards +x.
            xAt.m_fX = 64.0f + fRadius * std::sin(fAngle);
            xAt.m_fY = 64.0f + fRadius * std::cos(fAngle);
            // Map height 20 plus the lift of 0.4 for this size.
            xAt.m_fZ = 20.4f;
            const Vec2 xPixel = DebrisProject(pxD3D, xAt);
            // Moves from the centre of the window to its top left pixel, which is what
            // MeanRgb8x8() is given.
            const int32_t iX = static_cast<int32_t>(std::lround(xPixel.x)) - 4;
            const int32_t iY = static_cast<int32_t>(std::lround(xPixel.y)) - 4;
            std::array<float, 3> afExpected = {};
            for (int32_t y = iY; y < iY + 8; ++y) {
                for (int32_t x = iX; x < iX + 8; ++x) {
                    const std::array<float, 3> afAt =
                        DebrisMarkReference(vxScreen, viColours, static_cast<float>(x), static_cast<float>(y));
                    for (int32_t c = 0; c < 3; ++c) {
                        // Averages the reference over the same 64 pixels as the mean of the
                        // picture; a single pixel would be too sensitive to where an edge falls.
                        afExpected[c] += afAt[c] / 64.0f;
                    }
                }
            }
            const std::array<int32_t, 3> aiMean = vesktest::MeanRgb8x8(viPixels, kiDebrisRndSize, iX, iY);
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(static_cast<float>(aiMean[c]), afExpected[c], 4.0f)
                    << "radius " << fRadius << " angle " << fAngle << " channel " << c;
                // Away from the middle radius the picture has to be exactly black, not merely near
                // the reference. The comparison of floats works because both sides are the same
                // sum.
                if (fRadius != fSize + 0.3f) {
                    EXPECT_EQ(aiMean[c], 0) << "radius " << fRadius << " angle " << fAngle;
                }
            }
            // Counts the directions on the middle radius with visible light. Without this a black
            // picture and a black reference would agree; one of the four directions may be dim.
            iLit += fRadius == fSize + 0.3f && aiMean[0] + aiMean[1] + aiMean[2] > 30 ? 1 : 0;
        }
    }
    EXPECT_GE(iLit, 3) << "the middle radius is lit";
}

TEST_F(DebrisRenderWinTest, ARegionFrameIsWhiteOnItsBandOnly)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // A 16 x 16 rectangle around (64, 64) as the regions pass it: its band
    // of 2 units lies outside it on the map at 20.1, in the white texture.
    COBox xBox;
    // The box is a corner and three edge vectors: x and y run from 56 to 72, and the height of 300
    // reaches well through the ground.
    xBox.m_vOrigin = Vec3(56, 56, 0);
    xBox.m_avEdge[0] = Vec3(16, 0, 0);
    xBox.m_avEdge[1] = Vec3(0, 16, 0);
    xBox.m_avEdge[2] = Vec3(0, 0, 300);
    const std::vector<uint32_t> viPixels = Render([&] { m_xRenderer.RenderRegionFrame(xBox, false, 1, 1); });
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiDebrisRndSize * kiDebrisRndSize));
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    struct SCase
    {
        float m_fX;
        float m_fY;
        bool m_bLit;
    };
    // The four edges and two corners on the band; the inside, and outside
    // beyond the band.
    const SCase kaxCases[] = {{64, 55, true},  {64, 73, true},  {55, 64, true},  {73, 64, true},
                              {55, 55, true},  {73, 73, true},  {64, 64, false}, {60, 68, false},
                              {64, 77, false}, {77, 64, false}, {51, 51, false}};
    // The band covers 54 to 56 and 72 to 74, so 55 and 73 are its middle lines. It is about 12
    // pixels wide, room enough for an 8-pixel window, and the points at 77 and 51 lie 3 units
    // beyond it.
    for (const SCase& krC : kaxCases) {
        SDebrisVertex xAt = {};
        xAt.m_fX = krC.m_fX;
        xAt.m_fY = krC.m_fY;
        // The frame lies 0.1 above the map, so the point is projected from that height.
        xAt.m_fZ = 20.1f;
        const Vec2 xPixel = DebrisProject(pxD3D, xAt);
        const std::array<int32_t, 3> aiMean = vesktest::MeanRgb8x8(
            viPixels, kiDebrisRndSize, int32_t(std::lround(xPixel.x)) - 4, int32_t(std::lround(xPixel.y)) - 4);
        for (int32_t c = 0; c < 3; ++c) {
            if (krC.m_bLit) {
                EXPECT_GE(aiMean[c], 250) << krC.m_fX << "," << krC.m_fY << " channel " << c;
            } else {
                EXPECT_EQ(aiMean[c], 0) << krC.m_fX << "," << krC.m_fY << " channel " << c;
            }
        }
    }
}

TEST_F(DebrisRenderWinTest, ADragBoxOutlineIsRedOnItsEdgesOnly)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // Given bottom-right first; an inactive box draws only when forced.
    CDragBox xBox;
    // The drag runs up and to the left, so the box has to be put in order before it is drawn: x
    // from 60 to 200, y from 40 to 190.
    xBox.DragBegin(YPnt(200, 190));
    xBox.DragUpdate(YPnt(60, 40));
    const std::vector<uint32_t> viPixels = Render([&] { m_xRenderer.RenderDebrisPass(xBox, 0xFFFF0000u, false); });
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiDebrisRndSize * kiDebrisRndSize));
    // Leaves out the alpha byte, so that colours compare as plain RGB.
    const auto xAt = [&](int32_t p_iX, int32_t p_iY) {
        return viPixels[size_t(p_iY) * kiDebrisRndSize + p_iX] & 0xFFFFFFu;
    };
    // Red within a pixel of each edge, black three pixels inside.
    const auto xRedNear = [&](int32_t p_iX, int32_t p_iY, bool p_bAcrossX) {
        // Steps across the line by one pixel to each side, in x for the upright edges and in y for
        // the level ones, because rasterising may put the line one pixel off.
        for (int32_t d = -1; d <= 1; ++d) {
            if (xAt(p_iX + (p_bAcrossX ? d : 0), p_iY + (p_bAcrossX ? 0 : d)) == 0xFF0000u) {
                return true;
            }
        }
        return false;
    };
    // Five points along each edge, x from 80 to 180 and y from 60 to 160, keep clear of the
    // corners. The pairs (x, y) themselves lie inside the box and must be black.
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t iX = 80 + 25 * i;
        const int32_t iY = 60 + 25 * i;
        EXPECT_TRUE(xRedNear(iX, 40, false)) << iX;
        EXPECT_TRUE(xRedNear(iX, 190, false)) << iX;
        EXPECT_TRUE(xRedNear(60, iY, true)) << iY;
        EXPECT_TRUE(xRedNear(200, iY, true)) << iY;
        EXPECT_EQ(xAt(iX, 43), 0u) << iX;
        EXPECT_EQ(xAt(63, iY), 0u) << iY;
        EXPECT_EQ(xAt(iX, iY), 0u);
    }
    const std::vector<uint32_t> viNone = Render([&] {
        // Ending the drag makes the box inactive but leaves its corners, which the forced drawing
        // below still uses.
        xBox.DragEnd(YPnt(60, 40));
        m_xRenderer.RenderDebrisPass(xBox, 0xFFFF0000u, false);
    });
    ASSERT_EQ(viNone.size(), viPixels.size());
    // Pixel (130, 40) is on the top edge, where the active box would be red.
    EXPECT_EQ(viNone[size_t(40) * kiDebrisRndSize + 130] & 0xFFFFFFu, 0u);
    const std::vector<uint32_t> viForced = Render([&] { m_xRenderer.RenderDebrisPass(xBox, 0xFFFF0000u, true); });
    ASSERT_EQ(viForced.size(), viPixels.size());
    int32_t iRed = 0;
    for (int32_t d = -1; d <= 1; ++d) {
        iRed += (viForced[size_t(40 + d) * kiDebrisRndSize + 130] & 0xFFFFFFu) == 0xFF0000u ? 1 : 0;
    }
    // Exactly one of the three rows is red, so the forced line is found and is one pixel thick.
    EXPECT_EQ(iRed, 1);
}

TEST_F(DebrisRenderWinTest, AFloatIconRowShowsItsAtlasCells)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // Seen level from -y: two 8 x 8 icons (cells 9 and 22) side by side on
    // the ground at (64, 64), white at every age.
    SFloatIcon* pxIcon = m_xRenderer.AddFloatIcon(64.0f, 64.0f, 21.0f, 1000.0f);
    // The atlas is numbered row by row with 8 cells each: 9 is column 1 in row 1, and 22 = 2 x 8 +
    // 6 is column 6 in row 2.
    pxIcon->m_viIcons = {9, 22};
    pxIcon->m_fWidth = 8.0f;
    pxIcon->m_fHeight = 8.0f;
    pxIcon->m_bAdditive = false;
    // With the same white at each stage, the icon's age cannot tint the cell colours.
    for (uint32_t& riColour : pxIcon->m_aiColour) {
        riColour = 0xFFFFFFFFu;
    }
    // The eye is 44 units in front of the icons at the height of their middle, with z as the up
    // direction.
    const Vec3 vEye(64, 20, 25);
    const std::vector<uint32_t> viPixels =
        Render([&] { m_xRenderer.RenderFloatIcons(); }, vEye, Vec3(64, 64, 25), Vec3(0, 0, 1));
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiDebrisRndSize * kiDebrisRndSize));
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    // The row runs along -x from x = 72: icon 9 centred on x = 68, icon 22
    // on x = 60, both from z 21 to 29.
    struct SCase
    {
        float m_fX;
        float m_fZ;
        uint32_t m_iColour;
    };
    // Two points on the middles of the icons and two beside and above the row. They are projected
    // from world space, so the test need not know which way x runs on the screen.
    const SCase kaxCases[] = {{68.0f, 25.0f, DebrisIconCell(1, 1)},
                              {60.0f, 25.0f, DebrisIconCell(6, 2)},
                              {80.0f, 25.0f, 0u},
                              {64.0f, 34.0f, 0u}};
    for (const SCase& krC : kaxCases) {
        SDebrisVertex xAt = {};
        xAt.m_fX = krC.m_fX;
        xAt.m_fY = 64.0f;
        xAt.m_fZ = krC.m_fZ;
        const Vec2 xPixel = DebrisProject(pxD3D, xAt);
        const std::array<int32_t, 3> aiMean = vesktest::MeanRgb8x8(
            viPixels, kiDebrisRndSize, int32_t(std::lround(xPixel.x)) - 4, int32_t(std::lround(xPixel.y)) - 4);
        for (int32_t c = 0; c < 3; ++c) {
            // The tolerance of 4 leaves room for filtering and rounding; neighbouring cells differ
            // by 34 in red or green.
            EXPECT_NEAR(aiMean[c], int32_t((krC.m_iColour >> (16 - 8 * c)) & 0xFFu), 4) << krC.m_fX << " " << c;
        }
    }
    EXPECT_EQ(m_xRenderer.GetFloatIconCount(), 1u);
    // Hidden: nothing drawn, the record left as it was.
    m_xRenderer.SetIconsVisible(false);
    const float fLast = pxIcon->m_fLastUpdate;
    const std::vector<uint32_t> viHidden =
        Render([&] { m_xRenderer.RenderFloatIcons(); }, vEye, Vec3(64, 64, 25), Vec3(0, 0, 1));
    m_xRenderer.SetIconsVisible(true);
    ASSERT_EQ(viHidden.size(), viPixels.size());
    // The window sits on the middle of the row, which would be lit if the icons were drawn.
    EXPECT_EQ(vesktest::MeanRgb8x8(viHidden, kiDebrisRndSize, 124, 124)[0], 0);
    // A hidden row is not updated either, so its time stamp stands still.
    EXPECT_EQ(pxIcon->m_fLastUpdate, fLast);
    m_xRenderer.RemoveEntry(pxIcon);
    // From here the pointer serves as a key for the lookup and is not followed any more.
    EXPECT_EQ(m_xRenderer.IndexOf(pxIcon), nullptr);
}

TEST_F(DebrisRenderWinTest, BrushPreviewsAndScreenQuadsOnADevice)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // A 9 x 9 height brush at full weight around (64, 64): white; a material
    // brush without landscape pages draws nothing; a screen quad of the
    // white selection texture from (20, 20) to (60, 60).
    CTerrainBrush xHeights(9, 9);
    // Strength and all 81 values are at 1, so the preview shows its colour without any weakening.
    xHeights.SetStrength(1.0f);
    for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            xHeights.SetValue(x, y, 1.0f);
        }
    }
    const float afCentre[3] = {64.0f, 64.0f, 0.0f};
    // 12 units from the centre, clear of the 9 x 9 height brush, so light found there could come
    // from the material brush alone.
    const float afAside[3] = {52.0f, 64.0f, 0.0f};
    const std::vector<uint32_t> viPixels = Render([&] {
        m_xRenderer.RenderHeightBrush(afCentre, xHeights, 0xFFFFFFFFu);
        m_xRenderer.RenderMaterialBrush(afAside, CTerrainBrush(8, 8), 0xFF);
        // The job stream is reset just ahead of the quad; the height brush drawn before that is
        // still expected in the picture.
        m_xRenderer.GetJobStream()->Reset();
        m_xRenderer.RenderSelection(20.0f, 20.0f, 60.0f, 60.0f, 0.001f, 0.0f, 0.0f, 1.0f, 1.0f);
        m_xRenderer.GetJobStream()->Flush();
    });
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiDebrisRndSize * kiDebrisRndSize));
    EXPECT_EQ(vesktest::MeanRgb8x8(viPixels, kiDebrisRndSize, 124, 124)[1], 255);
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    SDebrisVertex xAside = {};
    xAside.m_fX = 52.0f;
    xAside.m_fY = 64.0f;
    xAside.m_fZ = 20.0f;
    const Vec2 xPixel = DebrisProject(pxD3D, xAside);
    // 12 units are about 70 pixels beside the centre and on its level, and the screen quad ends at
    // row 60, so neither of the other shapes reaches this window.
    EXPECT_EQ(vesktest::MeanRgb8x8(viPixels, kiDebrisRndSize, int32_t(std::lround(xPixel.x)) - 4,
                                   int32_t(std::lround(xPixel.y)) - 4)[1],
              0);
    // Pixels 36 to 43 lie inside the quad of 20 to 60, and the window at 64 starts just past its
    // right edge.
    EXPECT_EQ(vesktest::MeanRgb8x8(viPixels, kiDebrisRndSize, 36, 36)[1], 255);
    EXPECT_EQ(vesktest::MeanRgb8x8(viPixels, kiDebrisRndSize, 64, 36)[1], 0);
}
