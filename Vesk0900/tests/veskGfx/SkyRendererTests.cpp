/*
 * Checks the sky renderer in two layers. The geometry, fog and state helpers are called directly
 * and compared with worked numbers. The renderer itself then runs over a recording device, which
 * stores every draw under a text label and answers with a real camera view, so no graphics device
 * is needed. The fixture starts sky manager, renderer and lights together, fills a small colour
 * table, and drives frames by calling the pre-render step, which feeds the lights, and then the
 * drawing pass. Tests change the camera, the clock or the table between frames and count the
 * recorded labels.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskProjection.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/veskStateTable.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/effects/veskSkyRenderer.h"
#include "veskGfx/effects/veskSkyStates.h"

#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Global since the hook is a bare function pointer; the fixture clears it before each test.
std::vector<std::string> g_vsSkyRndStartup;

void SkyRndRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsSkyRndStartup.push_back(p_pkText);
}

// One recorded call. The value depends on the label: triangles for a dome, a texture for a sprite
// or opened clouds, a count for cloud buffers and draws, and 1 or 0 for the fog in "closing".
struct SSkyRndDraw
{
    std::string m_sWhat;
    int32_t m_iValue;
};

// Records what reaches the device; the camera is a real view over 800 x 600.
class CSkyRndRecorder : public CSkyRendererDevice
{
public:
    void Bind(CModule*, int32_t) override { m_vxDraws.push_back({"bind", 0}); }
    void Unbind() override {}
    bool GetCamera(CCameraParams& po_rxCamera) const override
    {
        po_rxCamera = m_xCamera;
        return true;
    }
    const CCameraView* GetView() const override { return &m_xView; }
    uint32_t GetTick() const override { return m_iTick; }
    int32_t DefineTexture(const char* p_pkName, const char*) override
    {
        m_vxDraws.push_back({std::string("define ") + p_pkName, 0});
        // Every texture gets the same id, so tests tell textures apart by the recorded name or set
        // ids themselves.
        return 5;
    }
    bool CreateDome(bool p_bFlipped, const SCloudVertex*, const uint16_t*) override
    {
        // Nothing is built; the flag alone makes HasDome answer true until ReleaseBuffers clears
        // it. Index 1 is the flipped dome.
        m_abDome[p_bFlipped ? 1 : 0] = true;
        return true;
    }
    bool HasDome(bool p_bFlipped) const override { return m_abDome[p_bFlipped ? 1 : 0]; }
    void BuildDomeStates() override { m_vxDraws.push_back({"dome states", 0}); }
    void DrawDome(bool p_bFlipped, const SCloudVertex* p_pkVertices, int32_t p_iTriangles) override
    {
        m_vxDraws.push_back({p_bFlipped ? "flipped dome" : "dome", p_iTriangles});
        // Copied because the vertices belong to the caller and may be rewritten by the next frame.
        // The whole grid is kept, even when fewer triangles are drawn.
        m_vxLastDome.assign(p_pkVertices, p_pkVertices + kiSkyDomeVertices);
    }
    bool CreateClouds(ESkyClouds p_eKind, int32_t p_iCount) override
    {
        // The label ends in the number of the enum value, so "clouds 1" and "draw clouds 1" speak
        // of the same kind.
        m_vxDraws.push_back({"clouds " + std::to_string(p_eKind), p_iCount});
        return true;
    }
    // True even before CreateClouds, so a buffer creation seen in a test comes from a changed
    // cloud count and not from a missing buffer.
    bool HasClouds(ESkyClouds) const override { return true; }
    void ReleaseBuffers() override { m_abDome[0] = m_abDome[1] = false; }
    void DrawSprite(const char* p_pkSection, int32_t p_iTexture, const SCloudVertex (&p_krQuad)[4]) override
    {
        m_vxDraws.push_back({p_pkSection, p_iTexture});
        std::copy(p_krQuad, p_krQuad + 4, m_axSprite);
    }
    void OpenClouds(int32_t p_iTexture, bool, const CCameraParams&) override
    {
        m_vxDraws.push_back({"open clouds", p_iTexture});
    }
    void DrawClouds(ESkyClouds p_eKind, int32_t, const SSkyCloudVertex*, const uint16_t*, int32_t p_iCount) override
    {
        m_vxDraws.push_back({"draw clouds " + std::to_string(p_eKind), p_iCount});
    }
    void CloseClouds() override {}
    void FlushStreams() override {}
    void ApplyClosingStates(bool p_bFogOn) override { m_vxDraws.push_back({"closing", p_bFogOn ? 1 : 0}); }
    CDXGVStream* FindSpriteStream(int32_t) override { return nullptr; }
    // No statistics are offered, so the renderer has to work with a null pointer here.
    CFrameStats* GetStats() override { return nullptr; }

    // The triangles of the last dome draw, -1 before one.
    int32_t LastDome() const
    {
        // Searched from the back for the newest draw. A flipped dome has another label and is
        // passed over.
        for (auto it = m_vxDraws.rbegin(); it != m_vxDraws.rend(); ++it) {
            if (it->m_sWhat == "dome") {
                return it->m_iValue;
            }
        }
        return -1;
    }

    int32_t Count(const std::string& p_krWhat) const
    {
        int32_t iCount = 0;
        for (const SSkyRndDraw& krDraw : m_vxDraws) {
            iCount += krDraw.m_sWhat == p_krWhat ? 1 : 0;
        }
        return iCount;
    }

    // Sets the camera and the view from the same matrices, so that projected points and pick rays
    // agree with the camera the renderer reads. The lens values have to be set before GetMatrices
    // uses them. The viewport has the size the fixture gives the renderer.
    void Look(const Vec3& p_krvEye, const Vec3& p_krvLookAt)
    {
        m_xCamera.SetLookAt(p_krvEye, p_krvLookAt, Vec3(0.0f, 0.0f, 1.0f));
        m_xCamera.m_fFov = 1.0f;
        m_xCamera.m_fAspect = 800.0f / 600.0f;
        m_xCamera.m_fZNear = 1.0f;
        m_xCamera.m_fZFar = 1000.0f;
        Mat4 xView;
        Mat4 xProjection;
        m_xCamera.GetMatrices(xView, xProjection);
        m_xView.SetEye(p_krvEye, p_krvLookAt);
        m_xView.Update(MatIdentity(), xView, xProjection, CViewportArea{0.0f, 0.0f, 800.0f, 600.0f, 0.0f, 1.0f}, 0.0f);
    }

    CCameraParams m_xCamera;
    CCameraView m_xView;
    uint32_t m_iTick = 1000;
    bool m_abDome[2] = {};
    std::vector<SSkyRndDraw> m_vxDraws;
    std::vector<SCloudVertex> m_vxLastDome;
    SCloudVertex m_axSprite[4] = {};
};

// A graded table: row 0 (base) with the alpha given, rows 1..10 one sample
// each, the gradient rows of the sky colour distinct.
void SkyRndFillRows(CSkyMgr& p_rxSky, uint32_t p_iBase)
{
    // Makes eleven rows whose grey level is the row number: ambient row 1 reads 0xFF010101 and sun
    // row 2 reads 0xFF020202, so a mixed-up row shows at once. The alpha of the base row matters
    // too, as it sets the fog distances.
    std::vector<std::vector<uint32_t>>& rvvRows = p_rxSky.ColorTable().Rows();
    rvvRows.clear();
    rvvRows.push_back({p_iBase});
    for (uint32_t i = 1; i <= 10; ++i) {
        rvvRows.push_back({0xFF000000u + i * 0x10101u});
    }
}

// The sky manager, lights and the renderer over a recording device, started.
class SkyRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_vsSkyRndStartup.clear();
        m_pfBefore = CModuleMgr::SetStartupErrorHook(&SkyRndRecordStartup);
        auto pxDevice = std::make_unique<CSkyRndRecorder>();
        // The renderer takes ownership of the device below; this raw pointer stays good only as
        // long as the renderer lives.
        m_pxDevice = pxDevice.get();
        m_pxDevice->Look(Vec3(0.0f, 0.0f, 10.0f), Vec3(100.0f, 0.0f, 10.0f));
        m_pxRenderer = std::make_unique<CSkyRenderer>(800.0f, 600.0f, std::move(pxDevice));
        m_xMgr.SetPassCount(1);
    }
    void TearDown() override
    {
        // Done here and not left to the destructors: the modules are declared after the manager
        // and would be gone before it.
        m_xMgr.Shutdown();
        CModuleMgr::SetStartupErrorHook(m_pfBefore);
    }
    // Brings up all three modules in pass 0. A failed assertion in here leaves only this function,
    // not the test that called it, so the test would run on with modules that were never started.
    void Start(bool p_bSimpleClouds)
    {
        ASSERT_TRUE(m_xMgr.AddModule(&m_xSky, true));
        ASSERT_TRUE(m_xMgr.AddModuleToPass(0, m_pxRenderer.get(), true));
        ASSERT_TRUE(m_xMgr.AddModuleToPass(0, &m_xLights, true));
        m_xMgr.AddParam(new CSkyMgrParam(true));
        // Set before the start, because the start decides from it whether cloud buffers are made,
        // and again after it, so that the frames run with the wanted value whatever the start did
        // to it.
        m_xSky.m_bSimpleClouds = p_bSimpleClouds;
        m_xMgr.StartModules();
        m_xSky.m_bSimpleClouds = p_bSimpleClouds;
        // After the start, so that these rows are the ones in use. The base alpha 0 gives the
        // longest fog distances.
        SkyRndFillRows(m_xSky, 0x00405060u);
    }
    // Runs the two steps of a frame directly, without the manager's frame calls. The first one
    // writes ambient, sun and fog into the lights; the second draws and closes with the fog state
    // found there.
    void Frame()
    {
        m_pxRenderer->OnPreRender(m_xCtx, m_xRCtx);
        m_pxRenderer->PresentPass(m_xCtx, m_xRCtx);
    }

    // Declared first, so it exists before the modules are constructed and outlives them.
    vesktest::CEngineConfig m_xConfig{"skyrnd"};
    CModuleMgr::StartupErrorHook m_pfBefore = nullptr;
    CModuleMgr m_xMgr;
    CSkyMgr m_xSky;
    CLightRenderer m_xLights;
    CSkyRndRecorder* m_pxDevice = nullptr;
    std::unique_ptr<CSkyRenderer> m_pxRenderer;
    CUpdateContext m_xCtx;
    CRenderContext m_xRCtx;
};

}  // namespace

TEST(SkyGeometry, DomeGridCoversTheScreenInTwoTrianglesPerQuad)
{
    // The grid has 21 x 21 = 441 points for 20 x 20 quads. Its spacing is 801 / 20 = 40.05 and 601
    // / 20 = 30.05, so the last point lies at (801, 601), one pixel past the screen.
    std::vector<SCloudVertex> vxGrid(kiSkyDomeVertices);
    SkyDomeGrid(800.0f, 600.0f, vxGrid.data());
    for (const auto& [r, c] : {std::pair{0, 0}, std::pair{0, 20}, std::pair{7, 3}, std::pair{20, 20}}) {
        const SCloudVertex& krV = vxGrid[static_cast<size_t>(r * 21 + c)];
        EXPECT_FLOAT_EQ(krV.m_fX, static_cast<float>(c) * 801.0f * 0.05f);
        EXPECT_FLOAT_EQ(krV.m_fY, static_cast<float>(r) * 601.0f * 0.05f);
        EXPECT_FLOAT_EQ(krV.m_fZ, 0.9999f);
        EXPECT_FLOAT_EQ(krV.m_fRhw, 1.0001f);
        EXPECT_EQ(krV.m_iDiffuse, 0xFFFFFFFFu);
        EXPECT_EQ(krV.m_iSpecular, 0xFF000000u);
    }
    std::vector<uint16_t> viIndices(kiSkyDomeIndices);
    // A row has 21 points, so the point below number 0 is 21. Both triangles of a quad share the
    // edge from its top right to its bottom left.
    SkyDomeIndices(viIndices.data());
    EXPECT_EQ(std::vector<uint16_t>(viIndices.begin(), viIndices.begin() + 6),
              (std::vector<uint16_t>{0, 1, 21, 21, 1, 22}));
    // Quad (1, 2) is the 23rd: top-left vertex 23.
    EXPECT_EQ(std::vector<uint16_t>(viIndices.begin() + 22 * 6, viIndices.begin() + 23 * 6),
              (std::vector<uint16_t>{23, 24, 44, 44, 24, 45}));
    // The last quad ends on the last point, 21 x 21 - 1 = 440.
    EXPECT_EQ(viIndices.back(), 440);
}

TEST(SkyGeometry, AtlasHasSixLargeAndEightSmallRectangles)
{
    // The order matters: clouds store an index into this atlas, big ones 0 to 5 and small ones 6
    // to 13. The large rectangles fill the upper three quarters and the small ones the lowest
    // quarter, without gap or overlap.
    CSkyAtlas xAtlas;
    SkyCloudAtlas(xAtlas);
    // clang-format off
    const SSkyRect axExpected[kiSkyAtlasRects] = {
        {0.0f, 0.0f, 0.5f, 0.25f}, {0.0f, 0.25f, 0.5f, 0.25f}, {0.0f, 0.5f, 0.5f, 0.25f},
        {0.5f, 0.0f, 0.5f, 0.25f}, {0.5f, 0.25f, 0.5f, 0.25f}, {0.5f, 0.5f, 0.5f, 0.25f},
        {0.0f, 0.75f, 0.25f, 0.125f}, {0.0f, 0.875f, 0.25f, 0.125f},
        {0.25f, 0.75f, 0.25f, 0.125f}, {0.25f, 0.875f, 0.25f, 0.125f},
        {0.5f, 0.75f, 0.25f, 0.125f}, {0.5f, 0.875f, 0.25f, 0.125f},
        {0.75f, 0.75f, 0.25f, 0.125f}, {0.75f, 0.875f, 0.25f, 0.125f}};
    // clang-format on
    for (int32_t i = 0; i < kiSkyAtlasRects; ++i) {
        EXPECT_FLOAT_EQ(xAtlas[i].m_fU, axExpected[i].m_fU) << i;
        EXPECT_FLOAT_EQ(xAtlas[i].m_fV, axExpected[i].m_fV) << i;
        EXPECT_FLOAT_EQ(xAtlas[i].m_fWidth, axExpected[i].m_fWidth) << i;
        EXPECT_FLOAT_EQ(xAtlas[i].m_fHeight, axExpected[i].m_fHeight) << i;
    }
}

TEST(SkyStates, DomeAndClosingListsComeFromTheBuiltInLists)
{
    CMaterialPresets xPresets;
    // The dome list is put together from these presets, so they have to be built first.
    xPresets.Build();
    CRenderStateList xDome;
    SkyDomeStates(xPresets, xDome);
    SkyDomeStates(xPresets, xDome);
    struct SRs
    {
        int32_t m_iState;
        uint32_t m_iValue;
    };
    // clang-format off
    const SRs axRender[] = {{RS_ZENABLE, ZB_TRUE}, {RS_ZFUNC, CMP_LESSEQUAL}, {RS_ZWRITEENABLE, 0},
                            {RS_ALPHABLENDENABLE, 0}, {RS_ALPHATESTENABLE, 0}, {RS_FOGENABLE, 0},
                            {RS_CULLMODE, CULL_NONE}, {RS_SPECULARENABLE, 0}};
    // Stage 0 multiplies the texture by the specular colour, which carries the sky's base colour.
    // Stage 1 lays that over the diffuse gradient by its own alpha, and stage 2 ends the chain.
    // Specular lighting is off above, so the specular colour serves just as a stage input.
    const CStageStateValue axStages[] = {
        {TSS_COLOROP, TOP_MODULATE, 0}, {TSS_COLORARG1, TA_TEXTURE, 0}, {TSS_COLORARG2, TA_SPECULAR, 0},
        {TSS_ALPHAOP, TOP_MODULATE, 0}, {TSS_ALPHAARG1, TA_TEXTURE, 0}, {TSS_ALPHAARG2, TA_SPECULAR, 0},
        {TSS_COLOROP, TOP_BLENDCURRENTALPHA, 1}, {TSS_COLORARG1, TA_CURRENT, 1}, {TSS_COLORARG2, TA_DIFFUSE, 1},
        {TSS_ALPHAOP, TOP_SELECTARG1, 1}, {TSS_ALPHAARG1, TA_CURRENT, 1},
        {TSS_COLOROP, TOP_DISABLE, 2}, {TSS_ALPHAOP, TOP_DISABLE, 2}};
    // clang-format on
    // Built twice, each state once.
    EXPECT_EQ(xDome.GetValues().NumEntries(), static_cast<int32_t>(std::size(axRender)));
    EXPECT_EQ(xDome.GetStages().NumEntries(), static_cast<int32_t>(std::size(axStages)));
    EXPECT_EQ(xDome.GetSamplers().NumEntries(), 0);
    for (const SRs& krRs : axRender) {
        const int32_t i = xDome.FindValue(krRs.m_iState);
        // Stops before the index is used below; a state that is not in the list gives a negative
        // one.
        ASSERT_GE(i, 0) << krRs.m_iState;
        EXPECT_EQ(xDome.GetValues()[i].m_iValue, krRs.m_iValue) << krRs.m_iState;
    }
    for (const CStageStateValue& krStage : axStages) {
        const int32_t i = xDome.FindStage(krStage.m_iState, krStage.m_iStage);
        ASSERT_GE(i, 0) << krStage.m_iState << " on " << krStage.m_iStage;
        EXPECT_EQ(xDome.GetStages()[i].m_iValue, krStage.m_iValue) << krStage.m_iState << " on " << krStage.m_iStage;
    }
    // Addresses are compared: the function hands out the preset itself and not a copy, so the
    // presets must outlive the reference.
    EXPECT_EQ(&SkyClosingStates(xPresets, true), &xPresets.m_xFogOn);
    EXPECT_EQ(&SkyClosingStates(xPresets, false), &xPresets.m_xFogOff);
}

TEST(SkyGeometry, CeilingQuadsFromSixteenBitDrawsWithAClampedEdge)
{
    struct SCase
    {
        uint16_t m_iX;
        uint16_t m_iY;
        float m_fSize;
        float m_fX;
        float m_fY;
        float m_fEdge;
    };
    // The draws 0 to 65535 map onto -900 to 1800: 21845 is a third of the range, so -900 + 900 =
    // 0. The edge is 0.4 of the size, held between 32 and 256: 50 gives 20 and becomes 32, 200
    // gives 80, and 1000 gives 400 and becomes 256.
    const SCase axCases[] = {
        {0, 65535, 50.0f, -900.0f, 1800.0f, 32.0f},
        {21845, 0, 200.0f, 0.0f, -900.0f, 80.0f},
        {65535, 65535, 1000.0f, 1800.0f, 1800.0f, 256.0f},
    };
    const SSkyRect xRect{0.25f, 0.75f, 0.25f, 0.125f};
    for (const SCase& krCase : axCases) {
        SSkyCloudVertex axQuad[4];
        SkyCeilingQuad(krCase.m_iX, krCase.m_iY, krCase.m_fSize, xRect, axQuad);
        const float afX[4] = {krCase.m_fX, krCase.m_fX + krCase.m_fEdge, krCase.m_fX, krCase.m_fX + krCase.m_fEdge};
        const float afY[4] = {krCase.m_fY, krCase.m_fY, krCase.m_fY + krCase.m_fEdge, krCase.m_fY + krCase.m_fEdge};
        // The texture runs backwards on both axes: the first corner takes the right and lower edge
        // of the rectangle, 0.25 + 0.25 and 0.75 + 0.125.
        const float afU[4] = {0.5f, 0.25f, 0.5f, 0.25f};
        const float afV[4] = {0.875f, 0.875f, 0.75f, 0.75f};
        for (int32_t i = 0; i < 4; ++i) {
            // One step of the 16 bit draw is 2700 / 65535, about 0.04 units, so the tolerance
            // allows for one step.
            EXPECT_NEAR(axQuad[i].m_fX, afX[i], 0.05f) << krCase.m_fSize;
            EXPECT_NEAR(axQuad[i].m_fY, afY[i], 0.05f) << krCase.m_fSize;
            EXPECT_FLOAT_EQ(axQuad[i].m_fZ, -20.0f);
            EXPECT_EQ(axQuad[i].m_iDiffuse, 0xFFFFFFFFu);
            EXPECT_FLOAT_EQ(axQuad[i].m_fU, afU[i]);
            EXPECT_FLOAT_EQ(axQuad[i].m_fV, afV[i]);
        }
    }
    uint16_t aiIndices[6];
    // Each quad owns four vertices, so quad 3 starts at 12.
    SkyQuadIndices(3, aiIndices);
    EXPECT_EQ(std::vector<uint16_t>(aiIndices, aiIndices + 6), (std::vector<uint16_t>{12, 13, 14, 14, 13, 15}));
}

TEST(SkyGeometry, FogDistancesFollowTheKeyCurvesAndTheViewSlope)
{
    const CSkyFogCurves xFog;
    EXPECT_FLOAT_EQ(xFog.Start().Evaluate(0.0f), 0.8f);
    EXPECT_FLOAT_EQ(xFog.End().Evaluate(0.0f), 0.99f);
    EXPECT_FLOAT_EQ(xFog.Start().Evaluate(1.0f), 0.01f);
    EXPECT_FLOAT_EQ(xFog.End().Evaluate(1.0f), 0.3f);
    struct SCase
    {
        uint32_t m_iBase;
        Vec3 m_vView;
        // The expected stretch for the view slope, 1 + 4 z^2: level gives 1, straight down 5, and
        // z -0.8 gives 1 + 4 x 0.64 = 3.56.
        float m_fK;
    };
    const SCase axCases[] = {
        {0x00405060u, Vec3(1.0f, 0.0f, 0.0f), 1.0f},
        {0x00405060u, Vec3(0.0f, 0.0f, -1.0f), 5.0f},
        {0xFF405060u, Vec3(0.0f, 0.0f, -1.0f), 5.0f},
        {0xFF405060u, Vec3(0.6f, 0.0f, -0.8f), 1.0f + 4.0f * 0.64f},
    };
    for (const SCase& krCase : axCases) {
        // The top byte of the base colour, as 0 to 1, is the place on both curves: 0x00 reads the
        // far distances and 0xFF the near ones.
        const float fT = static_cast<float>(krCase.m_iBase >> 24) / 255.0f;
        float fStart = 0.0f;
        float fEnd = 0.0f;
        xFog.Distances(krCase.m_iBase, krCase.m_vView, 500.0f, fStart, fEnd);
        // With depth 500 the end is scaled by 2 x 500 and the start by 2.5 x 500. As the start has
        // the larger factor it can pass the end, so it is capped there.
        const float fExpectedEnd = xFog.End().Evaluate(fT) * krCase.m_fK * 1000.0f;
        EXPECT_NEAR(fEnd, fExpectedEnd, 1e-2f);
        EXPECT_NEAR(fStart, std::min(xFog.Start().Evaluate(fT) * krCase.m_fK * 1250.0f, fExpectedEnd), 1e-2f);
    }
    // Alpha 0 and straight down: five times the level distances, and the
    // start (0.8 x 2.5 = 2.0) held at the end (0.99 x 2 = 1.98).
    float fStart = 0.0f;
    float fEnd = 0.0f;
    xFog.Distances(0, Vec3(0.0f, 0.0f, -1.0f), 100.0f, fStart, fEnd);
    EXPECT_NEAR(fEnd, 990.0f, 1e-2f);
    EXPECT_FLOAT_EQ(fStart, fEnd);
}

TEST(SkyGeometry, SunQuadUpToOnePointFourScreenWidthsFromTheCentre)
{
    SSkyScreen xScreen;
    xScreen.m_fWidth = 800.0f;
    xScreen.m_fHeight = 600.0f;
    xScreen.m_fSpriteScale = 1.0f;
    SSkySpriteQuad xQuad;
    // Centred, w 2: the point is divided; half size 20.
    ASSERT_TRUE(SkySpriteQuad(Vec4(800.0f, 600.0f, 0.0f, 2.0f), 20.0f, xScreen, xQuad));
    // The point is (800 / 2, 600 / 2) = (400, 300), the screen centre, and 20 to each side gives
    // 380 to 420 and 280 to 320. The texture coordinates take just the upper left quarter of the
    // image.
    const float afX[4] = {380.0f, 420.0f, 380.0f, 420.0f};
    const float afY[4] = {280.0f, 280.0f, 320.0f, 320.0f};
    const float afU[4] = {0.0f, 0.5f, 0.0f, 0.5f};
    const float afV[4] = {0.0f, 0.0f, 0.5f, 0.5f};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(xQuad.m_axVertices[i].m_fX, afX[i]);
        EXPECT_FLOAT_EQ(xQuad.m_axVertices[i].m_fY, afY[i]);
        EXPECT_FLOAT_EQ(xQuad.m_axVertices[i].m_fU, afU[i]);
        EXPECT_FLOAT_EQ(xQuad.m_axVertices[i].m_fV, afV[i]);
        EXPECT_EQ(xQuad.m_axVertices[i].m_iDiffuse, 0xFF000000u);
        EXPECT_EQ(xQuad.m_axVertices[i].m_iSpecular, 0xFFFFFFFFu);
    }
    // The flare is strongest at the centre and reaches 0 at 1.4 x 800 = 1120 pixels from it.
    EXPECT_EQ(xQuad.m_iFlare, 255);
    EXPECT_EQ(std::vector<int32_t>(xQuad.m_aiRect, xQuad.m_aiRect + 4), (std::vector<int32_t>{380, 280, 420, 320}));
    // Exactly 1.4 widths to the left: drawn with flare 0; farther: not.
    ASSERT_TRUE(SkySpriteQuad(Vec4(400.0f - 1120.0f, 300.0f, 0.0f, 1.0f), 20.0f, xScreen, xQuad));
    EXPECT_EQ(xQuad.m_iFlare, 0);
    EXPECT_FALSE(SkySpriteQuad(Vec4(400.0f - 1121.0f, 300.0f, 0.0f, 1.0f), 20.0f, xScreen, xQuad));
    // Behind the eye.
    EXPECT_FALSE(SkySpriteQuad(Vec4(400.0f, 300.0f, 0.0f, -1.0f), 20.0f, xScreen, xQuad));
    // Flipped: scaled into the reflection target and stretched downwards.
    xScreen.m_bFlipped = true;
    xScreen.m_afReflectionScale[0] = 0.5f;
    xScreen.m_afReflectionScale[1] = 0.25f;
    // The point (400, 400) becomes (200, 100). The quad is 8 wide but 18 high, with 7 above the
    // point and 11 below it, so it is no longer centred vertically.
    ASSERT_TRUE(SkySpriteQuad(Vec4(400.0f, 400.0f, 0.0f, 1.0f), 10.0f, xScreen, xQuad));
    EXPECT_FLOAT_EQ(xQuad.m_axVertices[0].m_fX, 200.0f - 4.0f);
    EXPECT_FLOAT_EQ(xQuad.m_axVertices[0].m_fY, 100.0f - 7.0f);
    EXPECT_FLOAT_EQ(xQuad.m_axVertices[3].m_fX, 200.0f + 4.0f);
    EXPECT_FLOAT_EQ(xQuad.m_axVertices[3].m_fY, 100.0f + 11.0f);
}

TEST(SkyGeometry, SimpleCloudStandsOnTheCircleAndFadesTowardsTheHorizon)
{
    SSimpleCloud xCloud{};
    // Angle 0 puts the cloud 900 units from the eye along x, 10 + 900 = 910. Half the width is 200
    // / 2 and half the height 200 / 4.
    xCloud.m_fAngle = 0.0f;
    xCloud.m_fHeight = 100.0f;
    xCloud.m_fSize = 200.0f;
    xCloud.m_iAlpha = 200;
    SSkyCloudLook xLook;
    xLook.m_vEye = Vec3(10.0f, 20.0f, 50.0f);
    xLook.m_iColour = 0x11223344u;
    const SSkyRect xRect{0.0f, 0.0f, 0.5f, 0.25f};
    SSkyCloudVertex axQuad[4];
    SkySimpleCloudQuad(xCloud, xLook, xRect, axQuad);
    // Centre (910, 20, 32 + 16 + 100); the side runs along y, up is 50.
    EXPECT_FLOAT_EQ(axQuad[0].m_fX, 910.0f);
    EXPECT_FLOAT_EQ(axQuad[0].m_fY, 20.0f - 100.0f);
    EXPECT_FLOAT_EQ(axQuad[0].m_fZ, 148.0f - 50.0f);
    EXPECT_FLOAT_EQ(axQuad[3].m_fY, 20.0f + 100.0f);
    EXPECT_FLOAT_EQ(axQuad[3].m_fZ, 148.0f + 50.0f);
    // Factors above 1 are clamped: the cloud's own alpha in the row colour.
    EXPECT_EQ(axQuad[0].m_iDiffuse, 0xC8223344u);
    // A low cloud: (z - 16 + 20) / 50 for the lower corners.
    xCloud.m_fHeight = -40.0f;
    SkySimpleCloudQuad(xCloud, xLook, xRect, axQuad);
    // Worked out: the centre is at 48 - 40 = 8 and the lower corner at -42, so the factor is -38 /
    // 50 = -0.76. The floor of 0.2 takes over and the alpha becomes 0.2 x 200 = 40.
    const float fLow = (8.0f - 50.0f - 16.0f + 20.0f) / 50.0f;
    EXPECT_EQ(axQuad[0].m_iDiffuse >> 24, static_cast<uint32_t>(std::max(fLow, 0.2f) * 200.0f));
    // Flipped: mirrored at the reflection height.
    xLook.m_bFlipped = true;
    xCloud.m_fHeight = 100.0f;
    SkySimpleCloudQuad(xCloud, xLook, xRect, axQuad);
    // The centre 148 goes to 32 - 148 = -116. Corner 0 remains a lower corner, 50 below that.
    EXPECT_FLOAT_EQ(axQuad[0].m_fZ, 32.0f - 148.0f - 50.0f);
}

TEST_F(SkyRendererTest, LightAndFogPassGivesAmbientSunAndFogUnlessLocked)
{
    Start(false);
    // Almost straight down. The tiny y keeps the view direction from being parallel to the up
    // vector, for which a look-at matrix has no side axis.
    m_pxDevice->Look(Vec3(0.0f, 0.0f, 100.0f), Vec3(0.0f, 0.001f, 0.0f));
    m_xRCtx.m_fViewDepth = 200.0f;
    Frame();
    EXPECT_EQ(m_xLights.m_iAmbientColor, 0xFF010101u);
    EXPECT_EQ(m_xLights.m_xSun.m_iAmbient, 0xFF010101u);
    EXPECT_EQ(m_xLights.m_xSun.m_iDiffuse, 0xFF020202u);
    const Vec3 vSun = SkySunLightDirection(m_xSky.GetSunDirection());
    EXPECT_FLOAT_EQ(m_xLights.m_xSun.m_vDirection.z, vSun.z);
    // Straight down, alpha 0: k = 5.
    EXPECT_NEAR(m_xLights.m_xFog.m_fEnd, 0.99f * 5.0f * 200.0f * 2.0f, 0.5f);
    EXPECT_TRUE(m_xLights.m_xFog.m_bEnabled);
    // The fog takes the base colour at full alpha; the alpha 0 in the table was used for the
    // distances.
    EXPECT_EQ(m_xLights.m_xFog.m_iColor, 0xFF405060u);
    // The dome's list is built once at the start; the frame closes with
    // the fog on, as the pass left it.
    EXPECT_EQ(m_pxDevice->Count("dome states"), 1);
    EXPECT_EQ(m_pxDevice->m_vxDraws.back().m_sWhat, "closing");
    EXPECT_EQ(m_pxDevice->m_vxDraws.back().m_iValue, 1);

    // Values no pass would compute are put in, to show that a locked fog is left alone. The
    // closing states follow the fog's actual flag, so they now end with it off.
    m_xLights.m_xFog.m_bDisabledByConfig = true;
    m_xLights.m_xFog.m_fEnd = 7.0f;
    m_xLights.m_xFog.m_bEnabled = false;
    Frame();
    EXPECT_FLOAT_EQ(m_xLights.m_xFog.m_fEnd, 7.0f);
    EXPECT_FALSE(m_xLights.m_xFog.m_bEnabled);
    EXPECT_EQ(m_pxDevice->m_vxDraws.back().m_iValue, 0);
}

TEST_F(SkyRendererTest, ALowSunDrawsNoQuadWhileTheLightsStillTakeItsLight)
{
    Start(false);
    ASSERT_NE(m_xSky.GetSunSprite(), nullptr);
    // The sun just ahead of a level camera.
    SSkySprite& rxSun = *m_xSky.GetSunSprite();
    // Set after the start and without a later SetDayTime, which would place the sprite anew.
    rxSun.m_fAzimuth = 0.0f;
    rxSun.m_fElevation = 0.05f;
    rxSun.m_vDir = Vec3(0.0f, 0.0f, -10.0f);
    rxSun.m_iTexture = 9;
    rxSun.m_fSize = 40.0f;
    m_pxRenderer->OnPreRender(m_xCtx, m_xRCtx);
    m_pxRenderer->SunPass();
    ASSERT_EQ(m_pxDevice->Count("Sky.Sun"), 1);
    EXPECT_TRUE(m_pxRenderer->IsSunVisible());
    // The expected centre is the point one unit from the eye at (0, 0, 10), along azimuth 0 and
    // elevation 0.05. The quad reaches 40 pixels to each side of it.
    const Vec3 vCentre = m_pxDevice->m_xView.ProjectPoint(Vec3(std::cos(0.05f), 0.0f, 10.0f + std::sin(0.05f)));
    EXPECT_NEAR(m_pxDevice->m_axSprite[0].m_fX, vCentre.x - 40.0f, 0.01f);
    EXPECT_NEAR(m_pxDevice->m_axSprite[3].m_fY, vCentre.y + 40.0f, 0.01f);

    rxSun.m_fElevation = -0.4f;
    rxSun.m_vDir = Vec3(0.0f, 0.0f, -10.0f);
    // Cleared so that the check below proves the pre-render step wrote the sun colour again, even
    // with the sun below the horizon.
    m_xLights.m_xSun.m_iDiffuse = 0;
    m_pxRenderer->OnPreRender(m_xCtx, m_xRCtx);
    m_pxRenderer->SunPass();
    EXPECT_EQ(m_pxDevice->Count("Sky.Sun"), 1);
    EXPECT_FALSE(m_pxRenderer->IsSunVisible());
    EXPECT_EQ(m_xLights.m_xSun.m_iDiffuse, 0xFF020202u);
    // The sun is put back where it was drawn before, so an unchanged count can come only from
    // hiding the sprites.
    m_pxRenderer->SetSpritesHidden(true);
    rxSun.m_fElevation = 0.05f;
    m_pxRenderer->SunPass();
    EXPECT_EQ(m_pxDevice->Count("Sky.Sun"), 1);
}

TEST_F(SkyRendererTest, DomeCacheHoldsForTheSameViewWithinAQuarterSecond)
{
    Start(false);
    Frame();
    ASSERT_EQ(m_pxDevice->Count("dome"), 1);
    const uint32_t iFirst = m_pxDevice->m_vxLastDome[0].m_iDiffuse;
    // A level camera sees the horizon in the middle: rows below stay undrawn.
    const int32_t iRows = m_pxRenderer->GetRowLimit();
    EXPECT_GT(iRows, 5);
    EXPECT_LT(iRows, 20);
    // Every drawn row has 20 quads of two triangles.
    EXPECT_EQ(m_pxDevice->LastDome(), iRows * 40);

    // Other gradient rows, same base colour, same view, 250 ms later: kept.
    for (size_t i = 1; i < m_xSky.ColorTable().Rows().size(); ++i) {
        m_xSky.ColorTable().Rows()[i][0] ^= 0x00FF0000u;
    }
    m_pxDevice->m_iTick += 250;
    Frame();
    EXPECT_EQ(m_pxDevice->m_vxLastDome[0].m_iDiffuse, iFirst);
    // 251 ms after the last store: rebuilt.
    m_pxDevice->m_iTick += 1;
    Frame();
    EXPECT_NE(m_pxDevice->m_vxLastDome[0].m_iDiffuse, iFirst);
    // A new base colour rebuilds at once.
    const uint32_t iSecond = m_pxDevice->m_vxLastDome[0].m_iDiffuse;
    for (size_t i = 1; i < m_xSky.ColorTable().Rows().size(); ++i) {
        // The clock stands still from here, so the rebuild can be due only to the base colour
        // changed below.
        m_xSky.ColorTable().Rows()[i][0] ^= 0x0000FF00u;
    }
    m_xSky.ColorTable().Rows()[0][0] = 0x10405060u;
    Frame();
    EXPECT_NE(m_pxDevice->m_vxLastDome[0].m_iDiffuse, iSecond);
    // The gradient goes into the diffuse colour; the base colour goes unchanged, with its alpha,
    // into the specular one.
    EXPECT_EQ(m_pxDevice->m_vxLastDome[0].m_iSpecular, 0x10405060u);
}

TEST_F(SkyRendererTest, RowLimitIsTheLastRowAboveTheGradientCut)
{
    Start(false);
    for (const float fLookZ : {-60.0f, 0.0f, 40.0f}) {
        m_pxDevice->Look(Vec3(0.0f, 0.0f, 10.0f), Vec3(100.0f, 0.0f, 10.0f + fLookZ));
        // Well past the quarter second, so no dome from the previous view can be reused.
        m_pxDevice->m_iTick += 1000;
        Frame();
        const int32_t iRows = m_pxRenderer->GetRowLimit();
        EXPECT_EQ(m_pxDevice->LastDome(), iRows * 40);
        // Recomputes the cut independently of the renderer: a row counts as above when at least
        // one of its 21 grid points looks along a ray with a gradient over -pi/6. The points are
        // taken 40 by 30 pixels apart. Rays are normalised first, as the sample expects a
        // direction.
        const auto Above = [&](int32_t p_iRow) {
            for (int32_t c = 0; c < 21; ++c) {
                Vec3 vRay = m_pxDevice->m_xView.GetPickRay(c * 40.0f, p_iRow * 30.0f).m_vDir;
                vRay.Normalize();
                if (SkyDomeSample(vRay).m_fGradient > -std::numbers::pi_v<float> / 6.0f) {
                    return true;
                }
            }
            return false;
        };
        // A limit of n draws the quads between point rows 0 and n, so row n is the last that may
        // be above and each later one must not be. Limit 0 means that no dome triangles are drawn.
        EXPECT_TRUE(iRows == 0 || Above(iRows)) << fLookZ;
        for (int32_t r = iRows + 1; r < 21; ++r) {
            EXPECT_FALSE(Above(r)) << fLookZ << " row " << r;
        }
    }
}

TEST_F(SkyRendererTest, SimpleCloudBuffersOnlyWithSimpleClouds)
{
    Start(false);
    EXPECT_EQ(m_pxDevice->Count("clouds 0"), 0);
    // A cloud texture is set, so the missing draw comes from the simple clouds being off.
    m_pxRenderer->SetCloudTextures(4, -1);
    Frame();
    EXPECT_EQ(m_pxDevice->Count("open clouds"), 0);
    EXPECT_TRUE(m_pxRenderer->GetCloudVertices(SC_Normal).empty());
}

TEST_F(SkyRendererTest, SimpleCloudsAreDrawnAndFollowTheCloudCount)
{
    // Set before the start, but the clouds themselves are made after it; the first frame therefore
    // meets a new count and makes one buffer of each kind for 3 + 2 = 5 clouds.
    m_xSky.SetNrOfClouds(3, 2);
    Start(true);
    m_xSky.CreateSimpleClouds();
    const int32_t n = static_cast<int32_t>(m_xSky.GetSimpleClouds().size());
    ASSERT_GT(n, 0);
    m_pxRenderer->SetCloudTextures(4, 6);
    Frame();
    // The count changed from the start-up's: buffers made for the new one.
    EXPECT_EQ(m_pxDevice->Count("clouds 0"), 1);
    EXPECT_EQ(m_pxDevice->Count("clouds 1"), 1);
    EXPECT_EQ(m_pxDevice->Count("clouds 2"), 1);
    EXPECT_EQ(m_pxRenderer->GetCloudBufferCount(), n);
    EXPECT_EQ(m_pxDevice->Count("open clouds"), 1);
    EXPECT_EQ(m_pxDevice->Count("draw clouds 0"), 1);
    // The flipped pass draws the flipped and the ceiling clouds.
    m_pxRenderer->SetFlippedPass(true);
    m_pxRenderer->SimpleCloudPass();
    EXPECT_EQ(m_pxDevice->Count("draw clouds 1"), 1);
    EXPECT_EQ(m_pxDevice->Count("draw clouds 2"), 1);
    // Switching the flipped sky off has to silence both passes while the flipped pass is still
    // set, so the counts stay as they were.
    m_pxRenderer->SetFlippedSkyEnabled(false);
    m_pxRenderer->SimpleCloudPass();
    m_pxRenderer->DomePass();
    EXPECT_EQ(m_pxDevice->Count("draw clouds 1"), 1);
    EXPECT_EQ(m_pxDevice->Count("flipped dome"), 0);
}

TEST_F(SkyRendererTest, MissingSkyManagerIsReportedAndLensflaresAreAKey)
{
    // Start is not used here, because it would add the sky manager whose absence is tested.
    ASSERT_TRUE(m_xMgr.AddModuleToPass(0, m_pxRenderer.get(), true));
    m_xMgr.StartModules();
    // Searched for instead of read by position, since other modules may be reported missing as
    // well.
    EXPECT_NE(std::find(g_vsSkyRndStartup.begin(), g_vsSkyRndStartup.end(),
                        std::string("Vesk::CSkyRenderer needs Vesk::CSkyMgr")),
              g_vsSkyRndStartup.end());
    EXPECT_FALSE(m_pxRenderer->LensflaresEnabled());
    CPropDB xDB;
    // The second argument creates the missing node, so the key can be set on an empty database.
    CPropDB::CNode* pxNode = xDB.GetRoot()->FindPath("SkyRenderer", true);
    pxNode->SetValueI("EnableLensflares", 1);
    m_pxRenderer->ReadConfig(pxNode);
    EXPECT_TRUE(m_pxRenderer->LensflaresEnabled());
    // Without a sky nothing is drawn, nothing breaks.
    Frame();
    EXPECT_EQ(m_pxDevice->Count("Sky.Sun"), 0);
}

TEST(SkyRendererSize, SizesBelowOneAreTakenAsOne)
{
    // Zero and a negative size are both raised to 1. No device is handed over, so construction has
    // to work without one.
    const CSkyRenderer xRenderer(0.0f, -5.0f);
    EXPECT_FLOAT_EQ(xRenderer.GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(xRenderer.GetHeight(), 1.0f);
    EXPECT_EQ(CSkyRenderer::ModuleID(), CEvtClass("SKYRND"));
}

TEST(SkySunLightDirection, PointsDownAndAwayFromTheSun)
{
    struct SCase
    {
        Vec3 m_vSun;
        Vec3 m_vExpected;
    };
    // Unit length factor for (-1, 0, -0.9), about 0.743.
    const float kfFlat = 1.0f / std::sqrt(1.0f + 0.81f);
    const SCase axCases[] = {
        {Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, -1.0f)},
        {Vec3(0.0f, 0.6f, 0.8f), Vec3(0.0f, -0.6f, -0.8f)},
        // On the horizon: z 0 becomes -((0 + 0.3) * 2) - 0.3 = -0.9.
        {Vec3(1.0f, 0.0f, 0.0f), Vec3(-kfFlat, 0.0f, -0.9f * kfFlat)},
        // Below it: z 0.5 becomes -1.9, still from above.
        {Vec3(0.0f, 1.0f, -0.5f), Vec3(0.0f, -1.0f / std::sqrt(4.61f), -1.9f / std::sqrt(4.61f))},
    };
    // The last case has length sqrt(1 + 1.9 x 1.9) = sqrt(4.61). A plain negation of that sun
    // would give z +0.5, a light shining upwards from below the ground.
    for (const SCase& krCase : axCases) {
        const Vec3 vDir = SkySunLightDirection(krCase.m_vSun);
        EXPECT_NEAR(vDir.x, krCase.m_vExpected.x, 1e-5f);
        EXPECT_NEAR(vDir.y, krCase.m_vExpected.y, 1e-5f);
        EXPECT_NEAR(vDir.z, krCase.m_vExpected.z, 1e-5f);
    }
}
