// Camera key paths: names and kind changes, finding and evaluating keys by
// hand-computed values, quaternion blends and the stored form.
#include "clnWorld/clnCameraPath.h"
#include "clnWorld/clnQuatOps.h"
#include "testing/tlByteStream.h"
#include "veskCore/veskGeometry.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using cln::CCameraPath;

namespace {

float PathQuatLength(const Quat& p_krQ)
{
    return std::sqrt(cln::QuatDot(p_krQ, p_krQ));
}

// |dot| near 1: the same rotation.
bool PathSameRotation(const Quat& p_krA, const Quat& p_krB)
{
    return std::fabs(std::fabs(cln::QuatDot(p_krA, p_krB)) - 1.0f) < 1e-4f;
}

std::vector<uint8_t> PathWrite(CCameraPath& p_rxPath, int32_t p_iVersion)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    xArc.SetVersion(p_iVersion);
    EXPECT_TRUE(p_rxPath.DoYArc(xArc));
    xArc.Close();
    return xStream.m_viBytes;
}

bool PathRead(CCameraPath& p_rxPath, const std::vector<uint8_t>& p_kviBytes, int32_t p_iVersion)
{
    tltest::ByteStream xStream(p_kviBytes);
    YArc xArc;
    xArc.OpenRead(&xStream);
    xArc.SetVersion(p_iVersion);
    return p_rxPath.DoYArc(xArc);
}

// Two keys of each track at 0 s and 1 s after a start of 10 s, a third at 2 s.
CCameraPath PathThreeKeys(int32_t p_iKind)
{
    CCameraPath xPath;
    xPath.SetStartTime(10.0);
    xPath.AddPosKey(Vec3(0.0f, 0.0f, 0.0f), 10.0, p_iKind);
    xPath.AddPosKey(Vec3(10.0f, 0.0f, 0.0f), 11.0, p_iKind);
    xPath.AddPosKey(Vec3(20.0f, 0.0f, 0.0f), 12.0, p_iKind);
    xPath.AddValueKey(0.0f, 10.0, p_iKind);
    xPath.AddValueKey(10.0f, 11.0, p_iKind);
    xPath.AddValueKey(20.0f, 12.0, p_iKind);
    return xPath;
}

}  // namespace

TEST(CameraPath, NamesParseAndMenus)
{
    EXPECT_EQ(cln::CamInterpParse("Squad"), 7);
    EXPECT_EQ(cln::CamInterpParse("x"), 9);
    EXPECT_EQ(cln::CamInterpParse("squad"), 9);
    EXPECT_STREQ(cln::CamInterpName(12), "<unknown>");
    EXPECT_STREQ(cln::CamInterpName(-1), "<unknown>");
    for (int32_t i = 0; i <= 8; ++i) {
        EXPECT_EQ(cln::CamInterpParse(cln::CamInterpName(i)), i);
    }
    EXPECT_STREQ(cln::kpkCamRotKindMenu, "None\tLinear\tSlerp\tSquad\tSplineCR\tSplineCar");
}

TEST(CameraPath, KindChangesSetTheTangentParameters)
{
    struct SCase
    {
        int32_t m_iOld, m_iNew;
        float m_fA, m_fB;
    };
    // Start from A 0.8, B 0.2.
    const SCase axCases[] = {
        {5, 8, 0.8f, 0.8f},                                          // SplineCar to Bezier: A into B
        {1, 8, 0.5f, 0.5f}, {1, 4, 0.5f, 0.5f}, {8, 5, 0.8f, 0.2f},  // spline to spline keeps the scales
        {4, 1, 0.8f, 0.2f},
    };
    for (const SCase& rkCase : axCases) {
        cln::SCamKeyHead xKey;
        xKey.m_iKind = rkCase.m_iOld;
        xKey.m_fA = 0.8f;
        xKey.m_fB = 0.2f;
        xKey.m_fC = 3.0f;
        xKey.ChangeKind(rkCase.m_iNew);
        EXPECT_EQ(xKey.m_iKind, rkCase.m_iNew);
        EXPECT_FLOAT_EQ(xKey.m_fA, rkCase.m_fA) << rkCase.m_iOld << "->" << rkCase.m_iNew;
        EXPECT_FLOAT_EQ(xKey.m_fB, rkCase.m_fB) << rkCase.m_iOld << "->" << rkCase.m_iNew;
        EXPECT_EQ(xKey.m_fC, 0.0f);
        EXPECT_EQ(xKey.m_fD, 1.0f);
        EXPECT_EQ(xKey.m_fE, 1.0f);
    }
}

TEST(CameraPath, KeysTimesAndTheirDefaults)
{
    CCameraPath xPath;
    EXPECT_EQ(xPath.GetStartTime(), -1.0);
    xPath.SetStartTime(4.0);
    xPath.AddPosKey(Vec3(1.0f, 2.0f, 3.0f), 6.5);
    xPath.AddValueKey(2.0f, 5.0, cln::keCamInterpCubic);
    xPath.AddRotKey(Quat(), 4.0, cln::keCamInterpKeep);
    EXPECT_EQ(xPath.GetPosKeys()[0].m_iTime, 125) << "2.5 s";
    EXPECT_EQ(xPath.GetPosKeys()[0].m_iKind, cln::keCamInterpSplineCR);
    EXPECT_EQ(xPath.GetPosKeys()[0].m_fA, 0.5f);
    EXPECT_EQ(xPath.GetValueKeys()[0].m_iKind, cln::keCamInterpCubic);
    EXPECT_EQ(xPath.GetRotKeys()[0].m_xValue.w, 1.0f);
    xPath.UpdateEndTime();
    EXPECT_DOUBLE_EQ(xPath.GetEndTime(), 6.5);

    // Inserted keys keep the default kind; out-of-range indices are refused.
    EXPECT_TRUE(xPath.InsertPosKey(0, Vec3(), 4.2));
    EXPECT_FALSE(xPath.InsertPosKey(5, Vec3(), 4.2));
    EXPECT_EQ(xPath.GetPosKeys()[0].m_iTime, 10);
    EXPECT_EQ(xPath.GetPosKeys().size(), 2u);

    // Times that do not fit 16 bits of ticks are clamped, not wrapped.
    tltest::CLogCapture xLog;
    xPath.AddPosKey(Vec3(), 4.0 + 2000.0);
    xPath.AddPosKey(Vec3(), 3.0);
    EXPECT_EQ(xPath.GetPosKeys()[2].m_iTime, 65535);
    EXPECT_EQ(xPath.GetPosKeys()[3].m_iTime, 0);
    EXPECT_EQ(xLog.Texts("Zem.Client.Camera").size(), 2u);
}

TEST(CameraPath, FindingAndEvaluatingAroundTheStart)
{
    CCameraPath xPath;
    Vec3 vPos;
    EXPECT_FALSE(xPath.EvalPos(0.0, vPos)) << "empty";
    xPath.SetStartTime(2.0);
    xPath.AddPosKey(Vec3(7.0f, 0.0f, 0.0f), 3.0);
    EXPECT_EQ(xPath.FindPosKey(1.0), -1);
    ASSERT_TRUE(xPath.EvalPos(2.0, vPos)) << "the start time gives key 0 though it is later";
    EXPECT_EQ(vPos.x, 7.0f);
    EXPECT_TRUE(xPath.EvalPos(3.0, vPos));
    EXPECT_FALSE(xPath.EvalPos(3.01, vPos));
    Vec3 vLast;
    EXPECT_TRUE(xPath.GetLastPos(vLast));
    Quat xLast;
    EXPECT_FALSE(xPath.GetLastRot(xLast));
}

TEST(CameraPath, EachKindOfThePositionAndScalarTracksAtTheMiddle)
{
    struct SCase
    {
        int32_t m_iKind;
        float m_fExpected;  // between keys 1 (10) and 2 (20), s = 0.5
    };
    // SplineCR/Car here: P0 10, P1 20, Pm 0, P2 20 (the last key), k 0.5:
    // T0 = 10, T1 = 5; 0.5 * 10 + 0.5 * 20 + 0.125 * 10 - 0.125 * 5.
    const SCase axCases[] = {
        {cln::keCamInterpNone, 20.0f},  {cln::keCamInterpLinear, 15.0f},     {cln::keCamInterpCosine, 15.0f},
        {cln::keCamInterpCubic, 15.0f}, {cln::keCamInterpSplineCR, 15.625f}, {cln::keCamInterpSplineCar, 15.625f},
        {cln::keCamInterpSlerp, 20.0f},
    };
    for (const SCase& rkCase : axCases) {
        CCameraPath xPath = PathThreeKeys(rkCase.m_iKind);
        Vec3 vPos;
        float fValue = 0.0f;
        ASSERT_TRUE(xPath.EvalPos(11.5, vPos));
        ASSERT_TRUE(xPath.EvalValue(11.5, fValue));
        EXPECT_NEAR(vPos.x, rkCase.m_fExpected, 1e-4f) << cln::CamInterpName(rkCase.m_iKind);
        EXPECT_NEAR(fValue, rkCase.m_fExpected, 1e-4f) << cln::CamInterpName(rkCase.m_iKind);
    }
    // A quarter in: cosine and cubic part from linear.
    CCameraPath xCos = PathThreeKeys(cln::keCamInterpCosine);
    float fValue = 0.0f;
    ASSERT_TRUE(xCos.EvalValue(10.25, fValue));
    EXPECT_NEAR(fValue, 10.0f * (1.0f - std::cos(kfMathPi * 0.25f)) / 2.0f, 1e-4f);

    // SplineCR stores its in-scale 0.5 into the key first.
    CCameraPath xCR = PathThreeKeys(cln::keCamInterpSplineCR);
    xCR.EditPosKeys()[2].m_fA = 0.9f;
    Vec3 vPos;
    xCR.EvalPos(11.5, vPos);
    EXPECT_EQ(xCR.GetPosKeys()[2].m_fA, 0.5f);
    EXPECT_NEAR(vPos.x, 15.625f, 1e-4f);

    // Bezier: key 1 not Bezier gives a = 0.5, e = 1; key 2 k 0.5, d 0.
    CCameraPath xBez = PathThreeKeys(cln::keCamInterpSplineBez);
    xBez.EditPosKeys()[1].m_iKind = cln::keCamInterpLinear;
    ASSERT_TRUE(xBez.EvalPos(11.5, vPos));
    // T0 = 0.5 * 10 + 0.5 * 10 = 10, T1 = 0.5 * 10 + 0 = 5.
    EXPECT_NEAR(vPos.x, 15.625f, 1e-4f);
}

TEST(CameraPath, RotationKindsAtTheMiddle)
{
    const Quat xA;
    Quat xB;
    xB.FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), kfMathPi / 2.0f);
    Quat xHalf;
    xHalf.FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), kfMathPi / 4.0f);
    for (int32_t iKind : {cln::keCamInterpSlerp, cln::keCamInterpSquad, cln::keCamInterpSplineCR,
                          cln::keCamInterpSplineCar, cln::keCamInterpLinear, cln::keCamInterpNone}) {
        CCameraPath xPath;
        xPath.SetStartTime(0.0);
        xPath.AddRotKey(xA, 0.0, iKind);
        xPath.AddRotKey(xB, 1.0, iKind);
        Quat xMid;
        Quat xAt1;
        ASSERT_TRUE(xPath.EvalRot(0.5, xMid));
        ASSERT_TRUE(xPath.EvalRot(1.0, xAt1));
        const char* pkName = cln::CamInterpName(iKind);
        EXPECT_TRUE(PathSameRotation(xAt1, xB)) << pkName;
        if (iKind == cln::keCamInterpNone) {
            EXPECT_TRUE(PathSameRotation(xMid, xB));
            continue;
        }
        if (iKind == cln::keCamInterpLinear) {
            // Not renormalised: the plain average.
            EXPECT_NEAR(xMid.w, 0.5f * (1.0f + std::cos(kfMathPi / 4.0f)), 1e-5f);
            continue;
        }
        EXPECT_NEAR(PathQuatLength(xMid), 1.0f, 1e-4f) << pkName;
        EXPECT_TRUE(PathSameRotation(xMid, xHalf)) << pkName;
    }
    // Linear takes the shorter way: a negated end is flipped first.
    CCameraPath xFlip;
    xFlip.SetStartTime(0.0);
    xFlip.AddRotKey(xA, 0.0, cln::keCamInterpLinear);
    xFlip.AddRotKey(Quat(0.0f, 0.0f, 0.0f, -1.0f), 1.0, cln::keCamInterpLinear);
    Quat xMid;
    xFlip.EvalRot(0.5, xMid);
    EXPECT_NEAR(xMid.w, 1.0f, 1e-6f);
}

TEST(CameraPath, QuaternionOperations)
{
    Quat xQ;
    xQ.FromAxisAngle(Vec3(0.0f, 0.6f, 0.8f), 1.2f);
    // exp(log q) = q; the log of a unit rotation is half its angle on the axis.
    const Quat xLog = cln::QuatLog(xQ);
    EXPECT_NEAR(xLog.y, 0.6f * 0.6f, 1e-5f);
    EXPECT_EQ(xLog.w, 0.0f);
    EXPECT_TRUE(PathSameRotation(cln::QuatExp(xLog), xQ));
    EXPECT_EQ(cln::QuatExp(Quat(0.0f, 0.0f, 0.0f, 0.0f)).w, 1.0f);
    // The squad control of equal neighbours is the key itself.
    EXPECT_TRUE(PathSameRotation(cln::QuatSquadControl(xQ, xQ, xQ), xQ));
    // Matrix round trip and the basis of the identity's axes.
    EXPECT_TRUE(PathSameRotation(cln::QuatFromMatrix(cln::QuatToMatrix(xQ)), xQ));
    const cln::SRotMat3 xM = cln::QuatToMatrix(xQ);
    EXPECT_TRUE(
        PathSameRotation(cln::QuatFromMatrix(cln::BasisFromDirUp(Vesk::operator*(3.0f, xM.m_vDir), xM.m_vUp)), xQ));
    const cln::SRotMat3 xTurn = cln::QuatToMatrix(Quat(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    EXPECT_NEAR(xTurn.m_vDir.x, -1.0f, 1e-6f) << "a quarter turn about z looks along -x";
    for (const Quat& rkQ : {Quat(1.0f, 0.0f, 0.0f, 0.0f), Quat(0.0f, 1.0f, 0.0f, 0.0f), Quat(0.0f, 0.0f, 1.0f, 0.0f)}) {
        EXPECT_TRUE(PathSameRotation(cln::QuatFromMatrix(cln::QuatToMatrix(rkQ)), rkQ));
    }
}

TEST(CameraPath, StoredFormsRoundTripAndOldVersionsReadLinearKeys)
{
    CCameraPath xPath = PathThreeKeys(cln::keCamInterpSplineBez);
    xPath.AddRotKey(Quat(0.0f, 0.0f, 0.6f, 0.8f), 10.5, cln::keCamInterpSquad);
    xPath.EditPosKeys()[1].m_fD = 0.25f;
    xPath.UpdateEndTime();
    for (int32_t iVersion : {4, 18}) {
        const std::vector<uint8_t> viBytes = PathWrite(xPath, iVersion);
        CCameraPath xRead;
        ASSERT_TRUE(PathRead(xRead, viBytes, iVersion)) << iVersion;
        EXPECT_EQ(PathWrite(xRead, iVersion), viBytes) << iVersion;
        EXPECT_EQ(xRead.GetRotKeys()[0].m_iKind, cln::keCamInterpSquad);
        EXPECT_EQ(xRead.GetPosKeys()[1].m_fD, iVersion >= 18 ? 0.25f : 0.0f);
    }
    // 8 + 8 + 3 counts + 3 position keys of 2 + 12 bytes + 1 rotation key of
    // 2 + 16 + 3 scalar keys of 2 + 4.
    const std::vector<uint8_t> viOld = PathWrite(xPath, 3);
    EXPECT_EQ(viOld.size(), 16u + 12u + 3u * 14u + 18u + 3u * 6u);
    CCameraPath xOld;
    ASSERT_TRUE(PathRead(xOld, viOld, 3));
    for (const cln::SCamPosKey& rkKey : xOld.GetPosKeys()) {
        EXPECT_EQ(rkKey.m_iKind, cln::keCamInterpLinear);
    }
    EXPECT_EQ(xOld.GetValueKeys()[2].m_fValue, 20.0f);
}

TEST(CameraPath, DamagedStoredFormsLeaveAResetPath)
{
    CCameraPath xPath = PathThreeKeys(cln::keCamInterpLinear);
    const std::vector<uint8_t> viBytes = PathWrite(xPath, 18);
    auto xCheckReset = [](const CCameraPath& p_krPath, const char* p_pkWhat) {
        EXPECT_TRUE(p_krPath.GetPosKeys().empty()) << p_pkWhat;
        EXPECT_TRUE(p_krPath.GetValueKeys().empty()) << p_pkWhat;
        EXPECT_EQ(p_krPath.GetStartTime(), -1.0) << p_pkWhat;
    };
    for (int32_t iCount : {-1, 0x7FFFFFFF}) {
        std::vector<uint8_t> viBad = viBytes;
        std::memcpy(viBad.data() + 16, &iCount, 4);
        CCameraPath xRead = PathThreeKeys(cln::keCamInterpLinear);
        EXPECT_FALSE(PathRead(xRead, viBad, 18));
        xCheckReset(xRead, "count");
    }
    for (size_t iCut = 0; iCut < viBytes.size(); ++iCut) {
        CCameraPath xRead = PathThreeKeys(cln::keCamInterpLinear);
        EXPECT_FALSE(PathRead(xRead, std::vector<uint8_t>(viBytes.begin(), viBytes.begin() + iCut), 18)) << iCut;
        xCheckReset(xRead, "cut");
    }
}

TEST(CameraPath, DebugDrawingSamplesThePathAndMarksTheKeys)
{
    struct SLines : cln::ICamPathLines
    {
        std::vector<std::pair<Vec3, uint32_t>> m_vxEnds;
        void DrawLine(const Vec3&, const Vec3& p_krvTo, uint32_t p_iColour) override
        {
            m_vxEnds.push_back({p_krvTo, p_iColour});
        }
    };
    CCameraPath xPath = PathThreeKeys(cln::keCamInterpLinear);
    SLines xOne;
    CCameraPath xShort;
    xShort.AddPosKey(Vec3(), 0.0);
    xShort.DrawDebug(xOne, 1, 2);
    EXPECT_TRUE(xOne.m_vxEnds.empty()) << "fewer than two position keys";
    SLines xLines;
    xPath.DrawDebug(xLines, 1, 2);
    int32_t iKeyLines = 0;
    for (const auto& rkEnd : xLines.m_vxEnds) {
        iKeyLines += rkEnd.second == 2 ? 1 : 0;
    }
    EXPECT_EQ(iKeyLines, 3);
    // 26 samples over 2 s: 25 joins, the closing line and the key lines.
    EXPECT_EQ(xLines.m_vxEnds.size(), 25u + 1u + 3u);
}
