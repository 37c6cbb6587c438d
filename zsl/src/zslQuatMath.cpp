#include "zslQuatMath.h"

#include <algorithm>
#include <cmath>

namespace zslquat {

float ClampUnit(float p_fValue)
{
    return std::clamp(p_fValue, -1.0f, 1.0f);
}

Quat Rotation(int p_iAxis, float p_fAngle)
{
    const float fSin = std::sin(p_fAngle / 2.0f);
    return Quat(p_iAxis == 0 ? fSin : 0.0f, p_iAxis == 1 ? fSin : 0.0f, p_iAxis == 2 ? fSin : 0.0f,
                std::cos(p_fAngle / 2.0f));
}

float Dot(const Quat& p_krA, const Quat& p_krB)
{
    return p_krA.x * p_krB.x + p_krA.y * p_krB.y + p_krA.z * p_krB.z + p_krA.w * p_krB.w;
}

Quat Scaled(const Quat& p_krQ, float p_fFactor)
{
    return Quat(p_krQ.x * p_fFactor, p_krQ.y * p_fFactor, p_krQ.z * p_fFactor, p_krQ.w * p_fFactor);
}

Quat Sum(const Quat& p_krA, const Quat& p_krB, float p_fSign)
{
    return Quat(p_krA.x + p_fSign * p_krB.x, p_krA.y + p_fSign * p_krB.y, p_krA.z + p_fSign * p_krB.z,
                p_krA.w + p_fSign * p_krB.w);
}

Quat Conjugate(const Quat& p_krQ)
{
    return Quat(-p_krQ.x, -p_krQ.y, -p_krQ.z, p_krQ.w);
}

Quat Inverse(const Quat& p_krQ)
{
    const float fSquare = Dot(p_krQ, p_krQ);
    const Quat xConj = Conjugate(p_krQ);
    return Quat(xConj.x / fSquare, xConj.y / fSquare, xConj.z / fSquare, xConj.w / fSquare);
}

Quat Normalised(const Quat& p_krQ)
{
    return Scaled(p_krQ, 1.0f / Dot(p_krQ, p_krQ));
}

Quat Lerp(const Quat& p_krFrom, const Quat& p_krTo, float p_fT)
{
    const Quat xTo = Dot(p_krFrom, p_krTo) < 0.0f ? Scaled(p_krTo, -1.0f) : p_krTo;
    return Sum(Scaled(p_krFrom, 1.0f - p_fT), Scaled(xTo, p_fT), 1.0f);
}

Quat ScaleAngle(const Quat& p_krQ, float p_fFactor)
{
    const Quat xQ = p_krQ.w < 0.0f ? Scaled(p_krQ, -1.0f) : p_krQ;
    if (1.0f - xQ.w <= 0.0001f) {
        return Quat(xQ.x * p_fFactor, xQ.y * p_fFactor, xQ.z * p_fFactor, (1.0f - p_fFactor) + p_fFactor * xQ.w);
    }
    const float fTheta = std::acos(ClampUnit(xQ.w));
    const float fSin = std::sin(fTheta);
    const float fPart = std::sin(p_fFactor * fTheta) / fSin;
    return Quat(xQ.x * fPart, xQ.y * fPart, xQ.z * fPart, std::sin((1.0f - p_fFactor) * fTheta) / fSin + xQ.w * fPart);
}

Quat FromDir(const Vec3& p_krDir)
{
    const float fLength = std::sqrt(p_krDir.x * p_krDir.x + p_krDir.y * p_krDir.y + p_krDir.z * p_krDir.z);
    Vec3 vDir;
    if (fLength > 0.0f) {
        vDir = Vec3(p_krDir.x / fLength, p_krDir.y / fLength, p_krDir.z / fLength);
    }
    return Rotation(0, -std::asin(ClampUnit(vDir.z))) * Rotation(2, std::atan2(vDir.x, vDir.y));
}

void ToAxisAngle(Quat& p_rxQ, Vec3& po_rvAxis, float& po_rfAngle)
{
    for (float* pfPart : {&p_rxQ.x, &p_rxQ.y, &p_rxQ.z}) {
        if (std::fabs(*pfPart) < 0.0001f) {
            *pfPart = 0.0f;
        } else if (std::fabs(*pfPart - 1.0f) < 0.0001f) {
            *pfPart = 1.0f;
        }
    }
    const float fTheta = std::acos(ClampUnit(p_rxQ.w));
    const float fSin = std::sin(fTheta);
    const bool bAxis = p_rxQ.x != 0.0f || p_rxQ.y != 0.0f || p_rxQ.z != 0.0f;
    if (fSin != 0.0f && bAxis) {
        po_rvAxis = Vec3(p_rxQ.x / fSin, p_rxQ.y / fSin, p_rxQ.z / fSin);
    } else {
        po_rvAxis = Vec3(1.0f, 0.0f, 0.0f);
    }
    po_rfAngle = fSin != 0.0f ? 2.0f * fTheta : 0.0f;
}

Mat4 ToMat4(const Quat& p_krQ, bool p_bUnit)
{
    const float x = p_krQ.x;
    const float y = p_krQ.y;
    const float z = p_krQ.z;
    const float w = p_krQ.w;
    const float fXX = x * x;
    const float fYY = y * y;
    const float fZZ = z * z;
    const float fWW = w * w;
    Mat4 xM;
    xM.At(0, 0) = p_bUnit ? 1.0f - 2.0f * (fYY + fZZ) : fWW + fXX - fYY - fZZ;
    xM.At(0, 1) = 2.0f * (x * y - w * z);
    xM.At(0, 2) = 2.0f * (x * z + w * y);
    xM.At(1, 0) = 2.0f * (x * y + w * z);
    xM.At(1, 1) = p_bUnit ? 1.0f - 2.0f * (fXX + fZZ) : fWW - fXX + fYY - fZZ;
    xM.At(1, 2) = 2.0f * (y * z - w * x);
    xM.At(2, 0) = 2.0f * (x * z - w * y);
    xM.At(2, 1) = 2.0f * (y * z + w * x);
    xM.At(2, 2) = p_bUnit ? 1.0f - 2.0f * (fXX + fYY) : fWW - fXX - fYY + fZZ;
    xM.At(3, 3) = 1.0f;
    return xM;
}

Vec2 RotateU(const Quat& p_krQ, const Vec2& p_krV)
{
    const Mat4 xM = ToMat4(p_krQ, true);
    return Vec2(p_krV.x * xM.At(0, 0) + p_krV.y * xM.At(1, 0), p_krV.x * xM.At(0, 1) + p_krV.y * xM.At(1, 1));
}

}  // namespace zslquat
