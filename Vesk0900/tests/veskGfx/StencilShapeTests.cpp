// The stencil shape queue and the geometry of its volumes.
#include "veskGfx/effects/veskStencilShapes.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Vesk;

namespace {

// One AddPiece call, copied; the indices count from the first vertex of the same piece.
struct SStencilPiece
{
    std::vector<Vec3> m_vvVertices;
    std::vector<uint16_t> m_viIndices;
};

// Keeps the pieces in the order they arrive, which the tests rely on: a near cap, when there is
// one, is piece 0. The arrays are copied, so a test can read them after the volume function has
// returned.
class CStencilRecordingSink : public IStencilVolumeSink
{
public:
    void AddPiece(const Vec3* p_pkvVertices, int32_t p_iVertices, const uint16_t* p_pkiIndices,
                  int32_t p_iIndices) override
    {
        m_vxPieces.push_back({std::vector<Vec3>(p_pkvVertices, p_pkvVertices + p_iVertices),
                              std::vector<uint16_t>(p_pkiIndices, p_pkiIndices + p_iIndices)});
    }
    std::vector<SStencilPiece> m_vxPieces;
};

// Straight down onto the x-y plane: screen x = world x, screen y = world y.
Vec3 StencilTopView(const Vec3& p_krvPoint)
{
    return Vec3(p_krvPoint.x, p_krvPoint.y, 0.0f);
}

// Looking down from above the box's centre: the plane z = 5 with the eye side up.
SStencilNearPlane StencilPlaneAt(float p_fX, float p_fY)
{
    // The second point lies one unit from the first, which gives the near plane the half-diagonal
    // of 1 that the cap test counts on.
    return SStencilNearPlane::Make(Vec3(p_fX, p_fY, 5.0f), Vec3(p_fX - 1.0f, p_fY, 5.0f), Vec3(p_fX, p_fY, -100.0f),
                                   Vec3(0.0f, 1.0f, 0.0f));
}

void ExpectVec(const Vec3& p_krvActual, float p_fX, float p_fY, float p_fZ)
{
    EXPECT_NEAR(p_krvActual.x, p_fX, 1e-4f);
    EXPECT_NEAR(p_krvActual.y, p_fY, 1e-4f);
    EXPECT_NEAR(p_krvActual.z, p_fZ, 1e-4f);
}

// Minimum corner first, then maximum corner.
constexpr float kafStencilCube[6] = {0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f};

}  // namespace

// The expected counts fit log2 of the half-diagonal, rounded to the nearest integer and times
// four: 6.14 gives 6 and 24 segments, 9.97 gives 10 and 40. A zero size has no finite logarithm
// and must still end at 1, and a huge one must stop at 64.
TEST(StencilShapeGeometry, SegmentsFollowTheHalfDiagonalWithinOneToSixtyFour)
{
    struct SCase
    {
        float m_fHalfX, m_fHalfY;
        int32_t m_iSegments;
    };
    // 100 x 100: 70.7, log2 6.14; half-diagonal 1,000: log2 9.97; 1 x 1 clamps.
    const SCase axCases[] = {
        {50.0f, 50.0f, 24}, {600.0f, 800.0f, 40}, {0.5f, 0.5f, 1}, {0.0f, 0.0f, 1}, {1e30f, 1e30f, 64}};
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(StencilCylinderSegments(krCase.m_fHalfX, krCase.m_fHalfY), krCase.m_iSegments)
            << krCase.m_fHalfX << " x " << krCase.m_fHalfY;
    }
}

TEST(StencilShapeQueue, GroupsByColourInFirstUseOrderAndRefusesBoxesThatAreNotFinite)
{
    tltest::CLogCapture xLog;
    CStencilShapeQueue xQueue;
    const float afBox[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(xQueue.Add(0x80FF0000u, 1, afBox));
    EXPECT_TRUE(xQueue.Add(0x8000FF00u, 2, afBox));
    // The first colour again after another one: it must join group 0 and not open a third group.
    EXPECT_TRUE(xQueue.Add(0x80FF0000u, 3, afBox));
    ASSERT_EQ(xQueue.Groups().size(), 2u);
    EXPECT_EQ(xQueue.Groups()[0].m_iColor, 0x80FF0000u);
    ASSERT_EQ(xQueue.Groups()[0].m_vxShapes.size(), 2u);
    // A kind that draws nothing is kept all the same.
    EXPECT_EQ(xQueue.Groups()[0].m_vxShapes[1].m_iKind, 3);
    EXPECT_EQ(xQueue.Groups()[0].m_vxShapes[1].m_afBox[5], 6.0f);
    EXPECT_EQ(xQueue.Groups()[1].m_iColor, 0x8000FF00u);

    for (const float fBad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Emptied for each bad value, so the count below is one message per refused box.
        xLog.Clear();
        float afBad[6] = {0, 0, 0, 10, 10, 10};
        // A single bad component out of six is enough for a refusal.
        afBad[4] = fBad;
        EXPECT_FALSE(xQueue.Add(0x80000000u, 2, afBad));
        EXPECT_EQ(tltest::CLogCapture::Texts(CStencilShapeQueue::kpkChannel).size(), 1u);
    }
    // The refused boxes used a colour of their own, so a group opened before the check would show
    // up here as a third.
    EXPECT_EQ(xQueue.Groups().size(), 2u);
    xQueue.Clear();
    EXPECT_TRUE(xQueue.IsEmpty());
}

TEST(StencilShapeGeometry, BoxNearCapIsTheEdgeCrossingsAsAFanInScreenAngleOrder)
{
    CStencilRecordingSink xSink;
    StencilBoxVolume(kafStencilCube, StencilPlaneAt(5.0f, 5.0f), StencilTopView, xSink);
    ASSERT_EQ(xSink.m_vxPieces.size(), 2u);
    const SStencilPiece& krCap = xSink.m_vxPieces[0];
    // The four vertical edges cross z = 5; by atan2(dx, dy) around (5, 5).
    ASSERT_EQ(krCap.m_vvVertices.size(), 4u);
    // Around (5, 5) the angles atan2(dx, dy) are -135 degrees for (0, 0), -45 for (0, 10), 45 for
    // (10, 10) and 135 for (10, 0), which is the ascending order expected here.
    ExpectVec(krCap.m_vvVertices[0], 0, 0, 5);
    ExpectVec(krCap.m_vvVertices[1], 0, 10, 5);
    ExpectVec(krCap.m_vvVertices[2], 10, 10, 5);
    ExpectVec(krCap.m_vvVertices[3], 10, 0, 5);
    // A fan around vertex 0 with the last two indices of each triangle swapped, so it winds
    // against the order of the ring.
    EXPECT_EQ(krCap.m_viIndices, (std::vector<uint16_t>{0, 2, 1, 0, 3, 2}));
    // Then the top and the four sides, the bottom open.
    const SStencilPiece& krFaces = xSink.m_vxPieces[1];
    // Five faces with four vertices of their own and two triangles each: 20 vertices and 30
    // indices.
    ASSERT_EQ(krFaces.m_vvVertices.size(), 20u);
    ASSERT_EQ(krFaces.m_viIndices.size(), 30u);
    ExpectVec(krFaces.m_vvVertices[0], 0, 0, 10);
    ExpectVec(krFaces.m_vvVertices[2], 10, 10, 10);
    // Indices 6 to 11 belong to the second face, whose vertices start at 4.
    EXPECT_EQ(std::vector<uint16_t>(krFaces.m_viIndices.begin() + 6, krFaces.m_viIndices.begin() + 12),
              (std::vector<uint16_t>{4, 5, 6, 4, 6, 7}));
}

TEST(StencilShapeGeometry, NoCapWhenTheNearCentreIsOutsideTheGrownBox)
{
    struct SCase
    {
        float m_fX, m_fY;
        size_t m_iPieces;
    };
    // Half-diagonal 1: up to 1 unit outside the box still counts.
    const SCase axCases[] = {{100.0f, 5.0f, 1}, {11.5f, 5.0f, 1}, {10.9f, 5.0f, 2}};
    // The box ends at x = 10, so the grown box ends at 11: a centre at 11.5 gets the faces alone,
    // one at 10.9 gets a cap as well.
    for (const SCase& krCase : axCases) {
        CStencilRecordingSink xSink;
        StencilBoxVolume(kafStencilCube, StencilPlaneAt(krCase.m_fX, krCase.m_fY), StencilTopView, xSink);
        EXPECT_EQ(xSink.m_vxPieces.size(), krCase.m_iPieces) << krCase.m_fX;
        // The faces come last, so back() finds them with or without a cap.
        EXPECT_EQ(xSink.m_vxPieces.back().m_vvVertices.size(), 20u);
    }
}

TEST(StencilShapeGeometry, CylinderHasOneSideAndTopPiecePerSegmentOnItsEllipse)
{
    const float afBox[6] = {0.0f, 0.0f, 0.0f, 100.0f, 60.0f, 300.0f};
    CStencilRecordingSink xSink;
    // The near plane far above: nothing crosses it, no cap.
    const SStencilNearPlane xPlane =
        SStencilNearPlane::Make(Vec3(50, 30, 1000), Vec3(49, 30, 1000), Vec3(50, 30, 0), Vec3(0, 1, 0));
    StencilCylinderVolume(afBox, xPlane, StencilTopView, xSink);
    const int32_t iSegments = StencilCylinderSegments(50.0f, 30.0f);
    ASSERT_EQ(xSink.m_vxPieces.size(), static_cast<size_t>(iSegments));
    for (const SStencilPiece& krPiece : xSink.m_vxPieces) {
        // Four vertices for the side quad and three for the top triangle, which makes three
        // triangles or nine indices. Vertex 0 is on the bottom rim, vertex 2 on the top rim and
        // vertex 6 is the top centre.
        ASSERT_EQ(krPiece.m_vvVertices.size(), 7u);
        ASSERT_EQ(krPiece.m_viIndices.size(), 9u);
        const Vec3& krvBottom = krPiece.m_vvVertices[0];
        // The ellipse equation with half-axes 50 and 30, which gives 1 for a point on the rim.
        const float fEllipse =
            std::pow((krvBottom.x - 50.0f) / 50.0f, 2.0f) + std::pow((krvBottom.y - 30.0f) / 30.0f, 2.0f);
        EXPECT_NEAR(fEllipse, 1.0f, 0.02f);
        EXPECT_EQ(krvBottom.z, 0.0f);
        EXPECT_EQ(krPiece.m_vvVertices[2].z, 300.0f);
        ExpectVec(krPiece.m_vvVertices[6], 50, 30, 300);
    }
    // With the plane through the middle, the cap ring comes first.
    CStencilRecordingSink xCut;
    StencilCylinderVolume(afBox, StencilPlaneAt(50.0f, 30.0f), StencilTopView, xCut);
    ASSERT_EQ(xCut.m_vxPieces.size(), static_cast<size_t>(iSegments) + 1);
    EXPECT_EQ(xCut.m_vxPieces[0].m_vvVertices.size(), static_cast<size_t>(iSegments));
    // A fan over a ring of n points has n - 2 triangles.
    EXPECT_EQ(xCut.m_vxPieces[0].m_viIndices.size(), static_cast<size_t>(3 * (iSegments - 2)));
}
