#include "clnAtmoConeFrame.h"

#include <cmath>

namespace cln {

Quat AtmoConeOrientation(const Vec3& p_krvDir)
{
    const float fLength = std::sqrt(p_krvDir.x * p_krvDir.x + p_krvDir.y * p_krvDir.y + p_krvDir.z * p_krvDir.z);
    if (!std::isfinite(fLength) || fLength <= 0.0f) {
        return Quat();
    }
    const Vec3 vD(p_krvDir.x / fLength, p_krvDir.y / fLength, p_krvDir.z / fLength);
    // Half way between +x and the direction: axis x cross d, w 1 + x dot d.
    const float fW = 1.0f + vD.x;
    if (fW < 1.0e-6f) {
        // Straight back: half a turn about z.
        return Quat(0.0f, 0.0f, 1.0f, 0.0f);
    }
    const float fNorm = std::sqrt(fW * fW + vD.z * vD.z + vD.y * vD.y);
    return Quat(0.0f, -vD.z / fNorm, vD.y / fNorm, fW / fNorm);
}

float AtmoConeRadians(float p_fDegrees)
{
    return p_fDegrees * 3.14159265358979f / 180.0f;
}

}  // namespace cln
