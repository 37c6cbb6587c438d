#pragma once
// Small routines of the object manager's neighbours: the mask-word bit of an
// object, a clamped colour, and two quaternion forms.
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>

namespace ZEM {
class CObjBase;
}

namespace cln {

// Sets (p_bClear false) or clears one bit 0..31 of the object's mask word;
// a changed word is reported with UF_RndInvMask. Other bit numbers do
// nothing.
void SetMaskBit(ZEM::CObjBase& p_rxObj, int32_t p_iBit, bool p_bClear);
// Alpha 255 and each of r, g, b clamped to 0..255 (blue in the low byte).
uint32_t MakeColor(int32_t p_iR, int32_t p_iG, int32_t p_iB);
// Components within 0.0001 of 0 or 1 snap to it; the angle is 2 acos(w)
// with w clamped to -1..1; the axis (1, 0, 0) when it has no direction.
void ToAxisAngle(const Quat& p_krxRot, Vec3& po_rvAxis, float& po_rfAngle);
// The turn about the z axis: (0, 0, sin(a / 2), cos(a / 2)).
Quat FromAngleZ(float p_fAngle);

}  // namespace cln
