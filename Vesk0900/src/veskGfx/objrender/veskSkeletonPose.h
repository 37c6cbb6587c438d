#pragma once
// Skinning matrices of one skeleton component for one frame: a depth-first
// walk of the bone tree that samples the primary animation at a whole key
// index, blends up to eight layers onto it, and carries root motion,
// per-bone scale, bone length and squash-and-stretch. Each matrix takes a
// bind-pose vertex straight into the caller's parent space (without its
// translation, which the caller adds after skinning).
#include "veskGfx/veskObjRecords.h"
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

// Node flags of a track record.
namespace TrackFlag {
inline constexpr uint8_t kConstant = 0x1;  // one key, its rotation only
inline constexpr uint8_t kNoKeys = 0x2;    // nothing but the stretch rule
}  // namespace TrackFlag

namespace PoseLayerFlag {
inline constexpr int32_t kEnabled = 0x1;
inline constexpr int32_t kReplace = 0x2;    // the layer replaces the rotation by its weight
inline constexpr int32_t kReExpress = 0x4;  // the key rotation is taken in the bone's rest frame
}  // namespace PoseLayerFlag

struct SPoseLayer
{
    const STrackNode* m_pkTrack = nullptr;  // the caller sets the animation's root track; the walk moves it
    float m_fWeight = 0.0f;
    int32_t m_iKey = 0;
    int32_t m_iFlags = 0;
};

// The caller owns the record, fills the inputs and clears the outputs
// (root position, scaled flag) before each evaluation.
struct SSkeletonPose
{
    static constexpr int32_t kiMaxBones = 256;
    static constexpr int32_t kiMaxLayers = 8;

    Mat4 m_axSkin[kiMaxBones];
    int32_t m_iPrimaryKey = 0;
    Vec3 m_vRootPos;
    uint8_t m_iScaled = 0;
    int32_t m_iSavedSkeleton = -1;  // the object renderer's bookkeeping
    Vec3 m_vRootRest;
    float m_fHeightRatio = 0.0f;
    float m_fHeightOffset = 0.0f;
    const SSkeletonAnimRec* m_pkPrimary = nullptr;
    const STrackNode* m_pkTrack = nullptr;  // the primary animation's root track; the walk moves it
    int32_t m_iLayerCount = 0;
    SPoseLayer m_axLayers[kiMaxLayers];
};

// Debug switches, registered with the tweak hub (group "Bones") on the
// first evaluation.
struct SBoneTweaks
{
    // Bones 4, 9, 18, 19, 21, 26 and 38 and their subtrees are left out,
    // and their inverse bind matrices become the identity for good.
    bool m_bSkipBones = false;
    // Bones whose animated rotation is the identity within 0.001 skip the
    // rotation product.
    bool m_bSkipIdentityAnim = true;
};

SBoneTweaks& BoneTweaks();

// Neither the bone count nor key indices are checked here (the hot loop):
// the loader refuses skeletons over 256 bones and every keyed track holds
// the animation's frame count of keys, and the caller passes key indices
// below it. The skeleton is written only by the SkipBones switch.
void EvaluateSkeletonPose(SSkeletonRec& p_rxSkeleton, SSkeletonPose& p_rxPose, const Mat4& p_krParent);

// One bone and its subtree; the counters are the main and the trailing
// range's last numbers.
void EvaluateBonePose(const SBone& p_krBone, SPMat4* p_pxInvBind, SSkeletonPose& p_rxPose, int32_t& p_riMain,
                      int32_t& p_riTail, const Mat4& p_krParent, const Quat& p_krRest, const Quat& p_krAnimated);

}  // namespace Vesk
