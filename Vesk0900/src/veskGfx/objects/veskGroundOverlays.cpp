// Formation arrow, region frames, colour grids and ground ribbons.
#include "veskGfx/objects/veskGroundOverlays.h"

#include "veskCore/veskBox.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskGeometry.h"
#include "veskGfx/objects/veskDebrisGround.h"
#include "veskGfx/objects/veskDebrisVertex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vesk {

namespace {

constexpr uint32_t kiArrowColour = 0xAF005F00u;
// Bounds vertices and indices alike for one lock. Indices are written as 16-bit values, so a
// larger count has to be split over several locks by the caller.
constexpr uint32_t kiOverlayMaxCount = 0xFFFFu;

// Rejects NaN and infinity in each coordinate; the writers call it before locking so that bad
// input takes no room in the stream.
bool OverlayFinite(const Vec3& p_krv)
{
    return std::isfinite(p_krv.x) && std::isfinite(p_krv.y) && std::isfinite(p_krv.z);
}

// What a successful OverlayLock hands back: the two write positions and the number of the first
// vertex.
struct SOverlayLock
{
    SDebrisVertex* m_pxV = nullptr;
    uint16_t* m_piI = nullptr;
    // Must be added to every index written, since the locked vertices need not start at 0 in the
    // stream.
    int32_t m_iBase = 0;
};

// Counts above one stream's room are refused like any failed lock.
bool OverlayLock(CVStreamWriter& p_rxWriter, int64_t p_iVertices, int64_t p_iIndices, SOverlayLock& po_rxLock)
{
    // Compared in 64 bits, before the casts below could cut a large count down. A corner patch of
    // 104 cells a side still fits with 6 * 104 * 104 = 64896 indices; 105 cells need 66150 and are
    // refused.
    if (p_iVertices <= 0 || p_iIndices <= 0 || p_iVertices > kiOverlayMaxCount || p_iIndices > kiOverlayMaxCount) {
        return false;
    }
    void* pVertices = nullptr;
    if (!p_rxWriter.Lock(static_cast<uint32_t>(p_iVertices), static_cast<uint32_t>(p_iIndices), pVertices,
                         po_rxLock.m_piI, po_rxLock.m_iBase)) {
        return false;
    }
    po_rxLock.m_pxV = static_cast<SDebrisVertex*>(pVertices);
    return true;
}

void OverlayVertex(SDebrisVertex& po_rxV, float p_fX, float p_fY, float p_fZ, uint32_t p_iColour, float p_fU,
                   float p_fV)
{
    po_rxV = {p_fX, p_fY, p_fZ, p_iColour, p_fU, p_fV};
}

// The two triangles of every cell of a grid p_iRows x p_iColumns cells wide,
// its points row by row.
void OverlayGridIndices(uint16_t* po_piIndices, int32_t p_iBase, int32_t p_iRows, int32_t p_iColumns)
{
    // A row of n cells has n + 1 points. With 2 columns the width is 3, so with base 0 the cell at
    // row 1, column 0 starts at point 3 and gives 3, 4, 6 and 6, 4, 7. The vertices must have been
    // written in that same row order.
    const int32_t iWidth = p_iColumns + 1;
    for (int32_t i = 0; i < p_iRows; ++i) {
        for (int32_t j = 0; j < p_iColumns; ++j) {
            const int32_t iA = p_iBase + i * iWidth + j;
            const int32_t aiTri[6] = {iA, iA + 1, iA + iWidth, iA + iWidth, iA + 1, iA + iWidth + 1};
            for (int32_t q = 0; q < 6; ++q) {
                *po_piIndices++ = static_cast<uint16_t>(aiTri[q]);
            }
        }
    }
}

// Horizontal length and unit direction of an edge; (0, 0) when not positive.
float OverlayEdge(const Vec3& p_krvEdge, Vec2& po_rvUnit)
{
    // Height is left out, so a sloping edge counts only with its ground length. An edge without
    // horizontal extent gets the zero direction instead of a division by zero, and steps along it
    // then stay in place.
    const float fLength = std::sqrt(p_krvEdge.x * p_krvEdge.x + p_krvEdge.y * p_krvEdge.y);
    po_rvUnit = fLength > 0.0f ? Vec2(p_krvEdge.x / fLength, p_krvEdge.y / fLength) : Vec2();
    return fLength;
}

// Moves in the horizontal plane only; z is carried over and later goes into the ground query as
// the point's own height.
Vec3 OverlayStep(const Vec3& p_krvFrom, const Vec2& p_krvDir, float p_fDistance)
{
    return Vec3(p_krvFrom.x + p_krvDir.x * p_fDistance, p_krvFrom.y + p_krvDir.y * p_fDistance, p_krvFrom.z);
}

}  // namespace

// Builds 27 offsets around the origin, locks, then drapes each point over the ground by itself, so
// the arrow follows uneven terrain. Only x and y of the direction shape it, and its length is not
// normalised here: a longer vector would stretch the whole figure.
bool WriteFormationArrow(CVStreamWriter& p_rxWriter, const Vec3& p_krvOrigin, const Vec3& p_krvDirection,
                         float p_fSpacing, const CDebrisGround& p_krGround)
{
    const Vec3& krvO = p_krvOrigin;
    const Vec3& krvD = p_krvDirection;
    if (!OverlayFinite(krvO) || !OverlayFinite(krvD) || !std::isfinite(p_fSpacing)) {
        return false;
    }
    // The spacing drives bar width and dash distance through fA, held to 1..5. A spacing of 10
    // gives fA = 2 and a bar reaching about 6.32 units to each side.
    const float fA = std::clamp(p_fSpacing * 0.2f, 1.0f, 5.0f);
    const float fS = std::sqrt(10.0f * fA * fA);
    const Vec2 xD(krvD.x, krvD.y);
    // The direction turned a quarter clockwise seen from above; for (0, 1) it is (1, 0).
    const Vec2 xP(krvD.y, -krvD.x);
    // Points 0..3 are the bar, one unit deep along the direction, and 4..6 the head with its tip
    // at the origin. The other twenty are filled in below.
    Vec2 axOff[27] = {Vec2(-fS * xP.x, -fS * xP.y),
                      Vec2(-fS * xP.x + xD.x, -fS * xP.y + xD.y),
                      Vec2(fS * xP.x, fS * xP.y),
                      Vec2(fS * xP.x + xD.x, fS * xP.y + xD.y),
                      Vec2(0.0f, 0.0f),
                      Vec2(-2.0f * xD.x + 2.0f * xP.x, -2.0f * xD.y + 2.0f * xP.y),
                      Vec2(-2.0f * xD.x - 2.0f * xP.x, -2.0f * xD.y - 2.0f * xP.y)};
    for (int32_t i = 0; i < 5; ++i) {
        // Distance of a dash behind the tip. With fA = 2 the five dashes start at 2, 5, 8, 11 and
        // 14, each one unit long and two wide; at the smallest fA of 1 they start one unit apart
        // and touch.
        const float fT = 2.0f * (static_cast<float>(i) * (fA - 0.5f) + 1.0f);
        for (int32_t k = 0; k < 4; ++k) {
            const float fSide = k < 2 ? 1.0f : -1.0f;
            const float fBack = k % 2 == 0 ? fT : fT + 1.0f;
            axOff[7 + 4 * i + k] = Vec2(fSide * xP.x - fBack * xD.x, fSide * xP.y - fBack * xD.y);
        }
    }
    SOverlayLock xLock;
    // 4 bar, 3 head and 5 * 4 dash points make 27; 3 + 2 * 5 triangles make 39 indices. Both must
    // change together with the tables here.
    if (!OverlayLock(p_rxWriter, 27, 39, xLock)) {
        return false;
    }
    for (int32_t i = 0; i < 27; ++i) {
        const float fX = krvO.x + axOff[i].x;
        const float fY = krvO.y + axOff[i].y;
        OverlayVertex(xLock.m_pxV[i], fX, fY, p_krGround.Z(fX, fY, 0.2f, 17.0f, krvO.z), kiArrowColour, 0.0f, 0.0f);
    }
    // Two triangles for the bar, one for the head. They wind the same way as the dash triangles
    // below, so the whole arrow faces one side.
    static constexpr uint16_t kaiHead[9] = {0, 3, 1, 0, 2, 3, 4, 6, 5};
    for (int32_t n = 0; n < 9; ++n) {
        xLock.m_piI[n] = static_cast<uint16_t>(xLock.m_iBase + kaiHead[n]);
    }
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t b = xLock.m_iBase + 4 * i;
        // The dash points begin at 7, hence the offsets 7..10. For the second dash and base 0, b
        // is 4 and the triangles are 12, 11, 14 and 11, 13, 14.
        const int32_t aiDash[6] = {8 + b, 7 + b, 10 + b, 7 + b, 9 + b, 10 + b};
        for (int32_t q = 0; q < 6; ++q) {
            xLock.m_piI[9 + 6 * i + q] = static_cast<uint16_t>(aiDash[q]);
        }
    }
    return true;
}

// Rounds each edge to the nearest multiple of 2 * p_iUnit and moves the first corner by half the
// difference, which keeps the centre. With unit 4 an edge of 21 becomes 3 segments, 24 long,
// starting 1.5 earlier; one of 11 becomes 8 long, starting 1.5 later. An edge shorter than the
// unit ends up with no segments. Only the box's first two edges are looked at.
bool RegionFrameLayout(const COBox& p_krBox, int32_t p_iUnit, SRegionFrameLayout& po_rxLayout)
{
    if (p_iUnit < 1 || !OverlayFinite(p_krBox.m_vOrigin) || !OverlayFinite(p_krBox.m_avEdge[0]) ||
        !OverlayFinite(p_krBox.m_avEdge[1])) {
        return false;
    }
    const float fL1 = OverlayEdge(p_krBox.m_avEdge[0], po_rxLayout.m_vU1);
    const float fL2 = OverlayEdge(p_krBox.m_avEdge[1], po_rxLayout.m_vU2);
    const double fUnit = static_cast<double>(p_iUnit);
    const double fMax = static_cast<double>(kiMaxFrameSegments);
    // The cap is applied in double, before the cast, because a quotient beyond the int32_t range
    // must not reach the conversion.
    po_rxLayout.m_iK1 = static_cast<int32_t>(std::min(std::trunc((fUnit + fL1) / (2.0 * fUnit)), fMax));
    po_rxLayout.m_iK2 = static_cast<int32_t>(std::min(std::trunc((fUnit + fL2) / (2.0 * fUnit)), fMax));
    const float fQ1 = 2.0f * static_cast<float>(p_iUnit * po_rxLayout.m_iK1);
    const float fQ2 = 2.0f * static_cast<float>(p_iUnit * po_rxLayout.m_iK2);
    const Vec3 vC0 = OverlayStep(OverlayStep(p_krBox.m_vOrigin, po_rxLayout.m_vU1, -(fQ1 - fL1) * 0.5f),
                                 po_rxLayout.m_vU2, -(fQ2 - fL2) * 0.5f);
    // Bit 0 of the corner number means the far end of u1, bit 1 the far end of u2.
    // WriteRegionFrame relies on this order.
    po_rxLayout.m_avCorner[0] = vC0;
    po_rxLayout.m_avCorner[1] = OverlayStep(vC0, po_rxLayout.m_vU1, fQ1);
    po_rxLayout.m_avCorner[2] = OverlayStep(vC0, po_rxLayout.m_vU2, fQ2);
    po_rxLayout.m_avCorner[3] = OverlayStep(po_rxLayout.m_avCorner[1], po_rxLayout.m_vU2, fQ2);
    return true;
}

namespace {

// A corner point with two unit directions leading away from the frame, m_vA along u1 and m_vB
// along u2, each with the sign that fits the corner.
struct SFrameCorner
{
    Vec3 m_vAt;
    Vec2 m_vA;
    Vec2 m_vB;
};

// Patches and strips share this one query, so their heights follow the same rule where they meet.
float FrameZ(const CDebrisGround& p_krGround, const Vec3& p_krvAt)
{
    return p_krGround.Z(p_krvAt.x, p_krvAt.y, 0.1f, p_krGround.Floor() + 0.25f, p_krvAt.z);
}

// Lays a square of points, 2 units apart, outward from the corner: columns along m_vA, rows along
// m_vB. Texture coordinates start at (0.5, p_fVb) on the corner and drop by 0.5 each way to the
// outer rim.
bool WriteFrameCornerPatch(CVStreamWriter& p_rxWriter, const SFrameCorner& p_krC, int32_t p_iCells, float p_fVb,
                           const CDebrisGround& p_krGround)
{
    const int64_t iSide = p_iCells + 1;
    SOverlayLock xLock;
    if (!OverlayLock(p_rxWriter, iSide * iSide, 6 * int64_t(p_iCells) * p_iCells, xLock)) {
        return false;
    }
    const float fCells = static_cast<float>(p_iCells);
    for (int32_t i = 0; i <= p_iCells; ++i) {
        for (int32_t j = 0; j <= p_iCells; ++j) {
            const Vec3 vAt = OverlayStep(OverlayStep(p_krC.m_vAt, p_krC.m_vA, 2.0f * static_cast<float>(j)), p_krC.m_vB,
                                         2.0f * static_cast<float>(i));
            OverlayVertex(xLock.m_pxV[i * (p_iCells + 1) + j], vAt.x, vAt.y, FrameZ(p_krGround, vAt), 0xFFFFFFFFu,
                          0.5f - 0.5f * static_cast<float>(j) / fCells, p_fVb - 0.5f * static_cast<float>(i) / fCells);
        }
    }
    OverlayGridIndices(xLock.m_piI, xLock.m_iBase, p_iCells, p_iCells);
    return true;
}

// Segments of N x C cells from the corner along p_krvAlong, lying outside
// along p_krvOut.
void WriteFrameEdge(CVStreamWriter& p_rxWriter, const Vec3& p_krvFrom, const Vec2& p_krvAlong, const Vec2& p_krvOut,
                    int32_t p_iSegments, int32_t p_iCells, int32_t p_iUnit, bool p_bUFalls, float p_fVb,
                    const CDebrisGround& p_krGround)
{
    const float fUnit = static_cast<float>(p_iUnit);
    // Each segment is 2 * p_iUnit long and has its own lock, so a failed one leaves a gap and the
    // next is still tried. Seam points are written twice because u starts over: with unit 4, the
    // point 8 units along has u = 1 as the end of segment 0 and u = 0.5 as the start of segment 1.
    for (int32_t s = 0; s < p_iSegments; ++s) {
        SOverlayLock xLock;
        if (!OverlayLock(p_rxWriter, int64_t(p_iUnit + 1) * (p_iCells + 1), 6 * int64_t(p_iUnit) * p_iCells, xLock)) {
            continue;
        }
        for (int32_t i = 0; i <= p_iUnit; ++i) {
            const float fStep = static_cast<float>(i) / fUnit;
            const float fU = p_bUFalls ? 1.0f - 0.5f * fStep : 0.5f + 0.5f * fStep;
            for (int32_t w = 0; w <= p_iCells; ++w) {
                const Vec3 vAt =
                    OverlayStep(OverlayStep(p_krvFrom, p_krvAlong,
                                            2.0f * fUnit * static_cast<float>(s) + 2.0f * static_cast<float>(i)),
                                p_krvOut, 2.0f * static_cast<float>(w));
                OverlayVertex(xLock.m_pxV[i * (p_iCells + 1) + w], vAt.x, vAt.y, FrameZ(p_krGround, vAt), 0xFFFFFFFFu,
                              fU, p_fVb - 0.5f * static_cast<float>(w) / static_cast<float>(p_iCells));
            }
        }
        OverlayGridIndices(xLock.m_piI, xLock.m_iBase, p_iUnit, p_iCells);
    }
}

}  // namespace

// Goes round the four corners, writing each patch and then the one edge strip that corner owns.
// Edge failures do not affect the result.
bool WriteRegionFrame(CVStreamWriter& p_rxWriter, const COBox& p_krBox, bool p_bWide, int32_t p_iCells, int32_t p_iUnit,
                      const CDebrisGround& p_krGround)
{
    SRegionFrameLayout xL;
    if (p_iCells < 1 || !RegionFrameLayout(p_krBox, p_iUnit, xL)) {
        return false;
    }
    // Picks the half of the texture's v range: 1 down to 0.5 for wide frames, 0.5 down to 0 for
    // the others.
    const float fVb = p_bWide ? 1.0f : 0.5f;
    const Vec2 xMinusU1(-xL.m_vU1.x, -xL.m_vU1.y);
    const Vec2 xMinusU2(-xL.m_vU2.x, -xL.m_vU2.y);
    for (int32_t k = 0; k < 4; ++k) {
        const bool bRight = k == 1 || k == 3;
        const bool bFar = k >= 2;
        const SFrameCorner xC = {xL.m_avCorner[k], bRight ? xL.m_vU1 : xMinusU1, bFar ? xL.m_vU2 : xMinusU2};
        if (!WriteFrameCornerPatch(p_rxWriter, xC, p_iCells, fVb, p_krGround)) {
            // Once corner 0 is in the stream it stays there, so a failure at a later corner still
            // reports true.
            return k > 0;
        }
        // Corners 1 and 2 own the edges along u2, corners 0 and 3 those
        // along u1; a strip runs away from its corner and lies outside.
        const bool bAlongU2 = k == 1 || k == 2;
        // The outward directions are negated to run back along the frame. Corner 1, for example,
        // has m_vB = -u2, so its strip runs along +u2 and extends outward along +u1.
        const Vec2 xAlong = bAlongU2 ? Vec2(-xC.m_vB.x, -xC.m_vB.y) : Vec2(-xC.m_vA.x, -xC.m_vA.y);
        const Vec2 xOut = bAlongU2 ? xC.m_vA : xC.m_vB;
        WriteFrameEdge(p_rxWriter, xC.m_vAt, xAlong, xOut, bAlongU2 ? xL.m_iK2 : xL.m_iK1, p_iCells, p_iUnit, bRight,
                       fVb, p_krGround);
    }
    return true;
}

// Writes each cell under its own lock, so one refused cell costs only itself. The colour array
// must hold rows times columns values; zero or negative counts write nothing.
void WriteColorGrid(CVStreamWriter& p_rxWriter, const SColorGrid& p_krGrid, const CDebrisGround& p_krGround)
{
    if (p_krGrid.m_pkiColours == nullptr || !OverlayFinite(p_krGrid.m_vOrigin)) {
        return;
    }
    static constexpr float kafU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr float kafV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr uint16_t kaiCell[6] = {0, 1, 2, 2, 1, 3};
    const uint32_t* pkiColour = p_krGrid.m_pkiColours;
    for (int32_t r = 0; r < p_krGrid.m_iRows; ++r) {
        // The colour pointer advances in the loop header so that a skipped cell still uses up its
        // colour; otherwise later cells would shift.
        for (int32_t k = 0; k < p_krGrid.m_iColumns; ++k, ++pkiColour) {
            const Vec3 vO = p_krGrid.m_vOrigin + static_cast<float>(r) * p_krGrid.m_vRowStep +
                            static_cast<float>(k) * p_krGrid.m_vColumnStep;
            SOverlayLock xLock;
            // Checked again per cell, since the row and column steps were not tested at the top
            // and can push a finite origin out of range.
            if (!OverlayFinite(vO) || !OverlayLock(p_rxWriter, 4, 6, xLock)) {
                continue;
            }
            // One height, taken at the cell's origin corner, serves all four points, so a quad
            // stays level. Its sides follow the x and y axes whatever way the steps point.
            const float fZ = p_krGround.Z(vO.x, vO.y, 0.5f, 16.5f, vO.z);
            for (int32_t v = 0; v < 4; ++v) {
                OverlayVertex(xLock.m_pxV[v], vO.x + kafU[v] * p_krGrid.m_fCellWidth,
                              vO.y + kafV[v] * p_krGrid.m_fCellHeight, fZ, *pkiColour, kafU[v], kafV[v]);
            }
            for (int32_t n = 0; n < 6; ++n) {
                xLock.m_piI[n] = static_cast<uint16_t>(xLock.m_iBase + kaiCell[n]);
            }
        }
    }
}

// Measures p0-p3 and p1-p2, which run corner to corner in the layout WriteGroundRibbon uses. A
// longer distance of 32 gives 6.4, cut to 6 cells; anything under 10 gives 1, and 50 or more gives
// 10.
int32_t GroundRibbonCells(const Vec3& p_krvP0, const Vec3& p_krvP1, const Vec3& p_krvP2, const Vec3& p_krvP3)
{
    const double fLong = std::max(Length(p_krvP0 - p_krvP3), Length(p_krvP1 - p_krvP2));
    return static_cast<int32_t>(std::clamp(std::trunc(0.2 * fLong), 1.0, 10.0));
}

// The square makes alpha peak at distance 60 and drop on both sides: 127 at 60, 95 at 105, 70 at
// 0.
uint32_t GroundRibbonColour(float p_fDistance)
{
    const float fM =
        std::clamp((p_fDistance - 60.0f) * 0.01111111f * ((p_fDistance - 60.0f) * 0.01111111f), 0.0f, 1.0f);
    return static_cast<uint32_t>(static_cast<int32_t>((1.0f - fM) * 127.0f)) << 24;
}

// Samples a grid of heights, raises it in two passes, then writes the vertices. The lock comes
// first, so a refusal costs no ground queries. At most 10 cells a side means 121 points and 600
// indices, well inside one lock.
bool WriteGroundRibbon(CVStreamWriter& p_rxWriter, const Vec3 (&p_kravCorner)[4], const Vec3& p_krvEye,
                       const CDebrisGround& p_krGround)
{
    for (const Vec3& krv : p_kravCorner) {
        if (!OverlayFinite(krv)) {
            return false;
        }
    }
    const Vec3& krvP0 = p_kravCorner[0];
    const Vec3& krvP1 = p_kravCorner[1];
    const Vec3& krvP2 = p_kravCorner[2];
    const Vec3& krvP3 = p_kravCorner[3];
    const int32_t iL = GroundRibbonCells(krvP0, krvP1, krvP2, krvP3);
    const int32_t iW = iL + 1;
    SOverlayLock xLock;
    if (!OverlayLock(p_rxWriter, iW * iW, 6 * iL * iL, xLock)) {
        return false;
    }
    const float fL = static_cast<float>(iL);
    // Kept apart from the locked vertices because the raising passes read neighbouring heights
    // back.
    std::vector<Vec3> vxP(static_cast<size_t>(iW * iW));
    for (int32_t r = 0; r <= iL; ++r) {
        // Rows lead from edge p0-p1 to edge p2-p3, so p0 is joined to p2 and p1 to p3.
        const Vec3 vLeft = krvP0 + (krvP2 - krvP0) * (static_cast<float>(r) / fL);
        const Vec3 vRight = krvP1 + (krvP3 - krvP1) * (static_cast<float>(r) / fL);
        for (int32_t c = 0; c <= iL; ++c) {
            const Vec3 vAt = vLeft + (vRight - vLeft) * (static_cast<float>(c) / fL);
            vxP[static_cast<size_t>(r * iW + c)] =
                Vec3(vAt.x, vAt.y, p_krGround.Z(vAt.x, vAt.y, 0.3f, -HUGE_VALF, vAt.z));
        }
    }
    const auto xZ = [&](int32_t r, int32_t c) -> float& { return vxP[static_cast<size_t>(r * iW + c)].z; };
    // Lifts a point to at least the mean of itself and its next neighbours by column, row and
    // diagonal. A 0 beside a 4 becomes 2, while the 4 stays; no point is ever lowered. Going
    // upward, the neighbours read have not been raised yet.
    for (int32_t r = 0; r < iL; ++r) {
        for (int32_t c = 0; c < iL; ++c) {
            const float fZ = xZ(r, c);
            xZ(r, c) =
                std::max({fZ, (fZ + xZ(r, c + 1)) / 2.0f, (fZ + xZ(r + 1, c)) / 2.0f, (fZ + xZ(r + 1, c + 1)) / 2.0f});
        }
    }
    // The mirrored pass looks at the preceding neighbours and covers the last row and column,
    // which the first pass left out. The corners at (0, iL) and (iL, 0) are in neither pass and
    // keep their sampled height.
    for (int32_t r = iL; r >= 1; --r) {
        for (int32_t c = iL; c >= 1; --c) {
            const float fZ = xZ(r, c);
            xZ(r, c) =
                std::max({fZ, (fZ + xZ(r, c - 1)) / 2.0f, (fZ + xZ(r - 1, c)) / 2.0f, (fZ + xZ(r - 1, c - 1)) / 2.0f});
        }
    }
    for (int32_t r = 0; r <= iL; ++r) {
        for (int32_t c = 0; c <= iL; ++c) {
            const Vec3& krvAt = vxP[static_cast<size_t>(r * iW + c)];
            // The fade uses the raised position. Texture coordinates stay in a small window, u
            // 0.5..0.625 and v 0.125..0.25.
            OverlayVertex(xLock.m_pxV[r * iW + c], krvAt.x, krvAt.y, krvAt.z,
                          GroundRibbonColour(Length(krvAt - p_krvEye)), 0.5f + 0.125f * static_cast<float>(c) / fL,
                          0.125f + 0.125f * static_cast<float>(r) / fL);
        }
    }
    for (int32_t r = 0; r < iL; ++r) {
        for (int32_t c = 0; c < iL; ++c) {
            const int32_t g = xLock.m_iBase + r * iW + c;
            const int32_t h = g + iW;
            const int32_t aiTri[6] = {g, g + 1, h, g + 1, h + 1, h};
            for (int32_t q = 0; q < 6; ++q) {
                // Slots count cells, iL per row, while vertices count points, iW per row. With iL
                // = 2, cell (1, 0) starts at index slot 12 but at vertex 3.
                xLock.m_piI[6 * (r * iL + c) + q] = static_cast<uint16_t>(aiTri[q]);
            }
        }
    }
    return true;
}

}  // namespace Vesk
