// Speed-line records: point collection and the ribbon's geometry.
#include "veskGfx/objects/veskSpeedLine.h"

#include <cmath>

namespace Vesk {

namespace {

Vec3 SpdSub(const Vec3& p_krA, const Vec3& p_krB)
{
    return Vec3(p_krA.x - p_krB.x, p_krA.y - p_krB.y, p_krA.z - p_krB.z);
}

Vec3 SpdMix(const Vec3& p_krA, const Vec3& p_krB, float p_fT)
{
    return Vec3(p_krA.x + (p_krB.x - p_krA.x) * p_fT, p_krA.y + (p_krB.y - p_krA.y) * p_fT,
                p_krA.z + (p_krB.z - p_krA.z) * p_fT);
}

float SpdLength(const Vec3& p_krV)
{
    return std::sqrt(p_krV.x * p_krV.x + p_krV.y * p_krV.y + p_krV.z * p_krV.z);
}

// Sum of the absolute components: a cheap size measure that is 0 only for the zero vector.
float SpdL1(const Vec3& p_krV)
{
    return std::fabs(p_krV.x) + std::fabs(p_krV.y) + std::fabs(p_krV.z);
}

Vec3 SpdCross(const Vec3& p_krA, const Vec3& p_krB)
{
    return Vec3(p_krA.y * p_krB.z - p_krA.z * p_krB.y, p_krA.z * p_krB.x - p_krA.x * p_krB.z,
                p_krA.x * p_krB.y - p_krA.y * p_krB.x);
}

Vec3 SpdUnit(const Vec3& p_krV)
{
    Vec3 vUnit = p_krV;
    vUnit.Normalize();
    return vUnit;
}

// Weights 1, 2, 1 over four passes, in place, so the left neighbour is already smoothed. The two
// ends stay put. A lone peak 0, 4, 0 sinks to 2, 1, 0.5 and then 0.25.
void SpdSmooth(std::vector<Vec3>& p_rvxPoints)
{
    for (int32_t iPass = 0; iPass < 4; ++iPass) {
        for (size_t i = 1; i + 1 < p_rvxPoints.size(); ++i) {
            const Vec3& krA = p_rvxPoints[i - 1];
            const Vec3& krC = p_rvxPoints[i + 1];
            Vec3& rxB = p_rvxPoints[i];
            rxB = Vec3((krA.x + 2.0f * rxB.x + krC.x) * 0.25f, (krA.y + 2.0f * rxB.y + krC.y) * 0.25f,
                       (krA.z + 2.0f * rxB.z + krC.z) * 0.25f);
        }
    }
}

// Splits each section into four, so n points give 4(n - 1) + 1: two points become five. The list
// must not be empty.
std::vector<Vec3> SpdRefine(const std::vector<SSpeedLinePoint>& p_krvxPoints)
{
    std::vector<Vec3> vxOut;
    vxOut.reserve(4 * p_krvxPoints.size());
    for (size_t i = 0; i + 1 < p_krvxPoints.size(); ++i) {
        for (int32_t q = 0; q < 4; ++q) {
            vxOut.push_back(SpdMix(p_krvxPoints[i].m_vPos, p_krvxPoints[i + 1].m_vPos, 0.25f * static_cast<float>(q)));
        }
    }
    vxOut.push_back(p_krvxPoints.back().m_vPos);
    return vxOut;
}

// Side vectors across the bends; nearly straight middle points closer than
// 2.0 to their neighbours' chord are dropped.
Vec3 SpdSides(std::vector<Vec3>& p_rvxP, std::vector<Vec3>& p_rvxS)
{
    // Used until the first bend supplies a side vector.
    Vec3 vLast(0.0f, 0.0f, 1.0f);
    // Zero marks a side as not yet set. The loop skips both ends, and SpdFinishSides fills them
    // in.
    p_rvxS.assign(p_rvxP.size(), Vec3());
    size_t i = 1;
    while (i + 1 < p_rvxP.size()) {
        const Vec3 vD1 = SpdUnit(SpdSub(p_rvxP[i], p_rvxP[i - 1]));
        const Vec3 vD2 = SpdUnit(SpdSub(p_rvxP[i + 1], p_rvxP[i]));
        // Unit directions with a dot product below 0.99 differ by more than about 8 degrees, which
        // counts as a bend.
        if (vD1.x * vD2.x + vD1.y * vD2.y + vD1.z * vD2.z < 0.99f) {
            // Lies in the plane of the bend, at right angles to the incoming direction, with the
            // sine of the angle as its length. The flip below gives bends to either side the same
            // upward sense, so the ribbon does not turn over between them.
            Vec3 vS = SpdCross(vD1, SpdCross(vD1, vD2));
            if (vS.z < 0.0f) {
                vS = Vec3(-vS.x, -vS.y, -vS.z);
            }
            // These tests also fail for NaN, in which case the last usable vector is carried on.
            if (std::fabs(vS.x) <= 1.0f && std::fabs(vS.y) <= 1.0f && std::fabs(vS.z) <= 1.0f) {
                vLast = vS;
            }
            p_rvxS[i] = vLast;
        } else if (i > 1 && i + 2 < p_rvxP.size() && SpdLength(SpdSub(p_rvxP[i + 1], p_rvxP[i - 1])) < 2.0f) {
            // Points and sides are erased at the same index to stay parallel. i is not advanced,
            // because the next point has moved into its place.
            p_rvxP.erase(p_rvxP.begin() + static_cast<std::ptrdiff_t>(i));
            p_rvxS.erase(p_rvxS.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        } else {
            p_rvxS[i] = vLast;
        }
        ++i;
    }
    return vLast;
}

void SpdFinishSides(std::vector<Vec3>& p_rvxS, const Vec3& p_krvLast)
{
    // Walks from the newest point to the oldest, so an unset side takes that of the next newer
    // point and the newest takes the vector passed in.
    Vec3 vCarry = p_krvLast;
    for (size_t i = p_rvxS.size(); i-- > 0;) {
        if (SpdL1(p_rvxS[i]) == 0.0f) {
            p_rvxS[i] = vCarry;
        } else {
            vCarry = p_rvxS[i];
        }
    }
    for (Vec3& rxS : p_rvxS) {
        if (rxS.z < 0.0f) {
            rxS = Vec3(-rxS.x, -rxS.y, -rxS.z);
        }
    }
    SpdSmooth(p_rvxS);
    // The newest side vector keeps its length.
    for (size_t i = 0; i + 1 < p_rvxS.size(); ++i) {
        // Averaging vectors of different directions shortens them, hence the normalising after the
        // smoothing.
        p_rvxS[i].Normalize();
    }
}

}  // namespace

// Stores a point only if enough time has passed and it moved fast enough, then trims the line. The
// result tells whether the line is long enough to draw, not whether the point was stored.
bool CSpeedLine::AddPoint(double p_fNow, const Vec3& p_krvPos)
{
    if (!std::isfinite(p_krvPos.x) || !std::isfinite(p_krvPos.y) || !std::isfinite(p_krvPos.z) ||
        !std::isfinite(p_fNow)) {
        return false;
    }
    if (m_vxPoints.empty()) {
        m_vxPoints.push_back({p_fNow, p_krvPos});
    } else {
        const double fDt = p_fNow - m_vxPoints.back().m_fTime;
        if (fDt > 0.05 && SpdLength(SpdSub(p_krvPos, m_vxPoints.back().m_vPos)) / fDt > 0.01) {
            // A long gap starts a new line: after a point at time 0, one at 0.5 stands alone and
            // the call returns false.
            if (fDt > 0.3) {
                m_vxPoints.clear();
            }
            m_vxPoints.push_back({p_fNow, p_krvPos});
        }
    }
    if (m_vxPoints.size() > static_cast<size_t>(kiMaxPoints)) {
        m_vxPoints.erase(m_vxPoints.begin(), m_vxPoints.end() - kiMaxPoints);
    }
    // Looks for the newest point beyond the lifetime and erases only those older than it. With a
    // lifetime of 0.5 and ages 0, 0.4, 0.8 and 1.2, the point of age 0.8 stays and 1.2 goes. The
    // list holds at least one point here, so the start index cannot wrap.
    for (size_t n = m_vxPoints.size() - 1; n-- > 0;) {
        if (p_fNow - m_vxPoints[n].m_fTime > static_cast<double>(m_fLifeTime)) {
            m_vxPoints.erase(m_vxPoints.begin(), m_vxPoints.begin() + static_cast<std::ptrdiff_t>(n));
            break;
        }
    }
    if (m_vxPoints.size() < 2) {
        return false;
    }
    return SpdL1(SpdSub(m_vxPoints.back().m_vPos, m_vxPoints.front().m_vPos)) > 2.0f;
}

// SpdSides may drop points, so the distances and U values are sized after it. When the length test
// fails, the points, sides and length have been written already, but the texture coordinates have
// not.
bool BuildSpeedRibbon(const CSpeedLine& p_krLine, SSpeedRibbon& po_rxRibbon)
{
    if (p_krLine.m_vxPoints.size() < 2) {
        return false;
    }
    std::vector<Vec3>& rvxP = po_rxRibbon.m_vxPoints;
    rvxP = SpdRefine(p_krLine.m_vxPoints);
    SpdSmooth(rvxP);
    const Vec3 vLast = SpdSides(rvxP, po_rxRibbon.m_vxSides);
    SpdFinishSides(po_rxRibbon.m_vxSides, vLast);
    std::vector<float> vfAlong(rvxP.size(), 0.0f);
    float fTotal = 0.0f;
    for (size_t i = 0; i + 1 < rvxP.size(); ++i) {
        // Distance from the oldest point up to the point before i + 1.
        vfAlong[i + 1] = fTotal;
        fTotal += SpdLength(SpdSub(rvxP[i + 1], rvxP[i]));
    }
    po_rxRibbon.m_fLength = fTotal;
    // Keeps the division by fTotal below away from zero and also turns away a NaN length.
    if (!(fTotal >= 1.0f)) {
        return false;
    }
    // The atlas sizes are stored as powers of two, and the mask keeps the shift in range: 2 means
    // 4 columns. Cell 6 is then column 2, row 1, and with a span of 0 its U runs from 0.5 to 0.75.
    const float fColumns = static_cast<float>(1u << (p_krLine.m_iAtlasColumns & 15));
    const float fRows = static_cast<float>(1u << (p_krLine.m_iAtlasRows & 15));
    const uint32_t iColumns = 1u << (p_krLine.m_iAtlasColumns & 15);
    const float fColumn = static_cast<float>(p_krLine.m_iAtlasCell % iColumns);
    const float fRow = static_cast<float>(p_krLine.m_iAtlasCell / iColumns);
    const float fUa = fColumn / fColumns;
    const float fUb = (fColumn + static_cast<float>(p_krLine.m_iAtlasSpan) + 1.0f) / fColumns;
    po_rxRibbon.m_afV[0] = fRow / fRows;
    po_rxRibbon.m_afV[1] = (fRow + 1.0f) / fRows;
    po_rxRibbon.m_vfU.resize(rvxP.size());
    for (size_t i = 0; i < rvxP.size(); ++i) {
        // U runs backwards along the line: the oldest point gets fUb, and newer ones move towards
        // fUa.
        po_rxRibbon.m_vfU[i] = fUa + (fUb - fUa) * (1.0f - vfAlong[i] / fTotal);
    }
    return true;
}

// Expects two vertices per point and room for 12 indices per section. The highest index, p_iBase +
// 2 * p_iPoints - 1, must fit in 16 bits or the cast wraps.
void WriteSpeedRibbonIndices(int32_t p_iPoints, int32_t p_iBase, uint16_t* po_piIndices)
{
    // The last six indices repeat the two triangles with the opposite winding, so the ribbon shows
    // from both sides when back faces are culled.
    static constexpr int32_t kaiQuad[12] = {0, 1, 2, 1, 3, 2, 1, 0, 2, 3, 1, 2};
    for (int32_t k = 0; k + 1 < p_iPoints; ++k) {
        for (int32_t q = 0; q < 12; ++q) {
            po_piIndices[12 * k + q] = static_cast<uint16_t>(p_iBase + 2 * k + kaiQuad[q]);
        }
    }
}

}  // namespace Vesk
