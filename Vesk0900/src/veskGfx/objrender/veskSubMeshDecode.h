#pragma once
// The decoding steps that the rigid and the skinned stream builders share:
// member traits, the per-call context, block checks, index rebasing and
// the per-vertex normal, texture-coordinate and dynamic-layout steps.
#include "veskGfx/objrender/veskMeshCodec.h"
#include "veskGfx/veskObjRecords.h"

#include <cstdint>
#include <cstring>

namespace Vesk {

// Four floats in one register where the target has them; elsewhere the
// compiler splits them into scalars. Only ever a local or a member: as an
// argument or result its passing would depend on the target's registers.
typedef float MeshV4 __attribute__((vector_size(16)));

enum class ESubNormal
{
    Fixed,
    Table256,
    Table512
};

enum class ESubUV
{
    Byte,
    ByteWide,
    Ten,
    TenWide
};

// One member: what it reads of a record and what it writes. kLengthAt is
// the offset of the normal-length byte, 0 for none.
template <int32_t kStride, ESubNormal kNormal, int32_t kLengthAt, ESubUV kUV, bool kTangents, bool kCached>
struct SSubMember
{
    static constexpr int32_t kiStride = kStride;
    static constexpr ESubNormal keNormal = kNormal;
    static constexpr int32_t kiLengthAt = kLengthAt;
    static constexpr ESubUV keUV = kUV;
    static constexpr bool kbTangents = kTangents;
    static constexpr bool kbCached = kCached;
    static constexpr int32_t kiOutBytes = kTangents ? kiPNUV3Bytes : kiPNUV1Bytes;
};

struct SSubContext
{
    const uint8_t* m_pkRecords = nullptr;
    const uint8_t* m_pkIndices = nullptr;
    const uint8_t* m_pkTangents = nullptr;
    uint32_t m_iVertexCount = 0;
    uint32_t m_iIndexCount = 0;
    const float (*m_pafTable256)[3] = nullptr;
    const float* m_pkWorld = nullptr;
    SMeshAffine m_xM = {};
};

// Both blocks must be there whenever the counts are not zero; a sub-mesh
// without them (or a tangent member without its stream) is skipped.
template <class T>
bool SubPrepare(const SMeshSub* p_pkSub, const SRelArray* p_pkTangents, SSubContext& po_rxCtx)
{
    if (p_pkSub == nullptr || p_pkSub->m_iVertexCount == 0 || p_pkSub->m_iTriangleCount == 0 ||
        p_pkSub->m_iTriangleCount > 0x55555555u) {
        return false;
    }
    po_rxCtx.m_pkRecords = p_pkSub->m_xVertices.Get();
    po_rxCtx.m_pkIndices = p_pkSub->m_xTriangles.m_xFirst.Get();
    if (po_rxCtx.m_pkRecords == nullptr || po_rxCtx.m_pkIndices == nullptr) {
        return false;
    }
    if constexpr (T::kbTangents) {
        po_rxCtx.m_pkTangents = p_pkTangents != nullptr ? p_pkTangents->m_xFirst.Get() : nullptr;
        if (po_rxCtx.m_pkTangents == nullptr) {
            return false;
        }
    }
    po_rxCtx.m_iVertexCount = p_pkSub->m_iVertexCount;
    po_rxCtx.m_iIndexCount = p_pkSub->m_iTriangleCount * 3;
    po_rxCtx.m_pafTable256 = NormalTable256();
    return true;
}

// Two indices at a time: adding base x 65537 to the pair rebases both
// halves. That needs base + index below 65536, which holds because the
// loader refuses indices at or past the vertex count and sub-meshes over
// 65535 vertices, and a lock past the stream's capacity fails.
inline void SubCopyIndices(const uint8_t* p_pkSource, uint16_t* po_piOut, uint32_t p_iCount, int32_t p_iBase,
                           uint16_t* po_piScratch)
{
    const uint32_t iPairAdd = static_cast<uint32_t>(p_iBase) * 65537u;
    uint32_t i = 0;
    for (; i + 1 < p_iCount; i += 2) {
        uint32_t iPair;
        std::memcpy(&iPair, p_pkSource + 2 * size_t(i), sizeof iPair);
        if (po_piScratch != nullptr) {
            std::memcpy(po_piScratch + i, &iPair, sizeof iPair);
        }
        iPair += iPairAdd;
        std::memcpy(po_piOut + i, &iPair, sizeof iPair);
    }
    if (i < p_iCount) {
        uint16_t iLast;
        std::memcpy(&iLast, p_pkSource + 2 * size_t(i), sizeof iLast);
        if (po_piScratch != nullptr) {
            po_piScratch[i] = iLast;
        }
        po_piOut[i] = static_cast<uint16_t>(iLast + p_iBase);
    }
}

template <class T>
inline void SubDecodeNormal(const float* p_pkFixed, const float (*p_pafTable256)[3], const uint8_t* p_pkRec,
                            float* po_pfOut)
{
    const float* pkDir = nullptr;
    if constexpr (T::keNormal == ESubNormal::Fixed) {
        pkDir = p_pkFixed;
    } else if constexpr (T::keNormal == ESubNormal::Table256) {
        pkDir = p_pafTable256[p_pkRec[kiRecNormal]];
    } else {
        pkDir = g_afNormalTable512[MeshNormalIndex9(p_pkRec)];
    }
    float fLength = 1.0f;
    if constexpr (T::kiLengthAt != 0) {
        fLength = static_cast<float>(p_pkRec[T::kiLengthAt]) / 255.0f;
    }
    for (int32_t c = 0; c < 3; ++c) {
        po_pfOut[c] = pkDir[c] * fLength;
    }
}

template <class T>
inline void SubDecodeUV(const float* p_pkXform, const uint8_t* p_pkRec, float* po_pfOut)
{
    float fTu, fTv;
    if constexpr (T::keUV == ESubUV::Byte) {
        fTu = MeshUV8(p_pkRec[kiRecU]);
        fTv = MeshUV8(p_pkRec[kiRecV]);
    } else if constexpr (T::keUV == ESubUV::ByteWide) {
        fTu = MeshUV8Wide(p_pkRec[kiRecU]);
        fTv = MeshUV8Wide(p_pkRec[kiRecV]);
    } else if constexpr (T::keUV == ESubUV::Ten) {
        fTu = MeshUV10(MeshU10(p_pkRec));
        fTv = MeshUV10(MeshV10(p_pkRec));
    } else {
        fTu = MeshUV10Wide(MeshU10(p_pkRec));
        fTv = MeshUV10Wide(MeshV10(p_pkRec));
    }
    MeshApplyUV(p_pkXform, fTu, fTv, po_pfOut);
}

// The per-sub-mesh values of the dynamic layout.
struct SSubDynShared
{
    uint32_t m_iDiffuse = 0;
    float m_fAlphaRef = 0.0f;
};

// One VF_PNM4UV1UVW1 vertex; s and t from the tangent stream's second
// direction on tangent members, r the alpha reference.
template <class T>
inline void SubWriteDynVertex(const SSubContext& p_krCtx, const SSubDynShared& p_krShared, const float* p_pkPos,
                              const float* p_pkWeights, const uint8_t* p_pkBones, const float* p_pkNormal,
                              const float* p_pkUV, uint32_t p_iVertex, uint8_t* po_pcOut)
{
    float afSecond[3] = {0.0f, 0.0f, p_krShared.m_fAlphaRef};
    if constexpr (T::kbTangents) {
        const float* pkDir = p_krCtx.m_pafTable256[p_krCtx.m_pkTangents[2 * size_t(p_iVertex) + 1]];
        afSecond[0] = pkDir[0];
        afSecond[1] = pkDir[1];
    }
    uint8_t acOut[kiDynVertexBytes];
    std::memcpy(acOut, p_pkPos, 12);
    std::memcpy(acOut + 12, p_pkWeights, 12);
    std::memcpy(acOut + 24, p_pkBones, 4);
    std::memcpy(acOut + 28, p_pkNormal, 12);
    std::memcpy(acOut + 40, &p_krShared.m_iDiffuse, 4);
    std::memcpy(acOut + 44, p_pkUV, 8);
    std::memcpy(acOut + 52, afSecond, 12);
    std::memcpy(po_pcOut + size_t(p_iVertex) * kiDynVertexBytes, acOut, sizeof acOut);
}

}  // namespace Vesk
