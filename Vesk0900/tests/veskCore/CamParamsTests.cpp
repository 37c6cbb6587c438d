/*
 * Pins down how CCameraParams holds a camera and hands it on as text, as an indexed parameter
 * list, as matrices, as copies and as a binary archive record. The round trips start from
 * MakeOddCamera, whose values stand apart from the defaults, so a field lost on the way shows up
 * when the records are compared. The matrix test sends points through the results of GetMatrices
 * with Transform and checks where they land. Each test builds its own cameras, so the tests can
 * run in any order.
 */
#include "veskCore/veskCamParams.h"

#include "testing/tlByteStream.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Vesk;

namespace {

// Order of the text record: tag, eye, look-at, up, then field of view with aspect, then near with
// far. Export must match it to the character, including the semicolon before each line break.
const char kcDefaultText[] = "CAM;\n"
                             "0.000000;0.000000;0.000000;\n"
                             "1.000000;0.000000;0.000000;\n"
                             "0.000000;0.000000;1.000000;\n"
                             "0.785398;1.300000;\n"
                             "1.000000;1000.000000;\n";

// Every field except up.x differs from its default, so a field that is skipped in a copy or import
// makes the comparison fail. The values are sums of few powers of two, which lets the tests
// compare with == after a trip through text.
CCameraParams MakeOddCamera()
{
    CCameraParams xCam;
    xCam.SetLookAt(Vec3(10.5f, -20.25f, 300.0f), Vec3(11.0f, -19.0f, 290.0f), Vec3(0.0f, 1.0f, 0.0f));
    xCam.m_fFov = 0.5f;
    xCam.m_fAspect = 1.75f;
    xCam.m_fZNear = 2.5f;
    xCam.m_fZFar = 4096.0f;
    return xCam;
}

// The tolerance is absolute. Near 300 neighbouring floats are about 3e-5 apart, so for components
// of that size this amounts to an exact match, while 0.707107 still matches a computed 0.70710678.
void ExpectVec(const Vec3& p_krvActual, float p_fX, float p_fY, float p_fZ)
{
    EXPECT_NEAR(p_krvActual.x, p_fX, 1e-6f);
    EXPECT_NEAR(p_krvActual.y, p_fY, 1e-6f);
    EXPECT_NEAR(p_krvActual.z, p_fZ, 1e-6f);
}

// Row vector times matrix, as the device applies its transforms.
Vec4 Transform(const Vec4& p_krvPoint, const Mat4& p_krxMatrix)
{
    const float vfIn[4] = {p_krvPoint.x, p_krvPoint.y, p_krvPoint.z, p_krvPoint.w};
    float vfOut[4] = {};
    for (int32_t iCol = 0; iCol < 4; ++iCol) {
        for (int32_t iRow = 0; iRow < 4; ++iRow) {
            // Each output is the dot product of the input row with one matrix column. Translation
            // therefore sits in row 3 and counts in full only for w = 1. Nothing is divided by w
            // here; callers that test a projection do that themselves.
            vfOut[iCol] += vfIn[iRow] * p_krxMatrix.At(iRow, iCol);
        }
    }
    return Vec4(vfOut[0], vfOut[1], vfOut[2], vfOut[3]);
}

}  // namespace

TEST(CamParamsText, DefaultCameraExportsTheKnownTextAndReadsItBack)
{
    const CCameraParams xDefault;
    EXPECT_STREQ(xDefault.ExportText().c_str(), kcDefaultText);
    EXPECT_FLOAT_EQ(xDefault.m_fFov, static_cast<float>(3.14159265358979 / 4.0));

    // Six decimals hold every default exactly but the field of view, which
    // comes back as the float nearest 0.785398.
    CCameraParams xRead = MakeOddCamera();
    // Importing over the odd camera, not over a default one, proves that the values checked below
    // came from the text.
    ASSERT_TRUE(xRead.ImportText(kcDefaultText));
    for (int32_t i = 0; i < xDefault.GetCount(); ++i) {
        EXPECT_NEAR(xRead.GetValue(i), xDefault.GetValue(i), 1e-6) << i;
    }
    EXPECT_STREQ(xRead.ExportText().c_str(), kcDefaultText);
}

TEST(CamParamsText, OtherValuesSurviveExportAndImport)
{
    // Values with few binary digits survive the six decimals exactly.
    const CCameraParams xOdd = MakeOddCamera();
    CCameraParams xRead;
    ASSERT_TRUE(xRead.ImportText(xOdd.ExportText()));
    EXPECT_TRUE(xRead == xOdd);
}

TEST(CamParamsText, ImportReadsOneLineIgnoresTheTailAndZeroesNonNumbers)
{
    CCameraParams xCam;
    // Line breaks are optional: the semicolons alone separate the numbers.
    ASSERT_TRUE(xCam.ImportText("CAM;0;0;0;1;0;0;0;0;1;0.78;1.3;1;1000;"));
    EXPECT_FLOAT_EQ(xCam.m_fFov, 0.78f);
    EXPECT_FLOAT_EQ(xCam.m_fZFar, 1000.0f);

    // The first thirteen fields are used: 5, abc and 7 become the eye, with abc read as 0, and 17
    // is the thirteenth and becomes the far plane. 18, 19 and the tail are left over.
    ASSERT_TRUE(xCam.ImportText("CAM; 5;abc;7;8;9;10;11;12;13;14;15;16;17;18;19;tail 99"));
    ExpectVec(xCam.m_vEye, 5.0f, 0.0f, 7.0f);
    EXPECT_FLOAT_EQ(xCam.m_fZFar, 17.0f);
}

TEST(CamParamsText, ImportRefusesWrongTagOrTooFewNumbersAndKeepsTheRecord)
{
    // In order: a tag in lower case, empty text, a bare tag, a blank before the tag, a thirteenth
    // number without its closing semicolon, too few numbers, and a null pointer.
    const char* const kpkBad[] = {
        "cam;\n0;0;0;\n1;0;0;\n0;0;1;\n0.78;1.3;\n1;1000;\n",
        "",
        "CAM",
        " CAM;0;0;0;1;0;0;0;0;1;0.78;1.3;1;1000;",
        "CAM;0;0;0;1;0;0;0;0;1;0.78;1.3;1;1000",
        "CAM;1;2;3;",
        nullptr,
    };
    for (const char* pkText : kpkBad) {
        CCameraParams xCam = MakeOddCamera();
        EXPECT_FALSE(xCam.ImportText(pkText)) << (pkText != nullptr ? pkText : "(null)");
        EXPECT_TRUE(xCam == MakeOddCamera());
    }
}

TEST(CamParamsSet, ParametersAreNamedRangedAndBoundedByIndex)
{
    const char* const kpkNames[] = {"eye_x", "eye_y", "eye_z", "lookat_x", "lookat_y", "lookat_z", "up_x",
                                    "up_y",  "up_z",  "fov",   "aspect",   "z_near",   "z_far"};
    const float kfLowest = std::numeric_limits<float>::lowest();
    const float kfHighest = std::numeric_limits<float>::max();
    CCameraParams xCam;
    // An assertion, because the loop below relies on thirteen entries in the name table.
    ASSERT_EQ(xCam.GetCount(), 13);
    EXPECT_STREQ(xCam.GetName().c_str(), "camera");
    for (int32_t i = 0; i < 13; ++i) {
        EXPECT_STREQ(xCam.GetParamName(i).c_str(), kpkNames[i]);
        EXPECT_EQ(xCam.GetParamType(i), 3);
        // Index 9 is set to 109 although its maximum is about 6.28, and reads back as 109: the
        // ranges are information for the caller and SetValue does not clamp to them. Whole numbers
        // this small are exact in a float, so EXPECT_EQ is enough.
        xCam.SetValue(i, 100.0 + i);
        EXPECT_EQ(xCam.GetValue(i), 100.0 + i);
        EXPECT_EQ(xCam.GetMin(i), i <= 9 ? static_cast<double>(kfLowest) : 0.0) << i;
    }
    // The loop reads back through the same index it wrote, so these two lines tie indices to
    // fields: 8 is up.z and 12 is the far plane.
    EXPECT_EQ(xCam.m_vUp.z, 108.0f);
    EXPECT_EQ(xCam.m_fZFar, 112.0f);
    // Two pi rounded to float and widened to double, hence the digits that differ from the true
    // value.
    EXPECT_EQ(xCam.GetMax(9), 6.2831854820251465);
    EXPECT_EQ(xCam.GetMax(10), 1000.0);
    EXPECT_EQ(xCam.GetMax(0), static_cast<double>(kfHighest));
    EXPECT_EQ(xCam.GetMax(12), static_cast<double>(kfHighest));

    const CCameraParams xBefore = xCam;
    // One past the end, below zero and far out: reads give 0 or an empty name, and writes must
    // leave the record alone.
    for (int32_t iBad : {13, -1, 1000}) {
        EXPECT_EQ(xCam.GetValue(iBad), 0.0);
        EXPECT_STREQ(xCam.GetParamName(iBad).c_str(), "");
        xCam.SetValue(iBad, 5.0);
    }
    EXPECT_TRUE(xCam == xBefore);
}

TEST(CamParamsMath, FixUpVectorMakesUpPerpendicularToTheView)
{
    struct Case
    {
        Vec3 m_vUp;
        Vec3 m_vExpected;
    };
    // The view runs along +x, so the x part of up is removed and the rest normalized: (1, 1, 1)
    // becomes (0, 1, 1) and then (0, 0.7071, 0.7071). An up vector parallel to the view leaves
    // nothing, and the result is zero rather than a division by zero.
    const Case kxCases[] = {
        {Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, 1.0f)},
        {Vec3(1.0f, 1.0f, 1.0f), Vec3(0.0f, 0.707107f, 0.707107f)},
        {Vec3(3.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& krCase : kxCases) {
        CCameraParams xCam;
        xCam.SetLookAt(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), krCase.m_vUp);
        xCam.FixUpVector();
        ExpectVec(xCam.m_vUp, krCase.m_vExpected.x, krCase.m_vExpected.y, krCase.m_vExpected.z);
    }
}

TEST(CamParamsMath, MatricesPutTheEyeAtTheOriginAndThePlanesAtDepthZeroAndOne)
{
    CCameraParams xCam;
    xCam.Set(Vec3(10.0f, 20.0f, 5.0f), Vec3(10.0f, 30.0f, 5.0f));
    EXPECT_EQ(xCam.m_vUp.z, 1.0f);
    Mat4 xView;
    Mat4 xProj;
    xCam.GetMatrices(xView, xProj);

    // With w = 1 the view's translation applies, so the eye itself must come out at the origin.
    const Vec4 vEye = Transform(Vec4(10.0f, 20.0f, 5.0f, 1.0f), xView);
    EXPECT_NEAR(vEye.x, 0.0f, 1e-5f);
    EXPECT_NEAR(vEye.y, 0.0f, 1e-5f);
    EXPECT_NEAR(vEye.z, 0.0f, 1e-5f);
    const Vec4 vAhead = Transform(Vec4(10.0f, 30.0f, 5.0f, 1.0f), xView);
    EXPECT_NEAR(vAhead.z, 10.0f, 1e-5f);
    // Left-handed: the view's x axis is up x direction, here world -x.
    const Vec4 vRight = Transform(Vec4(9.0f, 20.0f, 5.0f, 1.0f), xView);
    EXPECT_NEAR(vRight.x, 1.0f, 1e-5f);
    const Vec4 vUp = Transform(Vec4(10.0f, 20.0f, 6.0f, 1.0f), xView);
    EXPECT_NEAR(vUp.y, 1.0f, 1e-5f);

    const Vec4 vNear = Transform(Vec4(0.0f, 0.0f, 1.0f, 1.0f), xProj);
    const Vec4 vFar = Transform(Vec4(0.0f, 0.0f, 1000.0f, 1.0f), xProj);
    // The projection leaves depth undivided, so z has to be divided by w before it can be compared
    // with 0 and 1.
    EXPECT_NEAR(vNear.z / vNear.w, 0.0f, 1e-5f);
    EXPECT_NEAR(vFar.z / vFar.w, 1.0f, 1e-5f);
    // A point on the top edge of the field of view lands at y = 1.
    const float fTop = std::tan(xCam.m_fFov * 0.5f) * 50.0f;
    const Vec4 vTop = Transform(Vec4(0.0f, fTop, 50.0f, 1.0f), xProj);
    EXPECT_NEAR(vTop.y / vTop.w, 1.0f, 1e-5f);
    // The field of view is vertical and the aspect widens it: at depth 50 the top edge is about
    // 20.7 up and the side edge 1.3 times that, about 26.9.
    const Vec4 vSide = Transform(Vec4(fTop * 1.3f, 0.0f, 50.0f, 1.0f), xProj);
    EXPECT_NEAR(vSide.x / vSide.w, 1.0f, 1e-5f);
}

TEST(CamParamsCopy, CopyToKeepsTheTargetsProjectionWhileCopiesTakeEverything)
{
    const CCameraParams xOdd = MakeOddCamera();
    CCameraParams xTarget;
    // CopyTo passes on eye, look-at, up and field of view. Aspect and both planes stay as the
    // target had them, here the defaults 1.3, 1 and 1000.
    xOdd.CopyTo(xTarget);
    EXPECT_EQ(xTarget.m_fFov, 0.5f);
    ExpectVec(xTarget.m_vEye, 10.5f, -20.25f, 300.0f);
    ExpectVec(xTarget.m_vUp, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(xTarget.m_fAspect, 1.3f);
    EXPECT_EQ(xTarget.m_fZNear, 1.0f);
    EXPECT_EQ(xTarget.m_fZFar, 1000.0f);

    CCameraParams xFields;
    xFields.CopyFields(xOdd);
    EXPECT_TRUE(xFields == xOdd);
    const CCameraParams xCopy(xOdd);
    EXPECT_TRUE(xCopy == xOdd);
}

TEST(CamParamsArchive, RecordIsThirteenLittleEndianFloatsAndReadsBack)
{
    tltest::ByteStream xStream;
    CCameraParams xOdd = MakeOddCamera();
    YArc xOut;
    ASSERT_TRUE(xOut.OpenWrite(&xStream));
    EXPECT_TRUE(xOdd.Serialize(xOut));
    xOut.Close();
    // Thirteen floats of four bytes, with no header or padding.
    ASSERT_EQ(xStream.m_viBytes.size(), 52u);
    const uint8_t kiEyeX[4] = {0x00, 0x00, 0x28, 0x41};  // 10.5f
    EXPECT_EQ(std::memcmp(xStream.m_viBytes.data(), kiEyeX, 4), 0);

    CCameraParams xRead;
    YArc xIn;
    ASSERT_TRUE(xIn.OpenRead(&xStream));
    DoYArc(xIn, xRead);
    EXPECT_TRUE(xIn.IsOpen());
    EXPECT_TRUE(xRead == xOdd);
}

TEST(CamParamsArchive, ShortRecordLeavesTheCameraUnchangedAndClosesTheArchive)
{
    tltest::ByteStream xStream;
    CCameraParams xOdd = MakeOddCamera();
    YArc xOut;
    ASSERT_TRUE(xOut.OpenWrite(&xStream));
    xOdd.Serialize(xOut);
    // One byte short, so twelve floats are complete and just the last is cut. The camera must
    // still equal a fresh one afterwards, which means no value may reach it before the whole
    // record has been read.
    xStream.m_viBytes.resize(51);

    CCameraParams xRead;
    YArc xIn;
    ASSERT_TRUE(xIn.OpenRead(&xStream));
    EXPECT_FALSE(xRead.Serialize(xIn));
    EXPECT_FALSE(xIn.IsOpen());
    EXPECT_TRUE(xRead == CCameraParams());
}
