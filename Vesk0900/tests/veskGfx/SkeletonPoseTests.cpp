/*
 * Checks skeleton pose evaluation by comparing its skinning matrices, root position and counters
 * with values worked out by hand. CPoseBench lays out a small skeleton and its animation tracks in
 * an arena, runs the evaluator and keeps the pose that the assertions read. A test sets bones and
 * rest transforms, calls Finish to derive the inverse bind matrices, then adds tracks, keys and
 * layers and calls Evaluate. Matrices act on row vectors: the left factor of a product applies
 * first, so a skinning matrix is inverse bind x animated world. BoneTweaks and BoneStats are
 * shared between tests, which restore what they change.
 */
#include "ObjDescTestSupport.h"
#include "veskCore/veskBoneStats.h"
#include "veskGfx/objrender/veskSkeletonPose.h"
#include "veskGfx/veskObjLoader.h"

#include <gtest/gtest.h>

#include <numbers>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using namespace Vesk;

namespace {

constexpr float kfPoseEps = 1e-5f;
constexpr float kfDeg = std::numbers::pi_v<float> / 180.0f;

Quat PoseAxisAngle(float p_fX, float p_fY, float p_fZ, float p_fDegrees)
{
    Quat xQ;
    xQ.FromAxisAngle(Vec3(p_fX, p_fY, p_fZ), p_fDegrees * kfDeg);
    return xQ;
}

// Skeletons, tracks and keys laid out in an arena the way the loader
// leaves them; the inverse bind matrices come from the loader's own walk.
class CPoseBench
{
public:
    // New returns zeroed bytes without running a constructor, so both roots are assigned from
    // default-constructed values here. An unmirrored bone needs a mirror factor of 1, and the
    // inverse bind array stays empty until Finish builds it.
    CPoseBench()
    {
        m_pxSkel = New<SSkeletonRec>();
        m_pxAnim = New<SSkeletonAnimRec>();
        m_pxSkel->m_xRoot = SBone();
        m_pxSkel->m_xRoot.m_fMirror = 1.0f;
        m_pxSkel->m_xInvBind.SetEmpty();
        m_pxAnim->m_xRoot = STrackNode();
        m_pxPose = std::make_unique<SSkeletonPose>();
    }

    // Hands out zero-filled arena memory; T's constructor does not run, and nothing is freed
    // singly, since the block lives as long as the arena. The cast to void* marks the byte-wise
    // fill of a class type as intended.
    template <class T>
    T* New()
    {
        auto* pxOut = reinterpret_cast<T*>(m_xArena.Get().Alloc(sizeof(T)));
        std::memset(static_cast<void*>(pxOut), 0, sizeof(T));
        return pxOut;
    }

    SBone& Root() { return m_pxSkel->m_xRoot; }
    // n children of p_rxParent: identity rest rotation, unmirrored.
    SBone* Children(SBone& p_rxParent, int32_t p_iCount)
    {
        // A failed allocation is reported with EXPECT because the ASSERT macros need a function
        // returning void, and this one returns a pointer.
        EXPECT_TRUE(m_xArena.Get().AllocArray(p_rxParent.m_xChildren, p_iCount, sizeof(SBone)));
        // The number of children is held twice, in the array itself and in this field. Count walks
        // by the array's own number, so the two have to agree.
        p_rxParent.m_iChildCount = uint32_t(p_iCount);
        for (int32_t i = 0; i < p_iCount; ++i) {
            SBone* pxBone = p_rxParent.m_xChildren.At<SBone>(i);
            *pxBone = SBone();
            pxBone->m_fMirror = 1.0f;
        }
        // The children lie side by side, so callers reach the others by indexing from this first
        // one, as in pxKids[1].
        return p_rxParent.m_xChildren.At<SBone>(0);
    }
    static void Rest(SBone& p_rxBone, const Vec3& p_krvT, const Quat& p_krxR = Quat())
    {
        p_rxBone.m_vTranslation.Put(p_krvT);
        // The packed rotation is filled in the order x, y, z, w, the same order PutRotation uses
        // for keys.
        p_rxBone.m_xRotation = SPQuat{p_krxR.x, p_krxR.y, p_krxR.z, p_krxR.w};
    }
    // Counts the bones and builds the inverse bind matrices.
    void Finish()
    {
        // Rest transforms and children must be final by now, because the inverse bind matrices are
        // derived from them and a later change would leave them stale. Both totals are stored
        // before BuildBindPose receives the record. A failed ASSERT leaves only this function; the
        // calling test carries on.
        uint32_t iBones = 0, iTails = 0;
        Count(Root(), iBones, iTails);
        m_pxSkel->m_iBoneCount = iBones;
        m_pxSkel->m_iTailCount = iTails;
        ASSERT_TRUE(BuildBindPose(m_xArena.Get(), *m_pxSkel));
    }

    STrackNode& RootTrack() { return m_pxAnim->m_xRoot; }
    // A track node for p_iBone with p_iKeys keys of kind p_iKind (flags: the
    // node flags).
    static void SetTrack(STrackNode& p_rxTrack, uint8_t p_iBone, uint8_t p_iKind, uint8_t p_iFlags = 0)
    {
        // The target is a bone index in depth-first order: a bone comes before its children, and a
        // child's whole subtree before the next sibling. The kind must be set before Keys is
        // called, which looks up the key size by it.
        p_rxTrack.m_iTarget = p_iBone;
        p_rxTrack.m_iKeyKind = p_iKind;
        p_rxTrack.m_iNodeFlags = p_iFlags;
    }
    STrackNode* ChildTracks(STrackNode& p_rxTrack, int32_t p_iCount)
    {
        EXPECT_TRUE(m_xArena.Get().AllocArray(p_rxTrack.m_xChildren, p_iCount, sizeof(STrackNode)));
        // The count is stored in a byte, so a track node can have at most 255 children.
        p_rxTrack.m_iChildCount = uint8_t(p_iCount);
        for (int32_t i = 0; i < p_iCount; ++i) {
            *p_rxTrack.m_xChildren.At<STrackNode>(i) = STrackNode();
        }
        return p_rxTrack.m_xChildren.At<STrackNode>(0);
    }
    // Key storage of the track's kind; every key starts as the identity.
    uint8_t* Keys(STrackNode& p_rxTrack, int32_t p_iCount)
    {
        // Bytes per key for kinds 0 to 4. Each kind begins with a 16-byte rotation. The tests then
        // write a translation at byte 16 for kind 0, a scale at byte 40 for kind 1, a length at
        // byte 16 for kinds 3 and 4, and a scale at byte 20 for kind 4.
        constexpr int32_t kaiBytes[] = {40, 52, 16, 20, 32};
        const int32_t iBytes = kaiBytes[p_rxTrack.m_iKeyKind] * p_iCount;
        uint8_t* pcKeys = m_xArena.Get().Alloc(uint64_t(iBytes));
        std::memset(pcKeys, 0, size_t(iBytes));
        for (int32_t k = 0; k < p_iCount; ++k) {
            // Sets w of the rotation to 1 and leaves all else at zero, scale included. Tests that
            // have a key of kind 1 or 4 evaluated therefore write its scale themselves.
            PutFloats(pcKeys + k * kaiBytes[p_rxTrack.m_iKeyKind], {0, 0, 0, 1});
        }
        p_rxTrack.m_xKeys.Set(pcKeys);
        return pcKeys;
    }
    static void PutFloats(uint8_t* p_pcAt, std::initializer_list<float> p_xValues)
    {
        // Keys are plain bytes, so each float is copied in with memcpy, which needs neither
        // alignment nor a float object at the target.
        for (float f : p_xValues) {
            std::memcpy(p_pcAt, &f, 4);
            p_pcAt += 4;
        }
    }
    static void PutRotation(uint8_t* p_pcKey, const Quat& p_krxQ)
    {
        PutFloats(p_pcKey, {p_krxQ.x, p_krxQ.y, p_krxQ.z, p_krxQ.w});
    }

    // A fresh evaluation with the primary animation's root track.
    SSkeletonPose& Evaluate(const Mat4& p_krParent, bool p_bPrimary = true)
    {
        // The pose object outlives a call, so the root position, the scaled mark and the track
        // pointers are set afresh; a second call on the same bench then starts from the root
        // tracks again. Layer weights, layer keys, m_iPrimaryKey and the contents of m_axSkin are
        // left as they are, which the tests use to prepare them beforehand.
        SSkeletonPose& rxPose = *m_pxPose;
        rxPose.m_vRootPos = Vec3();
        rxPose.m_iScaled = 0;
        // Without a primary animation both pointers are null, and the bones keep their rest pose
        // apart from any layers.
        rxPose.m_pkPrimary = p_bPrimary ? m_pxAnim : nullptr;
        rxPose.m_pkTrack = p_bPrimary ? &m_pxAnim->m_xRoot : nullptr;
        for (int32_t l = 0; l < rxPose.m_iLayerCount; ++l) {
            rxPose.m_axLayers[l].m_pkTrack = m_apkLayerRoots[l];
        }
        EvaluateSkeletonPose(*m_pxSkel, rxPose, p_krParent);
        return rxPose;
    }
    // Layer l: its root track, weight, key and flags.
    void SetLayer(int32_t p_iLayer, const STrackNode* p_pkRoot, float p_fWeight, int32_t p_iKey, int32_t p_iFlags)
    {
        // The root track is remembered outside the pose so that Evaluate can put it back. kEnabled
        // is added here, so callers pass just the blend flags. The index must be below
        // kiMaxLayers, and the layer count grows to the highest index plus one, so layers are best
        // filled from 0 without gaps.
        m_apkLayerRoots[p_iLayer] = p_pkRoot;
        m_pxPose->m_axLayers[p_iLayer] = SPoseLayer{p_pkRoot, p_fWeight, p_iKey, p_iFlags | PoseLayerFlag::kEnabled};
        m_pxPose->m_iLayerCount = std::max(m_pxPose->m_iLayerCount, p_iLayer + 1);
    }

    SSkeletonRec& Skeleton() { return *m_pxSkel; }
    SSkeletonAnimRec& Anim() { return *m_pxAnim; }
    SSkeletonPose& Pose() { return *m_pxPose; }
    // Valid only after Finish has built the array. The matrix is returned by value, so a copy
    // taken before an evaluation keeps the old numbers.
    Mat4 InvBind(int32_t p_iBone) const { return m_pxSkel->m_xInvBind.At<SPMat4>(p_iBone)->Get(); }

private:
    static void Count(const SBone& p_krBone, uint32_t& po_riBones, uint32_t& po_riTails)
    {
        // Counts the bone itself and then its subtree, the root included, so a lone root gives 1.
        // Bit 4 of the bone flags marks a tail bone, which is counted in both totals.
        ++po_riBones;
        po_riTails += (p_krBone.m_iFlags & 4u) != 0 ? 1 : 0;
        for (int32_t i = 0; i < p_krBone.m_xChildren.m_iCount; ++i) {
            Count(*p_krBone.m_xChildren.At<SBone>(i), po_riBones, po_riTails);
        }
    }

    // Declared first and so destroyed last: the skeleton, animation, tracks and keys that the raw
    // pointers below refer to all live in this arena.
    objtest::CHeapArena m_xArena;
    SSkeletonRec* m_pxSkel = nullptr;
    SSkeletonAnimRec* m_pxAnim = nullptr;
    std::unique_ptr<SSkeletonPose> m_pxPose;
    const STrackNode* m_apkLayerRoots[SSkeletonPose::kiMaxLayers] = {};
};

Mat4 PoseIdentity()
{
    Mat4 x;
    x.SetIdentity();
    return x;
}

// The translation sits in the last row, elements 12 to 14, as row vectors require.
Mat4 PoseTranslate(float p_fX, float p_fY, float p_fZ)
{
    Mat4 x = PoseIdentity();
    x.m[12] = p_fX;
    x.m[13] = p_fY;
    x.m[14] = p_fZ;
    return x;
}

// The rotation part of a matrix whose rows are the images of x, y and z:
// a turn of the point by the angle about the axis, seen row-wise.
Mat4 PoseRowTurn(const Quat& p_krxQ)
{
    Mat4 x = PoseIdentity();
    const Vec3 avAxes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    // Row r is the image of axis r. A turn of 90 degrees about z carries x to y, so row 0 becomes
    // (0, 1, 0).
    for (int32_t r = 0; r < 3; ++r) {
        Vec3 v = avAxes[r];
        p_krxQ.VecRotateU(v);
        x.m[4 * r] = v.x;
        x.m[4 * r + 1] = v.y;
        x.m[4 * r + 2] = v.z;
    }
    return x;
}

void ExpectMatNear(const Mat4& p_krWant, const Mat4& p_krGot, const std::string& p_krsLabel, float p_fEps = kfPoseEps)
{
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(p_krWant.m[i], p_krGot.m[i], p_fEps) << p_krsLabel << " element " << i;
    }
}

void ExpectVecNear(const Vec3& p_krWant, const Vec3& p_krGot, const std::string& p_krsLabel)
{
    EXPECT_NEAR(p_krWant.x, p_krGot.x, kfPoseEps) << p_krsLabel;
    EXPECT_NEAR(p_krWant.y, p_krGot.y, kfPoseEps) << p_krsLabel;
    EXPECT_NEAR(p_krWant.z, p_krGot.z, kfPoseEps) << p_krsLabel;
}

// A parent with rotation, scale and a translation the evaluation drops.
Mat4 PoseParent()
{
    Mat4 x = objtest::MulRows(PoseRowTurn(PoseAxisAngle(0.6f, 0.0f, 0.8f, 35.0f)), PoseIdentity());
    // Doubles the three rows of the 3x3 block, so the parent has a uniform scale of 2 on top of
    // its turn.
    for (int32_t c = 0; c < 3; ++c) {
        x.m[c] *= 2.0f;
        x.m[4 + c] *= 2.0f;
        x.m[8 + c] *= 2.0f;
    }
    x.m[12] = 10.0f;
    x.m[13] = -20.0f;
    x.m[14] = 30.0f;
    return x;
}

// Works on its own copy, so the caller's matrix keeps its translation.
Mat4 PoseNoTranslation(Mat4 p_x)
{
    p_x.m[12] = p_x.m[13] = p_x.m[14] = 0.0f;
    return p_x;
}

}  // namespace

// At rest the inverse bind and the world matrix cancel in each bone, so all four share one
// skinning matrix. The root's translation is left out of the world matrices and reported
// separately: a vertex at the root's (1, 2, 3) is skinned to the origin, and m_vRootPos carries
// the rest.
TEST(SkeletonPoseTests, RestPoseCarriesTheRootTranslationInTheRootPosition)
{
    // Root, a mirrored turned child with a grandchild, and a tail bone.
    CPoseBench xBench;
    CPoseBench::Rest(xBench.Root(), Vec3(1, 2, 3), PoseAxisAngle(0, 0, 1, 30));
    SBone* pxKids = xBench.Children(xBench.Root(), 2);
    CPoseBench::Rest(pxKids[0], Vec3(0, 1, 0.5f), PoseAxisAngle(1, 0, 0, 50));
    // The mirror has to enter the bind pose and the evaluated pose alike; if either dropped it,
    // bones 1 and 2 would no longer match the root.
    pxKids[0].m_fMirror = -1.0f;
    CPoseBench::Rest(*xBench.Children(pxKids[0], 1), Vec3(2, 0, 0), PoseAxisAngle(0, 1, 0, -20));
    pxKids[1].m_iFlags = 4;
    CPoseBench::Rest(pxKids[1], Vec3(-1, 0, 0));
    xBench.Finish();

    const Mat4 xParent = PoseParent();
    const SSkeletonPose& krPose = xBench.Evaluate(xParent, false);
    const Mat4 xWant = objtest::MulRows(PoseTranslate(-1, -2, -3), PoseNoTranslation(xParent));
    for (int32_t i = 0; i < 4; ++i) {
        ExpectMatNear(xWant, krPose.m_axSkin[i], "bone " + std::to_string(i), 1e-4f);
    }
    // The root's rest translation as a row vector times the parent's 3x3 block. With no animation
    // the position and the rest position are the same.
    const Vec3 vRotated(1 * xParent.m[0] + 2 * xParent.m[4] + 3 * xParent.m[8],
                        1 * xParent.m[1] + 2 * xParent.m[5] + 3 * xParent.m[9],
                        1 * xParent.m[2] + 2 * xParent.m[6] + 3 * xParent.m[10]);
    ExpectVecNear(vRotated, krPose.m_vRootPos, "root position");
    ExpectVecNear(vRotated, krPose.m_vRootRest, "root rest");
    // The parent scales by 2, yet the mark stays 0: it tells of scaling done by bones, not by the
    // parent matrix.
    EXPECT_EQ(krPose.m_iScaled, 0);
}

// Bone 1 under the root, both at rest with identity rotations; the root
// turns by its primary key, bone 1 by layers.
struct SLayerCase
{
    const char* m_pkName;
    float m_fWeight;
    int32_t m_iFlags;
    float m_fWantDegrees;  // bone 1's turn about z
};

// Bone 1 has a primary key of 40 degrees and a layer key of 60 about the same axis, so the result
// can be given as one angle.
TEST(SkeletonPoseTests, LayersReplaceOrAddTheirWeightedRotation)
{
    // Replacing blends from the primary to the layer: 0.75 x 40 + 0.25 x 60 = 45 degrees. Adding
    // puts the weighted layer on top: 40 + 0.5 x 60 = 70. The blend has to go by angle, since a
    // normalised straight blend of the quaternions would give about 44.99 degrees and miss
    // kfPoseEps.
    const SLayerCase axCases[] = {
        {"replace at weight 1", 1.0f, PoseLayerFlag::kReplace, 60.0f},
        {"replace at weight 0.25", 0.25f, PoseLayerFlag::kReplace, 0.75f * 40.0f + 0.25f * 60.0f},
        {"add half the angle", 0.5f, 0, 40.0f + 30.0f},
        {"weight 0 leaves the primary", 0.0f, 0, 40.0f},
    };
    for (const SLayerCase& krCase : axCases) {
        CPoseBench xBench;
        SBone* pxBone = xBench.Children(xBench.Root(), 1);
        CPoseBench::Rest(*pxBone, Vec3(1, 0, 0));
        xBench.Finish();
        CPoseBench::SetTrack(xBench.RootTrack(), 0, 2);
        xBench.Keys(xBench.RootTrack(), 1);
        STrackNode* pxPrimary = xBench.ChildTracks(xBench.RootTrack(), 1);
        CPoseBench::SetTrack(*pxPrimary, 1, 2);
        CPoseBench::PutRotation(xBench.Keys(*pxPrimary, 1), PoseAxisAngle(0, 0, 1, 40));
        STrackNode* pxLayer = xBench.New<STrackNode>();
        CPoseBench::SetTrack(*pxLayer, 0, 2);
        xBench.Keys(*pxLayer, 2);
        STrackNode* pxLayerBone = xBench.ChildTracks(*pxLayer, 1);
        CPoseBench::SetTrack(*pxLayerBone, 1, 2);
        // Skips one 16-byte key to write the second. The layer is set to key 1 and its key 0 stays
        // the identity, so reading the wrong key would show as a missing turn.
        CPoseBench::PutRotation(xBench.Keys(*pxLayerBone, 2) + 16, PoseAxisAngle(0, 0, 1, 60));
        xBench.SetLayer(0, pxLayer, krCase.m_fWeight, 1, krCase.m_iFlags);

        const SSkeletonPose& krPose = xBench.Evaluate(PoseIdentity());
        // skin 1 = translate(-1) x turn x translate(1).
        const Mat4 xTurn = PoseRowTurn(PoseAxisAngle(0, 0, 1, krCase.m_fWantDegrees));
        // Bone 1 has its origin at x = 1 and must turn about that point, not about the skeleton's
        // origin.
        const Mat4 xWant = objtest::MulRows(objtest::MulRows(PoseTranslate(-1, 0, 0), xTurn), PoseTranslate(1, 0, 0));
        ExpectMatNear(xWant, krPose.m_axSkin[1], krCase.m_pkName);
        ExpectMatNear(PoseIdentity(), krPose.m_axSkin[0], krCase.m_pkName);
    }
}

// Bone 1 has no primary track and lies at the origin, so its skinning matrix is just its layer
// turn followed by the root's turn.
TEST(SkeletonPoseTests, ReExpressedLayerTurnsAboutTheAxisCarriedByTheParentsAnimation)
{
    // The root turns 90 degrees about z; bone 1's layer key turns about x.
    // Re-expressed, the key acts about the axis the root's turn carries x
    // to; plain, about x itself.
    for (const bool bReExpress : {false, true}) {
        CPoseBench xBench;
        CPoseBench::Rest(*xBench.Children(xBench.Root(), 1), Vec3(0, 0, 0));
        xBench.Finish();
        const Quat xRootTurn = PoseAxisAngle(0, 0, 1, 90);
        const Quat xKey = PoseAxisAngle(1, 0, 0, 90);
        CPoseBench::SetTrack(xBench.RootTrack(), 0, 2);
        CPoseBench::PutRotation(xBench.Keys(xBench.RootTrack(), 1), xRootTurn);
        STrackNode* pxLayer = xBench.New<STrackNode>();
        CPoseBench::SetTrack(*pxLayer, 0, 2);
        xBench.Keys(*pxLayer, 1);
        STrackNode* pxLayerBone = xBench.ChildTracks(*pxLayer, 1);
        CPoseBench::SetTrack(*pxLayerBone, 1, 2);
        CPoseBench::PutRotation(xBench.Keys(*pxLayerBone, 1), xKey);
        xBench.SetLayer(0, pxLayer, 1.0f, 0, bReExpress ? PoseLayerFlag::kReExpress : 0);

        const SSkeletonPose& krPose = xBench.Evaluate(PoseIdentity());
        // skin 1 = U(Q1) x U(root turn): take the root's turn back off.
        const Mat4 xRootRows = PoseRowTurn(xRootTurn);
        // The transpose of a pure rotation is its inverse, so this undoes the root's turn.
        Mat4 xBack = PoseIdentity();
        for (int32_t r = 0; r < 3; ++r) {
            for (int32_t c = 0; c < 3; ++c) {
                xBack.m[4 * r + c] = xRootRows.m[4 * c + r];
            }
        }
        const Mat4 xOwn = objtest::MulRows(krPose.m_axSkin[1], xBack);
        // The root's turn carries x to y.
        const Quat xWantTurn = bReExpress ? PoseAxisAngle(0, 1, 0, 90) : xKey;
        ExpectMatNear(PoseRowTurn(xWantTurn), xOwn, bReExpress ? "re-expressed" : "plain");
    }
}

// Bones 0 to 31 form a single chain, and the world matrix of the last one is a product of 32
// rotations. A length error repeated in each factor would add up to roughly 32 times its size at
// the end.
TEST(SkeletonPoseTests, ReExpressedLayersDownALongChainKeepTheMatricesRigid)
{
    // A chain of 32 bones, each turned by its primary key and by a
    // re-expressed layer of weight 0.3: float rounding leaves the blended
    // rotations a little off unit length, and that must not grow down the
    // chain. Every skinning matrix stays a rotation (rows of unit length).
    constexpr int32_t kiBones = 32;
    CPoseBench xBench;
    SBone* pxBone = &xBench.Root();
    for (int32_t i = 1; i < kiBones; ++i) {
        pxBone = xBench.Children(*pxBone, 1);
        CPoseBench::Rest(*pxBone, Vec3(0.5f, 0.1f, 0), PoseAxisAngle(0, 0, 1, 3.0f * float(i)));
    }
    xBench.Finish();
    STrackNode* pxLayer = xBench.New<STrackNode>();
    // Two cursors go down the primary and the layer tracks in step, one bone per round, so both
    // trees have the shape of the skeleton.
    STrackNode* apxTrack[2] = {&xBench.RootTrack(), pxLayer};
    for (int32_t i = 0; i < kiBones; ++i) {
        for (int32_t t = 0; t < 2; ++t) {
            CPoseBench::SetTrack(*apxTrack[t], uint8_t(i), 2);
            CPoseBench::PutRotation(xBench.Keys(*apxTrack[t], 1), PoseAxisAngle(0.6f, 0, 0.8f, t == 0 ? 11.0f : 17.0f));
            // The last bone gets no child track, because there is no bone 32 for it to target.
            if (i + 1 < kiBones) {
                apxTrack[t] = xBench.ChildTracks(*apxTrack[t], 1);
            }
        }
    }
    xBench.SetLayer(0, pxLayer, 0.3f, 0, PoseLayerFlag::kReExpress);

    const SSkeletonPose& krPose = xBench.Evaluate(PoseIdentity());
    for (int32_t i = 0; i < kiBones; ++i) {
        for (int32_t r = 0; r < 3; ++r) {
            // Each row takes four floats, of which the first three belong to the rotation. With an
            // identity parent and no scale keys their length must stay 1.
            const float* pkRow = krPose.m_axSkin[i].m + 4 * r;
            const float fLength = std::sqrt(pkRow[0] * pkRow[0] + pkRow[1] * pkRow[1] + pkRow[2] * pkRow[2]);
            EXPECT_NEAR(1.0f, fLength, 1e-4f) << "bone " << i << " row " << r;
        }
    }
}

// The weighted sum without adaptation is (1, 0, 0) + 0.5 x (0, 2, 0) = (1, 1, 0), which the cases
// then scale or shift.
TEST(SkeletonPoseTests, RootMotionScalesByTheHeightRatioAndShiftsOnlyThePrimary)
{
    struct SCase
    {
        const char* m_pkName;
        uint32_t m_iAnimFlags;
        float m_fRefHeight;
        Vec3 m_vWantMotion;  // root position minus rest
    };
    // Root rest height 2; the primary key moves (1, 0, 0), the layer at
    // weight 0.5 moves (0, 2, 0).
    const SCase axCases[] = {
        {"adaptation off", 0x8, 1.0f, Vec3(1, 1, 0)},
        {"height ratio 2", 0x4 | 0x8, 1.0f, Vec3(2, 2, 0)},
        {"reference height at epsilon", 0x4 | 0x8, 1.0e-7f, Vec3(1, 1, 0)},
        {"height offset 1", 0x4 | 0x10, 3.0f, Vec3(1, 1, 1)},
        {"ratio wins over offset", 0x4 | 0x8 | 0x10, 4.0f, Vec3(0.5f, 0.5f, 0)},
    };
    for (const SCase& krCase : axCases) {
        CPoseBench xBench;
        CPoseBench::Rest(xBench.Root(), Vec3(0, 0, 2));
        xBench.Finish();
        xBench.Anim().m_iAnimFlags = krCase.m_iAnimFlags;
        xBench.Anim().m_fRefHeight = krCase.m_fRefHeight;
        CPoseBench::SetTrack(xBench.RootTrack(), 0, 0);
        // The translation of a kind-0 key follows its 16-byte rotation.
        CPoseBench::PutFloats(xBench.Keys(xBench.RootTrack(), 1) + 16, {1, 0, 0});
        STrackNode* pxLayer = xBench.New<STrackNode>();
        CPoseBench::SetTrack(*pxLayer, 0, 0);
        CPoseBench::PutFloats(xBench.Keys(*pxLayer, 1) + 16, {0, 2, 0});
        xBench.SetLayer(0, pxLayer, 0.5f, 0, 0);

        const SSkeletonPose& krPose = xBench.Evaluate(PoseIdentity());
        const Vec3 vMotion(krPose.m_vRootPos.x - krPose.m_vRootRest.x, krPose.m_vRootPos.y - krPose.m_vRootRest.y,
                           krPose.m_vRootPos.z - krPose.m_vRootRest.z);
        ExpectVecNear(krCase.m_vWantMotion, vMotion, krCase.m_pkName);
    }
}

// The stretch factor of bone 1 is its child's animated distance over the rest distance, here (1 +
// 0.5) / 1 = 1.5.
TEST(SkeletonPoseTests, StretchScalesOnlyTheStretchedBone)
{
    // Bone 1 at x = 2 with child bone 2 at rest x = 1; bone 2's length key
    // moves it to x = 1.5.
    struct SCase
    {
        const char* m_pkName;
        uint32_t m_iFlags;
        uint8_t m_iChildKind;
        float m_fWantCross;
        float m_fWantStretch;
    };
    // Bit 1 stretches along the bone alone. Bit 2 by itself also thins the bone across, by 1 /
    // 1.5; with both bits set the width stays. A child track of kind 2 holds no length, so nothing
    // stretches.
    const SCase axCases[] = {
        {"flags word 2", 2, 3, 1.0f / 1.5f, 1.5f},   {"flags word 1", 1, 4, 1.0f, 1.5f},
        {"flags word 3", 3, 3, 1.0f, 1.5f},          {"no stretch bits", 0, 3, 1.0f, 1.0f},
        {"child track of kind 2", 2, 2, 1.0f, 1.0f},
    };
    for (const SCase& krCase : axCases) {
        CPoseBench xBench;
        SBone* pxBone = xBench.Children(xBench.Root(), 1);
        CPoseBench::Rest(*pxBone, Vec3(2, 0, 0));
        pxBone->m_iFlags = krCase.m_iFlags;
        CPoseBench::Rest(*xBench.Children(*pxBone, 1), Vec3(1, 0, 0));
        xBench.Finish();
        CPoseBench::SetTrack(xBench.RootTrack(), 0, 2, TrackFlag::kNoKeys);
        STrackNode* pxTrack1 = xBench.ChildTracks(xBench.RootTrack(), 1);
        CPoseBench::SetTrack(*pxTrack1, 1, 2, TrackFlag::kNoKeys);
        STrackNode* pxTrack2 = xBench.ChildTracks(*pxTrack1, 1);
        CPoseBench::SetTrack(*pxTrack2, 2, krCase.m_iChildKind);
        uint8_t* pcKeys = xBench.Keys(*pxTrack2, 3);
        if (krCase.m_iChildKind >= 3) {
            const int32_t iBytes = krCase.m_iChildKind == 3 ? 20 : 32;
            // Writes the length of key 2, the key selected by m_iPrimaryKey below. Keys 0 and 1
            // keep length 0 and would give no stretch.
            CPoseBench::PutFloats(pcKeys + 2 * iBytes + 16, {0.5f});
            if (krCase.m_iChildKind == 4) {
                CPoseBench::PutFloats(pcKeys + 2 * iBytes + 20, {1, 1, 1});
            }
        }
        xBench.Pose().m_iPrimaryKey = 2;

        const SSkeletonPose& krPose = xBench.Evaluate(PoseIdentity());
        // Bone 1: translate(-2) x diag(s, c, c) x translate(2).
        Mat4 xWant1 = PoseIdentity();
        xWant1.m[0] = krCase.m_fWantStretch;
        xWant1.m[5] = xWant1.m[10] = krCase.m_fWantCross;
        // From (x - 2) x s + 2: at s = 1.5 the offset is 2 - 3 = -1, which keeps the bone's own
        // origin at x = 2 in place.
        xWant1.m[12] = 2.0f - 2.0f * krCase.m_fWantStretch;
        ExpectMatNear(xWant1, krPose.m_axSkin[1], krCase.m_pkName);
        // Bone 2 moved by its length key alone, unscaled.
        const float fMoved = krCase.m_iChildKind >= 3 ? 0.5f : 0.0f;
        ExpectMatNear(PoseTranslate(fMoved, 0, 0), krPose.m_axSkin[2], krCase.m_pkName);
        EXPECT_EQ(krPose.m_iScaled, krCase.m_fWantStretch != 1.0f || krCase.m_iChildKind == 4 ? 1 : 0)
            << krCase.m_pkName;
    }
}

// Bone 1 asks for stretching and the child's kind 3 has a length, so the node flags alone decide
// that it stays unstretched.
TEST(SkeletonPoseTests, StretchIgnoresAChildTrackWithoutKeysOfItsOwn)
{
    // A constant or key-less child track has no length to read.
    for (const uint8_t iFlags : {TrackFlag::kConstant, TrackFlag::kNoKeys}) {
        CPoseBench xBench;
        SBone* pxBone = xBench.Children(xBench.Root(), 1);
        pxBone->m_iFlags = 2;
        CPoseBench::Rest(*xBench.Children(*pxBone, 1), Vec3(1, 0, 0));
        xBench.Finish();
        CPoseBench::SetTrack(xBench.RootTrack(), 0, 2, TrackFlag::kNoKeys);
        STrackNode* pxTrack1 = xBench.ChildTracks(xBench.RootTrack(), 1);
        CPoseBench::SetTrack(*pxTrack1, 1, 2, TrackFlag::kNoKeys);
        CPoseBench::SetTrack(*xBench.ChildTracks(*pxTrack1, 1), 2, 3, iFlags);
        // No key storage was made for the child, so key 5 has nothing behind it and the flags must
        // be looked at before the key.
        xBench.Pose().m_iPrimaryKey = 5;
        const SSkeletonPose& krPose = xBench.Evaluate(PoseIdentity());
        ExpectMatNear(PoseIdentity(), krPose.m_axSkin[1], "flags " + std::to_string(iFlags));
    }
}

// The layer's scale is weighted as a distance from 1: 1 + 0.5 x (3 - 1) = 2 in y. Multiplied with
// the primary's (2, 1, 1) this gives (2, 2, 1).
TEST(SkeletonPoseTests, ScaleKeysOfPrimaryAndLayerScaleTheBoneAndItsChildren)
{
    // Bone 1 at x = 1 with a child at x = 1. The primary key of kind 4
    // scales by (2, 1, 1); a kind-1 layer at weight 0.5 with scale
    // (1, 3, 1) adds the factors (1, 2, 1).
    CPoseBench xBench;
    SBone* pxBone = xBench.Children(xBench.Root(), 1);
    CPoseBench::Rest(*pxBone, Vec3(1, 0, 0));
    CPoseBench::Rest(*xBench.Children(*pxBone, 1), Vec3(1, 0, 0));
    xBench.Finish();
    CPoseBench::SetTrack(xBench.RootTrack(), 0, 2, TrackFlag::kNoKeys);
    STrackNode* pxTrack = xBench.ChildTracks(xBench.RootTrack(), 1);
    CPoseBench::SetTrack(*pxTrack, 1, 4);
    // After the rotation a kind-4 key holds the length, 0.25, and then the scale (2, 1, 1).
    CPoseBench::PutFloats(xBench.Keys(*pxTrack, 1) + 16, {0.25f, 2, 1, 1});
    STrackNode* pxLayer = xBench.New<STrackNode>();
    CPoseBench::SetTrack(*pxLayer, 0, 2, TrackFlag::kNoKeys);
    STrackNode* pxLayerBone = xBench.ChildTracks(*pxLayer, 1);
    CPoseBench::SetTrack(*pxLayerBone, 1, 1);
    CPoseBench::PutFloats(xBench.Keys(*pxLayerBone, 1) + 40, {1, 3, 1});
    xBench.SetLayer(0, pxLayer, 0.5f, 0, 0);

    const SSkeletonPose& krPose = xBench.Evaluate(PoseIdentity());
    // Bone 1's world: diag(2, 2, 1) with the translation 1 + 0.25.
    Mat4 xWorld1 = PoseIdentity();
    xWorld1.m[0] = 2.0f;
    xWorld1.m[5] = 2.0f;
    xWorld1.m[12] = 1.25f;
    ExpectMatNear(objtest::MulRows(PoseTranslate(-1, 0, 0), xWorld1), krPose.m_axSkin[1], "bone 1");
    // Its child inherits the scale: translate(-2) x translate(1) x W1.
    ExpectMatNear(objtest::MulRows(PoseTranslate(-1, 0, 0), xWorld1), krPose.m_axSkin[2], "bone 2");
    EXPECT_EQ(krPose.m_iScaled, 1);
}

// Finish numbers bone 4's child 5 and the last child 6. With the switch on, the evaluation gives
// that child no index, so the last child takes 5 and slot 6 is not written.
TEST(SkeletonPoseTests, SkipBonesLeavesTheSubtreeAndRenumbersTheRest)
{
    // Root with children 1, 2, 3, 4 (which has a child) and a last child
    // that becomes bone 5 when bone 4's subtree takes no index. A track
    // for bone 5 turns whichever bone takes that index.
    CPoseBench xBench;
    SBone* pxKids = xBench.Children(xBench.Root(), 5);
    CPoseBench::Rest(pxKids[3], Vec3(1, 0, 0));
    // Back at the origin, so that bone 5's inverse bind is the identity.
    CPoseBench::Rest(*xBench.Children(pxKids[3], 1), Vec3(-1, 0, 0));
    xBench.Finish();
    // Copied before the evaluation, which overwrites bone 4's inverse bind with the identity.
    const Mat4 xInvBind4 = xBench.InvBind(4);
    CPoseBench::SetTrack(xBench.RootTrack(), 0, 2, TrackFlag::kNoKeys);
    STrackNode* pxTrack = xBench.ChildTracks(xBench.RootTrack(), 1);
    CPoseBench::SetTrack(*pxTrack, 5, 2);
    CPoseBench::PutRotation(xBench.Keys(*pxTrack, 1), PoseAxisAngle(0, 0, 1, 90));
    Mat4 xSentinel;
    for (float& f : xSentinel.m) {
        f = 7.0f;
    }
    // Evaluate does not clear the matrices, so a slot still full of sevens shows that it was not
    // written.
    for (Mat4& rxSkin : xBench.Pose().m_axSkin) {
        rxSkin = xSentinel;
    }

    BoneTweaks().m_bSkipBones = true;
    const SSkeletonPose& krPose = xBench.Evaluate(PoseIdentity());
    // Switched off straight after the evaluation and ahead of the checks, so that other tests do
    // not run with it.
    BoneTweaks().m_bSkipBones = false;
    EXPECT_FLOAT_EQ(xInvBind4.m[12], -1.0f);
    ExpectMatNear(PoseIdentity(), xBench.InvBind(4), "bone 4's inverse bind");
    ExpectMatNear(xSentinel, krPose.m_axSkin[4], "bone 4");
    ExpectMatNear(xSentinel, krPose.m_axSkin[6], "bone 6");
    ExpectMatNear(PoseRowTurn(PoseAxisAngle(0, 0, 1, 90)), krPose.m_axSkin[5], "bone 5");
    for (int32_t i = 0; i < 4; ++i) {
        ExpectMatNear(PoseIdentity(), krPose.m_axSkin[i], "bone " + std::to_string(i));
    }
}

// In each evaluation bone 1 is rotated, while the key-less root and the nearly unturned bone 2
// count as identity. Two evaluations give 2 rotated and 4 identity bones.
TEST(SkeletonPoseTests, CountersCountEvaluationsAndRotatedAndSkippedBones)
{
    CPoseBench xBench;
    xBench.Children(xBench.Root(), 2);
    xBench.Finish();
    CPoseBench::SetTrack(xBench.RootTrack(), 0, 2, TrackFlag::kNoKeys);
    STrackNode* pxTrack = xBench.ChildTracks(xBench.RootTrack(), 2);
    CPoseBench::SetTrack(pxTrack[0], 1, 2);
    CPoseBench::PutRotation(xBench.Keys(pxTrack[0], 1), PoseAxisAngle(0, 0, 1, 30));
    // Within 0.001 of the identity: skipped.
    CPoseBench::SetTrack(pxTrack[1], 2, 2);
    CPoseBench::PutRotation(xBench.Keys(pxTrack[1], 1), Quat(0.0009f, 0, 0, 1));

    // The counters add up over evaluations and tests, so they start from zero here and are cleared
    // again at the end.
    BoneStats().Reset();
    xBench.Evaluate(PoseIdentity());
    xBench.Evaluate(PoseIdentity());
    EXPECT_EQ(BoneStats().m_iSkeletons, 2u);
    EXPECT_EQ(BoneStats().m_iRotatedBones, 2u);
    EXPECT_EQ(BoneStats().m_iIdentityBones, 4u);
    // Without the switch every bone is rotated.
    BoneTweaks().m_bSkipIdentityAnim = false;
    xBench.Evaluate(PoseIdentity());
    BoneTweaks().m_bSkipIdentityAnim = true;
    // The third evaluation rotates all three bones, 2 + 3 = 5, and adds nothing to the identity
    // count.
    EXPECT_EQ(BoneStats().m_iRotatedBones, 5u);
    EXPECT_EQ(BoneStats().m_iIdentityBones, 4u);
    BoneStats().Reset();
}
