// Geometry behind the debris renderer: selection circles and their merged
// outlines, ground-mark segments and patch texture cells, speed-line
// recording and ribbons.
#include "veskCore/veskSineTable.h"
#include "veskGfx/objects/veskDebrisGround.h"
#include "veskGfx/objects/veskDebrisVertex.h"
#include "veskGfx/objects/veskGroundMarks.h"
#include "veskGfx/objects/veskSelectionSpans.h"
#include "veskGfx/objects/veskSpeedLine.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vesk;

namespace {

float DebrisDist(const Vec2& p_krP, float p_fX, float p_fY)
{
    return std::hypot(p_krP.x - p_fX, p_krP.y - p_fY);
}

SSelectionCircle DebrisCircle(float p_fX, float p_fY, float p_fRadius, int32_t p_iColour)
{
    SSelectionCircle xC;
    xC.m_vPos = Vec3(p_fX, p_fY, 20.0f);
    xC.m_fRadius = p_fRadius;
    xC.m_fRadius2 = p_fRadius * p_fRadius;
    xC.m_iColour = p_iColour;
    return xC;
}

// A line fed one point per 0.1 s, moving along x by p_fStep each time.
CSpeedLine DebrisLine(int32_t p_iPoints, float p_fStep)
{
    CSpeedLine xLine;
    xLine.m_fLifeTime = 1000.0f;
    xLine.m_fWidth = 1.0f;
    for (int32_t i = 0; i < p_iPoints; ++i) {
        // The 0.1 s step lies above the 0.05 s minimum gap and below the pause that breaks a line.
        // With the long life time no point ages out, so only the cap on the point count can
        // shorten the line.
        xLine.AddPoint(0.1 * i, Vec3(p_fStep * static_cast<float>(i), 0.0f, 0.0f));
    }
    return xLine;
}

}  // namespace

TEST(DebrisSineTable, EntriesAndNearestIndexWrap)
{
    // 256 entries make one turn, so 64 is a quarter turn and 32 is 45 degrees.
    EXPECT_FLOAT_EQ(SineTable()[64], 1.0f);
    EXPECT_NEAR(SineTable()[32], std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(SineIndex(6.2831855f), 0);
    // One step below zero (-2 pi / 256) wraps to the last entry, as a full turn wraps to the
    // first. NaN falls back to 0, which is still a valid index.
    EXPECT_EQ(SineIndex(-0.0245437f), 255);
    EXPECT_EQ(SineIndex(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_NEAR(TableCos(0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(TableSin(3.1415927f * 0.5f), 1.0f, 1e-6f);
}

TEST(DebrisSelection, RadiusFromBoxAndRingSegments)
{
    struct SCase
    {
        Vec3 m_vA;
        Vec3 m_vB;
        float m_fRadius;
    };
    // The four cases fit the largest of three values: 1.0, 0.33 times the longer edge, and half
    // the square root of the product of the edge lengths. Edges of 4 and 1 give max(1.0, 1.32,
    // 1.0) = 1.32; edges of 6 and 8 give max(1.0, 2.64, 3.46) = 3.46.
    const SCase kaxCases[] = {{Vec3(1, 0, 0), Vec3(0, 1, 0), 1.0f},
                              {Vec3(4, 0, 0), Vec3(0, 1, 0), 1.32f},
                              {Vec3(0, 6, 0), Vec3(8, 0, 0), std::sqrt(48.0f) * 0.5f},
                              {Vec3(3, 4, 0), Vec3(0, 0, 20), 6.6f}};
    for (const SCase& krC : kaxCases) {
        EXPECT_NEAR(SelectionRadius(krC.m_vA, krC.m_vB), krC.m_fRadius, 1e-5f);
    }
    const float kafRadius[] = {0.2f, 1.0f, 5.0f, 10.0f, 1e6f, 0.0f, std::numeric_limits<float>::quiet_NaN()};
    // Each count belongs to the radius at the same index. The counts are held between 5 and 30,
    // and NaN takes the lower end.
    const int32_t kaiSegments[] = {5, 12, 28, 30, 30, 5, 5};
    for (size_t i = 0; i < std::size(kafRadius); ++i) {
        EXPECT_EQ(SelectionRingSegments(kafRadius[i]), kaiSegments[i]) << kafRadius[i];
    }
    EXPECT_FLOAT_EQ(SelectionColumnU(2), 35.0f / 256.0f);
}

TEST(DebrisSelection, CircleInsideAQueuedOneIsNotQueued)
{
    std::vector<SSelectionCircle> vxQueue;
    ASSERT_TRUE(QueueSelectionCircle(vxQueue, Vec3(0, 0, 0), 5.0f, 1));
    EXPECT_FALSE(QueueSelectionCircle(vxQueue, Vec3(2.9f, 0, 0), 1.0f, 1));
    // At 3.0 the small circle reaches only to 4.0, still within the radius of 5, yet it is queued:
    // the cover test is tighter than plain containment.
    EXPECT_TRUE(QueueSelectionCircle(vxQueue, Vec3(3.0f, 0, 0), 1.0f, 1));
    // Any colour is covered alike.
    EXPECT_FALSE(QueueSelectionCircle(vxQueue, Vec3(0, 0, 0), 1.0f, 4));
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(QueueSelectionCircle(vxQueue, Vec3(40, 0, 0), fNaN, 1));
    EXPECT_FALSE(QueueSelectionCircle(vxQueue, Vec3(fNaN, 0, 0), 1.0f, 1));
    EXPECT_FALSE(QueueSelectionCircle(vxQueue, Vec3(40, 0, 0), std::numeric_limits<float>::infinity(), 1));
    ASSERT_EQ(vxQueue.size(), 2u);
    EXPECT_FLOAT_EQ(vxQueue[1].m_fRadius2, 1.0f);
}

TEST(DebrisSelection, OverlappingCirclesOfOneColourGiveOneClosedOutline)
{
    // Radii 2.0 widen to 2.2; centres 3 apart overlap.
    const std::vector<SSelectionSpan> vxSpans =
        BuildSelectionSpans({DebrisCircle(0, 0, 2, 3), DebrisCircle(3, 0, 2, 3)});
    ASSERT_EQ(vxSpans.size(), 1u);
    const SSelectionSpan& krS = vxSpans[0];
    EXPECT_EQ(krS.m_iColour, 3);
    ASSERT_GE(krS.m_vxPoints.size(), 20u);
    EXPECT_LT(DebrisDist(krS.m_vxPoints.front(), krS.m_vxPoints.back().x, krS.m_vxPoints.back().y), 0.3f);
    float fMinX = 1e9f;
    float fMaxX = -1e9f;
    // The larger of the two distances is small only for a point inside both circles, which is how
    // the overlap is ruled out.
    for (const Vec2& krP : krS.m_vxPoints) {
        fMinX = std::min(fMinX, krP.x);
        fMaxX = std::max(fMaxX, krP.x);
        // Around both circles, never inside the overlap.
        EXPECT_GT(std::max(DebrisDist(krP, 0, 0), DebrisDist(krP, 3, 0)), 1.9f);
    }
    // The widened radius sets the extent: 0 - 2.2 to 3 + 2.2. The tolerance covers samples that
    // miss the outermost point.
    EXPECT_NEAR(fMinX, -2.2f, 0.15f);
    EXPECT_NEAR(fMaxX, 5.2f, 0.15f);
}

TEST(DebrisSelection, ColoursNeverMergeAndHiddenCirclesGiveNoSpan)
{
    const std::vector<SSelectionSpan> vxTwo = BuildSelectionSpans({DebrisCircle(0, 0, 2, 1), DebrisCircle(3, 0, 2, 2)});
    ASSERT_EQ(vxTwo.size(), 2u);
    EXPECT_NE(vxTwo[0].m_iColour, vxTwo[1].m_iColour);
    // The small circle lies wholly inside the large one: only the large
    // one's outline, at its widened radius.
    const std::vector<SSelectionSpan> vxHidden =
        BuildSelectionSpans({DebrisCircle(0.5f, 0, 1, 0), DebrisCircle(0, 0, 10, 0)});
    // The small circle comes first in the input and is hidden all the same, so it does not have to
    // follow the circle that covers it.
    ASSERT_EQ(vxHidden.size(), 1u);
    for (const Vec2& krP : vxHidden[0].m_vxPoints) {
        EXPECT_NEAR(DebrisDist(krP, 0, 0), 11.0f, 0.1f);
    }
}

TEST(DebrisSelection, HugeRadiusIsSampledBoundedly)
{
    const std::vector<SSelectionSpan> vxSpans = BuildSelectionSpans({DebrisCircle(0, 0, 1e7f, 0)});
    ASSERT_EQ(vxSpans.size(), 1u);
    EXPECT_LE(vxSpans[0].m_vxPoints.size(), static_cast<size_t>(kiMaxCircleSamples) + 2);
}

TEST(DebrisGroundMarks, SegmentsLiftAndPatchCells)
{
    const float kafSize[] = {1.0f, 2.0f, 10.0f, 0.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()};
    // NaN takes the upper cap here, unlike the ring segments above, where it takes the lower end.
    const int32_t kaiSegments[] = {64, 66, 78, 64, kiMaxMarkSegments, kiMaxMarkSegments};
    for (size_t i = 0; i < std::size(kafSize); ++i) {
        EXPECT_EQ(GroundMarkSegments(kafSize[i]), kaiSegments[i]) << kafSize[i];
    }
    // These values fit a twentieth of the size held between 0.2 and 1.0: 10 / 20 = 0.5, while 100
    // / 20 = 5 is cut to 1.0.
    EXPECT_FLOAT_EQ(GroundMarkLift(0.0f), 0.2f);
    EXPECT_FLOAT_EQ(GroundMarkLift(10.0f), 0.5f);
    EXPECT_FLOAT_EQ(GroundMarkLift(100.0f), 1.0f);

    float fU = 0.0f;
    float fV = 0.0f;
    // Cell 5 of a four by four atlas is column 1 of row 1; the signs -1 and 1 pick the start and
    // the end of that cell on each axis.
    GroundGlowUV(5, -1, -1, fU, fV);
    EXPECT_FLOAT_EQ(fU, 0.25f);
    EXPECT_FLOAT_EQ(fV, 0.25f);
    GroundGlowUV(5, 1, 1, fU, fV);
    EXPECT_FLOAT_EQ(fU, 0.5f);
    EXPECT_FLOAT_EQ(fV, 0.5f);
    GroundGlowDefaultUV(-1, -1, fU, fV);
    EXPECT_NEAR(fU, 0.01f, 1e-6f);
    EXPECT_NEAR(fV, 0.51f, 1e-6f);
    GroundGlowDefaultUV(1, 1, fU, fV);
    EXPECT_NEAR(fU, 0.49f, 1e-6f);
    EXPECT_NEAR(fV, 0.99f, 1e-6f);
}

TEST(DebrisGroundMarks, SegmentRadiiAndCentreColour)
{
    // Phase 0.25 puts segment 0 in the middle of its cycle: full brightness,
    // an even mix of red and blue, pulse 3 * 0.2 * 0.5.
    const SGroundMarkSegment xSeg = GroundMarkSegmentAt(0, 0.1f, 0.25f, 10.0f, 0.2f, 0.2f, 0x00FF0000u, 0x000000FFu);
    EXPECT_FLOAT_EQ(xSeg.m_fAngle, 0.25f);
    // The pulse of 0.3 moves the middle radius to 10 + 0.3; the inner and outer radii lie 0.2 to
    // either side of it.
    EXPECT_NEAR(xSeg.m_afRadius[0], 10.1f, 1e-5f);
    EXPECT_NEAR(xSeg.m_afRadius[1], 10.3f, 1e-5f);
    EXPECT_NEAR(xSeg.m_afRadius[2], 10.5f, 1e-5f);
    // Red and blue each halve to 127 = 0x7F. Alpha is 0xFF although both input colours carry 0
    // there, and it stays so when the segment is dark.
    EXPECT_EQ(xSeg.m_iCentreColour, 0xFF7F007Fu);
    // Size 0 with zero offsets: every radius is the pulse.
    const SGroundMarkSegment xZero = GroundMarkSegmentAt(3, 0.1f, 0.25f, 0.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0x00FFFFFFu);
    EXPECT_EQ(xZero.m_afRadius[0], xZero.m_afRadius[1]);
    EXPECT_EQ(xZero.m_afRadius[2], xZero.m_afRadius[1]);
    // At the start of a cycle the segment is dark.
    const SGroundMarkSegment xDark = GroundMarkSegmentAt(0, 0.1f, 0.0f, 4.0f, 0.1f, 0.1f, 0x00FFFFFFu, 0x00FFFFFFu);
    EXPECT_EQ(xDark.m_iCentreColour, 0xFF000000u);
}

TEST(DebrisGroundMarks, MarksAndPatchesFollowTheTerrainAboveTheFloor)
{
    // Terrain at 10 under a floor of 16, at 30 above it, and none.
    CTerrain xLow;
    ASSERT_TRUE(xLow.InitMap(64, 64, 10.0f));
    CTerrain xHigh;
    ASSERT_TRUE(xHigh.InitMap(64, 64, 30.0f));
    const float afPos[3] = {32.0f, 32.0f, 5.0f};
    const SGroundMarkSegment xSeg = GroundMarkSegmentAt(0, 0.1f, 0.25f, 4.0f, 0.2f, 0.2f, 0x00FF0000u, 0x00FF0000u);
    struct SCase
    {
        const CTerrain* m_pkTerrain;
        float m_fMarkZ;
        float m_fPatchZ;
    };
    // A mark is kept above the floor of 16, whereas a splat patch over low ground stays with the
    // terrain at 10 + 0.2. Over high ground both lie 0.2 up; without terrain both take the
    // position's own height with no lift.
    const SCase kaxCases[] = {{&xLow, 16.25f, 10.2f}, {&xHigh, 30.2f, 30.2f}, {nullptr, 5.0f, 5.0f}};
    for (const SCase& krC : kaxCases) {
        const CDebrisGround xGround(krC.m_pkTerrain, 16.0f);
        SDebrisVertex axMark[9] = {};
        WriteGroundMarkSegment(axMark, afPos, xSeg, 0.1f, GroundMarkLift(4.0f), xGround);
        SDebrisVertex axPatch[9] = {};
        WriteGroundPatch(axPatch, afPos, 1.5f, 0x80FFFFFFu, 0, kiPatchSplat, xGround);
        for (int32_t i = 0; i < 9; ++i) {
            EXPECT_FLOAT_EQ(axMark[i].m_fZ, krC.m_fMarkZ) << i;
            EXPECT_FLOAT_EQ(axPatch[i].m_fZ, krC.m_fPatchZ) << i;
            // Only the middle one of the nine vertices has a colour; the others are 0, so the mark
            // fades towards its edges.
            EXPECT_EQ(axMark[i].m_iColour, i == 4 ? xSeg.m_iCentreColour : 0u) << i;
        }
        // The middle vertex lies on the middle radius at the segment's angle.
        EXPECT_NEAR(axMark[4].m_fX, 32.0f + xSeg.m_afRadius[1] * std::sin(0.25f), 1e-4f);
        EXPECT_NEAR(axMark[4].m_fY, 32.0f + xSeg.m_afRadius[1] * std::cos(0.25f), 1e-4f);
        EXPECT_FLOAT_EQ(axPatch[0].m_fX, 30.5f);
        EXPECT_FLOAT_EQ(axPatch[8].m_fY, 33.5f);
    }
}

TEST(DebrisSpeedLine, PointsNeedTimeAndSpeed)
{
    CSpeedLine xLine;
    xLine.m_fLifeTime = 100.0f;
    // The return value does not tell whether the point was kept: this first point is stored and
    // still gives false.
    EXPECT_FALSE(xLine.AddPoint(1.0, Vec3(0, 0, 0)));
    xLine.AddPoint(1.04, Vec3(5, 0, 0));
    EXPECT_EQ(xLine.m_vxPoints.size(), 1u) << "closer than 0.05 s";
    xLine.AddPoint(1.1, Vec3(0.0005f, 0, 0));
    EXPECT_EQ(xLine.m_vxPoints.size(), 1u) << "slower than 0.01 units/s";
    // The length fits the sum of the axis distances, 1.5 + 0.5 = 2.0, not the straight 1.58, and
    // it has to exceed 2.0. The next point's height of 0.1 brings it to 2.1.
    EXPECT_FALSE(xLine.AddPoint(1.2, Vec3(1.5f, 0.5f, 0))) << "first to last 2.0: not listed";
    EXPECT_EQ(xLine.m_vxPoints.size(), 2u);
    EXPECT_TRUE(xLine.AddPoint(1.3, Vec3(1.5f, 0.5f, 0.1f)));
    EXPECT_FALSE(xLine.AddPoint(1.4, Vec3(std::numeric_limits<float>::quiet_NaN(), 0, 0)));
    EXPECT_EQ(xLine.m_vxPoints.size(), 3u);
    // A pause breaks the line.
    EXPECT_FALSE(xLine.AddPoint(1.7, Vec3(9, 0, 0)));
    ASSERT_EQ(xLine.m_vxPoints.size(), 1u);
    EXPECT_EQ(xLine.m_vxPoints[0].m_vPos.x, 9.0f);
}

TEST(DebrisSpeedLine, AtMost130PointsAndTheAgeTrimKeepsOneOldPoint)
{
    EXPECT_EQ(DebrisLine(200, 1.0f).m_vxPoints.size(), 130u);
    CSpeedLine xLine;
    xLine.m_fLifeTime = 0.25f;
    for (int32_t i = 0; i <= 10; ++i) {
        xLine.AddPoint(0.1 * i, Vec3(static_cast<float>(i), 0, 0));
    }
    // The cutoff is 1.0 - 0.25 = 0.75: the points at 0.8, 0.9 and 1.0 are young enough, and 0.7 is
    // the one kept beyond it.
    ASSERT_EQ(xLine.m_vxPoints.size(), 4u);
    EXPECT_NEAR(xLine.m_vxPoints[0].m_fTime, 0.7, 1e-9);
}

TEST(DebrisSpeedLine, RibbonRefinesAndStandsUprightOnAStraightLine)
{
    SSpeedRibbon xWide;
    ASSERT_TRUE(BuildSpeedRibbon(DebrisLine(3, 10.0f), xWide));
    EXPECT_EQ(xWide.m_vxPoints.size(), 9u) << "4(e - 1) + 1, nothing close enough to drop";

    SSpeedRibbon xNarrow;
    ASSERT_TRUE(BuildSpeedRibbon(DebrisLine(5, 1.0f), xNarrow));
    // Four gaps would refine to 17 points, but steps of 0.25 are close enough together for some to
    // be dropped.
    EXPECT_LT(xNarrow.m_vxPoints.size(), 17u);
    EXPECT_GE(xNarrow.m_vxPoints.size(), 4u);
    for (const Vec3& krS : xNarrow.m_vxSides) {
        EXPECT_FLOAT_EQ(krS.x, 0.0f);
        EXPECT_FLOAT_EQ(krS.y, 0.0f);
        EXPECT_FLOAT_EQ(krS.z, 1.0f);
    }
    EXPECT_EQ(xNarrow.m_vxSides.size(), xNarrow.m_vxPoints.size());
}

TEST(DebrisSpeedLine, TextureRunsFromTheOldEndAndIndicesHaveBothWindings)
{
    CSpeedLine xLine = DebrisLine(4, 3.0f);
    // The atlas counts are powers of two: 2 means four columns and the 1 below means two rows.
    xLine.m_iAtlasColumns = 2;
    xLine.m_iAtlasRows = 1;
    xLine.m_iAtlasCell = 5;
    xLine.m_iAtlasSpan = 1;
    SSpeedRibbon xRibbon;
    ASSERT_TRUE(BuildSpeedRibbon(xLine, xRibbon));
    // Four columns, two rows: cell 5 is column 1 of row 1; u 0.25..0.75.
    EXPECT_FLOAT_EQ(xRibbon.m_vfU[0], 0.75f);
    EXPECT_FLOAT_EQ(xRibbon.m_vfU[1], 0.75f);
    EXPECT_GT(xRibbon.m_vfU.back(), 0.25f);
    EXPECT_LT(xRibbon.m_vfU.back(), 0.32f);
    for (size_t i = 1; i < xRibbon.m_vfU.size(); ++i) {
        EXPECT_LE(xRibbon.m_vfU[i], xRibbon.m_vfU[i - 1]);
    }
    EXPECT_FLOAT_EQ(xRibbon.m_afV[0], 0.5f);
    EXPECT_FLOAT_EQ(xRibbon.m_afV[1], 1.0f);

    uint16_t aiIndices[24] = {};
    WriteSpeedRibbonIndices(3, 10, aiIndices);
    // Each of the two segments takes 12 indices: two triangles, then the same two with the winding
    // reversed, so one side survives culling from either direction. Each point owns two vertices,
    // so the second segment starts 2 higher.
    const uint16_t kaiExpected[24] = {10, 11, 12, 11, 13, 12, 11, 10, 12, 13, 11, 12,
                                      12, 13, 14, 13, 15, 14, 13, 12, 14, 15, 13, 14};
    for (int32_t i = 0; i < 24; ++i) {
        EXPECT_EQ(aiIndices[i], kaiExpected[i]) << i;
    }
    // Shorter than 1.0 in all: nothing to draw.
    SSpeedRibbon xShort;
    EXPECT_FALSE(BuildSpeedRibbon(DebrisLine(3, 0.2f), xShort));
}
