/*
 * Turns circles, spheres and cones into line lists: two consecutive points make one line, and the
 * functions append to the caller's vector without clearing it. The round figures take their
 * segment count from DebugCircleSegments, so the input check and the upper bound sit in one place.
 * Cones are built in local space along the x axis, then rotated by the quaternion and moved to the
 * apex, while DebugTransform carries a point through a matrix frame.
 */
#include "veskCore/veskDebugShapes.h"

#include <cmath>

namespace Vesk {

namespace {

constexpr float kfDebugTurn = 6.2831855f;

// Expects a unit quaternion, as another length distorts the result. A quarter turn about z, (0, 0,
// 0.7071) with w 0.7071, takes (1, 0, 0) over t = (0, 1.414, 0) to (0, 1, 0).
Vec3 DebugRotate(const Quat& p_krxQ, const Vec3& p_krv)
{
    // v + 2w (q x v) + 2 q x (q x v)
    const float fTx = 2.0f * (p_krxQ.y * p_krv.z - p_krxQ.z * p_krv.y);
    const float fTy = 2.0f * (p_krxQ.z * p_krv.x - p_krxQ.x * p_krv.z);
    const float fTz = 2.0f * (p_krxQ.x * p_krv.y - p_krxQ.y * p_krv.x);
    return Vec3(p_krv.x + p_krxQ.w * fTx + (p_krxQ.y * fTz - p_krxQ.z * fTy),
                p_krv.y + p_krxQ.w * fTy + (p_krxQ.z * fTx - p_krxQ.x * fTz),
                p_krv.z + p_krxQ.w * fTz + (p_krxQ.x * fTy - p_krxQ.y * fTx));
}

void DebugAddLine(std::vector<Vec3>& po_rvxPoints, const Vec3& p_krvA, const Vec3& p_krvB)
{
    po_rvxPoints.push_back(p_krvA);
    po_rvxPoints.push_back(p_krvB);
}

int32_t DebugBoundedSegments(double p_dCount)
{
    // The bound is compared as a double, because converting a value outside the int32_t range is
    // undefined.
    return p_dCount > kiDebugMaxSegments ? kiDebugMaxSegments : static_cast<int32_t>(p_dCount);
}

}  // namespace

int32_t DebugCircleSegments(float p_fRadius, float p_fDetail)
{
    if (!std::isfinite(p_fRadius) || !std::isfinite(p_fDetail) || p_fRadius < 0.0f || p_fDetail < 0.0f) {
        return 0;
    }
    // Radius 10 with detail 2 gives 62 x 2 = 124 segments and radius 1 with detail 1 gives 16,
    // while a detail below 1 truncates to no segments.
    const double dAround = std::trunc(static_cast<double>(p_fRadius * kfDebugTurn));
    const double dPerDetail = dAround > 16.0 ? dAround : 16.0;
    return DebugBoundedSegments(std::trunc(p_fDetail) * dPerDetail);
}

void DebugCircleLines(const Vec3& p_krvCentre, float p_fRadius, float p_fDetail, std::vector<Vec3>& po_rvxPoints)
{
    const int32_t iSegments = DebugCircleSegments(p_fRadius, p_fDetail);
    // Angle 0 points along +y. With no segments the loop does not call this, so there is no
    // division by 0.
    const auto xAt = [&](int32_t p_iStep) {
        const float fA = static_cast<float>(p_iStep) / iSegments * kfDebugTurn;
        return Vec3(p_krvCentre.x + p_fRadius * std::sin(fA), p_krvCentre.y + p_fRadius * std::cos(fA), p_krvCentre.z);
    };
    for (int32_t i = 0; i < iSegments; ++i) {
        DebugAddLine(po_rvxPoints, xAt(i), xAt(i + 1));
    }
}

void DebugSphereLines(float p_fRadius, float p_fDetail, std::vector<Vec3>& po_rvxPoints)
{
    const int32_t iSegments = DebugCircleSegments(p_fRadius, p_fDetail);
    // Without this return the three diameters would still be drawn for a rejected size.
    if (iSegments <= 0) {
        return;
    }
    const float fR = p_fRadius;
    for (int32_t i = 0; i < iSegments; ++i) {
        const float fA = static_cast<float>(i) / iSegments * kfDebugTurn;
        const float fB = static_cast<float>(i + 1) / iSegments * kfDebugTurn;
        DebugAddLine(po_rvxPoints, Vec3(fR * std::sin(fA), fR * std::cos(fA), 0),
                     Vec3(fR * std::sin(fB), fR * std::cos(fB), 0));
        DebugAddLine(po_rvxPoints, Vec3(fR * std::cos(fA), 0, fR * std::sin(fA)),
                     Vec3(fR * std::cos(fB), 0, fR * std::sin(fB)));
        DebugAddLine(po_rvxPoints, Vec3(0, fR * std::cos(fA), fR * std::sin(fA)),
                     Vec3(0, fR * std::cos(fB), fR * std::sin(fB)));
    }
    DebugAddLine(po_rvxPoints, Vec3(-fR, 0, 0), Vec3(fR, 0, 0));
    DebugAddLine(po_rvxPoints, Vec3(0, -fR, 0), Vec3(0, fR, 0));
    DebugAddLine(po_rvxPoints, Vec3(0, 0, -fR), Vec3(0, 0, fR));
}

Vec3 DebugTransform(const Mat4& p_krxFrame, const Vec3& p_krvLocal)
{
    Vec3 vOut;
    float* afOut[3] = {&vOut.x, &vOut.y, &vOut.z};
    for (int32_t c = 0; c < 3; ++c) {
        *afOut[c] = p_krvLocal.x * p_krxFrame.At(0, c) + p_krvLocal.y * p_krxFrame.At(1, c) +
                    p_krvLocal.z * p_krxFrame.At(2, c) + p_krxFrame.At(3, c);
    }
    return vOut;
}

void DebugConeLines(const Vec3& p_krvApex, const Quat& p_krxOrientation, float p_fAngle, float p_fLength,
                    std::vector<Vec3>& po_rvxPoints)
{
    const float fTan = std::tan(p_fAngle / 2.0f);
    // The float nearest to pi has a half tangent near -2.3e7 instead of infinity, so it is the
    // 1.0e6 limit that rejects a half-turn angle.
    if (!std::isfinite(p_fLength) || p_fLength < 0.0f || !std::isfinite(p_fAngle) || !std::isfinite(fTan) ||
        std::fabs(fTan) > 1.0e6f) {
        return;
    }
    // For 270 degrees and length 2 the half tangent is -1: the rim radius becomes 2 and the cone
    // opens towards -x.
    const float fLength = p_fAngle > 3.14159265359f ? -p_fLength : p_fLength;
    const float fRim = std::fabs(p_fLength * fTan);
    const int32_t iSegments = DebugCircleSegments(fRim, 1.0f);
    const auto xPlace = [&](const Vec3& p_krvLocal) {
        const Vec3 v = DebugRotate(p_krxOrientation, p_krvLocal);
        return Vec3(p_krvApex.x + v.x, p_krvApex.y + v.y, p_krvApex.z + v.z);
    };
    const Vec3 vApex = xPlace(Vec3(0, 0, 0));
    for (const Vec3& krvEnd : {Vec3(fLength, 0, 0), Vec3(fLength, fRim, 0), Vec3(fLength, -fRim, 0),
                               Vec3(fLength, 0, fRim), Vec3(fLength, 0, -fRim)}) {
        DebugAddLine(po_rvxPoints, vApex, xPlace(krvEnd));
    }
    for (int32_t i = 0; i < iSegments; ++i) {
        const float fA = static_cast<float>(i) / iSegments * kfDebugTurn;
        const float fB = static_cast<float>(i + 1) / iSegments * kfDebugTurn;
        DebugAddLine(po_rvxPoints, xPlace(Vec3(fLength, fRim * std::cos(fA), fRim * std::sin(fA))),
                     xPlace(Vec3(fLength, fRim * std::cos(fB), fRim * std::sin(fB))));
    }
}

}  // namespace Vesk
