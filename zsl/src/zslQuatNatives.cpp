// Natives of the script class Quat: the base library's quaternion and the
// formulas of zslQuatMath.h. Nothing is tested: a zero divisor gives what
// the floating-point unit makes of it.
#include "zslBaseLib.zslbind.h"
#include "zslQuatMath.h"

#include <cmath>
#include <cstring>

// The instance argument is not used. The object is allocated with new and handed to the caller,
// and none of these natives deletes it.
Quat* ZslNative_Quat_constructor(CClassInstance*)
{
    return new Quat();
}
// Returns the receiver itself and not a copy, as the compound assignments below do, so a chained
// script expression goes on working with the same object.
Quat* ZslNative_Quat_op_Assign(Quat* p_pxSelf, const Quat& p_krxO)
{
    *p_pxSelf = p_krxO;
    return p_pxSelf;
}
// The length is the root of the dot product of the quaternion with itself: (1, 2, 2, 4) gives 1 +
// 4 + 4 + 16 = 25, so 5. AbsSquare stops before the root.
float ZslNative_Quat_Abs(Quat* p_pxSelf)
{
    return std::sqrt(zslquat::Dot(*p_pxSelf, *p_pxSelf));
}
float ZslNative_Quat_AbsSquare(Quat* p_pxSelf)
{
    return zslquat::Dot(*p_pxSelf, *p_pxSelf);
}
// w becomes 0 as well, so this is not the identity, which needs w = 1. The squared length is then
// 0, the divisor that Invert works with.
void ZslNative_Quat_Clear(Quat* p_pxSelf)
{
    *p_pxSelf = Quat(0.0f, 0.0f, 0.0f, 0.0f);
}
// Gives the same value as InvertU. It undoes the rotation without a division, which is the true
// inverse for a quaternion of length 1.
void ZslNative_Quat_Conjugate(Quat* p_pxSelf)
{
    *p_pxSelf = zslquat::Conjugate(*p_pxSelf);
}
float ZslNative_Quat_Dot(Quat* p_pxSelf, const Quat& p_krxO)
{
    return zslquat::Dot(*p_pxSelf, p_krxO);
}
// Negates all four components. The rotation stays the same, but op_Equal tells the two forms
// apart.
void ZslNative_Quat_Flip(Quat* p_pxSelf)
{
    *p_pxSelf = zslquat::Scaled(*p_pxSelf, -1.0f);
}
void ZslNative_Quat_FromAxisAngle(Quat* p_pxSelf, const Vec3& p_vAxis, float p_fAngle)
{
    p_pxSelf->FromAxisAngle(p_vAxis, p_fAngle);
}
void ZslNative_Quat_FromDir(Quat* p_pxSelf, const Vec3& p_vDir)
{
    p_pxSelf->FromDir(p_vDir);
}
void ZslNative_Quat_FromMat4(Quat* p_pxSelf, const Mat4& p_krmMat)
{
    p_pxSelf->FromMat4(p_krmMat);
}
// The components are passed on as Euler angles in the order x, y, z.
void ZslNative_Quat_FromVec3(Quat* p_pxSelf, const Vec3& p_vRot)
{
    p_pxSelf->FromEuler(p_vRot.x, p_vRot.y, p_vRot.z);
}
void ZslNative_Quat_FromXYDir(Quat* p_pxSelf, float p_fX, float p_fY)
{
    p_pxSelf->FromXYDir(p_fX, p_fY);
}
// The receiver stays as it is and the result goes to the argument. Dividing by the squared length
// makes it hold for other lengths too: (0, 0, 0, 2) gives w = 2 / 4 = 0.5, and 2 * 0.5 = 1.
void ZslNative_Quat_GetInv(Quat* p_pxSelf, Quat& po_rxInv)
{
    po_rxInv = zslquat::Inverse(*p_pxSelf);
}
void ZslNative_Quat_GetInvU(Quat* p_pxSelf, Quat& po_rxInv)
{
    po_rxInv = zslquat::Conjugate(*p_pxSelf);
}
Quat ZslNative_Quat_GetNormalized(Quat* p_pxSelf)
{
    return zslquat::Normalized(*p_pxSelf);
}
float ZslNative_Quat_GetW(Quat* p_pxSelf)
{
    return p_pxSelf->w;
}
float ZslNative_Quat_GetX(Quat* p_pxSelf)
{
    return p_pxSelf->x;
}
float ZslNative_Quat_GetY(Quat* p_pxSelf)
{
    return p_pxSelf->y;
}
float ZslNative_Quat_GetZ(Quat* p_pxSelf)
{
    return p_pxSelf->z;
}
Quat ZslNative_Quat_Identity()
{
    return Quat();
}
void ZslNative_Quat_Invert(Quat* p_pxSelf)
{
    *p_pxSelf = zslquat::Inverse(*p_pxSelf);
}
void ZslNative_Quat_InvertU(Quat* p_pxSelf)
{
    *p_pxSelf = zslquat::Conjugate(*p_pxSelf);
}
// Compares exactly, with no tolerance, so a product that rounding left slightly off is not the
// identity. Neither is (0, 0, 0, -1), though it stands for the same rotation.
bool ZslNative_Quat_IsIdentity(Quat* p_pxSelf)
{
    return p_pxSelf->x == 0.0f && p_pxSelf->y == 0.0f && p_pxSelf->z == 0.0f && p_pxSelf->w == 1.0f;
}
void ZslNative_Quat_Lerp(Quat* p_pxSelf, const Quat& p_krxS, float p_fIPol)
{
    *p_pxSelf = zslquat::Lerp(*p_pxSelf, p_krxS, p_fIPol);
}
void ZslNative_Quat_Normalize(Quat* p_pxSelf)
{
    *p_pxSelf = zslquat::Normalized(*p_pxSelf);
}
// The suffix _2 marks a second native for the same script name with other argument types, as with
// op_Div_2 and VecRotateU_2.
Quat* ZslNative_Quat_constructor_2(CClassInstance*, float p_fX, float p_fY, float p_fZ, float p_fW)
{
    return new Quat(p_fX, p_fY, p_fZ, p_fW);
}
// The new rotation is the right operand. Quaternion products do not commute, so swapping the
// operands would give another rotation. RotateY keeps the same order.
void ZslNative_Quat_RotateX(Quat* p_pxSelf, float p_fAngle)
{
    *p_pxSelf = *p_pxSelf * zslquat::RotationX(p_fAngle);
}
void ZslNative_Quat_RotateY(Quat* p_pxSelf, float p_fAngle)
{
    *p_pxSelf = *p_pxSelf * zslquat::RotationY(p_fAngle);
}
void ZslNative_Quat_RotateZ(Quat* p_pxSelf, float p_fAngle)
{
    p_pxSelf->RotateZ(p_fAngle);
}
Quat ZslNative_Quat_RotationX(float p_fAngle)
{
    return zslquat::RotationX(p_fAngle);
}
Quat ZslNative_Quat_RotationY(float p_fAngle)
{
    return zslquat::RotationY(p_fAngle);
}
Quat ZslNative_Quat_RotationZ(float p_fAngle)
{
    return zslquat::RotationZ(p_fAngle);
}
void ZslNative_Quat_Scale(Quat* p_pxSelf, float p_fFact)
{
    p_pxSelf->Scale(p_fFact);
}
void ZslNative_Quat_SetIdentity(Quat* p_pxSelf)
{
    *p_pxSelf = Quat();
}
void ZslNative_Quat_SetRotationX(Quat* p_pxSelf, float p_fAngle)
{
    *p_pxSelf = zslquat::RotationX(p_fAngle);
}
void ZslNative_Quat_SetRotationY(Quat* p_pxSelf, float p_fAngle)
{
    *p_pxSelf = zslquat::RotationY(p_fAngle);
}
void ZslNative_Quat_SetRotationZ(Quat* p_pxSelf, float p_fAngle)
{
    *p_pxSelf = zslquat::RotationZ(p_fAngle);
}
// Writes one component and leaves the other three alone, so the length changes with it. A caller
// that sets components one by one has to restore unit length itself where it needs it.
void ZslNative_Quat_SetW(Quat* p_pxSelf, float p_fVal)
{
    p_pxSelf->w = p_fVal;
}
void ZslNative_Quat_SetX(Quat* p_pxSelf, float p_fVal)
{
    p_pxSelf->x = p_fVal;
}
void ZslNative_Quat_SetXYZW(Quat* p_pxSelf, float p_fX, float p_fY, float p_fZ, float p_fW)
{
    *p_pxSelf = Quat(p_fX, p_fY, p_fZ, p_fW);
}
void ZslNative_Quat_SetY(Quat* p_pxSelf, float p_fVal)
{
    p_pxSelf->y = p_fVal;
}
void ZslNative_Quat_SetZ(Quat* p_pxSelf, float p_fVal)
{
    p_pxSelf->z = p_fVal;
}
void ZslNative_Quat_Slerp(Quat* p_pxSelf, const Quat& p_krxS, float p_fIPol)
{
    p_pxSelf->Slerp(p_krxS, p_fIPol);
}
// Slerps with a default quaternion, the value SetIdentity stores, as the other end. The factor is
// therefore an interpolation fraction and no multiplier of the components as in op_Mul_2.
void ZslNative_Quat_Sscale(Quat* p_pxSelf, float p_fFact)
{
    p_pxSelf->Slerp(Quat(), p_fFact);
}
void ZslNative_Quat_ToAxisAngle(Quat* p_pxSelf, void* po_rvAxis, float* po_rfAngle)
{
    Vec3 vAxis;
    float fAngle = 0.0f;
    // The formula takes the quaternion by non-const reference and snaps components in place, so
    // this call can change the receiver. Locals take the results, which lets either output pointer
    // be null.
    zslquat::ToAxisAngle(*p_pxSelf, vAxis, fAngle);
    if (po_rvAxis != nullptr) {
        // The target is untyped, so the value is copied as bytes. The caller must provide room for
        // a whole Vec3.
        std::memcpy(po_rvAxis, &vAxis, sizeof vAxis);
    }
    if (po_rfAngle != nullptr) {
        *po_rfAngle = fAngle;
    }
}
void ZslNative_Quat_ToMat4(Quat* p_pxSelf, void* po_rMat)
{
    if (po_rMat != nullptr) {
        const Mat4 xM = zslquat::ToMat4(*p_pxSelf);
        // Copies the whole element array, so the target needs room for all of xM.m. With a null
        // target the matrix is not even computed.
        std::memcpy(po_rMat, xM.m, sizeof xM.m);
    }
}
void ZslNative_Quat_ToMat4U(Quat* p_pxSelf, void* po_rMat)
{
    if (po_rMat != nullptr) {
        const Mat4 xM = zslquat::ToMat4U(*p_pxSelf);
        std::memcpy(po_rMat, xM.m, sizeof xM.m);
    }
}
YStr ZslNative_Quat_ToString(Quat* p_pxSelf)
{
    return p_pxSelf->ToString();
}
void ZslNative_Quat_ToVec3(Quat* p_pxSelf, void* po_rvRot)
{
    if (po_rvRot != nullptr) {
        const Vec3 vRot = p_pxSelf->ToVec3();
        std::memcpy(po_rvRot, &vRot, sizeof vRot);
    }
}
// The argument is input and output at once: copied into a local, rotated, and written back. Just
// the size of a Vec2 is read and written, so whatever follows it in memory stays untouched.
void ZslNative_Quat_VecRotateU(Quat* p_pxSelf, void* po_rvPos)
{
    if (po_rvPos != nullptr) {
        Vec2 vPos;
        std::memcpy(&vPos, po_rvPos, sizeof vPos);
        vPos = zslquat::VecRotateU(*p_pxSelf, vPos);
        std::memcpy(po_rvPos, &vPos, sizeof vPos);
    }
}
void ZslNative_Quat_VecRotateU_2(Quat* p_pxSelf, void* po_rvPos)
{
    if (po_rvPos != nullptr) {
        Vec3 vPos;
        std::memcpy(&vPos, po_rvPos, sizeof vPos);
        // The base library's function rotates the local in place, so nothing is assigned here,
        // unlike in the Vec2 form.
        p_pxSelf->VecRotateU(vPos);
        std::memcpy(po_rvPos, &vPos, sizeof vPos);
    }
}
// Hands out the address of the component inside the object. Writes through it change the
// quaternion directly, and it is valid only while the object lives. The same holds for X, Y and Z.
float* ZslNative_Quat_W(Quat* p_pxSelf)
{
    return &p_pxSelf->w;
}
float* ZslNative_Quat_X(Quat* p_pxSelf)
{
    return &p_pxSelf->x;
}
float* ZslNative_Quat_Y(Quat* p_pxSelf)
{
    return &p_pxSelf->y;
}
float* ZslNative_Quat_Z(Quat* p_pxSelf)
{
    return &p_pxSelf->z;
}
Quat ZslNative_Quat_op_Add(Quat* p_pxSelf, const Quat& p_krxO)
{
    return zslquat::Sum(*p_pxSelf, p_krxO, 1.0f);
}
Quat* ZslNative_Quat_op_AddAssign(Quat* p_pxSelf, const Quat& p_krxO)
{
    *p_pxSelf = zslquat::Sum(*p_pxSelf, p_krxO, 1.0f);
    return p_pxSelf;
}
// Multiplies by the inverse on the right, so that (a / b) * b gives a again, up to rounding.
Quat ZslNative_Quat_op_Div(Quat* p_pxSelf, const Quat& p_krxO)
{
    return *p_pxSelf * zslquat::Inverse(p_krxO);
}
Quat ZslNative_Quat_op_Div_2(Quat* p_pxSelf, float p_fScalar)
{
    return Quat(p_pxSelf->x / p_fScalar, p_pxSelf->y / p_fScalar, p_pxSelf->z / p_fScalar, p_pxSelf->w / p_fScalar);
}
// Multiplies by the reciprocal where op_Div_2 divides each component, so the two can differ in the
// last bit.
Quat* ZslNative_Quat_op_DivAssign(Quat* p_pxSelf, float p_fScalar)
{
    *p_pxSelf = zslquat::Scaled(*p_pxSelf, 1.0f / p_fScalar);
    return p_pxSelf;
}
// The product is complete before the receiver is overwritten, so the argument may be the receiver
// itself.
Quat* ZslNative_Quat_op_DivAssign_2(Quat* p_pxSelf, const Quat& p_krxO)
{
    *p_pxSelf = *p_pxSelf * zslquat::Inverse(p_krxO);
    return p_pxSelf;
}
// Exact comparison by component: 0 and -0 are equal, and a NaN makes a quaternion unequal even to
// itself.
bool ZslNative_Quat_op_Equal(Quat* p_pxSelf, const Quat& p_krxO)
{
    return p_pxSelf->x == p_krxO.x && p_pxSelf->y == p_krxO.y && p_pxSelf->z == p_krxO.z && p_pxSelf->w == p_krxO.w;
}
Quat ZslNative_Quat_op_Mul(Quat* p_pxSelf, const Quat& p_krxO)
{
    return *p_pxSelf * p_krxO;
}
Quat ZslNative_Quat_op_Mul_2(Quat* p_pxSelf, float p_fScalar)
{
    return zslquat::Scaled(*p_pxSelf, p_fScalar);
}
Quat* ZslNative_Quat_op_MulAssign(Quat* p_pxSelf, const Quat& p_krxO)
{
    *p_pxSelf = *p_pxSelf * p_krxO;
    return p_pxSelf;
}
Quat* ZslNative_Quat_op_MulAssign_2(Quat* p_pxSelf, float p_fScalar)
{
    *p_pxSelf = zslquat::Scaled(*p_pxSelf, p_fScalar);
    return p_pxSelf;
}
// Built as the negation of op_Equal so that the two cannot disagree, also when a component is NaN.
bool ZslNative_Quat_op_NotEqual(Quat* p_pxSelf, const Quat& p_krxO)
{
    return !ZslNative_Quat_op_Equal(p_pxSelf, p_krxO);
}
// Subtraction is the same sum with the sign of the second operand set to -1.
Quat ZslNative_Quat_op_Sub(Quat* p_pxSelf, const Quat& p_krxO)
{
    return zslquat::Sum(*p_pxSelf, p_krxO, -1.0f);
}
Quat* ZslNative_Quat_op_SubAssign(Quat* p_pxSelf, const Quat& p_krxO)
{
    *p_pxSelf = zslquat::Sum(*p_pxSelf, p_krxO, -1.0f);
    return p_pxSelf;
}
