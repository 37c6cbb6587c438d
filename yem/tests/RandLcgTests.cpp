/*
 * Pins YRandLcg to known values and its 0 to 32767 range, and shows that the generator state
 * belongs to the calling thread.
 */
#include "yem/yRandLcg.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int32_t> RandLcgDraws(int32_t p_iCount)
{
    std::vector<int32_t> viDraws;
    for (int32_t i = 0; i < p_iCount; ++i) {
        viDraws.push_back(YRandLcg());
    }
    return viDraws;
}

}  // namespace

TEST(RandLcg, SeedOneGivesTheKnownSequence)
{
    YRandLcgSeed(1);
    EXPECT_EQ(RandLcgDraws(3), (std::vector<int32_t>{41, 18467, 6334}));
    // A large state still gives only bits 16 to 30.
    YRandLcgSeed(0xFFFFFFFFu);
    for (int32_t iValue : RandLcgDraws(1000)) {
        EXPECT_LE(0, iValue);
        EXPECT_GE(32767, iValue);
    }
}

TEST(RandLcg, EveryThreadStartsAtStateOne)
{
    // Moves this thread's state off one; if threads shared it, the new thread would not draw 41,
    // 18467, 6334.
    YRandLcgSeed(12345);
    YRandLcg();
    std::vector<int32_t> viOther;
    std::thread xThread([&viOther] { viOther = RandLcgDraws(3); });
    xThread.join();
    EXPECT_EQ(viOther, (std::vector<int32_t>{41, 18467, 6334}));
}
