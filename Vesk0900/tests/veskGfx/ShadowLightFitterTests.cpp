/*
 * Checks the shadow light fitter from its building blocks up to whole fits, against numbers worked
 * by hand. A fitter gets its scene box first; a fit then clips the camera's view volume against
 * that box, fills the point list and writes a light view and projection. With the last argument at
 * 0 no bodies are recorded, so the tests that look at faces or drawn lines pass 1 or 0x101.
 * Matrices act on row vectors: the translation sits in row 3, and the view stands left of the
 * projection in a product.
 */
#include "veskGfx/objrender/veskShadowLightFitter.h"

#include "veskCore/veskDebugShapes.h"
#include "veskCore/veskProjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Vesk;

namespace {

using CFitPolygon = CShadowLightFitter::CPolygon;

// Keeps copies of both ends, because the line sink is only handed references.
struct SFitLine
{
    Vec3 m_vFrom;
    Vec3 m_vTo;
    uint32_t m_iFrom;
    uint32_t m_iTo;
};

class CFitRecordingLines : public IDebugLines
{
public:
    // Lines are appended in the order of the calls, which lets the debug test tell the two bodies
    // apart by index alone.
    void DrawGradientLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iFrom, uint32_t p_iTo) override
    {
        m_vxLines.push_back({p_krvFrom, p_krvTo, p_iFrom, p_iTo});
    }
    std::vector<SFitLine> m_vxLines;
};

// Compares element by element, row after row. The array reference fixes the length at 16: a longer
// braced list does not compile, a shorter one is filled up with zeros.
void FitExpectMatrix(const Mat4& p_krxActual, const float (&p_krafExpected)[16])
{
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(p_krxActual.m[i], p_krafExpected[i], 1e-6f) << "element " << i;
    }
}

// Compares each axis by itself. A NaN in either point makes the comparison false, so it can never
// pass as equal.
bool FitSame(const Vec3& p_krvA, const Vec3& p_krvB, float p_fTolerance = 1e-4f)
{
    return std::fabs(p_krvA.x - p_krvB.x) <= p_fTolerance && std::fabs(p_krvA.y - p_krvB.y) <= p_fTolerance &&
           std::fabs(p_krvA.z - p_krvB.z) <= p_fTolerance;
}

// An orthographic camera whose view volume is the unit cube at (1, 1, 1).
Mat4 FitCubeCamera()
{
    Mat4 xM;
    // x maps to 2x - 3, which takes 1 to -1 and 2 to 1, and y does the same. z maps to z - 1, so
    // depth runs from 0 to 1 over the cube.
    xM.At(0, 0) = 2.0f;
    xM.At(1, 1) = 2.0f;
    xM.At(2, 2) = 1.0f;
    xM.At(3, 0) = -3.0f;
    xM.At(3, 1) = -3.0f;
    xM.At(3, 2) = -1.0f;
    xM.At(3, 3) = 1.0f;
    return xM;
}

// A perspective camera at the eye looking along the direction (near 1,
// far 50, about 90 degrees).
Mat4 FitPerspectiveCamera(const Vec3& p_krvEye, const Vec3& p_krvDir)
{
    const Mat4 xView = CShadowLightFitter::LookAt(p_krvEye, p_krvDir, Vec3(0.0f, 0.0f, 1.0f));
    const float fNear = 1.0f;
    const float fFar = 50.0f;
    Mat4 xProj;
    xProj.At(0, 0) = 1.0f;
    xProj.At(1, 1) = 1.0f;
    // The camera looks along negative z and w becomes -z. At z = -1 depth is 1.0204 - 1.0204 = 0;
    // at z = -50 it is 50 with w = 50, which divides to 1.
    xProj.At(2, 2) = fFar / (fNear - fFar);
    xProj.At(2, 3) = -1.0f;
    xProj.At(3, 2) = fNear * fFar / (fNear - fFar);
    return MatMultiply(xView, xProj);
}

// Applies the projection alone, so the fitter's points are taken to be in light view space
// already. The check for an empty list comes first, since the loop would pass without testing
// anything. A failed ASSERT leaves only this helper, not the calling test.
void FitExpectPointsInUnitVolume(const CShadowLightFitter& p_krFitter, const Mat4& p_krxProjection)
{
    ASSERT_FALSE(p_krFitter.GetPoints().empty());
    for (const Vec3& krvPoint : p_krFitter.GetPoints()) {
        const Vec3 vOut = TransformCoord(krvPoint, p_krxProjection);
        EXPECT_TRUE(vOut.x >= -1.0001f && vOut.x <= 1.0001f && vOut.y >= -1.0001f && vOut.y <= 1.0001f &&
                    vOut.z >= -0.0001f && vOut.z <= 1.0001f)
            << vOut.ToYStr().c_str();
    }
}

bool FitFinite(const Mat4& p_krxM)
{
    for (float f : p_krxM.m) {
        if (!std::isfinite(f)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(ShadowLightFitterBlocks, LookAtAndOrthoGiveTheirExactMatrices)
{
    // The direction's length does not matter.
    const Mat4 xLook = CShadowLightFitter::LookAt(Vec3(1.0f, 2.0f, 3.0f), Vec3(0.0f, 0.0f, -2.0f), Vec3(0, 1, 0));
    // The z axis is the reversed direction (0, 0, 1) and the x axis is up x direction = (-1, 0,
    // 0). Row 3 holds the negated dot products of the eye with the axes: 1, -2 and -3.
    FitExpectMatrix(xLook, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -2, -3, 1});
    const Mat4 xOrtho = CShadowLightFitter::OrthoFromBox(Vec3(-1.0f, 0.0f, 2.0f), Vec3(3.0f, 4.0f, 6.0f));
    // The second argument is the far corner, not a size. x spans 4, so it is scaled by 2 / 4 and
    // its middle 1 moves to 0; z is scaled by 1 / 4 and shifted by -2 / 4, so 2 becomes 0 and 6
    // becomes 1.
    FitExpectMatrix(xOrtho, {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.25f, 0, -0.5f, -1.0f, -0.5f, 1});
}

TEST(ShadowLightFitterBlocks, PolygonClipKeepsTheInsideAndListsTheCut)
{
    const CPlane xPlane(Vec3(1.0f, 0.0f, 0.0f), 0.5f);  // keeps x <= 0.5
    // Rows give the corners kept and the points listed as cuts. A corner exactly on the plane
    // counts as inside and adds no cut, and fewer than three corners give nothing even when they
    // lie inside. The square loses its two corners at x = 1 and gains (0.5, 0) and (0.5, 1), so it
    // has four again.
    struct SCase
    {
        const char* m_pkName;
        CFitPolygon m_xIn;
        size_t m_iOut;
        size_t m_iCut;
    } axCases[] = {
        {"two corners are dropped", {Vec3(0, 0, 0), Vec3(0, 1, 0)}, 0, 0},
        {"inside stays whole", {Vec3(0, 0, 0), Vec3(0.5f, 0, 0), Vec3(0, 1, 0)}, 3, 0},
        {"outside goes", {Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(1, 1, 0)}, 0, 0},
        {"square halved", {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)}, 4, 2},
    };
    for (const SCase& krCase : axCases) {
        CFitPolygon xOut;
        CFitPolygon xCut;
        CShadowLightFitter::ClipPolygonByPlane(krCase.m_xIn, xPlane, xOut, xCut);
        EXPECT_EQ(xOut.size(), krCase.m_iOut) << krCase.m_pkName;
        ASSERT_EQ(xCut.size(), krCase.m_iCut) << krCase.m_pkName;
        for (const Vec3& krvCut : xCut) {
            EXPECT_FLOAT_EQ(krvCut.x, 0.5f) << krCase.m_pkName;
        }
    }
    Vec3 vHit;
    EXPECT_FALSE(CShadowLightFitter::SegmentPlaneIntersect(xPlane, Vec3(0, 0, 0), Vec3(0, 1, 0), vHit));  // parallel
    EXPECT_FALSE(CShadowLightFitter::SegmentPlaneIntersect(xPlane, Vec3(1, 0, 0), Vec3(2, 0, 0), vHit));  // t < 0
    // The plane is met halfway along the segment, and y is carried over unchanged.
    ASSERT_TRUE(CShadowLightFitter::SegmentPlaneIntersect(xPlane, Vec3(0, 2, 0), Vec3(1, 2, 0), vHit));
    EXPECT_TRUE(FitSame(vHit, Vec3(0.5f, 2.0f, 0.0f)));
}

TEST(ShadowLightFitterBlocks, RayExitFromBoxFindsTheFarSideOrRejects)
{
    const CAABox xBox(Vec3(0, 0, 0), Vec3(10, 10, 10));
    Vec3 vExit;
    ASSERT_TRUE(CShadowLightFitter::RayExitFromBox(Vec3(5, 5, 5), Vec3(1, 0, 0), xBox, vExit));
    EXPECT_TRUE(FitSame(vExit, Vec3(10, 5, 5)));
    // The z side is reached at t = 5, where x = 5 + 0.5 * 5 = 7.5. The x side would need t = 10,
    // so the nearer exit wins.
    ASSERT_TRUE(CShadowLightFitter::RayExitFromBox(Vec3(5, 5, 5), Vec3(0.5f, 0, -1), xBox, vExit));
    EXPECT_TRUE(FitSame(vExit, Vec3(7.5f, 5, 0)));
    // Entering from outside still exits on the far side.
    ASSERT_TRUE(CShadowLightFitter::RayExitFromBox(Vec3(-5, 5, 5), Vec3(1, 0, 0), xBox, vExit));
    EXPECT_TRUE(FitSame(vExit, Vec3(10, 5, 5)));
    // The box lies behind the start here. In the next case the ray runs at y = 20 beside the box
    // and never enters it.
    EXPECT_FALSE(CShadowLightFitter::RayExitFromBox(Vec3(-5, 5, 5), Vec3(-1, 0, 0), xBox, vExit));
    EXPECT_FALSE(CShadowLightFitter::RayExitFromBox(Vec3(5, 20, 5), Vec3(1, 0, 0), xBox, vExit));
}

TEST(ShadowLightFitterBody, AVolumeInsideTheSceneIsNotCut)
{
    CShadowLightFitter xFitter;
    xFitter.SetSceneBox(CAABox(Vec3(0, 0, 0), Vec3(10, 10, 10)));
    Mat4 xView;
    Mat4 xProj;
    xFitter.FitUniform(xView, xProj, FitCubeCamera(), Vec3(1.5f, 1.5f, 0.5f), Vec3(1, 0, 0),
                       Normalized(Vec3(0.3f, 0.2f, -1.0f)), 1);
    // Six faces of four corners are 24, and the fitter keeps two points for each corner.
    EXPECT_EQ(xFitter.GetPoints().size(), 48u);
    ASSERT_EQ(xFitter.GetClippedBody().size(), 6u);
    EXPECT_EQ(xFitter.GetUnclippedBody().size(), 6u);
    EXPECT_TRUE(FitSame(xFitter.GetUnclippedBody()[0][0], Vec3(1, 1, 1)));
    EXPECT_TRUE(FitSame(xFitter.GetUnclippedBody()[1][2], Vec3(2, 2, 2)));
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(xFitter.GetClippedBody()[i].size(), 4u);
        for (const Vec3& krvCorner : xFitter.GetClippedBody()[i]) {
            const CFitPolygon& krFace = xFitter.GetUnclippedBody()[i];
            // Each corner is looked up anywhere in the face of the same index, so clipping may
            // start a loop at another corner but may not reorder the faces.
            EXPECT_TRUE(std::any_of(krFace.begin(), krFace.end(),
                                    [&](const Vec3& krvOther) { return FitSame(krvCorner, krvOther); }));
        }
    }
}

TEST(ShadowLightFitterBody, ABoxPlaneCutAddsOneCapChainedFromTheCuts)
{
    CShadowLightFitter xFitter;
    // The scene ends at z = 1.5, halfway up the camera's cube from 1 to 2.
    xFitter.SetSceneBox(CAABox(Vec3(0, 0, 0), Vec3(10, 10, 1.5f)));
    Mat4 xView;
    Mat4 xProj;
    xFitter.FitUniform(xView, xProj, FitCubeCamera(), Vec3(1.5f, 1.5f, 0.5f), Vec3(1, 0, 0), Vec3(0, 0, -1), 1);
    // Bottom, four cut sides and the cap; the top face is gone.
    const CShadowLightFitter::CBody& krBody = xFitter.GetClippedBody();
    ASSERT_EQ(krBody.size(), 6u);
    const CFitPolygon& krCap = krBody.back();
    ASSERT_EQ(krCap.size(), 4u);
    for (size_t i = 0; i < krCap.size(); ++i) {
        const Vec3& krvA = krCap[i];
        const Vec3& krvB = krCap[(i + 1) % krCap.size()];
        EXPECT_FLOAT_EQ(krvA.z, 1.5f);
        // Chained along the square's edges, never across a diagonal.
        EXPECT_TRUE((krvA.x == krvB.x) != (krvA.y == krvB.y)) << i;
    }
    // The bottom, four sides and the cap have four corners each, and each corner counts twice: 2 *
    // 24 = 48.
    EXPECT_EQ(xFitter.GetPoints().size(), 2u * (4u + 4u * 4u + 4u));
}

TEST(ShadowLightFitterFit, BothFitsPutEveryBodyPointIntoTheUnitVolume)
{
    const Vec3 vEye(50.0f, 50.0f, 30.0f);
    const Vec3 vDir = Normalized(Vec3(1.0f, 1.0f, -1.0f));
    const Mat4 xCamera = FitPerspectiveCamera(vEye, vDir);
    CShadowLightFitter xFitter;
    xFitter.SetSceneBox(CAABox(Vec3(0, 0, 0), Vec3(100, 100, 20)));
    for (const Vec3& krvLight : {Normalized(Vec3(0.4f, 0.1f, -1.0f)), Normalized(Vec3(-1.0f, 0.2f, -0.3f))}) {
        Mat4 xView;
        Mat4 xProj;
        const Mat4 xReturned = xFitter.FitUniform(xView, xProj, xCamera, vEye, vDir, krvLight, 0);
        // The uniform fit returns the same projection it writes, bit for bit.
        EXPECT_EQ(std::memcmp(&xReturned, &xProj, sizeof(Mat4)), 0);
        FitExpectPointsInUnitVolume(xFitter, xProj);
        xFitter.FitPerspective(xView, xProj, xCamera, vEye, vDir, krvLight, 0);
        EXPECT_TRUE(FitFinite(xView) && FitFinite(xProj));
        EXPECT_EQ(xProj.At(1, 3), 1.0f) << "the warp's w is the light-space y";
        FitExpectPointsInUnitVolume(xFitter, xProj);
    }
    EXPECT_TRUE(xFitter.GetClippedBody().empty()) << "nothing recorded without the flag";
}

TEST(ShadowLightFitterFit, ParallelLightOrNoBodyStillGiveFiniteMatrices)
{
    const Vec3 vEye(50.0f, 50.0f, 30.0f);
    const Vec3 vDir = Normalized(Vec3(0.0f, 0.0f, -1.0f));
    CShadowLightFitter xFitter;
    xFitter.SetSceneBox(CAABox(Vec3(0, 0, 0), Vec3(100, 100, 20)));
    Mat4 xView;
    Mat4 xProj;
    // The camera is tilted by 0.001 off the up axis used by LookAt, while the view direction
    // handed to the fit stays exactly parallel to the light.
    xFitter.FitPerspective(xView, xProj, FitPerspectiveCamera(vEye, Normalized(Vec3(0.001f, 0, -1))), vEye, vDir, vDir,
                           0);
    EXPECT_TRUE(FitFinite(xView) && FitFinite(xProj));
    EXPECT_EQ(xProj.At(1, 3), 0.0f) << "the uniform fit stands in";
    FitExpectPointsInUnitVolume(xFitter, xProj);
    // Here the camera itself looks straight along that up axis, and the uniform fit must still
    // give finite matrices.
    xFitter.FitUniform(xView, xProj, FitPerspectiveCamera(vEye, vDir), vEye, vDir, vDir, 0);
    EXPECT_TRUE(FitFinite(xView) && FitFinite(xProj));

    // A camera far above the scene looking up sees none of it: the scene
    // box's corners are fitted instead.
    const Vec3 vHigh(50.0f, 50.0f, 500.0f);
    const Vec3 vUp(0.0f, 0.1f, 1.0f);
    xFitter.FitPerspective(xView, xProj, FitPerspectiveCamera(vHigh, Normalized(vUp)), vHigh, Normalized(vUp),
                           Normalized(Vec3(0.4f, 0.1f, -1.0f)), 0);
    // The box's corners are entered once each, unlike the corners of a body, which count twice.
    EXPECT_EQ(xFitter.GetPoints().size(), 8u);
    EXPECT_TRUE(FitFinite(xView) && FitFinite(xProj));
    FitExpectPointsInUnitVolume(xFitter, xProj);
}

TEST(ShadowLightFitterDebug, DrawsEveryRecordedEdgeInItsBodysColour)
{
    CShadowLightFitter xFitter;
    xFitter.SetSceneBox(CAABox(Vec3(0, 0, 0), Vec3(10, 10, 1.5f)));
    Mat4 xView;
    Mat4 xProj;
    xFitter.FitUniform(xView, xProj, FitCubeCamera(), Vec3(1.5f, 1.5f, 0.5f), Vec3(1, 0, 0), Vec3(0, 0, -1), 0x101);
    CFitRecordingLines xLines;
    xFitter.DrawDebugBodies(xLines);
    // A closed loop has as many edges as corners, so the sum of the face sizes is the number of
    // lines for the clipped body.
    size_t iClipped = 0;
    for (const CFitPolygon& krFace : xFitter.GetClippedBody()) {
        iClipped += krFace.size();
    }
    ASSERT_EQ(xLines.m_vxLines.size(), iClipped + 24u);
    for (size_t i = 0; i < xLines.m_vxLines.size(); ++i) {
        // The clipped body is drawn first. The whole one follows with six faces of four edges,
        // which are the 24 lines added above.
        const uint32_t iColour = i < iClipped ? 0xFF00FFFFu : 0xFFFF0000u;
        EXPECT_EQ(xLines.m_vxLines[i].m_iFrom, iColour);
        EXPECT_EQ(xLines.m_vxLines[i].m_iTo, iColour);
    }
    // The first face's loop closes on its first corner.
    const CFitPolygon& krFirst = xFitter.GetClippedBody()[0];
    EXPECT_TRUE(FitSame(xLines.m_vxLines[krFirst.size() - 1].m_vFrom, krFirst.back()));
    EXPECT_TRUE(FitSame(xLines.m_vxLines[krFirst.size() - 1].m_vTo, krFirst.front()));
    EXPECT_TRUE(FitSame(xLines.m_vxLines[iClipped].m_vFrom, xFitter.GetUnclippedBody()[0][0]));
}
