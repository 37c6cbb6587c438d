/*
 * Moves points and frames by a skeleton pose, blending at most four bones. Bone numbers and
 * weights each come packed as four bytes of a 32-bit word, lowest byte first, and BlendBone and
 * BlendWeight unpack them for both blend functions. BlendPointByBones starts from a raw component
 * record instead: SkinnedBoneWords finds the packed words by record type, and BlendPoint does the
 * rest. Matrices hold 16 floats for row vectors, with the translation in elements 12 to 14.
 */
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/veskObjRecords.h"

#include <cstddef>
#include <cstring>

namespace Vesk {

std::vector<SObjPose>& ObjPoses()
{
    // One list for the whole process, made on the first call; callers get a reference, so a change
    // made by one is seen by the others.
    static std::vector<SObjPose> s_vxPoses;
    return s_vxPoses;
}

void ObjMatMul(const float p_afA[16], const float p_afB[16], float po_afOut[16])
{
    // The product is built aside and copied at the end, so the output may be one of the inputs.
    float afOut[16];
    for (int32_t iRow = 0; iRow < 4; ++iRow) {
        for (int32_t iCol = 0; iCol < 4; ++iCol) {
            float fSum = 0.0f;
            for (int32_t k = 0; k < 4; ++k) {
                fSum += p_afA[iRow * 4 + k] * p_afB[k * 4 + iCol];
            }
            afOut[iRow * 4 + iCol] = fSum;
        }
    }
    std::memcpy(po_afOut, afOut, sizeof afOut);
}

namespace {

// The bone of byte k, or null past the list's end or the pose's bones.
const float* BlendBone(uint32_t p_iIndices, int32_t p_iByte, const SObjPose& p_krPose)
{
    const uint32_t iBone = (p_iIndices >> (8 * p_iByte)) & 0xFFu;
    // Byte 255 ends the list. Otherwise the bone's whole matrix must be in the pose: bone 2 needs
    // (2 + 1) * 16 = 48 floats.
    if (iBone == 255u || size_t(iBone + 1) * 16 > p_krPose.m_vfBones.size()) {
        return nullptr;
    }
    return &p_krPose.m_vfBones[size_t(iBone) * 16];
}

float BlendWeight(uint32_t p_iWeights, int32_t p_iByte)
{
    // The factor is about 1/255, so byte 255 weighs 1.0 and byte 128 about 0.502.
    return float((p_iWeights >> (8 * p_iByte)) & 0xFFu) * 0.003921569f;
}

}  // namespace

void BlendPoint(uint32_t p_iIndices, uint32_t p_iWeights, const SObjPose& p_krPose, const float p_afIn[3],
                float po_afOut[3])
{
    float afSum[3] = {};
    for (int32_t k = 0; k < 4; ++k) {
        const float* pkM = BlendBone(p_iIndices, k, p_krPose);
        if (pkM == nullptr) {
            // The first missing bone ends the blend, so later bytes are not looked at. The weights
            // are used as stored, without scaling them to a sum of 1.
            break;
        }
        const float fW = BlendWeight(p_iWeights, k);
        for (int32_t i = 0; i < 3; ++i) {
            afSum[i] += fW * (p_afIn[0] * pkM[i] + p_afIn[1] * pkM[4 + i] + p_afIn[2] * pkM[8 + i] + pkM[12 + i]);
        }
    }
    std::memcpy(po_afOut, afSum, sizeof afSum);
}

void BlendFrame(uint32_t p_iIndices, uint32_t p_iWeights, const SObjPose& p_krPose, const float p_afIn[16],
                float po_afOut[16])
{
    float afSum[16] = {};
    for (int32_t k = 0; k < 4; ++k) {
        const float* pkM = BlendBone(p_iIndices, k, p_krPose);
        if (pkM == nullptr) {
            break;
        }
        const float fW = BlendWeight(p_iWeights, k);
        for (int32_t iRow = 0; iRow < 4; ++iRow) {
            for (int32_t iCol = 0; iCol < 3; ++iCol) {
                afSum[iRow * 4 + iCol] += fW * pkM[iRow * 4 + iCol];
            }
        }
    }
    // Column 3 is left out of the weighted sum, so the last element is set here to keep the
    // blended matrix affine whatever the weights add up to.
    afSum[15] = 1.0f;
    ObjMatMul(p_afIn, afSum, po_afOut);
    po_afOut[3] = po_afOut[7] = po_afOut[11] = 0.0f;
    po_afOut[15] = 1.0f;
}

// Copies the three bone words of a skinned record. For any other type it returns false and leaves
// po_aiWords unset, so the result must be tested before they are read.
bool SkinnedBoneWords(const uint8_t* p_pkRecord, uint32_t po_aiWords[3])
{
    SCompHead xHead;
    std::memcpy(&xHead, p_pkRecord, sizeof xHead);
    size_t iAt = 0;
    switch (xHead.m_iType) {
    case ObjType::kParticleSourceSkinned:
        iAt = offsetof(SParticleSkinnedRec, m_aiBones);
        break;
    case ObjType::kPhysCollSkinned:
        iAt = offsetof(SPhysCollSkinnedRec, m_aiBones);
        break;
    case ObjType::kShadingVolumeSkinned:
        iAt = offsetof(SShadingVolumeSkinnedRec, m_aiBones);
        break;
    case ObjType::kLinkSkinned:
        iAt = offsetof(SLinkSkinnedRec, m_aiBones);
        break;
    case ObjType::kSpeedLineSkinned:
        iAt = offsetof(SSpeedLineSkinnedRec, m_aiBones);
        break;
    default:
        return false;
    }
    std::memcpy(po_aiWords, p_pkRecord + iAt, 3 * sizeof(uint32_t));
    return true;
}

bool BlendPointByBones(const uint8_t* p_pkComponent, const SObjPose& p_krPose, const float p_afIn[3], float po_afOut[3])
{
    uint32_t aiWords[3];
    if (!SkinnedBoneWords(p_pkComponent, aiWords)) {
        return false;
    }
    BlendPoint(aiWords[1], aiWords[2], p_krPose, p_afIn, po_afOut);
    return true;
}

}  // namespace Vesk
