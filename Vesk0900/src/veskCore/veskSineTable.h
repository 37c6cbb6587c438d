#pragma once
// The engine's 256-step sine table: cheap sines and cosines where a coarse
// angle is good enough (outlines sampled around circles).
#include <cstdint>

namespace Vesk {

constexpr int32_t kiSineSteps = 256;

// Entry k = sin(2 pi k / 256).
const float* SineTable();
// The entry nearest to the angle (radians, any sign).
int32_t SineIndex(float p_fAngle);
float TableSin(float p_fAngle);
// The entry a quarter turn further.
float TableCos(float p_fAngle);

}  // namespace Vesk
