/*
 * Per-thread linear congruential generator: the state wraps modulo 2^32 and draws return bits 16
 * to 30.
 */
#include "yem/yRandLcg.h"

namespace {
thread_local uint32_t t_iRandLcgState = 1;
}

int32_t YRandLcg()
{
    t_iRandLcgState = t_iRandLcgState * 214013u + 2531011u;
    return static_cast<int32_t>((t_iRandLcgState >> 16) & 0x7FFF);
}

void YRandLcgSeed(uint32_t p_iSeed)
{
    t_iRandLcgState = p_iSeed;
}
