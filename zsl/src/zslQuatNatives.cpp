// Natives of the script class Quat: a value of four reals x, y, z, w.
// Vector and matrix arguments arrive as the bytes of the script's values.
#include "zslBaseLib.zslbind.h"
#include "zslQuatMath.h"

#include <cmath>
#include <cstring>

namespace {

template <class T>
T QuatArg(const void* p_pkBytes)
{
    T xValue;
    std::memcpy(&xValue, p_pkBytes, sizeof xValue);
    return xValue;
}

template <class T>
void QuatStore(void* p_pBytes, const T& p_krValue)
{
    if (p_pBytes != nullptr) {
        std::memcpy(p_pBytes, &p_krValue, sizeof p_krValue);
    }
}

Quat* QuatSet(Quat* p_pxSelf, const Quat& p_krValue)
{
    *p_pxSelf = p_krValue;
    return p_pxSelf;
}

}  // namespace

YStr ZslValueText_Quat(const Quat& p_krValue)
{
    return p_krValue.ToString();
}

Quat* ZslNative_Quat_constructor(CClassInstance*)
{
    return new Quat();
}
Quat* ZslNative_Quat_op_Assign(Quat* p_pxSelf, const Quat& p_krxO)
{
    return QuatSet(p_pxSelf, p_krxO);
}
float ZslNative_Quat_Abs(Quat* p_pxSelf)
{
    return std::sqrt(zslquat::Dot(*p_pxSelf, *p_pxSelf));
}
float ZslNative_Quat_AbsSquare(Quat* p_pxSelf)
{
    return zslquat::Dot(*p_pxSelf, *p_pxSelf);
}
void ZslNative_Quat_Clear(Quat* p_pxSelf)
{
    QuatSet(p_pxSelf, Quat(0.0f, 0.0f, 0.0f, 0.0f));
}
void ZslNative_Quat_Conjugate(Quat* p_pxSelf)
{
    QuatSet(p_pxSelf, zslquat::Conjugate(*p_pxSelf));
}
float ZslNative_Quat_Dot(Quat* p_pxSelf, const Quat& p_krxO)
{
    return zslquat::Dot(*p_pxSelf, p_krxO);
}
void ZslNative_Quat_Flip(Quat* p_pxSelf)
{
    QuatSet(p_pxSelf, zslquat::Scaled(*p_pxSelf, -1.0f));
}
void ZslNative_Quat_FromAxisAngle(Quat* p_pxSelf, const void* p_vAxis, float p_fAngle)
{
    p_pxSelf->FromAxisAngle(QuatArg<Vec3>(p_vAxis), p_fAngle);
}
void ZslNative_Quat_FromDir(Quat* p_pxSelf, const void* p_vDir)
{
    QuatSet(p_pxSelf, zslquat::FromDir(QuatArg<Vec3>(p_vDir)));
}
void ZslNative_Quat_FromMat4(Quat* p_pxSelf, const void* p_krmMat)
{
    p_pxSelf->FromMat4(QuatArg<Mat4>(p_krmMat));
}
void ZslNative_Quat_FromVec3(Quat* p_pxSelf, const void* p_vRot)
{
    const Vec3 vRot = QuatArg<Vec3>(p_vRot);
    p_pxSelf->FromEuler(vRot.x, vRot.y, vRot.z);
}
void ZslNative_Quat_FromXYDir(Quat* p_pxSelf, float p_fX, float p_fY)
{
    p_pxSelf->FromXYDir(p_fX, p_fY);
}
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
    return zslquat::Normalised(*p_pxSelf);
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
    QuatSet(p_pxSelf, zslquat::Inverse(*p_pxSelf));
}
void ZslNative_Quat_InvertU(Quat* p_pxSelf)
{
    QuatSet(p_pxSelf, zslquat::Conjugate(*p_pxSelf));
}
bool ZslNative_Quat_IsIdentity(Quat* p_pxSelf)
{
    return p_pxSelf->x == 0.0f && p_pxSelf->y == 0.0f && p_pxSelf->z == 0.0f && p_pxSelf->w == 1.0f;
}
void ZslNative_Quat_Lerp(Quat* p_pxSelf, const Quat& p_krxS, float p_fIPol)
{
    QuatSet(p_pxSelf, zslquat::Lerp(*p_pxSelf, p_krxS, p_fIPol));
}
void ZslNative_Quat_Normalize(Quat* p_pxSelf)
{
    QuatSet(p_pxSelf, zslquat::Normalised(*p_pxSelf));
}
Quat* ZslNative_Quat_constructor_2(CClassInstance*, float p_fX, float p_fY, float p_fZ, float p_fW)
{
    return new Quat(p_fX, p_fY, p_fZ, p_fW);
}
void ZslNative_Quat_RotateX(Quat* p_pxSelf, float p_fAngle)
{
    QuatSet(p_pxSelf, *p_pxSelf * zslquat::Rotation(0, p_fAngle));
}
void ZslNative_Quat_RotateY(Quat* p_pxSelf, float p_fAngle)
{
    QuatSet(p_pxSelf, *p_pxSelf * zslquat::Rotation(1, p_fAngle));
}
void ZslNative_Quat_RotateZ(Quat* p_pxSelf, float p_fAngle)
{
    QuatSet(p_pxSelf, *p_pxSelf * zslquat::Rotation(2, p_fAngle));
}
Quat ZslNative_Quat_RotationX(float p_fAngle)
{
    return zslquat::Rotation(0, p_fAngle);
}
Quat ZslNative_Quat_RotationY(float p_fAngle)
{
    return zslquat::Rotation(1, p_fAngle);
}
Quat ZslNative_Quat_RotationZ(float p_fAngle)
{
    return zslquat::Rotation(2, p_fAngle);
}
void ZslNative_Quat_Scale(Quat* p_pxSelf, float p_fFact)
{
    QuatSet(p_pxSelf, zslquat::ScaleAngle(*p_pxSelf, p_fFact));
}
void ZslNative_Quat_SetIdentity(Quat* p_pxSelf)
{
    QuatSet(p_pxSelf, Quat());
}
void ZslNative_Quat_SetRotationX(Quat* p_pxSelf, float p_fAngle)
{
    QuatSet(p_pxSelf, zslquat::Rotation(0, p_fAngle));
}
void ZslNative_Quat_SetRotationY(Quat* p_pxSelf, float p_fAngle)
{
    QuatSet(p_pxSelf, zslquat::Rotation(1, p_fAngle));
}
void ZslNative_Quat_SetRotationZ(Quat* p_pxSelf, float p_fAngle)
{
    QuatSet(p_pxSelf, zslquat::Rotation(2, p_fAngle));
}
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
    QuatSet(p_pxSelf, Quat(p_fX, p_fY, p_fZ, p_fW));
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
void ZslNative_Quat_Sscale(Quat* p_pxSelf, float p_fFact)
{
    p_pxSelf->Slerp(Quat(), p_fFact);
}
void ZslNative_Quat_ToAxisAngle(Quat* p_pxSelf, void* po_rvAxis, float* po_rfAngle)
{
    Vec3 vAxis;
    float fAngle = 0.0f;
    zslquat::ToAxisAngle(*p_pxSelf, vAxis, fAngle);
    QuatStore(po_rvAxis, vAxis);
    if (po_rfAngle != nullptr) {
        *po_rfAngle = fAngle;
    }
}
void ZslNative_Quat_ToMat4(Quat* p_pxSelf, void* po_rMat)
{
    QuatStore(po_rMat, zslquat::ToMat4(*p_pxSelf, false));
}
void ZslNative_Quat_ToMat4U(Quat* p_pxSelf, void* po_rMat)
{
    QuatStore(po_rMat, zslquat::ToMat4(*p_pxSelf, true));
}
YStr ZslNative_Quat_ToString(Quat* p_pxSelf)
{
    return p_pxSelf->ToString();
}
void ZslNative_Quat_ToVec3(Quat* p_pxSelf, void* po_rvRot)
{
    QuatStore(po_rvRot, p_pxSelf->ToVec3());
}
void ZslNative_Quat_VecRotateU(Quat* p_pxSelf, void* po_rvPos)
{
    if (po_rvPos != nullptr) {
        QuatStore(po_rvPos, zslquat::RotateU(*p_pxSelf, QuatArg<Vec2>(po_rvPos)));
    }
}
void ZslNative_Quat_VecRotateU_2(Quat* p_pxSelf, void* po_rvPos)
{
    if (po_rvPos != nullptr) {
        Vec3 vPos = QuatArg<Vec3>(po_rvPos);
        p_pxSelf->VecRotateU(vPos);
        QuatStore(po_rvPos, vPos);
    }
}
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
    return QuatSet(p_pxSelf, zslquat::Sum(*p_pxSelf, p_krxO, 1.0f));
}
Quat ZslNative_Quat_op_Div(Quat* p_pxSelf, const Quat& p_krxO)
{
    return *p_pxSelf * zslquat::Inverse(p_krxO);
}
Quat ZslNative_Quat_op_Div_2(Quat* p_pxSelf, float p_fScalar)
{
    const Quat& krQ = *p_pxSelf;
    return Quat(krQ.x / p_fScalar, krQ.y / p_fScalar, krQ.z / p_fScalar, krQ.w / p_fScalar);
}
Quat* ZslNative_Quat_op_DivAssign(Quat* p_pxSelf, float p_fScalar)
{
    return QuatSet(p_pxSelf, zslquat::Scaled(*p_pxSelf, 1.0f / p_fScalar));
}
Quat* ZslNative_Quat_op_DivAssign_2(Quat* p_pxSelf, const Quat& p_krxO)
{
    return QuatSet(p_pxSelf, *p_pxSelf * zslquat::Inverse(p_krxO));
}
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
    return QuatSet(p_pxSelf, *p_pxSelf * p_krxO);
}
Quat* ZslNative_Quat_op_MulAssign_2(Quat* p_pxSelf, float p_fScalar)
{
    return QuatSet(p_pxSelf, zslquat::Scaled(*p_pxSelf, p_fScalar));
}
bool ZslNative_Quat_op_NotEqual(Quat* p_pxSelf, const Quat& p_krxO)
{
    return !ZslNative_Quat_op_Equal(p_pxSelf, p_krxO);
}
Quat ZslNative_Quat_op_Sub(Quat* p_pxSelf, const Quat& p_krxO)
{
    return zslquat::Sum(*p_pxSelf, p_krxO, -1.0f);
}
Quat* ZslNative_Quat_op_SubAssign(Quat* p_pxSelf, const Quat& p_krxO)
{
    return QuatSet(p_pxSelf, zslquat::Sum(*p_pxSelf, p_krxO, -1.0f));
}
