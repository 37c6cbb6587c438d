#pragma once
// CCamera: the view camera record that the application, the camera
// controller and the camera animations share. Nobody owns it through
// another: the controller and the modules only point at it.
#include "yem/yVec.h"

#include <cmath>

namespace cln {

class CCamera
{
public:
    Vec3 m_vEye{0.0f, 0.0f, 0.0f};
    Vec3 m_vLookAt{0.0f, 0.0f, 0.0f};
    Vec3 m_vUp{0.0f, 0.0f, 1.0f};
    float m_fFOV = 1.0f;
};

// A NaN or infinite camera value never converges: setters refuse them.
inline bool CameraFinite(const Vec3& p_krvValue)
{
    return std::isfinite(p_krvValue.x) && std::isfinite(p_krvValue.y) && std::isfinite(p_krvValue.z);
}

inline bool CameraFinite(float p_fValue)
{
    return std::isfinite(p_fValue);
}

}  // namespace cln
