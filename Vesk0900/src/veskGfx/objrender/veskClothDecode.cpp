/*
 * Turns packed cloth vertex records into positions in the caller's array, either placed by one
 * matrix or also blended over bones. Both paths fold the box and the matrix into one affine
 * transform before the loop, so each record needs a single decode step. The caller provides room
 * for the sub-mesh's vertex count; without vertex records the array is left untouched.
 */
#include "veskGfx/objrender/veskClothDecode.h"

#include "veskCore/veskGeometry.h"
#include "veskGfx/objrender/veskMeshCodec.h"
#include "veskGfx/veskObjRecords.h"

namespace Vesk {

void DecodeClothVertices(const SClothSub& p_krSub, int32_t p_iRecordBytes, Vec3* po_pvOut, const float p_afMin[3],
                         const float p_afMax[3], const float p_afMatrix[16])
{
    if (p_krSub.m_xVertices.IsNone()) {
        return;
    }
    const SMeshAffine xM = MeshDequantWorld(p_afMin, p_afMax, p_afMatrix);
    const uint8_t* pkRec = p_krSub.m_xVertices.Get();
    for (uint32_t i = 0; i < p_krSub.m_iVertexCount; ++i, pkRec += p_iRecordBytes) {
        float afPos[3];
        MeshDecodePosition(xM, pkRec, afPos);
        po_pvOut[i] = Vec3(afPos[0], afPos[1], afPos[2]);
    }
}

void DecodeClothVerticesSkinned(const SClothSub& p_krSub, Vec3* po_pvOut, const float p_afMin[3],
                                const float p_afMax[3], const float p_afMatrix[16], const float* p_pkBones,
                                int32_t p_iBones)
{
    if (p_krSub.m_xVertices.IsNone()) {
        return;
    }
    const SMeshAffine xM = MeshDequantWorld(p_afMin, p_afMax, p_afMatrix);
    const Vec3 vMove(p_afMatrix[12], p_afMatrix[13], p_afMatrix[14]);
    const uint8_t* pkRec = p_krSub.m_xVertices.Get();
    for (uint32_t i = 0; i < p_krSub.m_iVertexCount; ++i, pkRec += 16) {
        float afPos[3];
        MeshDecodePosition(xM, pkRec, afPos);
        Vec3 vSum;
        bool bAny = false;
        for (int32_t j = 0; j < 4; ++j) {
            // Bytes 8 to 11 hold the bone indices and bytes 12 to 15 the matching weights, filled
            // from the front, which is why the first unused slot can stop the loop.
            const uint8_t iBone = pkRec[8 + j];
            const uint8_t iWeight = pkRec[12 + j];
            if (iBone == 0xFF || iWeight == 0) {
                break;
            }
            if (int32_t(iBone) >= p_iBones || p_pkBones == nullptr) {
                continue;
            }
            const float* pkB = p_pkBones + 16 * size_t(iBone);
            // Weights of 153 and 102 become 0.6 and 0.4; nothing rescales them, so they sum to 1
            // only when the bytes add up to 255.
            const float fW = float(iWeight) / 255.0f;
            vSum.x += fW * (afPos[0] * pkB[0] + afPos[1] * pkB[4] + afPos[2] * pkB[8] + pkB[12]);
            vSum.y += fW * (afPos[0] * pkB[1] + afPos[1] * pkB[5] + afPos[2] * pkB[9] + pkB[13]);
            vSum.z += fW * (afPos[0] * pkB[2] + afPos[1] * pkB[6] + afPos[2] * pkB[10] + pkB[14]);
            bAny = true;
        }
        // The flag also stays false when every listed bone was skipped, so such a vertex keeps its
        // placed position instead of collapsing to the zero sum.
        po_pvOut[i] = (bAny ? vSum : Vec3(afPos[0], afPos[1], afPos[2])) + vMove;
    }
}

}  // namespace Vesk
