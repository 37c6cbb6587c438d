/*
 * Checks vectors, quaternions, matrices, rectangles, colours, the direction table and 64-bit
 * saturation against worked values, using GoogleTest. The typical test walks a local table of
 * named cases, applies one operation to a fresh copy of the input and passes the result with the
 * case name to a helper that compares component by component. Expected rotations come from the
 * small builders at the top, so a fault in one of those shows up in several tests at once. Targets
 * are often filled with odd values first, which proves that the operation writes the whole result.
 * The tests share constants only, so their order does not matter.
 */
#include "yDirTable.h"
#include "yMath.h"
#include "yem/yColor.h"
#include "yem/yRect.h"
#include "yem/ySaturate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// This is an absolute bound, whatever the size of the value. Near 1 it allows about 80 float
// steps, but near 150 neighbouring floats are already 1.5e-5 apart, so there it asks for the exact
// value.
const float kfTol = 1e-5f;
const float kfNaN = std::numeric_limits<float>::quiet_NaN();
const float kfHalfPi = kfMathPi / 2.0f;

// The expected value comes first. A NaN component fails here, because the distance to it compares
// false against the tolerance.
void ExpectVec3Near(const Vec3& p_krvWant, const Vec3& p_krvGot, const std::string& p_krsLabel)
{
    EXPECT_NEAR(p_krvWant.x, p_krvGot.x, kfTol) << p_krsLabel;
    EXPECT_NEAR(p_krvWant.y, p_krvGot.y, kfTol) << p_krsLabel;
    EXPECT_NEAR(p_krvWant.z, p_krvGot.z, kfTol) << p_krsLabel;
}

// The signs count: q and -q describe the same rotation, yet -q fails here. Expected values must
// therefore carry the sign that the operation is meant to return.
void ExpectQuatNear(const Quat& p_krxWant, const Quat& p_krxGot, const std::string& p_krsLabel)
{
    EXPECT_NEAR(p_krxWant.x, p_krxGot.x, kfTol) << p_krsLabel;
    EXPECT_NEAR(p_krxWant.y, p_krxGot.y, kfTol) << p_krsLabel;
    EXPECT_NEAR(p_krxWant.z, p_krxGot.z, kfTol) << p_krsLabel;
    EXPECT_NEAR(p_krxWant.w, p_krxGot.w, kfTol) << p_krsLabel;
}

Quat RotZ(float p_fAngle)
{
    Quat xQuat;
    xQuat.SetRotationZ(p_fAngle);
    return xQuat;
}

Quat RotX(float p_fAngle)
{
    Quat xQuat;
    xQuat.SetRotationX(p_fAngle);
    return xQuat;
}

// Column-vector rotation matrix about one axis (0 x, 1 y, 2 z).
Mat4 AxisMatrix(int32_t p_iAxis, float p_fAngle)
{
    Mat4 xMat;
    xMat.SetIdentity();
    // Taking the next two axes in cyclic order puts the minus sign in the right place for each
    // axis. Axis 2 gives j = 0, k = 1 and so -sin at row 0, column 1; axis 1 gives j = 2, k = 0
    // and so +sin at row 0, column 2.
    const int32_t j = (p_iAxis + 1) % 3;
    const int32_t k = (p_iAxis + 2) % 3;
    xMat.At(j, j) = std::cos(p_fAngle);
    xMat.At(k, k) = std::cos(p_fAngle);
    xMat.At(k, j) = std::sin(p_fAngle);
    xMat.At(j, k) = -std::sin(p_fAngle);
    return xMat;
}

Mat4 Product(const Mat4& p_krA, const Mat4& p_krB)
{
    // The sums below are added onto this matrix, so the product is right only while a default Mat4
    // is all zeros. Diagonal rests on the same rule for the elements it does not set.
    Mat4 xOut;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            for (int32_t k = 0; k < 4; ++k) {
                xOut.At(i, j) += p_krA.At(i, k) * p_krB.At(k, j);
            }
        }
    }
    return xOut;
}

Mat4 Diagonal(float p_fA, float p_fB, float p_fC, float p_fD)
{
    Mat4 xMat;
    // The diagonal sits at multiples of 5, whether the 16 elements are stored by rows or by
    // columns.
    xMat.m[0] = p_fA;
    xMat.m[5] = p_fB;
    xMat.m[10] = p_fC;
    xMat.m[15] = p_fD;
    return xMat;
}

// A tolerance of 0 asks for equal values in all 16 elements. The tests use it where the arithmetic
// is exact or where two calls must agree completely.
void ExpectMatNear(const Mat4& p_krWant, const Mat4& p_krGot, float p_fTol, const std::string& p_krsLabel)
{
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(p_krWant.m[i], p_krGot.m[i], p_fTol) << p_krsLabel << " element " << i;
    }
}

Mat4 Identity()
{
    Mat4 xMat;
    xMat.SetIdentity();
    return xMat;
}

// ---- vectors ----

TEST(Vec3Normalize, GivesUnitLengthOrTheZeroVector)
{
    struct Case
    {
        const char* pkName;
        Vec3 vIn;
        Vec3 vWant;
    };
    // The plain case has length sqrt(9 + 16) = 5, which gives 0.6 and 0.8. A length of zero or NaN
    // must give the zero vector and not pass NaN or infinity on.
    const Case vxCases[] = {
        {"zero", Vec3(0, 0, 0), Vec3(0, 0, 0)},
        {"3-0-4", Vec3(3, 0, 4), Vec3(0.6f, 0, 0.8f)},
        {"negative", Vec3(0, -2, 0), Vec3(0, -1, 0)},
        // The squares underflow to a zero length: no division may happen.
        {"underflowing", Vec3(1e-30f, 0, 0), Vec3(0, 0, 0)},
        {"NaN length", Vec3(kfNaN, 1, 1), Vec3(0, 0, 0)},
    };
    for (const Case& krCase : vxCases) {
        Vec3 vVec = krCase.vIn;
        Vec3& rvResult = vVec.Normalize();
        // Normalize must return the vector itself and not a copy, so that calls can be chained.
        EXPECT_EQ(&vVec, &rvResult);
        ExpectVec3Near(krCase.vWant, vVec, krCase.pkName);
    }
}

TEST(Vec2Normalize, NormalizesInPlaceWhileGetNormalizedLeavesTheVector)
{
    const Vec2 kvIn(-3, 4);
    const Vec2 vCopy = kvIn.GetNormalized();
    EXPECT_FLOAT_EQ(-0.6f, vCopy.x);
    EXPECT_FLOAT_EQ(0.8f, vCopy.y);
    // The source must still hold -3 after GetNormalized; the in-place form is tried on a separate
    // copy below.
    EXPECT_EQ(-3.0f, kvIn.x);

    Vec2 vVec = kvIn;
    vVec.Normalize();
    EXPECT_FLOAT_EQ(-0.6f, vVec.x);
    EXPECT_FLOAT_EQ(0.8f, vVec.y);

    Vec2 vZero(0, 0);
    EXPECT_EQ(0.0f, vZero.GetNormalized().x);
    EXPECT_EQ(0.0f, vZero.Normalize().y);
}

TEST(Vec3HeadingAngle, MeasuresFromPlusXAndEndsAtMinusPi)
{
    struct Case
    {
        Vec3 vIn;
        float fWant;
    };
    // The z component plays no part. The angle jumps at the negative x axis: exactly on it the
    // result is -pi, while a y just above zero, as in the last case, gives nearly +pi. The vector
    // (0, 0, 9) has no heading and must give 0.
    const Case vxCases[] = {
        {Vec3(1, 0, 5), 0.0f},
        {Vec3(0, 1, 7), kfHalfPi},
        {Vec3(-1, 0, 0), -kfMathPi},
        {Vec3(0, -1, 3), -kfHalfPi},
        {Vec3(0, 0, 9), 0.0f},
        {Vec3(1, 1, 0), kfMathPi / 4},
        {Vec3(-1, 1, 0), 3 * kfMathPi / 4},
        {Vec3(-1, -1, 0), -3 * kfMathPi / 4},
        {Vec3(1e6f, 1e-3f, 0), 0.0f},
        {Vec3(-1e6f, 1e-3f, 0), kfMathPi},
    };
    for (const Case& krCase : vxCases) {
        const float fGot = krCase.vIn.GetHeadingAngle();
        EXPECT_NEAR(krCase.fWant, fGot, kfTol) << krCase.vIn.ToYStr().c_str();
        EXPECT_FALSE(std::isnan(fGot));
    }
}

TEST(Vec3Text, ReadsTheFourFormsAndKeepsWhatAFailedFormRead)
{
    struct Case
    {
        const char* pkText;
        Vec3 vWant;
        bool bWant;
    };
    const Case vxCases[] = {
        {"[1 2 3]", Vec3(1, 2, 3), true},
        {"[1,2,3]", Vec3(1, 2, 3), true},
        {"1 2 3", Vec3(1, 2, 3), true},
        {"1,2,3", Vec3(1, 2, 3), true},
        {"[-1.5e2 0.25 -0]", Vec3(-150, 0.25f, 0), true},
        {"[ 4  5  6 ] trailing", Vec3(4, 5, 6), true},
        // scanf rules: blanks before a literal bracket do not match it.
        {"  [4 5 6]", Vec3(0, 0, 0), false},
        {"abc", Vec3(0, 0, 0), false},
        {"", Vec3(0, 0, 0), false},
        // The first form reads two numbers, no later form gets further.
        {"[1 2", Vec3(1, 2, 0), false},
        // "%g %g %g" reads 7, "%g,%g,%g" then 7 and 8.
        {"7,8", Vec3(7, 8, 0), false},
    };
    for (const Case& krCase : vxCases) {
        // The target starts at 9 so that the zeros expected from failed reads prove that FromYStr
        // overwrites all three components, even when it returns false.
        Vec3 vVec(9, 9, 9);
        EXPECT_EQ(krCase.bWant, vVec.FromYStr(YStr(krCase.pkText))) << krCase.pkText;
        ExpectVec3Near(krCase.vWant, vVec, krCase.pkText);
    }
    Vec3 vFromNull(9, 9, 9);
    EXPECT_FALSE(vFromNull.FromYStr(YStr()));
    ExpectVec3Near(Vec3(0, 0, 0), vFromNull, "null string");
}

TEST(Vec3Text, WritesFourSignificantDigitsAndReadsThemBack)
{
    const Vec3 kvVec(1.5f, -2.0f, 1.0f / 3.0f);
    const YStr ksText = kvVec.ToYStr();
    EXPECT_STREQ("[1.5 -2 0.3333]", ksText.c_str());
    // The round trip is lossy: 0.3333 differs from 1/3 by about 3.3e-5, more than kfTol, so the
    // expected vector holds the shortened number and not the original.
    Vec3 vBack;
    EXPECT_TRUE(vBack.FromYStr(ksText));
    ExpectVec3Near(Vec3(1.5f, -2.0f, 0.3333f), vBack, ksText.c_str());
}

TEST(MathAbsF, DropsTheSign)
{
    EXPECT_EQ(2.5f, MathAbsF(-2.5f));
    EXPECT_EQ(2.5f, MathAbsF(2.5f));
    // Minus zero equals plus zero in a comparison, so only the sign bit shows whether the sign was
    // really dropped.
    EXPECT_FALSE(std::signbit(MathAbsF(-0.0f)));
}

// ---- quaternions ----

TEST(QuatBasics, DefaultIsIdentityAndTheTextHasFourComponents)
{
    const Quat kxQuat;
    EXPECT_STREQ("[0 0 0 1]", kxQuat.ToString().c_str());
    EXPECT_STREQ("[0.5 -0.5 0.25 1]", Quat(0.5f, -0.5f, 0.25f, 1.0f).ToString().c_str());
}

TEST(QuatConstruction, BuildsTheDocumentedRotations)
{
    // This is both the sine and the cosine of pi/4, the half angle of a quarter turn.
    const float kfS = std::sqrt(0.5f);
    Quat xEuler;
    xEuler.FromEuler(kfHalfPi, 0, kfHalfPi);
    Quat xEulerY;
    xEulerY.FromEuler(0, kfHalfPi, 0);
    Quat xAxis;
    // The axis has length 2 on purpose. sin(pi/2) * 2 puts 2 into z, which is not a unit
    // quaternion, so callers must pass a unit axis if they need a pure rotation.
    xAxis.FromAxisAngle(Vec3(0, 0, 2), kfMathPi);
    Quat xRotated = RotX(kfHalfPi);
    // This must equal the FromEuler result above, since both append the z turn on the right of the
    // x turn. The opposite order would give y = +0.5.
    xRotated.RotateZ(kfHalfPi);
    Quat xXYNorth;
    // The direction +y is the neutral one and gives the identity. Passed through VecRotateU, the
    // quaternion for a direction takes +y onto it: for +x that is Rz(pi/2), which the VecRotateU
    // test shows turning +y into +x.
    xXYNorth.FromXYDir(0, 1);
    Quat xXYEast;
    xXYEast.FromXYDir(1, 0);
    Quat xDirNorth;
    xDirNorth.FromDir(Vec3(0, 5, 0));
    Quat xDirEast;
    xDirEast.FromDir(Vec3(1, 0, 0));
    Quat xDirUp;
    xDirUp.FromDir(Vec3(0, 0, 3));
    Quat xDirZero;
    xDirZero.FromDir(Vec3(0, 0, 0));

    struct Case
    {
        const char* pkName;
        Quat xGot;
        Quat xWant;
    };
    const Case vxCases[] = {
        // Rx * Rz, not Rz * Rx: the y component tells the order.
        {"FromEuler x then z", xEuler, Quat(0.5f, -0.5f, 0.5f, 0.5f)},
        {"FromEuler y", xEulerY, Quat(0, kfS, 0, kfS)},
        {"FromAxisAngle keeps the axis length", xAxis, Quat(0, 0, 2, 0)},
        {"RotateZ multiplies on the right", xRotated, Quat(0.5f, -0.5f, 0.5f, 0.5f)},
        {"FromXYDir(0, 1)", xXYNorth, Quat()},
        {"FromXYDir(1, 0)", xXYEast, RotZ(kfHalfPi)},
        {"FromDir +y, any length", xDirNorth, Quat()},
        {"FromDir +x", xDirEast, RotZ(kfHalfPi)},
        {"FromDir +z", xDirUp, RotX(-kfHalfPi)},
        {"FromDir zero vector", xDirZero, Quat()},
    };
    for (const Case& krCase : vxCases) {
        ExpectQuatNear(krCase.xWant, krCase.xGot, krCase.pkName);
    }
}

TEST(QuatFromMat4, RecoversAxisRotationsThroughEveryBranch)
{
    // Small angles take the positive-trace branch; angles near a half turn
    // take the largest-diagonal branch, once for each axis.
    const float kafAngles[] = {0.0f, 0.3f, -1.2f, 0.9f * kfMathPi, kfMathPi};
    // The upper 3x3 trace is 1 + 2 cos(angle): about 1.72 for -1.2, but about -0.90 for 0.9 pi. At
    // a half turn w is close to 0 and either sign would describe the rotation; the comparison
    // accepts only the positive axis component.
    for (int32_t iAxis = 0; iAxis < 3; ++iAxis) {
        for (float fAngle : kafAngles) {
            Vec3 vAxis;
            (&vAxis.x)[iAxis] = 1.0f;
            Quat xWant;
            xWant.FromAxisAngle(vAxis, fAngle);
            // Starting from sevens shows up any component that a branch forgets to write.
            Quat xGot(7, 7, 7, 7);
            xGot.FromMat4(AxisMatrix(iAxis, fAngle));
            ExpectQuatNear(xWant, xGot, "axis " + std::to_string(iAxis) + " angle " + std::to_string(fAngle));
        }
    }
}

TEST(QuatToVec3, GivesBackSingleAxisAngles)
{
    // Each entry turns about one axis only, where the order of the three turns cannot matter. The
    // y angle stays within a quarter turn, the range an arc sine can return, while z goes beyond
    // it with 2.5.
    const Vec3 kavAngles[] = {Vec3(0.4f, 0, 0), Vec3(0, -0.7f, 0), Vec3(0, 0, 2.5f), Vec3(0, 0, 0)};
    for (const Vec3& krvAngles : kavAngles) {
        Quat xQuat;
        xQuat.FromEuler(krvAngles.x, krvAngles.y, krvAngles.z);
        ExpectVec3Near(krvAngles, xQuat.ToVec3(), krvAngles.ToYStr().c_str());
    }
}

TEST(QuatToVec3, QuarterTurnPitchGivesHalfPiNotNaN)
{
    // 2 * 0.70710683^2 rounds to just above 1: an unclamped asin would
    // give NaN for this unit-length pose.
    const Quat kxPitch(0, 0.70710683f, 0, 0.70710683f);
    // This guards the input itself. If the product did not round above 1, the checks below would
    // pass without touching the case they are for.
    ASSERT_GT(2.0f * kxPitch.y * kxPitch.w, 1.0f);
    const Vec3 vAngles = kxPitch.ToVec3();
    EXPECT_FALSE(std::isnan(vAngles.y));
    EXPECT_NEAR(kfHalfPi, vAngles.y, kfTol);
}

TEST(QuatFromDir, TinyAndHugeVectorsKeepTheirDirectionNotNaN)
{
    // z * z underflows to the smallest subnormal: the normalised z came out
    // just above 1.
    const Quat kxUp = RotX(-kfHalfPi);
    Quat xTiny;
    xTiny.FromDir(Vec3(0, 0, 3.7e-23f));
    ExpectQuatNear(kxUp, xTiny, "z = 3.7e-23");
    // Half way up towards +x at any length.
    Quat xWant;
    // The reference comes from FromDir at ordinary length, so this part proves that length has no
    // influence, not that the direction itself is right.
    xWant.FromDir(Vec3(1, 0, 1));
    // At 1e-30 the squares underflow to 0 and at 1e30 they overflow to infinity, while 1e-40 is
    // already subnormal before it is squared.
    for (float fLength : {1e-40f, 1e-30f, 1e30f}) {
        Quat xGot;
        xGot.FromDir(Vec3(fLength, 0, fLength));
        ExpectQuatNear(xWant, xGot, std::to_string(fLength));
    }
    // Tiny z up and down, from the smallest subnormal through the range
    // where z * z is subnormal or 0.
    for (float fZ = 1e-45f; fZ < 1e-18f; fZ = std::max(fZ * 1.01f, std::nextafter(fZ, 1.0f))) {
        // Below 50 times the smallest subnormal, a growth of 1% rounds back to the same value. The
        // nextafter in the loop header forces a step there; without it the loop would never end.
        for (float fSign : {1.0f, -1.0f}) {
            Quat xGot;
            xGot.FromDir(Vec3(0, 0, fSign * fZ));
            const Quat kxWant = RotX(-fSign * kfHalfPi);
            char acLabel[32];
            std::snprintf(acLabel, sizeof(acLabel), "z = %g", fSign * fZ);
            // This stops the test at the first NaN, as the loop runs through thousands of lengths.
            ASSERT_FALSE(std::isnan(xGot.x) || std::isnan(xGot.w)) << acLabel;
            ExpectQuatNear(kxWant, xGot, acLabel);
        }
    }
}

TEST(QuatSlerp, InterpolatesAlongTheShorterArc)
{
    const Quat kxFrom = RotZ(0.2f);
    const Quat kxTo = RotZ(1.4f);
    // The same rotation as kxTo with a negative dot product to kxFrom, -cos(0.6). Slerp has to
    // flip it first, or the blend would go the long way round.
    const Quat kxNegTo(-kxTo.x, -kxTo.y, -kxTo.z, -kxTo.w);
    // Closer than 1 - c <= 0.0001: the plain linear blend.
    const Quat kxNear(0, 0, 0.01f, 0.99995f);

    struct Case
    {
        const char* pkName;
        Quat xFrom;
        Quat xTo;
        float fT;
        Quat xWant;
    };
    // The angles run from 0.2 to 1.4, so a quarter of the way is 0.2 + 0.25 * 1.2 = 0.5. In the
    // last case 1 - w is 0.00005, so w blends to 0.5 + 0.5 * 0.99995 = 0.999975. Scaling that back
    // to unit length would give 0.9999875 and fail, so the linear result is left as it is.
    const Case vxCases[] = {
        {"t = 0 keeps this", kxFrom, kxTo, 0.0f, kxFrom},
        {"t = 1 gives q", kxFrom, kxTo, 1.0f, kxTo},
        {"halfway", kxFrom, kxTo, 0.5f, RotZ(0.8f)},
        {"quarter", kxFrom, kxTo, 0.25f, RotZ(0.5f)},
        {"t = 1 towards -q gives q", kxFrom, kxNegTo, 1.0f, kxTo},
        {"halfway towards -q", kxFrom, kxNegTo, 0.5f, RotZ(0.8f)},
        {"equal quaternions", kxTo, kxTo, 0.3f, kxTo},
        {"near: linear", Quat(), kxNear, 0.5f, Quat(0, 0, 0.005f, 0.999975f)},
    };
    for (const Case& krCase : vxCases) {
        Quat xQuat = krCase.xFrom;
        xQuat.Slerp(krCase.xTo, krCase.fT);
        ExpectQuatNear(krCase.xWant, xQuat, krCase.pkName);
    }
}

TEST(QuatScale, ScalesTheAngleFromTheIdentity)
{
    // An angle of 1.2 radians, whatever the name says. Its w is cos(0.6), about 0.825, far away
    // from the linear branch.
    const Quat kxHalfTurnZ = RotZ(1.2f);
    struct Case
    {
        const char* pkName;
        Quat xQ;
        float fT;
        Quat xWant;
    };
    const Case vxCases[] = {
        {"half the angle", kxHalfTurnZ, 0.5f, RotZ(0.6f)},
        {"twice the angle", kxHalfTurnZ, 2.0f, RotZ(2.4f)},
        // Negative w: the same rotation with all signs flipped first.
        {"negative w", Quat(-kxHalfTurnZ.x, -kxHalfTurnZ.y, -kxHalfTurnZ.z, -kxHalfTurnZ.w), 0.5f, RotZ(0.6f)},
        // 1 - w <= 0.0001: the linear branch, k1 = t, k0 = 1 - t.
        {"linear branch", Quat(0, 0, 0.01f, 0.99995f), 0.25f, Quat(0, 0, 0.0025f, 0.75f + 0.25f * 0.99995f)},
        {"zero factor", kxHalfTurnZ, 0.0f, Quat()},
        // Not of unit length with w >= 1: linear too, where acos has no value.
        {"w above 1", Quat(0, 0, 0.5f, 1.5f), 0.5f, Quat(0, 0, 0.25f, 0.5f + 0.5f * 1.5f)},
    };
    for (const Case& krCase : vxCases) {
        Quat xQuat = krCase.xQ;
        xQuat.Scale(krCase.fT);
        ExpectQuatNear(krCase.xWant, xQuat, krCase.pkName);
    }
}

// The scale's formula in double precision with the C library's functions.
Quat ExactScale(const Quat& p_krxQ, float p_fT)
{
    // Flipping all signs when w is negative keeps the rotation but measures the angle to the
    // identity along the shorter arc.
    const double dSign = p_krxQ.w < 0.0f ? -1.0 : 1.0;
    const double dW = dSign * p_krxQ.w;
    const double dT = p_fT;
    double dK1 = dT;
    double dK0 = 1.0 - dT;
    // The limit has to be the one Scale uses, or the two would take different branches near it.
    // Close to w = 1 the sine of the angle goes to 0 and the quotients below lose their meaning.
    if (1.0 - dW > 0.0001) {
        const double dA = std::acos(std::min(dW, 1.0));
        dK1 = std::sin(dT * dA) / std::sin(dA);
        dK0 = std::sin((1.0 - dT) * dA) / std::sin(dA);
    }
    // The identity has no vector part, so x, y and z take only dK1, while w takes both weights.
    // For w = 0.5 and a factor of 0.5 the angle is pi/3 and both weights are 0.57735, so w becomes
    // 0.57735 * 1.5 = 0.866 = cos(pi/6), half the angle.
    return Quat(static_cast<float>(dSign * p_krxQ.x * dK1), static_cast<float>(dSign * p_krxQ.y * dK1),
                static_cast<float>(dSign * p_krxQ.z * dK1), static_cast<float>(dK0 + dK1 * dW));
}

// The scale's own arc cosine and sine-cosine stay within a few float steps
// of the exact formula (times the factor, which multiplies the angle's own
// error): near the identity (angle 0, just past the linear
// branch), near a half turn (w near 0), with negative w, for quaternions
// that are not of unit length and for factors that wind past a full turn.
TEST(QuatScale, StaysWithinFloatStepsOfTheExactFormula)
{
    const Vec3 kvAxis(0.48f, -0.6f, 0.64f);
    const float kafW[] = {0.9999f, 0.99985f, 0.9998f, 0.999f, 0.99f, 0.9f, 0.7071f, 0.5f, 0.2f, 0.01f, 1e-4f, 0.0f};
    const float kafT[] = {0.3f, 0.5f, 1.0f, 0.001f, 0.999f, -0.7f, 2.0f, 5.5f, 37.0f};
    // The length scales all four components. With 1.3, each w from 0.9 upwards ends above 1 and
    // takes the linear branch, while 0.7071 becomes 0.919 and still goes through the arc cosine.
    const float kafLength[] = {1.0f, 0.5f, 1.3f};
    for (const float fLength : kafLength) {
        for (const float fW : kafW) {
            for (const float fSign : {1.0f, -1.0f}) {
                // kvAxis has length 1, so this vector part and fW together form a unit quaternion
                // before fLength is applied.
                const float fV = std::sqrt(1.0f - fW * fW) * fLength;
                const Quat xQ(fSign * kvAxis.x * fV, fSign * kvAxis.y * fV, fSign * kvAxis.z * fV,
                              fSign * fW * fLength);
                for (const float fT : kafT) {
                    const Quat xWant = ExactScale(xQ, fT);
                    Quat xGot = xQ;
                    xGot.Scale(fT);
                    const std::string sLabel = "w " + std::to_string(fSign * fW) + " length " +
                                               std::to_string(fLength) + " t " + std::to_string(fT);
                    const float afWant[4] = {xWant.x, xWant.y, xWant.z, xWant.w};
                    const float afGot[4] = {xGot.x, xGot.y, xGot.z, xGot.w};
                    for (int32_t i = 0; i < 4; ++i) {
                        // The angle's own error grows with the factor.
                        const float fBound =
                            4e-7f * std::max(1.0f, std::fabs(fT)) * std::max(1.0f, std::fabs(afWant[i]));
                        // For factors up to 1 and components up to 1 the bound is 4e-7, about
                        // three float steps at 1. A factor of 37 widens it to 1.48e-5, and
                        // components larger than 1 widen it in proportion.
                        EXPECT_NEAR(afWant[i], afGot[i], fBound) << sLabel << " component " << i;
                    }
                }
            }
        }
    }
    // Past a million radians the C library reduces the angle: still a unit
    // quaternion.
    Quat xFar(0.6f, 0.0f, 0.0f, 0.8f);
    // acos(0.8) is about 0.64, so the scaled angle is about 1.6 million radians. Floats of that
    // size are 0.125 apart, so the check covers only the length and not the components.
    xFar.Scale(2.5e6f);
    EXPECT_NEAR(1.0f, xFar.x * xFar.x + xFar.y * xFar.y + xFar.z * xFar.z + xFar.w * xFar.w, 1e-5f);
}

TEST(QuatVecRotateU, RotatesByTheConjugate)
{
    struct Case
    {
        const char* pkName;
        Quat xQuat;
        Vec3 vIn;
        Vec3 vWant;
    };
    // The first case shows the direction: a column vector (1, 0, 0) multiplied by AxisMatrix(2,
    // pi/2) goes to +y, but VecRotateU takes it to -y. Code that mixes the two must conjugate one
    // of them.
    const Case vxCases[] = {
        {"Rz(pi/2) on +x", RotZ(kfHalfPi), Vec3(1, 0, 0), Vec3(0, -1, 0)},
        {"Rz(pi/2) on +y", RotZ(kfHalfPi), Vec3(0, 1, 0), Vec3(1, 0, 0)},
        {"Rx(pi/2) on +y", RotX(kfHalfPi), Vec3(0, 1, 0), Vec3(0, 0, -1)},
        {"identity", Quat(), Vec3(1, 2, 3), Vec3(1, 2, 3)},
        {"Rz(pi) keeps z", RotZ(kfMathPi), Vec3(1, 2, 3), Vec3(-1, -2, 3)},
    };
    for (const Case& krCase : vxCases) {
        Vec3 vVec = krCase.vIn;
        krCase.xQuat.VecRotateU(vVec);
        ExpectVec3Near(krCase.vWant, vVec, krCase.pkName);
    }
}

// ---- matrices ----

TEST(Mat4Invert, InvertsRegularMatrices)
{
    Mat4 xGeneral = Product(AxisMatrix(0, 0.7f), AxisMatrix(2, -1.1f));
    // The translation goes into the last column, which fits column vectors.
    xGeneral.At(0, 3) = 5.0f;
    xGeneral.At(1, 3) = -2.0f;
    // This element is about -0.57 before the scaling, so the upper block is no longer a rotation
    // and merely transposing it would not pass as an inverse.
    xGeneral.At(2, 0) *= 3.0f;
    struct Case
    {
        const char* pkName;
        Mat4 xIn;
    };
    const Case vxCases[] = {
        {"identity", Identity()},
        {"scale", Diagonal(2, 4, 8, 1)},
        {"small but regular (det 1e-6)", Diagonal(0.01f, 0.01f, 0.01f, 1)},
        {"rotation, translation, shear", xGeneral},
    };
    for (const Case& krCase : vxCases) {
        Mat4 xInverse;
        ASSERT_TRUE(krCase.xIn.Invert(xInverse)) << krCase.pkName;
        ExpectMatNear(Identity(), Product(krCase.xIn, xInverse), 1e-4f, krCase.pkName);
    }
    Mat4 xScale;
    ASSERT_TRUE(Diagonal(2, 4, 8, 1).Invert(xScale));
    // All factors are powers of two, so their reciprocals are exact and no tolerance is needed.
    ExpectMatNear(Diagonal(0.5f, 0.25f, 0.125f, 1), xScale, 0.0f, "scale inverse");
}

TEST(Mat4Invert, NearSingularGivesIdentityAndFalse)
{
    Mat4 xRankThree = Identity();
    xRankThree.At(3, 3) = 0.0f;
    Mat4 xEqualRows = xRankThree;
    // Row 3 now equals row 0, (1, 0, 0, 0), which makes the determinant 0 although no row is
    // empty.
    xEqualRows.At(3, 0) = 1.0f;
    xEqualRows.At(3, 3) = 0.0f;
    struct Case
    {
        const char* pkName;
        Mat4 xIn;
    };
    // Together with the regular matrix of determinant 1e-6 above, the first case pins the cutoff:
    // 1e-6 must still invert and 1e-9 must not.
    const Case vxCases[] = {
        {"det 1e-9", Diagonal(1e-3f, 1e-3f, 1e-3f, 1)},
        {"zero", Mat4()},
        {"rank three", xRankThree},
        {"two equal rows", xEqualRows},
    };
    for (const Case& krCase : vxCases) {
        // The target holds other values first, so a failed Invert has to write the identity and
        // may not just return early.
        Mat4 xResult = Diagonal(7, 7, 7, 7);
        xResult.m[1] = 3.0f;
        EXPECT_FALSE(krCase.xIn.Invert(xResult)) << krCase.pkName;
        ExpectMatNear(Identity(), xResult, 0.0f, krCase.pkName);

        // In place, a failure replaces the input by the identity too. A caller that needs the old
        // matrix after a false result must keep a copy.
        Mat4 xInPlace = krCase.xIn;
        EXPECT_FALSE(Mat4InvertInPlace(xInPlace)) << krCase.pkName;
        ExpectMatNear(Identity(), xInPlace, 0.0f, krCase.pkName);
    }
}

TEST(Mat4Invert, InvertsIntoItself)
{
    const Mat4 kxIn = Product(AxisMatrix(1, 0.4f), Diagonal(2, 3, 4, 1));
    Mat4 xWant;
    ASSERT_TRUE(kxIn.Invert(xWant));

    // Source and target are one object, so the inverse may not be written while input elements are
    // still to be read. The tolerance of 0 asks for the same result as with separate objects.
    Mat4 xSelf = kxIn;
    EXPECT_TRUE(xSelf.Invert(xSelf));
    ExpectMatNear(xWant, xSelf, 0.0f, "Invert(self)");

    Mat4 xInPlace = kxIn;
    EXPECT_TRUE(Mat4InvertInPlace(xInPlace));
    ExpectMatNear(xWant, xInPlace, 0.0f, "Mat4InvertInPlace");
}

// ---- rectangles ----

TEST(YRctHit, IncludesLeftTopAndExcludesRightBottom)
{
    // The rectangle is half open: x runs from 10 to 29 and y from 20 to 39. Of two rectangles that
    // share an edge, only one contains a point on it.
    const YRct kxRect(10, 20, 30, 40);
    struct Case
    {
        YPnt xPnt;
        bool bWant;
    };
    const Case vxCases[] = {
        {YPnt(10, 20), true}, {YPnt(29, 39), true},  {YPnt(30, 25), false}, {YPnt(15, 40), false},
        {YPnt(9, 25), false}, {YPnt(15, 19), false}, {YPnt(20, 30), true},
    };
    for (const Case& krCase : vxCases) {
        EXPECT_EQ(krCase.bWant, kxRect.Hit(krCase.xPnt)) << krCase.xPnt.x << "," << krCase.xPnt.y;
    }
    // With left equal to right there is no x that fits, so even a point on that edge misses.
    EXPECT_FALSE(YRct(5, 5, 5, 9).Hit(YPnt(5, 6)));
}

TEST(YRctIsEmpty, NeedsPositiveWidthAndHeight)
{
    struct Case
    {
        YRct xRect;
        bool bWant;
    };
    // The test must compare the edges and not subtract them. INT_MAX - INT_MIN wraps to -1 in 32
    // bits, which would make the largest rectangle look empty, and the reversed one wraps to 1 and
    // would look filled.
    const Case vxCases[] = {
        {YRct(0, 0, 1, 1), false},
        {YRct(0, 0, 0, 5), true},
        {YRct(0, 0, 5, 0), true},
        {YRct(5, 5, 2, 9), true},
        {YRct(), true},
        // Edges so far apart that their difference overflows 32 bits.
        {YRct(INT_MIN, INT_MIN, INT_MAX, INT_MAX), false},
        {YRct(INT_MAX, 0, INT_MIN, 5), true},
    };
    for (const Case& krCase : vxCases) {
        const YRct& krR = krCase.xRect;
        EXPECT_EQ(krCase.bWant, krR.IsEmpty()) << krR.left << " " << krR.top << " " << krR.right << " " << krR.bottom;
    }
}

TEST(YRctIntersect, GivesTheOverlapOrZeros)
{
    const YRct kxBase(0, 0, 10, 10);
    struct Case
    {
        const char* pkName;
        YRct xOther;
        YRct xWant;
    };
    // The overlap takes the larger left and top and the smaller right and bottom: (5, -5, 15, 5)
    // gives (5, 0, 10, 5). Rectangles that merely touch share no point, and the result is then all
    // zeros rather than a thin rectangle such as (10, 0, 10, 10).
    const Case vxCases[] = {
        {"overlap", YRct(5, -5, 15, 5), YRct(5, 0, 10, 5)},    {"inside", YRct(2, 3, 4, 5), YRct(2, 3, 4, 5)},
        {"around", YRct(-1, -1, 11, 11), YRct(0, 0, 10, 10)},  {"touching right edge", YRct(10, 0, 20, 10), YRct()},
        {"touching bottom edge", YRct(0, 10, 10, 20), YRct()}, {"apart", YRct(20, 20, 30, 30), YRct()},
    };
    for (const Case& krCase : vxCases) {
        // The old contents must disappear even when nothing overlaps.
        YRct xResult(1, 2, 3, 4);
        EXPECT_EQ(&xResult, &kxBase.Intersect(xResult, krCase.xOther)) << krCase.pkName;
        EXPECT_EQ(krCase.xWant, xResult) << krCase.pkName;
    }
    // The result may be the same object as the left operand, so no edge may be overwritten before
    // it has been used.
    YRct xSelf(0, 0, 10, 10);
    xSelf.Intersect(xSelf, YRct(5, 5, 20, 20));
    EXPECT_EQ(YRct(5, 5, 10, 10), xSelf);
}

// ---- colours ----

TEST(YColorChannels, AreClampedAndStoredBlueGreenRedAlpha)
{
    struct Case
    {
        int32_t aiIn[4];  // red, green, blue, alpha
        uint32_t iWant;
    };
    // The word holds alpha in the top byte, then red, green and blue. In the first case 300 is
    // held at FF, -5 at 00 and 128 stays 80, which gives FF FF 00 80.
    const Case vxCases[] = {
        {{300, -5, 128, 255}, 0xFFFF0080u},
        {{1, 2, 3, 4}, 0x04010203u},
        {{INT_MIN, INT_MAX, 256, -1}, 0x0000FFFFu},
        {{255, 255, 255, 0}, 0x00FFFFFFu},
    };
    for (const Case& krCase : vxCases) {
        const YColor kxColor(krCase.aiIn[0], krCase.aiIn[1], krCase.aiIn[2], krCase.aiIn[3]);
        EXPECT_EQ(krCase.iWant, kxColor.GetARGB()) << std::hex << krCase.iWant;
    }
    const YColor kxColor(300, -5, 128, 255);
    uint8_t aiBytes[4];
    // Blue lies at the lowest address, which is how a little-endian machine stores the ARGB word.
    std::memcpy(aiBytes, &kxColor, sizeof(aiBytes));
    EXPECT_EQ(128, aiBytes[0]);
    EXPECT_EQ(0, aiBytes[1]);
    EXPECT_EQ(255, aiBytes[2]);
    EXPECT_EQ(255, aiBytes[3]);
    EXPECT_EQ(255, kxColor.GetRed());
    EXPECT_EQ(0, kxColor.GetGreen());
    EXPECT_EQ(128, kxColor.GetBlue());
    EXPECT_EQ(255, kxColor.GetAlpha());
}

TEST(YColorBlend, WeighsThisAgainstTheOther)
{
    const YColor kxThis(200, 100, 0, 255);
    const YColor kxOther(0, 100, 255, 55);
    struct Case
    {
        int32_t iWeight;
        uint32_t iWant;
    };
    // Each channel is (this * w + other * (256 - w)) >> 8, then clamped. Weight 512 gives red 200
    // * 2 - 0 = 400, held at 255, and blue 0 - 255, held at 0; green is 100 on both sides and
    // stays 100 at any weight.
    const Case vxCases[] = {
        {256, kxThis.GetARGB()},
        {0, kxOther.GetARGB()},
        // (200*128)>>8 = 100, 100, (255*128)>>8 = 127, (255*128 + 55*128)>>8 = 155.
        {128, 0x9B64647Fu},
        // Weights outside 0..256 extrapolate and clamp; huge ones must not overflow.
        {512, YColor(255, 100, 0, 255).GetARGB()},
        {-256, YColor(0, 100, 255, 0).GetARGB()},
        {INT_MAX, YColor(255, 100, 0, 255).GetARGB()},
        {INT_MIN, YColor(0, 100, 255, 0).GetARGB()},
    };
    for (const Case& krCase : vxCases) {
        YColor xResult;
        EXPECT_EQ(&xResult, &kxThis.Blend(xResult, kxOther, krCase.iWeight));
        EXPECT_EQ(krCase.iWant, xResult.GetARGB()) << "weight " << krCase.iWeight;
    }
    // Blending into the left operand must give the same colour as the separate target did for
    // weight 128.
    YColor xSelf = kxThis;
    xSelf.Blend(xSelf, kxOther, 128);
    EXPECT_EQ(0x9B64647Fu, xSelf.GetARGB());
}

// ---- direction table ----

TEST(YDirTable, HoldsTheDocumentedEntriesBeforeMain)
{
    // No set-up call comes first: the table has to be ready when GetEntries is called.
    const Vec3* pkvTable = YDirTable::GetEntries();
    const float kfE = kfMathPi / 28;
    struct Case
    {
        int32_t iIndex;
        Vec3 vWant;
    };
    // Each octant has a block of 32 entries: 28 ring directions, then 4 slots for others. Index 94
    // is 2 * 32 + 30, one of those slots, while 7 * 32 + 27 = 251 is the last ring entry of octant
    // 7. Entries 254 and 255 are no unit directions.
    const Case vxCases[] = {
        {0, Vec3(std::cos(kfE) * std::cos(kfE), std::cos(kfE) * std::sin(kfE), std::sin(kfE))},
        // Top of ring 6 in octant 7: elevation 13 pi / 28, azimuth pi / 4, all signs negative.
        {7 * 32 + 27,
         Vec3(-std::cos(13 * kfE) * std::sqrt(0.5f), -std::cos(13 * kfE) * std::sqrt(0.5f), -std::sin(13 * kfE))},
        {28, Vec3(std::cos(kfMathPi / 6), std::sin(kfMathPi / 6), 0)},
        {94, Vec3(0, 1, 0)},
        {127, Vec3(0, -1, 0)},
        {158, Vec3(1, 0, 0)},
        {189, Vec3(0, 0, 1)},
        {220, Vec3(-1, 0, 0)},
        {223, Vec3(0, 0, -1)},
        {253, Vec3(std::cos(11 * kfMathPi / 6), 0, std::sin(11 * kfMathPi / 6))},
        {254, Vec3(0, 0, 0)},
        {255, Vec3(-1, -1, -1)},
    };
    for (const Case& krCase : vxCases) {
        ExpectVec3Near(krCase.vWant, pkvTable[krCase.iIndex], "entry " + std::to_string(krCase.iIndex));
    }
    EXPECT_LT(pkvTable[32].x, 0.0f);
}

TEST(YDirTable, OctantsMirrorTheFirstAndEveryDirectionIsUnit)
{
    // The order is not a binary count: octants 1 to 3 flip one axis, 4 to 6 flip two and 7 flips
    // all three. Changing it would move directions to other indices.
    const float kafSign[8][3] = {
        {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1},
    };
    const Vec3* pkvTable = YDirTable::GetEntries();
    for (int32_t n = 0; n < 28; ++n) {
        const Vec3& krvBase = pkvTable[n];
        // Strictly positive components keep the mirrored directions apart; a zero would make two
        // octants hold the same one.
        ASSERT_GT(krvBase.x, 0.0f) << n;
        ASSERT_GT(krvBase.y, 0.0f) << n;
        ASSERT_GT(krvBase.z, 0.0f) << n;
        for (int32_t iOctant = 1; iOctant < 8; ++iOctant) {
            const Vec3 vWant(krvBase.x * kafSign[iOctant][0], krvBase.y * kafSign[iOctant][1],
                             krvBase.z * kafSign[iOctant][2]);
            ExpectVec3Near(vWant, pkvTable[iOctant * 32 + n], "octant " + std::to_string(iOctant));
        }
    }
    // The loop ends before 254 because the last two entries are the zero vector and (-1, -1, -1).
    for (int32_t i = 0; i < 254; ++i) {
        const Vec3& krv = pkvTable[i];
        EXPECT_NEAR(1.0f, std::sqrt(krv.x * krv.x + krv.y * krv.y + krv.z * krv.z), kfTol) << i;
    }
}

TEST(YDirTable, RingsClimbFromTheHorizonToThePole)
{
    // Ring r holds 7 - r entries at elevation (2r + 1) pi / 28.
    const Vec3* pkvTable = YDirTable::GetEntries();
    // This index runs on across the rings without a gap: ring 0 covers 0 to 6, ring 1 covers 7 to
    // 12, and the sum 7 + 6 + ... + 1 must end at 28.
    int32_t n = 0;
    for (int32_t iRing = 0; iRing < 7; ++iRing) {
        for (int32_t iM = 0; iM < 7 - iRing; ++iM, ++n) {
            EXPECT_NEAR(std::sin((2 * iRing + 1) * kfMathPi / 28), pkvTable[n].z, kfTol) << n;
            // The entries sit in the middle of equal slices of the quarter turn. Ring 1 has six
            // slices of 15 degrees, so its first azimuth is 1/12 of 90, or 7.5 degrees.
            const float fAzimuth = (2 * iM + 1) / (2.0f * (7 - iRing)) * kfHalfPi;
            EXPECT_NEAR(fAzimuth, std::atan2(pkvTable[n].y, pkvTable[n].x), kfTol) << n;
        }
    }
    EXPECT_EQ(28, n);
}

}  // namespace

TEST(SaturateTest, SixtyFourBitValuesAreHeldAtTheInt32Limits)
{
    // Each limit is tried exactly and one step beyond. The step is computed in 64 bits, as adding
    // 1 to INT32_MAX in 32 bits would overflow before the call.
    const struct
    {
        int64_t m_iIn;
        int32_t m_iOut;
    } akCases[] = {{0, 0},
                   {-7, -7},
                   {INT32_MAX, INT32_MAX},
                   {int64_t{INT32_MAX} + 1, INT32_MAX},
                   {INT32_MIN, INT32_MIN},
                   {int64_t{INT32_MIN} - 1, INT32_MIN},
                   {INT64_MAX, INT32_MAX},
                   {INT64_MIN, INT32_MIN}};
    for (const auto& rkCase : akCases) {
        EXPECT_EQ(YSaturateInt32(rkCase.m_iIn), rkCase.m_iOut) << rkCase.m_iIn;
    }
}
