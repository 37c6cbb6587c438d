/*
 * Folds many point lights into fewer and sends fog settings as render states. LightClusterLights
 * tests each light's visibility, derives a merge radius and sweeps the array, growing the radii
 * while the sweep's count stays above four. The sweeps leave cluster ids in the records, and
 * LightClusterBuild reads these to average each group into one output light. Visibility, radius
 * and id in the caller's array are overwritten on the way.
 */
#include "veskCore/veskLightDesc.h"

#include "veskCore/veskStateTable.h"

#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

float LightClusterDist2(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const float fX = p_krvA.x - p_krvB.x;
    const float fY = p_krvA.y - p_krvB.y;
    const float fZ = p_krvA.z - p_krvB.z;
    return fX * fX + fY * fY + fZ * fZ;
}

// One merge sweep; returns the running count k as the sweep leaves it.
int32_t LightClusterSweep(CLightDesc* p_pxLights, int32_t p_iCount)
{
    // Each sweep starts again with one cluster per light, so an id is always the index of some
    // light in the array.
    for (int32_t i = 0; i < p_iCount; ++i) {
        p_pxLights[i].m_iClusterID = i;
    }
    int32_t iK = p_iCount;
    for (int32_t j = 0; j < p_iCount; ++j) {
        const CLightDesc& rkJ = p_pxLights[j];
        // An invisible light gathers no others, but a visible one earlier in the array can still
        // take it into its cluster.
        if (rkJ.m_fVisible == 0.0f) {
            --iK;
            continue;
        }
        for (int32_t r = j + 1; r < p_iCount; ++r) {
            const float fRJ = rkJ.m_fClusterRadius;
            const float fRR = p_pxLights[r].m_fClusterRadius;
            // Compares the sum of the squared radii with the squared distance, so radii 3 and 4
            // meet only below distance 5, not 7. The strict comparison keeps two zero radii apart
            // even at the same point.
            if (fRJ * fRJ + fRR * fRR > LightClusterDist2(p_pxLights[r].m_vPosition, rkJ.m_vPosition)) {
                // Drops once per meeting pair, not per merge: three lights that all meet take the
                // count from 3 to 0 although one cluster remains. It steers the sweeping and is
                // not the number of clusters.
                --iK;
                // Light r may already stand for a whole group, so all holders of its id are
                // relabelled. The id is copied first because the loop changes r's own record.
                const int32_t iOld = p_pxLights[r].m_iClusterID;
                for (int32_t m = 0; m < p_iCount; ++m) {
                    if (p_pxLights[m].m_iClusterID == iOld) {
                        p_pxLights[m].m_iClusterID = rkJ.m_iClusterID;
                    }
                }
            }
        }
    }
    return iK;
}

uint32_t LightClusterChannel(double p_fSum, double p_fWeight)
{
    const double fValue = p_fSum / p_fWeight;
    // The negated test also sends NaN to 0, and the cap below keeps the cast in range.
    if (!(fValue > 0.0)) {
        return 0;
    }
    return fValue >= 255.0 ? 255u : static_cast<uint32_t>(fValue);
}

// Weighted colour sums of one colour word (R, G, B).
void LightClusterAddColor(double* po_pfSums, uint32_t p_iColor, float p_fWeight)
{
    for (int32_t c = 0; c < 3; ++c) {
        const uint32_t iByte = (p_iColor >> (16 - 8 * c)) & 0xFFu;
        // Each product loses its fraction before it is added: 255 * 1.5 = 382.5 counts as 382.
        po_pfSums[c] += static_cast<double>(static_cast<int32_t>(static_cast<float>(iByte) * p_fWeight));
    }
}

uint32_t LightClusterColor(const double* p_pkSums, double p_fWeight)
{
    uint32_t iColor = 0;
    for (int32_t c = 0; c < 3; ++c) {
        iColor |= LightClusterChannel(p_pkSums[c], p_fWeight) << (16 - 8 * c);
    }
    return iColor;
}

// Builds cluster c's point light; false when no visible light carries c.
bool LightClusterBuild(const CLightDesc* p_pkLights, int32_t p_iCount, int32_t p_iCluster, CLightDesc& po_rxOut)
{
    double afSums[9] = {};
    double afAtt[3] = {};
    double fWeight = 0.0;
    Vec3 vCentre;
    for (int32_t i = 0; i < p_iCount; ++i) {
        const CLightDesc& rkL = p_pkLights[i];
        if (rkL.m_iClusterID != p_iCluster || rkL.m_fVisible == 0.0f) {
            continue;
        }
        const float fW = rkL.m_fClusterRadius;
        if (fWeight == 0.0) {
            vCentre = rkL.m_vPosition;
        } else {
            // Moves halfway to each further light, so the result depends on array order: positions
            // 0, 4 and 8 give 0, 2, then 5, not the mean 4. While the weight is still 0, the next
            // light replaces the centre instead.
            vCentre = Vec3(vCentre.x + (rkL.m_vPosition.x - vCentre.x) * 0.5f,
                           vCentre.y + (rkL.m_vPosition.y - vCentre.y) * 0.5f,
                           vCentre.z + (rkL.m_vPosition.z - vCentre.z) * 0.5f);
        }
        LightClusterAddColor(afSums, rkL.m_iDiffuse, fW);
        LightClusterAddColor(afSums + 3, rkL.m_iSpecular, fW);
        LightClusterAddColor(afSums + 6, rkL.m_iAmbient, fW);
        for (int32_t a = 0; a < 3; ++a) {
            afAtt[a] += static_cast<double>(fW * rkL.m_afAttenuation[a]);
        }
        fWeight += fW;
    }
    // Keeps the divisions below from a zero weight; a cluster whose visible lights all have radius
    // 0 also yields nothing.
    if (!(fWeight > 0.0)) {
        return false;
    }
    float fRange = 0.0f;
    for (int32_t i = 0; i < p_iCount; ++i) {
        // There is no visibility test here, so hidden members widen the range too. It ends up
        // covering each member's sphere from the new centre.
        if (p_pkLights[i].m_iClusterID == p_iCluster) {
            const float fReach =
                std::sqrt(LightClusterDist2(p_pkLights[i].m_vPosition, vCentre)) + p_pkLights[i].m_fRange;
            fRange = fReach > fRange ? fReach : fRange;
        }
    }
    po_rxOut = CLightDesc();
    po_rxOut.m_vPosition = vCentre;
    po_rxOut.m_fRange = fRange;
    po_rxOut.m_iDiffuse = LightClusterColor(afSums, fWeight);
    po_rxOut.m_iSpecular = LightClusterColor(afSums + 3, fWeight);
    po_rxOut.m_iAmbient = LightClusterColor(afSums + 6, fWeight);
    for (int32_t a = 0; a < 3; ++a) {
        po_rxOut.m_afAttenuation[a] = static_cast<float>(afAtt[a] / fWeight);
    }
    return true;
}

}  // namespace

void CFogSettings::Apply(IFogTarget& p_rxTarget)
{
    if (m_bApplied) {
        return;
    }
    if (m_bEnabled) {
        uint32_t iStart = 0;
        uint32_t iEnd = 0;
        // SetFogState takes integers, so the floats travel as their bit patterns; a plain
        // conversion would cut 1.5 to 1.
        std::memcpy(&iStart, &m_fStart, sizeof(iStart));
        std::memcpy(&iEnd, &m_fEnd, sizeof(iEnd));
        p_rxTarget.SetFogState(RS_FOGENABLE, 1);
        p_rxTarget.SetFogState(RS_FOGCOLOR, m_iColor);
        p_rxTarget.SetFogState(RS_FOGVERTEXMODE, FOG_LINEAR);
        p_rxTarget.SetFogState(RS_FOGSTART, iStart);
        p_rxTarget.SetFogState(RS_FOGEND, iEnd);
        if (p_rxTarget.HasRangeFog()) {
            p_rxTarget.SetFogState(RS_RANGEFOGENABLE, 1);
        }
    } else {
        p_rxTarget.SetFogState(RS_FOGENABLE, 0);
    }
    m_bApplied = true;
}

int32_t LightClusterLights(CLightDesc* p_pxLights, int32_t p_iCount, float p_fFar, ILightVisibility& p_rxVis,
                           CLightDesc* po_pxOut, int32_t p_iOutCount, int32_t p_iOutMax)
{
    // Small sets are copied as they are, without a visibility test or any change to the records.
    if (p_iCount < 4) {
        for (int32_t i = 0; i < p_iCount && p_iOutCount < p_iOutMax; ++i) {
            po_pxOut[p_iOutCount++] = p_pxLights[i];
        }
        return p_iOutCount;
    }
    for (int32_t i = 0; i < p_iCount; ++i) {
        CLightDesc& rxL = p_pxLights[i];
        const float fD = p_rxVis.TestSphereVisible(rxL.m_vPosition, rxL.m_fRange, p_fFar);
        rxL.m_fVisible = fD > 0.0f ? 1.0f : 0.0f;
        // Shrinks the range by up to 5 for small distances: range 10 with far plane 1000 gives 6
        // at distance 200 and the full 10 at distance 1000.
        const float fRadius = rxL.m_fRange - (1.0f - fD / p_fFar) * 5.0f;
        rxL.m_fClusterRadius = fRadius > 0.0f ? fRadius : 0.0f;
    }
    int32_t iK = LightClusterSweep(p_pxLights, p_iCount);
    // Radii of 0 (or NaN positions) never meet, so the growth is bounded.
    for (int32_t iSweep = 1; iK > 4 && iSweep < kiLightMaxSweeps; ++iSweep) {
        for (int32_t i = 0; i < p_iCount; ++i) {
            p_pxLights[i].m_fClusterRadius *= 1.1f;
        }
        iK = LightClusterSweep(p_pxLights, p_iCount);
    }
    for (int32_t c = 0; c < p_iCount && p_iOutCount < p_iOutMax; ++c) {
        // Builds straight into the next free slot; a false result has written nothing, so the slot
        // is used for the next cluster. Clusters left when the output is full are dropped.
        if (LightClusterBuild(p_pxLights, p_iCount, c, po_pxOut[p_iOutCount])) {
            ++p_iOutCount;
        }
    }
    return p_iOutCount;
}

}  // namespace Vesk
