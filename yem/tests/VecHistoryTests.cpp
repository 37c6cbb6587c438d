/*
 * Checks YVec3History, a vector that can look back on its last four recorded values, the pool that
 * hands out its slots, and the rotation of a Vec3 about an axis. A history takes a slot from the
 * global pool when it first needs one and records into the ring entry at a position that all
 * histories share. The frame test advances that position and then records, and GetPast counts back
 * from it. Pool and position outlive a test, so use counts are compared with those at the start
 * and the fixture resets the position.
 */
#include "yem/yVecHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void ExpectVec(const Vec3& p_krvWant, const Vec3& p_krvGot, const std::string& p_krsLabel)
{
    // Exact comparison works because the values are stored and copied, not calculated.
    EXPECT_EQ(p_krvWant.x, p_krvGot.x) << p_krsLabel;
    EXPECT_EQ(p_krvWant.y, p_krvGot.y) << p_krsLabel;
    EXPECT_EQ(p_krvWant.z, p_krvGot.z) << p_krsLabel;
}

TEST(YVec3HistoryPool, GrowsBySixteenAndReusesTheLastReturnedSlotFirst)
{
    YVec3HistoryPool xPool;
    for (int32_t i = 0; i < 17; ++i) {
        EXPECT_EQ(i, xPool.Alloc());
    }
    EXPECT_EQ(32, xPool.GetCapacity());
    EXPECT_EQ(17, xPool.GetUsed());

    EXPECT_TRUE(xPool.Release(3));
    EXPECT_TRUE(xPool.Release(9));
    EXPECT_EQ(15, xPool.GetUsed());
    // Returned slots come back last in, first out: 9, then 3. Only then follows 17, the lowest
    // slot not yet handed out.
    EXPECT_EQ(9, xPool.Alloc());
    EXPECT_EQ(3, xPool.Alloc());
    EXPECT_EQ(17, xPool.Alloc());
    EXPECT_EQ(32, xPool.GetCapacity());

    EXPECT_FALSE(xPool.Release(-1));
    EXPECT_FALSE(xPool.Release(32));
    EXPECT_EQ(18, xPool.GetUsed());
    EXPECT_EQ(nullptr, xPool.GetRing(32));
}

// Keeps the class-wide ring position at 0 for the tests around it.
class YVec3HistoryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The position wraps, so stepping it forward comes back to 0.
        while (YVec3History::GetRingPosition() != 0) {
            YVec3History::AdvanceRingPosition();
        }
    }
};

TEST_F(YVec3HistoryTest, PastValuesAfterInitStayUntilTheRingEntryIsRecorded)
{
    YVec3History vPos;
    vPos = Vec3(1, 2, 3);
    vPos.Init();
    ASSERT_GE(vPos.GetSlot(), 0);
    // Init fills all four entries with the current value, so looking back never meets an unset
    // entry.
    for (int32_t iBack = 1; iBack <= 4; ++iBack) {
        ExpectVec(Vec3(1, 2, 3), vPos.GetPast(iBack), "back " + std::to_string(iBack));
    }

    vPos = Vec3(4, 5, 6);
    ExpectVec(Vec3(4, 5, 6), vPos.GetPast(0), "current");
    ExpectVec(Vec3(1, 2, 3), vPos.GetPast(4), "not yet recorded");
    vPos.Record();
    // The ring position is 0, so the record lands in the entry four back.
    ExpectVec(Vec3(4, 5, 6), vPos.GetPast(4), "recorded");
    for (int32_t iBack = 1; iBack <= 3; ++iBack) {
        ExpectVec(Vec3(1, 2, 3), vPos.GetPast(iBack), "back " + std::to_string(iBack));
    }
}

TEST_F(YVec3HistoryTest, GetPastClampsHowFarBack)
{
    YVec3History vPos;
    vPos = Vec3(7, 7, 7);
    vPos.Init();
    vPos = Vec3(8, 8, 8);
    vPos.Record();
    vPos = Vec3(9, 9, 9);
    // Below 0 counts as 0, the current value, which needs no record; above 4 counts as 4. The 8
    // was recorded at position 0 and so lies four back, while one back still has the 7 from Init.
    const std::pair<int32_t, Vec3> vxCases[] = {
        {-3, Vec3(9, 9, 9)}, {0, Vec3(9, 9, 9)}, {1, Vec3(7, 7, 7)}, {4, Vec3(8, 8, 8)}, {9, Vec3(8, 8, 8)},
    };
    for (const auto& krCase : vxCases) {
        ExpectVec(krCase.second, vPos.GetPast(krCase.first), "back " + std::to_string(krCase.first));
    }
}

TEST_F(YVec3HistoryTest, AdvancingTheRingKeepsOneEntryPerFrame)
{
    YVec3History vPos;
    vPos.Init();
    for (int32_t iFrame = 1; iFrame <= 6; ++iFrame) {
        // Advancing comes first, so frame 6 is written at position 2, and frames 3, 4 and 5 stand
        // at 3, 0 and 1. One back from 2 is 1, frame 5; four back wraps onto 2 itself, frame 6.
        YVec3History::AdvanceRingPosition();
        vPos = Vec3(static_cast<float>(iFrame), 0, 0);
        vPos.Record();
    }
    // Frames 6, 5, 4 and 3 are kept; frame 6 is the one just recorded.
    ExpectVec(Vec3(5, 0, 0), vPos.GetPast(1), "back 1");
    ExpectVec(Vec3(4, 0, 0), vPos.GetPast(2), "back 2");
    ExpectVec(Vec3(3, 0, 0), vPos.GetPast(3), "back 3");
    ExpectVec(Vec3(6, 0, 0), vPos.GetPast(4), "back 4");
}

TEST_F(YVec3HistoryTest, HistoryOffNeverTakesASlot)
{
    YVec3HistoryPool& rxPool = YVec3HistoryPool::Global();
    int32_t iUsedBefore = rxPool.GetUsed();
    YVec3History vPos;
    EXPECT_EQ(YVec3History::kiSlotNone, vPos.GetSlot());
    // Release turns history off even if no slot was held. Until EnableHistory is called, Record
    // and Init leave the pool alone and GetPast gives the current value.
    vPos.Release();
    EXPECT_EQ(YVec3History::kiSlotOff, vPos.GetSlot());
    vPos = Vec3(1, 1, 1);
    vPos.Record();
    vPos.Init();
    EXPECT_EQ(YVec3History::kiSlotOff, vPos.GetSlot());
    EXPECT_EQ(iUsedBefore, rxPool.GetUsed());
    ExpectVec(Vec3(1, 1, 1), vPos.GetPast(2), "no history");

    vPos.EnableHistory();
    EXPECT_EQ(YVec3History::kiSlotNone, vPos.GetSlot());
    vPos.Record();
    EXPECT_GE(vPos.GetSlot(), 0);
    int32_t iSlot = vPos.GetSlot();
    vPos.EnableHistory();
    EXPECT_EQ(iSlot, vPos.GetSlot());
}

TEST_F(YVec3HistoryTest, CopiesNeverShareASlotAndDestructionReturnsIt)
{
    YVec3HistoryPool& rxPool = YVec3HistoryPool::Global();
    int32_t iUsedBefore = rxPool.GetUsed();
    {
        auto pxFirst = std::make_unique<YVec3History>();
        *pxFirst = Vec3(1, 2, 3);
        pxFirst->Init();
        // The copy takes the value but no slot. With a shared slot two vectors would write the
        // same ring and both return it to the pool.
        YVec3History vCopy(*pxFirst);
        EXPECT_EQ(YVec3History::kiSlotNone, vCopy.GetSlot());
        ExpectVec(Vec3(1, 2, 3), vCopy, "copied value");
        vCopy.Init();
        EXPECT_NE(pxFirst->GetSlot(), vCopy.GetSlot());

        YVec3History vOff;
        vOff.Release();
        YVec3History vOffCopy(vOff);
        EXPECT_EQ(YVec3History::kiSlotOff, vOffCopy.GetSlot());

        int32_t iSlot = vCopy.GetSlot();
        // Assignment copies the value and leaves the target with its own slot.
        vCopy = *pxFirst;
        EXPECT_EQ(iSlot, vCopy.GetSlot());
        EXPECT_EQ(iUsedBefore + 2, rxPool.GetUsed());
        pxFirst.reset();
        EXPECT_EQ(iUsedBefore + 1, rxPool.GetUsed());
    }
    EXPECT_EQ(iUsedBefore, rxPool.GetUsed());
}

TEST(Vec3RotateAxis, TurnsClockwiseSeenFromTheAxisTip)
{
    const float kfQuarter = kfMathPi / 2.0f;
    struct Case
    {
        const char* pkName;
        Vec3 vIn;
        Vec3 vAxis;
        float fAngle;
        Vec3 vWant;
    };
    // 1/sqrt(3) gives the diagonal axis length 1, like the other axes.
    const float kfInvSqrt3 = 0.57735026f;
    // Positive angles turn against the right-hand rule: +90 about z takes x to -y. About the
    // diagonal, +120 takes x to z, where the right-hand rule would give y.
    const Case vxCases[] = {
        {"x about z by +90", {1, 0, 0}, {0, 0, 1}, kfQuarter, {0, -1, 0}},
        {"y about z by +90", {0, 1, 0}, {0, 0, 1}, kfQuarter, {1, 0, 0}},
        {"x about z by -90", {1, 0, 0}, {0, 0, 1}, -kfQuarter, {0, 1, 0}},
        {"y about x by +90", {0, 1, 0}, {1, 0, 0}, kfQuarter, {0, 0, -1}},
        {"z about y by +90", {0, 0, 1}, {0, 1, 0}, kfQuarter, {-1, 0, 0}},
        {"the axis itself stays", {0, 0, 2}, {0, 0, 1}, 1.0f, {0, 0, 2}},
        {"x about the diagonal by +120",
         {1, 0, 0},
         {kfInvSqrt3, kfInvSqrt3, kfInvSqrt3},
         2.0f * kfMathPi / 3.0f,
         {0, 0, 1}},
        {"half turn", {1, 2, 3}, {0, 0, 1}, kfMathPi, {-1, -2, 3}},
        {"no turn", {1, 2, 3}, {0, 1, 0}, 0.0f, {1, 2, 3}},
    };
    for (const Case& krCase : vxCases) {
        Vec3 vVec = krCase.vIn;
        Vec3& rvResult = vVec.RotateAxis(krCase.vAxis, krCase.fAngle);
        EXPECT_EQ(&vVec, &rvResult) << krCase.pkName;
        // kfMathPi is a rounded float, so quarter and half turns leave small errors in the
        // results.
        EXPECT_NEAR(krCase.vWant.x, vVec.x, 1e-5f) << krCase.pkName;
        EXPECT_NEAR(krCase.vWant.y, vVec.y, 1e-5f) << krCase.pkName;
        EXPECT_NEAR(krCase.vWant.z, vVec.z, 1e-5f) << krCase.pkName;
    }
}

}  // namespace
