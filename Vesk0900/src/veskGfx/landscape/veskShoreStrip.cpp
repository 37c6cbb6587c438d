// A block's wave records turned into the vertices and triangles of its
// buffer. The kinds say which side of the strip advances.
#include "veskGfx/landscape/veskShoreWaveData.h"

#include <algorithm>

namespace Vesk {

namespace {

// Holds the open edge of the strip, one land and one sea vertex index. A step joins its new
// vertices to that edge and then moves it forward, so records must arrive in their stored order.
struct SShoreStripMaker
{
    float m_fAlpha;
    std::vector<SShoreVertex>& m_rvxVertices;
    std::vector<uint16_t>& m_rviIndices;
    uint16_t m_iLastLand = 0;
    uint16_t m_iLastSea = 0;

    uint16_t Add(const Vec3& p_krvPoint, float p_fFade, float p_fAcross, float p_fU)
    {
        // The clamp keeps the cast to an integer in range, and the cast then cuts the fraction:
        // alpha 0.5 and fade 0.5 give 63.75, stored as 63.
        const float fShade = std::clamp(m_fAlpha * p_fFade * 255.0f, 0.0f, 255.0f);
        const uint32_t iShade = static_cast<uint32_t>(fShade);
        SShoreVertex xVertex;
        xVertex.m_fX = p_krvPoint.x;
        xVertex.m_fY = p_krvPoint.y;
        xVertex.m_fZ = p_krvPoint.z;
        // The fade goes into the three low bytes as a grey level, while the top byte stays 0xFF.
        xVertex.m_iColour = 0xFF000000u | (iShade << 16) | (iShade << 8) | iShade;
        xVertex.m_fAcross = p_fAcross;
        xVertex.m_fAlong = p_fU;
        m_rvxVertices.push_back(xVertex);
        // Indices are 16 bits wide, so the result is right only while the block stays within
        // kiMaxBlockVertices.
        return static_cast<uint16_t>(m_rvxVertices.size() - 1);
    }

    void Triangle(uint16_t p_iA, uint16_t p_iB, uint16_t p_iC)
    {
        m_rviIndices.push_back(p_iA);
        m_rviIndices.push_back(p_iB);
        m_rviIndices.push_back(p_iC);
    }

    void Take(const SShoreWaveRecord& p_krRecord, const SShoreWaveRecord* p_pkPrevious)
    {
        const float fFade = p_krRecord.m_fFade;
        const float fU = p_krRecord.m_fU;
        // A start adds two vertices and no triangle, which leaves it unconnected to a strip
        // already in the same buffers.
        if (p_krRecord.m_iKind == kSW_Start || p_pkPrevious == nullptr) {
            m_iLastLand = Add(p_krRecord.m_vLand, fFade, 0.0f, fU);
            m_iLastSea = Add(p_krRecord.m_vSea, fFade, 1.0f, fU);
            return;
        }
        if (p_krRecord.m_iKind == kSW_Land || p_krRecord.m_iKind == kSW_Sea) {
            const bool bLand = p_krRecord.m_iKind == kSW_Land;
            const uint16_t iNew =
                bLand ? Add(p_krRecord.m_vLand, fFade, 0.0f, fU) : Add(p_krRecord.m_vSea, fFade, 1.0f, fU);
            // The side that stays put reuses its old vertex, so a one-sided step costs one vertex
            // and one triangle.
            Triangle(m_iLastLand, m_iLastSea, iNew);
            (bLand ? m_iLastLand : m_iLastSea) = iNew;
            return;
        }
        // Both sides advance: the longer one gets a midpoint first.
        const bool bLandLonger = p_krRecord.m_iKind == kSW_BothLandLonger;
        // This needs both points in the previous record, even if just one side moved there.
        const Vec3& krvFrom = bLandLonger ? p_pkPrevious->m_vLand : p_pkPrevious->m_vSea;
        const Vec3& krvTo = bLandLonger ? p_krRecord.m_vLand : p_krRecord.m_vSea;
        const Vec3 vMid((krvFrom.x + krvTo.x) * 0.5f, (krvFrom.y + krvTo.y) * 0.5f, (krvFrom.z + krvTo.z) * 0.5f);
        const uint16_t iMid = Add(vMid, (p_pkPrevious->m_fFade + fFade) * 0.5f, bLandLonger ? 0.0f : 1.0f,
                                  (p_pkPrevious->m_fU + fU) * 0.5f);
        const uint16_t iLand = Add(p_krRecord.m_vLand, fFade, 0.0f, fU);
        const uint16_t iSea = Add(p_krRecord.m_vSea, fFade, 1.0f, fU);
        // With old edge L0, S0, new edge L1, S1 and midpoint M, a longer land side gives L0 S0 M,
        // S0 S1 M, M S1 L1. A longer sea side gives L0 S0 M, L0 M L1, M S1 L1. The vertex order
        // keeps the same winding in both cases.
        Triangle(m_iLastLand, m_iLastSea, iMid);
        if (bLandLonger) {
            Triangle(m_iLastSea, iSea, iMid);
        } else {
            Triangle(m_iLastLand, iMid, iLand);
        }
        Triangle(iMid, iSea, iLand);
        m_iLastLand = iLand;
        m_iLastSea = iSea;
    }
};

}  // namespace

// A block without records and with zero counts succeeds with empty output. After false the vectors
// may hold part of a strip.
bool BuildShoreStrip(const SShoreBlockWaves& p_krWaves, float p_fAlpha, std::vector<SShoreVertex>& po_rvxVertices,
                     std::vector<uint16_t>& po_rviIndices)
{
    po_rvxVertices.clear();
    po_rviIndices.clear();
    const std::vector<SShoreWaveRecord>& krvxRecords = p_krWaves.m_vxRecords;
    // The counts were checked against the kinds; a strip that breaks them
    // would address vertices past its buffer.
    if (p_krWaves.m_iVertices > CScapeShoreMap::kiMaxBlockVertices ||
        (!krvxRecords.empty() && krvxRecords.front().m_iKind != kSW_Start)) {
        return false;
    }
    po_rvxVertices.reserve(static_cast<size_t>(std::max(0, p_krWaves.m_iVertices)));
    po_rviIndices.reserve(static_cast<size_t>(std::max(0, p_krWaves.m_iTriangles)) * 3);
    SShoreStripMaker xMaker{p_fAlpha, po_rvxVertices, po_rviIndices};
    for (size_t i = 0; i < krvxRecords.size(); ++i) {
        // Take would treat an unknown kind as a two-sided step, so it is refused first.
        if (krvxRecords[i].m_iKind < kSW_Start || krvxRecords[i].m_iKind > kSW_BothSeaLonger) {
            return false;
        }
        xMaker.Take(krvxRecords[i], i > 0 ? &krvxRecords[i - 1] : nullptr);
    }
    return po_rvxVertices.size() == static_cast<size_t>(p_krWaves.m_iVertices) &&
           po_rviIndices.size() == static_cast<size_t>(p_krWaves.m_iTriangles) * 3;
}

}  // namespace Vesk
