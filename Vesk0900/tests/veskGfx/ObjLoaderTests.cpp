/*
 * Loads whole writer-made files through CLoadBench and checks the finished entry, the log and the
 * arena. Object files are built from Comp and Box chunks, and the cases cover what the loader
 * derives after reading: resolved skeleton references, shading masks, cloth poses, inverse bind
 * matrices and a missing box. Refused files must leave the entry without components and the arena
 * ranges as they were. Animation files follow a looser rule, where unknown chunks are logged and
 * skipped. The bench loads into the first entry of its bank, so a second load on the same bench
 * replaces the first.
 */
#include "ObjDescTestSupport.h"

#include "testing/tlLogCapture.h"
#include "veskCore/veskGeometry.h"
#include "veskGfx/objrender/veskClothDecode.h"
#include "veskGfx/veskObjLoader.h"
#include "yem/yFourCC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Vesk;
using namespace tltest;

namespace {

// Origin (-1, -2, -3) and size (2, 4, 6). Files without this chunk get a computed box and a
// warning, so tests that expect an empty log include it.
SObjChunk Box()
{
    return {"GObb", 1, CObjPayloadBytes().F32(-1).F32(-2).F32(-3).F32(2).F32(4).F32(6).Bytes()};
}

// The version goes into the chunk header and must be the one the payload was written for, since
// the reader picks the layout by it.
SObjChunk Comp(const ObjBytes& p_krPayload, int32_t p_iVersion = 6)
{
    return {"GOco", p_iVersion, p_krPayload};
}

TEST(ObjLoaderTests, BoxOnlyFileGivesAnEmptyLoadedEntry)
{
    objtest::CLoadBench xBench;
    CLogCapture xLog;
    ASSERT_TRUE(xBench.LoadObject(ObjFileBytes(7, 0, "", {Box()})));
    const CGeneralObject& krEntry = xBench.Entry();
    EXPECT_EQ(krEntry.NumComponents(), 0);
    // Bit 0 of the flags marks a loaded entry; after a refused load the flags are 0.
    EXPECT_EQ(krEntry.m_iEntryFlags & 1u, 1u);
    EXPECT_EQ(+krEntry.m_iKind, 7u);
    EXPECT_FLOAT_EQ(krEntry.m_vBoxOrigin.y, -2.0f);
    EXPECT_FLOAT_EQ(krEntry.m_vBoxSize.z, 6.0f);
    // With no link component in the file, the link range holds 0xFFFF.
    EXPECT_EQ(+krEntry.m_iLinkRange, 0xFFFFu);
    EXPECT_TRUE(CLogCapture::Texts(kpkObjDescChannel).empty());
}

TEST(ObjLoaderTests, UnknownTagFailsAndReleasesWhatWasRead)
{
    objtest::CLoadBench xBench;
    const auto vxBefore = xBench.Ranges();
    CLogCapture xLog;
    // The mesh comes before the unknown chunk so that there is something to release when the load
    // fails. An object file is refused for an unknown tag, while an animation file carries on.
    const SObjChunk xMesh = Comp(ObjMeshPayload(ObjType::kMesh, 6, 0, {}));
    EXPECT_FALSE(xBench.LoadObject(ObjFileBytes(1, 0, "", {xMesh, {"GOxx", 1, {}}, Box()})));
    EXPECT_EQ(CLogCapture::Texts(kpkObjDescChannel), std::vector<std::string>{"unknown GOD chunk: GOxx\n"});
    EXPECT_EQ(xBench.Entry().NumComponents(), 0);
    EXPECT_EQ(+xBench.Entry().m_iEntryFlags, 0u);
    EXPECT_EQ(xBench.Ranges(), vxBefore);
}

TEST(ObjLoaderTests, ReloadReleasesThePreviousContents)
{
    objtest::CLoadBench xBench;
    // Skeletons first, so that the skinned kinds can name them.
    std::vector<SObjChunk> vxChunks = ObjEveryKindChunks();
    // The partition is stable, so the other chunks keep their order. The tag is tested first, so
    // the type byte is looked at in component payloads only.
    std::stable_partition(vxChunks.begin(), vxChunks.end(), [](const SObjChunk& p_krChunk) {
        return p_krChunk.m_sTag == "GOco" && p_krChunk.m_viPayload[0] == ObjType::kSkeleton;
    });
    const ObjBytes viFile = ObjFileBytes(1, 0, "", vxChunks);
    CLogCapture xLog;
    ASSERT_TRUE(xBench.LoadObject(viFile));
    // The ranges after one load are the measure for the second: anything left over from the first
    // contents would make them differ. The slot count must likewise start again instead of adding
    // up.
    const auto vxOnce = xBench.Ranges();
    const int32_t iComponents = xBench.Entry().NumComponents();
    const uint8_t iSlots = xBench.Entry().m_iSkeletonSlots;
    ASSERT_TRUE(xBench.LoadObject(viFile));
    EXPECT_EQ(xBench.Ranges(), vxOnce);
    EXPECT_EQ(xBench.Entry().NumComponents(), iComponents);
    EXPECT_EQ(+xBench.Entry().m_iSkeletonSlots, iSlots);
}

TEST(ObjLoaderTests, ShadingVolumeWithoutBillCloudsTakesTheKindsMask)
{
    struct SCase
    {
        const char* m_pkKind;
        uint32_t m_iMask;
    };
    for (const SCase& krCase : {SCase{"Bldg", 0x1FE03E1Fu}, SCase{"Fiel", 0x1FE03E1Fu}, SCase{"Wall", 0x1FE03E1Fu},
                                SCase{"Ship", 0x1C00001Fu}, SCase{"Tree", 0x1Fu}}) {
        objtest::CLoadBench xBench;
        // The file head carries the kind as the numeric value of its four characters.
        const uint32_t iKind = CFourCC(krCase.m_pkKind).GetValue();
        const SObjChunk xVolume = Comp(ObjSmallPayload(ObjType::kShadingVolume, 6));
        ASSERT_TRUE(xBench.LoadObject(ObjFileBytes(iKind, 0, "", {Comp(ObjMeshPayload(0, 6, 0, {})), xVolume, Box()})));
        const CGeneralObject& krEntry = xBench.Entry();
        // The mesh is component 0 and the volume component 1, so the first volume's index and the
        // number of volumes are both 1.
        EXPECT_EQ(+krEntry.m_iFirstShadingVolume, 1u) << krCase.m_pkKind;
        EXPECT_EQ(+krEntry.m_iShadingVolumes, 1u) << krCase.m_pkKind;
        // The volume's flags become the complement of the mask: for "Tree", ~0x1F = 0xFFFFFFE0,
        // and for "Ship", ~0x1C00001F = 0xE3FFFFE0.
        EXPECT_EQ(+reinterpret_cast<SCompHead*>(krEntry.Component(1))->m_iFlags, ~krCase.m_iMask) << krCase.m_pkKind;
    }
}

TEST(ObjLoaderTests, SkeletonReferencesNameTheFirstSkeletonAndPoseCloth)
{
    objtest::CLoadBench xBench;
    SObjGeomSpec xSmall;
    ObjBytes viSkinnedOnCloth = ObjMeshPayload(ObjType::kMeshSkinned, 6, 0, xSmall);
    const uint32_t iPoseRef = 0x80000000u;
    // Overwrites the skeleton reference at byte 80. With the top bit set it names a pose cloth
    // instead of a skeleton.
    std::memcpy(viSkinnedOnCloth.data() + 12 + 64 + 4, &iPoseRef, 4);
    CLogCapture xLog;
    ASSERT_TRUE(xBench.LoadObject(
        ObjFileBytes(1, 0, "",
                     {Comp(ObjMeshPayload(0, 6, 0, xSmall)), Comp(ObjSkeletonPayload(2, 2)),
                      Comp(ObjClothPayload(ObjType::kCloth, 6, 0x40, xSmall)),
                      Comp(ObjMeshPayload(ObjType::kMeshSkinned, 6, 0, xSmall)), Comp(viSkinnedOnCloth), Box()})));
    const CGeneralObject& krEntry = xBench.Entry();
    // References are resolved to component indices: 0x00000000 becomes 1, the skeleton, and
    // 0x80000000 becomes 2, the pose cloth.
    EXPECT_EQ(+reinterpret_cast<SMeshSkinnedRec*>(krEntry.Component(3))->m_iSkeleton, 1);
    EXPECT_EQ(+reinterpret_cast<SMeshSkinnedRec*>(krEntry.Component(4))->m_iSkeleton, 2);
    // Skeletons and pose cloths draw slots from one sequence: the skeleton gets 0 and the cloth 1,
    // which makes two slots in all.
    EXPECT_EQ(+reinterpret_cast<SSkeletonRec*>(krEntry.Component(1))->m_iSlot, 0);
    EXPECT_EQ(+reinterpret_cast<SClothRec*>(krEntry.Component(2))->m_xTail.m_iSkeletonSlot, 1);
    EXPECT_EQ(+krEntry.m_iSkeletonSlots, 2u);
    EXPECT_EQ(+krEntry.m_iCloths, 1u);
}

TEST(ObjLoaderTests, PoseClothGetsItsStoredPoseAndAreaWeightedNormals)
{
    // Two triangles over four vertices: the shared ones average both faces.
    SObjGeomSpec xQuad;
    xQuad.m_iVertices = 4;
    xQuad.m_iTriangles = 2;
    for (const uint32_t iType : {ObjType::kCloth, ObjType::kClothSkinned}) {
        // The skinned kind names a skeleton read before it.
        const bool bRigid = iType == ObjType::kCloth;
        // Flag 0x40 makes the cloth a pose cloth; without it no skeleton slot or stored pose would
        // be expected.
        std::vector<SObjChunk> vxChunks = {Comp(ObjClothPayload(iType, 6, 0x40, xQuad)), Box()};
        if (!bRigid) {
            vxChunks.insert(vxChunks.begin(), Comp(ObjSkeletonPayload(1, 1)));
        }
        objtest::CLoadBench xBench;
        CLogCapture xLog;
        ASSERT_TRUE(xBench.LoadObject(ObjFileBytes(1, 0, "", vxChunks)));
        EXPECT_TRUE(CLogCapture::Texts(kpkObjDescChannel).empty());
        // The inserted skeleton moves the skinned cloth to component 1. The two kinds have
        // different record types, so the tail has to be reached through the right one.
        const SClothTail& krTail = bRigid ? reinterpret_cast<SClothRec*>(xBench.Entry().Component(0))->m_xTail
                                          : reinterpret_cast<SClothSkinnedRec*>(xBench.Entry().Component(1))->m_xTail;
        const auto* pkGeom = krTail.m_xGeom.As<SGeomBlock>();
        const SClothSub& krSub = *pkGeom->m_xSubs.At<SClothSub>(0);
        Vec3 avPos[4];
        Mat4 xIdentity;
        xIdentity.SetIdentity();
        const float afMin[3] = {pkGeom->m_vMin.x, pkGeom->m_vMin.y, pkGeom->m_vMin.z};
        const float afMax[3] = {pkGeom->m_vMax.x, pkGeom->m_vMax.y, pkGeom->m_vMax.z};
        // Decodes the packed vertices with the bounds from the geometry block and an identity
        // matrix, giving the positions the stored pose has to equal.
        DecodeClothVertices(krSub, bRigid ? 8 : 16, avPos, afMin, afMax, xIdentity.m);
        // The writer's triangles are (0, 1, 2) and (3, 0, 1).
        const Vec3 vN0 = Cross(avPos[0] - avPos[1], avPos[0] - avPos[2]);
        const Vec3 vN1 = Cross(avPos[3] - avPos[0], avPos[3] - avPos[1]);
        // The cross products are summed before normalizing. Their length is twice the triangle's
        // area, so the larger face weighs more. Vertices 0 and 1 belong to both triangles, 2 only
        // to the first and 3 only to the second.
        const Vec3 avExpected[4] = {Normalized(vN0 + vN1), Normalized(vN0 + vN1), Normalized(vN0), Normalized(vN1)};
        // Both counts must hold before the loop below may index the arrays.
        ASSERT_EQ(krTail.m_xSimPos.m_iCount, 4);
        ASSERT_EQ(krTail.m_xNormals.m_iCount, 4);
        for (int32_t i = 0; i < 4; ++i) {
            const Vec3 vPos = krTail.m_xSimPos.At<SPVec3>(i)->Get();
            const Vec3 vNormal = krTail.m_xNormals.At<SPVec3>(i)->Get();
            // Positions must match exactly, as they come from the same decoding; normals get a
            // tolerance for the rounding in sums and square roots.
            EXPECT_EQ(vPos.x, avPos[i].x);
            EXPECT_EQ(vPos.y, avPos[i].y);
            EXPECT_EQ(vPos.z, avPos[i].z);
            EXPECT_NEAR(vNormal.x, avExpected[i].x, 1e-5f) << i;
            EXPECT_NEAR(vNormal.y, avExpected[i].y, 1e-5f) << i;
            EXPECT_NEAR(vNormal.z, avExpected[i].z, 1e-5f) << i;
        }
    }
}

TEST(ObjLoaderTests, RefusedStructuresLeaveTheEntryEmpty)
{
    SObjGeomSpec xSmall;
    SObjGeomSpec xLarge;
    // One vertex more than a pose cloth may have.
    xLarge.m_iVertices = 257;
    const SObjChunk xLink = Comp(ObjSmallPayload(ObjType::kLink, 6));
    ObjBytes viClothOnCloth = ObjClothPayload(ObjType::kClothSkinned, 6, 0, xSmall);
    const uint32_t iPoseRef = 0x80000000u;
    // Makes the skinned cloth refer to a pose cloth. The file has none, as this cloth is written
    // without flag 0x40, so the reference names nothing although a skeleton is present.
    std::memcpy(viClothOnCloth.data() + 80, &iPoseRef, 4);
    const SObjChunk xMesh = Comp(ObjMeshPayload(0, 6, 0, xSmall));
    struct SCase
    {
        const char* m_pkLine;
        std::vector<SObjChunk> m_vxChunks;
    };
    // The first case names a skeleton in a file without one; the third puts a mesh between two
    // links, which have to follow each other directly.
    const SCase axCases[] = {
        {"skeleton reference 0x00000000 names nothing", {Comp(ObjMeshPayload(ObjType::kMeshSkinned, 6, 0, xSmall))}},
        {"skeleton reference 0x80000000 names nothing", {Comp(ObjSkeletonPayload(1, 0)), Comp(viClothOnCloth)}},
        {"link components not consecutive", {xLink, xMesh, xLink}},
        {"pose cloth of more than 256 vertices", {Comp(ObjClothPayload(ObjType::kCloth, 6, 0x40, xLarge))}},
    };
    for (const SCase& krCase : axCases) {
        objtest::CLoadBench xBench;
        const auto vxBefore = xBench.Ranges();
        CLogCapture xLog;
        EXPECT_FALSE(xBench.LoadObject(ObjFileBytes(1, 0, "", krCase.m_vxChunks))) << krCase.m_pkLine;
        EXPECT_TRUE(CLogCapture::Has(krCase.m_pkLine)) << krCase.m_pkLine;
        EXPECT_EQ(xBench.Ranges(), vxBefore) << krCase.m_pkLine;
        EXPECT_EQ(xBench.Entry().NumComponents(), 0);
    }
}

TEST(ObjLoaderTests, MissingBoxIsComputedAndWarned)
{
    objtest::CLoadBench xBench;
    CLogCapture xLog;
    SObjGeomSpec xGeom;
    ASSERT_TRUE(xBench.LoadObject(ObjFileBytes(1, 0, "", {Comp(ObjMeshPayload(0, 6, 0, xGeom))}), "far.god"));
    EXPECT_TRUE(CLogCapture::Has("GeneralObject without Bounding Box loaded (calculating BB): far.god"));
    const CGeneralObject& krEntry = xBench.Entry();
    // The mesh sits at (1, 2, 3) with bounds -1..1, -1..1, 0..2; the box
    // grows from the empty entry's box at the origin.
    EXPECT_FLOAT_EQ(krEntry.m_vBoxOrigin.x, 0.0f);
    // The box stores origin and size, so the far corner is their sum. In x the mesh reaches 1 + 1
    // = 2. In z it spans 3 to 5, yet the box starts at 0 because the origin is part of it.
    EXPECT_FLOAT_EQ(krEntry.m_vBoxOrigin.x + krEntry.m_vBoxSize.x, 2.0f);
    EXPECT_FLOAT_EQ(krEntry.m_vBoxOrigin.z + krEntry.m_vBoxSize.z, 5.0f);
}

TEST(ObjLoaderTests, OldVersionsAreLoggedAndLoaded)
{
    objtest::CLoadBench xBench;
    CLogCapture xLog;
    ASSERT_TRUE(xBench.LoadObject(
        ObjFileBytes(1, 0, "", {Comp(ObjMeshPayload(0, 1, 0, {}), 1), Comp(ObjBillPayload(1, 1, 0, 2), 1), Box()}),
        "old.god"));
    // The whole log is compared, so the warnings must come in chunk order with nothing else beside
    // them. They do not stop the load, and both components are kept.
    EXPECT_EQ(CLogCapture::Texts(kpkObjDescChannel),
              (std::vector<std::string>{
                  "Old Version < (0.2) of Mesh found: old.god (normals will be flipped)",
                  "Old Version < (0.2) of BillCloud found: old.god (Texture Tiles will be incorrect)"}));
    EXPECT_EQ(xBench.Entry().NumComponents(), 2);
    EXPECT_EQ(+xBench.Entry().m_iHasBills, 1u);
}

// Bone: word 0, flags, translation, mirror, two words, rotation, children.
void Bone(CObjPayloadBytes& p_rxOut, uint32_t p_iFlags, float p_fTx, float p_fMirror, float p_fAngle,
          uint32_t p_iChildren)
{
    // The fixed y translation of 1 matches the one in BoneWorld; the two have to change together.
    p_rxOut.U32(0).U32(p_iFlags).F32(p_fTx).F32(1.0f).F32(0.0f).F32(p_fMirror).U32(0).U32(0);
    // Rotation is a quaternion in x, y, z, w order with half the angle: 0.5 about z gives sin 0.25
    // and cos 0.25. The child count comes last, and that many child bones must be written after
    // this one.
    p_rxOut.F32(0.0f).F32(0.0f).F32(std::sin(p_fAngle / 2)).F32(std::cos(p_fAngle / 2)).U32(p_iChildren);
}

TEST(ObjLoaderTests, InverseBindTimesWorldIsIdentityWithTailBonesLast)
{
    // Root, then a tail bone, then a mirrored bone below the root.
    CObjPayloadBytes xSkel;
    xSkel.Head(ObjType::kSkeleton);
    Bone(xSkel, 0, 1.0f, 1.0f, 0.5f, 2);
    // Flag 4 marks the tail bone. Neither it nor the next bone has children, so both hang directly
    // below the root.
    Bone(xSkel, 4, 0.0f, 1.0f, 0.25f, 0);
    Bone(xSkel, 0, 2.0f, -1.0f, -0.75f, 0);
    objtest::CLoadBench xBench;
    ASSERT_TRUE(xBench.LoadObject(ObjFileBytes(1, 0, "", {Comp(xSkel.Bytes()), Box()})));
    const auto& krSkel = *reinterpret_cast<SSkeletonRec*>(xBench.Entry().Component(0));
    ASSERT_EQ(+krSkel.m_iBoneCount, 3u);
    ASSERT_EQ(+krSkel.m_iTailCount, 1u);
    ASSERT_EQ(+krSkel.m_xInvBind.m_iCount, 3);
    const Mat4 xRoot = objtest::BoneWorld({{1.0f, 1.0f, 0.5f}});
    // Expected matrices follow the loaded order, not the written one: root, mirrored bone, tail
    // bone. Each chain lists the bones from the root down, so the tail's chain does not contain
    // the mirrored bone.
    const Mat4 axWorld[3] = {xRoot, objtest::BoneWorld({{1.0f, 1.0f, 0.5f}, {2.0f, -1.0f, -0.75f}}),
                             objtest::BoneWorld({{1.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.25f}})};
    for (int32_t i = 0; i < 3; ++i) {
        const Mat4 xProduct = objtest::MulRows(krSkel.m_xInvBind.At<SPMat4>(i)->Get(), axWorld[i]);
        // The diagonal of a 4 by 4 matrix lies at elements 0, 5, 10 and 15, the multiples of 5.
        for (int32_t k = 0; k < 16; ++k) {
            EXPECT_NEAR(xProduct.m[k], (k % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << "bone " << i << " element " << k;
        }
    }
}

TEST(ObjLoaderTests, AnimationFileSkipsWhatItDoesNotKnow)
{
    objtest::CLoadBench xBench;
    CLogCapture xLog;
    ObjBytes viUnknown = AnimVectorPayload(0x4000000A, 4);
    const uint32_t iOdd = 0x40000009u;
    // The type is the first word of the payload. Replacing it leaves a well-formed component of a
    // type the reader does not know.
    std::memcpy(viUnknown.data(), &iOdd, 4);
    const std::vector<SObjChunk> vxChunks = {Comp(AnimVectorPayload(0x4000000A, 4), 1),
                                             {"GOwp", 1, CObjPayloadBytes().U32(0).U32(0).U32(0).Bytes()},
                                             Comp(viUnknown, 1),
                                             Comp(AnimPointPayload(4, 0), 1)};
    ASSERT_TRUE(xBench.LoadAnim(ObjFileBytes(2, 4, "Walk", vxChunks)));
    const SAnimEntry& krAnim = xBench.Anim();
    // The second message carries the animation's name from the file head, not the type that was
    // refused. Two of the four chunks are dropped and the load still succeeds.
    EXPECT_EQ(CLogCapture::Texts(kpkObjDescChannel),
              (std::vector<std::string>{"ERROR: unknown GOD chunk: GOwp\n", "ERROR: unknown GOD anim type: Walk\n"}));
    ASSERT_EQ(+krAnim.m_xComponents.m_iCount, 2);
    // The components kept are stored without gaps and in file order, so the point track, fourth in
    // the file, is at index 1.
    EXPECT_EQ(SelfRelPtr::GetItem4(krAnim.m_xComponents, 0)->As<SCompHead>()->m_iType, ObjType::kVectorTrack);
    EXPECT_EQ(SelfRelPtr::GetItem4(krAnim.m_xComponents, 1)->As<SCompHead>()->m_iType, ObjType::kPointTrack);
    EXPECT_STREQ(SObjStr::Text(krAnim.m_xName), "Walk");
    EXPECT_EQ(+krAnim.m_iFrameCount, 4u);
    EXPECT_EQ(krAnim.m_iEntryFlags & 1u, 1u);
}

}  // namespace

namespace {

// 2100 components of four blocks make 8400, above the limit of 8192, and the refused load must
// give back all it took.
TEST(ObjLoaderTests, FileOfTooManyArenaBlocksIsRefused)
{
    objtest::CLoadBench xBench;
    const auto vxBefore = xBench.Ranges();
    // Record, name, variants and parameters: four blocks each.
    const std::vector<SObjChunk> vxChunks(2100, Comp(ObjParticlePayload(ObjType::kParticleSource, 6, 1, 1, "P")));
    CLogCapture xLog;
    EXPECT_FALSE(xBench.LoadObject(ObjFileBytes(1, 0, "", vxChunks)));
    EXPECT_TRUE(CLogCapture::Has("more than 8192 arena blocks in test.god"));
    EXPECT_EQ(xBench.Ranges(), vxBefore);
    // 2000 components make 8000 blocks and stay below the limit. Loading them on the same bench
    // also shows that it can still be used after the refusal.
    EXPECT_TRUE(xBench.LoadObject(ObjFileBytes(1, 0, "", std::vector<SObjChunk>(2000, vxChunks[0]))));
}

}  // namespace
