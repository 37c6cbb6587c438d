/*
 * Tests the edits on a visualisation path: cuts, key removal, changes of time, rounded corners,
 * merged updates and snapping to the ground. A path has a start time, and its keys count ticks
 * from that start, 50 to one unit of time. Edits that move the start must therefore renumber the
 * keys that remain, which is why many checks look at start, ticks and end together. MergeUpdate
 * joins a received path to the one shown, or replaces it when the two do not fit.
 */
#include "VisPathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ZEM;
using namespace vispathtest;

TEST(VisPathEdit, CutsKeepTheirSide)
{
    CVisualisationPath xPath = MakePath({{0, 0, 0, 10.0}, {10, 0, 0, 11.0}, {20, 0, 0, 12.0}});
    CVisualisationPath xAfter = xPath;
    // The path ends at 12.0. A cut behind its end empties it instead of leaving it whole, and so
    // does CutBefore with a time ahead of the start.
    xAfter.CutAfter(12.5);
    EXPECT_EQ(xAfter.GetFlags(), VPF_EMPTY);
    EXPECT_EQ(xAfter.NumPosKeys(), 0);

    xAfter = xPath;
    // The cut falls halfway between x 10 and x 20, so a key is added there at x 15 with (11.5 -
    // 10.0) * 50 = 75 ticks.
    xAfter.CutAfter(11.5);
    ASSERT_EQ(xAfter.NumPosKeys(), 3);
    EXPECT_EQ(xAfter.GetPosKey(2).m_iTicks, 75);
    ExpectVec(xAfter.GetPosKey(2).m_vPos, 15, 0, 0);
    EXPECT_DOUBLE_EQ(xAfter.GetEndTime(), 11.5);

    CVisualisationPath xBefore = xPath;
    xBefore.CutBefore(9.0);
    EXPECT_EQ(xBefore.NumPosKeys(), 0);
    xBefore = xPath;
    // No key is added at this cut. The start moves to 10.5 and the two later keys are counted from
    // it: 0.5 * 50 = 25 and 1.5 * 50 = 75.
    xBefore.CutBefore(10.5);
    EXPECT_DOUBLE_EQ(xBefore.GetStartTime(), 10.5);
    ASSERT_EQ(xBefore.NumPosKeys(), 2);
    EXPECT_EQ(xBefore.GetPosKey(0).m_iTicks, 25);
    EXPECT_EQ(xBefore.GetPosKey(1).m_iTicks, 75);
}

TEST(VisPathEdit, KeyRemovalAndTimeChanges)
{
    const CVisualisationPath kxPath = MakePath({{0, 0, 0, 10.0}, {1, 0, 0, 11.0}, {2, 0, 0, 12.0}, {3, 0, 0, 13.0}});
    CVisualisationPath xPath = kxPath;
    // An argument of 1 leaves two keys, x 2 and x 3. The start stays at 10.0 although the first
    // key left is at 12.0.
    xPath.KeepLastPosKeys(1);
    ASSERT_EQ(xPath.NumPosKeys(), 2);
    EXPECT_FLOAT_EQ(xPath.GetPosKey(0).m_vPos.x, 2.0f);
    EXPECT_DOUBLE_EQ(xPath.GetStartTime(), 10.0);
    // Moves the start to the first key and renumbers the ticks, so the last key gets (13.0 - 12.0)
    // * 50 = 50 and no key changes its absolute time.
    xPath.Normalise();
    EXPECT_DOUBLE_EQ(xPath.GetStartTime(), 12.0);
    EXPECT_EQ(xPath.GetPosKey(1).m_iTicks, 50);
    EXPECT_DOUBLE_EQ(xPath.GetEndTime(), 13.0);

    xPath = kxPath;
    xPath.TruncateAfterPosKey(1);
    EXPECT_EQ(xPath.NumPosKeys(), 2);
    EXPECT_DOUBLE_EQ(xPath.GetEndTime(), 11.0);
    // A range that reaches past the last key is cut short there, leaving only key 0.
    xPath.RemovePosKeys(1, 99);
    EXPECT_EQ(xPath.NumPosKeys(), 1);

    xPath = kxPath;
    // Scaling works from the start: the last key goes from 150 to 300 ticks, which ends the path
    // at 16.0, and the shift by 1.0 makes that 17.0.
    xPath.ScaleTimes(2.0f);
    EXPECT_EQ(xPath.GetPosKey(3).m_iTicks, 300);
    xPath.ShiftStart(1.0);
    EXPECT_DOUBLE_EQ(xPath.GetEndTime(), 17.0);

    CVisualisationPath xLater = MakePath({{5, 0, 0, 12.5}, {9, 0, 0, 14.0}});
    xPath = kxPath;
    // The later path starts at 12.5, so the key at 13.0 is dropped: three old keys and two new
    // ones remain, the last at (14.0 - 10.0) * 50 = 200 ticks.
    xPath.Append(xLater);
    ASSERT_EQ(xPath.NumPosKeys(), 5);
    EXPECT_EQ(xPath.GetPosKey(4).m_iTicks, 200);
    EXPECT_DOUBLE_EQ(xPath.GetEndTime(), 14.0);
}

TEST(VisPathEdit, RoundCornersCutsRightAnglesAndDropsTinyOnes)
{
    CVisualisationPath xPath = MakePath({{0, 0, 0, 0.0}, {0, 10, 0, 1.0}, {10, 10, 0, 2.0}});
    // The corner key gives way to two keys, each 2 units from it along its leg. At 10 units per
    // time unit they fall at 0.8 and 1.2, or 40 and 60 ticks.
    xPath.RoundCorners();
    ASSERT_EQ(xPath.NumPosKeys(), 4);
    ExpectVec(xPath.GetPosKey(1).m_vPos, 0, 8, 0);
    ExpectVec(xPath.GetPosKey(2).m_vPos, 2, 10, 0);
    EXPECT_EQ(xPath.GetPosKey(1).m_iTicks, 40);
    EXPECT_EQ(xPath.GetPosKey(2).m_iTicks, 60);

    CVisualisationPath xTiny = MakePath({{0, 0, 0, 0.0}, {0, 0.3f, 0, 1.0}, {0.3f, 0.3f, 0, 2.0}});
    // Legs of 0.3 are too short to cut, so the corner key is removed and only the ends remain.
    xTiny.RoundCorners();
    ASSERT_EQ(xTiny.NumPosKeys(), 2);
    ExpectVec(xTiny.GetPosKey(1).m_vPos, 0.3f, 0.3f, 0);
}

TEST(VisPathEdit, RoundCornersEndsOnAnyKeys)
{
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    std::vector<SKey> vxKeys;
    // Steps of (5, 5) and (-5, 5) alternate, so the path turns by a right angle at each inner key.
    for (int32_t i = 0; i < 300; ++i) {
        vxKeys.push_back({static_cast<float>(i % 2 == 0 ? 0 : 5), static_cast<float>(i * 5), 0, i * 0.1});
    }
    vxKeys[17].x = kfNaN;
    vxKeys[40].y = std::numeric_limits<float>::infinity();
    // Two equal keys in a row make a leg without length or duration, which has no direction to
    // measure an angle from.
    vxKeys[41] = vxKeys[42];
    CVisualisationPath xPath = MakePath(vxKeys);
    xPath.RoundCorners();
    EXPECT_GT(xPath.NumPosKeys(), 2);
    // Even if each of the 300 keys became two, there would be 600, so a higher count would mean
    // that new corners were being cut again.
    EXPECT_LT(xPath.NumPosKeys(), 600);
}

TEST(VisPathEdit, SolveBallistic)
{
    Vec3 vVelocity;
    float fTime = 0.0f;
    // For a level target, sin(2 * angle) = gravity * distance / speed², here 25 * 100 / 2500 = 1.
    // That is the limit of the range, with 45 degrees as the only angle and a flight time of 100 /
    // (50 * cos 45°) = 2.828.
    ASSERT_TRUE(CVisualisationPath::SolveBallistic(Vec3(100, 0, 0), 50.0f, 25.0f, vVelocity, fTime));
    EXPECT_NEAR(std::atan2(vVelocity.z, vVelocity.x), kfMathPi / 4.0f, 1e-4f);
    EXPECT_NEAR(fTime, 2.828f, 1e-3f);
    struct SCase
    {
        Vec3 m_vOffset;
        float m_fSpeed;
        float m_fGravity;
    };
    // Gravity 26 raises that ratio to 1.04, out of reach. The other cases have no offset, no speed
    // or no gravity and must be refused as well.
    for (const SCase& krCase : {SCase{Vec3(100, 0, 0), 50.0f, 26.0f}, SCase{Vec3(), 50.0f, 25.0f},
                                SCase{Vec3(1, 0, 0), 0.0f, 25.0f}, SCase{Vec3(1, 0, 0), 50.0f, 0.0f}}) {
        EXPECT_FALSE(
            CVisualisationPath::SolveBallistic(krCase.m_vOffset, krCase.m_fSpeed, krCase.m_fGravity, vVelocity, fTime));
    }
}

TEST(VisPathEdit, MergeUpdateJoinsTurnsInPlaceAndKeyPaths)
{
    CVisualisationPath xTurning;
    Quat xQuarter;
    xQuarter.SetRotationZ(kfMathPi / 2.0f);
    xTurning.AddRotKey(Quat(), 10.0);
    xTurning.AddRotKey(xQuarter, 12.0);
    xTurning.CalcEndTime();
    CVisualisationPath xTurn;
    xTurn.AddRotKey(Quat(), 12.0);
    xTurn.AddRotKey(xQuarter, 13.0);
    xTurn.CalcEndTime();
    Quat xHalfway;
    // Sampled before the merge, which replaces the keys this rotation is computed from.
    ASSERT_TRUE(xTurning.GetRot(11.0, 0.3f, xHalfway));
    bool bMerged = false;
    xTurning.MergeUpdate(11.0, xTurn, bMerged);
    EXPECT_TRUE(bMerged);
    // The merged turn starts at the current time with the rotation shown then, so nothing jumps.
    // The received first key at 12.0 is gone, and the final one lies (13.0 - 11.0) * 50 = 100
    // ticks on.
    EXPECT_DOUBLE_EQ(xTurning.GetStartTime(), 11.0);
    EXPECT_EQ(xTurning.GetRotKey(0).m_iTicks, 0);
    EXPECT_FLOAT_EQ(xTurning.GetRotKey(0).m_xRot.z, xHalfway.z);
    EXPECT_EQ(xTurning.GetRotKey(1).m_iTicks, 100);

    CVisualisationPath xShown = MakePath({{0, 0, 0, 10.0}, {10, 0, 0, 11.0}, {20, 0, 0, 12.0}, {30, 0, 0, 13.0}});
    const CVisualisationPath kxReceived = MakePath({{25, 0, 0, 12.5}, {40, 0, 0, 13.5}});
    // The shown key at 11.0 stays because it begins the segment that contains 11.5, and it becomes
    // the new start. The key at 12.0 precedes the received start of 12.5 and stays too, while the
    // one at 13.0 is replaced by the received keys.
    xShown.MergeUpdate(11.5, kxReceived, bMerged);
    EXPECT_TRUE(bMerged);
    EXPECT_DOUBLE_EQ(xShown.GetStartTime(), 11.0);
    std::vector<float> vfXs;
    std::vector<int32_t> viTicks;
    for (int32_t i = 0; i < xShown.NumPosKeys(); ++i) {
        vfXs.push_back(xShown.GetPosKey(i).m_vPos.x);
        viTicks.push_back(xShown.GetPosKey(i).m_iTicks);
    }
    EXPECT_EQ(vfXs, (std::vector<float>{10, 20, 25, 40}));
    EXPECT_EQ(viTicks, (std::vector<int32_t>{0, 50, 75, 125}));
    EXPECT_DOUBLE_EQ(xShown.GetEndTime(), 13.5);
}

TEST(VisPathEdit, MergeUpdateCopiesWhatCannotBeJoined)
{
    const CVisualisationPath kxShown = MakePath({{0, 0, 0, 10.0}, {10, 0, 0, 12.0}});
    CVisualisationPath xTimed;
    xTimed.SetArc(11.0, 12.0, Vec3(), Vec3(1, 0, 0), 1.0f);
    struct SCase
    {
        const char* m_pkWhy;
        CVisualisationPath m_xShown;
        double m_fNow;
        CVisualisationPath m_xReceived;
    };
    // Each case breaks one condition for a join. The last two use a time that would fit, so only
    // the timed motion or the differing turn flag stands in the way.
    const SCase kaxCases[] = {
        {"no start", CVisualisationPath(), 11.0, MakePath({{1, 0, 0, 11.0}})},
        {"received earlier", kxShown, 9.0, MakePath({{1, 0, 0, 9.5}})},
        {"now after received start", kxShown, 11.5, MakePath({{1, 0, 0, 11.0}})},
        {"now after the end", kxShown, 12.5, MakePath({{1, 0, 0, 13.0}})},
        {"timed", kxShown, 10.5, xTimed},
        {"turn differs", kxShown, 10.5, MakePath({{1, 0, 0, 11.0}}, VPF_TURN_WITH_MOTION)},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkWhy);
        CVisualisationPath xShown = krCase.m_xShown;
        // Starts as true, so the check below also proves that the call sets it.
        bool bMerged = true;
        xShown.MergeUpdate(krCase.m_fNow, krCase.m_xReceived, bMerged);
        EXPECT_FALSE(bMerged);
        ExpectSamePath(xShown, krCase.m_xReceived);
    }
}

TEST(VisPathEdit, RetimeToArrive)
{
    CVisualisationPath xPath = MakePath({{0, 0, 0, 0.0}, {10, 0, 0, 1.0}, {20, 0, 0, 2.0}});
    // A key is added at the current position, x 5, and the 1.5 time units left are stretched to
    // 3.5. The tolerance of 0.05 leaves room for rounding to ticks of 0.02.
    ASSERT_TRUE(xPath.RetimeToArrive(0.5, 4.0));
    ASSERT_EQ(xPath.NumPosKeys(), 4);
    ExpectVec(xPath.GetPosKey(1).m_vPos, 5, 0, 0);
    EXPECT_NEAR(xPath.GetPosKey(3).GetTime(), 4.0, 0.05);
    EXPECT_NEAR(xPath.GetEndTime(), 4.0, 0.05);

    CVisualisationPath xLate = MakePath({{0, 0, 0, 0.0}, {10, 0, 0, 1.0}, {20, 0, 0, 2.0}});
    // The time left, 0.005, is shorter than one tick. The next call starts from 5.0, when the path
    // has already ended.
    EXPECT_FALSE(xLate.RetimeToArrive(1.0, 1.005));
    EXPECT_FALSE(xLate.RetimeToArrive(5.0, 9.0));

    CVisualisationPath xStill = MakePath({{3, 3, 3, 0.0}, {3, 3, 3, 1.0}, {3, 3, 3, 2.0}});
    const CVisualisationPath kxStill = xStill;
    // A path that never moves has no distance to spread over the new time, and a refusal must
    // leave it as it was.
    EXPECT_FALSE(xStill.RetimeToArrive(0.0, 5.0));
    ExpectSamePath(xStill, kxStill);
}

TEST(VisPathEdit, SnapToGroundInsideTheRectangle)
{
    const CHeights kxHeights;
    CVisPathList xList;
    xList.AddEntry(MakePath({{2, 2, 9, 0.0}, {4, 2, 9, 1.0}, {8, 2, 9, 2.0}}, VPF_ON_GROUND | VPF_ABOVE_SEA));
    xList.AddEntry(MakePath({{2, 2, 9, 0.0}}));
    // The key at x 8 lies outside the rectangle and keeps its height. The second path lies inside
    // but lacks the ground flags, so it is left alone.
    xList.SnapToGround(kxHeights, 0, 0, 6, 6);
    EXPECT_FLOAT_EQ(xList[0].GetPosKey(0).m_vPos.z, 5.0f);
    EXPECT_FLOAT_EQ(xList[0].GetPosKey(1).m_vPos.z, 5.0f);
    EXPECT_FLOAT_EQ(xList[0].GetPosKey(2).m_vPos.z, 9.0f);
    EXPECT_FLOAT_EQ(xList[1].GetPosKey(0).m_vPos.z, 9.0f);
}
