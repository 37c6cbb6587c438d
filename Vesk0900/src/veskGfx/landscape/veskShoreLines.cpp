/*
 * Traces closed shore lines through a wave grid and turns them into paired land and sea points.
 * TraceShoreLines scans for front cells, walks a line from each, adds stations at sharp corners,
 * drops enclosed waters that are too small and finally smooths what is left. Index i of the land
 * and sea lists is one station, so each step must change both lists alike. The walk rewrites cell
 * states as it goes, which keeps used cells from starting another line; the grid is therefore not
 * the same afterwards.
 */
#include "veskGfx/landscape/veskShoreLines.h"

#include "veskGfx/landscape/veskShoreWaveGrid.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Vesk {

namespace {

constexpr float kfShoreLineZ = 16.1f;
// The cosine of 30 degrees: neighbouring cross vectors further apart than that get a station
// between them.
constexpr float kfShoreCornerCos = 0.8660254f;
constexpr int32_t kiShoreRefinePasses = 7;
constexpr int32_t kiShoreSmoothPasses = 32;
constexpr float kfShoreLargeWater = 4096.0f;

// North, north-east, east, ... north-west.
constexpr int32_t kaiShoreDirX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Pairs with the x table by index. One index up is a 45 degree turn, which ShoreChooseHeading
// relies on when it adds to a heading.
constexpr int32_t kaiShoreDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

float ShoreLength2(float p_fX, float p_fY)
{
    return std::sqrt(p_fX * p_fX + p_fY * p_fY);
}

void ShoreAppend(const CShoreWaveGrid& p_krGrid, int32_t p_iX, int32_t p_iY, SShoreLine& po_rxLine)
{
    po_rxLine.m_vvLand.emplace_back(static_cast<float>(p_krGrid.GetLandX(p_iX, p_iY)),
                                    static_cast<float>(p_krGrid.GetLandY(p_iX, p_iY)), kfShoreLineZ);
    po_rxLine.m_vvSea.emplace_back(static_cast<float>(p_iX), static_cast<float>(p_iY), kfShoreLineZ);
}

// The forward neighbour whose nearest land lies closest to the cell's own;
// -1 without one.
int32_t ShoreChooseHeading(const CShoreWaveGrid& p_krGrid, int32_t p_iX, int32_t p_iY, int32_t p_iHeading)
{
    const int32_t iLandX = p_krGrid.GetLandX(p_iX, p_iY);
    const int32_t iLandY = p_krGrid.GetLandY(p_iX, p_iY);
    int32_t iBest = -1;
    int64_t iBestDistance = 0;
    // Looks up to 90 degrees to either side, so the line cannot turn straight back. Adding 8 keeps
    // the index positive: heading 0 with k = -2 gives 6. On equal distances the first one tried
    // stays.
    for (int32_t k = -2; k <= 2; ++k) {
        const int32_t iDir = (p_iHeading + k + 8) % 8;
        const int32_t iX = p_iX + kaiShoreDirX[iDir];
        const int32_t iY = p_iY + kaiShoreDirY[iDir];
        if (!p_krGrid.Inside(iX, iY)) {
            continue;
        }
        const uint32_t iState = p_krGrid.GetState(iX, iY);
        if (iState != CShoreWaveGrid::kFront && iState != CShoreWaveGrid::kLinePoint) {
            continue;
        }
        const int64_t iDX = p_krGrid.GetLandX(iX, iY) - iLandX;
        const int64_t iDY = p_krGrid.GetLandY(iX, iY) - iLandY;
        const int64_t iDistance = iDX * iDX + iDY * iDY;
        if (iBest < 0 || iDistance < iBestDistance) {
            iBest = iDir;
            iBestDistance = iDistance;
        }
    }
    return iBest;
}

// Walks one line from a front cell; true when it closed.
bool ShoreWalkLine(CShoreWaveGrid& p_rxGrid, int32_t p_iX, int32_t p_iY, SShoreLine& po_rxLine)
{
    // A line cannot need more points than the grid has cells, so this bounds the loop.
    const size_t iGuard = static_cast<size_t>(p_rxGrid.GetWidth()) * static_cast<size_t>(p_rxGrid.GetHeight());
    int32_t iHeading = 2;
    int32_t iX = p_iX;
    int32_t iY = p_iY;
    while (po_rxLine.m_vvSea.size() <= iGuard) {
        p_rxGrid.SetState(iX, iY, CShoreWaveGrid::kLinePoint);
        ShoreAppend(p_rxGrid, iX, iY, po_rxLine);
        iHeading = ShoreChooseHeading(p_rxGrid, iX, iY, iHeading);
        if (iHeading < 0) {
            // A dead end becomes water, so the scan will not start from it again, and the caller
            // discards the line.
            p_rxGrid.SetState(iX, iY, CShoreWaveGrid::kWater);
            return false;
        }
        // The chosen neighbour holds 3 or 4; straight runs of 3 add no point.
        int32_t iNextX = iX + kaiShoreDirX[iHeading];
        int32_t iNextY = iY + kaiShoreDirY[iHeading];
        while (p_rxGrid.Inside(iNextX, iNextY) && p_rxGrid.GetState(iNextX, iNextY) == CShoreWaveGrid::kFront) {
            // From x = 3 heading east over fronts at 4 to 7, all four are marked here and the walk
            // stands on 7. The next round makes 7 a line point, so only the end of the run is
            // stored.
            p_rxGrid.SetState(iNextX, iNextY, CShoreWaveGrid::kNearLand);
            iX = iNextX;
            iY = iNextY;
            iNextX += kaiShoreDirX[iHeading];
            iNextY += kaiShoreDirY[iHeading];
        }
        // Any line point ahead closes the line, not just the one it began with.
        if (p_rxGrid.Inside(iNextX, iNextY) && p_rxGrid.GetState(iNextX, iNextY) == CShoreWaveGrid::kLinePoint) {
            return true;
        }
    }
    return false;
}

bool ShoreKeepLine(const SShoreLine& p_krLine)
{
    const float fLand = ShoreLineArea(p_krLine.m_vvLand);
    const float fSea = ShoreLineArea(p_krLine.m_vvSea);
    // A land outline no larger than the sea outline surrounds land and is kept. Otherwise the line
    // encloses water, which needs an area of at least 4096 square cells.
    return fLand <= fSea || std::trunc(fSea) >= kfShoreLargeWater;
}

// The station between two with cross vectors c1, c2; false where a cross
// vector or their sum of directions has no length.
bool ShoreCornerPoint(const SShoreLine& p_krLine, size_t p_iFirst, Vec3& po_rvLand, Vec3& po_rvSea)
{
    const Vec3& krvSea1 = p_krLine.m_vvSea[p_iFirst];
    const Vec3& krvSea2 = p_krLine.m_vvSea[p_iFirst + 1];
    const float fX1 = p_krLine.m_vvLand[p_iFirst].x - krvSea1.x;
    const float fY1 = p_krLine.m_vvLand[p_iFirst].y - krvSea1.y;
    const float fX2 = p_krLine.m_vvLand[p_iFirst + 1].x - krvSea2.x;
    const float fY2 = p_krLine.m_vvLand[p_iFirst + 1].y - krvSea2.y;
    const float fL1 = ShoreLength2(fX1, fY1);
    const float fL2 = ShoreLength2(fX2, fY2);
    if (!(fL1 > 0.0f && fL2 > 0.0f) || (fX1 * fX2 + fY1 * fY2) / (fL1 * fL2) >= kfShoreCornerCos) {
        return false;
    }
    // The sum of the two unit vectors points halfway between them. Opposite vectors cancel out,
    // leaving no direction to use.
    const float fSumX = fX1 / fL1 + fX2 / fL2;
    const float fSumY = fY1 / fL1 + fY2 / fL2;
    const float fSum = ShoreLength2(fSumX, fSumY);
    if (!(fSum > 0.0f)) {
        return false;
    }
    // Scales the sum to the mean length of both vectors. For (4, 0) and (0, 2) the sum is (1, 1),
    // and the land point lands 3 units from the sea point, at about (2.12, 2.12).
    const float fReach = (fL1 + fL2) * 0.5f / fSum;
    po_rvSea = Vec3((krvSea1.x + krvSea2.x) * 0.5f, (krvSea1.y + krvSea2.y) * 0.5f, krvSea1.z);
    po_rvLand = Vec3(po_rvSea.x + fSumX * fReach, po_rvSea.y + fSumY * fReach, p_krLine.m_vvLand[p_iFirst].z);
    return true;
}

bool ShoreRefinePass(SShoreLine& p_rxLine)
{
    bool bInserted = false;
    for (size_t i = 0; i + 1 < p_rxLine.m_vvSea.size(); ++i) {
        Vec3 vLand;
        Vec3 vSea;
        if (ShoreCornerPoint(p_rxLine, i, vLand, vSea)) {
            p_rxLine.m_vvLand.insert(p_rxLine.m_vvLand.begin() + static_cast<std::ptrdiff_t>(i + 1), vLand);
            p_rxLine.m_vvSea.insert(p_rxLine.m_vvSea.begin() + static_cast<std::ptrdiff_t>(i + 1), vSea);
            // Steps over the new station, so each pair is split at most once per pass and the
            // halves wait for the next one.
            ++i;
            bInserted = true;
        }
    }
    return bInserted;
}

void ShoreSmoothPoints(std::vector<Vec3>& p_rvPoints, std::vector<Vec3>& p_rvScratch)
{
    const size_t iCount = p_rvPoints.size();
    // Reading from a copy makes each point use its neighbours' old positions; in place, the result
    // would depend on the order. Indices wrap because the line is closed, and z is left alone.
    p_rvScratch = p_rvPoints;
    for (size_t i = 0; i < iCount; ++i) {
        const Vec3& krvPrev = p_rvScratch[(i + iCount - 1) % iCount];
        const Vec3& krvNext = p_rvScratch[(i + 1) % iCount];
        p_rvPoints[i].x = 0.1f * krvPrev.x + 0.8f * p_rvScratch[i].x + 0.1f * krvNext.x;
        p_rvPoints[i].y = 0.1f * krvPrev.y + 0.8f * p_rvScratch[i].y + 0.1f * krvNext.y;
    }
}

}  // namespace

void RefineShoreCorners(SShoreLine& p_rxLine)
{
    // Stops early once a pass inserts nothing. A 90 degree corner falls to 45 and then 22.5, so
    // the third pass ends it.
    for (int32_t i = 0; i < kiShoreRefinePasses && ShoreRefinePass(p_rxLine); ++i) {
    }
}

float ShoreLineArea(const std::vector<Vec3>& p_krvPoints)
{
    double fSum = 0.0;
    const size_t iCount = p_krvPoints.size();
    for (size_t i = 0; i < iCount; ++i) {
        const Vec3& krvA = p_krvPoints[i];
        const Vec3& krvB = p_krvPoints[(i + 1) % iCount];
        // Sums cross products around the closed outline; the absolute value makes the direction of
        // travel irrelevant. Fewer than three points give 0.
        fSum += static_cast<double>(krvA.x) * krvB.y - static_cast<double>(krvB.x) * krvA.y;
    }
    return static_cast<float>(std::fabs(fSum) * 0.5);
}

void SmoothShoreLine(SShoreLine& p_rxLine, int32_t p_iPasses)
{
    std::vector<Vec3> vScratch;
    for (int32_t i = 0; i < p_iPasses; ++i) {
        ShoreSmoothPoints(p_rxLine.m_vvLand, vScratch);
        ShoreSmoothPoints(p_rxLine.m_vvSea, vScratch);
    }
}

void TraceShoreLines(CShoreWaveGrid& p_rxGrid, std::vector<SShoreLine>& po_rvxLines)
{
    po_rvxLines.clear();
    for (int32_t iY = 0; iY < p_rxGrid.GetHeight(); ++iY) {
        for (int32_t iX = 0; iX < p_rxGrid.GetWidth(); ++iX) {
            if (p_rxGrid.GetState(iX, iY) != CShoreWaveGrid::kFront) {
                continue;
            }
            SShoreLine xLine;
            if (!ShoreWalkLine(p_rxGrid, iX, iY, xLine)) {
                continue;
            }
            RefineShoreCorners(xLine);
            // The areas are judged before smoothing, which pulls corners inwards and would shift
            // them.
            if (ShoreKeepLine(xLine)) {
                po_rvxLines.push_back(std::move(xLine));
            }
        }
    }
    for (SShoreLine& rxLine : po_rvxLines) {
        SmoothShoreLine(rxLine, kiShoreSmoothPasses);
    }
}

}  // namespace Vesk
