#pragma once
// The orientation that turns the debug drawing's cone axis (+x) onto an
// emitter's direction.
#include "yem/yQuat.h"
#include "yem/yVec.h"

namespace cln {

// A zero or non-finite direction keeps +x.
Quat AtmoConeOrientation(const Vec3& p_krvDir);
// A cone angle in degrees as the debug drawing's radians.
float AtmoConeRadians(float p_fDegrees);

}  // namespace cln
