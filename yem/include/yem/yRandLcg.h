#pragma once
// The process's small linear congruential generator, one state per thread
// starting at 1: state = state * 214013 + 2531011, result bits 16 to 30.
// Scripts and game code that expect this sequence share it.
#include <cstdint>

// The next value, 0 to 32767.
int32_t YRandLcg();
// Sets the calling thread's state.
void YRandLcgSeed(uint32_t p_iSeed);
