#pragma once
// The cone of a directional positional sound.
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

// A directional sound: full volume inside the inner angle, the outside
// volume beyond the outer one, blended between; angles in degrees, the
// direction in world axes.
struct SSoundCone
{
    Vec3 m_vDir{1.0f, 0.0f, 0.0f};
    int32_t m_iInnerAngle = 360;
    int32_t m_iOuterAngle = 360;
    // 0..100, like every other volume of the layer.
    int32_t m_iOutsideVolume = 100;

    // The form every layer can take: angles in 0..360 with the outer one
    // not below the inner one, the volume in 0..100, a unit direction.
    // False for a direction of no length or not finite (the sound then
    // plays the same all round).
    bool Normalise();
};

}  // namespace Vesk
