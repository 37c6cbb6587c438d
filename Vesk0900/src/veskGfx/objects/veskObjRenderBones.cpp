// The bone matrices of a skeleton component for the per-object pass: its
// own animation at the component's key and the blend layers on top.
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/objrender/veskSkeletonPose.h"
#include "veskGfx/veskObjRecords.h"

#include <cstring>

namespace Vesk {

namespace {

// A skeleton animation whose keys reach the key; null for any other data.
const SSkeletonAnimRec* SkeletonAnimAt(const uint8_t* p_pkData, int32_t p_iKey)
{
    if (p_pkData == nullptr || p_iKey < 0) {
        return nullptr;
    }
    SCompHead xHead;
    std::memcpy(&xHead, p_pkData, sizeof xHead);
    if (xHead.m_iType != ObjType::kSkeletonAnim) {
        return nullptr;
    }
    const auto* pkAnim = reinterpret_cast<const SSkeletonAnimRec*>(p_pkData);
    return static_cast<uint32_t>(p_iKey) < pkAnim->m_iFrameCount ? pkAnim : nullptr;
}

// The skinning matrices are copied out as one run of floats.
static_assert(sizeof(Mat4) == 16 * sizeof(float));

// 16 KB of matrices: one record for the process, filled per skeleton.
SSkeletonPose& PassSkeletonPose()
{
    static SSkeletonPose s_xPose;
    return s_xPose;
}

}  // namespace

bool EvaluateObjPose(const uint8_t* p_pkSkeleton, const float p_afWorld[16], const uint8_t* p_pkPrimary, int32_t p_iKey,
                     const std::vector<SObjAnimLayer>& p_krvxLayers, SObjPose& po_rxPose)
{
    // Arena records are writable; the evaluation writes one only under the
    // "SkipBones" switch.
    auto& rxSkeleton = *reinterpret_cast<SSkeletonRec*>(const_cast<uint8_t*>(p_pkSkeleton));
    const uint32_t iBones = rxSkeleton.m_iBoneCount;
    if (iBones == 0 || iBones > uint32_t(SSkeletonPose::kiMaxBones) || rxSkeleton.m_iTailCount > iBones ||
        rxSkeleton.m_xInvBind.IsEmpty() || uint32_t(rxSkeleton.m_xInvBind.m_iCount) < iBones) {
        return false;
    }
    SSkeletonPose& rxPose = PassSkeletonPose();
    rxPose.m_iPrimaryKey = p_iKey;
    rxPose.m_vRootPos = Vec3(0.0f, 0.0f, 0.0f);
    rxPose.m_iScaled = 0;
    rxPose.m_pkPrimary = SkeletonAnimAt(p_pkPrimary, p_iKey);
    rxPose.m_pkTrack = rxPose.m_pkPrimary != nullptr ? &rxPose.m_pkPrimary->m_xRoot : nullptr;
    rxPose.m_iLayerCount = 0;
    for (const SObjAnimLayer& krLayer : p_krvxLayers) {
        const SSkeletonAnimRec* pkAnim = SkeletonAnimAt(krLayer.m_pkTrack, krLayer.m_iKey);
        if (pkAnim == nullptr || rxPose.m_iLayerCount == SSkeletonPose::kiMaxLayers) {
            continue;
        }
        rxPose.m_axLayers[rxPose.m_iLayerCount++] = {&pkAnim->m_xRoot, krLayer.m_fWeight, krLayer.m_iKey,
                                                     static_cast<int32_t>(krLayer.m_iFlags)};
    }
    Mat4 xWorld;
    std::memcpy(xWorld.m, p_afWorld, sizeof xWorld.m);
    EvaluateSkeletonPose(rxSkeleton, rxPose, xWorld);
    const float* pkFirst = rxPose.m_axSkin[0].m;
    po_rxPose.m_vfBones.assign(pkFirst, pkFirst + 16 * size_t(iBones));
    po_rxPose.m_iBones = static_cast<int32_t>(iBones);
    po_rxPose.m_afRoot[0] = rxPose.m_vRootPos.x;
    po_rxPose.m_afRoot[1] = rxPose.m_vRootPos.y;
    po_rxPose.m_afRoot[2] = rxPose.m_vRootPos.z;
    po_rxPose.m_bScaled = rxPose.m_iScaled != 0;
    return true;
}

}  // namespace Vesk
