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
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjDeferred.h"
#include "veskGfx/veskObjEntry.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// One vertex of the arm: a corner code pair on the box's x and y, z at
// the box's top, bound wholly to one bone.
void ArmVertex(tltest::CObjPayloadBytes& p_rxOut, uint32_t p_iX, uint32_t p_iY, uint8_t p_iBone)
{
    const uint64_t iWord = uint64_t(p_iX) | uint64_t(p_iY) << 13 | uint64_t(8191u) << 26;
    for (int32_t b = 0; b < 5; ++b) {
        p_rxOut.U8(static_cast<uint8_t>(iWord >> (8 * b)));
    }
    p_rxOut.U8(0).U8(128).U8(128);
    p_rxOut.U8(p_iBone).U8(255).U8(255).U8(255).U8(255).U8(0).U8(0).U8(0);
}

// A bone of the file: its words, rest translation, identity rotation and
// child count.
void ArmBone(tltest::CObjPayloadBytes& p_rxOut, uint32_t p_iNumber, float p_fX, float p_fZ, uint32_t p_iChildren)
{
    p_rxOut.U32(p_iNumber).U32(0).F32(p_fX).F32(0.0f).F32(p_fZ).F32(1.0f).U32(0).U32(0);
    p_rxOut.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).U32(p_iChildren);
}

// A two-bone arm lying at z 2, half a unit wide: the shoulder bone at
// (-2, 0, 2) and the elbow bone 2 along its x axis. The upper arm's quad
// (x -2..0) is skinned to the shoulder, the forearm's (x 0..2) to the
// elbow; unlit and two-sided in a flat texture.
tltest::ObjBytes ArmFileBytes(const std::string& p_krTexture)
{
    tltest::CObjPayloadBytes xSkeleton;
    xSkeleton.Head(5, 0x1F, 0);
    ArmBone(xSkeleton, 0, -2.0f, 2.0f, 1);
    ArmBone(xSkeleton, 1, 2.0f, 0.0f, 0);
    tltest::CObjPayloadBytes xMesh;
    xMesh.Head(0x80000000u, 0x1F, 0).Matrix().U32(0x02).U32(0);
    xMesh.F32(-2.0f).F32(-0.5f).F32(0.0f).F32(2.0f).F32(0.5f).F32(2.0f).U32(1);
    for (uint32_t w = 0; w < 6; ++w) {
        xMesh.U32(0);
    }
    xMesh.U32(8).U32(4);
    const uint32_t kaiQuadX[2][2] = {{0, 4095}, {4096, 8191}};
    for (uint8_t iBone = 0; iBone < 2; ++iBone) {
        for (uint32_t iCorner = 0; iCorner < 4; ++iCorner) {
            ArmVertex(xMesh, kaiQuadX[iBone][iCorner & 1], (iCorner & 2) != 0 ? 8191u : 0u, iBone);
        }
    }
    for (const uint16_t iIndex : {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6}) {
        xMesh.U16(iIndex);
    }
    xMesh.U16(0);
    const tltest::ObjBytes viMaterials =
        tltest::CObjPayloadBytes().U32(1).U32(0x600).U32(0x0F).Str(p_krTexture).Bytes();
    const tltest::ObjBytes viBox =
        tltest::CObjPayloadBytes().F32(-2.0f).F32(-0.5f).F32(0.0f).F32(4.0f).F32(1.0f).F32(2.0f).Bytes();
    return tltest::ObjFileBytes(
        1, 0, "arm",
        {{"GOco", 1, xSkeleton.Bytes()}, {"GOco", 6, xMesh.Bytes()}, {"GOma", 2, viMaterials}, {"GObb", 1, viBox}});
}

// Two keys of rotation: the shoulder's track holds the identity twice,
// its child track drives the elbow, straight at key 0 and at key 1 turned
// 90 degrees about z so that the forearm's +x goes to +y.
tltest::ObjBytes ElbowAnimFileBytes()
{
    const float fHalf = std::sqrt(0.5f);
    tltest::CObjPayloadBytes xAnim;
    xAnim.Head(0x40000005u).U32(0);
    xAnim.U8(0).U8(2).U8(1);
    for (int32_t k = 0; k < 2; ++k) {
        xAnim.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    }
    xAnim.U8(1).U8(2).U8(0);
    xAnim.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    xAnim.F32(0.0f).F32(0.0f).F32(-fHalf).F32(fHalf);
    return tltest::ObjFileBytes(2, 2, "bend", {{"GOco", 2, xAnim.Bytes()}});
}

// One bill cloud of one particle at (1, 0.5, 2) in the flat texture:
// brightness 230, no jitter, no sway, centred on its particle.
tltest::ObjBytes PuffFileBytes(float p_fQuad)
{
    tltest::CObjPayloadBytes xBill;
    xBill.Head(1, 0x1F, 0).Matrix().U32(0).U32(0).U32(230u << 16).F32(p_fQuad);
    xBill.U8(0).U16(0x7F7F).U8(1).F32(0.0f).U8(0).U8(0);
    xBill.F32(1.0f).F32(0.5f).F32(2.0f).F32(2.0f).F32(1.5f).F32(3.0f).U32(1);
    for (int32_t b = 0; b < 5; ++b) {
        xBill.U8(0);
    }
    const tltest::ObjBytes viMaterials = tltest::CObjPayloadBytes().U32(1).U32(0x600).U32(0).Str("Flat.tga").Bytes();
    const tltest::ObjBytes viBox =
        tltest::CObjPayloadBytes().F32(1.0f).F32(0.5f).F32(2.0f).F32(1.0f).F32(1.0f).F32(1.0f).Bytes();
    return tltest::ObjFileBytes(1, 0, "puff",
                                {{"GOco", 5, xBill.Bytes()}, {"GOma", 2, viMaterials}, {"GObb", 1, viBox}});
}

// A pinned cloth square of side 2 at z 0, centred on the origin, facing +z,
// in a lit material with back faces culled.
tltest::ObjBytes BannerFileBytes()
{
    tltest::CObjPayloadBytes xCloth;
    xCloth.Head(9, 0x1F, 0).Matrix().U32(0);
    xCloth.F32(-1.0f).F32(-1.0f).F32(0.0f).F32(1.0f).F32(1.0f).F32(1.0f).U32(1);
    for (uint32_t w = 0; w < 6; ++w) {
        xCloth.U32(0);
    }
    xCloth.U32(4).U32(2).U32(0);
    for (uint32_t iCorner = 0; iCorner < 4; ++iCorner) {
        const uint64_t iWord = uint64_t((iCorner & 1) != 0 ? 8191u : 0u) | uint64_t((iCorner & 2) != 0 ? 8191u : 0u)
                                                                               << 13;
        for (int32_t b = 0; b < 5; ++b) {
            xCloth.U8(static_cast<uint8_t>(iWord >> (8 * b)));
        }
        xCloth.U8(1).U8(128).U8(128);
    }
    for (const uint16_t iIndex : {0, 1, 3, 0, 3, 2}) {
        xCloth.U16(iIndex);
    }
    xCloth.U16(0);
    const tltest::ObjBytes viMaterials = tltest::CObjPayloadBytes().U32(1).U32(0).U32(0x0F).Str("Flat.tga").Bytes();
    const tltest::ObjBytes viBox =
        tltest::CObjPayloadBytes().F32(-1.0f).F32(-1.0f).F32(0.0f).F32(2.0f).F32(2.0f).F32(1.0f).Bytes();
    return tltest::ObjFileBytes(1, 0, "banner",
                                {{"GOco", 6, xCloth.Bytes()}, {"GOma", 2, viMaterials}, {"GObb", 1, viBox}});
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

    // One frame looking at the origin from 10 units above it (or below it,
    // p_fEyeZ -10).
    template <class TDraw>
    std::vector<uint32_t> Render(TDraw p_xDraw, float p_fEyeZ = 10.0f)
    {
        CCameraParams xCamera;
        xCamera.SetLookAt(Vec3(0, 0, p_fEyeZ), Vec3(0, 0, 0), Vec3(0, 1, 0));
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

    void CheckArmPictures(bool p_bOnDevice);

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

namespace {

// First and last row of the column whose green channel is lit; -1 for none.
std::array<int32_t, 2> ObjPicColumnSpan(const std::vector<uint32_t>& p_krviPixels, int32_t p_iColumn)
{
    std::array<int32_t, 2> aiSpan = {-1, -1};
    for (int32_t y = 0; y < kiObjPicSize; ++y) {
        if (((p_krviPixels[size_t(y * kiObjPicSize + p_iColumn)] >> 8) & 0xFFu) > 0x20u) {
            aiSpan[0] = aiSpan[0] < 0 ? y : aiSpan[0];
            aiSpan[1] = y;
        }
    }
    return aiSpan;
}

}  // namespace

// The two-bone arm drawn through RenderComponent with the renderer's own
// bone walk, skinned here or on the device, at key 0 and key 1, and once
// more at key 1 through the deferred records; the checks are the same for
// both ways of skinning.
void ObjRendererWinTest::CheckArmPictures(bool p_bOnDevice)
{
    const std::filesystem::path xDir = m_xRig.Config().Dir().Path();
    ASSERT_TRUE(vesktest::WriteBytes((xDir / "arm.god").string(), ArmFileBytes("Flat.tga")));
    ASSERT_TRUE(vesktest::WriteBytes((xDir / "bend.goa").string(), ElbowAnimFileBytes()));
    const int32_t iArm = m_xObjs.LoadObject("arm", "arm.god");
    const int32_t iBend = m_xObjs.RegisterAnim("bend", "bend.goa");
    // Windows names a macro after the registry's entry accessor; the entry
    // is read from bank 0's table instead.
    ASSERT_EQ(iArm, 1);
    const CGeneralObject* pkArm = m_xObjs.GetBank(0)->m_xObjects.At<CGeneralObject>(iArm);
    const SAnimEntry* pkBend = m_xObjs.GetAnim(iBend);
    ASSERT_EQ(pkArm->NumComponents(), 2);
    ASSERT_NE(pkBend, nullptr);
    ASSERT_EQ(pkBend->m_xComponents.m_iCount, 1);
    // The binding, in the arena as loaded ones are: the skeleton (component
    // 0) runs the animation's two keys, the mesh has no track.
    CObjArena& rxArena = m_xObjs.Arena();
    auto* pxBinding = reinterpret_cast<CGFXAnimBinding*>(rxArena.Alloc(sizeof(CGFXAnimBinding)));
    ASSERT_NE(pxBinding, nullptr);
    pxBinding->m_xOwner.SetNone();
    ASSERT_TRUE(rxArena.AllocArray(pxBinding->m_xTracks, 2, int32_t(sizeof(STrackRef))));
    STrackRef* pxTrack = pxBinding->m_xTracks.At<STrackRef>(0);
    pxTrack->m_xAnim.Set(SelfRelPtr::GetItem4(pkBend->m_xComponents, 0)->Get());
    pxTrack->m_iFrames = 2;
    pxBinding->m_xTracks.At<STrackRef>(1)->m_xAnim.SetNone();
    pxBinding->m_xTracks.At<STrackRef>(1)->m_iFrames = 0;
    SObjAnimState xState;
    xState.m_pkBinding = pxBinding;
    m_xDsm.m_bDynamicMeshShader = p_bOnDevice;
    const float kafWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const auto xDrawArm = [&](int32_t p_iTime) {
        m_xRenderer.SetRenderMode(0);
        m_xRenderer.RenderComponent(*pkArm, &xState, p_iTime, kafWorld, -1.0f, nullptr, 1.0f, false, false, false,
                                    nullptr, false, false, 0, 0);
    };
    // Each frame is one pass of the display-state manager, which draws the
    // device-skinned instances at its end.
    std::vector<CDrawRecordCounts> vxCounts;
    const auto xFrame = [&](auto p_xDraw) {
        return Render([&] {
            m_xDsm.BeginPass(1, "RenderPass 0");
            p_xDraw();
            m_xDsm.EndPass();
            vxCounts.push_back(m_xDsm.GetCounts());
        });
    };
    const std::vector<uint32_t> viStraight = xFrame([&] { xDrawArm(0); });
    // Time 3 of two keys is key 1.
    const std::vector<uint32_t> viBent = xFrame([&] { xDrawArm(3); });
    const std::vector<uint32_t> viDeferred = xFrame([&] {
        m_xRenderer.BeginDeferredStreams();
        xDrawArm(3);
        EXPECT_EQ(m_xRenderer.NumDeferred(), 1);
        m_xRenderer.FlushDeferredStreams();
    });
    for (const std::vector<uint32_t>* pkPicture : {&viStraight, &viBent, &viDeferred}) {
        ASSERT_EQ(pkPicture->size(), static_cast<size_t>(kiObjPicSize * kiObjPicSize));
    }
    // On the device one skinned draw a frame and never the instance's
    // buffer as a rigid mesh; here none.
    ASSERT_EQ(vxCounts.size(), 3u);
    for (size_t i = 0; i < vxCounts.size(); ++i) {
        EXPECT_EQ(vxCounts[i].m_iSkinned, p_bOnDevice ? int32_t(i) + 1 : 0) << "frame " << i;
        EXPECT_EQ(vxCounts[i].m_iStatic, 0) << "frame " << i;
    }
    const auto xAt = [&](float p_fX, float p_fY) { return m_pxDevice->ProjectPoint(Vec3(p_fX, p_fY, 2.0f)); };
    const auto xRowSpan = [&](const std::vector<uint32_t>& p_krviPicture, float p_fY) {
        return ObjPicSpan(p_krviPicture, int32_t(xAt(0.0f, p_fY).y));
    };
    // Straight: the arm's row below the elbow's axis runs from shoulder
    // to hand.
    const std::array<int32_t, 2> aiStraight = xRowSpan(viStraight, -0.25f);
    EXPECT_NEAR(aiStraight[0], std::min(xAt(-2, 0).x, xAt(2, 0).x), 1.0);
    EXPECT_NEAR(aiStraight[1], std::max(xAt(-2, 0).x, xAt(2, 0).x), 1.0);
    // Bent: that row ends at the elbow, and the forearm stands along +y,
    // x -0.5..0.5, up to y 2.
    const std::array<int32_t, 2> aiUpper = xRowSpan(viBent, -0.25f);
    EXPECT_NEAR(aiUpper[0], std::min(xAt(-2, 0).x, xAt(0, 0).x), 1.0);
    EXPECT_NEAR(aiUpper[1], std::max(xAt(-2, 0).x, xAt(0, 0).x), 1.0);
    const std::array<int32_t, 2> aiForearm = xRowSpan(viBent, 1.25f);
    EXPECT_NEAR(aiForearm[0], std::min(xAt(-0.5f, 0).x, xAt(0.5f, 0).x), 1.0);
    EXPECT_NEAR(aiForearm[1], std::max(xAt(-0.5f, 0).x, xAt(0.5f, 0).x), 1.0);
    const std::array<int32_t, 2> aiColumn = ObjPicColumnSpan(viBent, int32_t(xAt(0.25f, 0).x));
    EXPECT_NEAR(aiColumn[0], std::min(xAt(0, 0).y, xAt(0, 2).y), 1.0);
    EXPECT_NEAR(aiColumn[1], std::max(xAt(0, 0).y, xAt(0, 2).y), 1.0);
    // The colour where the forearm is, black where it was.
    const auto xMean = [&](const std::vector<uint32_t>& p_krviPicture, float p_fX, float p_fY) {
        const Vec3 v = xAt(p_fX, p_fY);
        return vesktest::MeanRgb8x8(p_krviPicture, kiObjPicSize, int32_t(v.x) - 4, int32_t(v.y) - 4);
    };
    const std::array<int32_t, 3> aiTurned = xMean(viBent, 0.0f, 1.25f);
    EXPECT_NEAR(aiTurned[0], 0x55, 2);
    EXPECT_NEAR(aiTurned[1], 0xAA, 2);
    EXPECT_NEAR(aiTurned[2], 0x22, 2);
    EXPECT_EQ(xMean(viBent, 1.5f, 0.0f)[1], 0);
    EXPECT_NEAR(xMean(viStraight, 1.5f, 0.0f)[1], 0xAA, 2);
    EXPECT_EQ(xMean(viStraight, 0.0f, 1.25f)[1], 0);
    // From the skeleton buffer, the same picture.
    for (int32_t y = 0; y < kiObjPicSize; y += 8) {
        for (int32_t x = 0; x < kiObjPicSize; x += 8) {
            const std::array<int32_t, 3> aiOnce = vesktest::MeanRgb8x8(viBent, kiObjPicSize, x, y);
            const std::array<int32_t, 3> aiLater = vesktest::MeanRgb8x8(viDeferred, kiObjPicSize, x, y);
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(aiOnce[size_t(c)], aiLater[size_t(c)], 2) << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST_F(ObjRendererWinTest, ATwoBoneArmShowsItsForearmTurnedByTheElbowKeyAtOnceAndDeferred)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    CheckArmPictures(false);
}

// The product's default: skinned by the device's vertex shader from the
// skeleton buffer, with no light renderer in the rig.
TEST_F(ObjRendererWinTest, ATwoBoneArmSkinnedOnTheDeviceShowsTheSamePictures)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    CheckArmPictures(true);
}

// With "VSBillboards" off the cloud is written in screen space: the quad
// sits on the projected particle, as large as its size at that depth.
TEST_F(ObjRendererWinTest, AScreenSpaceBillCloudIsDrawnAtItsProjectedParticle)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    const float fQuad = 1.0f;
    const std::filesystem::path xDir = m_xRig.Config().Dir().Path();
    ASSERT_TRUE(vesktest::WriteBytes((xDir / "puff.god").string(), PuffFileBytes(fQuad)));
    const int32_t iPuff = m_xObjs.LoadObject("puff", "puff.god");
    ASSERT_GE(iPuff, 0);
    const CRenderSwitches xSwitches = RenderSwitches();
    RenderSwitches().m_bBillCloudShader = false;
    const float kafWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<uint32_t> viPixels = Render([&] {
        m_xRenderer.SetRenderMode(0);
        m_xRenderer.RenderObject(iPuff, kafWorld, -1.0f, nullptr, 1.0f, false, false, false, nullptr, false, false, 0,
                                 0);
    });
    RenderSwitches() = xSwitches;
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiObjPicSize * kiObjPicSize));
    int32_t iTop = -1, iBottom = -1, iLeft = kiObjPicSize, iRight = -1;
    for (int32_t y = 0; y < kiObjPicSize; ++y) {
        for (int32_t x = 0; x < kiObjPicSize; ++x) {
            if (((viPixels[size_t(y * kiObjPicSize + x)] >> 8) & 0xFFu) > 0x20u) {
                iTop = iTop < 0 ? y : iTop;
                iBottom = y;
                iLeft = std::min(iLeft, x);
                iRight = std::max(iRight, x);
            }
        }
    }
    ASSERT_GE(iRight, 0) << "nothing drawn";
    const Vec3 vAt = m_pxDevice->ProjectPoint(Vec3(1.0f, 0.5f, 2.0f));
    EXPECT_NEAR((iLeft + iRight + 1) / 2.0, vAt.x, 2.0);
    EXPECT_NEAR((iTop + iBottom + 1) / 2.0, vAt.y, 2.0);
    // Turned by a quarter of a right angle, the centred quad spans the
    // larger half extent (the height's) times 0.7071 each way.
    const float* m = m_pxDevice->GetCameraView().GetScreenMatrix().m;
    const float fW = 1.0f * m[3] + 0.5f * m[7] + 2.0f * m[11] + m[15];
    const double fSide = 2.0 * fQuad / fW * (kiObjPicSize / 6.0) * 0.70710677;
    EXPECT_NEAR(iRight + 1 - iLeft, fSide, 2.0);
    EXPECT_NEAR(iBottom + 1 - iTop, fSide, 2.0);
    // White light on the flat texture: its hue, one factor on every channel.
    const std::array<int32_t, 3> aiMean =
        vesktest::MeanRgb8x8(viPixels, kiObjPicSize, int32_t(vAt.x) - 4, int32_t(vAt.y) - 4);
    const double fScale = aiMean[1] / double(0xAA);
    EXPECT_GT(fScale, 0.5);
    EXPECT_NEAR(aiMean[0], 0x55 * fScale, 2.0);
    EXPECT_NEAR(aiMean[2], 0x22 * fScale, 2.0);
}

// Back faces culled: the cloth shows from above by its front faces and
// from below by its mirrored back faces, alike.
TEST_F(ObjRendererWinTest, ATwoSidedClothShowsFromTheFrontAndFromBehind)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    const std::filesystem::path xDir = m_xRig.Config().Dir().Path();
    ASSERT_TRUE(vesktest::WriteBytes((xDir / "banner.god").string(), BannerFileBytes()));
    const int32_t iBanner = m_xObjs.LoadObject("banner", "banner.god");
    ASSERT_GE(iBanner, 0);
    const float kafWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    CGfxInstance xInstance;
    const auto xDraw = [&] {
        m_xRenderer.SetRenderMode(0);
        m_xRenderer.RenderObject(iBanner, kafWorld, -1.0f, &xInstance, 1.0f, false, false, false, nullptr, false, false,
                                 0, 0);
    };
    std::array<std::array<int32_t, 3>, 2> aaiMeans = {};
    for (int32_t iSide = 0; iSide < 2; ++iSide) {
        const float fEyeZ = iSide == 0 ? 10.0f : -10.0f;
        const std::vector<uint32_t> viPixels = Render(xDraw, fEyeZ);
        ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiObjPicSize * kiObjPicSize)) << iSide;
        const Vec3 vCentre = m_pxDevice->ProjectPoint(Vec3(0.0f, 0.0f, 0.0f));
        const Vec3 vCorner = m_pxDevice->ProjectPoint(Vec3(1.0f, 1.0f, 0.0f));
        const std::array<int32_t, 2> aiRow = ObjPicSpan(viPixels, int32_t(vCentre.y));
        EXPECT_NEAR(aiRow[1] + 1 - aiRow[0], 2.0 * std::fabs(vCorner.x - vCentre.x), 2.0) << iSide;
        aaiMeans[size_t(iSide)] =
            vesktest::MeanRgb8x8(viPixels, kiObjPicSize, int32_t(vCentre.x) - 4, int32_t(vCentre.y) - 4);
        EXPECT_GT(aaiMeans[size_t(iSide)][1], 0x40) << iSide;
    }
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(aaiMeans[0][size_t(c)], aaiMeans[1][size_t(c)], 4) << "channel " << c;
    }
}
