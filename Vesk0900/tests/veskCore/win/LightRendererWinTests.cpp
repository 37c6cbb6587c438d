/*
 * Lights a quad with the light renderer on a real device and compares the centre pixel with a
 * colour worked out by hand. SetUp connects the renderer to the device through a CLightDeviceDX.
 * Draw applies the material presets, lets the renderer present its lights, draws the quad straight
 * through Direct3D and reads the pixel back. Between draws the test changes the renderer's lights
 * or its public switch to see the effect.
 */
#include "VeskDeviceRig.h"
#include "veskCore/veskMaterialPresets.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskLightDeviceDX.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>

#include <memory>

using namespace Vesk;

namespace {

struct LitVertex
{
    // The order must match the vertex format set in Draw: position, normal, diffuse colour.
    float m_fX, m_fY, m_fZ;
    float m_fNX, m_fNY, m_fNZ;
    DWORD m_iColour;
};

// A quad facing the viewer (normal -z) with identity transforms, lit by the
// sun shining along +z; the vertex colour is blue so that lit and unlit
// pictures differ.
class LightRendererWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        if (m_pxDevice != nullptr) {
            m_pxLink = std::make_unique<CLightDeviceDX>(m_pxDevice);
            m_xLights.SetDevice(m_pxLink.get());
            m_xLights.OnInit(nullptr);
            m_xLights.m_xSun.m_vDirection = Vec3(0.0f, 0.0f, 1.0f);
            m_xPresets.Build();
        }
    }

    // Presents the lights and draws the quad; the centre pixel.
    uint32_t Draw()
    {
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, D3DCOLOR_XRGB(0, 0, 0), 1.0f, false, 0);
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        D3DMATRIX xIdentity = {};
        xIdentity._11 = xIdentity._22 = xIdentity._33 = xIdentity._44 = 1.0f;
        pxD3D->SetTransform(D3DTS_WORLD, &xIdentity);
        pxD3D->SetTransform(D3DTS_VIEW, &xIdentity);
        pxD3D->SetTransform(D3DTS_PROJECTION, &xIdentity);
        CRenderStateCache& rxCache = m_pxDevice->GetStateCache();
        m_xPresets.m_xVertexColorOnly.Apply(rxCache);
        m_xPresets.m_xCullNone.Apply(rxCache);
        (m_xLights.m_bLightingOn ? m_xPresets.m_xLightingOn : m_xPresets.m_xLightingOff).Apply(rxCache);
        // The material's colours, not the vertex colour, feed the lighting.
        rxCache.SetRenderState(RS_COLORVERTEX, 0);
        // Both overrides follow the presets, so nothing a preset writes can replace them.
        rxCache.SetRenderState(RS_AMBIENT, 0);
        m_xLights.PresentPass(xCtx, xRCtx);
        const DWORD iBlue = D3DCOLOR_XRGB(0, 0, 200);
        // With identity transforms these are clip-space positions. The quad covers pixels 16 to 48
        // of the 64 in each direction, so the pixel read at (32, 32) lies well inside it.
        const LitVertex axQuad[4] = {
            {-0.5f, -0.5f, 0.5f, 0, 0, -1, iBlue},
            {-0.5f, 0.5f, 0.5f, 0, 0, -1, iBlue},
            {0.5f, -0.5f, 0.5f, 0, 0, -1, iBlue},
            {0.5f, 0.5f, 0.5f, 0, 0, -1, iBlue},
        };
        pxD3D->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
        pxD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, axQuad, sizeof(LitVertex));
        m_pxDevice->EndScene();
        return m_xRig.ReadPixel(32, 32);
    }

    // Members are destroyed in reverse order, so the light renderer goes before the link it points
    // to, and the rig with the device goes last.
    vesktest::CDeviceRig m_xRig{"vesk_light_", 64, 64};
    CDXGDevice* m_pxDevice = nullptr;
    std::unique_ptr<CLightDeviceDX> m_pxLink;
    CLightRenderer m_xLights;
    CMaterialPresets m_xPresets;
};

int32_t LightWinChannel(uint32_t p_iColour, int32_t p_iShift)
{
    return static_cast<int32_t>((p_iColour >> p_iShift) & 0xFFu);
}

TEST_F(LightRendererWinTest, SunAndAmbientLightTheQuadAndAPointLightBrightensIt)
{
    ASSERT_NE(m_pxDevice, nullptr);
    const uint32_t iLit = Draw();
    // Sun diffuse 0xBE x material diffuse 1.0 + material ambient 0x8F x scene ambient 0x0F.
    const int32_t iExpected = 0xBE + (0x8F * 0x0F) / 255;
    // The expected value is 190 + 143 * 15 / 255 = 198 in each channel; the tolerance of 4 absorbs
    // rounding on the device.
    for (int32_t iShift : {0, 8, 16}) {
        EXPECT_NEAR(LightWinChannel(iLit, iShift), iExpected, 4) << std::hex << iLit;
    }

    m_xLights.AddSpotLight(Vec3(0, 0, 0), Vec3(0, 0, 1), 10.0f, 0xFF303030u, 0, 1, 0, 0, 1.0f, 2.0f);
    const uint32_t iBrighter = Draw();
    // The added light is 0x30, or 48, per channel. Asking for more than 20 leaves room for
    // falloff, and 198 + 48 stays below 255, so clamping cannot hide the gain.
    EXPECT_GT(LightWinChannel(iBrighter, 8), LightWinChannel(iLit, 8) + 20) << std::hex << iBrighter;

    m_xLights.m_bLightingOn = false;
    // Without lighting the vertex colour passes through unchanged: blue 200 is 0xC8.
    EXPECT_EQ(Draw(), 0x0000C8u);
}

}  // namespace
