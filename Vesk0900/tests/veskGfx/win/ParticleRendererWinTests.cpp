// Particles through the whole path on a real device: queued, sorted by the
// render manager, expanded into its job stream and drawn.
#include "../ParticleFixtures.h"
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "VeskTextureFixtures.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/objects/veskParticleParam.h"
#include "veskGfx/objects/win/veskParticleDeviceDX.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskObjRecords.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Vesk;
using parttest::F;

namespace {

// Draws single particles into a 256 by 256 offscreen target and judges them by the pixels read
// back. The fixture wires the modules to one device, a test then sets the water level if it needs
// one, queues a particle through AddParticle and calls Render for the picture. World x and y equal
// pixel positions here, so expected edges can be worked out by hand. Without a device the tests
// are skipped.
constexpr int32_t kiPartPicSize = 256;

// The real modules, with the material slot answered by the test's material
// and a screen matrix that maps world x and y to pixels.
class CPartPicDevice : public CParticleDeviceDX
{
public:
    int32_t ResolveMaterial(const SMaterialList&, uint32_t) override { return m_iMaterial; }
    bool GetViewport(float& po_rfWidth, float& po_rfHeight) const override
    {
        // The sides differ, so the picture shows which one scales a billboard. Width gives 256 / 8
        // = 32 pixels and corners 22.6 from the centre; height would give 24 pixels and corners at
        // 17, leaving the probe 20 pixels below the centre dark.
        po_rfWidth = 256.0f;
        po_rfHeight = 192.0f;
        return true;
    }
    bool GetCamera(Vec3& po_rvEye, Mat4& po_rxScreen) const override
    {
        po_rvEye = Vec3(128.0f, 128.0f, -100.0f);
        po_rxScreen.SetIdentity();
        return true;
    }
    // Answers every material slot. It stays -1 until the end of SetUp, so the tests assert that it
    // is not negative before they draw.
    int32_t m_iMaterial = -1;
};

class ParticleRendererWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parttest::ResetParticleFrame();
        m_pxDevice = m_xRig.Start();
        // Leaves every module uninitialised, so each test has to check the device and skip before
        // it touches them.
        if (m_pxDevice == nullptr) {
            return;
        }
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        // Plain opaque white, so the particle's colour alone decides the drawn shade.
        ASSERT_TRUE(vesktest::WriteBytes((xTex / "Spark.tga").string(), vesktest::MakeTopLeftTga(16, 16, 0xFFFFFFFFu)));
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        // Initialised apart from the loop below because it needs its own parameter with the
        // texture folder, and before the material that names Spark.tga is requested.
        m_xTextures.OnInit(&xTexParam);
        rxMgr.AddModule(&m_xMaterials, true);
        rxMgr.AddModule(&m_xObjMgr, true);
        rxMgr.AddModule(&m_xParticles, true);
        rxMgr.SetPassCount(1);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xRenderMgr, true);
        rxMgr.AddModuleToPass(0, &m_xRenderer, true);
        m_xRenderer.SetDevice(&m_xPicDevice);
        CDefaultModuleParam xParam(&rxMgr, 0);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMaterials), static_cast<CModule*>(&m_xMatRenderer),
                                  static_cast<CModule*>(&m_xRenderMgr), static_cast<CModule*>(&m_xRenderer)}) {
            pxModule->OnInit(&xParam);
        }
        m_xRenderer.OnPostInit(&xParam);
        // Blended by its alpha, unlit, no depth writes.
        m_xPicDevice.m_iMaterial = m_xMaterials.GetMaterial(YStr("Spark.tga"), 0x302, 0, true, 1);
    }
    // Frees the target while the rig, and with it the device, still exists.
    void TearDown() override { m_xTarget.Free(); }

    // One static particle of size 1 and colour 0xFF808080 at (x, y, z).
    int32_t AddParticle(const Vec3& p_krvPos, uint32_t p_iFlags)
    {
        // Held by the fixture through a pointer, so the component keeps its address when the
        // vector grows and outlives the source built from its record.
        m_vpxComponents.push_back(std::make_unique<parttest::CPartComponent>(
            3, 1, p_krvPos, Vec3(0.0f, -2.0f, 0.0f),
            std::vector<uint32_t>{F(1.0f), F(10.0f), 0, 0, 0, 0, ParticleFlag::kStatic | p_iFlags}));
        const int32_t iHandle = m_xParticles.AllocHandle();
        Mat4 xIdentity;
        xIdentity.SetIdentity();
        EXPECT_TRUE(m_xParticles.AllocComponentSource(iHandle, m_vpxComponents.back()->Record(), 0, xIdentity));
        CParticleSource* pxSource = m_xParticles.GetSource(iHandle);
        CParticle& rxP = pxSource->Particle(0);
        // The particle's state is written by hand instead of being emitted, which makes size,
        // rotation and colour exact. The alive flag and the source's alive count have to agree.
        rxP.m_iFlags = CParticle::kiAlive;
        // Any flag selects 64, as a flat particle is measured in world units: 64 / 8 = 8 pixels.
        // At size 1 it would be an eighth of a pixel and could light nothing.
        rxP.m_fSize = p_iFlags != 0 ? 64.0f : 1.0f;
        rxP.m_fRotation = 0.0f;
        rxP.m_iColour = 0xFF808080u;
        rxP.m_iFrame = 0;
        pxSource->m_iAlive = 1;
        EXPECT_TRUE(m_xRenderer.RenderSource(iHandle, xIdentity, Vec3(128.0f, 128.0f, -100.0f), 1.0f, 1,
                                             &m_xMaterialList, -1, 0));
        return iHandle;
    }

    std::vector<uint32_t> Render()
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        // A failed bind returns an empty vector, so callers assert the size before they index any
        // pixel.
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        // Both prepare steps come after the particles were queued and before the renderer
        // presents, which happens inside the scene.
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderMgr.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        // Fog would tint the particle and upset the colour comparison.
        pxD3D->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_xRenderer.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    static bool Lit(const std::vector<uint32_t>& p_krviPixels, int32_t p_iX, int32_t p_iY)
    {
        // One channel is enough because the particles are grey. The cleared background gives 0 and
        // the particle about 125, well either side of 16. The coordinates are not range checked.
        return (p_krviPixels[static_cast<size_t>(p_iY * kiPartPicSize + p_iX)] & 0xFFu) > 0x10u;
    }

    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CGFXObjMgr m_xObjMgr;
    CParticleMgr m_xParticles;
    CParticleRenderer m_xRenderer;
    CPartPicDevice m_xPicDevice;
    SMaterialList m_xMaterialList{};
    std::vector<std::unique_ptr<parttest::CPartComponent>> m_vpxComponents;
    // Declared after the modules, so it is destroyed before them and they are still alive while it
    // shuts down.
    vesktest::CDeviceRig m_xRig{"vesk_partpic_", kiPartPicSize, kiPartPicSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiPartPicSize};
};

}  // namespace

TEST_F(ParticleRendererWinTest, ABillboardShowsItsColourAndStopsAtTheWaterLine)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ASSERT_GE(m_xPicDevice.m_iMaterial, 0);
    // 256 / 8 = 32 pixels: corners 22.6 pixels from the centre.
    AddParticle(Vec3(128.0f, 128.0f, 0.5f), 0);
    std::vector<uint32_t> viPixels = Render();
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiPartPicSize * kiPartPicSize));
    // 0xFE7E7E7E blended over black: 126 × 254 / 255.
    const std::array<int32_t, 3> aiMean = vesktest::MeanRgb8x8(viPixels, kiPartPicSize, 124, 124);
    for (const int32_t iChannel : aiMean) {
        EXPECT_NEAR(iChannel, 125.5, 2.0);
    }
    // The lit shape is a diamond with its corners on the axes: 20 pixels below the centre is
    // inside 22.6, while 25 below and 26 to the left are outside.
    EXPECT_TRUE(Lit(viPixels, 128, 148));
    EXPECT_FALSE(Lit(viPixels, 128, 153));
    EXPECT_FALSE(Lit(viPixels, 102, 128));

    // The water at 0.6: its line is y = 128, nothing is drawn below it.
    m_xParticles.SetWaterLevel(0.6f);
    AddParticle(Vec3(128.0f, 128.0f, 0.5f), 0);
    viPixels = Render();
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiPartPicSize * kiPartPicSize));
    // Start values no lit pixel can produce, so an empty picture fails both edge checks.
    int32_t iBottom = -1;
    int32_t iTop = kiPartPicSize;
    for (int32_t y = 0; y < kiPartPicSize; ++y) {
        for (int32_t x = 0; x < kiPartPicSize; ++x) {
            if (Lit(viPixels, x, y)) {
                iBottom = std::max(iBottom, y);
                iTop = std::min(iTop, y);
            }
        }
    }
    // Row 127 is the last one above y = 128; uncut, the diamond would reach about row 150. Its top
    // corner stays at 128 - 22.6 = 105.4.
    EXPECT_NEAR(iBottom, 127, 1);
    EXPECT_NEAR(iTop, 106, 1);
    // At row 112, 16 above the centre, the diamond still spans 6.6 pixels to each side, enough for
    // a block 8 wide. The cut must not change the colour of what remains.
    const std::array<int32_t, 3> aiAbove = vesktest::MeanRgb8x8(viPixels, kiPartPicSize, 124, 112);
    EXPECT_NEAR(aiAbove[0], 125.5, 2.0);
}

TEST_F(ParticleRendererWinTest, AFlatParticleAtTheWaterLevelDrawsNothing)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ASSERT_GE(m_xPicDevice.m_iMaterial, 0);
    // Exactly the particle's own z, the boundary case: level with the water counts as not above
    // it.
    m_xParticles.SetWaterLevel(0.5f);
    AddParticle(Vec3(128.0f, 128.0f, 0.5f), ParticleFlag::kWorldPlane);
    std::vector<uint32_t> viPixels = Render();
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiPartPicSize * kiPartPicSize));
    int32_t iLit = 0;
    for (int32_t y = 0; y < kiPartPicSize; ++y) {
        for (int32_t x = 0; x < kiPartPicSize; ++x) {
            iLit += Lit(viPixels, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(iLit, 0);
    // Just above the water the same particle lies flat: 8 × 0.707 pixels.
    m_xParticles.SetWaterLevel(0.4f);
    AddParticle(Vec3(128.0f, 128.0f, 0.5f), ParticleFlag::kWorldPlane);
    viPixels = Render();
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiPartPicSize * kiPartPicSize));
    // Shows that the same setup does draw once the level is lower, so the zero count above comes
    // from the water. The corners reach 5.7 pixels, which leaves a point 12 below the centre dark.
    EXPECT_TRUE(Lit(viPixels, 128, 128));
    EXPECT_FALSE(Lit(viPixels, 128, 140));
}
