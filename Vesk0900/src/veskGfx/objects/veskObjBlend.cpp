#include "veskGfx/objects/veskObjRenderPass.h"

#include <cstring>

namespace Vesk {

std::vector<SObjPose>& ObjPoses()
{
    static std::vector<SObjPose> s_vxPoses;
    return s_vxPoses;
}

void ObjMatMul(const float p_afA[16], const float p_afB[16], float po_afOut[16])
{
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
    if (iBone == 255u || size_t(iBone + 1) * 16 > p_krPose.m_vfBones.size()) {
        return nullptr;
    }
    return &p_krPose.m_vfBones[size_t(iBone) * 16];
}

float BlendWeight(uint32_t p_iWeights, int32_t p_iByte)
{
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
    afSum[15] = 1.0f;
    ObjMatMul(p_afIn, afSum, po_afOut);
    po_afOut[3] = po_afOut[7] = po_afOut[11] = 0.0f;
    po_afOut[15] = 1.0f;
}

}  // namespace Vesk
