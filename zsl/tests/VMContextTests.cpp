#include "zslProcess.h"
#include "zslVMContext.h"
#include "zslVMError.h"

#include <gtest/gtest.h>

namespace {

// Distinct fake register values; frames only store and compare them.
CClassDesc* const kpxClass = reinterpret_cast<CClassDesc*>(0x1000);
CClassInstance* const kpxInst = reinterpret_cast<CClassInstance*>(0x2000);
CProcCode* const kpxProc = reinterpret_cast<CProcCode*>(0x3000);
CProcCode* const kpxOtherProc = reinterpret_cast<CProcCode*>(0x4000);

class VMContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xProcess.GetMonitor().m_bExceptionsDisabled = true;
        ASSERT_TRUE(m_rxContext.PushMarkerFrame());
        ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 10, 3, 7));
    }

    CZSLProcess m_xProcess;
    CVMContext& m_rxContext = m_xProcess.GetDefCtx();
};

TEST_F(VMContextTest, CallOnTheSameInstanceSavesOnlyThePackedWordAndFlags)
{
    const int32_t iBefore = m_rxContext.GetCallStackSize();
    ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 0, 5, 8));
    EXPECT_EQ(m_rxContext.GetCallStackSize() - iBefore, 2);
    ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxOtherProc, 0, 6, 9));
    EXPECT_EQ(m_rxContext.GetCallStackSize() - iBefore, 5) << "another method also saves CS";

    m_rxContext.PopFrame(false);
    EXPECT_EQ(m_rxContext.m_pxCS, kpxProc);
    EXPECT_EQ(m_rxContext.m_iVI, 8);
    m_rxContext.PopFrame(false);
    EXPECT_EQ(m_rxContext.m_iIP, 10);
    EXPECT_EQ(m_rxContext.m_iFP, 3);
    EXPECT_EQ(m_rxContext.m_iVI, 7);
    EXPECT_EQ(m_rxContext.m_pxCI, kpxInst);
}

TEST_F(VMContextTest, LargeRegistersAndNegativeVITravelThroughAFrame)
{
    m_rxContext.m_iIP = 0x12345;
    m_rxContext.m_iVI = -1;
    ASSERT_TRUE(m_rxContext.PushFrame(nullptr, nullptr, kpxOtherProc, 0, 0, 2));
    EXPECT_EQ(m_rxContext.m_pxCC, nullptr);
    m_rxContext.PopFrame(false);
    EXPECT_EQ(m_rxContext.m_iIP, 0x12345);
    EXPECT_EQ(m_rxContext.m_iFP, 3);
    EXPECT_EQ(m_rxContext.m_iVI, 0xFFFF);
    EXPECT_EQ(m_rxContext.m_pxCC, kpxClass);
    EXPECT_EQ(m_rxContext.m_pxCS, kpxProc);
}

TEST_F(VMContextTest, FrameBeyondTheDepthLimitIsRefusedWithError9)
{
    m_xProcess.m_iCallDepthLimit = 3;
    ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 1, 1, 1));
    EXPECT_FALSE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxOtherProc, 2, 2, 2));
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrCallDepth);
    EXPECT_EQ(m_rxContext.m_pxCS, kpxProc);
    EXPECT_EQ(m_rxContext.m_iIP, 1);
    EXPECT_EQ(m_xProcess.m_iMaxCallDepthReached, 4);
}

TEST(VMContext, TopLevelFrameOpenedWithVIMinusOneStopsInsteadOfClearing)
{
    CZSLProcess xProcess;
    CVMContext& rxContext = xProcess.GetDefCtx();
    rxContext.m_iVI = -1;
    ASSERT_TRUE(rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 4, 0, 3));
    rxContext.PopFrame(false);
    EXPECT_TRUE(rxContext.m_bStop);
    EXPECT_EQ(rxContext.m_pxCS, kpxProc);

    rxContext.m_bStop = false;
    rxContext.m_pxCS = nullptr;
    rxContext.m_iVI = 0;
    ASSERT_TRUE(rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 4, 0, 3));
    EXPECT_FALSE(rxContext.Run()) << "no interpreter for pending script code";
    rxContext.PopFrame(false);
    EXPECT_FALSE(rxContext.m_bStop);
    EXPECT_EQ(rxContext.m_pxCS, nullptr);
    EXPECT_EQ(rxContext.GetCallDepth(), 0);
}

}  // namespace
