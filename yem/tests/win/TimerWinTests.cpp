/*
 * Checks that both clocks of YTimer run forward in step over a short sleep.
 */
#include "yem/yTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(ProcessTimer, RunsForwardInStep)
{
    YTimer::Init();
    const int64_t kiStamp = YTimer::GetTimestamp();
    const int64_t kiElapsed = YTimer::GetElapsedMs();
    EXPECT_GE(kiElapsed, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int64_t kiStampDiff = YTimer::GetTimestamp() - kiStamp;
    const int64_t kiElapsedDiff = YTimer::GetElapsedMs() - kiElapsed;
    EXPECT_GE(kiStampDiff, 25000);
    EXPECT_GE(kiElapsedDiff, 25);
    // The stamp counts microseconds, so 30000 becomes 30 before the two differences are compared;
    // stamps may lead by under 5 ms.
    EXPECT_LT(kiStampDiff / 1000 - kiElapsedDiff, 5);
    EXPECT_GT(YTimer::ReadFrequency(), 0);
}

}  // namespace
