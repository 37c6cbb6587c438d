/*
 * Checks visualisation paths away from the network: time conversion, evaluation, key search,
 * lengths, the archive form, path lists and debug output. Most tests build a path from keys, ask
 * for a time and compare with values that can be worked out by hand. Key times are stored as
 * 16-bit ticks of a fiftieth of a second counted from the path start, which is why the tests
 * choose times that fall on whole ticks where they compare exactly. Queries also move a search
 * cache inside the path, so their order is part of what is tested.
 */
#include "VisPathTestSupport.h"
#include "zemVisPathKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ZEM;
using namespace vispathtest;

TEST(VisPath, TimeToTicksKeepsLowBitsAndClampsWhatNoIntHolds)
{
    const double kfInf = std::numeric_limits<double>::infinity();
    struct SCase
    {
        double m_fSeconds;
        uint16_t m_iTicks;
    };
    // Fractions are cut off: 0.019 s is 0.95 ticks and gives 0. Values an int can hold keep their
    // low 16 bits, so -25 ticks become 65511 and 65536 becomes 0. Beyond that, large values stop
    // at 0xFFFF, large negative ones at 0, and NaN gives 0.
    const SCase kaxCases[] = {
        {1.0, 50},      {0.019, 0}, {-0.5, 65511},   {1310.68, 65534}, {1310.72, 0},
        {1e12, 0xFFFF}, {-1e12, 0}, {kfInf, 0xFFFF}, {-kfInf, 0},      {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const SCase& krCase : kaxCases) {
        EXPECT_EQ(CVisualisationPath::TimeToTicks(krCase.m_fSeconds), krCase.m_iTicks) << krCase.m_fSeconds;
    }
}

TEST(VisPath, EvaluatesKeyArcAndBallisticPaths)
{
    CVisualisationPath xKeys = MakePath({{0, 0, 0, 100.0}, {10, 0, 0, 101.0}});
    Vec3 vPos;
    ASSERT_TRUE(xKeys.GetPos(100.5, vPos));
    ExpectVec(vPos, 5, 0, 0);
    ASSERT_TRUE(xKeys.GetPos(100.0, vPos));
    ExpectVec(vPos, 0, 0, 0);
    // A key path has no position outside its time range, neither after its end at 101.0 nor before
    // its start.
    EXPECT_FALSE(xKeys.GetPos(101.2, vPos));
    EXPECT_FALSE(xKeys.GetPos(99.9, vPos));

    CVisualisationPath xArc;
    xArc.SetArc(0.0, 1.0, Vec3(0, 0, 0), Vec3(10, 0, 0), 2.0f);
    ASSERT_TRUE(xArc.GetPos(0.5, vPos));
    ExpectVec(vPos, 5, 0, 2);
    // An arc goes on past its end time: x keeps its pace to 15, and the height follows on as a
    // sine would, from 2 at the middle to -2 at 1.5.
    ASSERT_TRUE(xArc.GetPos(1.5, vPos));
    ExpectVec(vPos, 15, 0, -2);

    CVisualisationPath xBallistic;
    xBallistic.SetBallistic(10.0, 12.0, Vec3(1, 2, 3), Vec3(1, 0, 10), 10.0f, 7.0f, true);
    ASSERT_TRUE(xBallistic.GetPos(11.0, vPos));
    // After one second x is 1 + 1 = 2 and z is 3 + 10 - 10 / 2 = 8, the last term being gravity.
    ExpectVec(vPos, 2, 2, 8);
    Vec3 vEnd;
    ASSERT_TRUE(xBallistic.GetPos(12.0, vEnd));
    // Here a time long after the end gives the end position, unlike the key path above, while a
    // time before the start still fails.
    ASSERT_TRUE(xBallistic.GetPos(50.0, vPos));
    ExpectVec(vPos, vEnd.x, vEnd.y, vEnd.z);
    EXPECT_FALSE(xBallistic.GetPos(9.0, vPos));
}

TEST(VisPath, RotationFollowsKeysOrMotion)
{
    // All keys share one place, so there is no direction to turn to and GetRot has to report
    // failure.
    CVisualisationPath xStill = MakePath({{1, 1, 0, 0.0}, {1, 1, 0, 1.0}, {1, 1, 0, 2.0}}, VPF_TURN_WITH_MOTION);
    Quat xRot;
    EXPECT_FALSE(xStill.GetRot(1.0, 0.3f, xRot));

    CVisualisationPath xNorth = MakePath({{0, 0, 0, 0.0}, {0, 10, 0, 1.0}}, VPF_TURN_WITH_MOTION);
    ASSERT_TRUE(xNorth.GetRot(0.5, 0.3f, xRot));
    Quat xExpected;
    xExpected.FromXYDir(0.0f, 1.0f);
    EXPECT_NEAR(xRot.z, xExpected.z, 1e-5f);
    EXPECT_NEAR(xRot.w, xExpected.w, 1e-5f);

    CVisualisationPath xKeyed;
    Quat xTurned;
    xTurned.SetRotationZ(kfMathPi / 2.0f);
    xKeyed.AddRotKey(Quat(), 5.0);
    xKeyed.AddRotKey(xTurned, 6.0);
    xKeyed.CalcEndTime();
    ASSERT_TRUE(xKeyed.GetRot(6.0, 0.3f, xRot));
    EXPECT_NEAR(xRot.z, xTurned.z, 1e-5f);
    // GetRot stops at the end time of 6.0, whereas GetLastRot needs no time and still yields the
    // last key.
    EXPECT_FALSE(xKeyed.GetRot(6.1, 0.3f, xRot));
    ASSERT_TRUE(xKeyed.GetLastRot(0.3f, xRot));
    EXPECT_NEAR(xRot.w, xTurned.w, 1e-5f);
}

TEST(VisPath, KeyTimesNeverDecreaseAndEqualTimesGiveTheirKey)
{
    CVisualisationPath xPath;
    xPath.AddPosKey(Vec3(0, 0, 0), 10.0);
    xPath.AddPosKey(Vec3(10, 0, 0), 11.0);
    // Comes in earlier than the key before it, so it is raised to that key's tick, 50, and two
    // keys share 11.0.
    xPath.AddPosKey(Vec3(20, 0, 0), 10.5);
    xPath.AddPosKey(Vec3(30, 0, 0), 12.0);
    xPath.CalcEndTime();
    EXPECT_DOUBLE_EQ(xPath.GetStartTime(), 10.0);
    EXPECT_EQ(xPath.GetPosKey(2).m_iTicks, 50);

    Vec3 vPos;
    ASSERT_TRUE(xPath.GetPos(11.5, vPos));
    // From 11.0 to 12.0 the path runs from x 20 to 30, so the second of the equal keys starts this
    // segment.
    ExpectVec(vPos, 25, 0, 0);
    ASSERT_TRUE(xPath.GetPos(11.0, vPos));
    // A segment without duration could lead to a division by zero; the expected answer is the
    // first key at that time, x 10.
    EXPECT_TRUE(std::isfinite(vPos.x));
    ExpectVec(vPos, 10, 0, 0);
    EXPECT_FLOAT_EQ(xPath.GetLength(0, 3), 30.0f);
}

// Whatever the order of the queries, the cached search answers as a search
// from the first key does.
TEST(VisPath, SegmentCacheAnswersLikeAFreshSearch)
{
    std::vector<SKey> vxKeys;
    double fTime = 50.0;
    for (int32_t i = 0; i < 24; ++i) {
        vxKeys.push_back({static_cast<float>(i), 0, 0, fTime});
        // Every fifth step adds no time, so keys 3 and 4, 8 and 9 and so on coincide; the other
        // steps vary between 0.1 and 0.3 seconds.
        fTime += (i % 5 == 3) ? 0.0 : 0.1 * (1 + i % 3);
    }
    CVisualisationPath xCached = MakePath(vxKeys);
    const double kfEnd = xCached.GetEndTime();
    std::vector<double> vfTimes;
    for (double f = 49.9; f < kfEnd + 0.5; f += 0.037) {
        vfTimes.push_back(f);
    }
    for (double f = kfEnd + 0.3; f > 49.8; f -= 0.053) {
        vfTimes.push_back(f);
    }
    for (int32_t i = 0; i < 200; ++i) {
        // Jumps about between 49.9 and roughly 0.2 past the end. As 7919 shares no factor with
        // 1000, the 200 times all differ.
        vfTimes.push_back(49.9 + (i * 7919 % 1000) * (kfEnd - 49.7) / 1000.0);
    }
    // Exactly at keys, some of which share their time, both ways.
    for (int32_t iPass = 0; iPass < 2; ++iPass) {
        for (int32_t i = 0; i < xCached.NumPosKeys(); ++i) {
            vfTimes.push_back(xCached.PosKeyTime(iPass == 0 ? i : xCached.NumPosKeys() - 1 - i));
        }
    }
    for (double fAt : vfTimes) {
        CVisualisationPath xFresh = xCached;
        // Dropping the caches makes the copy search from its first key, while xCached keeps
        // whatever the earlier queries left in it.
        xFresh.InvalidateCaches();
        ASSERT_EQ(xCached.FindPosSegment(fAt), xFresh.FindPosSegment(fAt)) << fAt;
        Vec3 vCached;
        Vec3 vFresh;
        ASSERT_EQ(xCached.GetPos(fAt, vCached), xFresh.GetPos(fAt, vFresh)) << fAt;
        EXPECT_EQ(vCached.x, vFresh.x) << fAt;
        EXPECT_TRUE(std::isfinite(vCached.x)) << fAt;
    }
    EXPECT_EQ(xCached.FindPosSegment(kfEnd + 0.01), -1);
}

// The segments are 5 and 12 long. At 0.5 half of the first remains, 2.5 + 12 = 14.5, and after the
// end the answer is -1. The average speed is not 17 / 2 but sqrt(25 + 144) / 2 = 6.5. A path
// without duration has speed 0, and an arc has no key length, hence -1.
TEST(VisPath, LengthsAndSpeed)
{
    CVisualisationPath xPath = MakePath({{0, 0, 0, 0.0}, {3, 4, 0, 1.0}, {3, 4, 12, 2.0}});
    EXPECT_FLOAT_EQ(xPath.GetLength(0, 2), 17.0f);
    EXPECT_FLOAT_EQ(xPath.GetLength(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(xPath.GetRemainingLength(0.5), 14.5f);
    EXPECT_FLOAT_EQ(xPath.GetRemainingLength(0.0), 17.0f);
    EXPECT_FLOAT_EQ(xPath.GetRemainingLength(2.5), -1.0f);
    // The root of the summed squares over the duration.
    EXPECT_FLOAT_EQ(xPath.GetAverageSpeed(), 6.5f);

    CVisualisationPath xInstant = MakePath({{0, 0, 0, 3.0}, {5, 0, 0, 3.0}});
    EXPECT_FLOAT_EQ(xInstant.GetAverageSpeed(), 0.0f);
    CVisualisationPath xArc;
    xArc.SetArc(0.0, 1.0, Vec3(), Vec3(1, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(xArc.GetLength(0, 2), -1.0f);
}

TEST(VisPath, ArchiveFormGoldenBytesRoundTripAndCuts)
{
    CVisualisationPath xPath;
    xPath.Reset(2.5, true);
    xPath.SetFlags(VPF_ON_GROUND);
    xPath.AddPosKey(Vec3(1, 2, 3), 2.5);
    xPath.AddPosKey(Vec3(4, 0, -1), 3.5);
    xPath.AddRotKey(Quat(), 3.0);
    xPath.CalcEndTime();
    const Bytes kviGolden = Hex("01000000 10000000 0000000000000440 0000000000000C40"
                                "02000000 0000 0000803F 00000040 00004040 3200 00008040 00000000 000080BF"
                                "01000000 1900 00000000 00000000 00000000 0000803F");
    EXPECT_EQ(modeltest::WriteBytes([&](YArc& p_rxArc) { xPath.DoYArc(p_rxArc); }), kviGolden);

    CVisualisationPath xRead;
    EXPECT_TRUE(modeltest::ReadBytes(kviGolden, [&](YArc& p_rxArc) { xRead.DoYArc(p_rxArc); }));
    ExpectSamePath(xRead, xPath);

    const CVisualisationPath kxBefore = MakePath({{7, 7, 7, 1.0}, {8, 8, 8, 2.0}});
    // Every shorter form, even the empty one, must fail, and the target may change only once a
    // read has succeeded.
    for (size_t iCut = 0; iCut < kviGolden.size(); ++iCut) {
        CVisualisationPath xTarget = kxBefore;
        const Bytes viCut(kviGolden.begin(), kviGolden.begin() + static_cast<ptrdiff_t>(iCut));
        EXPECT_FALSE(modeltest::ReadBytes(viCut, [&](YArc& p_rxArc) { xTarget.DoYArc(p_rxArc); })) << iCut;
        ExpectSamePath(xTarget, kxBefore);
    }
}

TEST(VisPath, ArchiveCountsBeyondTheLimitAreRefused)
{
    // The text is in little-endian order, so the second count is 65537. Only one key's worth of
    // bytes follows in either case.
    for (const char* pkCount : {"FFFFFFFF", "01000100"}) {
        modeltest::CLogCapture xLog;
        const Bytes viBytes = Hex(std::string("01000000 00000000 0000000000000000 0000000000000000") + pkCount +
                                  "0000 0000803F 00000040 00004040");
        const CVisualisationPath kxBefore = MakePath({{7, 7, 7, 1.0}});
        CVisualisationPath xTarget = kxBefore;
        EXPECT_FALSE(modeltest::ReadBytes(viBytes, [&](YArc& p_rxArc) { xTarget.DoYArc(p_rxArc); }));
        ExpectSamePath(xTarget, kxBefore);
        // The capture is renewed for each count, so this asks for exactly one message per refused
        // read.
        EXPECT_EQ(modeltest::CLogCapture::Texts(kpkVisPathChannel).size(), 1u);
    }
}

TEST(VisPath, PathListFindsThePathOfATime)
{
    CVisPathList xList;
    EXPECT_EQ(xList.FindPathAt(1.0), -1);
    EXPECT_DOUBLE_EQ(xList.GetStartTime(), kfInvalidGameTime);
    xList.AddEntry(MakePath({{0, 0, 0, 10.0}, {10, 0, 0, 12.0}}));
    xList.AddEntry(MakePath({{20, 0, 0, 13.0}, {30, 0, 0, 14.0}}));
    struct SCase
    {
        double m_fTime;
        int32_t m_iPath;
    };
    // The path in charge is the latest one that has started. The gap at 12.5 therefore belongs to
    // path 0, and 99.0 to the last path; only a time before the first start finds none.
    for (const SCase& krCase :
         {SCase{9.0, -1}, SCase{10.0, 0}, SCase{12.0, 0}, SCase{12.5, 0}, SCase{13.5, 1}, SCase{99.0, 1}}) {
        EXPECT_EQ(xList.FindPathAt(krCase.m_fTime), krCase.m_iPath) << krCase.m_fTime;
    }
    Vec3 vPos;
    ASSERT_TRUE(xList.GetPos(13.5, vPos));
    ExpectVec(vPos, 25, 0, 0);
    EXPECT_FALSE(xList.GetPos(9.0, vPos));
    EXPECT_DOUBLE_EQ(xList.GetEndTime(), 14.0);

    xList.AddEntry(CVisualisationPath());
    // The entry just added has no keys, so the search goes back to the one before it, which ends
    // at x 30.
    ASSERT_TRUE(xList.GetLastPosUpTo(&xList[2], vPos));
    ExpectVec(vPos, 30, 0, 0);
    CVisualisationPath xStranger;
    // A path that is not an element of the list gives no answer.
    EXPECT_FALSE(xList.GetLastPosUpTo(&xStranger, vPos));
    Quat xRot;
    EXPECT_FALSE(xList.GetLastRotUpTo(&xList[2], xRot));
}

TEST(VisPath, DebugRenderDrawsKeysOrSamples)
{
    CLines xLines;
    CVisualisationPath xKeys = MakePath({{0, 0, 0, 0.0}, {10, 0, 0, 1.0}});
    xKeys.DebugRender(xLines, 1, 2);
    ASSERT_EQ(xLines.m_vxLines.size(), 3u);
    // The two colours are drawn at different heights, here 1 and 2 above the path, so that they do
    // not cover each other.
    ExpectVec(xLines.m_vxLines[1].m_vFrom, 0, 0, 1);
    ExpectVec(xLines.m_vxLines[1].m_vTo, 10, 0, 1);
    EXPECT_EQ(xLines.m_vxLines[2].m_dwColor, 2u);
    ExpectVec(xLines.m_vxLines[2].m_vTo, 10, 0, 2);

    xLines.m_vxLines.clear();
    CVisualisationPath xArc;
    xArc.SetArc(0.0, 1.0, Vec3(), Vec3(10, 0, 0), 2.0f);
    xArc.DebugRender(xLines, 1, 2);
    ASSERT_GE(xLines.m_vxLines.size(), 5u);
    // However many samples are drawn, the last line must end exactly at the arc's end, and without
    // any lift.
    ExpectVec(xLines.m_vxLines.back().m_vTo, 10, 0, 0);
}

TEST(VisPath, DumpWritesEveryKey)
{
    modeltest::CLogCapture xLog;
    MakePath({{1, 2, 3, 0.0}, {4, 2, 3, 1.0}}).Dump(true);
    const std::vector<std::string> vsDump = modeltest::CLogCapture::Dumps();
    ASSERT_EQ(vsDump.size(), 4u);
    EXPECT_EQ(vsDump[1], "Path: 2 keys, Start 0.000000 End 1.000000\n");
    // The values in brackets are those of the way from key 0, 4 - 1 = 3 on x. With the keys one
    // second apart, they equal the speed as well.
    EXPECT_EQ(vsDump[3], "PosKey   1 : 50    @ 4.000000 2.000000 3.000000 (3.000000 0.000000 0.000000)\n");
}
