/*
 * Checks on the process-wide clocks that syncing moves game time to the given value although sync
 * reports itself disabled, and that the scaled clock advances on Update.
 */
#include "veskCore/veskClock.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace Vesk;

TEST(ClockWinTest, ProcessGameClockAndSyncFollowTheServer)
{
    CGameTimeSync& rxSync = CGameTimeSync::Get();
    EXPECT_FALSE(rxSync.IsEnabled());
    rxSync.SyncTo(500.0);
    EXPECT_NEAR(500.0, CGameClock::Get().GetTime(), 0.05);
    CScaledClock& rxEngine = GetGameClock();
    const int64_t iBefore = rxEngine.GetTime();
    Sleep(20);
    rxEngine.Update();
    EXPECT_GT(rxEngine.GetTime(), iBefore);
}
