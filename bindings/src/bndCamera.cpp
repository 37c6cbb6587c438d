// A camera's parameter set as scripts build and read it: the reference
// results point into the camera, so assigning through them moves it.
#include "bndClient.zslbind.h"

Vesk::CCameraParams* ZslNative_CCamera_constructor(CClassInstance*)
{
    return new Vesk::CCameraParams();
}

// The result is the address of the camera's own member, so it must not be used after the camera is
// gone.
float* ZslNative_CCamera_Aspect(Vesk::CCameraParams* p_pxSelf)
{
    return &p_pxSelf->m_fAspect;
}

Vec3* ZslNative_CCamera_Eye(Vesk::CCameraParams* p_pxSelf)
{
    return &p_pxSelf->m_vEye;
}

float* ZslNative_CCamera_FOV(Vesk::CCameraParams* p_pxSelf)
{
    return &p_pxSelf->m_fFov;
}

// The result is ImportText's own, so the script can tell whether its text was accepted.
bool ZslNative_CCamera_FromString(Vesk::CCameraParams* p_pxSelf, const YStr& p_ksrText)
{
    return p_pxSelf->ImportText(p_ksrText);
}

float ZslNative_CCamera_GetAspect(Vesk::CCameraParams* p_pxSelf)
{
    return p_pxSelf->m_fAspect;
}

// Returns a copy: changing it leaves the camera where it is, unlike the pointer from
// ZslNative_CCamera_Eye.
Vec3 ZslNative_CCamera_GetEye(Vesk::CCameraParams* p_pxSelf)
{
    return p_pxSelf->m_vEye;
}

float ZslNative_CCamera_GetFOV(Vesk::CCameraParams* p_pxSelf)
{
    return p_pxSelf->m_fFov;
}

Vec3 ZslNative_CCamera_GetLookAt(Vesk::CCameraParams* p_pxSelf)
{
    return p_pxSelf->m_vLookAt;
}

Vec3 ZslNative_CCamera_GetUp(Vesk::CCameraParams* p_pxSelf)
{
    return p_pxSelf->m_vUp;
}

// Writing through this pointer changes the look-at point at once, with no setter in between to
// check the value.
Vec3* ZslNative_CCamera_LookAt(Vesk::CCameraParams* p_pxSelf)
{
    return &p_pxSelf->m_vLookAt;
}

YStr ZslNative_CCamera_ToString(Vesk::CCameraParams* p_pxSelf)
{
    return p_pxSelf->ExportText();
}

Vec3* ZslNative_CCamera_Up(Vesk::CCameraParams* p_pxSelf)
{
    return &p_pxSelf->m_vUp;
}
