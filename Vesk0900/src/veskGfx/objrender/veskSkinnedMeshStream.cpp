/*
 * Decodes packed skinned sub-mesh records into a vertex and index stream locked through a writer.
 * SelectSkinnedMeshStream picks a builder by record size, bone count and tangents; the builder
 * then chooses the normal width and one of two routes from its arguments. The static route applies
 * the bone palette here and writes finished vertices, and can also fill a scratch record and grow
 * a bounding box. The dynamic route applies no palette and writes mesh-space positions with their
 * bone weights and indices. On both, the context is prepared and the dequantising matrix set
 * before any vertex is decoded.
 */
#include "veskGfx/objrender/veskSkinnedMeshStream.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskGfx/objrender/veskSubMeshDecode.h"

#include <cstring>

namespace Vesk {

namespace {

// Byte offsets in a record: up to four bone numbers in bytes 8 to 11 and their weights in 12 to
// 15, which a 16-byte record just holds.
constexpr int32_t kiSkinBones = 8;
constexpr int32_t kiSkinWeights = 12;
constexpr uint8_t kiSkinNoBone = 0xFF;

// Four 3-vectors skinned together, one register each: position (affine),
// normal and the two tangent-frame directions (upper 3x3). Fourth lanes
// are scratch.
struct SSkinVectors
{
    MeshV4 m_vPos;
    MeshV4 m_vNormal;
    MeshV4 m_vTan1;
    MeshV4 m_vTan2;
};

// Adds one bone's share to the output, so the output has to be cleared first. The bone is 16
// floats, four rows with the translation in the last; only the position takes that row.
inline void SkinAdd(const float* p_pkBone, float p_fWeight, const SSkinVectors& p_krIn, bool p_bTangents,
                    SSkinVectors& po_rxOut)
{
    MeshV4 avRow[4];
    std::memcpy(avRow, p_pkBone, sizeof avRow);
    const MeshV4& krvP = p_krIn.m_vPos;
    po_rxOut.m_vPos += p_fWeight * (krvP[0] * avRow[0] + krvP[1] * avRow[1] + krvP[2] * avRow[2] + avRow[3]);
    const MeshV4& krvN = p_krIn.m_vNormal;
    po_rxOut.m_vNormal += p_fWeight * (krvN[0] * avRow[0] + krvN[1] * avRow[1] + krvN[2] * avRow[2]);
    if (!p_bTangents) {
        return;
    }
    const MeshV4& krvT1 = p_krIn.m_vTan1;
    po_rxOut.m_vTan1 += p_fWeight * (krvT1[0] * avRow[0] + krvT1[1] * avRow[1] + krvT1[2] * avRow[2]);
    const MeshV4& krvT2 = p_krIn.m_vTan2;
    po_rxOut.m_vTan2 += p_fWeight * (krvT2[0] * avRow[0] + krvT2[1] * avRow[1] + krvT2[2] * avRow[2]);
}

// One bone: byte 8 alone, weight 1; 255 leaves the vertex unskinned. Up to
// four: stops at the first 255, weights as stored (not renormalised).
template <bool kFour, bool kTangents>
inline void SkinVertex(const float* p_pkPalette, const uint8_t* p_pkRec, const SSkinVectors& p_krIn,
                       SSkinVectors& po_rxOut)
{
    po_rxOut = SSkinVectors();
    if constexpr (!kFour) {
        const uint8_t iBone = p_pkRec[kiSkinBones];
        if (iBone == kiSkinNoBone) {
            po_rxOut = p_krIn;
            return;
        }
        SkinAdd(p_pkPalette + 16 * size_t(iBone), 1.0f, p_krIn, kTangents, po_rxOut);
        return;
    }
    for (int32_t k = 0; k < 4; ++k) {
        const uint8_t iBone = p_pkRec[kiSkinBones + k];
        if (iBone == kiSkinNoBone) {
            break;
        }
        // Bytes 204 and 51 give 0.8 and 0.2 and sum to 1; a set of bytes that adds up to less than
        // 255 pulls the vertex towards the origin.
        const float fWeight = static_cast<float>(p_pkRec[kiSkinWeights + k]) / 255.0f;
        SkinAdd(p_pkPalette + 16 * size_t(iBone), fWeight, p_krIn, kTangents, po_rxOut);
    }
}

void SkinGrowBounds(SMeshBounds& p_rxBounds, const float* p_pkPos)
{
    for (int32_t c = 0; c < 3; ++c) {
        const float fQ = p_pkPos[0] * p_rxBounds.m_afMatrix[c] + p_pkPos[1] * p_rxBounds.m_afMatrix[4 + c] +
                         p_pkPos[2] * p_rxBounds.m_afMatrix[8 + c] + p_rxBounds.m_afMatrix[12 + c];
        // A value that lowers the minimum is not tested against the maximum, so the box has to
        // start valid, with min no greater than max. From an inverted box a single point would set
        // the minimum and leave the maximum untouched.
        if (fQ < p_rxBounds.m_afMin[c]) {
            p_rxBounds.m_afMin[c] = fQ;
        } else if (fQ > p_rxBounds.m_afMax[c]) {
            p_rxBounds.m_afMax[c] = fQ;
        }
    }
}

// What a static vertex reads besides its record and the palette, copied
// out of the caller's memory so that stores into the stream (bytes, which
// may alias anything) do not force it to be read again for every vertex.
struct SSkinStaticLocals
{
    MeshV4 m_avM[4];     // D x C by rows, fourth lanes 0
    MeshV4 m_avMesh[3];  // C's upper 3x3 by rows
    MeshV4 m_vOffset;
    float m_afUV[4];
    const float* m_pkPalette;
    const uint8_t* m_pkRecords;
    const uint8_t* m_pkTangents;
    const float (*m_pafTable256)[3];
};

void SkinStaticLocals(const SSkinnedMeshStreamArgs& p_krArgs, const SSubContext& p_krCtx, SSkinStaticLocals& po_rxL)
{
    po_rxL = SSkinStaticLocals();
    for (int32_t r = 0; r < 4; ++r) {
        po_rxL.m_avM[r] = MeshV4{p_krCtx.m_xM.m[r][0], p_krCtx.m_xM.m[r][1], p_krCtx.m_xM.m[r][2], 0.0f};
    }
    for (int32_t r = 0; r < 3; ++r) {
        const float* pkRow = p_krArgs.m_pkMeshMatrix + 4 * r;
        po_rxL.m_avMesh[r] = MeshV4{pkRow[0], pkRow[1], pkRow[2], 0.0f};
    }
    const float* pkOffset = p_krArgs.m_pkOffset;
    po_rxL.m_vOffset = MeshV4{pkOffset[0], pkOffset[1], pkOffset[2], 0.0f};
    std::memcpy(po_rxL.m_afUV, p_krArgs.m_pkUVTransform, sizeof po_rxL.m_afUV);
    po_rxL.m_pkPalette = p_krArgs.m_pkPalette;
    po_rxL.m_pkRecords = p_krCtx.m_pkRecords;
    po_rxL.m_pkTangents = p_krCtx.m_pkTangents;
    po_rxL.m_pafTable256 = p_krCtx.m_pafTable256;
}

template <class T, bool kFour>
inline void SkinWriteStatic(const SSkinStaticLocals& p_krL, SMeshBounds* p_pxBounds, uint32_t p_iVertex,
                            uint8_t* po_pcOut, float* po_pfScratch)
{
    const uint8_t* pkRec = p_krL.m_pkRecords + size_t(p_iVertex) * T::kiStride;
    // Three 13-bit codes: x in bits 0 to 12, y in 13 to 25 and z in 26 to 38.
    const uint64_t iWord = MeshPosWord(pkRec);
    SSkinVectors xIn = {};
    xIn.m_vPos = MeshPosCode(static_cast<uint32_t>(iWord & 0x1FFF)) * p_krL.m_avM[0] +
                 MeshPosCode(static_cast<uint32_t>((iWord >> 13) & 0x1FFF)) * p_krL.m_avM[1] +
                 MeshPosCode(static_cast<uint32_t>((iWord >> 26) & 0x1FFF)) * p_krL.m_avM[2] + p_krL.m_avM[3];
    float afN[3];
    SubDecodeNormal<T>(nullptr, p_krL.m_pafTable256, pkRec, afN);
    xIn.m_vNormal = afN[0] * p_krL.m_avMesh[0] + afN[1] * p_krL.m_avMesh[1] + afN[2] * p_krL.m_avMesh[2];
    if constexpr (T::kbTangents) {
        // Two bytes per vertex, kept apart from the records; each is an index into the 256-entry
        // direction table.
        const uint8_t* pkTan = p_krL.m_pkTangents + 2 * size_t(p_iVertex);
        const float* pkT1 = p_krL.m_pafTable256[pkTan[0]];
        const float* pkT2 = p_krL.m_pafTable256[pkTan[1]];
        xIn.m_vTan1 = MeshV4{pkT1[0], pkT1[1], pkT1[2], 0.0f};
        xIn.m_vTan2 = MeshV4{pkT2[0], pkT2[1], pkT2[2], 0.0f};
    }
    SSkinVectors xOut;
    SkinVertex<kFour, T::kbTangents>(p_krL.m_pkPalette, pkRec, xIn, xOut);
    // The offset is added after skinning, so the bones do not turn it.
    const MeshV4 vFinal = xOut.m_vPos + p_krL.m_vOffset;
    // Overlapping stores, in this order: each fourth lane is overwritten by
    // what follows, and nothing lands past the vertex.
    uint8_t* pcOut = po_pcOut + size_t(p_iVertex) * T::kiOutBytes;
    // Position covers bytes 0 to 15, and the normal at 12 overwrites the last four; the normal's
    // own spare lane at 24 goes under the UVs, and the first tangent's at 44 under the second.
    std::memcpy(pcOut, &vFinal, sizeof vFinal);
    std::memcpy(pcOut + 12, &xOut.m_vNormal, sizeof xOut.m_vNormal);
    float afUV[2];
    SubDecodeUV<T>(p_krL.m_afUV, pkRec, afUV);
    std::memcpy(pcOut + 24, afUV, sizeof afUV);
    if constexpr (T::kbTangents) {
        std::memcpy(pcOut + 32, &xOut.m_vTan1, sizeof xOut.m_vTan1);
        // Twelve bytes, not sixteen: this ends at byte 56, and no later store would cover a fourth
        // lane.
        std::memcpy(pcOut + 44, &xOut.m_vTan2, 3 * sizeof(float));
    }
    float afFinal[3];
    std::memcpy(afFinal, &vFinal, sizeof afFinal);
    if (po_pfScratch != nullptr) {
        std::memcpy(po_pfScratch + 3 * size_t(p_iVertex), afFinal, sizeof afFinal);
    }
    if (p_pxBounds != nullptr) {
        SkinGrowBounds(*p_pxBounds, afFinal);
    }
}

template <class T, bool kFour>
void SkinBuildStatic(const SSkinnedMeshStreamArgs& p_krArgs, SSubContext& p_rxCtx)
{
    // Dequantising and the mesh matrix in one product, so each position pays for a single
    // transform before skinning.
    p_rxCtx.m_xM = MeshDequantWorld(p_krArgs.m_pkBoxMin, p_krArgs.m_pkBoxMax, p_krArgs.m_pkMeshMatrix);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    // The lock comes before the scratch record, so a refused lock leaves nothing acquired.
    if (!p_krArgs.m_pxWriter->Lock(p_rxCtx.m_iVertexCount, p_rxCtx.m_iIndexCount, pVertices, piIndices, iBase)) {
        return;
    }
    // A null pool and a null record from it are treated alike: the stream is built without the
    // scratch copy.
    SScratchRecord* pxScratch = p_krArgs.m_pxScratch != nullptr
                                    ? p_krArgs.m_pxScratch->Acquire(p_rxCtx.m_iVertexCount, p_rxCtx.m_iIndexCount)
                                    : nullptr;
    SubCopyIndices(p_rxCtx.m_pkIndices, piIndices, p_rxCtx.m_iIndexCount, iBase,
                   pxScratch != nullptr ? pxScratch->m_viIndices.data() : nullptr);
    float* pfScratch = pxScratch != nullptr ? pxScratch->m_vfPositions.data() : nullptr;
    SSkinStaticLocals xL;
    SkinStaticLocals(p_krArgs, p_rxCtx, xL);
    for (uint32_t i = 0; i < p_rxCtx.m_iVertexCount; ++i) {
        SkinWriteStatic<T, kFour>(xL, p_krArgs.m_pxBounds, i, static_cast<uint8_t*>(pVertices), pfScratch);
    }
}

// The record's own skin block, always used: no fallback for zero words.
inline void SkinBlend(const uint8_t* p_pkRec, float* po_pfWeights, uint8_t* po_piBones)
{
    for (int32_t j = 0; j < 4; ++j) {
        const uint8_t iBone = p_pkRec[kiSkinBones + j];
        // The output holds three weights for four bones, so the fourth weight byte is not read.
        if (j < 3) {
            po_pfWeights[j] = iBone == kiSkinNoBone ? 0.0f : static_cast<float>(p_pkRec[kiSkinWeights + j]) / 255.0f;
        }
        // An unused slot points at bone 0, and in the first three slots its weight of 0 keeps that
        // bone from counting, so no index of 255 is passed on.
        po_piBones[j] = iBone == kiSkinNoBone ? 0 : iBone;
    }
}

template <class T>
void BuildDynSkinnedMeshStream(const SSkinnedMeshStreamArgs& p_krArgs, SSubContext& p_rxCtx)
{
    SSubDynShared xShared;
    xShared.m_iDiffuse = MeshDynDiffuse(p_krArgs.m_iKeyLo, p_krArgs.m_pkPartyColors);
    xShared.m_fAlphaRef = MeshDynAlphaRef(p_krArgs.m_iKeyLo);
    // Without the mesh matrix, unlike the static route: positions stay in mesh space.
    p_rxCtx.m_xM = MeshDequant(p_krArgs.m_pkBoxMin, p_krArgs.m_pkBoxMax);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!p_krArgs.m_pxWriter->Lock(p_rxCtx.m_iVertexCount, p_rxCtx.m_iIndexCount, pVertices, piIndices, iBase)) {
        return;
    }
    // This route keeps no scratch copy and grows no bounds.
    SubCopyIndices(p_rxCtx.m_pkIndices, piIndices, p_rxCtx.m_iIndexCount, iBase, nullptr);
    for (uint32_t i = 0; i < p_rxCtx.m_iVertexCount; ++i) {
        const uint8_t* pkRec = p_rxCtx.m_pkRecords + size_t(i) * T::kiStride;
        float afPos[3], afNormal[3], afUV[2], afWeights[3];
        uint8_t aiBones[4];
        MeshDecodePosition(p_rxCtx.m_xM, pkRec, afPos);
        SubDecodeNormal<T>(nullptr, p_rxCtx.m_pafTable256, pkRec, afNormal);
        SubDecodeUV<T>(p_krArgs.m_pkUVTransform, pkRec, afUV);
        SkinBlend(pkRec, afWeights, aiBones);
        SubWriteDynVertex<T>(p_rxCtx, xShared, afPos, afWeights, aiBones, afNormal, afUV, i,
                             static_cast<uint8_t*>(pVertices));
    }
}

template <class T, bool kFour>
void SkinBuild(const SSkinnedMeshStreamArgs& p_krArgs)
{
    SSubContext xCtx;
    // A missing writer or a context that cannot be prepared ends the call with nothing written.
    if (p_krArgs.m_pxWriter == nullptr || !SubPrepare<T>(p_krArgs.m_pkSub, p_krArgs.m_pkTangents, xCtx)) {
        return;
    }
    // Decided at run time; kFour matters to the static route only, since the dynamic one fills all
    // four bone slots either way.
    if (p_krArgs.m_iDynamic != 0) {
        BuildDynSkinnedMeshStream<T>(p_krArgs, xCtx);
    } else {
        SkinBuildStatic<T, kFour>(p_krArgs, xCtx);
    }
}

// The record traits for 8- and 9-bit normals; 17-byte records read their
// length byte only with 9-bit normals.
template <int32_t kStride, bool kTangents, bool kNine>
using SkinRecord = SSubMember<kStride, kNine ? ESubNormal::Table512 : ESubNormal::Table256,
                              (kStride == 17 && kNine) ? kiRecSkinLength : 0, ESubUV::Byte, kTangents, false>;

// Normal width is an argument, not a template parameter, so one function pointer serves both
// widths.
template <int32_t kStride, bool kFour, bool kTangents>
void BuildSkinnedMeshStream(const SSkinnedMeshStreamArgs& p_krArgs)
{
    if (p_krArgs.m_iNineBitNormals != 0) {
        SkinBuild<SkinRecord<kStride, kTangents, true>, kFour>(p_krArgs);
    } else {
        SkinBuild<SkinRecord<kStride, kTangents, false>, kFour>(p_krArgs);
    }
}

}  // namespace

BuildSkinnedMeshStreamFn SelectSkinnedMeshStream(bool p_b17ByteRecords, bool p_bFourBones, bool p_bTangents)
{
    if (p_b17ByteRecords) {
        // 17-byte records have no builder with tangents, so the caller has to test the result for
        // null.
        if (p_bTangents) {
            return nullptr;
        }
        return p_bFourBones ? &BuildSkinnedMeshStream<17, true, false> : &BuildSkinnedMeshStream<17, false, false>;
    }
    if (p_bFourBones) {
        return p_bTangents ? &BuildSkinnedMeshStream<16, true, true> : &BuildSkinnedMeshStream<16, true, false>;
    }
    return p_bTangents ? &BuildSkinnedMeshStream<16, false, true> : &BuildSkinnedMeshStream<16, false, false>;
}

}  // namespace Vesk
