#pragma once
// What the object renderer reads of loaded descriptions without drawing
// them: a component's object-space box and a camera track at a time.
#include "veskCore/veskBox.h"

#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

// The camera a track gives: eye, target, up and field of view.
struct SCameraPose
{
    Vec3 m_vEye;
    Vec3 m_vTarget;
    Vec3 m_vUp;
    float m_fFov = 0.0f;
};

// Animation keys are 0.04 s apart.
inline float g_fAnimKeySpacing = 0.04f;

// True with the box for meshes, cloths (not bone-attached ones), bill clouds
// and particle sources; false, the box untouched, for other kinds.
bool GetComponentBounds(const uint8_t* p_pkComponent, CAABox& po_rxBox);

// True when the time lay beyond the track's end before looping or
// clamping. A track without keys gives false and leaves the camera as it is.
bool EvalCameraAnim(const uint8_t* p_pkComponent, SCameraPose& po_rxCamera, const Vec3& p_krvOffset, float p_fTime,
                    bool p_bLoop);

}  // namespace Vesk
