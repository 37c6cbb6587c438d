#include "veskCore/veskScratchBufferPool.h"

#include <gtest/gtest.h>

using namespace Vesk;

namespace {

void FillFrame(CScratchBufferPool& p_rxPool)
{
    p_rxPool.Acquire(3, 3);
    p_rxPool.m_vxStatic.push_back({1, 2, -1, 0, 0});
    p_rxPool.m_vxDynamic.push_back({4, {}, 2, -1, 0, 0, {}});
}

}  // namespace

TEST(ScratchBufferPool, DisabledPoolHandsOutNothing)
{
    CScratchBufferPool xPool;
    EXPECT_EQ(xPool.Acquire(3, 3), nullptr);
    EXPECT_EQ(xPool.GetRecordCount(), 0);
    xPool.m_bEnabled = true;
    SScratchRecord* pxRecord = xPool.Acquire(4, 6);
    ASSERT_NE(pxRecord, nullptr);
    EXPECT_EQ(pxRecord->m_vfPositions.size(), 12u);
    EXPECT_EQ(pxRecord->m_viIndices.size(), 6u);
    EXPECT_EQ(xPool.GetRecordCount(), 1);
}

TEST(ScratchBufferPool, FrameEndKeepsTheQueuedDrawsShutdownEmptiesAll)
{
    CScratchBufferPool xPool;
    xPool.m_bEnabled = true;
    FillFrame(xPool);
    xPool.EndFrame();
    EXPECT_EQ(xPool.GetRecordCount(), 0);
    EXPECT_TRUE(xPool.m_vxStatic.empty());
    // The reflection empties the queued draws once it has drawn them.
    EXPECT_EQ(xPool.m_vxDynamic.size(), 1u);

    FillFrame(xPool);
    xPool.FreeBuffers();
    EXPECT_EQ(xPool.GetRecordCount(), 0);
    EXPECT_EQ(xPool.m_vxStatic.size(), 1u);
    xPool.Destroy();
    EXPECT_EQ(xPool.GetRecordCount(), 0);
    EXPECT_TRUE(xPool.m_vxStatic.empty());
    EXPECT_TRUE(xPool.m_vxDynamic.empty());
}

TEST(ScratchBufferPool, DisabledPoolDropsQueuedDrawsEachFrame)
{
    // Stream builders queue draws whenever they hold the pool; with no
    // reflection to take them they must not pile up frame after frame.
    CScratchBufferPool xPool;
    for (int32_t i = 0; i < 3; ++i) {
        FillFrame(xPool);
        xPool.EndFrame();
    }
    EXPECT_TRUE(xPool.m_vxDynamic.empty());
    EXPECT_TRUE(xPool.m_vxStatic.empty());
}
