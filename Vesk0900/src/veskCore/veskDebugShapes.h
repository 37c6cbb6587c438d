#pragma once
// The line figures of the debug helper as pairs of end points: wire spheres
// and cones. Segment counts are bounded; figures whose size is not a finite,
// non-negative number give no lines.
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

// What a debug drawing needs of the debug helper: lines shaded from one
// colour to another, queued for the debug pass.
class IDebugLines
{
public:
    virtual void DrawGradientLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iFrom, uint32_t p_iTo) = 0;

protected:
    ~IDebugLines() = default;
};

// Highest segment count of one circle.
constexpr int32_t kiDebugMaxSegments = 4096;

// detail x max(16, trunc(radius x 6.2831855)), at most kiDebugMaxSegments;
// 0 for a radius or detail that is negative or not finite.
int32_t DebugCircleSegments(float p_fRadius, float p_fDetail);

// A horizontal circle (x-y plane) around the centre, in
// DebugCircleSegments(radius, detail) segments.
void DebugCircleLines(const Vec3& p_krvCentre, float p_fRadius, float p_fDetail, std::vector<Vec3>& po_rvxPoints);
// Three circles (x-y, x-z, y-z) and the three diameters, around 0.
void DebugSphereLines(float p_fRadius, float p_fDetail, std::vector<Vec3>& po_rvxPoints);
// p.x x row 0 + p.y x row 1 + p.z x row 2 + row 3.
Vec3 DebugTransform(const Mat4& p_krxFrame, const Vec3& p_krvLocal);
// The cone along local +x (mirrored past half a turn), rotated by the
// orientation and moved to the apex. Nothing for an angle whose half
// tangent is not finite (exactly pi) or a length that is not finite or
// negative.
void DebugConeLines(const Vec3& p_krvApex, const Quat& p_krxOrientation, float p_fAngle, float p_fLength,
                    std::vector<Vec3>& po_rvxPoints);

}  // namespace Vesk
