// The water reflection with the new water and a started sky: the flipped
// dome fills the reflection target, and a triangle in the reflection band
// appears mirrored at the water level in the sky's reflection colour.
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskFXPostEffects.h"
#include "veskGfx/effects/veskFXWaterReflect.h"
#include "veskGfx/effects/veskPostFxChains.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/effects/veskSkyRenderer.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Edge in pixels of the square picture. The rig, the bound target, the sky renderer and the
// reflection target share it, so a pixel position from the screen projection can be looked up in
// the reflection unchanged.
constexpr int32_t kiReflectPicSize = 256;
// Both reflection rows: the band's colour is this whatever the height.
constexpr uint32_t kiReflectWater = 0xFF20C040u;

// Members are destroyed in reverse order of declaration: the offscreen target goes first, then the
// rig, and the chain and the other modules after it. Moving a member changes that order.
class WaterReflectWinTest : public ::testing::Test
{
protected:
    // Without a device the set-up stops early and leaves m_pxDevice null, which the test takes as
    // its cue to skip. The water option is set before any module is initialised.
    void SetUp() override
    {
        CVeskConfig::SetInt("Config/ScapeSeaRenderer", "NewWater", 1);
        m_pxDevice = m_xRig.Start();
        if (m_pxDevice == nullptr) {
            return;
        }
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        // The parameter gets a bare pointer into this string, so the string stays a named local
        // that outlives the OnInit call.
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        rxMgr.AddModule(&m_xMaterials, true);
        rxMgr.AddModule(&m_xSky, true);
        rxMgr.SetPassCount(1);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xRenderMgr, true);
        rxMgr.AddModuleToPass(0, &m_xSkyRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xChain, true);
        CDefaultModuleParam xParam(&rxMgr, 0);
        m_xMaterials.OnInit(&xParam);
        m_xMatRenderer.OnInit(&xParam);
        m_xRenderMgr.OnInit(&xParam);
        CSkyMgrParam xSkyParam(true);
        m_xSky.OnInit(&xSkyParam);
        m_xSkyRenderer.OnInit(&xParam);
        m_xSkyRenderer.SetSpritesHidden(true);
        // A gradient of its own on the dome's rows, the water on rows 10, 11.
        std::vector<std::vector<uint32_t>>& rvvRows = m_xSky.ColorTable().Rows();
        // The 17 rows start out grey with a single entry each; the lines below replace rows 0 and
        // 10 to 16. Only rows 10 and 11 hold the water colour, so finding it in the picture points
        // to the reflected triangle and not to the dome.
        rvvRows.assign(17, {0xFF808080u});
        rvvRows[0] = {0x00406080u};
        rvvRows[10] = {kiReflectWater};
        rvvRows[11] = {kiReflectWater};
        const uint32_t aiGradient[5] = {0xFFF0E0D0u, 0xFFC0B0A0u, 0xFF907060u, 0xFF604020u, 0xFF302010u};
        for (int32_t i = 0; i < 5; ++i) {
            rvvRows[static_cast<size_t>(12 + i)] = {aiGradient[i]};
        }
        // The effect is put into the chain and sized before the chain's OnInit. The fixture keeps
        // the returned pointer only to reach the target and never deletes it.
        m_pxReflect = AddWaterReflection(m_xChain, m_xPool);
        m_pxReflect->SetSize(kiReflectPicSize);
        m_xChain.OnInit(&xParam);
    }
    // Runs after an early return from SetUp too, so the modules are closed only if there was a
    // device. The option is set through a static call and would outlast the fixture, so it goes
    // back to 0 in either case.
    void TearDown() override
    {
        if (m_pxDevice != nullptr) {
            m_xChain.OnDone();
            m_xSkyRenderer.OnDone();
        }
        m_xTarget.Free();
        CVeskConfig::SetInt("Config/ScapeSeaRenderer", "NewWater", 0);
    }

    // A camera level with the water, looking along +y.
    void LookAlongTheWater()
    {
        CCameraParams xCamera;
        // Eye and aim both lie at height 16, the water level. The water is then seen edge on, and
        // mirroring at it is a plain upside-down flip in the picture.
        xCamera.SetLookAt(Vec3(0.0f, -100.0f, 16.0f), Vec3(0.0f, 0.0f, 16.0f), Vec3(0.0f, 0.0f, 1.0f));
        xCamera.m_fFov = 1.0f;
        xCamera.m_fAspect = 1.0f;
        m_pxDevice->ApplyCamera(xCamera);
    }

    // One frame of the chain over black; the reflection's target read back.
    std::vector<uint32_t> Reflect()
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        // A failed bind gives an empty picture, which the size check in the test turns into a
        // failure.
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        // The renderers prepare their frame before the scene is opened; the chain then draws
        // inside it.
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderMgr.OnPreRender(xCtx, xRCtx);
        m_xSkyRenderer.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        pxD3D->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
        m_xChain.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        std::vector<uint32_t> viPixels;
        IDirect3DSurface9* pxSurface = nullptr;
        CDXGTexture* pxWritten = m_pxReflect->GetTarget()->GetWrite();
        // The picture comes from the effect's own target, not from m_xTarget, which only takes the
        // scene. GetSurfaceLevel adds a reference to the surface, hence the Release below; if
        // either step fails the result stays empty.
        if (pxWritten != nullptr && SUCCEEDED(pxWritten->GetTexture()->GetSurfaceLevel(0, &pxSurface))) {
            viPixels = vesktest::ReadTargetPixels(pxD3D, pxSurface, kiReflectPicSize);
            pxSurface->Release();
        }
        return viPixels;
    }

    // The screen pixel of a world point.
    uint32_t At(const std::vector<uint32_t>& p_krviPixels, const Vec3& p_krvAt) const
    {
        const Vec3 vScreen = m_pxDevice->ProjectPoint(p_krvAt);
        const int32_t iX = static_cast<int32_t>(vScreen.x);
        const int32_t iY = static_cast<int32_t>(vScreen.y);
        // A point outside the picture gives a value with its top byte set, which no masked colour
        // can equal. An inequality check would pass on it, so points for such checks must be
        // chosen in view.
        if (iX < 0 || iY < 0 || iX >= kiReflectPicSize || iY >= kiReflectPicSize) {
            return 0xFFFFFFFFu;
        }
        // Rows follow one another without padding: pixel (128, 130) is entry 130 * 256 + 128 =
        // 33408. The alpha byte is dropped, so callers mask the colour they compare with.
        return p_krviPixels[static_cast<size_t>(iY * kiReflectPicSize + iX)] & 0xFFFFFFu;
    }

    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CSkyMgr m_xSky;
    CSkyRenderer m_xSkyRenderer{static_cast<float>(kiReflectPicSize), static_cast<float>(kiReflectPicSize)};
    CFXPostEffects m_xChain;
    CScratchBufferPool m_xPool;
    CFXWaterReflect* m_pxReflect = nullptr;
    vesktest::CDeviceRig m_xRig{"vesk_reflect_", kiReflectPicSize, kiReflectPicSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiReflectPicSize};
};

}  // namespace

TEST_F(WaterReflectWinTest, TheFlippedDomeAndAMirroredTriangleFillTheTarget)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // Reflect calls through this pointer without a check of its own, so the test has to stop here
    // if it is null.
    ASSERT_NE(m_pxReflect->GetTarget(), nullptr);
    LookAlongTheWater();
    // An upright triangle rising from the water (16) to 30, in the band.
    SScratchRecord* pxRecord = m_xPool.Acquire(3, 3);
    ASSERT_NE(pxRecord, nullptr);
    // The base runs from x -20 to 20 at the water level and the tip is at 30. Mirrored at 16 the
    // base stays and the tip lands at 16 - 14 = 2.
    pxRecord->m_vfPositions = {-20.0f, 0.0f, 16.0f, 20.0f, 0.0f, 16.0f, 0.0f, 0.0f, 30.0f};
    pxRecord->m_viIndices = {0, 1, 2};
    const std::vector<uint32_t> viPixels = Reflect();
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiReflectPicSize * kiReflectPicSize));

    // Mirrored: the triangle hangs below the water, and above it is sky.
    for (const Vec3& krvIn : {Vec3(0.0f, 0.0f, 14.0f), Vec3(-8.0f, 0.0f, 15.0f), Vec3(0.0f, 0.0f, 5.0f)}) {
        // At height z the mirrored triangle reaches 20 * (z - 2) / 14 to either side: 17.1 at 14,
        // 18.6 at 15 and 4.3 at 5, so the three points are inside.
        EXPECT_EQ(At(viPixels, krvIn), kiReflectWater & 0xFFFFFFu) << krvIn.x << "," << krvIn.z;
    }
    // The first two points would be inside the triangle if it were drawn unmirrored. The third is
    // below the water but beside the mirrored shape, which is only 8.6 wide to each side at height
    // 8.
    for (const Vec3& krvOut : {Vec3(0.0f, 0.0f, 20.0f), Vec3(0.0f, 0.0f, 27.0f), Vec3(15.0f, 0.0f, 8.0f)}) {
        EXPECT_NE(At(viPixels, krvOut), kiReflectWater & 0xFFFFFFu) << krvOut.x << "," << krvOut.z;
    }
    // The dome covers the rest: no pixel keeps the clear colour, which is
    // the water colour too, away from the triangle.
    for (const size_t i : {size_t{0}, size_t{kiReflectPicSize - 1}, viPixels.size() - 1, viPixels.size() / 4}) {
        EXPECT_NE(viPixels[i] & 0xFFFFFFu, kiReflectWater & 0xFFFFFFu) << i;
        EXPECT_NE(viPixels[i] & 0xFFFFFFu, 0xFFFFFFu) << i;
    }
    // A record was acquired before the frame, yet the pool's static list has to be empty after it.
    EXPECT_TRUE(m_xPool.m_vxStatic.empty());
}
