// The object renderer over the real render core: a loaded description
// drawn through the module, at once and replayed from the deferred records.
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "VeskTextureFixtures.h"
#include "testing/tlObjDescWriter.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskDisplayStateMgr.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/objects/win/veskObjRenderDeviceDX.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskGFXObjRenderer.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

constexpr int32_t kiObjPicSize = 256;
// Multiples of 17: the texture keeps them exactly at 4 bits a channel.
constexpr uint32_t kiObjPicColour = 0xFF55AA22u;

// One static mesh: the top face (z 2) of the box (-1, -1, 0)..(1, 1, 2) as
// two triangles, unlit and two-sided in a flat texture.
tltest::ObjBytes ObjPicFile()
{
    return tltest::ObjSlabFileBytes(1.0f, 2.0f, "Flat.tga");
}

class ObjRendererWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        if (m_pxDevice == nullptr) {
            return;
        }
        const std::filesystem::path xDir = m_xRig.Config().Dir().Path();
        ASSERT_TRUE(vesktest::WriteBytes((xDir / "Tex" / "Flat.tga").string(),
                                         vesktest::MakeTopLeftTga(16, 16, kiObjPicColour)));
        const tltest::ObjBytes viFile = ObjPicFile();
        std::ofstream((xDir / "slab.god"), std::ios::binary)
            .write(reinterpret_cast<const char*>(viFile.data()), static_cast<std::streamsize>(viFile.size()));
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        const std::string sFolder = (xDir / "Tex").string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        rxMgr.AddModule(&m_xMaterials, true);
        rxMgr.AddModule(&m_xObjs, true);
        rxMgr.SetPassCount(1);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xRenderMgr),
                                  static_cast<CModule*>(&m_xRenderer), static_cast<CModule*>(&m_xDsm)}) {
            rxMgr.AddModuleToPass(0, pxModule, true);
        }
        m_xRenderer.SetDevice(&m_xFace);
        CDefaultModuleParam xParam(&rxMgr, 0);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMaterials), static_cast<CModule*>(&m_xObjs),
                                  static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xRenderMgr),
                                  static_cast<CModule*>(&m_xDsm), static_cast<CModule*>(&m_xRenderer)}) {
            pxModule->OnInit(&xParam);
        }
        m_xRenderer.OnPostInit(&xParam);
        m_xObjs.SetBasePath(xDir.generic_string().c_str());
        m_iSlab = m_xObjs.LoadObject("slab", "slab.god");
    }

    void TearDown() override
    {
        m_xDsm.FreeAll();
        m_xTarget.Free();
    }

    // One frame looking down the z axis from 10 units above the origin.
    template <class TDraw>
    std::vector<uint32_t> Render(TDraw p_xDraw)
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(Vec3(0, 0, 10), Vec3(0, 0, 0), Vec3(0, 1, 0));
        xCamera.m_fFov = 1.0f;
        m_pxDevice->ApplyCamera(xCamera);
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderMgr.OnPreRender(xCtx, xRCtx);
        m_xRenderer.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        pxD3D->SetRenderState(D3DRS_FOGENABLE, FALSE);
        p_xDraw();
        m_xRenderMgr.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    void DrawSlab(const float p_afWorld[16])
    {
        m_xRenderer.SetRenderMode(0);
        m_xRenderer.RenderObject(m_iSlab, p_afWorld, -1.0f, nullptr, 1.0f, false, false, false, nullptr, false, false,
                                 0, 0);
    }

    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CGFXObjMgr m_xObjs;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CDisplayStateMgr m_xDsm;
    CObjRenderDeviceDX m_xFace;
    CGFXObjRenderer m_xRenderer;
    vesktest::CDeviceRig m_xRig{"vesk_objpic_", kiObjPicSize, kiObjPicSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiObjPicSize};
    int32_t m_iSlab = -1;
};

// First and last column of the row whose green channel is lit; -1 for none.
std::array<int32_t, 2> ObjPicSpan(const std::vector<uint32_t>& p_krviPixels, int32_t p_iRow)
{
    std::array<int32_t, 2> aiSpan = {-1, -1};
    for (int32_t x = 0; x < kiObjPicSize; ++x) {
        if (((p_krviPixels[size_t(p_iRow * kiObjPicSize + x)] >> 8) & 0xFFu) > 0x20u) {
            aiSpan[0] = aiSpan[0] < 0 ? x : aiSpan[0];
            aiSpan[1] = x;
        }
    }
    return aiSpan;
}

}  // namespace

TEST_F(ObjRendererWinTest, ADescriptionIsDrawnAtItsPixelsAtOnceAndFromTheDeferredRecords)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ASSERT_EQ(m_iSlab, 0);
    // Moved by (1, 0, 0): the face spans x 0..2, y -1..1 at z 2.
    const float afWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    const std::vector<uint32_t> viAtOnce = Render([&] { DrawSlab(afWorld); });
    const std::vector<uint32_t> viDeferred = Render([&] {
        m_xRenderer.BeginDeferredStreams();
        DrawSlab(afWorld);
        m_xRenderer.FlushDeferredStreams();
    });
    ASSERT_EQ(viAtOnce.size(), static_cast<size_t>(kiObjPicSize * kiObjPicSize));
    ASSERT_EQ(viDeferred.size(), viAtOnce.size());
    const Vec3 vA = m_pxDevice->ProjectPoint(Vec3(0, -1, 2));
    const Vec3 vB = m_pxDevice->ProjectPoint(Vec3(2, 1, 2));
    const Vec3 vLo(std::min(vA.x, vB.x), std::min(vA.y, vB.y), 0.0f);
    const Vec3 vHi(std::max(vA.x, vB.x), std::max(vA.y, vB.y), 0.0f);
    const int32_t iMidX = int32_t((vLo.x + vHi.x) / 2), iMidY = int32_t((vLo.y + vHi.y) / 2);
    const std::array<int32_t, 2> aiRow = ObjPicSpan(viAtOnce, iMidY);
    EXPECT_NEAR(aiRow[0], vLo.x, 1.0);
    EXPECT_NEAR(aiRow[1], vHi.x, 1.0);
    const std::array<int32_t, 3> aiInside = vesktest::MeanRgb8x8(viAtOnce, kiObjPicSize, iMidX - 4, iMidY - 4);
    EXPECT_NEAR(aiInside[0], 0x55, 2);
    EXPECT_NEAR(aiInside[1], 0xAA, 2);
    EXPECT_NEAR(aiInside[2], 0x22, 2);
    EXPECT_EQ(vesktest::MeanRgb8x8(viAtOnce, kiObjPicSize, 4, 4)[1], 0);
    for (int32_t y = 0; y < kiObjPicSize; y += 8) {
        for (int32_t x = 0; x < kiObjPicSize; x += 8) {
            const std::array<int32_t, 3> aiOnce = vesktest::MeanRgb8x8(viAtOnce, kiObjPicSize, x, y);
            const std::array<int32_t, 3> aiLater = vesktest::MeanRgb8x8(viDeferred, kiObjPicSize, x, y);
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(aiOnce[size_t(c)], aiLater[size_t(c)], 2) << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST_F(ObjRendererWinTest, AStaticInstanceAfterSixStillFramesGivesTheStreamedPicture)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ASSERT_EQ(m_iSlab, 0);
    const float afWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<uint32_t> viStreamed = Render([&] { DrawSlab(afWorld); });
    const CRenderSwitches xSwitches = RenderSwitches();
    RenderSwitches().m_iRenderMesh = 2;
    // With the dynamic mesh shader an instance gets its buffer at once.
    m_xDsm.m_bDynamicMeshShader = false;
    std::vector<uint32_t> viCached;
    // The table hands out its slots from the top; the slab is the only one.
    const auto xBuffered = [&] {
        for (int32_t i = 0; i < 256; ++i) {
            if (m_xDsm.HasInstanceBuffer(i)) {
                return true;
            }
        }
        return false;
    };
    bool bEarly = false;
    for (int32_t iFrame = 0; iFrame < 7; ++iFrame) {
        viCached = Render([&] {
            m_xDsm.BeginPass(1, "RenderPass 0");
            m_xRenderer.SetRenderMode(0);
            m_xRenderer.RenderObject(m_iSlab, afWorld, -1.0f, nullptr, 1.0f, false, false, false, this, true, false, 0,
                                     0);
            m_xDsm.EndPass();
        });
        CUpdateContext xCtx;
        m_xDsm.OnEndFrame(xCtx);
        bEarly = bEarly || (iFrame < 5 && xBuffered());
    }
    RenderSwitches() = xSwitches;
    // Streamed while it is new; the last frame drew the instance's own
    // buffer.
    EXPECT_FALSE(bEarly);
    EXPECT_TRUE(xBuffered());
    ASSERT_EQ(viCached.size(), viStreamed.size());
    EXPECT_GT(vesktest::MeanRgb8x8(viStreamed, kiObjPicSize, kiObjPicSize / 2, kiObjPicSize / 2)[1], 0x80);
    for (int32_t y = 0; y < kiObjPicSize; y += 8) {
        for (int32_t x = 0; x < kiObjPicSize; x += 8) {
            const std::array<int32_t, 3> aiStreamed = vesktest::MeanRgb8x8(viStreamed, kiObjPicSize, x, y);
            const std::array<int32_t, 3> aiCached = vesktest::MeanRgb8x8(viCached, kiObjPicSize, x, y);
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(aiStreamed[size_t(c)], aiCached[size_t(c)], 1) << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST_F(ObjRendererWinTest, TranslucentSortedQuadsBlendFarThenNearInEitherDrawOrder)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    // Two blended quads (format flag 0x04, material flag 0x02) of alpha
    // 0x88: red 3 units above blue, both over the picture's centre.
    const std::filesystem::path xDir = m_xRig.Config().Dir().Path();
    struct SGlass
    {
        const char* m_pkName;
        uint32_t m_iColour;
    };
    int32_t aiIds[2] = {-1, -1};
    const SGlass kaxGlass[2] = {{"Red", 0x88FF0000u}, {"Blue", 0x880000FFu}};
    for (int32_t i = 0; i < 2; ++i) {
        const std::string sName = kaxGlass[i].m_pkName;
        ASSERT_TRUE(vesktest::WriteBytes((xDir / "Tex" / (sName + ".tga")).string(),
                                         vesktest::MakeTopLeftTga(16, 16, kaxGlass[i].m_iColour)));
        const tltest::ObjBytes viFile = tltest::ObjSlabFileBytes(1.0f, 2.0f, sName + ".tga", 0x06, 0x602);
        std::ofstream((xDir / (sName + ".god")), std::ios::binary)
            .write(reinterpret_cast<const char*>(viFile.data()), static_cast<std::streamsize>(viFile.size()));
        aiIds[i] = m_xObjs.LoadObject(sName.c_str(), (sName + ".god").c_str());
        ASSERT_GE(aiIds[i], 0) << sName;
    }
    const float kafNear[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1};
    const float kafFar[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const auto xDrawBoth = [&](bool p_bNearFirst) {
        m_xRenderer.SetRenderMode(0);
        for (int32_t k = 0; k < 2; ++k) {
            const bool bNear = (k == 0) == p_bNearFirst;
            m_xRenderer.RenderObject(aiIds[bNear ? 0 : 1], bNear ? kafNear : kafFar, -1.0f, nullptr, 1.0f, false, false,
                                     false, nullptr, false, false, 0, 0);
        }
        // The sorted list is drawn farthest first.
        m_xRenderMgr.Flush(false);
    };
    const std::vector<uint32_t> viNearFirst = Render([&] { xDrawBoth(true); });
    const std::vector<uint32_t> viFarFirst = Render([&] { xDrawBoth(false); });
    ASSERT_EQ(viNearFirst.size(), static_cast<size_t>(kiObjPicSize * kiObjPicSize));
    ASSERT_EQ(viFarFirst.size(), viNearFirst.size());
    // Blue over black, then red over that: a, 0, (1 - a) a with a = 136/255.
    const double fAlpha = 136.0 / 255.0;
    const std::array<double, 3> afWanted = {255.0 * fAlpha, 0.0, 255.0 * (1.0 - fAlpha) * fAlpha};
    for (const std::vector<uint32_t>* pkPicture : {&viNearFirst, &viFarFirst}) {
        const std::array<int32_t, 3> aiCentre =
            vesktest::MeanRgb8x8(*pkPicture, kiObjPicSize, kiObjPicSize / 2 - 4, kiObjPicSize / 2 - 4);
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(aiCentre[size_t(c)], afWanted[size_t(c)], 4.0) << "channel " << c;
        }
    }
    for (int32_t y = 0; y < kiObjPicSize; y += 8) {
        for (int32_t x = 0; x < kiObjPicSize; x += 8) {
            const std::array<int32_t, 3> aiA = vesktest::MeanRgb8x8(viNearFirst, kiObjPicSize, x, y);
            const std::array<int32_t, 3> aiB = vesktest::MeanRgb8x8(viFarFirst, kiObjPicSize, x, y);
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(aiA[size_t(c)], aiB[size_t(c)], 4) << x << "," << y << " channel " << c;
            }
        }
    }
}
