/*
 * Covers id generation at two levels: YGuidFromRpc, which turns an RPC creation call and its
 * status into bytes or a failure, and CGuid::Generate, which draws on a replaceable source. The
 * first is driven by a fake creation function whose status sits in a global, the second by static
 * functions installed with CGuid::SetSource. An installed source outlives the test body, so the
 * fixture puts the platform's back.
 */
#include "win/yGuidWin.h"
#include "../IdTestSupport.h"
#include "yem/yGuid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

RPC_STATUS g_iFakeStatus = RPC_S_OK;

RPC_STATUS RPC_ENTRY FakeCreate(UUID* po_pxId)
{
    // The bytes are filled in whatever the status, so a caller that ignored a failing status would
    // be caught copying them.
    std::memset(po_pxId, 0x3C, sizeof(*po_pxId));
    return g_iFakeStatus;
}

TEST(GuidRpc, OnlyUsableStatusesGiveAnId)
{
    struct Case
    {
        RPC_STATUS m_iStatus;
        bool m_bMade;
    };
    const Case vxCases[] = {
        {RPC_S_OK, true},
        {RPC_S_UUID_LOCAL_ONLY, true},
        {RPC_S_UUID_NO_ADDRESS, false},
        {RPC_S_OUT_OF_MEMORY, false},
    };
    for (const Case& krCase : vxCases) {
        g_iFakeStatus = krCase.m_iStatus;
        uint8_t viBytes[CGuid::kiBytes] = {};
        EXPECT_EQ(krCase.m_bMade, YGuidFromRpc(&FakeCreate, viBytes)) << krCase.m_iStatus;
        // The last byte stands for the whole id: 0x3C if it was copied, or the initial 0 if the
        // status was refused.
        EXPECT_EQ(krCase.m_bMade ? 0x3C : 0, viBytes[15]) << krCase.m_iStatus;
    }
}

TEST(GuidRpc, GeneratedIdsAreSequentialVersionOne)
{
    CGuid xFirst;
    CGuid xSecond;
    ASSERT_TRUE(xFirst.Generate());
    ASSERT_TRUE(xSecond.Generate());
    EXPECT_NE(xFirst, xSecond);
    // Data3 is stored little-endian: its high byte, with the version, is byte 7.
    EXPECT_EQ(1, xFirst.GetBytes()[7] >> 4) << xFirst.ToHexString(2, ' ').c_str();
}

TEST(GuidRpc, OtherThreadsGenerateToo)
{
    CGuid xOnThread;
    bool bMade = false;
    // The lambda writes to locals of this test by reference, so the join must come before either
    // of them is read.
    std::thread xThread([&] { bMade = xOnThread.Generate(); });
    xThread.join();
    CGuid xHere;
    ASSERT_TRUE(bMade);
    ASSERT_TRUE(xHere.Generate());
    EXPECT_NE(xOnThread, xHere);
}

// Restores the platform's id source after each test.
class GuidGenerateTest : public testing::Test
{
protected:
    void TearDown() override { CGuid::SetSource(nullptr); }

    static bool Failing(uint8_t* po_piBytes)
    {
        std::memset(po_piBytes, 0x5A, CGuid::kiBytes);  // half-written output must not leak out
        return false;
    }
    static bool AllZero(uint8_t* po_piBytes)
    {
        std::memset(po_piBytes, 0, CGuid::kiBytes);
        return true;
    }
    static bool Fixed(uint8_t* po_piBytes)
    {
        for (int32_t i = 0; i < CGuid::kiBytes; ++i) {
            po_piBytes[i] = static_cast<uint8_t>(0xA0 + i);
        }
        return true;
    }
};

TEST_F(GuidGenerateTest, SourceFailureIsReportedAndNeverGivesAnId)
{
    // One source reports failure and the other reports success with an all-zero id; Generate must
    // refuse both. Starting from a non-null id shows that a failure also clears the old value.
    for (CGuid::SourceFunc pfSource : {&Failing, &AllZero}) {
        CGuid::SetSource(pfSource);
        CGuid xGuid = CountingGuid(1);
        EXPECT_FALSE(xGuid.Generate());
        EXPECT_TRUE(xGuid.IsNull());
    }
}

TEST_F(GuidGenerateTest, TakesTheSixteenBytesOfTheSource)
{
    // SetSource returns the source it replaces, and null selects the platform's again. Both calls
    // here check that along the way.
    EXPECT_EQ(&CGuid::PlatformSource, CGuid::SetSource(&Fixed));
    CGuid xGuid;
    ASSERT_TRUE(xGuid.Generate());
    EXPECT_EQ(CountingGuid(0xA0), xGuid);
    EXPECT_EQ(&Fixed, CGuid::SetSource(nullptr));
}

TEST_F(GuidGenerateTest, PlatformGivesDistinctIds)
{
    CGuid xFirst;
    CGuid xSecond;
    ASSERT_TRUE(xFirst.Generate());
    ASSERT_TRUE(xSecond.Generate());
    EXPECT_FALSE(xFirst.IsNull());
    EXPECT_NE(xFirst, xSecond);
}

}  // namespace
