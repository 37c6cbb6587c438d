// The post-effect chain on a real device: the capture is the back buffer,
// bloom brightens only around a bright square, and after the resources are
// released and made again the frame is the same.
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskClock.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskGfx/effects/veskFXBloomMirage.h"
#include "veskGfx/effects/veskFXPostEffects.h"
#include "veskGfx/effects/veskPostFxChains.h"
#include "veskGfx/effects/veskPostFxGeometry.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Vesk;

namespace {

// One side length serves the device, the capture, the bloom texture and the offscreen target, so
// screen and capture pixels line up one to one; At also uses it as the row stride.
constexpr int32_t kiPostFxPicSize = 256;

// Sets up a device with the material and render modules, and leaves the chain registered but not
// started. A test first adds its filters, then calls StartChain, and then renders frames that it
// reads back and compares.
class PostEffectsWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CVeskConfig::SetInt("Rendering", "CaptureSize", kiPostFxPicSize);
        CVeskConfig::SetInt(FXBlooming::kpkSection, "TextureSize", kiPostFxPicSize);
        CVeskConfig::SetInt(FXMirage::kpkSection, "Enabled", 0);
        m_pxDevice = m_xRig.Start();
        if (m_pxDevice == nullptr) {
            return;
        }
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xMaterials, true);
        rxMgr.SetPassCount(1);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xRenderMgr, true);
        rxMgr.AddModuleToPass(0, &m_xChain, true);
        CDefaultModuleParam xParam(&rxMgr, 0);
        m_xMaterials.OnInit(&xParam);
        m_xMatRenderer.OnInit(&xParam);
        m_xRenderMgr.OnInit(&xParam);
    }
    void TearDown() override
    {
        // TearDown runs after a skipped test too, so both calls also meet a chain that was never
        // started and a target that was never bound.
        m_xChain.OnDone();
        m_xTarget.Free();
    }
    void StartChain()
    {
        CDefaultModuleParam xParam(&m_xRig.Mgr(), 0);
        m_xChain.OnInit(&xParam);
    }

    // Black with a white square of the given side at the centre, then the
    // chain when asked.
    std::vector<uint32_t> Render(int32_t p_iSquare, bool p_bChain)
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderMgr.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        pxD3D->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        // For a side of 16 the low edge is (256 - 16) / 2 = 120. D3DRECT leaves out its right and
        // bottom edge, so 120 to 136 fills pixels 120 to 135.
        const int32_t iLow = (kiPostFxPicSize - p_iSquare) / 2;
        const D3DRECT xSquare = {iLow, iLow, iLow + p_iSquare, iLow + p_iSquare};
        if (p_iSquare > 0) {
            pxD3D->Clear(1, &xSquare, D3DCLEAR_TARGET, 0xffffffffu, 1.0f, 0);
        }
        if (p_bChain) {
            // The chain has to run while the target is still bound and the scene is open, since
            // its output is to land in the picture read below.
            m_xChain.PresentPass(xCtx, xRCtx);
        }
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    // An 8-pixel checker of two colours, then the chain when asked.
    std::vector<uint32_t> RenderChecker(bool p_bChain)
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderMgr.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        // The two colours differ in all three channels and the cells are small, so a shifted
        // sample or a tint shows up in the comparison, where a plain area would hide a shift.
        pxD3D->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff3060a0u, 1.0f, 0);
        std::vector<D3DRECT> vxCells;
        for (int32_t iY = 0; iY < kiPostFxPicSize; iY += 8) {
            // Odd rows start one cell further right: the row at y 0 begins at x 0, the row at y 8
            // begins at (8 / 8) % 2 * 8 = 8. That makes 32 rows of 16 cells, 512 rectangles for a
            // single Clear.
            for (int32_t iX = (iY / 8) % 2 * 8; iX < kiPostFxPicSize; iX += 16) {
                vxCells.push_back({iX, iY, iX + 8, iY + 8});
            }
        }
        pxD3D->Clear(DWORD(vxCells.size()), vxCells.data(), D3DCLEAR_TARGET, 0xffe0c040u, 1.0f, 0);
        if (p_bChain) {
            m_xChain.PresentPass(xCtx, xRCtx);
        }
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    // The largest difference of one colour channel over two pictures.
    static int32_t WorstChannel(const std::vector<uint32_t>& p_krviA, const std::vector<uint32_t>& p_krviB)
    {
        // 256 is more than two 8-bit channels can differ, so a missing picture or a size mismatch
        // fails the caller's limit of 1.
        if (p_krviA.size() != p_krviB.size() || p_krviA.empty()) {
            return 256;
        }
        int32_t iWorst = 0;
        for (size_t i = 0; i < p_krviA.size(); ++i) {
            for (int32_t iShift = 0; iShift < 24; iShift += 8) {
                const int32_t iA = int32_t((p_krviA[i] >> iShift) & 0xff);
                const int32_t iB = int32_t((p_krviB[i] >> iShift) & 0xff);
                iWorst = std::max(iWorst, std::abs(iA - iB));
            }
        }
        return iWorst;
    }

    // Released and made again as around a device reset: the next frame is
    // the frame before, within one step.
    void ExpectTheSameFrameAfterAReset(const char* p_pkWhat)
    {
        const std::vector<uint32_t> viBefore = RenderChecker(true);
        m_xChain.OnResetReleaseRessources();
        m_xChain.OnResetRecreateRessources();
        EXPECT_LE(WorstChannel(RenderChecker(true), viBefore), 1) << p_pkWhat;
    }

    // Pixels are stored row by row, so (30, 50) is word 50 * 256 + 30 = 12830. The alpha byte is
    // masked off, and at() throws on an index past the end, as with an empty picture.
    static uint32_t At(const std::vector<uint32_t>& p_krviPixels, int32_t p_iX, int32_t p_iY)
    {
        return p_krviPixels.at(size_t(p_iY * kiPostFxPicSize + p_iX)) & 0xffffffu;
    }

    // Members are destroyed from the last to the first: the target goes before the rig, and the
    // rig before the modules whose addresses its manager was given.
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CFXPostEffects m_xChain;
    vesktest::CDeviceRig m_xRig{"vesk_postfx_", kiPostFxPicSize, kiPostFxPicSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiPostFxPicSize};
};

}  // namespace

TEST_F(PostEffectsWinTest, CaptureHoldsTheBackBufferExactly)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    CFXTextureFilterCapture* pxCapture = m_xChain.GetCaptureFilter();
    StartChain();
    ASSERT_NE(pxCapture->GetTarget(), nullptr);

    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    ASSERT_TRUE(m_xTarget.Bind(pxD3D));
    m_pxDevice->BeginScene(true);
    pxD3D->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff204060u, 1.0f, 0);
    // The patch is off centre and taller than wide, 40 by 70 pixels, so a flipped, shifted or
    // rotated capture would not match the screen.
    const D3DRECT xPatch = {10, 20, 50, 90};
    pxD3D->Clear(1, &xPatch, D3DCLEAR_TARGET, 0xffc08010u, 1.0f, 0);
    pxCapture->Apply();
    m_pxDevice->EndScene();
    const std::vector<uint32_t> viScreen = m_xTarget.Read(pxD3D);
    m_xTarget.Unbind(pxD3D);
    ASSERT_TRUE(pxCapture->IsCaptured());

    CDXGTexture* pxOut = pxCapture->GetOutputTexture();
    ASSERT_NE(pxOut, nullptr);
    IDirect3DSurface9* pxSurface = nullptr;
    ASSERT_TRUE(SUCCEEDED(pxOut->GetTexture()->GetSurfaceLevel(0, &pxSurface)));
    const std::vector<uint32_t> viCaptured = vesktest::ReadTargetPixels(pxD3D, pxSurface, kiPostFxPicSize);
    // GetSurfaceLevel added a reference, which has to be given back here or the surface would keep
    // the capture texture alive.
    pxSurface->Release();
    ASSERT_EQ(viCaptured.size(), viScreen.size());
    EXPECT_EQ(viCaptured, viScreen);
    // Two equal but blank pictures would pass the comparison above; this pixel lies inside the
    // patch and shows that it was drawn.
    EXPECT_EQ(At(viCaptured, 30, 50), 0xc08010u);
}

TEST_F(PostEffectsWinTest, BloomBrightensAroundABrightSquareOnly)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    CVeskConfig xConfig;
    FXBlooming xBloom;
    // The settings are read first, then the filters join the chain, and only then does StartChain
    // initialise what is in it.
    xBloom.Configure(&xConfig, m_xChain);
    xBloom.BuildChain(m_xChain);
    ASSERT_TRUE(xBloom.IsEnabled());
    StartChain();
    const std::vector<uint32_t> viPlain = Render(16, false);
    const std::vector<uint32_t> viBloom = Render(16, true);
    ASSERT_EQ(viBloom.size(), size_t(kiPostFxPicSize * kiPostFxPicSize));
    // The square spans 120..135; the tent reaches three texels per pass.
    for (int32_t iY : {0, 60, 200, 255}) {
        // Sixteen points, each at least 60 pixels from the square on both axes, must stay exactly
        // black.
        for (int32_t iX : {0, 60, 200, 255}) {
            EXPECT_EQ(At(viBloom, iX, iY), 0u) << iX << "," << iY;
        }
    }
    // Column 118 is two pixels left of the square and row 137 two below it. The plain frame is
    // black at the first point, so light there in the other frame comes from the chain.
    EXPECT_EQ(At(viPlain, 118, 128), 0u);
    EXPECT_GT(At(viBloom, 118, 128) & 0xff, 0u);
    EXPECT_GT(At(viBloom, 128, 137) & 0xff, 0u);
    EXPECT_EQ(At(viBloom, 128, 128), 0xffffffu);

    // Released and made again as around a device reset: the same frame.
    m_xChain.OnResetReleaseRessources();
    m_xChain.OnResetRecreateRessources();
    const std::vector<uint32_t> viAgain = Render(16, true);
    ASSERT_EQ(viAgain.size(), viBloom.size());
    int32_t iWorst = 0;
    for (size_t i = 0; i < viAgain.size(); ++i) {
        for (int32_t iShift = 0; iShift < 24; iShift += 8) {
            const int32_t iA = int32_t((viAgain[i] >> iShift) & 0xff);
            const int32_t iB = int32_t((viBloom[i] >> iShift) & 0xff);
            iWorst = std::max(iWorst, std::abs(iA - iB));
        }
    }
    EXPECT_LE(iWorst, 1);
}

TEST_F(PostEffectsWinTest, BloomOffLeavesTheFrameExact)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    CVeskConfig::SetInt(FXBlooming::kpkSection, "Enabled", 0);
    CVeskConfig xConfig;
    FXBlooming xBloom;
    xBloom.Configure(&xConfig, m_xChain);
    xBloom.BuildChain(m_xChain);
    StartChain();
    // Compared without a tolerance: with bloom disabled the presented chain must not change a
    // single pixel.
    EXPECT_EQ(Render(16, true), Render(16, false));
}

TEST_F(PostEffectsWinTest, WaterReflectionTurnsWhiteOnceThenIsLeftAlone)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // The test and the filter share this pool: a job pushed here later makes the next frame a
    // reflecting one.
    CScratchBufferPool xPool;
    CFXWaterReflect* pxReflect = AddWaterReflection(m_xChain, xPool);
    pxReflect->SetSize(kiPostFxPicSize);
    StartChain();
    ASSERT_NE(pxReflect->GetTarget(), nullptr);
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    // The reflection's target, read back or painted black.
    const auto xTarget = [&](bool p_bBlacken) {
        IDirect3DSurface9* pxSurface = nullptr;
        std::vector<uint32_t> viPixels;
        CDXGTexture* pxWrite = pxReflect->GetTarget()->GetWrite();
        // Both uses give an empty picture when there is no surface; blackening gives one even on
        // success, so its result is not looked at.
        if (pxWrite == nullptr || FAILED(pxWrite->GetTexture()->GetSurfaceLevel(0, &pxSurface))) {
            return viPixels;
        }
        if (p_bBlacken) {
            pxD3D->ColorFill(pxSurface, nullptr, 0xff000000u);
        } else {
            viPixels = vesktest::ReadTargetPixels(pxD3D, pxSurface, kiPostFxPicSize);
        }
        pxSurface->Release();
        return viPixels;
    };
    const auto xAll = [](const std::vector<uint32_t>& p_krviPixels, uint32_t p_iColour) {
        // all_of is true for an empty range, so the emptiness check keeps a failed read-back from
        // counting as the wanted colour.
        return !p_krviPixels.empty() && std::all_of(p_krviPixels.begin(), p_krviPixels.end(), [&](uint32_t p_iPixel) {
            return (p_iPixel & 0xffffffu) == p_iColour;
        });
    };
    Render(0, true);
    EXPECT_TRUE(pxReflect->IsCleared());
    EXPECT_TRUE(xAll(xTarget(false), 0xffffffu));
    // Black paint makes a further clear visible: had the next idle frame cleared the target again,
    // it would read white.
    xTarget(true);
    Render(0, true);
    EXPECT_TRUE(xAll(xTarget(false), 0u)) << "cleared a second time";

    // A frame with a job to reflect starts from the water colour (white
    // without the new water), and so does the first frame after a reset.
    xPool.m_vxStatic.push_back({0, -1, -1, 0, 0});
    Render(0, true);
    EXPECT_FALSE(pxReflect->IsCleared());
    // The frame uses up the job, so the last frame of this test has none and its white comes from
    // the reset.
    EXPECT_TRUE(xPool.m_vxStatic.empty());
    EXPECT_TRUE(xAll(xTarget(false), 0xffffffu));
    m_xChain.OnResetReleaseRessources();
    m_xChain.OnResetRecreateRessources();
    // Painted only now, since the target was released and made again in between and its earlier
    // content says nothing.
    xTarget(true);
    Render(0, true);
    EXPECT_TRUE(xAll(xTarget(false), 0xffffffu));
}

TEST_F(PostEffectsWinTest, AHorizontalBlurOfOneColumnReadsTheTapWeights)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    CFXTextureFilterCapture* pxCapture = m_xChain.GetCaptureFilter();
    auto* pxBlur = new CFXTextureFilterSubSampler(BK_Horizontal);
    pxBlur->SetSize(kiPostFxPicSize);
    pxBlur->SetBlurRange(12, 0.003f);
    pxBlur->SetTexture(0, pxCapture);
    m_xChain.AddTextureFilter(pxBlur);
    StartChain();
    ASSERT_NE(pxBlur->GetBlurQuads(), nullptr);

    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    ASSERT_TRUE(m_xTarget.Bind(pxD3D));
    constexpr int32_t kiColumn = 100;
    m_pxDevice->BeginScene(true);
    pxD3D->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    // One pixel wide and full height: the rows are all alike, so row 128 can stand for the others
    // below.
    const D3DRECT xColumn = {kiColumn, 0, kiColumn + 1, kiPostFxPicSize};
    pxD3D->Clear(1, &xColumn, D3DCLEAR_TARGET, 0xffffffffu, 1.0f, 0);
    pxCapture->Apply();
    pxBlur->Apply();
    m_pxDevice->EndScene();
    m_xTarget.Unbind(pxD3D);
    IDirect3DSurface9* pxSurface = nullptr;
    ASSERT_TRUE(SUCCEEDED(pxBlur->GetTarget()->GetWrite()->GetTexture()->GetSurfaceLevel(0, &pxSurface)));
    const std::vector<uint32_t> viBlurred = vesktest::ReadTargetPixels(pxD3D, pxSurface, kiPostFxPicSize);
    pxSurface->Release();
    ASSERT_EQ(viBlurred.size(), size_t(kiPostFxPicSize * kiPostFxPicSize));
    // Taps at -3..2 weigh 0, 26, 52, 78, 52, 26. The quads sit on whole
    // pixels, so every pixel samples halfway between two texels: pixel x
    // holds half of the weights of offsets x - c - 1 and x - c.
    const int32_t aiWeights[6] = {0, 26, 52, 78, 52, 26};
    const auto xWeight = [&](int32_t p_iOffset) {
        // Outside the six taps the weight is 0; offset -3 maps to index 0 and offset 2 to index 5.
        return p_iOffset >= -3 && p_iOffset <= 2 ? aiWeights[p_iOffset + 3] : 0;
    };
    for (int32_t iX = kiColumn - 6; iX <= kiColumn + 6; ++iX) {
        // At x 100 the offsets are -1 and 0: (52 + 78) / 2 = 65. At 98 they are -3 and -2: (0 +
        // 26) / 2 = 13. From 98 to 103 this gives 13, 39, 65, 65, 39, 13, and 0 beyond.
        const int32_t iExpected = (xWeight(iX - kiColumn - 1) + xWeight(iX - kiColumn)) / 2;
        EXPECT_NEAR(int32_t(At(viBlurred, iX, 128) & 0xff), iExpected, 2) << "x " << iX;
    }
    EXPECT_EQ(At(viBlurred, 20, 128), 0u);
    EXPECT_EQ(At(viBlurred, 200, 40), 0u);
}

TEST_F(PostEffectsWinTest, AFogOverlayWithoutTintLeavesTheFrameAndATintDarkensByAtMostItsStrength)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    auto* pxOverlay = new CFXRenderFilterFogOverlay();
    pxOverlay->SetColour(0x00202020u);
    m_xChain.AddRenderFilter(pxOverlay);
    StartChain();
    ASSERT_TRUE(pxOverlay->HasGrid());
    const std::vector<uint32_t> viPlain = RenderChecker(false);
    ASSERT_EQ(viPlain.size(), size_t(kiPostFxPicSize * kiPostFxPicSize));
    EXPECT_EQ(RenderChecker(true), viPlain) << "tint alpha 0";

    // Alpha 0x80 of a dark grey: every channel keeps at least half of its
    // value and never gains; the haze darkens somewhere.
    pxOverlay->SetColour(0x80202020u);
    // The smallest channel in the checker is 0x30 and the tint's channels are 0x20, so mixing
    // towards the tint can only darken.
    const std::vector<uint32_t> viTinted = RenderChecker(true);
    ASSERT_EQ(viTinted.size(), viPlain.size());
    int32_t iDarker = 0;
    int32_t iGained = 0;
    int32_t iTooDark = 0;
    for (size_t i = 0; i < viPlain.size(); ++i) {
        for (int32_t iShift = 0; iShift < 24; iShift += 8) {
            const int32_t iBefore = int32_t((viPlain[i] >> iShift) & 0xff);
            const int32_t iAfter = int32_t((viTinted[i] >> iShift) & 0xff);
            iGained += iAfter > iBefore ? 1 : 0;
            iDarker += iAfter < iBefore ? 1 : 0;
            // Alpha 0x80 leaves 127 of 255 parts, and 2 steps are allowed for rounding: a channel
            // of 224 may fall to 224 * 127 / 255 - 2 = 109.
            iTooDark += iAfter < iBefore * 127 / 255 - 2 ? 1 : 0;
        }
    }
    EXPECT_EQ(iGained, 0);
    EXPECT_EQ(iTooDark, 0);
    // An overlay that drew nothing would pass the two limits above.
    EXPECT_GT(iDarker, 0);
    ExpectTheSameFrameAfterAReset("fog overlay");
}

TEST_F(PostEffectsWinTest, AMirageShiftsPixelsNearItsSourceOnly)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // Frames drawn at different moments are compared pixel by pixel, so game time must stand still
    // between them.
    FreezeGameClock();
    CVeskConfig::SetInt(FXMirage::kpkSection, "Enabled", 1);
    CVeskConfig xConfig;
    FXMirage xMirage;
    xMirage.Configure(&xConfig, m_xChain);
    xMirage.BuildChain(m_xChain);
    ASSERT_TRUE(xMirage.IsEnabled());
    StartChain();
    // Straight down on the source from 100 units: fade 1. The grid is 9 x 9
    // vertices a step apart around the foot; outside that square nothing
    // is drawn and its border vertices sample where they stand.
    CCameraParams xCamera;
    xCamera.SetLookAt(Vec3(0, 0, 100), Vec3(0, 0, 0), Vec3(0, 1, 0));
    xCamera.m_fAspect = 1.0f;
    m_pxDevice->ApplyCamera(xCamera);
    const Vec3 vSource(3.0f, -2.0f, 0.0f);
    // ProjectPoint needs the camera applied just before. The second point lies 40 units above the
    // source, the same height that MirageStep and AddSource are given.
    const Vec3 vAt = m_pxDevice->ProjectPoint(vSource);
    const Vec3 vTop = m_pxDevice->ProjectPoint(vSource + Vec3(0.0f, 0.0f, 40.0f));
    const float fStep = MirageStep({vAt.x, vAt.y, vAt.z, vTop.y, 40.0f, 1.0f});
    const std::vector<uint32_t> viPlain = RenderChecker(false);
    EXPECT_EQ(RenderChecker(true), viPlain) << "no source";
    ASSERT_TRUE(xMirage.AddSource(vSource, 40.0f, 1));
    const std::vector<uint32_t> viMirage = RenderChecker(true);
    ASSERT_EQ(viMirage.size(), viPlain.size());
    // Nine vertices have four steps on each side of the middle one; 1.5 pixels are added as
    // margin. A step of 10 pixels would give 41.5.
    const float fReach = 4.0f * fStep + 1.5f;
    int32_t iFarChanged = 0;
    int32_t iNearChanged = 0;
    for (int32_t iY = 0; iY < kiPostFxPicSize; ++iY) {
        for (int32_t iX = 0; iX < kiPostFxPicSize; ++iX) {
            const float fDx = std::fabs(float(iX) + 0.5f - vAt.x);
            const float fDy = std::fabs(float(iY) + 0.5f - vAt.y);
            const bool bChanged = At(viMirage, iX, iY) != At(viPlain, iX, iY);
            // The larger of the two distances describes a square, like the grid; a round limit
            // would misjudge its corners.
            if (std::max(fDx, fDy) > fReach) {
                iFarChanged += bChanged ? 1 : 0;
            } else {
                iNearChanged += bChanged ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(iFarChanged, 0);
    EXPECT_GT(iNearChanged, 10);
    // The source outlasts these frames because RenderChecker does not call OnBeginFrame, which is
    // what drops it.
    ExpectTheSameFrameAfterAReset("mirage");
    // Gone with the next frame.
    CUpdateContext xCtx;
    xMirage.OnBeginFrame(xCtx);
    EXPECT_EQ(RenderChecker(true), viPlain);
    UnfreezeGameClock();
}

TEST_F(PostEffectsWinTest, AStencilOverdrawIsTheSameAfterAReset)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    auto* pxOverdraw = new CFXRenderFilterStencilOverdraw();
    pxOverdraw->SetColour(0x80402010u);
    pxOverdraw->SetMaterialFlags(0x100);
    m_xChain.AddRenderFilter(pxOverdraw);
    StartChain();
    ASSERT_TRUE(pxOverdraw->HasQuad());
    ExpectTheSameFrameAfterAReset("stencil overdraw");
    // The picture comparison alone would also pass if nothing were drawn both times, so the quad
    // is looked for again.
    EXPECT_TRUE(pxOverdraw->HasQuad());
}
