// Selection circles: radius, ring segments, the queue and merged outlines.
#include "veskGfx/objects/veskSelectionSpans.h"

#include "veskCore/veskSineTable.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

constexpr float kfSelTwoPi = 6.2831855f;

// Returns the squared distance, so the limits it is compared with are squares too: 1.5 means about
// 1.22 units.
float SelDist2(const Vec2& p_krA, const Vec2& p_krB)
{
    const float fX = p_krA.x - p_krB.x;
    const float fY = p_krA.y - p_krB.y;
    return fX * fX + fY * fY;
}

float SelDist3(const Vec3& p_krA, const Vec3& p_krB)
{
    const float fX = p_krA.x - p_krB.x;
    const float fY = p_krA.y - p_krB.y;
    const float fZ = p_krA.z - p_krB.z;
    return std::sqrt(fX * fX + fY * fY + fZ * fZ);
}

float SelLength(const Vec3& p_krV)
{
    return std::sqrt(p_krV.x * p_krV.x + p_krV.y * p_krV.y + p_krV.z * p_krV.z);
}

// Only circles of the same colour can merge. The test uses the distance in three dimensions, so
// circles well apart in height are not neighbours even where they overlap on the ground; SelHidden
// then looks at x and y alone.
std::vector<int32_t> SelNeighbours(const std::vector<SSelectionCircle>& p_krvxCircles, size_t p_iCircle)
{
    std::vector<int32_t> viNear;
    const SSelectionCircle& krC = p_krvxCircles[p_iCircle];
    for (size_t j = 0; j < p_krvxCircles.size(); ++j) {
        const SSelectionCircle& krO = p_krvxCircles[j];
        if (j != p_iCircle && krO.m_iColour == krC.m_iColour &&
            SelDist3(krC.m_vPos, krO.m_vPos) < krC.m_fRadius + krO.m_fRadius) {
            viNear.push_back(static_cast<int32_t>(j));
        }
    }
    return viNear;
}

// The neighbour that hid a sample moves to the front: it likely hides the next.
bool SelHidden(const std::vector<SSelectionCircle>& p_krvxCircles, std::vector<int32_t>& p_rviNear, const Vec2& p_krP)
{
    for (size_t n = 0; n < p_rviNear.size(); ++n) {
        const SSelectionCircle& krO = p_krvxCircles[static_cast<size_t>(p_rviNear[n])];
        const float fX = p_krP.x - krO.m_vPos.x;
        const float fY = p_krP.y - krO.m_vPos.y;
        // The margin of 0.5 on the squared radius keeps samples on the rim visible. Two equal
        // circles at one place therefore do not hide each other, and at radius 10 a sample is
        // hidden only within about 9.97.
        if (krO.m_fRadius2 - 0.5f > fX * fX + fY * fY) {
            std::rotate(p_rviNear.begin(), p_rviNear.begin() + static_cast<std::ptrdiff_t>(n),
                        p_rviNear.begin() + static_cast<std::ptrdiff_t>(n) + 1);
            return true;
        }
    }
    return false;
}

// Walks once round the circle and cuts it into runs of visible samples. A run that crosses the
// starting angle comes out as two spans, which SelJoin can connect later.
void SelSampleCircle(const std::vector<SSelectionCircle>& p_krvxCircles, size_t p_iCircle,
                     std::vector<SSelectionSpan>& p_rvxSpans)
{
    const SSelectionCircle& krC = p_krvxCircles[p_iCircle];
    std::vector<int32_t> viNear = SelNeighbours(p_krvxCircles, p_iCircle);
    // Larger circles get more samples: radius 2 gives 220. From a radius of about 178 the lower
    // bound on the step holds the number at kiMaxCircleSamples.
    float fStep = kfSelTwoPi / ((krC.m_fRadius + 8.0f) * 22.0f);
    fStep = std::max(fStep, kfSelTwoPi / kiMaxCircleSamples);
    bool bOpen = false;
    for (int32_t k = 0; k <= kiMaxCircleSamples + 1; ++k) {
        const float fAngle = static_cast<float>(k) * fStep;
        // The half step of slack keeps the closing sample at a full turn in spite of rounding, so
        // a wholly visible circle ends where it began.
        if (fAngle > kfSelTwoPi + fStep * 0.5f) {
            break;
        }
        const Vec2 xP(krC.m_vPos.x + krC.m_fRadius * TableSin(fAngle), krC.m_vPos.y + krC.m_fRadius * TableCos(fAngle));
        if (SelHidden(p_krvxCircles, viNear, xP)) {
            // Ends the current run; the next visible sample starts a new span.
            bOpen = false;
            continue;
        }
        if (!bOpen) {
            p_rvxSpans.emplace_back();
            p_rvxSpans.back().m_iColour = krC.m_iColour;
            bOpen = true;
        }
        p_rvxSpans.back().m_vxPoints.push_back(xP);
    }
}

// Joins tail to head without reversing a list, which works because all circles are sampled in the
// same direction. Spans must not be empty, since front() and back() are read.
void SelJoin(std::vector<SSelectionSpan>& p_rvxSpans)
{
    for (size_t g = 0; g < p_rvxSpans.size();) {
        bool bJoined = false;
        for (size_t i = g + 1; i < p_rvxSpans.size() && !bJoined; ++i) {
            SSelectionSpan& rxG = p_rvxSpans[g];
            SSelectionSpan& rxI = p_rvxSpans[i];
            if (rxG.m_iColour != rxI.m_iColour) {
                continue;
            }
            if (SelDist2(rxG.m_vxPoints.front(), rxI.m_vxPoints.back()) < 1.5f) {
                rxI.m_vxPoints.insert(rxI.m_vxPoints.end(), rxG.m_vxPoints.begin(), rxG.m_vxPoints.end());
                // After this erase both references are stale, and the inner loop stops on bJoined
                // before using them. The grown span now sits at i - 1, and g names the span that
                // followed.
                p_rvxSpans.erase(p_rvxSpans.begin() + static_cast<std::ptrdiff_t>(g));
                bJoined = true;
            } else if (SelDist2(rxG.m_vxPoints.back(), rxI.m_vxPoints.front()) < 1.5f) {
                rxG.m_vxPoints.insert(rxG.m_vxPoints.end(), rxI.m_vxPoints.begin(), rxI.m_vxPoints.end());
                // Here g stays and is tried again from the start, since its new tail may meet
                // another span.
                p_rvxSpans.erase(p_rvxSpans.begin() + static_cast<std::ptrdiff_t>(i));
                bJoined = true;
            }
        }
        // Every join removes a span, so the walk ends.
        if (!bJoined) {
            ++g;
        }
    }
}

void SelCloseIfNear(std::vector<Vec2>& p_rvxPoints, float p_fLimit)
{
    const float fD2 = SelDist2(p_rvxPoints.front(), p_rvxPoints.back());
    // A distance of exactly 0 means that the outline is closed already, so no second copy of the
    // first point is added.
    if (fD2 > 0.0f && fD2 < p_fLimit) {
        const Vec2 xFirst = p_rvxPoints.front();
        p_rvxPoints.push_back(xFirst);
    }
}

void SelThin(std::vector<Vec2>& p_rvxPoints)
{
    if (p_rvxPoints.size() < 3) {
        return;
    }
    std::vector<Vec2> vxKept;
    vxKept.push_back(p_rvxPoints.front());
    for (size_t q = 1; q + 1 < p_rvxPoints.size(); ++q) {
        // An inner point goes only if it is within about 0.39 of the last kept point and also
        // within about 0.32 of the next one. At a spacing of 0.1 roughly every fourth point stays.
        // Both ends are kept.
        if (SelDist2(p_rvxPoints[q], vxKept.back()) >= 0.15f || SelDist2(p_rvxPoints[q], p_rvxPoints[q + 1]) >= 0.1f) {
            vxKept.push_back(p_rvxPoints[q]);
        }
    }
    vxKept.push_back(p_rvxPoints.back());
    p_rvxPoints.swap(vxKept);
}

void SelSmooth(std::vector<Vec2>& p_rvxPoints)
{
    const size_t iCount = p_rvxPoints.size();
    for (size_t k = 0; k < iCount; ++k) {
        const Vec2& krNext = p_rvxPoints[(k + 1) % iCount];
        p_rvxPoints[k] = Vec2((p_rvxPoints[k].x + krNext.x) * 0.5f, (p_rvxPoints[k].y + krNext.y) * 0.5f);
    }
    for (size_t k = iCount; k-- > 0;) {
        Vec2& rxNext = p_rvxPoints[(k + 1) % iCount];
        rxNext = Vec2((rxNext.x + p_rvxPoints[k].x) * 0.5f, (rxNext.y + p_rvxPoints[k].y) * 0.5f);
    }
}

bool SelTooSmall(const std::vector<Vec2>& p_krvxPoints)
{
    float fMinX = p_krvxPoints.front().x;
    float fMaxX = fMinX;
    float fMinY = p_krvxPoints.front().y;
    float fMaxY = fMinY;
    for (const Vec2& krP : p_krvxPoints) {
        fMinX = std::min(fMinX, krP.x);
        fMaxX = std::max(fMaxX, krP.x);
        fMinY = std::min(fMinY, krP.y);
        fMaxY = std::max(fMaxY, krP.y);
    }
    // Both sides must be short, so a long thin outline stays.
    return fMaxX - fMinX < 2.0f && fMaxY - fMinY < 2.0f;
}

}  // namespace

float SelectionRadius(const Vec3& p_krvEdge0, const Vec3& p_krvEdge1)
{
    const float fA = SelLength(p_krvEdge0);
    const float fB = SelLength(p_krvEdge1);
    // Half the geometric mean of the edges, but at least about a third of the longer one: edges 4
    // and 9 give 3, while 2 and 20 give 6.6 instead of 3.16.
    const float fR = std::max({std::sqrt(fA * fB) * 0.5f, 0.33f * fA, 0.33f * fB});
    return fR > 1.0f ? fR : 1.0f;
}

int32_t SelectionRingSegments(float p_fRadius)
{
    const float fCount = std::sqrt(p_fRadius * 6.28f) * 5.0f;
    // Negated so that the NaN from a negative radius also gives 5. Radius 1 gives 12 segments,
    // radius 4 gives 25, and the cap is reached near 5.7.
    if (!(fCount >= 5.0f)) {
        return 5;
    }
    return fCount >= 30.0f ? 30 : static_cast<int32_t>(fCount);
}

float SelectionColumnU(int32_t p_iColour)
{
    // Aims at the middle of a column 14 texels wide in a width of 256: colour 2 gives 35/256.
    return static_cast<float>(14 * p_iColour + 7) / 256.0f;
}

bool QueueSelectionCircle(std::vector<SSelectionCircle>& p_rvxQueue, const Vec3& p_krvPos, float p_fRadius,
                          int32_t p_iColour)
{
    if (!std::isfinite(p_krvPos.x) || !std::isfinite(p_krvPos.y) || !std::isfinite(p_krvPos.z) ||
        !std::isfinite(p_fRadius)) {
        return false;
    }
    for (const SSelectionCircle& krQ : p_rvxQueue) {
        // The new circle must fit inside with 1 to spare, whatever its colour: radius 3 at
        // distance 5 from a queued radius of 10 is dropped, at distance 6 it is added. Smaller
        // circles queued earlier are not removed.
        if (SelDist3(krQ.m_vPos, p_krvPos) + p_fRadius + 1.0f < krQ.m_fRadius) {
            return false;
        }
    }
    SSelectionCircle xNew;
    xNew.m_vPos = p_krvPos;
    xNew.m_fRadius = p_fRadius;
    xNew.m_fRadius2 = p_fRadius * p_fRadius;
    xNew.m_iColour = p_iColour;
    p_rvxQueue.push_back(xNew);
    return true;
}

// Takes the circles by value, so widening them leaves the caller's queue as it was.
std::vector<SSelectionSpan> BuildSelectionSpans(std::vector<SSelectionCircle> p_vxCircles)
{
    for (SSelectionCircle& rxC : p_vxCircles) {
        // All circles are widened before any is sampled, since sampling compares each with its
        // neighbours. Radius 10 becomes 11 and radius 1 becomes 1.8; the squared radius has to
        // follow because SelHidden reads it.
        rxC.m_fRadius = static_cast<float>(std::max(static_cast<double>(rxC.m_fRadius) * 1.1, 1.8));
        rxC.m_fRadius2 = rxC.m_fRadius * rxC.m_fRadius;
    }
    std::vector<SSelectionSpan> vxSpans;
    for (size_t i = 0; i < p_vxCircles.size(); ++i) {
        SelSampleCircle(p_vxCircles, i, vxSpans);
    }
    const auto xShort = [](const SSelectionSpan& p_krS) { return p_krS.m_vxPoints.size() < 3; };
    // Must run before SelJoin, which needs spans that have points.
    vxSpans.erase(std::remove_if(vxSpans.begin(), vxSpans.end(), xShort), vxSpans.end());
    // Thinning and smoothing move the ends of the spans, so a second round can find joins that the
    // first one missed.
    for (int32_t iRound = 0; iRound < 2; ++iRound) {
        SelJoin(vxSpans);
        for (SSelectionSpan& rxS : vxSpans) {
            SelCloseIfNear(rxS.m_vxPoints, 1.0f);
            SelThin(rxS.m_vxPoints);
            SelSmooth(rxS.m_vxPoints);
        }
    }
    for (SSelectionSpan& rxS : vxSpans) {
        // The last closing accepts a gap of up to 2 units, twice that of the rounds.
        SelCloseIfNear(rxS.m_vxPoints, 4.0f);
    }
    const auto xSmall = [](const SSelectionSpan& p_krS) { return SelTooSmall(p_krS.m_vxPoints); };
    vxSpans.erase(std::remove_if(vxSpans.begin(), vxSpans.end(), xSmall), vxSpans.end());
    return vxSpans;
}

}  // namespace Vesk
