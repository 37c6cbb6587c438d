/*
 * Builds two command blocks, one with an argument writer and one without arguments, between two
 * timer readings and checks that both timestamps lie in that range.
 */
#include "win/zemCmdPlatform.h"
#include "yem/yTimer.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"

#include <gtest/gtest.h>

using namespace ZEM;

TEST(CmdPlatform, NewBlocksCarryTheProcessTimersStamp)
{
    UseCmdPlatformClock();
    const int64_t iBefore = YTimer::GetTimestamp();
    CEvtPointer xBuilt;
    CEvtPointer xEmpty;
    ASSERT_TRUE(BuildCmd(xBuilt, GetSGObjCmdTag(), 1, [](YArc&) {}));
    ASSERT_TRUE(BuildCmdNoArgs(xEmpty, GetSGObjCmdTag(), 2));
    const int64_t iAfter = YTimer::GetTimestamp();
    // Clears the global clock before the checks, so later tests don't inherit it.
    SetCmdClock(nullptr);

    for (const CEvtPointer* pkBlock : {&xBuilt, &xEmpty}) {
        EXPECT_GE((*pkBlock)->m_iTimestamp, iBefore);
        EXPECT_LE((*pkBlock)->m_iTimestamp, iAfter);
    }
}
