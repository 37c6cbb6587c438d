// The per-object pass's part of the attached kinds: each kind's frame and
// skeleton, handed to the cloth, bill-cloud, particle, point and
// speed-line code.
#include "veskGfx/objects/veskObjCloth.h"
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/veskObjRecords.h"

#include <cstring>

namespace Vesk {

// Gives null for a negative reference, one past the flag list, a skeleton not yet evaluated, or a
// slot outside the pose list. The result points into the shared pose vector, so it must not be
// kept across a change of that vector's size.
const SObjPose* CObjRenderPass::EvaluatedPose(int32_t p_iReference) const
{
    if (p_iReference < 0 || size_t(p_iReference) >= m_vbEvaluated.size() || !m_vbEvaluated[size_t(p_iReference)]) {
        return nullptr;
    }
    int32_t iBones = 0;
    const int32_t iSlot = SkeletonSlotOf(p_iReference, iBones);
    std::vector<SObjPose>& rvxPoses = ObjPoses();
    return iSlot >= 0 && size_t(iSlot) < rvxPoses.size() ? &rvxPoses[size_t(iSlot)] : nullptr;
}

void CObjRenderPass::DrawCloth(uint32_t p_iType, int32_t p_iIndex, const uint8_t* p_pkRec, const float p_afOffset[3])
{
    SClothCall xCall;
    xCall.m_pkObject = &m_krObject;
    xCall.m_iComponent = p_iIndex;
    xCall.m_pxInstance = m_pxInstance;
    xCall.m_vForce =
        Vec3(m_rxRenderer.m_afClothForce[0], m_rxRenderer.m_afClothForce[1], m_rxRenderer.m_afClothForce[2]);
    xCall.m_iKeyLo = m_iKeyLo;
    xCall.m_iKeyHi = m_iKeyHi;
    xCall.m_pvbEvaluated = &m_vbEvaluated;
    // The object's world matrix is the starting frame, and remains in use when a bone-attached
    // cloth has no evaluated pose.
    std::memcpy(xCall.m_afMatrix, m_afWorld, sizeof xCall.m_afMatrix);
    if (p_iType == ObjType::kClothBoneAttached) {
        const auto& krRec = *reinterpret_cast<const SClothBoneRec*>(p_pkRec);
        xCall.m_pkPose = EvaluatedPose(krRec.m_iSkeleton);
        if (xCall.m_pkPose != nullptr) {
            constexpr float kafIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            BlendFrame(krRec.m_iAttachA, krRec.m_iAttachB, *xCall.m_pkPose, kafIdentity, xCall.m_afMatrix);
            for (int32_t i = 0; i < 3; ++i) {
                // The blend is made on an identity base, so the pose's root and the world
                // translation are added here. Elements 12 to 14 hold the translation.
                xCall.m_afMatrix[12 + i] += xCall.m_pkPose->m_afRoot[i] + m_afWorld[12 + i];
            }
        }
    }
    // Added after the attachment so that the offset moves every cloth kind alike.
    for (int32_t i = 0; i < 3; ++i) {
        xCall.m_afMatrix[12 + i] += p_afOffset[i];
    }
    if (p_iType == ObjType::kClothSkinned) {
        xCall.m_pkPose = EvaluatedPose(reinterpret_cast<const SClothSkinnedRec*>(p_pkRec)->m_iSkeleton);
        // A skinned cloth without an evaluated pose falls through to the plain cloth path below.
        if (xCall.m_pkPose != nullptr) {
            m_rxRenderer.RenderClothSkinned(xCall);
            return;
        }
    }
    m_rxRenderer.RenderCloth(xCall);
}

}  // namespace Vesk
