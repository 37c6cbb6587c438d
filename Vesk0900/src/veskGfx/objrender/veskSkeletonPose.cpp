/*
 * Computes skinning matrices by walking a bone tree depth first, each child being placed by its
 * parent's animated matrix. EvaluateSkeletonPose sets up the height correction, the root rest
 * position and the two bone counters, then hands the root to EvaluateBonePose, which recurses. At
 * a bone the rest transform comes first, then the primary key, then the layers in index order, and
 * only then the world and skinning matrices. The pose record is shared working state: the walk
 * moves its track pointers, so these have to point at the root tracks again before another
 * evaluation.
 */
#include "veskGfx/objrender/veskSkeletonPose.h"

#include "veskCore/veskBoneStats.h"
#include "veskGfx/objrender/veskBoneMath.h"
#include "yem/yTweakHub.h"

#include <cmath>

namespace Vesk {

namespace {

// What one bone gathers from its tracks before its matrices are made.
struct SBoneState
{
    Mat4 m_xLocal;
    Vec3 m_vPending;  // root displacement of the primary key
    float m_fStretch = 1.0f;
    float m_fCross = 1.0f;
    Quat m_xAnimated;
};

bool BoneIsSkipped(int32_t p_iBone)
{
    constexpr int32_t kaiSkipped[] = {4, 9, 18, 19, 21, 26, 38};
    for (int32_t iSkipped : kaiSkipped) {
        if (p_iBone == iSkipped) {
            return true;
        }
    }
    return false;
}

void BoneSetIdentity(SPMat4& po_rxMatrix)
{
    Mat4 xIdentity;
    xIdentity.SetIdentity();
    std::memcpy(po_rxMatrix.m, xIdentity.m, sizeof xIdentity.m);
}

// The ratio (o + x) / x of the stretch rule, from the first child track's
// length at p_iKey and the first child bone's rest x; false when the rule
// does not apply. The child track must hold keys of its own: a constant or
// key-less track has no length to read. Without a first child bone, or
// with its rest x at 0, the ratio is 1.
bool BoneStretchRatio(const SBone& p_krBone, const STrackNode& p_krTrack, int32_t p_iKey, float& po_rfRatio)
{
    // Bit 0 or bit 1 turns the rule on; the exact value 2 also scales the cross axes, see
    // BoneSetStretch.
    if ((p_krBone.m_iFlags & 3u) == 0 || p_krTrack.m_xChildren.IsEmpty()) {
        return false;
    }
    const STrackNode& krChild = *p_krTrack.m_xChildren.At<STrackNode>(0);
    if ((krChild.m_iKeyKind != 3 && krChild.m_iKeyKind != 4) || !BoneTrackKeyed(krChild)) {
        return false;
    }
    po_rfRatio = 1.0f;
    if (!p_krBone.m_xChildren.IsEmpty()) {
        const float fX = p_krBone.m_xChildren.At<SBone>(0)->m_vTranslation.x;
        if (fX != 0.0f) {
            // The child's length key is added to its rest x when the child is placed, so this bone
            // is stretched to reach it: rest x 10 and a key of 5 put the child at 15 and give 15 /
            // 10 = 1.5.
            po_rfRatio = (BoneKeyLength(BoneKey(krChild, p_iKey)) + fX) / fX;
        }
    }
    return true;
}

void BoneSetStretch(const SBone& p_krBone, float p_fStretch, SBoneState& p_rxState)
{
    p_rxState.m_fStretch = p_fStretch;
    // An exact comparison: with another bit set as well, the cross factor stays 1. A stretch of
    // 1.25 gives 0.8 on both cross axes.
    if (p_krBone.m_iFlags == 2u) {
        p_rxState.m_fCross = 1.0f / p_fStretch;
    }
}

// The rest rotation and translation; the root keeps its translation in the
// root position instead.
void BoneRestLocal(const SBone& p_krBone, int32_t p_iBone, const Mat4& p_krParent, SSkeletonPose& p_rxPose,
                   Mat4& po_rxLocal)
{
    po_rxLocal = BoneRotation(p_krBone.m_xRotation.Get(), false);
    const Vec3 vRest = p_krBone.m_vTranslation.Get();
    if (p_iBone != 0) {
        po_rxLocal.m[12] = vRest.x;
        po_rxLocal.m[13] = vRest.y;
        po_rxLocal.m[14] = vRest.z;
    } else {
        // Assigned, not added: this drops the previous root position, so it has to run before any
        // key adds root motion.
        p_rxPose.m_vRootPos = BoneRotate(vRest, p_krParent);
        // Rotated in place, which is why EvaluateSkeletonPose reloads it for each evaluation.
        p_rxPose.m_vRootRest = BoneRotate(p_rxPose.m_vRootRest, p_krParent);
    }
    // Negates the first three columns of all four rows, translation included, which mirrors the
    // bone through its parent's origin; the fourth column stays as it is.
    if (p_krBone.m_fMirror < 0.0f) {
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t c = 0; c < 3; ++c) {
                po_rxLocal.m[4 * r + c] = -po_rxLocal.m[4 * r + c];
            }
        }
    }
}

// Displacement, scale, length and rotation of the primary track's key.
void BonePrimaryKey(const STrackNode& p_krTrack, const Mat4& p_krParent, SSkeletonPose& p_rxPose, SBoneState& p_rxState)
{
    // Kinds 0 and 1 carry a displacement, 1 and 4 a scale, 3 and 4 a length; a rotation is read
    // for all of them.
    const uint8_t iKind = p_krTrack.m_iKeyKind;
    const uint8_t* pkKey = BoneKey(p_krTrack, p_rxPose.m_iPrimaryKey);
    if (iKind <= 1) {
        Vec3 vD = BoneRotate(BoneKeyDisplacement(pkKey), p_krParent);
        if (p_rxPose.m_fHeightRatio != 0.0f) {
            vD = Vec3(vD.x * p_rxPose.m_fHeightRatio, vD.y * p_rxPose.m_fHeightRatio, vD.z * p_rxPose.m_fHeightRatio);
        }
        if (p_rxPose.m_fHeightOffset != 0.0f) {
            vD.z += p_rxPose.m_fHeightOffset;
        }
        // Held back until the layers have run, because a layer of kind 1 still scales it.
        p_rxState.m_vPending = vD;
    }
    if (iKind == 1 || iKind == 4) {
        const Vec3 vScale = BoneKeyScale(pkKey, iKind);
        BoneScaleRows(p_rxState.m_xLocal, vScale.x, vScale.y, vScale.z);
        p_rxPose.m_iScaled = 1;
    }
    if (iKind >= 3) {
        // Added to the rest x already there, so the key holds a difference from the rest length.
        p_rxState.m_xLocal.m[12] += BoneKeyLength(pkKey);
    }
    p_rxState.m_xAnimated = BoneKeyRotation(pkKey);
}

void BonePrimary(const SBone& p_krBone, const STrackNode* p_pkTrack, const Mat4& p_krParent, SSkeletonPose& p_rxPose,
                 SBoneState& p_rxState)
{
    if (p_pkTrack == nullptr) {
        return;
    }
    if ((p_pkTrack->m_iNodeFlags & TrackFlag::kConstant) != 0) {
        if (!p_pkTrack->m_xKeys.IsNone()) {
            p_rxState.m_xAnimated = BoneKeyRotation(p_pkTrack->m_xKeys.Get());
        }
    } else if (BoneTrackKeyed(*p_pkTrack)) {
        BonePrimaryKey(*p_pkTrack, p_krParent, p_rxPose, p_rxState);
    }
    float fRatio;
    if (BoneStretchRatio(p_krBone, *p_pkTrack, p_rxPose.m_iPrimaryKey, fRatio)) {
        BoneSetStretch(p_krBone, fRatio, p_rxState);
    }
}

// D C^-1 K C D^-1. The blended rotations are never renormalised, so D and C
// drift from unit length; with conjugates for inverses, K would take |D|^4
// and the drift would triple from bone to bone down a chain (a 21-bone chain
// reaches infinity). The true inverses keep |K|.
Quat BoneReExpress(const Quat& p_krK, const Quat& p_krC, const Quat& p_krD)
{
    // When no bone above is rotated by its animation, D equals C and the result is K itself.
    const Quat xK = p_krD * BoneConjugate(p_krC) * p_krK * p_krC * BoneConjugate(p_krD);
    const float fC = p_krC.x * p_krC.x + p_krC.y * p_krC.y + p_krC.z * p_krC.z + p_krC.w * p_krC.w;
    const float fD = p_krD.x * p_krD.x + p_krD.y * p_krD.y + p_krD.z * p_krD.z + p_krD.w * p_krD.w;
    const float fInv = 1.0f / (fC * fD);
    return Quat(xK.x * fInv, xK.y * fInv, xK.z * fInv, xK.w * fInv);
}

// One layer's key: rotation (scaled by the weight, replacing or
// re-expressed), root motion, scale and length.
void BoneLayerKey(const SPoseLayer& p_krLayer, const Quat& p_krC, const Quat& p_krD, const Mat4& p_krParent,
                  SSkeletonPose& p_rxPose, SBoneState& p_rxState)
{
    const STrackNode& krTrack = *p_krLayer.m_pkTrack;
    const uint8_t iKind = krTrack.m_iKeyKind;
    const uint8_t* pkKey = BoneKey(krTrack, p_krLayer.m_iKey);
    const float fW = p_krLayer.m_fWeight;
    Quat xK = BoneKeyRotation(pkKey);
    xK.Scale(fW);
    // A replacing layer first fades what the primary track and earlier layers left: at weight 0.25
    // that is scaled by 0.75, at weight 1 by 0. Its own key is never re-expressed, whatever the
    // other flag says.
    if ((p_krLayer.m_iFlags & PoseLayerFlag::kReplace) != 0) {
        p_rxState.m_xAnimated.Scale(1.0f - fW);
    } else if (iKind >= 2 && (p_krLayer.m_iFlags & PoseLayerFlag::kReExpress) != 0) {
        xK = BoneReExpress(xK, p_krC, p_krD);
    }
    p_rxState.m_xAnimated = p_rxState.m_xAnimated * xK;
    if (iKind <= 1) {
        const float fF = p_rxPose.m_fHeightRatio != 0.0f ? p_rxPose.m_fHeightRatio * fW : fW;
        const Vec3 vD = BoneRotate(BoneKeyDisplacement(pkKey), p_krParent);
        p_rxPose.m_vRootPos = Vec3(p_rxPose.m_vRootPos.x + vD.x * fF, p_rxPose.m_vRootPos.y + vD.y * fF,
                                   p_rxPose.m_vRootPos.z + vD.z * fF);
    }
    if (iKind == 1 || iKind == 4) {
        const Vec3 vS = BoneKeyScale(pkKey, iKind);
        // Blends from 1 towards the key's scale: a scale of 3 at weight 0.5 gives 1 - 0.5 x (1 -
        // 3) = 2.
        const float fX = 1.0f - fW * (1.0f - vS.x), fY = 1.0f - fW * (1.0f - vS.y), fZ = 1.0f - fW * (1.0f - vS.z);
        if (iKind == 1) {
            Vec3& rvD = p_rxState.m_vPending;
            rvD = Vec3(rvD.x * fX, rvD.y * fY, rvD.z * fZ);
        }
        BoneScaleRows(p_rxState.m_xLocal, fX, fY, fZ);
        p_rxPose.m_iScaled = 1;
    }
    if (iKind >= 3) {
        p_rxState.m_xLocal.m[12] += fW * BoneKeyLength(pkKey);
    }
}

void BoneLayers(const SBone& p_krBone, int32_t p_iBone, const Quat& p_krC, const Quat& p_krD, const Mat4& p_krParent,
                SSkeletonPose& p_rxPose, SBoneState& p_rxState)
{
    for (int32_t l = 0; l < p_rxPose.m_iLayerCount; ++l) {
        const SPoseLayer& krLayer = p_rxPose.m_axLayers[l];
        const STrackNode* pkTrack = krLayer.m_pkTrack;
        // Constant tracks count for the primary animation only; in a layer they add neither
        // rotation nor stretch.
        if (pkTrack == nullptr || pkTrack->m_iTarget != static_cast<uint8_t>(p_iBone) ||
            (pkTrack->m_iNodeFlags & TrackFlag::kConstant) != 0) {
            continue;
        }
        if (BoneTrackKeyed(*pkTrack)) {
            BoneLayerKey(krLayer, p_krC, p_krD, p_krParent, p_rxPose, p_rxState);
        }
        float fRatio;
        if (BoneStretchRatio(p_krBone, *pkTrack, krLayer.m_iKey, fRatio)) {
            // The ratio is weighted towards 1: 1.5 at weight 0.5 gives 1 - (1 - 1.5) x 0.5 = 1.25,
            // and that replaces any stretch set before.
            BoneSetStretch(p_krBone, 1.0f - (1.0f - fRatio) * krLayer.m_fWeight, p_rxState);
        }
    }
}

// Only w near +1 passes. The opposite quaternion, w near -1, is the same rotation but takes the
// full product. A w of 0.9995 passes (0.5 < 1), a w of 0.998 does not (2).
bool BoneIsIdentity(const Quat& p_krQ)
{
    // Each component times 1000, truncated, is 0.
    return std::fabs(p_krQ.x * 1000.0f) < 1.0f && std::fabs(p_krQ.y * 1000.0f) < 1.0f &&
           std::fabs(p_krQ.z * 1000.0f) < 1.0f && std::fabs((p_krQ.w - 1.0f) * 1000.0f) < 1.0f;
}

// W = L x P, then the animated rotation before it.
void BoneWorld(const SBoneState& p_krState, const Mat4& p_krParent, Mat4& po_rxWorld)
{
    BoneMul(p_krState.m_xLocal, p_krParent, po_rxWorld);
    if (BoneTweaks().m_bSkipIdentityAnim && BoneIsIdentity(p_krState.m_xAnimated)) {
        ++BoneStats().m_iIdentityBones;
        return;
    }
    const Mat4 xWorld = po_rxWorld;
    BoneMul(BoneRotation(p_krState.m_xAnimated, true), xWorld, po_rxWorld);
    ++BoneStats().m_iRotatedBones;
}

// The skinning matrix: inverse bind x (stretch x W); the stretch stays
// with this bone.
void BoneSkin(const SBoneState& p_krState, const Mat4& p_krWorld, const SPMat4& p_krInvBind, SSkeletonPose& p_rxPose,
              Mat4& po_rxSkin)
{
    // Scaled in a copy: the children are placed by the unstretched world matrix, or the stretch
    // would multiply down the chain.
    Mat4 xSkin = p_krWorld;
    if (p_krState.m_fStretch != 1.0f) {
        BoneScaleRows(xSkin, p_krState.m_fStretch, p_krState.m_fCross, p_krState.m_fCross);
        p_rxPose.m_iScaled = 1;
    }
    BoneMul(p_krInvBind.Get(), xSkin, po_rxSkin);
}

// The first child track of p_pkTrack that drives bone p_iBone, else the
// track itself.
const STrackNode* BoneChildTrack(const STrackNode* p_pkTrack, int32_t p_iBone)
{
    if (p_pkTrack == nullptr || p_pkTrack->m_xChildren.IsEmpty()) {
        return p_pkTrack;
    }
    for (int32_t k = 0; k < p_pkTrack->m_xChildren.m_iCount; ++k) {
        const STrackNode* pkChild = p_pkTrack->m_xChildren.At<STrackNode>(k);
        if (pkChild->m_iTarget == static_cast<uint8_t>(p_iBone)) {
            return pkChild;
        }
    }
    // Staying on the parent's track lets the walk pass a bone with no track: that bone finds no
    // match, and its children search the same child tracks again.
    return p_pkTrack;
}

struct SBoneWalk
{
    SPMat4* m_pxInvBind;
    SSkeletonPose& m_rxPose;
    int32_t& m_riMain;
    int32_t& m_riTail;
};

void BoneChildren(const SBone& p_krBone, const STrackNode* p_pkEntryTrack, const Mat4& p_krWorld, const Quat& p_krC,
                  const Quat& p_krB, SBoneWalk& p_rxWalk)
{
    if (p_krBone.m_xChildren.IsEmpty()) {
        return;
    }
    SSkeletonPose& rxPose = p_rxWalk.m_rxPose;
    // The recursion moves the layers' tracks, so each child has to start from the pointers this
    // bone had.
    const STrackNode* apkLayerTracks[SSkeletonPose::kiMaxLayers];
    for (int32_t l = 0; l < rxPose.m_iLayerCount; ++l) {
        apkLayerTracks[l] = rxPose.m_axLayers[l].m_pkTrack;
    }
    for (int32_t k = 0; k < p_krBone.m_xChildren.m_iCount; ++k) {
        const SBone& krChild = *p_krBone.m_xChildren.At<SBone>(k);
        // Foretells the number EvaluateBonePose will give this child, from the same flag and
        // counter; the two must stay in step or tracks land on the wrong bones.
        const int32_t iNext = ((krChild.m_iFlags & 4u) != 0 ? p_rxWalk.m_riTail : p_rxWalk.m_riMain) + 1;
        if (p_pkEntryTrack != nullptr) {
            rxPose.m_pkTrack = BoneChildTrack(p_pkEntryTrack, iNext);
        }
        for (int32_t l = 0; l < rxPose.m_iLayerCount; ++l) {
            rxPose.m_axLayers[l].m_pkTrack = BoneChildTrack(apkLayerTracks[l], iNext);
        }
        EvaluateBonePose(krChild, p_rxWalk.m_pxInvBind, rxPose, p_rxWalk.m_riMain, p_rxWalk.m_riTail, p_krWorld, p_krC,
                         p_krB);
    }
}

void BoneRegisterTweaks()
{
    static YTweakBool s_xSkipBones("Bones", "SkipBones", &BoneTweaks().m_bSkipBones);
    static YTweakBool s_xSkipIdentity("Bones", "SkipIdentityAnim", &BoneTweaks().m_bSkipIdentityAnim);
}

}  // namespace

SBoneTweaks& BoneTweaks()
{
    static SBoneTweaks s_xTweaks;
    return s_xTweaks;
}

// Numbers the bone, builds its matrices and recurses. p_krRest and p_krAnimated are the rotations
// gathered from the root down to the parent, the first from rest poses alone, the second with the
// animation; BoneReExpress works with the pair.
void EvaluateBonePose(const SBone& p_krBone, SPMat4* p_pxInvBind, SSkeletonPose& p_rxPose, int32_t& p_riMain,
                      int32_t& p_riTail, const Mat4& p_krParent, const Quat& p_krRest, const Quat& p_krAnimated)
{
    // Bit 2 picks the counter, which is raised before use, so a counter holds the last number
    // given out.
    const int32_t iBone = ++((p_krBone.m_iFlags & 4u) != 0 ? p_riTail : p_riMain);
    if (BoneTweaks().m_bSkipBones && BoneIsSkipped(iBone)) {
        BoneSetIdentity(p_pxInvBind[iBone]);
        return;
    }
    const STrackNode* pkEntry = p_rxPose.m_pkTrack;
    const bool bMatch = pkEntry != nullptr && pkEntry->m_iTarget == static_cast<uint8_t>(iBone);
    SBoneState xState;
    // Has to come first: the keys scale and lengthen the local matrix made here, and for bone 0 it
    // resets the root position.
    BoneRestLocal(p_krBone, iBone, p_krParent, p_rxPose, xState.m_xLocal);
    BonePrimary(p_krBone, bMatch ? pkEntry : nullptr, p_krParent, p_rxPose, xState);
    const Quat xN = p_krBone.m_xRotation.Get();
    const Quat xC = xN * p_krRest;
    const Quat xD = xN * p_krAnimated;
    BoneLayers(p_krBone, iBone, xC, xD, p_krParent, p_rxPose, xState);
    // Added after the layers, so the displacement has their scale in it.
    const Vec3& krvD = xState.m_vPending;
    p_rxPose.m_vRootPos =
        Vec3(p_rxPose.m_vRootPos.x + krvD.x, p_rxPose.m_vRootPos.y + krvD.y, p_rxPose.m_vRootPos.z + krvD.z);
    Mat4 xWorld;
    BoneWorld(xState, p_krParent, xWorld);
    BoneSkin(xState, xWorld, p_pxInvBind[iBone], p_rxPose, p_rxPose.m_axSkin[iBone]);
    SBoneWalk xWalk{p_pxInvBind, p_rxPose, p_riMain, p_riTail};
    BoneChildren(p_krBone, pkEntry, xWorld, xC, xState.m_xAnimated * xD, xWalk);
}

void EvaluateSkeletonPose(SSkeletonRec& p_rxSkeleton, SSkeletonPose& p_rxPose, const Mat4& p_krParent)
{
    BoneRegisterTweaks();
    ++BoneStats().m_iSkeletons;
    const SBone& krRoot = p_rxSkeleton.m_xRoot;
    p_rxPose.m_fHeightRatio = 0.0f;
    p_rxPose.m_fHeightOffset = 0.0f;
    const SSkeletonAnimRec* pkAnim = p_rxPose.m_pkPrimary;
    // Bit 2 enables the height correction; bit 3 chooses the ratio and wins over bit 4, the
    // offset. A rest height of 90 against a reference of 100 gives a ratio of 0.9 or an offset of
    // 10.
    if (pkAnim != nullptr && (pkAnim->m_iAnimFlags & 0x4u) != 0) {
        const float fRef = pkAnim->m_fRefHeight;
        const float fRest = krRoot.m_vTranslation.z;
        constexpr float kfEpsilon = 1.1920929e-7f;
        if ((pkAnim->m_iAnimFlags & 0x8u) != 0) {
            if (fRef > kfEpsilon && fRest > kfEpsilon) {
                p_rxPose.m_fHeightRatio = fRest / fRef;
            }
        } else if ((pkAnim->m_iAnimFlags & 0x10u) != 0) {
            p_rxPose.m_fHeightOffset = fRef - fRest;
        }
    }
    p_rxPose.m_vRootRest = krRoot.m_vTranslation.Get();
    Mat4 xParent = p_krParent;
    xParent.m[12] = xParent.m[13] = xParent.m[14] = 0.0f;
    int32_t iMain = -1;
    // Trailing bones are numbered after all the others. With 50 bones, 10 of them trailing, the
    // counters start at -1 and 39, so the first numbers are 0 and 40.
    int32_t iTail = static_cast<int32_t>(p_rxSkeleton.m_iBoneCount - p_rxSkeleton.m_iTailCount) - 1;
    const Quat xIdentity;
    EvaluateBonePose(krRoot, p_rxSkeleton.m_xInvBind.At<SPMat4>(0), p_rxPose, iMain, iTail, xParent, xIdentity,
                     xIdentity);
}

}  // namespace Vesk
