// The single rules of the placement checker: footprints, terrain, blocking
// grid, objects, trees and cell classes, and the free-size search.
#include "zem/zemObjPlaceChecker.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>

namespace ZEM {

namespace {

constexpr float kfPlaceWiden = 1.9f;
// TerrainFits refuses a spot as soon as one sample lies below this height.
constexpr float kfPlaceMinTerrain = 15.5f;
// Turns the slope limit into a permitted height difference for TerrainFits, whatever the real edge
// lengths are.
constexpr float kfPlaceSlopeSpan = 40.0f;
// Footprints longer than this are refused rather than walked.
constexpr float kfPlaceMaxWalk = 512.0f;
// Upper bound on the height samples CanPlaceFootprint takes, 65536 in all, so a huge box cannot
// stall it.
constexpr int32_t kiPlaceMaxCells = 1 << 16;

// Rotates a flat vector and drops the resulting z. Under a tilted rotation the result can be
// shorter than the input, which is why GetFootprint normalises the axes it gets from here.
Vec2 PlaceTurn(const Quat& p_krxRot, float p_fX, float p_fY)
{
    Vec3 vTurned(p_fX, p_fY, 0.0f);
    p_krxRot.VecRotateU(vTurned);
    return Vec2(vTurned.x, vTurned.y);
}

// Half the length of the footprint's shadow on an axis, which must be of unit length. Half sizes 3
// and 2 seen along a 45 degree axis give 0.707 * 3 + 0.707 * 2, about 3.54.
float PlaceReach(const Vec2& p_krvAxis, const CPlaceFootprint& p_krPrint)
{
    const float fU = p_krvAxis.x * p_krPrint.m_vAxisU.x + p_krvAxis.y * p_krPrint.m_vAxisU.y;
    const float fV = p_krvAxis.x * p_krPrint.m_vAxisV.x + p_krvAxis.y * p_krPrint.m_vAxisV.y;
    return p_krPrint.m_fHalfU * std::fabs(fU) + p_krPrint.m_fHalfV * std::fabs(fV);
}

// Separating axes of two oriented rectangles; touching counts as overlap.
bool PlaceOverlap(const CPlaceFootprint& p_krA, const CPlaceFootprint& p_krB)
{
    const Vec2 vD(p_krB.m_vCentre.x - p_krA.m_vCentre.x, p_krB.m_vCentre.y - p_krA.m_vCentre.y);
    const Vec2 avAxes[4] = {p_krA.m_vAxisU, p_krA.m_vAxisV, p_krB.m_vAxisU, p_krB.m_vAxisV};
    for (const Vec2& krvAxis : avAxes) {
        const float fDist = std::fabs(vD.x * krvAxis.x + vD.y * krvAxis.y);
        // A gap along one axis is enough to prove the rectangles apart. Two squares of half size 1
        // with centres 2 apart give 2 > 2, which is false, so they overlap; a NaN distance proves
        // no gap either.
        if (fDist > PlaceReach(krvAxis, p_krA) + PlaceReach(krvAxis, p_krB)) {
            return false;
        }
    }
    return true;
}

// A cell index from a coordinate already divided by the cell size; far or
// non-finite values land on the clamp.
int32_t PlaceCellIndex(float p_fValue)
{
    // The negated comparison sends NaN to the lower clamp. Without the clamps the cast of an
    // out-of-range float would be undefined.
    if (!(p_fValue >= -1.0e6f)) {
        return -1000000;
    }
    return p_fValue <= 1.0e6f ? static_cast<int32_t>(p_fValue) : 1000000;
}

// The axis-aligned rectangle around a footprint.
void PlaceBounds(const CPlaceFootprint& p_krPrint, Vec2& po_rvMin, Vec2& po_rvMax)
{
    const float fX = PlaceReach(Vec2(1.0f, 0.0f), p_krPrint);
    const float fY = PlaceReach(Vec2(0.0f, 1.0f), p_krPrint);
    po_rvMin = Vec2(p_krPrint.m_vCentre.x - fX, p_krPrint.m_vCentre.y - fY);
    po_rvMax = Vec2(p_krPrint.m_vCentre.x + fX, p_krPrint.m_vCentre.y + fY);
}

}  // namespace

// The first link of that name wins. When there is none, po_rvLink keeps what the caller put in it.
bool CPlaceDesc::GetLink(const char* p_pkName, Vec3& po_rvLink) const
{
    for (const auto& krLink : m_vxLinks) {
        if (krLink.first == p_pkName) {
            po_rvLink = krLink.second;
            return true;
        }
    }
    return false;
}

// Cells outside the grid, and a grid without bits, count as blocked, so callers need no range
// check of their own.
bool CPlaceBitGrid::IsBlocked(int32_t p_iX, int32_t p_iY) const
{
    if (m_pkBits == nullptr || p_iX < 0 || p_iY < 0 || p_iX >= m_iWidth || p_iY >= m_iHeight) {
        return true;
    }
    // Rows are packed without padding, lowest bit first, and the index is 64 bits wide so that
    // large grids don't overflow. With width 10, cell (3, 2) is bit 23: byte 2, bit 7.
    const int64_t iBit = static_cast<int64_t>(p_iY) * m_iWidth + p_iX;
    return (m_pkBits[iBit >> 3] & (1u << (iBit & 7))) != 0;
}

// Builds one box in the object's own space around the shapes that share a mask bit with the
// object, widens it, then turns and moves it into the world. Without a description the default
// footprint is returned.
CPlaceFootprint CObjPlaceChecker::GetFootprint(const CPlaceObj& p_krObj)
{
    CPlaceFootprint xPrint;
    if (p_krObj.m_pkDesc == nullptr) {
        return xPrint;
    }
    Vesk::CAABox xExtent;
    xExtent.SetInvalid();
    bool bAny = false;
    for (const CPlaceShape& krShape : p_krObj.m_pkDesc->m_vxShapes) {
        if ((krShape.m_iMask & p_krObj.m_iFootprintMask) == 0) {
            continue;
        }
        const float* pkV = krShape.m_afValues;
        // A circle holds centre and radius, other kinds a corner and a size. Circle values 5, 5, 2
        // span 3 to 7 on both axes; rectangle values 1, 2, 4, 3 span x 1 to 5 and y 2 to 5.
        if (krShape.m_iKind == CPlaceShape::kiCircle) {
            xExtent.AddPoint(Vec3(pkV[0] - pkV[2], pkV[1] - pkV[2], 0.0f));
            xExtent.AddPoint(Vec3(pkV[0] + pkV[2], pkV[1] + pkV[2], 0.0f));
        } else {
            xExtent.AddPoint(Vec3(pkV[0], pkV[1], 0.0f));
            xExtent.AddPoint(Vec3(pkV[0] + pkV[2], pkV[1] + pkV[3], 0.0f));
        }
        bAny = true;
    }
    // No shape matched the mask, so the extent is still invalid; the description's bounds stand
    // in, flattened to z 0.
    if (!bAny) {
        const Vesk::CAABox& krBounds = p_krObj.m_pkDesc->m_xBounds;
        xExtent = Vesk::CAABox(Vec3(krBounds.m_vOrigin.x, krBounds.m_vOrigin.y, 0.0f),
                               Vec3(krBounds.m_vSize.x, krBounds.m_vSize.y, 0.0f));
    }
    xExtent.InflateBy(Vec3(kfPlaceWiden, kfPlaceWiden, 0.0f));
    const Vec3 vCentre = xExtent.GetCenter();
    // The centre is turned before the position is added, so an off-centre shape swings around the
    // object's origin.
    const Vec2 vTurned = PlaceTurn(p_krObj.m_xRot, vCentre.x, vCentre.y);
    xPrint.m_vCentre = Vec2(vTurned.x + p_krObj.m_vPos.x, vTurned.y + p_krObj.m_vPos.y);
    xPrint.m_vAxisU = PlaceTurn(p_krObj.m_xRot, 1.0f, 0.0f).Normalize();
    xPrint.m_vAxisV = PlaceTurn(p_krObj.m_xRot, 0.0f, 1.0f).Normalize();
    xPrint.m_fHalfU = xExtent.m_vSize.x / 2.0f;
    xPrint.m_fHalfV = xExtent.m_vSize.y / 2.0f;
    return xPrint;
}

// Gives one footprint for each object in the same order, so an index into one vector fits the
// other.
void CObjPlaceChecker::GetFootprints(const std::vector<CPlaceObj>& p_krObjects,
                                     std::vector<CPlaceFootprint>& po_rxPrints)
{
    po_rxPrints.clear();
    for (const CPlaceObj& krObj : p_krObjects) {
        po_rxPrints.push_back(GetFootprint(krObj));
    }
}

// Samples a 6 by 6 lattice over the parallelogram spanned by the two edges, at steps of a fifth
// from the origin to the far edges. The height difference must stay strictly below the limit, so a
// slope limit of 0 refuses even flat ground.
bool CObjPlaceChecker::TerrainFits(const Vec3& p_krvOrigin, const Vec3& p_krvE1, const Vec3& p_krvE2) const
{
    if (m_pkTerrain == nullptr) {
        return true;
    }
    float fLowest = 32768.0f;
    // Starting at 0 is enough because samples below kfPlaceMinTerrain have returned before they
    // reach the maximum.
    float fHighest = 0.0f;
    float fS = 0.0f;
    for (int32_t iS = 0; iS < 6; ++iS, fS += 0.2f) {
        float fT = 0.0f;
        for (int32_t iT = 0; iT < 6; ++iT, fT += 0.2f) {
            const float fX = p_krvOrigin.x + fS * p_krvE1.x + fT * p_krvE2.x;
            const float fY = p_krvOrigin.y + fS * p_krvE1.y + fT * p_krvE2.y;
            const float fHeight = m_pkTerrain->GetHeight(fX, fY);
            // Negated so that a NaN height is refused as well.
            if (!(fHeight >= kfPlaceMinTerrain)) {
                return false;
            }
            fLowest = std::min(fLowest, fHeight);
            fHighest = std::max(fHighest, fHeight);
        }
    }
    // The single-precision slope times 40 at full precision: 0.3 gives a
    // hair above 12.
    return static_cast<double>(m_fMaxSlope) * kfPlaceSlopeSpan > static_cast<double>(fHighest - fLowest);
}

// Walks the turned footprint in unit steps along its own axes and looks up the blocking grid at
// each point. A negative length means an empty footprint, which blocks nothing.
bool CObjPlaceChecker::GridFree(const CPlaceFootprint& p_krPrint)
{
    const float fLenU = 2.0f * p_krPrint.m_fHalfU;
    const float fLenV = 2.0f * p_krPrint.m_fHalfV;
    if (fLenU < 0.0f || fLenV < 0.0f) {
        return true;
    }
    // NaN lengths end up here too. Past this test the walk is at most 513 by 513 points.
    if (!(fLenU <= kfPlaceMaxWalk && fLenV <= kfPlaceMaxWalk)) {
        LogPrint(kpkPlaceChannel, kiLogError, "footprint of %g x %g refused", fLenU, fLenV);
        return false;
    }
    const CPlaceBitGrid xGrid = GetBlockingGrid();
    const Vec2& krvU = p_krPrint.m_vAxisU;
    const Vec2& krvV = p_krPrint.m_vAxisV;
    // The corner where both axes start: the centre less half the footprint along U and along V.
    const float fX0 = p_krPrint.m_vCentre.x - p_krPrint.m_fHalfU * krvU.x - p_krPrint.m_fHalfV * krvV.x;
    const float fY0 = p_krPrint.m_vCentre.y - p_krPrint.m_fHalfU * krvU.y - p_krPrint.m_fHalfV * krvV.y;
    for (float fA = 0.0f; fA <= fLenU; fA += 1.0f) {
        for (float fB = 0.0f; fB <= fLenV; fB += 1.0f) {
            const float fX = fX0 + fA * krvU.x + fB * krvV.x;
            const float fY = fY0 + fA * krvU.y + fB * krvV.y;
            // The range test must come before the casts, which are undefined for values an int32_t
            // cannot hold. Grid cells are 2 units wide: 7.9 becomes 7 and then cell 3.
            if (!(std::fabs(fX) < 1.0e9f && std::fabs(fY) < 1.0e9f) ||
                xGrid.IsBlocked(static_cast<int32_t>(fX) / 2, static_cast<int32_t>(fY) / 2)) {
                return false;
            }
        }
    }
    return true;
}

bool CObjPlaceChecker::ObjectsFree(const CPlaceFootprint& p_krPrint) const
{
    // Objects and prints are paired by index, and the shorter vector ends the loop. Objects with a
    // visible mask of 0 don't block.
    for (size_t i = 0; i < m_vxNearObjects.size() && i < m_vxNearPrints.size(); ++i) {
        if (m_vxNearObjects[i].m_iVisibleMask != 0 && PlaceOverlap(m_vxNearPrints[i], p_krPrint)) {
            return false;
        }
    }
    return true;
}

bool CObjPlaceChecker::TreeIn(const CPlaceFootprint& p_krPrint) const
{
    return m_pkForest != nullptr && m_pkForest->HasTreeIn(p_krPrint);
}

// Looks at the 4-unit cells under the footprint's world-aligned bounds, not its turned outline, so
// a rotated building is judged by a larger area. With no terrain or an empty mask nothing is
// forbidden.
bool CObjPlaceChecker::CellClassesFree(const CPlaceFootprint& p_krPrint) const
{
    if (m_pkTerrain == nullptr || m_iForbiddenMask == 0) {
        return true;
    }
    Vec2 vMin;
    Vec2 vMax;
    PlaceBounds(p_krPrint, vMin, vMax);
    const int32_t iX0 = PlaceCellIndex(vMin.x / 4.0f);
    const int32_t iY0 = PlaceCellIndex(vMin.y / 4.0f);
    // At most 256 cells per side are visited. The upper index is left out here, whereas
    // AreMaskedCellsWet includes it: x from 4 to 16 visits columns 1 to 3.
    const int32_t iX1 = std::min(PlaceCellIndex(vMax.x / 4.0f), iX0 + 256);
    const int32_t iY1 = std::min(PlaceCellIndex(vMax.y / 4.0f), iY0 + 256);
    for (int32_t iY = iY0; iY < iY1; ++iY) {
        for (int32_t iX = iX0; iX < iX1; ++iX) {
            const int32_t iClass = m_pkTerrain->GetCellClass(iX, iY);
            // The class must be 0 to 7 before it is used as a shift count; other classes are never
            // forbidden.
            if (iClass >= 0 && iClass < 8 && (m_iForbiddenMask & (1u << iClass)) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Tests an upright, unrotated box moved to the position, reading just the x and y of the box.
bool CObjPlaceChecker::CanPlaceFootprint(const Vesk::CAABox& p_krBox, const Vec3& p_kvrPos)
{
    const Vec3 vCentre = p_krBox.GetCenter();
    CPlaceFootprint xPrint;
    xPrint.m_vCentre = Vec2(vCentre.x + p_kvrPos.x, vCentre.y + p_kvrPos.y);
    xPrint.m_vAxisU = Vec2(1.0f, 0.0f);
    xPrint.m_vAxisV = Vec2(0.0f, 1.0f);
    // FindFreeSize can step down to a negative size. Without fabs GridFree would take the negative
    // lengths for an empty footprint and pass it.
    xPrint.m_fHalfU = std::fabs(p_krBox.m_vSize.x) / 2.0f;
    xPrint.m_fHalfV = std::fabs(p_krBox.m_vSize.y) / 2.0f;
    if (TreeIn(xPrint) || (m_iForbiddenMask != 0 && !GridFree(xPrint))) {
        return false;
    }
    Vec2 vMin;
    Vec2 vMax;
    PlaceBounds(xPrint, vMin, vMax);
    // A slope limit of 0.001 or less switches off the whole terrain test, the sea level part
    // included.
    if (m_fMaxSlope > 0.001f && m_pkTerrain != nullptr) {
        float fLowest = 32768.0f;
        float fHighest = -32768.0f;
        int32_t iSamples = 0;
        for (float fY = vMin.y; fY <= vMax.y && iSamples < kiPlaceMaxCells; fY += 1.0f) {
            for (float fX = vMin.x; fX <= vMax.x && iSamples < kiPlaceMaxCells; fX += 1.0f, ++iSamples) {
                const float fHeight = m_pkTerrain->GetHeight(fX, fY);
                fLowest = std::min(fLowest, fHeight);
                fHighest = std::max(fHighest, fHeight);
            }
        }
        const float fArea = (vMax.x - vMin.x) * (vMax.y - vMin.y);
        // The limit here applies to height difference per unit of area: a difference of 6 over a 4
        // by 5 box gives 0.3.
        if (iSamples > 0 && (fLowest < kfSeaLevel || (fArea > 0.0f && (fHighest - fLowest) / fArea > m_fMaxSlope))) {
            return false;
        }
    }
    const Vesk::CAABox xQuery(Vec3(vMin.x, vMin.y, 0.0f), Vec3(vMax.x - vMin.x, vMax.y - vMin.y, 256.0f));
    return !HasObjectInBox(xQuery, true);
}

// Searches by halving: a blocked size is reduced by the step, a free one enlarged by it, and the
// step halves each time until it drops below the smallest. With largest 16, smallest step 1, size
// 8 and step 4, if anything above 10 is blocked it tries 8, 12, 10 and 11 and returns 10. If no
// tried size is free the result is 0.
float CObjPlaceChecker::FindFreeSize(const Vec3& p_kvrPos, float p_fLargest, float p_fSmallestStep, float p_fSize,
                                     float p_fStep)
{
    // Without a positive smallest step the halving never ends.
    if (!(p_fSmallestStep > 0.0f) || !(p_fStep >= p_fSmallestStep) || !std::isfinite(p_fStep) ||
        !std::isfinite(p_fSize)) {
        return 0.0f;
    }
    const Vesk::CAABox xBox(Vec3(-p_fSize, -p_fSize, -20.0f), Vec3(2.0f * p_fSize, 2.0f * p_fSize, 140.0f));
    if (!CanPlaceFootprint(xBox, p_kvrPos)) {
        return FindFreeSize(p_kvrPos, p_fLargest, p_fSmallestStep, p_fSize - p_fStep, p_fStep / 2.0f);
    }
    // Ends the search at the largest size, so it doesn't step beyond it from there.
    if (p_fSize == p_fLargest) {
        return p_fSize;
    }
    // The larger sizes may all fail and yield 0, so the size already found free has to be kept by
    // the maximum.
    return std::max(p_fSize, FindFreeSize(p_kvrPos, p_fLargest, p_fSmallestStep, p_fSize + p_fStep, p_fStep / 2.0f));
}

// Adds a quarter or three quarters of a cell and truncates toward zero; z passes through. With
// cell 4 and a quarter, 2.9 snaps to 0 and 3 to 4; with three quarters, 1 already snaps to 4. The
// cell size must not be 0.
Vec3 CObjPlaceChecker::SnapToGrid(const Vec3& p_kvrPoint, float p_fCell, bool p_bThreeQuarters)
{
    const float fAdd = p_bThreeQuarters ? 3.0f * p_fCell / 4.0f : p_fCell / 4.0f;
    return Vec3(p_fCell * std::trunc((p_kvrPoint.x + fAdd) / p_fCell),
                p_fCell * std::trunc((p_kvrPoint.y + fAdd) / p_fCell), p_kvrPoint.z);
}

// Moves the footprint by the position and demands that cells of a forbidden class under its bounds
// are not above sea level. Cells of other classes are ignored, and without terrain the answer is
// true.
bool CObjPlaceChecker::AreMaskedCellsWet(const CPlaceFootprint& p_krRect, const Vec3& p_kvrPos) const
{
    if (m_pkTerrain == nullptr) {
        return true;
    }
    CPlaceFootprint xMoved = p_krRect;
    xMoved.m_vCentre = Vec2(p_krRect.m_vCentre.x + p_kvrPos.x, p_krRect.m_vCentre.y + p_kvrPos.y);
    Vec2 vMin;
    Vec2 vMax;
    PlaceBounds(xMoved, vMin, vMax);
    const int32_t iX0 = PlaceCellIndex(vMin.x / 4.0f);
    const int32_t iY0 = PlaceCellIndex(vMin.y / 4.0f);
    const int32_t iX1 = std::min(PlaceCellIndex(vMax.x / 4.0f), iX0 + 256);
    const int32_t iY1 = std::min(PlaceCellIndex(vMax.y / 4.0f), iY0 + 256);
    for (int32_t iY = iY0; iY <= iY1; ++iY) {
        for (int32_t iX = iX0; iX <= iX1; ++iX) {
            const int32_t iClass = m_pkTerrain->GetCellClass(iX, iY);
            const bool bMasked = iClass >= 0 && iClass < 8 && (m_iForbiddenMask & (1u << iClass)) != 0;
            // The height is taken at the cell's middle: index 3 gives 14.
            if (bMasked && m_pkTerrain->GetHeight((iX + 0.5f) * 4.0f, (iY + 0.5f) * 4.0f) > kfSeaLevel) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace ZEM
