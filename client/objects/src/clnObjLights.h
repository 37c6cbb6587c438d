#pragma once
// How the light objects' attributes read.
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace cln {

enum class ELightKind
{
    None,
    Point,
    Directional,
    Spot,
};

// "%d %d %d" as an opaque ARGB word, each component held to 0..255; white
// unless three numbers are read.
uint32_t ParseLightColor(const char* p_pkText);
// "pos", "dir", "spot"; anything else is no light.
ELightKind LightKindOf(const YStr& p_krType);
// (p_fLength, 0, 0) turned by the rotation.
Vec3 LightDirection(const Quat& p_krxRot, float p_fLength);

}  // namespace cln
