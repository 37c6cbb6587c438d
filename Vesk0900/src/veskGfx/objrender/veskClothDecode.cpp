#include "veskGfx/objrender/veskClothDecode.h"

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

}  // namespace Vesk
