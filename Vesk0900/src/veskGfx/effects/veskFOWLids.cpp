/*
 * Builds the fog's lid over map cells and the cap that closes the view's near rectangle where the
 * lid cuts it. SFOWFadeView turns fade bytes into corner values, and FOWCellLid turns those into
 * four quads per cell. CFOWNearCap is then used in order: Begin with the rectangle, TestQuad for
 * the lid quads, Finish, then Build for the triangles. TestQuad gathers the cut points and a mask
 * of covered corners, and these decide between no cap, a full rectangle and a strip along the cut.
 */
#include "veskGfx/effects/veskFOWLids.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

constexpr float kfFOWLidCellSize = 16.0f;
constexpr float kfFOWLidHalfCell = 8.0f;
// Four cells meet at a corner, each with a count of at most 127, and 4 * 127 = 508 scales their
// sum to 0..1.
constexpr float kfFOWLidSumScale = 508.0f;
constexpr int32_t kiFOWLidFullCount = 127;

// The lid's height over (x, y) when a triangle of the quad lies over it.
bool FOWLidHeightAt(const Vec3 (&p_kravLid)[4], float p_fX, float p_fY, float& po_rfZ)
{
    // The same split along the diagonal 0-2 that TestQuad uses, so the height and cut tests see
    // one surface.
    const int32_t aiTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& kraiTri : aiTriangles) {
        const Vec3& krvA = p_kravLid[kraiTri[0]];
        const Vec3& krvB = p_kravLid[kraiTri[1]];
        const Vec3& krvC = p_kravLid[kraiTri[2]];
        const float fDet = (krvB.x - krvA.x) * (krvC.y - krvA.y) - (krvC.x - krvA.x) * (krvB.y - krvA.y);
        // Seen from above the triangle has no area, so it has no single height over a point.
        if (std::fabs(fDet) < 1e-12f) {
            continue;
        }
        const float fU = ((p_fX - krvA.x) * (krvC.y - krvA.y) - (krvC.x - krvA.x) * (p_fY - krvA.y)) / fDet;
        const float fV = ((krvB.x - krvA.x) * (p_fY - krvA.y) - (p_fX - krvA.x) * (krvB.y - krvA.y)) / fDet;
        // fU and fV are the weights of B and C. The small slack keeps a point on the shared
        // diagonal from falling between the two triangles.
        if (fU >= -1e-6f && fV >= -1e-6f && fU + fV <= 1.0f + 1e-6f) {
            po_rfZ = krvA.z + fU * (krvB.z - krvA.z) + fV * (krvC.z - krvA.z);
            return true;
        }
    }
    return false;
}

// Where the segment from a to b pierces the triangle.
bool FOWSegmentHitsTriangle(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvP0, const Vec3& p_krvP1,
                            const Vec3& p_krvP2, Vec3& po_rvHit)
{
    const Vec3 vDir = p_krvB - p_krvA;
    const Vec3 vE1 = p_krvP1 - p_krvP0;
    const Vec3 vE2 = p_krvP2 - p_krvP0;
    // Solves for the hit's weights fU and fV in the triangle and its share fS of the segment
    // together; a determinant near 0 means the segment runs parallel to the triangle.
    const Vec3 vP = Cross(vDir, vE2);
    const float fDet = Dot(vE1, vP);
    if (std::fabs(fDet) < 1e-12f) {
        return false;
    }
    const Vec3 vT = p_krvA - p_krvP0;
    const float fU = Dot(vT, vP) / fDet;
    const Vec3 vQ = Cross(vT, vE1);
    const float fV = Dot(vDir, vQ) / fDet;
    const float fS = Dot(vE2, vQ) / fDet;
    // fS outside 0..1 means the line meets the triangle's plane beyond an end of the segment.
    if (fU < 0.0f || fV < 0.0f || fU + fV > 1.0f || fS < 0.0f || fS > 1.0f) {
        return false;
    }
    po_rvHit = p_krvA + vDir * fS;
    return true;
}

}  // namespace

int32_t SFOWFadeView::Count(int32_t p_iX, int32_t p_iY) const
{
    // A view without any size counts as full everywhere, which makes every corner value 0 and the
    // lid flat. Cells outside a real map count 0 instead.
    if (m_iWidth == 0 && m_iHeight == 0) {
        return kiFOWLidFullCount;
    }
    if (p_iX < 0 || p_iY < 0 || p_iX >= m_iWidth || p_iY >= m_iHeight || m_pkiFade == nullptr) {
        return 0;
    }
    const int32_t iByte = m_pkiFade[static_cast<size_t>(p_iY) * static_cast<size_t>(m_iWidth) + p_iX];
    // Only the upper half of the byte range counts: 200 gives 72, while 100 gives 0.
    return iByte >= 128 ? iByte - 128 : 0;
}

void SFOWFadeView::CornerValues(int32_t p_iM, int32_t p_iL, float (&po_rafCorners)[4]) const
{
    int32_t aiCounts[3][3];
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // The cell itself sits in the middle of the 3 x 3 block, at [1][1], with its
            // neighbours around it.
            aiCounts[y][x] = Count(p_iM - 1 + x, p_iL - 1 + y);
        }
    }
    for (int32_t c = 0; c < 4; ++c) {
        // Bit 0 of the corner number picks high x and bit 1 high y. Corner 0 sums the cell with
        // its left, lower and diagonal neighbours. Four counts of 72 make 288, and 1 - 288 / 508
        // is about 0.43. Neighbouring cells sum the same four counts at a shared corner, so their
        // lids meet.
        const int32_t iX = c & 1;
        const int32_t iY = c >> 1;
        const int32_t iSum = aiCounts[iY][iX] + aiCounts[iY][iX + 1] + aiCounts[iY + 1][iX] + aiCounts[iY + 1][iX + 1];
        po_rafCorners[c] = 1.0f - static_cast<float>(iSum) / kfFOWLidSumScale;
    }
}

void FOWCellLid(int32_t p_iM, int32_t p_iL, const float (&p_krafCorners)[4], const SFOWLidParams& p_krParams,
                const FOWGroundHeight& p_krGround, Vec3 (&po_ravQuads)[4][4])
{
    // Cell 3 runs from 48 to 64, with its middle points at 56.
    const float fX0 = kfFOWLidCellSize * static_cast<float>(p_iM);
    const float fY0 = kfFOWLidCellSize * static_cast<float>(p_iL);
    const float afX[3] = {fX0, fX0 + kfFOWLidHalfCell, fX0 + kfFOWLidCellSize};
    const float afY[3] = {fY0, fY0 + kfFOWLidHalfCell, fY0 + kfFOWLidCellSize};
    float afCorner[4];
    std::copy(std::begin(p_krafCorners), std::end(p_krafCorners), afCorner);
    // The fog ends at the map's border.
    for (int32_t c = 0; c < 4; ++c) {
        const bool bHighX = (c & 1) != 0;
        const bool bHighY = (c & 2) != 0;
        if ((!bHighX && p_iM == 0) || (bHighX && p_iM == p_krParams.m_iLastColumn) || (!bHighY && p_iL == 0) ||
            (bHighY && p_iL == p_krParams.m_iLastRow)) {
            afCorner[c] = 0.0f;
        }
    }
    // Values on the 3 x 3 points: corners, edge midpoints as their means,
    // the centre as the mean of all four.
    float afValue[3][3];
    // Indexed [y][x], so corner 1, at high x and low y, goes to [0][2].
    afValue[0][0] = afCorner[0];
    afValue[0][2] = afCorner[1];
    afValue[2][0] = afCorner[2];
    afValue[2][2] = afCorner[3];
    afValue[0][1] = 0.5f * (afCorner[0] + afCorner[1]);
    afValue[2][1] = 0.5f * (afCorner[2] + afCorner[3]);
    afValue[1][0] = 0.5f * (afCorner[0] + afCorner[2]);
    afValue[1][2] = 0.5f * (afCorner[1] + afCorner[3]);
    afValue[1][1] = 0.25f * (afCorner[0] + afCorner[1] + afCorner[2] + afCorner[3]);
    Vec3 avPoint[3][3];
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            const float fGround = std::max(p_krGround(afX[x], afY[y]), p_krParams.m_fWaterLevel);
            // Water covers lower ground, so the lid is measured from the higher of the two. The
            // value scales the whole height: at 0 the point lies at the layer offset, at 1 it
            // stands four lid offsets above ground or water.
            const float fHeight = fGround + 4.0f * p_krParams.m_fLidOffset;
            avPoint[y][x] = Vec3(afX[x], afY[y], p_krParams.m_fLayerOffset + afValue[y][x] * fHeight);
        }
    }
    // Each quad from its low corner (x, y): (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1).
    const int32_t aiQuadOrigins[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int32_t q = 0; q < 4; ++q) {
        const int32_t iX = aiQuadOrigins[q][0];
        const int32_t iY = aiQuadOrigins[q][1];
        po_ravQuads[q][0] = avPoint[iY][iX];
        po_ravQuads[q][1] = avPoint[iY][iX + 1];
        po_ravQuads[q][2] = avPoint[iY + 1][iX + 1];
        po_ravQuads[q][3] = avPoint[iY + 1][iX];
    }
}

// Must come before the tests of each new rectangle: it sets the plane they measure against and
// clears the points and corner mask of the last one. Corners run around the rectangle, with 1 and
// 3 next to 0.
void CFOWNearCap::Begin(const Vec3 (&p_kravRect)[4])
{
    std::copy(std::begin(p_kravRect), std::end(p_kravRect), m_avRect);
    m_vNormal = Normalized(Cross(m_avRect[1] - m_avRect[0], m_avRect[3] - m_avRect[0]));
    m_fDistance = Dot(m_vNormal, m_avRect[0]);
    m_bNeeded = false;
    m_bFull = true;
    m_iCornerMask = 0;
    m_vxPoints.clear();
}

void CFOWNearCap::RectCoords(const Vec3& p_krvPoint, float& po_rfH, float& po_rfV) const
{
    const Vec3 vWidth = m_avRect[1] - m_avRect[0];
    const Vec3 vHeight = m_avRect[3] - m_avRect[0];
    const float fWidth = Length(vWidth);
    const float fHeight = Length(vHeight);
    const Vec3 vRel = p_krvPoint - m_avRect[0];
    // Projects onto each side and divides by its length, so 0 and 1 are opposite edges: 1 unit
    // along a side of 4 gives 0.25. h runs from corner 0 to 1 and v from corner 0 to 3. A side
    // without length gives 0 rather than a division by zero.
    po_rfH = fWidth > 0.0f ? Dot(vRel, vWidth / fWidth) / fWidth : 0.0f;
    po_rfV = fHeight > 0.0f ? Dot(vRel, vHeight / fHeight) / fHeight : 0.0f;
}

void CFOWNearCap::TestQuad(const Vec3 (&p_kravLid)[4])
{
    TestCorners(p_kravLid);
    TestTriangle(p_kravLid[0], p_kravLid[1], p_kravLid[2]);
    TestTriangle(p_kravLid[0], p_kravLid[2], p_kravLid[3]);
}

void CFOWNearCap::TestCorners(const Vec3 (&p_kravLid)[4])
{
    float fMinX = p_kravLid[0].x;
    float fMaxX = fMinX;
    float fMinY = p_kravLid[0].y;
    float fMaxY = fMinY;
    float fMinZ = p_kravLid[0].z;
    for (const Vec3& krvLid : p_kravLid) {
        fMinX = std::min(fMinX, krvLid.x);
        fMaxX = std::max(fMaxX, krvLid.x);
        fMinY = std::min(fMinY, krvLid.y);
        fMaxY = std::max(fMaxY, krvLid.y);
        fMinZ = std::min(fMinZ, krvLid.z);
    }
    for (int32_t k = 0; k < 4; ++k) {
        const Vec3& krvCorner = m_avRect[k];
        // A corner outside the quad's bounds in x and y cannot lie under it, which spares the
        // triangle test.
        if (krvCorner.x < fMinX || krvCorner.x > fMaxX || krvCorner.y < fMinY || krvCorner.y > fMaxY) {
            continue;
        }
        float fLid = fMinZ;
        // Below the quad's lowest point a corner counts as covered at once; otherwise its height
        // is compared with the lid right above it. The mask gathers over all quads, so different
        // quads may cover different corners.
        if (krvCorner.z < fMinZ || (FOWLidHeightAt(p_kravLid, krvCorner.x, krvCorner.y, fLid) && krvCorner.z < fLid)) {
            m_iCornerMask = static_cast<uint8_t>(m_iCornerMask | (1u << k));
        }
    }
}

void CFOWNearCap::TestTriangle(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC)
{
    const Vec3 avTri[3] = {p_krvA, p_krvB, p_krvC};
    float afSide[3];
    bool bBehind = false;
    bool bFront = false;
    for (int32_t i = 0; i < 3; ++i) {
        afSide[i] = Dot(m_vNormal, avTri[i]) - m_fDistance;
        bBehind = bBehind || afSide[i] < 0.0f;
        bFront = bFront || afSide[i] > 0.0f;
    }
    // A triangle that lies on one side of the plane, or only touches it, makes no cut.
    if (!bBehind || !bFront) {
        return;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t iNext = (i + 1) % 3;
        if ((afSide[i] < 0.0f) != (afSide[iNext] < 0.0f)) {
            // Sides -2 and 6 give -2 / (-2 - 6) = 0.25, a quarter of the way along the edge. The
            // signs differ here, so the divisor is never 0.
            const float fT = afSide[i] / (afSide[i] - afSide[iNext]);
            Keep(avTri[i] + (avTri[iNext] - avTri[i]) * fT);
        }
    }
    // The triangle's edges give the cut's ends inside the rectangle; the rectangle's own edges
    // give the points where the cut leaves it.
    for (int32_t k = 0; k < 4; ++k) {
        Vec3 vHit;
        if (FOWSegmentHitsTriangle(m_avRect[k], m_avRect[(k + 1) % 4], p_krvA, p_krvB, p_krvC, vHit)) {
            Keep(vHit);
        }
    }
}

void CFOWNearCap::Keep(const Vec3& p_krvPoint)
{
    SFOWCapPoint xPoint;
    xPoint.m_vPoint = p_krvPoint;
    RectCoords(p_krvPoint, xPoint.m_fH, xPoint.m_fV);
    // The plane has no end but the rectangle does, so cut points beyond it are dropped, with some
    // slack for rounding at the edges.
    const float fLow = -kfEdgeSlack;
    const float fHigh = 1.0f + kfEdgeSlack;
    if (xPoint.m_fH < fLow || xPoint.m_fH > fHigh || xPoint.m_fV < fLow || xPoint.m_fV > fHigh) {
        return;
    }
    m_vxPoints.push_back(xPoint);
    m_bNeeded = true;
    // One kept point is enough to rule out the full cap, whatever the corner mask says.
    m_bFull = false;
}

void CFOWNearCap::Finish()
{
    // With no cut and all four corners covered, the rectangle lies wholly under the lid and needs
    // the full cap. Call this after the last TestQuad, since a later quad could still add a point.
    if (m_iCornerMask == 0xF && m_vxPoints.empty()) {
        m_bNeeded = true;
        m_bFull = true;
    }
}

void CFOWNearCap::Build(std::vector<Vec3>& po_rvvVertices, std::vector<uint16_t>& po_rviIndices) const
{
    po_rvvVertices.clear();
    po_rviIndices.clear();
    if (!m_bNeeded) {
        return;
    }
    auto addQuad = [&](const Vec3& p_krv0, const Vec3& p_krv1, const Vec3& p_krv2, const Vec3& p_krv3,
                       const uint16_t(&p_kraiTris)[6]) {
        // Indices are given relative to the quad's own four vertices and shifted by the number
        // already stored.
        const uint16_t iBase = static_cast<uint16_t>(po_rvvVertices.size());
        po_rvvVertices.insert(po_rvvVertices.end(), {p_krv0, p_krv1, p_krv2, p_krv3});
        for (const uint16_t iIndex : p_kraiTris) {
            po_rviIndices.push_back(static_cast<uint16_t>(iBase + iIndex));
        }
    };
    if (m_bFull) {
        addQuad(m_avRect[0], m_avRect[1], m_avRect[2], m_avRect[3], {0, 1, 2, 0, 2, 3});
        return;
    }
    // By h ascending, the earlier point first on ties.
    std::vector<SFOWCapPoint> vxOrdered = m_vxPoints;
    std::stable_sort(vxOrdered.begin(), vxOrdered.end(),
                     [](const SFOWCapPoint& p_krA, const SFOWCapPoint& p_krB) { return p_krA.m_fH < p_krB.m_fH; });
    const Vec3 vAcross = m_avRect[1] - m_avRect[0];
    // The foot is the point with the same h on the edge from corner 3 to corner 2, where v is 1.
    // The cap fills from the cut to that edge.
    auto foot = [&](const SFOWCapPoint& p_krPoint) { return m_avRect[3] + vAcross * p_krPoint.m_fH; };
    const uint16_t aiStrip[6] = {0, 1, 2, 2, 1, 3};
    // There is at least one point here: after Begin only Keep clears m_bFull, and it stores a
    // point as it does so.
    const SFOWCapPoint& krFirst = vxOrdered.front();
    const SFOWCapPoint& krLast = vxOrdered.back();
    // A first point at v near 0 means the cut leaves through the edge from corner 0 to 1. The part
    // from corner 0 up to that point then lies beside the cut and needs a quad of its own.
    if (krFirst.m_fV <= kfEdgeSlack) {
        addQuad(m_avRect[0], m_avRect[3], krFirst.m_vPoint, foot(krFirst), aiStrip);
    }
    // One quad for each pair of neighbours, so n points give n - 1 quads and a single point gives
    // none here.
    for (size_t i = 0; i + 1 < vxOrdered.size(); ++i) {
        addQuad(vxOrdered[i].m_vPoint, foot(vxOrdered[i]), vxOrdered[i + 1].m_vPoint, foot(vxOrdered[i + 1]), aiStrip);
    }
    // The same at the far end, from the last point to corners 1 and 2.
    if (krLast.m_fV <= kfEdgeSlack) {
        addQuad(krLast.m_vPoint, foot(krLast), m_avRect[1], m_avRect[2], aiStrip);
    }
}

}  // namespace Vesk
