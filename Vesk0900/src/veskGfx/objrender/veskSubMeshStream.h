#pragma once
// Stream builders of rigid sub-meshes: one member per stored format and
// output layout, chosen by the format byte, the record group and whether
// the material reads the tangent stream. The static path writes world-space
// VF_PNUV1 or VF_PNUV3 vertices (and a scratch copy for the reflection
// pass); the dynamic path writes object-space VF_PNM4UV1UVW1 vertices for
// device skinning.
#include <cstdint>

namespace Vesk {

class CScratchBufferPool;
class CVStreamWriter;
struct SMeshSub;
struct SRelArray;

// The builders' arguments, in the order the object renderer passes them.
struct SSubMeshStreamArgs
{
    const float* m_pkUVTransform = nullptr;  // offset u, offset v, scale u, scale v
    const SMeshSub* m_pkSub = nullptr;
    CVStreamWriter* m_pxWriter = nullptr;
    const float* m_pkBoxMin = nullptr;
    const float* m_pkBoxMax = nullptr;
    const float* m_pkWorld = nullptr;        // static path
    const float* m_pkFixedNormal = nullptr;  // fixed-normal member
    CScratchBufferPool* m_pxScratch = nullptr;
    const SRelArray* m_pkTangents = nullptr;  // tangent members
    uint8_t m_iDynamic = 0;
    uint32_t m_iKeyLo = 0;
    uint32_t m_iKeyHi = 0;
    const uint32_t* m_pkPartyColors = nullptr;  // the material renderer's table, or null
    uint32_t m_iBoneWeights = 0;
    uint32_t m_iBoneIndices = 0;
};

using BuildSubMeshStreamFn = void (*)(const SSubMeshStreamArgs& p_krArgs);

// The member for a format byte; p_bSkinBlock selects the records of skinned
// components. Null where no member exists (fixed normal or wide range with
// the skin block).
BuildSubMeshStreamFn SelectSubMeshStream(uint8_t p_iFormat, bool p_bSkinBlock, bool p_bTangents);

// Bytes of one packed record of that format and group.
int32_t SubMeshRecordStride(uint8_t p_iFormat, bool p_bSkinBlock);

}  // namespace Vesk
