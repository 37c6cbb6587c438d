/*
 * Turns packed sub-mesh records into vertices and indices in a locked stream. SelectSubMeshStream
 * maps the format bits to one instance of BuildSubMeshStream, so the record layout is settled at
 * compile time. That instance checks the blocks, then writes either world-space vertices, for some
 * layouts through the static mesh cache, or object-space vertices that share one set of bone
 * weights. SubMeshRecordStride repeats the selectors' precedence and must change with them.
 */
#include "veskGfx/objrender/veskSubMeshStream.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskGfx/objrender/veskSubMeshDecode.h"
#include "veskGfx/objrender/veskStaticMeshCache.h"
#include "veskGfx/veskObjRecords.h"

#include <cstring>

namespace Vesk {

namespace {

// Everything a static vertex reads besides its record, copied out of the
// caller's memory: stores into the stream (bytes, which may alias
// anything) then leave these in registers instead of reloading them for
// every vertex.
struct SSubStaticLocals
{
    MeshV4 m_avM[4];    // D x W by rows, fourth lanes 0
    MeshV4 m_avRot[3];  // the world matrix's upper 3x3 by rows
    float m_afUV[4];
    float m_afFixed[3];
    const uint8_t* m_pkRecords;
    const uint8_t* m_pkTangents;
    const float (*m_pafTable256)[3];
};

// Resets the whole struct first, so a fixed normal that the layout does not use reads as zero.
// Positions are row vectors: row 3 of the dequantising matrix is the translation, while directions
// need only the world matrix's first three rows.
template <class T>
void SubStaticLocals(const SSubMeshStreamArgs& p_krArgs, const SSubContext& p_krCtx, SSubStaticLocals& po_rxL)
{
    SSubStaticLocals& xL = po_rxL;
    xL = SSubStaticLocals();
    for (int32_t r = 0; r < 4; ++r) {
        xL.m_avM[r] = MeshV4{p_krCtx.m_xM.m[r][0], p_krCtx.m_xM.m[r][1], p_krCtx.m_xM.m[r][2], 0.0f};
    }
    for (int32_t r = 0; r < 3; ++r) {
        const float* pkRow = p_krCtx.m_pkWorld + 4 * r;
        xL.m_avRot[r] = MeshV4{pkRow[0], pkRow[1], pkRow[2], 0.0f};
    }
    std::memcpy(xL.m_afUV, p_krArgs.m_pkUVTransform, sizeof xL.m_afUV);
    if constexpr (T::keNormal == ESubNormal::Fixed) {
        std::memcpy(xL.m_afFixed, p_krArgs.m_pkFixedNormal, sizeof xL.m_afFixed);
    }
    xL.m_pkRecords = p_krCtx.m_pkRecords;
    xL.m_pkTangents = p_krCtx.m_pkTangents;
    xL.m_pafTable256 = p_krCtx.m_pafTable256;
}

// One world-space vertex; its position also to the scratch record.
template <class T>
inline void SubWriteStatic(const SSubStaticLocals& p_krL, uint32_t p_iVertex, uint8_t* po_pcOut, float* po_pfScratch)
{
    const uint8_t* pkRec = p_krL.m_pkRecords + size_t(p_iVertex) * T::kiStride;
    const uint64_t iWord = MeshPosWord(pkRec);
    // Three 13-bit codes sit at bits 0, 13 and 26 of the word. Each scales one matrix row and row
    // 3 is added, so dequantising and the world transform take a single pass.
    const MeshV4 vPos = MeshPosCode(static_cast<uint32_t>(iWord & 0x1FFF)) * p_krL.m_avM[0] +
                        MeshPosCode(static_cast<uint32_t>((iWord >> 13) & 0x1FFF)) * p_krL.m_avM[1] +
                        MeshPosCode(static_cast<uint32_t>((iWord >> 26) & 0x1FFF)) * p_krL.m_avM[2] + p_krL.m_avM[3];
    float afNormal[3];
    SubDecodeNormal<T>(p_krL.m_afFixed, p_krL.m_pafTable256, pkRec, afNormal);
    MeshV4 vNormal = MeshV4{afNormal[0], afNormal[1], afNormal[2], 0.0f};
    // A fixed normal is written as passed in, without rotation. Table normals go through the world
    // matrix's 3x3 part and are not normalised afterwards, so the length byte keeps its effect: 51
    // scales the table direction by 51 / 255 = 0.2.
    if constexpr (T::keNormal != ESubNormal::Fixed) {
        vNormal = afNormal[0] * p_krL.m_avRot[0] + afNormal[1] * p_krL.m_avRot[1] + afNormal[2] * p_krL.m_avRot[2];
    }
    // Overlapping stores, in this order: each fourth lane is overwritten by
    // what follows, and nothing lands past the vertex.
    uint8_t* pcOut = po_pcOut + size_t(p_iVertex) * T::kiOutBytes;
    // The position covers bytes 0 to 15, the normal 12 to 27 and the texture coordinates 24 to 31.
    // Storing the position after the normal would put its zero fourth lane over the normal's x.
    std::memcpy(pcOut, &vPos, sizeof vPos);
    std::memcpy(pcOut + 12, &vNormal, sizeof vNormal);
    float afUV[2];
    SubDecodeUV<T>(p_krL.m_afUV, pkRec, afUV);
    std::memcpy(pcOut + 24, afUV, sizeof afUV);
    if constexpr (T::kbTangents) {
        // Tangent frames stay in object space.
        const uint8_t* pkTan = p_krL.m_pkTangents + 2 * size_t(p_iVertex);
        // Each vertex has two table indices in the tangent stream, vertex 5 at bytes 10 and 11.
        // The two directions fill output bytes 32 to 43 and 44 to 55.
        std::memcpy(pcOut + 32, p_krL.m_pafTable256[pkTan[0]], 3 * sizeof(float));
        std::memcpy(pcOut + 44, p_krL.m_pafTable256[pkTan[1]], 3 * sizeof(float));
    }
    if (po_pfScratch != nullptr) {
        std::memcpy(po_pfScratch + 3 * size_t(p_iVertex), &vPos, 3 * sizeof(float));
    }
}

// The target may be the stream or a cache buffer. Fixed-normal members take four vertices per
// round and leave the rest to the second loop: of 10 vertices, the first handles 0 to 7 and the
// second 8 and 9. Other members run the second loop from 0.
template <class T>
void SubDecodeStatic(const SSubMeshStreamArgs& p_krArgs, const SSubContext& p_krCtx, uint8_t* po_pcOut,
                     float* po_pfScratch)
{
    SSubStaticLocals xL;
    SubStaticLocals<T>(p_krArgs, p_krCtx, xL);
    const uint32_t iCount = p_krCtx.m_iVertexCount;
    uint32_t i = 0;
    if constexpr (T::keNormal == ESubNormal::Fixed) {
        for (; i + 4 <= iCount; i += 4) {
            SubWriteStatic<T>(xL, i, po_pcOut, po_pfScratch);
            SubWriteStatic<T>(xL, i + 1, po_pcOut, po_pfScratch);
            SubWriteStatic<T>(xL, i + 2, po_pcOut, po_pfScratch);
            SubWriteStatic<T>(xL, i + 3, po_pcOut, po_pfScratch);
        }
    }
    for (; i < iCount; ++i) {
        SubWriteStatic<T>(xL, i, po_pcOut, po_pfScratch);
    }
}

// A cache hit: the buffer's vertices as they are, their positions to the
// scratch record.
void SubServeCached(const uint8_t* p_pkBuffer, uint32_t p_iVertexCount, uint8_t* po_pcOut, float* po_pfScratch)
{
    // This stride fits because the cached members, SubN9 and SubLen, have no tangents; a cached
    // tangent member would need its larger vertex size here and in SubBuildStatic.
    std::memcpy(po_pcOut, p_pkBuffer, size_t(p_iVertexCount) * kiPNUV1Bytes);
    for (uint32_t i = 0; po_pfScratch != nullptr && i < p_iVertexCount; ++i) {
        std::memcpy(po_pfScratch + 3 * size_t(i), p_pkBuffer + size_t(i) * kiPNUV1Bytes, 3 * sizeof(float));
    }
}

template <class T>
void SubBuildStatic(const SSubMeshStreamArgs& p_krArgs, SSubContext& p_rxCtx)
{
    // The context will point at this local copy, so its matrix pointer must not be used once this
    // function has returned. The cache key is taken from the same copy.
    float afWorld[16];
    std::memcpy(afWorld, p_krArgs.m_pkWorld, sizeof afWorld);
    p_rxCtx.m_pkWorld = afWorld;
    p_rxCtx.m_xM = MeshDequantWorld(p_krArgs.m_pkBoxMin, p_krArgs.m_pkBoxMax, afWorld);
    uint8_t* pcCached = nullptr;
    bool bHit = false;
    if constexpr (T::kbCached) {
        const int32_t iBytes = static_cast<int32_t>(p_rxCtx.m_iVertexCount * kiPNUV1Bytes);
        bHit = StaticMeshVertexCache().Lookup(p_krArgs.m_pkSub, afWorld, iBytes, pcCached);
    }
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!p_krArgs.m_pxWriter->Lock(p_rxCtx.m_iVertexCount, p_rxCtx.m_iIndexCount, pVertices, piIndices, iBase)) {
        return;
    }
    // Acquired after the lock, so a failed lock leaves no scratch record taken. A null pool or
    // record turns off the scratch copies and changes nothing in the stream.
    SScratchRecord* pxScratch = p_krArgs.m_pxScratch != nullptr
                                    ? p_krArgs.m_pxScratch->Acquire(p_rxCtx.m_iVertexCount, p_rxCtx.m_iIndexCount)
                                    : nullptr;
    // The stream gets rebased indices and the scratch record the originals, which match its
    // positions counted from 0: with base 100, index 7 is stored as 107 in the stream and as 7 in
    // the scratch record.
    SubCopyIndices(p_rxCtx.m_pkIndices, piIndices, p_rxCtx.m_iIndexCount, iBase,
                   pxScratch != nullptr ? pxScratch->m_viIndices.data() : nullptr);
    float* pfScratch = pxScratch != nullptr ? pxScratch->m_vfPositions.data() : nullptr;
    uint8_t* pcOut = static_cast<uint8_t*>(pVertices);
    if (bHit) {
        SubServeCached(pcCached, p_rxCtx.m_iVertexCount, pcOut, pfScratch);
        return;
    }
    SubDecodeStatic<T>(p_krArgs, p_rxCtx, pcCached != nullptr ? pcCached : pcOut, pfScratch);
    if (pcCached != nullptr) {
        // The decoder wrote to the buffer alone, so this copy is what fills the stream.
        std::memcpy(pcOut, pcCached, size_t(p_rxCtx.m_iVertexCount) * kiPNUV1Bytes);
    }
}

// Works in object space: the context matrix holds no world transform on this path, and the normal
// is not rotated. Weights and bones are the same for each vertex of the sub-mesh.
template <class T>
inline void SubWriteDyn(const SSubMeshStreamArgs& p_krArgs, const SSubContext& p_krCtx, const SSubDynShared& p_krShared,
                        const float* p_pkWeights, const uint8_t* p_pkBones, uint32_t p_iVertex, uint8_t* po_pcOut)
{
    const uint8_t* pkRec = p_krCtx.m_pkRecords + size_t(p_iVertex) * T::kiStride;
    float afPos[3], afNormal[3], afUV[2];
    MeshDecodePosition(p_krCtx.m_xM, pkRec, afPos);
    SubDecodeNormal<T>(p_krArgs.m_pkFixedNormal, p_krCtx.m_pafTable256, pkRec, afNormal);
    SubDecodeUV<T>(p_krArgs.m_pkUVTransform, pkRec, afUV);
    SubWriteDynVertex<T>(p_krCtx, p_krShared, afPos, p_pkWeights, p_pkBones, afNormal, afUV, p_iVertex, po_pcOut);
}

// The weighted decoder reads the packed words; the plain one writes
// weights (1, 0, 0) and bone 0.
template <class T, bool kWeighted>
void BuildDynSubMeshStream(const SSubMeshStreamArgs& p_krArgs, SSubContext& p_rxCtx)
{
    SSubDynShared xShared;
    xShared.m_iDiffuse = MeshDynDiffuse(p_krArgs.m_iKeyLo, p_krArgs.m_pkPartyColors);
    xShared.m_fAlphaRef = MeshDynAlphaRef(p_krArgs.m_iKeyLo);
    float afWeights[3];
    uint8_t aiBones[4];
    // One blend serves the whole sub-mesh, so it is worked out once, before the loop. The plain
    // decoder passes zeros whatever the arguments hold.
    MeshDynBlend(kWeighted ? p_krArgs.m_iBoneWeights : 0u, kWeighted ? p_krArgs.m_iBoneIndices : 0u, afWeights,
                 aiBones);
    p_rxCtx.m_xM = MeshDequant(p_krArgs.m_pkBoxMin, p_krArgs.m_pkBoxMax);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!p_krArgs.m_pxWriter->Lock(p_rxCtx.m_iVertexCount, p_rxCtx.m_iIndexCount, pVertices, piIndices, iBase)) {
        return;
    }
    SubCopyIndices(p_rxCtx.m_pkIndices, piIndices, p_rxCtx.m_iIndexCount, iBase, nullptr);
    for (uint32_t i = 0; i < p_rxCtx.m_iVertexCount; ++i) {
        SubWriteDyn<T>(p_krArgs, p_rxCtx, xShared, afWeights, aiBones, i, static_cast<uint8_t*>(pVertices));
    }
}

// A missing writer or a sub-mesh that SubPrepare rejects ends the call before anything is locked.
// On the dynamic path both packed bone words must be non-zero for the weighted decoder; if either
// is 0, the plain one runs.
template <class T>
void BuildSubMeshStream(const SSubMeshStreamArgs& p_krArgs)
{
    SSubContext xCtx;
    if (p_krArgs.m_pxWriter == nullptr || !SubPrepare<T>(p_krArgs.m_pkSub, p_krArgs.m_pkTangents, xCtx)) {
        return;
    }
    if (p_krArgs.m_iDynamic == 0) {
        SubBuildStatic<T>(p_krArgs, xCtx);
    } else if (p_krArgs.m_iBoneWeights != 0 && p_krArgs.m_iBoneIndices != 0) {
        BuildDynSubMeshStream<T, true>(p_krArgs, xCtx);
    } else {
        BuildDynSubMeshStream<T, false>(p_krArgs, xCtx);
    }
}

// clang-format off
// First group: plain records.
using SubFixed      = SSubMember<8, ESubNormal::Fixed,    0, ESubUV::Byte,     false, false>;
using SubN8         = SSubMember<8, ESubNormal::Table256, 0, ESubUV::Byte,     false, false>;
using SubN9         = SSubMember<8, ESubNormal::Table512, 0, ESubUV::Byte,     false, true>;
using SubN9T        = SSubMember<8, ESubNormal::Table512, 0, ESubUV::Byte,     true,  false>;
using SubN9Wide     = SSubMember<8, ESubNormal::Table512, 0, ESubUV::ByteWide, false, false>;
using SubUV10       = SSubMember<9, ESubNormal::Table512, 0, ESubUV::Ten,      false, false>;
using SubUV10T      = SSubMember<9, ESubNormal::Table512, 0, ESubUV::Ten,      true,  false>;
using SubUV10Wide   = SSubMember<9, ESubNormal::Table512, 0, ESubUV::TenWide,  false, false>;
using SubUV10WideT  = SSubMember<9, ESubNormal::Table512, 0, ESubUV::TenWide,  true,  false>;
using SubLen        = SSubMember<9, ESubNormal::Table512, 8, ESubUV::Byte,     false, true>;
using SubLenT       = SSubMember<9, ESubNormal::Table512, 8, ESubUV::Byte,     true,  false>;
// Second group: records with the skin block, drawn rigid.
using SubSkinN8     = SSubMember<16, ESubNormal::Table256, 0,  ESubUV::Byte, false, false>;
using SubSkinN9     = SSubMember<16, ESubNormal::Table512, 0,  ESubUV::Byte, false, false>;
using SubSkinN9T    = SSubMember<16, ESubNormal::Table512, 0,  ESubUV::Byte, true,  false>;
using SubSkinUV10   = SSubMember<17, ESubNormal::Table512, 0,  ESubUV::Ten,  false, false>;
using SubSkinLen    = SSubMember<17, ESubNormal::Table512, 16, ESubUV::Byte, false, false>;
using SubSkinLenT   = SSubMember<17, ESubNormal::Table512, 16, ESubUV::Byte, true,  false>;
// clang-format on

BuildSubMeshStreamFn SelectPlainMember(uint8_t p_iFormat, bool p_bTangents)
{
    // The order of the tests decides which bits count. A fixed normal overrides the rest, so the
    // tangent request and the other format flags have no effect on it.
    if ((p_iFormat & MVF::kFixedNormal) != 0) {
        return &BuildSubMeshStream<SubFixed>;
    }
    if ((p_iFormat & MVF::kNormal9) == 0) {
        return &BuildSubMeshStream<SubN8>;
    }
    const bool bWide = (p_iFormat & MVF::kUVWide) != 0;
    // Tested before kNormalLength, so a format with both flags decodes 10-bit coordinates and
    // ignores the length flag.
    if ((p_iFormat & MVF::kUV10) != 0) {
        if (bWide) {
            return p_bTangents ? &BuildSubMeshStream<SubUV10WideT> : &BuildSubMeshStream<SubUV10Wide>;
        }
        return p_bTangents ? &BuildSubMeshStream<SubUV10T> : &BuildSubMeshStream<SubUV10>;
    }
    if ((p_iFormat & MVF::kNormalLength) != 0) {
        return p_bTangents ? &BuildSubMeshStream<SubLenT> : &BuildSubMeshStream<SubLen>;
    }
    if (bWide) {
        return &BuildSubMeshStream<SubN9Wide>;
    }
    return p_bTangents ? &BuildSubMeshStream<SubN9T> : &BuildSubMeshStream<SubN9>;
}

// Follows the precedence of SelectPlainMember with fewer members: kUVWide is not consulted, and
// fixed normals have no member here, which gives null.
BuildSubMeshStreamFn SelectSkinBlockMember(uint8_t p_iFormat, bool p_bTangents)
{
    if ((p_iFormat & MVF::kFixedNormal) != 0) {
        return nullptr;
    }
    if ((p_iFormat & MVF::kNormal9) == 0) {
        return &BuildSubMeshStream<SubSkinN8>;
    }
    if ((p_iFormat & MVF::kUV10) != 0) {
        return &BuildSubMeshStream<SubSkinUV10>;
    }
    if ((p_iFormat & MVF::kNormalLength) != 0) {
        return p_bTangents ? &BuildSubMeshStream<SubSkinLenT> : &BuildSubMeshStream<SubSkinLen>;
    }
    return p_bTangents ? &BuildSubMeshStream<SubSkinN9T> : &BuildSubMeshStream<SubSkinN9>;
}

}  // namespace

// Passes on the null for skin-block records with a fixed normal, so the result needs a test before
// it is called.
BuildSubMeshStreamFn SelectSubMeshStream(uint8_t p_iFormat, bool p_bSkinBlock, bool p_bTangents)
{
    return p_bSkinBlock ? SelectSkinBlockMember(p_iFormat, p_bTangents) : SelectPlainMember(p_iFormat, p_bTangents);
}

// The extra byte exists only with 9-bit normals, no fixed normal, and 10-bit coordinates or a
// length byte; both flags together still add one byte. For example, kNormal9 with kNormalLength
// gives 9, or 17 with the skin block, while kNormal9 with kUVWide stays at 8 or 16.
int32_t SubMeshRecordStride(uint8_t p_iFormat, bool p_bSkinBlock)
{
    const bool bExtra = (p_iFormat & MVF::kFixedNormal) == 0 && (p_iFormat & MVF::kNormal9) != 0 &&
                        (p_iFormat & (MVF::kUV10 | MVF::kNormalLength)) != 0;
    if (p_bSkinBlock) {
        return bExtra ? 17 : 16;
    }
    return bExtra ? 9 : 8;
}

}  // namespace Vesk
