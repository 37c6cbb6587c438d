// Packed sub-meshes streamed into render-manager streams and drawn on a real
// device, and the render manager's frame start.
#include "../MeshStreamFixtures.h"
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "VeskTextureFixtures.h"
#include "veskCore/veskBoneStats.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskGfxObjRenderer.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskDisplayStateMgr.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/objrender/veskSkinnedMeshStream.h"
#include "veskGfx/objrender/veskSubMeshStream.h"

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

// Builds small packed sub-meshes by hand, draws them on a real Direct3D 9 device and judges the
// pixels read back from an offscreen target. The fixture registers and starts the modules once per
// test, and its Render wraps one frame around a callback that fills streams or queues draws. The
// cube's picture is measured against projected corner points, while the skinned strip is drawn
// twice, once per way of skinning, and the two pictures are compared with each other. Without a
// device the fixture's tests skip, while the bone counter test needs none.
constexpr int32_t kiMeshPicSize = 256;
// The three colour channels differ, so swapped channels would fail the colour checks, and green
// (0x78) lies well above the 0x20 that MeshPicSpan counts as lit.
constexpr uint32_t kiMeshPicColour = 0xFF3C78B4u;

// A cube of box codes 0 and 8191 on every axis: four records per face,
// every face of its own 9-bit normal, two triangles per face.
meshfix::CSubMeshFixture MeshPicCube()
{
    // Corner bits (x, y, z) of each face's four records.
    const uint8_t kaiFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    // Each record is 8 bytes: five of packed position, one with the low bits of the normal index,
    // and two constant bytes. The corners of a face are listed around its edge, not in reading
    // order, so that the fan 0,1,2, 0,2,3 covers the whole quad. The winding is not the same seen
    // from outside on each face, which works because the material is two-sided.
    std::vector<uint8_t> vcRecords;
    std::vector<uint16_t> viIndices;
    for (int32_t f = 0; f < 6; ++f) {
        for (int32_t k = 0; k < 4; ++k) {
            const uint32_t iCorner = kaiFaces[f][k];
            uint64_t iWord = 0;
            for (int32_t c = 0; c < 3; ++c) {
                // Bit c of the corner number picks the low or high end of axis c, and each axis
                // takes 13 bits. Corner 5 (binary 101) gives x 8191, y 0 and z 8191, that is 8191
                // | 8191 << 26. The three codes fill bits 0 to 38, which leaves bit 39 of the five
                // bytes for the normal.
                iWord |= uint64_t((iCorner >> c) & 1u ? 8191u : 0u) << (13 * c);
            }
            iWord |= uint64_t(f & 1) << 39;  // normal index bit 8
            for (int32_t b = 0; b < 5; ++b) {
                vcRecords.push_back(static_cast<uint8_t>(iWord >> (8 * b)));
            }
            // Together with bit 39 this gives six different normal indices: 0, 296, 80, 376, 160
            // and 456. The largest low part, 40 * 5 = 200, still fits in the byte.
            vcRecords.insert(vcRecords.end(), {static_cast<uint8_t>(40 * f), 128, 128});
        }
        for (const uint16_t iCorner : {0, 1, 2, 0, 2, 3}) {
            viIndices.push_back(static_cast<uint16_t>(4 * f + iCorner));
        }
    }
    return meshfix::CSubMeshFixture(std::move(vcRecords), std::move(viIndices), {}, 24);
}

// A strip of two quads in the plane z = 0, x -2..2, y -1..1: the left
// column follows bone 0, the right one bone 1, the middle both by half.
meshfix::CSubMeshFixture MeshPicSkinnedStrip()
{
    std::vector<uint8_t> vcRecords;
    for (int32_t i = 0; i < 6; ++i) {
        // i / 2 is the column and i % 2 the row, so vertices 0 and 1 are the left edge, 2 and 3
        // the middle and 4 and 5 the right. Code 4096 is as near to the middle of 0..8191 as an
        // integer gets. The z code stays 0, and the test's box is flat in z anyway.
        const uint32_t iX = i / 2 == 0 ? 0u : (i / 2 == 1 ? 4096u : 8191u);
        const uint64_t iWord = uint64_t(iX) | (uint64_t(i % 2 != 0 ? 8191u : 0u) << 13);
        uint8_t acRecord[16] = {};
        for (int32_t b = 0; b < 5; ++b) {
            acRecord[b] = static_cast<uint8_t>(iWord >> (8 * b));
        }
        acRecord[6] = acRecord[7] = 128;
        const uint8_t kaiBones[3][4] = {{0, 255, 255, 255}, {0, 1, 255, 255}, {1, 255, 255, 255}};
        // The weights of a vertex add up to 255, hence 128 and 127 for the shared column. Slots
        // holding bone 255 have weight 0.
        const uint8_t kaiWeights[3][4] = {{255, 0, 0, 0}, {128, 127, 0, 0}, {255, 0, 0, 0}};
        std::memcpy(acRecord + 8, kaiBones[i / 2], 4);
        std::memcpy(acRecord + 12, kaiWeights[i / 2], 4);
        vcRecords.insert(vcRecords.end(), acRecord, acRecord + 16);
    }
    // The quads share vertices 2 and 3, so the middle column is blended once and the strip cannot
    // tear there.
    std::vector<uint16_t> viIndices = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    return meshfix::CSubMeshFixture(std::move(vcRecords), std::move(viIndices), {}, 6);
}

// Bone 0 stays; bone 1 turns 30 degrees about z and moves by (0.3, 0.4, 0).
std::vector<float> MeshPicPalette()
{
    const float fC = std::cos(0.5235988f), fS = std::sin(0.5235988f);
    // Matrices are stored for row vectors, with the translation in elements 12 to 14. The strip's
    // middle top point (0, 1, 0) stays put under bone 0 and goes to about (-0.2, 1.27, 0) under
    // bone 1, so an even blend puts it near (-0.1, 1.13, 0).
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, fC, fS, 0, 0, -fS, fC, 0, 0, 0, 0, 1, 0, 0.3f, 0.4f, 0, 1};
}

// The object renderer's saved bones: skeleton 1 holds the palette's two
// matrices as three float4 rows (its columns).
class CMeshPicObjects : public CGFXObjRendererBase
{
public:
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    void GetSkeleton(int32_t p_iSkeleton, int32_t& po_riCount, const float*& po_rpkMatrices) override
    {
        // Twelve floats make one bone, so the test's 24 floats report two. Another skeleton number
        // gets a count of 0 and a null pointer. The pointer leads straight into m_vfRows, which
        // must not grow while a caller still holds it.
        po_riCount = p_iSkeleton == 1 ? int32_t(m_vfRows.size() / 12) : 0;
        po_rpkMatrices = p_iSkeleton == 1 ? m_vfRows.data() : nullptr;
    }

    std::vector<float> m_vfRows;
};

class MeshStreamWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        // Leaves the modules unstarted and both material ids at -1; each test body checks the
        // device again and skips before touching them.
        if (m_pxDevice == nullptr) {
            return;
        }
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        ASSERT_TRUE(
            vesktest::WriteBytes((xTex / "Flat.tga").string(), vesktest::MakeTopLeftTga(16, 16, kiMeshPicColour)));
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        rxMgr.AddModule(&m_xMaterials, true);
        rxMgr.SetPassCount(1);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xRenderMgr, true);
        CDefaultModuleParam xParam(&rxMgr, 0);
        rxMgr.AddModuleToPass(0, &m_xObjects, true);
        rxMgr.AddModuleToPass(0, &m_xDsm, true);
        // The texture manager was started earlier with its own parameter, which names the folder.
        // These five share one parameter for pass 0 and are already registered when the first of
        // them starts.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMaterials), static_cast<CModule*>(&m_xMatRenderer),
                                  static_cast<CModule*>(&m_xRenderMgr), static_cast<CModule*>(&m_xObjects),
                                  static_cast<CModule*>(&m_xDsm)}) {
            pxModule->OnInit(&xParam);
        }
        // Unlit and two-sided.
        m_iMaterial = m_xMaterials.GetMaterial(YStr("Flat.tga"), 0x200 | 0x400, 0, true, 1);
        // The skinned shader's material.
        const int32_t iTexture = m_xTextures.LoadTexture("Flat.tga", kFK_A8R8G8B8, false, 1, 1);
        // A texture that failed to load leaves the id at -1, which the skinned test asserts
        // against, instead of passing a bad texture id on.
        m_iSkinMaterial = iTexture < 0 ? -1 : m_xMaterials.FindOrAddMaterial(iTexture, -1, 0x10000 | 0x400, 0);
    }

    void TearDown() override
    {
        // Runs here rather than in a destructor because m_xRig, declared after m_xDsm, is
        // destroyed before it.
        m_xDsm.FreeAll();
        if (m_pxDevice != nullptr) {
            m_pxDevice->ClearVertexShader();
            m_pxDevice->ClearPixelShader();
        }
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
        // A failed bind returns an empty picture, which the tests catch by asserting its size
        // before they index into it.
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderMgr.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        // Fog would blend the flat colour towards the fog colour and upset the exact colour
        // checks.
        pxD3D->SetRenderState(D3DRS_FOGENABLE, FALSE);
        p_xDraw();
        // The callback may only have filled a stream, so the pass is presented after it and still
        // inside the scene. The pixels are read once the scene has ended and the target is
        // unbound.
        m_xRenderMgr.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    CMeshPicObjects m_xObjects;
    CDisplayStateMgr m_xDsm;
    // Its module manager was given the addresses of the modules above. Being declared after them,
    // the rig is destroyed while they still exist.
    vesktest::CDeviceRig m_xRig{"vesk_meshpic_", kiMeshPicSize, kiMeshPicSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiMeshPicSize};
    int32_t m_iMaterial = -1;
    int32_t m_iSkinMaterial = -1;
};

// First and last column of the row whose green channel is lit; -1 for none.
std::array<int32_t, 2> MeshPicSpan(const std::vector<uint32_t>& p_krviPixels, int32_t p_iRow)
{
    std::array<int32_t, 2> aiSpan = {-1, -1};
    for (int32_t x = 0; x < kiMeshPicSize; ++x) {
        // Green is bits 8 to 15 of the pixel. Only the outermost lit columns are kept, so a gap
        // inside the span goes unnoticed. The row must lie within the picture, as the index is not
        // checked.
        if (((p_krviPixels[size_t(p_iRow * kiMeshPicSize + x)] >> 8) & 0xFFu) > 0x20u) {
            aiSpan[0] = aiSpan[0] < 0 ? x : aiSpan[0];
            aiSpan[1] = x;
        }
    }
    return aiSpan;
}

}  // namespace

TEST(RenderMgrFrameStart, ZeroesTheBoneCounters)
{
    // Non-zero values are planted first, so that the zeros found below can only come from
    // OnBeginFrame.
    BoneStats().m_iSkeletons = 3;
    BoneStats().m_iRotatedBones = 40;
    BoneStats().m_iIdentityBones = 7;
    CRenderMgr xRenderMgr;
    CUpdateContext xCtx;
    xRenderMgr.OnBeginFrame(xCtx);
    EXPECT_EQ(BoneStats().m_iSkeletons, 0u);
    EXPECT_EQ(BoneStats().m_iRotatedBones, 0u);
    EXPECT_EQ(BoneStats().m_iIdentityBones, 0u);
}

TEST_F(MeshStreamWinTest, AStaticCubeCoversItsProjectedSquare)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ASSERT_GE(m_iMaterial, 0);
    // The box (-1, -1, -1)..(1, 1, 1), turned a quarter about z, scaled by
    // 2 and moved by (1, 0, 0): its top face spans x -1..3, y -2..2 at z 2.
    meshfix::CSubMeshFixture xCube = MeshPicCube();
    const float afMin[3] = {-1, -1, -1}, afMax[3] = {1, 1, 1};
    // Row-vector layout: x goes to +2y, y to -2x, and the last row moves by (1, 0, 0). The corner
    // (1, 1, 1) lands on (-1, 2, 2) and (-1, -1, 1) on (3, -2, 2), the two points projected below.
    const float afWorld[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1};
    const float afUV[4] = {0, 0, 1, 1};
    const std::vector<uint32_t> viPixels = Render([&] {
        SSubMeshStreamArgs xArgs;
        xArgs.m_pkUVTransform = afUV;
        xArgs.m_pkSub = xCube.Sub();
        xArgs.m_pxWriter =
            m_xRenderMgr.GetObjectStream(kVF_PNUV1, D3DPrimitive::kiTriangleList, 24, 36, m_iMaterial, 0, 0);
        xArgs.m_pkBoxMin = afMin;
        xArgs.m_pkBoxMax = afMax;
        xArgs.m_pkWorld = afWorld;
        // A fatal assertion leaves just this lambda, so Render still ends the scene and unbinds
        // the target, and the pixel checks then run on what was drawn.
        ASSERT_NE(xArgs.m_pxWriter, nullptr);
        SelectSubMeshStream(0x02, false, false)(xArgs);
    });
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiMeshPicSize * kiMeshPicSize));
    // The camera's handedness decides which corner lands left or up.
    const Vec3 vA = m_pxDevice->ProjectPoint(Vec3(-1, 2, 2));
    const Vec3 vB = m_pxDevice->ProjectPoint(Vec3(3, -2, 2));
    const Vec3 vLo(std::min(vA.x, vB.x), std::min(vA.y, vB.y), 0.0f);
    const Vec3 vHi(std::max(vA.x, vB.x), std::max(vA.y, vB.y), 0.0f);
    // The top face is 4 units wide and 8 away from the eye, with a field of view of 1 radian over
    // 256 pixels: 4 * 256 / (2 * 8 * tan 0.5) = 117.15.
    EXPECT_NEAR(vHi.x - vLo.x, 117.1, 0.5);
    // Rows and columns through the middle of the square.
    const int32_t iMidX = int32_t((vLo.x + vHi.x) / 2), iMidY = int32_t((vLo.y + vHi.y) / 2);
    const std::array<int32_t, 2> aiRow = MeshPicSpan(viPixels, iMidY);
    EXPECT_NEAR(aiRow[0], vLo.x, 1.0);
    EXPECT_NEAR(aiRow[1], vHi.x, 1.0);
    // Swaps rows and columns so that MeshPicSpan, which reads along a row, can measure a column.
    // This relies on the picture being square.
    std::vector<uint32_t> viTurned(viPixels.size());
    for (int32_t y = 0; y < kiMeshPicSize; ++y) {
        for (int32_t x = 0; x < kiMeshPicSize; ++x) {
            viTurned[size_t(x * kiMeshPicSize + y)] = viPixels[size_t(y * kiMeshPicSize + x)];
        }
    }
    const std::array<int32_t, 2> aiColumn = MeshPicSpan(viTurned, iMidX);
    EXPECT_NEAR(aiColumn[0], vLo.y, 1.0);
    EXPECT_NEAR(aiColumn[1], vHi.y, 1.0);
    // Flat colour inside, black outside.
    const std::array<int32_t, 3> aiInside = vesktest::MeanRgb8x8(viPixels, kiMeshPicSize, iMidX - 4, iMidY - 4);
    EXPECT_NEAR(aiInside[0], 0x3C, 2);
    EXPECT_NEAR(aiInside[1], 0x78, 2);
    EXPECT_NEAR(aiInside[2], 0xB4, 2);
    EXPECT_EQ(vesktest::MeanRgb8x8(viPixels, kiMeshPicSize, 4, 4)[1], 0);
}

TEST_F(MeshStreamWinTest, SkinnedOnTheCpuOrOnTheDeviceGivesTheSamePicture)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ASSERT_GE(m_iMaterial, 0);
    ASSERT_GE(m_iSkinMaterial, 0);
    meshfix::CSubMeshFixture xStrip = MeshPicSkinnedStrip();
    const std::vector<float> vfPalette = MeshPicPalette();
    for (int32_t b = 0; b < 2; ++b) {
        for (int32_t c = 0; c < 3; ++c) {
            for (int32_t r = 0; r < 4; ++r) {
                // Takes column c of bone b and drops the constant fourth one. Bone 1's first row
                // becomes (cos, -sin, 0, 0.3), with the translation in the last place.
                m_xObjects.m_vfRows.push_back(vfPalette[size_t(16 * b + 4 * r + c)]);
            }
        }
    }
    const float afMin[3] = {-2, -1, 0}, afMax[3] = {2, 1, 0};
    const float afIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float afOffset[3] = {0, 0, 0};
    const float afUV[4] = {0, 0, 1, 1};
    SSkinnedMeshStreamArgs xArgs;
    xArgs.m_pkUVTransform = afUV;
    xArgs.m_pkSub = xStrip.Sub();
    xArgs.m_pkPalette = vfPalette.data();
    xArgs.m_pkBoxMin = afMin;
    xArgs.m_pkBoxMax = afMax;
    xArgs.m_pkMeshMatrix = afIdentity;
    xArgs.m_pkOffset = afOffset;
    xArgs.m_iNineBitNormals = 1;
    // One builder and one argument block serve both pictures; just the writer, the target buffer's
    // format and m_iDynamic differ. The second callback leaves m_iDynamic at 1, so the CPU picture
    // has to be taken first.
    const BuildSkinnedMeshStreamFn pfBuild = SelectSkinnedMeshStream(false, true, false);

    const std::vector<uint32_t> viCpu = Render([&] {
        xArgs.m_pxWriter =
            m_xRenderMgr.GetObjectStream(kVF_PNUV1, D3DPrimitive::kiTriangleList, 6, 12, m_iMaterial, 0, 0);
        ASSERT_NE(xArgs.m_pxWriter, nullptr);
        pfBuild(xArgs);
    });
    const std::vector<uint32_t> viDevice = Render([&] {
        CMeshInstanceDesc xDesc;
        xDesc.m_aiKey[0] = 0x1000;
        xDesc.m_iFormat = kVF_PNM4DUV2;
        const int32_t iIndex = m_xDsm.AddMeshInstance(xDesc);
        m_xDsm.TouchInstance(iIndex);
        CVStreamWriter xWriter;
        xWriter.SetAllocation(m_xDsm.GetInstanceBuffer(iIndex, 6, 12, m_iSkinMaterial));
        xArgs.m_pxWriter = &xWriter;
        xArgs.m_iDynamic = 1;
        pfBuild(xArgs);
        // The writer lets go of the instance's buffer before the draw that uses it is queued.
        xWriter.SetAllocation(nullptr);
        // No light renderer: full ambient, no lights.
        const float afAmbient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const int32_t aiNoLights[4] = {0, 0, 0, 0};
        m_pxDevice->SetVertexShaderConstantF(7, afAmbient, 1);
        m_pxDevice->SetVertexShaderConstantI(4, aiNoLights, 1);
        m_xDsm.BeginPass(1, "RenderPass 0");
        // Queued draws are carried out when the pass ends, so the shader constants have to be set
        // before EndPass.
        m_xDsm.QueueDraw(iIndex, nullptr, m_iSkinMaterial, 0, 0, 1, afOffset);
        m_xDsm.EndPass();
    });
    ASSERT_EQ(viCpu.size(), static_cast<size_t>(kiMeshPicSize * kiMeshPicSize));
    ASSERT_EQ(viDevice.size(), viCpu.size());
    // Shows that the second picture really came from a skinned draw; the first went through the
    // render manager and adds nothing here.
    EXPECT_EQ(m_xDsm.GetCounts().m_iSkinned, 1);
    // Counts windows with something in them, since two black pictures would also agree.
    int32_t iLit = 0;
    for (int32_t y = 0; y < kiMeshPicSize; y += 8) {
        for (int32_t x = 0; x < kiMeshPicSize; x += 8) {
            const std::array<int32_t, 3> aiCpu = vesktest::MeanRgb8x8(viCpu, kiMeshPicSize, x, y);
            const std::array<int32_t, 3> aiDevice = vesktest::MeanRgb8x8(viDevice, kiMeshPicSize, x, y);
            iLit += aiCpu[1] > 0 ? 1 : 0;
            for (int32_t c = 0; c < 3; ++c) {
                // Averaging over 64 pixels forgives a single edge pixel that differs, which moves
                // blue by 180 / 64 = 2.8; two of them in one window, 5.6, would fail.
                EXPECT_NEAR(aiCpu[size_t(c)], aiDevice[size_t(c)], 4) << x << "," << y << " channel " << c;
            }
        }
    }
    // The strip's 94 x 47 pixels touch some 80 windows.
    EXPECT_GT(iLit, 40);
}
