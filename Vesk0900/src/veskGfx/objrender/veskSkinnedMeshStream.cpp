#include "veskGfx/objrender/veskSkinnedMeshStream.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskGfx/objrender/veskSubMeshDecode.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr int32_t kiSkinBones = 8;
constexpr int32_t kiSkinWeights = 12;
constexpr uint8_t kiSkinNoBone = 0xFF;

// Four 3-vectors skinned together: position (affine), normal and the two
// tangent-frame directions (upper 3x3).
struct SSkinVectors
{
    float m_afPos[3];
    float m_afNormal[3];
    float m_afTan1[3];
    float m_afTan2[3];
};

inline void SkinAdd(const float* p_pkBone, float p_fWeight, const SSkinVectors& p_krIn, bool p_bTangents,
                    SSkinVectors& po_rxOut)
{
    float afPos[3];
    MeshRotate(p_pkBone, p_krIn.m_afPos, afPos);
    float afVec[3];
    for (int32_t c = 0; c < 3; ++c) {
        po_rxOut.m_afPos[c] += p_fWeight * (afPos[c] + p_pkBone[12 + c]);
    }
    MeshRotate(p_pkBone, p_krIn.m_afNormal, afVec);
    for (int32_t c = 0; c < 3; ++c) {
        po_rxOut.m_afNormal[c] += p_fWeight * afVec[c];
    }
    if (!p_bTangents) {
        return;
    }
    MeshRotate(p_pkBone, p_krIn.m_afTan1, afVec);
    for (int32_t c = 0; c < 3; ++c) {
        po_rxOut.m_afTan1[c] += p_fWeight * afVec[c];
    }
    MeshRotate(p_pkBone, p_krIn.m_afTan2, afVec);
    for (int32_t c = 0; c < 3; ++c) {
        po_rxOut.m_afTan2[c] += p_fWeight * afVec[c];
    }
}

// One bone: byte 8 alone, weight 1; 255 leaves the vertex unskinned. Up to
// four: stops at the first 255, weights as stored (not renormalised).
template <bool kFour, bool kTangents>
inline SSkinVectors SkinVertex(const float* p_pkPalette, const uint8_t* p_pkRec, const SSkinVectors& p_krIn)
{
    SSkinVectors xOut = {};
    if constexpr (!kFour) {
        const uint8_t iBone = p_pkRec[kiSkinBones];
        if (iBone == kiSkinNoBone) {
            return p_krIn;
        }
        SkinAdd(p_pkPalette + 16 * size_t(iBone), 1.0f, p_krIn, kTangents, xOut);
        return xOut;
    }
    for (int32_t k = 0; k < 4; ++k) {
        const uint8_t iBone = p_pkRec[kiSkinBones + k];
        if (iBone == kiSkinNoBone) {
            break;
        }
        const float fWeight = static_cast<float>(p_pkRec[kiSkinWeights + k]) / 255.0f;
        SkinAdd(p_pkPalette + 16 * size_t(iBone), fWeight, p_krIn, kTangents, xOut);
    }
    return xOut;
}

void SkinGrowBounds(SMeshBounds& p_rxBounds, const float* p_pkPos)
{
    for (int32_t c = 0; c < 3; ++c) {
        const float fQ = p_pkPos[0] * p_rxBounds.m_afMatrix[c] + p_pkPos[1] * p_rxBounds.m_afMatrix[4 + c] +
                         p_pkPos[2] * p_rxBounds.m_afMatrix[8 + c] + p_rxBounds.m_afMatrix[12 + c];
        if (fQ < p_rxBounds.m_afMin[c]) {
            p_rxBounds.m_afMin[c] = fQ;
        } else if (fQ > p_rxBounds.m_afMax[c]) {
            p_rxBounds.m_afMax[c] = fQ;
        }
    }
}

template <class T, bool kFour>
void SkinWriteStatic(const SSkinnedMeshStreamArgs& p_krArgs, const SSubContext& p_krCtx, uint32_t p_iVertex,
                     uint8_t* po_pcOut, float* po_pfScratch)
{
    const uint8_t* pkRec = p_krCtx.m_pkRecords + size_t(p_iVertex) * T::kiStride;
    SSkinVectors xIn;
    MeshDecodePosition(p_krCtx.m_xM, pkRec, xIn.m_afPos);
    float afNormal[3];
    SubDecodeNormal<T>(nullptr, p_krCtx, pkRec, afNormal);
    MeshRotate(p_krArgs.m_pkMeshMatrix, afNormal, xIn.m_afNormal);
    if constexpr (T::kbTangents) {
        const uint8_t* pkTan = p_krCtx.m_pkTangents + 2 * size_t(p_iVertex);
        std::memcpy(xIn.m_afTan1, p_krCtx.m_pafTable256[pkTan[0]], sizeof xIn.m_afTan1);
        std::memcpy(xIn.m_afTan2, p_krCtx.m_pafTable256[pkTan[1]], sizeof xIn.m_afTan2);
    }
    const SSkinVectors xOut = SkinVertex<kFour, T::kbTangents>(p_krArgs.m_pkPalette, pkRec, xIn);
    float afOut[kiPNUV3Bytes / 4];
    for (int32_t c = 0; c < 3; ++c) {
        afOut[c] = xOut.m_afPos[c] + p_krArgs.m_pkOffset[c];
    }
    std::memcpy(afOut + 3, xOut.m_afNormal, sizeof xOut.m_afNormal);
    SubDecodeUV<T>(p_krArgs.m_pkUVTransform, pkRec, afOut + 6);
    if constexpr (T::kbTangents) {
        std::memcpy(afOut + 8, xOut.m_afTan1, sizeof xOut.m_afTan1);
        std::memcpy(afOut + 11, xOut.m_afTan2, sizeof xOut.m_afTan2);
    }
    std::memcpy(po_pcOut + size_t(p_iVertex) * T::kiOutBytes, afOut, T::kiOutBytes);
    if (po_pfScratch != nullptr) {
        std::memcpy(po_pfScratch + 3 * size_t(p_iVertex), afOut, 3 * sizeof(float));
    }
    if (p_krArgs.m_pxBounds != nullptr) {
        SkinGrowBounds(*p_krArgs.m_pxBounds, afOut);
    }
}

template <class T, bool kFour>
void SkinBuildStatic(const SSkinnedMeshStreamArgs& p_krArgs, SSubContext& p_rxCtx)
{
    p_rxCtx.m_xM = MeshDequantWorld(p_krArgs.m_pkBoxMin, p_krArgs.m_pkBoxMax, p_krArgs.m_pkMeshMatrix);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!p_krArgs.m_pxWriter->Lock(p_rxCtx.m_iVertexCount, p_rxCtx.m_iIndexCount, pVertices, piIndices, iBase)) {
        return;
    }
    SScratchRecord* pxScratch = p_krArgs.m_pxScratch != nullptr
                                    ? p_krArgs.m_pxScratch->Acquire(p_rxCtx.m_iVertexCount, p_rxCtx.m_iIndexCount)
                                    : nullptr;
    SubCopyIndices(p_rxCtx.m_pkIndices, piIndices, p_rxCtx.m_iIndexCount, iBase,
                   pxScratch != nullptr ? pxScratch->m_viIndices.data() : nullptr);
    float* pfScratch = pxScratch != nullptr ? pxScratch->m_vfPositions.data() : nullptr;
    for (uint32_t i = 0; i < p_rxCtx.m_iVertexCount; ++i) {
        SkinWriteStatic<T, kFour>(p_krArgs, p_rxCtx, i, static_cast<uint8_t*>(pVertices), pfScratch);
    }
}

// The record's own skin block, always used: no fallback for zero words.
inline void SkinBlend(const uint8_t* p_pkRec, float* po_pfWeights, uint8_t* po_piBones)
{
    for (int32_t j = 0; j < 4; ++j) {
        const uint8_t iBone = p_pkRec[kiSkinBones + j];
        if (j < 3) {
            po_pfWeights[j] = iBone == kiSkinNoBone ? 0.0f : static_cast<float>(p_pkRec[kiSkinWeights + j]) / 255.0f;
        }
        po_piBones[j] = iBone == kiSkinNoBone ? 0 : iBone;
    }
}

template <class T>
void BuildDynSkinnedMeshStream(const SSkinnedMeshStreamArgs& p_krArgs, SSubContext& p_rxCtx)
{
    SSubDynShared xShared;
    xShared.m_iDiffuse = MeshDynDiffuse(p_krArgs.m_iKeyLo, p_krArgs.m_pkPartyColors);
    xShared.m_fAlphaRef = MeshDynAlphaRef(p_krArgs.m_iKeyLo);
    p_rxCtx.m_xM = MeshDequant(p_krArgs.m_pkBoxMin, p_krArgs.m_pkBoxMax);
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!p_krArgs.m_pxWriter->Lock(p_rxCtx.m_iVertexCount, p_rxCtx.m_iIndexCount, pVertices, piIndices, iBase)) {
        return;
    }
    SubCopyIndices(p_rxCtx.m_pkIndices, piIndices, p_rxCtx.m_iIndexCount, iBase, nullptr);
    for (uint32_t i = 0; i < p_rxCtx.m_iVertexCount; ++i) {
        const uint8_t* pkRec = p_rxCtx.m_pkRecords + size_t(i) * T::kiStride;
        float afPos[3], afNormal[3], afUV[2], afWeights[3];
        uint8_t aiBones[4];
        MeshDecodePosition(p_rxCtx.m_xM, pkRec, afPos);
        SubDecodeNormal<T>(nullptr, p_rxCtx, pkRec, afNormal);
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
    if (p_krArgs.m_pxWriter == nullptr || !SubPrepare<T>(p_krArgs.m_pkSub, p_krArgs.m_pkTangents, xCtx)) {
        return;
    }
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
