#pragma once
// Stream builders of skinned sub-meshes. The static path places each record
// by the mesh matrix, skins it on the CPU with one bone or up to four from a
// palette, adds an offset and may grow a bounds box; the dynamic path
// writes object-space VF_PNM4UV1UVW1 vertices with each record's own bone
// indices and weights for skinning on the device.
#include <cstdint>

namespace Vesk {

class CScratchBufferPool;
class CVStreamWriter;
struct SMeshSub;
struct SRelArray;

// Final positions q = p x m_afMatrix grow the box; a coordinate that
// lowers the minimum is not compared with the maximum, so the box must
// start with minimum <= maximum.
struct SMeshBounds
{
    float m_afMin[3];
    float m_afMax[3];
    float m_afMatrix[16];
};

struct SSkinnedMeshStreamArgs
{
    const float* m_pkUVTransform = nullptr;
    const SMeshSub* m_pkSub = nullptr;
    CVStreamWriter* m_pxWriter = nullptr;
    const float* m_pkPalette = nullptr;  // 16 floats per bone index
    const float* m_pkBoxMin = nullptr;
    const float* m_pkBoxMax = nullptr;
    const float* m_pkMeshMatrix = nullptr;
    const float* m_pkOffset = nullptr;
    uint8_t m_iNineBitNormals = 0;
    CScratchBufferPool* m_pxScratch = nullptr;
    SMeshBounds* m_pxBounds = nullptr;
    const SRelArray* m_pkTangents = nullptr;
    uint8_t m_iDynamic = 0;
    uint32_t m_iKeyLo = 0;
    uint32_t m_iKeyHi = 0;
    const uint32_t* m_pkPartyColors = nullptr;
};

using BuildSkinnedMeshStreamFn = void (*)(const SSkinnedMeshStreamArgs& p_krArgs);

// Null for 17-byte records with the tangent stream, which have no member.
BuildSkinnedMeshStreamFn SelectSkinnedMeshStream(bool p_b17ByteRecords, bool p_bFourBones, bool p_bTangents);

}  // namespace Vesk
