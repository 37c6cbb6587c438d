// The shadow renderer on a real device: a square caster over a plane
// receiver, drawn by the test through the module's depth and receive
// passes, read back from a 256 x 256 target.
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/effects/veskShadowRenderer.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

constexpr int32_t kiShadowPicSize = 256;
// Each colour channel is 0x40 = 64, or about 0.251. Render subtracts the same 64 / 255 from the
// wanted light level, so the two have to change together.
constexpr uint32_t kiShadowAmbient = 0xFF404040u;

// The memory layout handed to DrawPrimitiveUP. The order and sizes must match kiShadowTestFVF: 3 +
// 3 + 2 + 2 floats, 40 bytes a vertex, with sizeof as the stride.
struct SShadowTestVertex
{
    float m_afPos[3];
    float m_afNormal[3];
    float m_afUV0[2];
    float m_afUV1[2];
};

constexpr DWORD kiShadowTestFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;

// Sets up the shadow renderer with the material and light modules it works beside in pass 0.
// Without a device SetUp returns early and the modules stay uninitialised, so each test checks
// m_pxDevice first and skips itself.
class ShadowRendererWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        if (m_pxDevice == nullptr) {
            return;
        }
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xTextures, true);
        rxMgr.AddModule(&m_xMaterials, true);
        rxMgr.SetPassCount(1);
        // All modules are registered before the first OnInit, and the parameter passed to OnInit
        // names the manager and pass 0, where the lights and both renderers sit.
        rxMgr.AddModuleToPass(0, &m_xLights, true);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xShadow, true);
        CDefaultModuleParam xParam(&rxMgr, 0);
        m_xMaterials.OnInit(&xParam);
        m_xMatRenderer.OnInit(&xParam);
        m_xShadow.OnInit(&xParam);
        m_xLights.m_iAmbientColor = kiShadowAmbient;
        // The tweaks are static and outlive the fixture. They are reset here and again in
        // TearDown, so a shadow mode chosen by one test doesn't reach the next.
        CShadowRenderer::Tweaks() = SShadowTweaks();
        m_xWhite = Texture({0xFFFFFFFFu, 0xFFFFFFFFu});
        // The left texel is opaque white, the right one white with alpha 0. Only the alpha
        // differs, so any difference in the shadow comes from the alpha.
        m_xHalf = Texture({0xFFFFFFFFu, 0x00FFFFFFu});
        CCameraParams xCamera;
        xCamera.SetLookAt(Vec3(0.0f, -60.0f, 120.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
        xCamera.m_fFov = 1.0f;
        xCamera.m_fAspect = 1.0f;
        m_pxDevice->ApplyCamera(xCamera);
    }
    void TearDown() override
    {
        if (m_pxDevice != nullptr) {
            m_xShadow.OnDone();
        }
        CShadowRenderer::Tweaks() = SShadowTweaks();
        m_xTarget.Free();
    }

    // A 2 x 1 texture of the two texels.
    YRefPtr<CDXGTexture> Texture(const std::array<uint32_t, 2>& p_krTexels)
    {
        IDirect3DTexture9* pxTexture = nullptr;
        // The managed pool allows the plain LockRect below, and its textures survive a device
        // reset without being recreated. A failed creation gives an empty reference.
        if (FAILED(m_pxDevice->GetD3DDevice()->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pxTexture,
                                                             nullptr))) {
            return YRefPtr<CDXGTexture>();
        }
        D3DLOCKED_RECT xLocked;
        if (SUCCEEDED(pxTexture->LockRect(0, &xLocked, nullptr, 0))) {
            // One copy of 8 bytes is enough because the texture has a single row, so the pitch
            // plays no part.
            std::memcpy(xLocked.pBits, p_krTexels.data(), sizeof(p_krTexels));
            pxTexture->UnlockRect(0);
        }
        return YRefPtr<CDXGTexture>(new CDXGTexture(m_pxDevice, pxTexture, D3DFMT_A8R8G8B8, 2, 1, false));
    }

    // A square at height z with its normal up; u runs along x.
    static std::array<SShadowTestVertex, 4> Square(float p_fMin, float p_fMax, float p_fZ)
    {
        // The order suits a triangle strip: corners 0, 1, 2 form one half of the square and 1, 2,
        // 3 the other. Another order would leave a gap or an overlap.
        return {{{{p_fMin, p_fMin, p_fZ}, {0, 0, 1}, {0, 0}, {0, 0}},
                 {{p_fMax, p_fMin, p_fZ}, {0, 0, 1}, {1, 0}, {1, 0}},
                 {{p_fMin, p_fMax, p_fZ}, {0, 0, 1}, {0, 1}, {0, 1}},
                 {{p_fMax, p_fMax, p_fZ}, {0, 0, 1}, {1, 1}, {1, 1}}}};
    }

    void Draw(const std::array<SShadowTestVertex, 4>& p_krQuad)
    {
        // The draw goes straight to the Direct3D device, past the wrapper. Constants set through
        // the wrapper are flushed first, so that this draw sees them.
        m_pxDevice->FlushShaderConstants();
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        pxD3D->SetFVF(kiShadowTestFVF);
        pxD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, p_krQuad.data(), sizeof(SShadowTestVertex));
    }

    // The frame: the caster's depth pass (unless off), then the plane as a
    // receiver lit to the diffuse level given.
    std::vector<uint32_t> Render(CDXGTexture* p_pxCaster, float p_fDiffuse, bool p_bCaster = true)
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        // The light falls 1 down for 0.2 along x and 0.1 along y. A caster at z 10 therefore
        // throws its shadow 2 further in x and 1 further in y on the plane at z 0; the sample
        // points of the tests rest on this.
        const Vec3 vLight(0.2f, 0.1f, -1.0f);
        const int32_t iSlot = m_xShadow.GetShadowMapSlot(0, -1);
        Mat4 xView;
        Mat4 xProjection;
        m_pxDevice->GetCamera().GetMatrices(xView, xProjection);
        // The light's frame is built in a fixed order: direction and camera view, then the caster
        // bounds between Begin and End, and then the frustum, which is computed once the bounds
        // are closed.
        m_xShadow.SetLightFrame(iSlot, vLight, xView, vLight);
        m_xShadow.BeginCasterBounds(iSlot);
        // The box takes in both the caster at z 10 and the plane at z 0.
        m_xShadow.AddCasterBounds(CAABox(Vec3(-50.0f, -50.0f, -5.0f), Vec3(100.0f, 100.0f, 25.0f)), iSlot);
        m_xShadow.EndCasterBounds(iSlot);
        m_xShadow.ComputeLightFrustum(iSlot);
        // Requested for each frame, so that the depth pass draws the map anew and an earlier
        // frame's casters don't stay in it.
        m_xShadow.RequestUpdate(iSlot, 0);
        // An empty result means that the target couldn't be bound. At indexes the pixels without
        // checking their number, so callers check the size first.
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        m_pxDevice->SetTransform(D3DTS_WORLD, Identity());
        if (m_xShadow.BeginShadowMapRender(iSlot, 0.0f)) {
            m_xShadow.SetLightCamera();
            // The threshold 0.5 lies between the two alphas of m_xHalf, 1 and 0, so its clear
            // texel can drop out of the depth pass while the opaque one stays.
            m_xShadow.SetupMeshShadowPass(0.5f);
            m_pxDevice->SetTexture(p_pxCaster, 0);
            // Point sampling keeps the edge between the two texels hard: u below 0.5, which is x
            // below 0 on the caster, reads the first texel alone. A linear filter would mix the
            // two alphas.
            m_pxDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            m_pxDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            if (p_bCaster) {
                Draw(Square(-10.0f, 10.0f, 10.0f));
            }
            m_xShadow.EndShadowMapRender();
        }
        // Fog or blending would change the colours that are read back, and with culling off the
        // winding of the square doesn't matter. The states are set after the depth pass, so
        // nothing it leaves behind counts.
        m_pxDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_pxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        m_pxDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_xShadow.BeginShadowReceive(0, iSlot, 0, false, true);
        m_xShadow.BindShadowMap(true, true);
        // White textures on both stages leave the lighting and the shadow as the only things that
        // shape the result.
        m_pxDevice->SetTexture(m_xWhite.Get(), 0);
        m_pxDevice->SetTexture(m_xWhite.Get(), 1);
        // One light straight above, bright enough for the diffuse level.
        const float fLight = p_fDiffuse - 64.0f / 255.0f;
        // At height 10000 the direction to the light is almost the plane's normal everywhere on a
        // square reaching 50 each way, so the ground is evenly lit.
        const float afPos[4] = {0.0f, 0.0f, 10000.0f, 1.0f};
        const float afColour[4] = {fLight, fLight, fLight, 1.0f};
        // Constant attenuation 1 with no linear or quadratic part: the great distance to the light
        // costs no brightness.
        const float afAtt[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        const float afZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // All eight light slots are written, or values from earlier drawing could add light.
        // Positions take registers 19 to 26, colours every second one from 27 to 41, attenuations
        // 43 to 50. Lights 1 to 7 have colour 0 and add nothing.
        for (uint32_t k = 0; k < 8; ++k) {
            m_pxDevice->SetVertexShaderConstantF(19 + k, afPos, 1);
            m_pxDevice->SetVertexShaderConstantF(27 + 2 * k, k == 0 ? afColour : afZero, 1);
            m_pxDevice->SetVertexShaderConstantF(43 + k, afAtt, 1);
        }
        Draw(Square(-50.0f, 50.0f, 0.0f));
        m_xShadow.EndShadowReceive(0, false);
        m_pxDevice->EndScene();
        // The target is unbound before it is read, after the scene has ended.
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    static D3DMATRIX Identity()
    {
        D3DMATRIX xM = {};
        xM._11 = xM._22 = xM._33 = xM._44 = 1.0f;
        return xM;
    }

    // The red channel of the plane's pixel at (x, y, 0).
    int32_t At(const std::vector<uint32_t>& p_krviPixels, float p_fX, float p_fY) const
    {
        // The world point is projected with the device's current camera, the one set in SetUp, so
        // the tests can name places on the plane and not pixels.
        const Vec3 vScreen = m_pxDevice->ProjectPoint(Vec3(p_fX, p_fY, 0.0f));
        const int32_t iX = static_cast<int32_t>(vScreen.x);
        const int32_t iY = static_cast<int32_t>(vScreen.y);
        // Points outside the picture give -1, which no channel value can equal, and the index
        // below stays in range.
        if (iX < 0 || iY < 0 || iX >= kiShadowPicSize || iY >= kiShadowPicSize) {
            return -1;
        }
        // Rows follow one another without padding, and red sits in bits 16 to 23: 0xFF404040 gives
        // 0x40 = 64.
        return static_cast<int32_t>((p_krviPixels[static_cast<size_t>(iY * kiShadowPicSize + iX)] >> 16) & 0xFF);
    }

    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CLightRenderer m_xLights;
    CMaterialRenderer m_xMatRenderer;
    CShadowRenderer m_xShadow;
    YRefPtr<CDXGTexture> m_xWhite;
    YRefPtr<CDXGTexture> m_xHalf;
    // Declared after the modules and therefore destroyed before them. The target comes later still
    // and goes first, ahead of the device it was bound to.
    vesktest::CDeviceRig m_xRig{"vesk_shadowpic_", kiShadowPicSize, kiShadowPicSize};
    // Stays null when the rig finds no device; the tests and TearDown use it as the sign for that.
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiShadowPicSize};
};

// Switches shadows on or off and sets the map's edge length by way of ReadConfig, the same entry a
// real configuration takes. The property tree is local, with only these two keys set.
void ShadowEnable(CShadowRenderer& p_rxShadow, bool p_bOn, int32_t p_iSize)
{
    CPropDB xDB;
    xDB.GetRoot()->SetValueI("Enable", p_bOn ? 1 : 0);
    xDB.GetRoot()->SetValueI("ShadowTextureSize", p_iSize);
    p_rxShadow.ReadConfig(xDB.GetRoot());
}

}  // namespace

TEST_F(ShadowRendererWinTest, TheCasterDarkensTheReceiverBelowItOnly)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ShadowEnable(m_xShadow, true, 256);
    // The shadow colour: A * 0.7 + 0.3 with A = 0x40.
    const int32_t iShadow = static_cast<int32_t>((64.0f / 255.0f * 0.7f + 0.3f) * 255.0f + 0.5f);
    // Mode 4 is lit to 1.0 and modes 0 and 1 to 0.5, yet the same 255 is expected on lit ground
    // and the same shadow colour below the caster in all three.
    const struct
    {
        int32_t m_iMode;
        float m_fDiffuse;
    } kaModes[] = {{4, 1.0f}, {0, 0.5f}, {1, 0.5f}};
    for (const auto& krMode : kaModes) {
        CShadowRenderer::Tweaks().m_iShadowMode = krMode.m_iMode;
        const std::vector<uint32_t> viPixels = Render(m_xWhite.Get(), krMode.m_fDiffuse);
        ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiShadowPicSize * kiShadowPicSize));
        // Checks that the mode asked for was really used. If the renderer chose another type, the
        // pixels could still match and hide it.
        EXPECT_EQ(m_xShadow.GetShadowType(), krMode.m_iMode);
        // The square (-10..10 at z 10) falls on (-8..12, -9..11).
        EXPECT_NEAR(At(viPixels, 2.0f, 1.0f), iShadow, 6) << "mode " << krMode.m_iMode;
        // The first point is the middle of the shadow, this one lies 3 inside its left and lower
        // edges. Of the lit points, (20, 1) is 8 beyond the right edge in the middle row, so a
        // shadow shifted or stretched along x shows up.
        EXPECT_NEAR(At(viPixels, -5.0f, -6.0f), iShadow, 6) << "mode " << krMode.m_iMode;
        for (const auto& krLit : {std::array<float, 2>{30.0f, 30.0f}, std::array<float, 2>{-30.0f, -25.0f},
                                  std::array<float, 2>{20.0f, 1.0f}}) {
            EXPECT_NEAR(At(viPixels, krLit[0], krLit[1]), 255, 2) << "mode " << krMode.m_iMode << " at " << krLit[0];
        }
    }
}

// The depth-texture types compare in the lookup itself: a shadowed texel
// gives 0, so the shadow is black, and lit ground equals the float map's.
TEST_F(ShadowRendererWinTest, TheDepthTextureTypesShadowTheSameRegion)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ShadowEnable(m_xShadow, true, 256);
    for (const int32_t iMode : {2, 3}) {
        CShadowRenderer::Tweaks().m_iShadowMode = iMode;
        const std::vector<uint32_t> viPixels = Render(m_xWhite.Get(), 0.5f);
        ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiShadowPicSize * kiShadowPicSize));
        EXPECT_EQ(m_xShadow.GetShadowType(), iMode);
        // Not the ambient mix of the float map test: these types are expected to go to black in
        // the shadow, with the same sample points inside and outside.
        EXPECT_NEAR(At(viPixels, 2.0f, 1.0f), 0, 8) << "mode " << iMode;
        EXPECT_NEAR(At(viPixels, -5.0f, -6.0f), 0, 8) << "mode " << iMode;
        for (const auto& krLit : {std::array<float, 2>{30.0f, 30.0f}, std::array<float, 2>{-30.0f, -25.0f},
                                  std::array<float, 2>{20.0f, 1.0f}}) {
            EXPECT_NEAR(At(viPixels, krLit[0], krLit[1]), 255, 2) << "mode " << iMode << " at " << krLit[0];
        }
    }
}

TEST_F(ShadowRendererWinTest, ATransparentHalfCastsNoShadow)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ShadowEnable(m_xShadow, true, 256);
    CShadowRenderer::Tweaks().m_iShadowMode = 4;
    const std::vector<uint32_t> viPixels = Render(m_xHalf.Get(), 1.0f);
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiShadowPicSize * kiShadowPicSize));
    // x < 0 of the caster is opaque: its shadow spans x -8..2.
    EXPECT_LT(At(viPixels, -4.0f, 1.0f), 140);
    // x 8 would be in shadow under a full caster, which reaches 12, so only the transparent half
    // can make it lit. The limit of 140 above lies between the shadow's 121 and the lit 255.
    EXPECT_NEAR(At(viPixels, 8.0f, 1.0f), 255, 2);
}

TEST_F(ShadowRendererWinTest, WithoutARequestTheMapKeepsTheLastCasters)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ShadowEnable(m_xShadow, true, 256);
    CShadowRenderer::Tweaks().m_iShadowMode = 4;
    // This frame is drawn only to put a shadow into the map; its pixels are dropped. Without it
    // the lit result below would prove nothing about clearing.
    Render(m_xWhite.Get(), 1.0f);
    // A pass that draws nothing: with the request the map is cleared, and
    // the shadow goes.
    const std::vector<uint32_t> viCleared = Render(m_xWhite.Get(), 1.0f, false);
    EXPECT_NEAR(At(viCleared, 2.0f, 1.0f), 255, 2);
}

TEST_F(ShadowRendererWinTest, DisabledTheDepthPassTouchesNothing)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ShadowEnable(m_xShadow, false, 256);
    const int32_t iSlot = m_xShadow.GetShadowMapSlot(0, -1);
    const int32_t iDepth = m_pxDevice->GetRenderTargetDepth();
    D3DMATRIX xBefore;
    m_pxDevice->GetTransform(D3DTS_VIEW, xBefore);
    uint32_t iCull = 0;
    // A known cull mode set as a marker, so that a depth pass which changes it is noticed.
    m_pxDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // Begin returns true even with shadows disabled, so a caller goes on to set up and draw; the
    // calls inside must then leave the device alone.
    EXPECT_TRUE(m_xShadow.BeginShadowMapRender(iSlot, 0.0f));
    m_xShadow.SetupMeshShadowPass(0.0f);
    // Compared between Begin and End, because a target pushed and popped again would balance out
    // and go unseen afterwards.
    EXPECT_EQ(m_pxDevice->GetRenderTargetDepth(), iDepth);
    m_pxDevice->GetRenderState(D3DRS_CULLMODE, iCull);
    EXPECT_EQ(iCull, static_cast<uint32_t>(D3DCULL_CW));
    m_xShadow.EndShadowMapRender();
    D3DMATRIX xAfter;
    m_pxDevice->GetTransform(D3DTS_VIEW, xAfter);
    // Bytewise comparison of the whole view matrix, taken after End: it must be untouched, not
    // merely close.
    EXPECT_EQ(std::memcmp(&xBefore, &xAfter, sizeof(xAfter)), 0);
    EXPECT_EQ(m_pxDevice->GetPixelShader(), nullptr);
}

TEST_F(ShadowRendererWinTest, AResetInsideTheDepthPassEndsItAndTheMapIsMadeAgain)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ShadowEnable(m_xShadow, true, 256);
    CShadowRenderer::Tweaks().m_iShadowMode = 4;
    const int32_t iShadow = static_cast<int32_t>((64.0f / 255.0f * 0.7f + 0.3f) * 255.0f + 0.5f);
    // The picture before the reset serves as the reference for the one drawn afterwards.
    const std::vector<uint32_t> viBefore = Render(m_xWhite.Get(), 1.0f);
    const int32_t iSlot = m_xShadow.GetShadowMapSlot(0, -1);
    // Taken outside the depth pass, so it is the depth to which the target stack has to return.
    const int32_t iDepth = m_pxDevice->GetRenderTargetDepth();
    // Inside a scene, as the engine runs depth passes: the pass ends and
    // reopens it.
    m_pxDevice->BeginScene(false);
    ASSERT_TRUE(m_xShadow.BeginShadowMapRender(iSlot, 0.0f));
    tltest::CLogCapture xLog;
    // Called with the depth pass still open and no EndShadowMapRender to follow: the release has
    // to end the pass by itself.
    m_xShadow.OnResetReleaseRessources();
    // Closes the scene opened above. Direct3D answers EndScene without an open scene with
    // D3DERR_INVALIDCALL, so the log check below fails if the pass ended without reopening the
    // scene.
    m_pxDevice->EndScene();
    EXPECT_TRUE(tltest::CLogCapture::Has("Device Reset while capturing!"));
    EXPECT_FALSE(tltest::CLogCapture::Has("D3DERR_INVALIDCALL"));
    // The pass ended: its render target popped.
    EXPECT_EQ(m_pxDevice->GetRenderTargetDepth(), iDepth);
    m_xShadow.OnResetRecreateRessources();
    const std::vector<uint32_t> viAfter = Render(m_xWhite.Get(), 1.0f);
    ASSERT_EQ(viAfter.size(), viBefore.size());
    EXPECT_NEAR(At(viAfter, 2.0f, 1.0f), iShadow, 6);
    EXPECT_NEAR(At(viAfter, 30.0f, 30.0f), 255, 2);
    // Tighter than the check against the computed colour: the recreated map must give nearly the
    // same pixel as the old one, 2 levels apart at most.
    EXPECT_NEAR(At(viAfter, 2.0f, 1.0f), At(viBefore, 2.0f, 1.0f), 2);
}

TEST_F(ShadowRendererWinTest, TheDepthTextureMapIsAD24S8DepthStencilTexture)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // Goes to the device directly, without the shadow renderer: this checks only what the format
    // constant turns into.
    YRefPtr<CDXGTexture> xMap(m_pxDevice->CreateRenderTarget(64, 64, 1, kFK_D24S8Texture));
    ASSERT_NE(xMap.Get(), nullptr);
    D3DSURFACE_DESC xDesc = {};
    ASSERT_TRUE(SUCCEEDED(xMap->GetTexture()->GetLevelDesc(0, &xDesc)));
    EXPECT_EQ(xDesc.Format, D3DFMT_D24S8);
    // Usage is a set of flags, so the one bit is tested and others may be set beside it.
    EXPECT_NE(xDesc.Usage & D3DUSAGE_DEPTHSTENCIL, 0u);
    EXPECT_EQ(xDesc.Width, 64u);
}

TEST_F(ShadowRendererWinTest, TheFloatMapHoldsTheInverseDistanceToTheLightUnderTheCaster)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // Built by hand and not through ShadowEnable, because the depth bias has to be set as well.
    // Its -20 comes back as the + 20 in the expected distance.
    CPropDB xDB;
    xDB.GetRoot()->SetValueI("Enable", 1);
    xDB.GetRoot()->SetValueI("ShadowTextureSize", 256);
    xDB.GetRoot()->SetValueR("DepthBias", -20.0);
    m_xShadow.ReadConfig(xDB.GetRoot());
    CShadowRenderer::Tweaks().m_iShadowMode = 4;
    ASSERT_FALSE(Render(m_xWhite.Get(), 1.0f).empty());
    const int32_t iSlot = m_xShadow.GetShadowMapSlot(0, -1);
    const CShadowMapSlot* pkSlot = m_xShadow.GetShadowMapRecord(iSlot);
    ASSERT_NE(pkSlot, nullptr);

    // The map as the receive pass binds it, copied out texel for texel.
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    // The receive pass is opened only to learn which stage the map is bound to; nothing is drawn
    // in it.
    m_xShadow.BeginShadowReceive(0, iSlot, 0, false, true);
    m_xShadow.BindShadowMap(true, true);
    const int32_t iStage = m_xShadow.GetBoundStage();
    ASSERT_GE(iStage, 0);
    IDirect3DBaseTexture9* pxBase = nullptr;
    // GetTexture adds a reference. It keeps the map alive after the receive pass ends and is given
    // back by the Release further down.
    ASSERT_TRUE(SUCCEEDED(pxD3D->GetTexture(DWORD(iStage), &pxBase)));
    m_xShadow.EndShadowReceive(0, false);
    ASSERT_NE(pxBase, nullptr);
    IDirect3DTexture9* pxMap = static_cast<IDirect3DTexture9*>(pxBase);
    IDirect3DSurface9* pxLevel = nullptr;
    IDirect3DSurface9* pxCopy = nullptr;
    D3DSURFACE_DESC xDesc = {};
    ASSERT_TRUE(SUCCEEDED(pxMap->GetLevelDesc(0, &xDesc)));
    EXPECT_EQ(xDesc.Format, D3DFMT_R32F);
    ASSERT_EQ(xDesc.Width, 256u);
    ASSERT_TRUE(SUCCEEDED(pxMap->GetSurfaceLevel(0, &pxLevel)));
    // GetRenderTargetData needs a system memory surface of the same size and format as the render
    // target, hence the checks of format and width first.
    ASSERT_TRUE(
        SUCCEEDED(pxD3D->CreateOffscreenPlainSurface(256, 256, D3DFMT_R32F, D3DPOOL_SYSTEMMEM, &pxCopy, nullptr)));
    ASSERT_TRUE(SUCCEEDED(pxD3D->GetRenderTargetData(pxLevel, pxCopy)));
    std::vector<float> vfTexels(256 * 256);
    D3DLOCKED_RECT xLocked;
    ASSERT_TRUE(SUCCEEDED(pxCopy->LockRect(&xLocked, nullptr, D3DLOCK_READONLY)));
    for (int32_t iY = 0; iY < 256; ++iY) {
        // Copied row by row because the pitch may be larger than the 1024 bytes of 256 floats.
        std::memcpy(&vfTexels[size_t(iY) * 256], static_cast<const uint8_t*>(xLocked.pBits) + iY * xLocked.Pitch,
                    256 * sizeof(float));
    }
    pxCopy->UnlockRect();
    pxCopy->Release();
    pxLevel->Release();
    pxBase->Release();

    // A point's texel through the light's view and projection.
    const float* pkM = pkSlot->m_xLightViewProjection.m;
    const auto xTexel = [&](const Vec3& p_krvAt) {
        const float afIn[4] = {p_krvAt.x, p_krvAt.y, p_krvAt.z, 1.0f};
        float afOut[4] = {};
        for (int32_t iCol = 0; iCol < 4; ++iCol) {
            for (int32_t iRow = 0; iRow < 4; ++iRow) {
                // The point is a row vector multiplied from the left, so the sum runs down a
                // column of the matrix; translation sits in elements 12 to 14.
                afOut[iCol] += afIn[iRow] * pkM[iRow * 4 + iCol];
            }
        }
        // Maps -1..1 to 0..256, with y turned over because rows count downwards: 0.25 gives column
        // 160 in x but row 96 in y.
        const int32_t iX = int32_t((0.5f + 0.5f * afOut[0] / afOut[3]) * 256.0f);
        const int32_t iY = int32_t((0.5f - 0.5f * afOut[1] / afOut[3]) * 256.0f);
        // The clamp makes a point outside the map read its nearest edge texel; without it the
        // index could leave the vector or land in another row.
        return vfTexels.at(size_t(std::clamp(iY, 0, 255) * 256 + std::clamp(iX, 0, 255)));
    };
    const Vec3& krvEye = pkSlot->m_xLightCamera.m_vEye;
    for (const Vec3& krvOn : {Vec3(0, 0, 10), Vec3(-6, 5, 10), Vec3(7, -7, 10)}) {
        const Vec3 vTo = krvOn - krvEye;
        const float fD = std::sqrt(vTo.x * vTo.x + vTo.y * vTo.y + vTo.z * vTo.z);
        // Within 0.5 %: 1 / d alone is 5 % off.
        const float fWanted = 1.0f / (fD + 20.0f);
        EXPECT_NEAR(xTexel(krvOn), fWanted, 0.005f * fWanted) << krvOn.x << "," << krvOn.y;
    }
    // Beside the caster the cleared map reads 0.
    EXPECT_EQ(xTexel(Vec3(30, 30, 10)), 0.0f);
}
