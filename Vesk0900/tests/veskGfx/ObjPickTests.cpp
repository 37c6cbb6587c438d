/*
 * Small meshes are written as file bytes, loaded, and then picked with a ray or a screen
 * rectangle. PickMeshPayload packs the vertices, PickFile adds the chunks a whole object needs,
 * and the fixture's Load, AimAt and Pick drive CGFXObjRenderer against a recording device that
 * supplies the eye, the ray and the projection. Most cases compare a single hit or miss; others
 * call the decoding and skinning functions directly to check the positions behind it. A mesh has
 * to be loaded before Pick or Entry is used, and the ray stays as last aimed until AimAt changes
 * it.
 */
#include "ObjDescTestSupport.h"
#include "ObjRendererSupport.h"
#include "veskGfx/objects/veskObjPick.h"
#include "veskGfx/objects/veskObjRenderPass.h"

#include "testing/tlObjDescWriter.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Vesk;
using objrtest::CRecordingObjDevice;

namespace {

// Translation sits in elements 12 to 14, which is where the tests write an object's position.
constexpr float kafPickTestIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Codes c decode to c / 1000 - 4.096 on every axis.
constexpr float kfPickLo = -4.096f;
// The 8191 steps between the two limits are 0.001 wide, so the coordinates used here survive the
// packing to within rounding.
constexpr float kfPickHi = 4.095f;

// Bones and weights reach the payload for skinned meshes alone. Weights count in 255ths, so 255 is
// a full weight, and an unused slot keeps bone 0xFF with weight 0.
struct SPickVertex
{
    float m_afPos[3];
    uint8_t m_aiBones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t m_aiWeights[4] = {};
};

// Maps 0.0 to 4096 and 2.0 to 6096. The value must lie between the two limits: there is no
// clamping, and a code above 8191 or below 0 would spill into the bits of the next axis once
// packed.
uint64_t PickCode(float p_fValue)
{
    return uint64_t(std::lround((p_fValue - kfPickLo) / (kfPickHi - kfPickLo) * 8191.0f));
}

// A mesh component of one sub-mesh: rigid (type 0 or bone-attached) or
// skinned, with or without the extra record byte (format 0x08).
tltest::ObjBytes PickMeshPayload(uint32_t p_iType, uint32_t p_iFormat, const std::vector<SPickVertex>& p_krvxVertices,
                                 const std::vector<uint16_t>& p_krviIndices, int32_t p_iSkeleton = 0)
{
    tltest::CObjPayloadBytes xOut;
    xOut.Head(p_iType, 0x1F, 0).Matrix().U32(p_iFormat);
    // Every type except the plain mesh stores the index of its skeleton component here. LoadMesh
    // puts the skeleton first, so the default 0 fits.
    if (p_iType != ObjType::kMesh) {
        xOut.U32(uint32_t(p_iSkeleton));
    }
    if (p_iType == ObjType::kMeshBoneAttached) {
        // The lowest byte of each word is the first of four slots: bone 0 with weight 255, and
        // three slots with bone 0xFF and weight 0, the same layout as in SPickVertex.
        xOut.U32(0xFFFFFF00u).U32(0x000000FFu);  // bone 0, weight 1
    }
    // Format 0x10 brings a word here and an extra byte per vertex further down; 0x08 brings the
    // byte alone.
    if ((p_iFormat & 0x10u) != 0) {
        xOut.U32(0);
    }
    // These limits are what the reader scales the codes back with, so they must be the ones
    // PickCode used.
    for (int32_t i = 0; i < 3; ++i) {
        xOut.F32(kfPickLo);
    }
    for (int32_t i = 0; i < 3; ++i) {
        xOut.F32(kfPickHi);
    }
    xOut.U32(1);
    for (int32_t w = 0; w < 6; ++w) {
        xOut.U32(0);
    }
    // The file counts triangles, not indices, so the index list must be a multiple of three long.
    xOut.U32(uint32_t(p_krvxVertices.size())).U32(uint32_t(p_krviIndices.size() / 3));
    const bool bSkinned = p_iType == ObjType::kMeshSkinned;
    for (const SPickVertex& krV : p_krvxVertices) {
        // Three 13-bit codes fill 39 bits, x lowest, and go out as five bytes from the low end.
        // The vertex (0, 0, 1) packs 4096, 4096 and 5096.
        const uint64_t iWord =
            PickCode(krV.m_afPos[0]) | PickCode(krV.m_afPos[1]) << 13 | PickCode(krV.m_afPos[2]) << 26;
        for (int32_t b = 0; b < 5; ++b) {
            xOut.U8(uint8_t(iWord >> (8 * b)));
        }
        // Brings the rigid record to 8 bytes. Bones and weights make it 16, and the format byte
        // makes these 9 and 17.
        xOut.U8(0).U8(0).U8(0);
        if (bSkinned) {
            for (uint8_t iBone : krV.m_aiBones) {
                xOut.U8(iBone);
            }
            for (uint8_t iWeight : krV.m_aiWeights) {
                xOut.U8(iWeight);
            }
        }
        if ((p_iFormat & 0x18u) != 0) {
            xOut.U8(0xFF);
        }
    }
    for (uint16_t iIndex : p_krviIndices) {
        xOut.U16(iIndex);
    }
    xOut.U16(0);
    return xOut.Bytes();
}

// The components stay in front, so a component's position in the argument is also its index in the
// loaded entry.
tltest::ObjBytes PickFile(const std::vector<tltest::SObjChunk>& p_krvxComponents)
{
    std::vector<tltest::SObjChunk> vxChunks = p_krvxComponents;
    vxChunks.push_back({"GOma", 2, tltest::CObjPayloadBytes().U32(1).U32(0).U32(0x0F).Str("p.dds").Bytes()});
    vxChunks.push_back({"GObb", 1, tltest::CObjPayloadBytes().F32(-4).F32(-4).F32(-4).F32(8).F32(8).F32(8).Bytes()});
    return tltest::ObjFileBytes(1, 0, "pick", vxChunks);
}

// A level triangle at height z, its right angle at (x, y), facing up
// (counter-clockwise seen from above) or down.
std::vector<SPickVertex> PickFlat(float p_fX, float p_fY, float p_fZ, float p_fSide = 2.0f)
{
    return {{{p_fX, p_fY, p_fZ}}, {{p_fX + p_fSide, p_fY, p_fZ}}, {{p_fX, p_fY + p_fSide, p_fZ}}};
}
const std::vector<uint16_t> kviPickUp = {0, 1, 2};
// Swapping two corners reverses the winding: (2,0,0) x (0,2,0) points to +z, the swapped product
// to -z.
const std::vector<uint16_t> kviPickDown = {0, 2, 1};

// Holds the device, the renderer and the current object for a test. The device scales by 10 and
// shifts by 100, so x = 4 lands on screen coordinate 140.
class ObjPickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xRenderer.SetDevice(&m_xDevice);
        m_xRenderer.SetRenderMode(0);
        m_xDevice.m_afEye[2] = 100.0f;
        m_xDevice.m_bRay = true;
        m_xDevice.m_fScreenScale = 10.0f;
        m_xDevice.m_fScreenOffset = 100.0f;
    }
    void TearDown() override
    {
        // Helper drawing and the pick poses live outside the fixture, so without this reset they
        // would carry over into the next test.
        CGFXObjRenderer::ShowHelperVolumes() = false;
        ObjPickPoses().clear();
    }
    // Each load starts a new bank.
    void Load(const std::vector<tltest::SObjChunk>& p_krvxComponents)
    {
        // Replacing the bench destroys the previous one, so references from Entry() or Component()
        // must be fetched again after a load. A failed ASSERT_TRUE leaves just this function; the
        // calling test runs on.
        m_pxBench = std::make_unique<objtest::CLoadBench>();
        ASSERT_TRUE(m_pxBench->LoadObject(PickFile(p_krvxComponents)));
    }
    CGeneralObject& Entry() { return m_pxBench->Entry(); }
    void LoadMesh(uint32_t p_iType, uint32_t p_iFormat, const std::vector<SPickVertex>& p_krvxVertices,
                  const std::vector<uint16_t>& p_krviIndices)
    {
        std::vector<tltest::SObjChunk> vxChunks;
        // With a skeleton in front the mesh is component 1, otherwise component 0. Tests that need
        // the mesh itself must allow for this.
        if (p_iType != ObjType::kMesh) {
            vxChunks.push_back({"GOco", 1, tltest::ObjSkeletonPayload(1, 1)});
        }
        vxChunks.push_back({"GOco", 6, PickMeshPayload(p_iType, p_iFormat, p_krvxVertices, p_krviIndices)});
        Load(vxChunks);
    }
    // A ray straight down through (x, y) from height 50, or up from there
    // when p_bUp.
    void AimAt(float p_fX, float p_fY, bool p_bUp = false)
    {
        m_xDevice.m_xRay = CRay(Vec3(p_fX, p_fY, 50.0f), Vec3(0.0f, 0.0f, p_bUp ? 1.0f : -1.0f));
    }
    // With no rectangle the device's ray decides. The object has no animation state and stands at
    // the given height with no rotation, and that height is also the level the clip flag compares
    // against.
    bool Pick(const CIntRect* p_pkRect = nullptr, bool p_bClip = false, float p_fHeight = 0.0f,
              const CGfxInstance* p_pkInstance = nullptr)
    {
        float afWorld[16];
        std::memcpy(afWorld, kafPickTestIdentity, sizeof afWorld);
        afWorld[14] = p_fHeight;
        return m_xRenderer.PickComponent(Entry(), nullptr, 0, afWorld, p_pkRect, p_pkInstance, p_bClip);
    }

    CRecordingObjDevice m_xDevice;
    CGFXObjRenderer m_xRenderer;
    std::unique_ptr<objtest::CLoadBench> m_pxBench;
};

}  // namespace

TEST_F(ObjPickTest, TheRayHitsFrontFacesInFrontOfItOnlyAndTheHitIsDrawnWhenAsked)
{
    struct SCase
    {
        const char* m_pkName;
        bool m_bUp;
        float m_fX;
        bool m_bRayUp;
        bool m_bHit;
    };
    // The triangle's legs are 2 long, so (0.5, 0.5) lies inside and x = 2.5 outside. In the last
    // case the ray starts at height 50 and points up, which leaves the triangle at height 1 behind
    // it.
    const SCase axCases[] = {{"front face", true, 0.5f, false, true},
                             {"back face", false, 0.5f, false, false},
                             {"beside", true, 2.5f, false, false},
                             {"behind the ray", true, 0.5f, true, false}};
    for (const SCase& krCase : axCases) {
        LoadMesh(ObjType::kMesh, 0, PickFlat(0.0f, 0.0f, 1.0f), krCase.m_bUp ? kviPickUp : kviPickDown);
        AimAt(krCase.m_fX, 0.5f, krCase.m_bRayUp);
        EXPECT_EQ(Pick(), krCase.m_bHit) << krCase.m_pkName;
    }
    LoadMesh(ObjType::kMesh, 0, PickFlat(0.0f, 0.0f, 1.0f), kviPickUp);
    AimAt(0.5f, 0.5f);
    m_xDevice.m_bDebugDraw = true;
    ASSERT_TRUE(Pick());
    // A device that can draw is not enough; the hit triangle is drawn once ShowHelperVolumes is on
    // as well.
    EXPECT_TRUE(m_xDevice.m_xDebugDraw.m_vsDrawn.empty());
    CGFXObjRenderer::ShowHelperVolumes() = true;
    ASSERT_TRUE(Pick());
    ASSERT_EQ(m_xDevice.m_xDebugDraw.m_vsDrawn.size(), 1u);
    const std::string& krsDrawn = m_xDevice.m_xDebugDraw.m_vsDrawn[0];
    EXPECT_EQ(krsDrawn.rfind("trianglenormal ", 0), 0u) << krsDrawn;
    EXPECT_EQ(krsDrawn.substr(krsDrawn.size() - 8), "FFFF0000");
}

TEST_F(ObjPickTest, WithTheClipFlagNothingBelowTheOriginHeightIsHit)
{
    // At height 3: a level triangle at 2 and one rising from 2 to 4 along x.
    const std::vector<SPickVertex> vxBelow = PickFlat(0.0f, 0.0f, 2.0f);
    // The height is 2 + x, so x = 0.2 is met at 2.2, below the origin height of 3, and x = 1.8 at
    // 3.8, above it. The clip flag therefore judges the hit point, not the triangle as a whole.
    const std::vector<SPickVertex> vxRising = {{{0, 0, 2}}, {{2, 0, 4}}, {{0, 2, 2}}};
    struct SCase
    {
        const std::vector<SPickVertex>* m_pkMesh;
        float m_fX;
        bool m_bClip;
        bool m_bHit;
    };
    const SCase axCases[] = {{&vxBelow, 0.5f, false, true},
                             {&vxBelow, 0.5f, true, false},
                             {&vxRising, 0.2f, false, true},
                             {&vxRising, 0.2f, true, false},
                             {&vxRising, 1.8f, true, true}};
    for (const SCase& krCase : axCases) {
        // The geometry lies 3 below the object's origin.
        std::vector<SPickVertex> vxMesh = *krCase.m_pkMesh;
        for (SPickVertex& rxV : vxMesh) {
            // Pick adds the 3 back through the world matrix, which returns the vertices to the
            // heights in the tables.
            rxV.m_afPos[2] -= 3.0f;
        }
        LoadMesh(ObjType::kMesh, 0, vxMesh, kviPickUp);
        AimAt(krCase.m_fX, 0.1f);
        EXPECT_EQ(Pick(nullptr, krCase.m_bClip, 3.0f), krCase.m_bHit) << krCase.m_fX << " clip " << krCase.m_bClip;
        // A rectangle around every projected vertex changes nothing for a
        // triangle wholly below.
        if (krCase.m_pkMesh == &vxBelow) {
            const CIntRect xAll(50, 50, 150, 150);
            EXPECT_EQ(Pick(&xAll, krCase.m_bClip, 3.0f), krCase.m_bHit);
        }
    }
}

TEST_F(ObjPickTest, ARectangleHitsOnlyWithAProjectedVertexStrictlyInside)
{
    // Projected corners (100, 100), (140, 100) and (100, 140).
    LoadMesh(ObjType::kMesh, 0, PickFlat(0.0f, 0.0f, 0.0f, 4.0f), kviPickUp);
    struct SCase
    {
        const char* m_pkName;
        CIntRect m_xRect;
        bool m_bHit;
    };
    // The test is strict on the edges: the vertex at x = 100 misses a rectangle that starts at 100
    // and hits one that starts at 99. Reversed corners count as the same rectangle. Covering part
    // of the triangle's area without a vertex is a miss.
    const SCase axCases[] = {{"around the first vertex", {95, 95, 105, 105}, true},
                             {"given right to left", {105, 105, 95, 95}, true},
                             {"inside the triangle, no vertex", {105, 105, 110, 110}, false},
                             {"enclosing the triangle's middle only", {104, 104, 120, 120}, false},
                             {"vertex on the left edge", {100, 90, 120, 110}, false},
                             {"vertex on the bottom edge", {90, 90, 110, 100}, false},
                             {"vertex one pixel in", {99, 90, 120, 110}, true}};
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(Pick(&krCase.m_xRect), krCase.m_bHit) << krCase.m_pkName;
    }
    // The back face is rejected before the rectangle.
    LoadMesh(ObjType::kMesh, 0, PickFlat(0.0f, 0.0f, 0.0f, 4.0f), kviPickDown);
    // Contains all three projected corners, so the facing alone can turn this pick down.
    const CIntRect xAll(50, 50, 150, 150);
    EXPECT_FALSE(Pick(&xAll));
}

TEST_F(ObjPickTest, WithTheClipFlagARectangleSeesLowVerticesMovedUpTheirEdge)
{
    // Origin height 3; the first vertex at 2 rises to (1, 0, 3) along the
    // edge to the second at (2, 0, 4): projected (110, 100) instead of
    // (100, 100).
    const std::vector<SPickVertex> vxRising = {{{0, 0, -1}}, {{2, 0, 1}}, {{0, 2, -1}}};
    LoadMesh(ObjType::kMesh, 0, vxRising, kviPickUp);
    const CIntRect xOld(95, 95, 105, 105);
    // Centred on the moved vertex at (110, 100). The second vertex projects to (120, 100) and
    // stays outside both rectangles. The third goes from (100, 120) to (110, 110) if it moves
    // along its edge to the second, which is also outside both.
    const CIntRect xMoved(105, 95, 115, 105);
    EXPECT_TRUE(Pick(&xOld, false, 3.0f));
    EXPECT_FALSE(Pick(&xOld, true, 3.0f));
    EXPECT_TRUE(Pick(&xMoved, true, 3.0f));
    EXPECT_FALSE(Pick(&xMoved, false, 3.0f));
}

TEST_F(ObjPickTest, EveryRecordSizeDecodesTheSamePlaceAndAnUnanimatedSkinnedMeshIsInItsBindPose)
{
    struct SCase
    {
        uint32_t m_iType;
        uint32_t m_iFormat;
    };
    // The records are 8, 9, 16, 17 and 8 bytes long in this order, so a wrong step between
    // vertices would shift the second and third.
    const SCase axCases[] = {{ObjType::kMesh, 0x00},
                             {ObjType::kMesh, 0x08},
                             {ObjType::kMeshSkinned, 0x00},
                             {ObjType::kMeshSkinned, 0x10},
                             {ObjType::kMeshBoneAttached, 0x00}};
    for (const SCase& krCase : axCases) {
        std::vector<SPickVertex> vxMesh = PickFlat(1.0f, 1.0f, 0.5f);
        for (SPickVertex& rxV : vxMesh) {
            // Full weight on bone 0. The rigid types do not write these bytes, so setting them is
            // harmless there.
            rxV.m_aiBones[0] = 0;
            rxV.m_aiWeights[0] = 255;
        }
        LoadMesh(krCase.m_iType, krCase.m_iFormat, vxMesh, kviPickUp);
        // The mesh is the last component whether or not a skeleton precedes it.
        const int32_t iMesh = Entry().NumComponents() - 1;
        const uint8_t* pkMesh = Entry().Component(iMesh);
        ASSERT_EQ(GetSubMeshVertexCount(pkMesh, 0), 3);
        std::vector<float> vfPositions(9);
        ASSERT_TRUE(DecodeSubMeshPositions(pkMesh, vfPositions.data(), kafPickTestIdentity, 0));
        // Checks x and z of the second vertex, (3, 1, 0.5). The tolerance is two code steps.
        EXPECT_NEAR(vfPositions[3], 3.0f, 0.002f);
        EXPECT_NEAR(vfPositions[5], 0.5f, 0.002f);
        AimAt(1.5f, 1.5f);
        EXPECT_TRUE(Pick()) << std::hex << krCase.m_iType << " " << krCase.m_iFormat;
        // Left of the triangle, whose right angle is at (1, 1).
        AimAt(0.5f, 1.5f);
        EXPECT_FALSE(Pick()) << std::hex << krCase.m_iType << " " << krCase.m_iFormat;
    }
}

TEST_F(ObjPickTest, ASkinnedMeshIsTestedWhereItsBonesPutIt)
{
    std::vector<SPickVertex> vxMesh = PickFlat(0.0f, 0.0f, 0.0f);
    vxMesh[0].m_aiBones[0] = 0;
    vxMesh[0].m_aiWeights[0] = 255;
    // Half on bone 0, half on bone 1: halfway between their moves.
    vxMesh[1].m_aiBones[0] = 0;
    vxMesh[1].m_aiBones[1] = 1;
    vxMesh[1].m_aiWeights[0] = 128;
    vxMesh[1].m_aiWeights[1] = 127;
    // A bone past the pose stands still.
    vxMesh[2].m_aiBones[0] = 7;
    vxMesh[2].m_aiWeights[0] = 255;
    LoadMesh(ObjType::kMeshSkinned, 0, vxMesh, kviPickUp);
    SObjPose xPose;
    xPose.m_iBones = 2;
    // One 4x4 matrix of 16 floats for each of the two bones, one after the other; index 12 is thus
    // bone 0's x translation and bone 1 stays at rest.
    xPose.m_vfBones.assign(kafPickTestIdentity, kafPickTestIdentity + 16);
    xPose.m_vfBones.insert(xPose.m_vfBones.end(), kafPickTestIdentity, kafPickTestIdentity + 16);
    xPose.m_vfBones[12] = 2.0f;  // bone 0 moves 2 along x
    xPose.m_afRoot[1] = 1.0f;
    float afWorld[16];
    std::memcpy(afWorld, kafPickTestIdentity, sizeof afWorld);
    afWorld[13] = 10.0f;
    const uint8_t* pkMesh = Entry().Component(1);
    std::vector<float> vfPositions(9);
    // The pose's root (y = 1) plus the world translation (y = 10). The skinning function takes
    // this sum from the caller and does not add the root itself, or the expected y would be 12.
    const float afAdd[3] = {0.0f, 11.0f, 0.0f};
    ASSERT_TRUE(SkinSubMeshPositions(pkMesh, vfPositions.data(), xPose, afAdd, 0));
    // The second vertex takes 128/255 of bone 0's move of 2, giving x = 3.004. The third names
    // bone 7 of a two-bone pose and is moved by the added offset alone.
    const float afExpected[9] = {2, 11, 0, 2 + 2 * 128 / 255.0f, 11, 0, 0, 13, 0};
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(vfPositions[size_t(i)], afExpected[i], 0.01f) << i;
    }
    SObjPickView xView;
    xView.m_vEye = Vec3(0.0f, 0.0f, 100.0f);
    xView.m_pxDevice = &m_xDevice;
    xView.m_xRay = CRay(Vec3(2.2f, 11.2f, 50.0f), Vec3(0.0f, 0.0f, -1.0f));
    EXPECT_TRUE(PickSkinnedMesh(pkMesh, afWorld, xView, xPose));
    // This point lies inside the triangle as the world matrix alone would place it, from (0, 10),
    // but below y = 11, where the posed triangle starts.
    xView.m_xRay.m_vOrigin = Vec3(0.2f, 10.2f, 50.0f);
    EXPECT_FALSE(PickSkinnedMesh(pkMesh, afWorld, xView, xPose));
}

// A mesh on bone 0 of an animated skeleton is tested where the drawn pose
// carries it: the bone's matrix, then the pose's root and W's translation.
TEST_F(ObjPickTest, ABoneAttachedMeshFollowsItsEvaluatedSkeleton)
{
    LoadMesh(ObjType::kMeshBoneAttached, 0, PickFlat(1.0f, 1.0f, 0.0f), kviPickUp);
    // The writer's skeleton has no level-of-detail bits.
    reinterpret_cast<SCompHead*>(Entry().Component(0))->m_iFlags = 0x1F;
    SObjAnimState xState;
    xState.m_pkBinding = objtest::AnimBinding(m_pxBench->Arena(), 0, objtest::TurningAnim(m_pxBench->Arena(), 5), 5);
    ASSERT_NE(xState.m_pkBinding, nullptr);
    float afWorld[16];
    std::memcpy(afWorld, kafPickTestIdentity, sizeof afWorld);
    afWorld[12] = 3.0f;
    // Key 4 turns the bone by 80 degrees; the pass draws that pose.
    const int32_t iTime = 4;
    // Has to run before the pose is read: drawing evaluates the skeleton and stores the result
    // under the slot kept in its record.
    m_xRenderer.RenderComponent(Entry(), &xState, iTime, afWorld, 10.0f, nullptr, 1.0f, false, false, false, nullptr,
                                false, false, 0, 0);
    const int32_t iSlot = reinterpret_cast<const SSkeletonRec*>(Entry().Component(0))->m_iSlot;
    ASSERT_GE(iSlot, 0);
    ASSERT_LT(size_t(iSlot), ObjPoses().size());
    // A copy, because the list is emptied right after. With no drawn poses left, the picks below
    // cannot take theirs from that list.
    const SObjPose xDrawn = ObjPoses()[size_t(iSlot)];
    ObjPoses().clear();
    ASSERT_GE(xDrawn.m_vfBones.size(), 16u);
    const float* pkB = xDrawn.m_vfBones.data();
    // The triangle's centroid (1.667, 1.667, 0) where the drawn pose puts it.
    const float fC = 1.0f + 2.0f / 3.0f;
    // Row vector times bone matrix, then the pose's root and the world translation. The centroid's
    // z is 0, so the third row drops out.
    const float fX = fC * pkB[0] + fC * pkB[4] + pkB[12] + xDrawn.m_afRoot[0] + afWorld[12];
    const float fY = fC * pkB[1] + fC * pkB[5] + pkB[13] + xDrawn.m_afRoot[1] + afWorld[13];
    // If the key hardly moved the mesh, the miss expected at its resting place would prove
    // nothing.
    ASSERT_GT(std::fabs(fX - (fC + 3.0f)) + std::fabs(fY - fC), 1.0f) << "the key does not move the mesh";
    AimAt(fX, fY);
    EXPECT_TRUE(m_xRenderer.PickComponent(Entry(), &xState, iTime, afWorld, nullptr, nullptr, false));
    // Where the unanimated mesh would be: nothing.
    AimAt(fC + 3.0f, fC);
    EXPECT_FALSE(m_xRenderer.PickComponent(Entry(), &xState, iTime, afWorld, nullptr, nullptr, false));
    // Without the animation it is tested under W.
    EXPECT_TRUE(m_xRenderer.PickComponent(Entry(), nullptr, 0, afWorld, nullptr, nullptr, false));
}

TEST_F(ObjPickTest, HiddenExcludedAndMeshlessComponentsGiveNoHit)
{
    Load({{"GOco", 6, PickMeshPayload(ObjType::kMesh, 0, PickFlat(0.0f, 0.0f, 0.0f), kviPickUp)},
          {"GOco", 6, tltest::ObjSmallPayload(ObjType::kLink, 6)}});
    AimAt(0.5f, 0.5f);
    ASSERT_TRUE(Pick());
    CGfxInstance xInstance;
    xInstance.m_bHasPartBits = true;
    // Entry 0 hides the mesh and entry 1 keeps the link, which has no geometry to hit.
    xInstance.m_vbParts = {false, true};
    EXPECT_FALSE(Pick(nullptr, false, 0.0f, &xInstance));
    // The mesh was written with flags 0x1F, which include this bit.
    m_xRenderer.m_iExclusionMask = 0x10;
    EXPECT_FALSE(Pick());
    // Cleared again so that the misses below come from the missing ray and device, not from the
    // mask.
    m_xRenderer.m_iExclusionMask = 0;
    EXPECT_EQ(GetSubMeshVertexCount(Entry().Component(1), 0), 0);
    // Starts non-empty to show that a component without a mesh also clears the caller's list.
    std::vector<uint16_t> viIndices = {1};
    EXPECT_EQ(GetSubMeshIndices(Entry().Component(1), viIndices, 0), 0);
    EXPECT_TRUE(viIndices.empty());
    // Without a device, or without a ray and a rectangle: nothing.
    m_xDevice.m_bRay = false;
    EXPECT_FALSE(Pick());
    m_xRenderer.SetDevice(nullptr);
    EXPECT_FALSE(Pick());
}

TEST_F(ObjPickTest, SubMeshesWithBadIndicesOrRecordSizesAreNotRead)
{
    LoadMesh(ObjType::kMesh, 0, PickFlat(0.0f, 0.0f, 0.0f), kviPickUp);
    AimAt(0.5f, 0.5f);
    ASSERT_TRUE(Pick());
    uint8_t* pkMesh = Entry().Component(0);
    // Changes the loaded image in place, which gets past the checks made on loading. Each damage
    // is followed by a direct call and a pick.
    auto& rxGeom = *reinterpret_cast<SMeshRec*>(pkMesh)->m_xGeom.As<SGeomBlock>();
    auto& rxSub = *reinterpret_cast<SMeshSub*>(rxGeom.m_xSubs.Item(0, int32_t(sizeof(SMeshSub))));
    // A claimed triangle count past the table reads the table's own.
    rxSub.m_iTriangleCount = 1000;
    std::vector<uint16_t> viIndices;
    // The table holds three indices, so one triangle comes back whatever the claimed count of 1000
    // says.
    EXPECT_EQ(GetSubMeshIndices(pkMesh, viIndices, 0), 1);
    EXPECT_TRUE(Pick());
    // An index at the vertex count (as an unchecked image may hold).
    uint16_t iIndex = 3;
    std::memcpy(rxSub.m_xTriangles.m_xFirst.Get() + 2, &iIndex, 2);
    EXPECT_EQ(GetSubMeshIndices(pkMesh, viIndices, 0), 0);
    EXPECT_FALSE(Pick());
    // Restores the second index and proves the pick works again, so that the failure after the
    // next change is due to the record size.
    iIndex = 1;
    std::memcpy(rxSub.m_xTriangles.m_xFirst.Get() + 2, &iIndex, 2);
    ASSERT_TRUE(Pick());
    // A rigid mesh of format 0 has 8-byte records; 16 is the size of a skinned one.
    rxSub.m_iStride = 16;
    std::vector<float> vfPositions(9);
    EXPECT_FALSE(DecodeSubMeshPositions(pkMesh, vfPositions.data(), kafPickTestIdentity, 0));
    EXPECT_FALSE(Pick());
}
