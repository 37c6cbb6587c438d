#pragma once
// Intersection tests of rays, segments and lines with triangles, planes,
// boxes and spheres. Out-parameters are written only on success unless
// stated otherwise.
#include "veskCore/veskBox.h"
#include "veskCore/veskPlane.h"

namespace Vesk {

// Both faces count, and so do hits behind the ray's origin.
bool IntersectRayTriangle(const CRay& p_krRay, const CTriangle& p_krTriangle, Vec3& po_rvPoint);
// The line through the ray meets the triangle; points on an edge count.
bool IntersectLineTriangle(const CRay& p_krRay, const CTriangle& p_krTriangle, Vec3& po_rvPoint);
// Only at or in front of the ray's origin; false for a near-parallel ray.
bool IntersectRayPlane(const CRay& p_krRay, const CPlane& p_krPlane, Vec3& po_rvPoint);
// Like IntersectRayPlane but the whole line counts.
bool IntersectLinePlane(const CRay& p_krRay, const CPlane& p_krPlane, Vec3& po_rvPoint);
// Tests the twelve face triangles in a fixed order: the first hit goes to
// po_rvFirst, the second to po_rvSecond and ends with true. A single hit
// writes po_rvFirst and gives false. Hits are not sorted by distance.
bool IntersectRayOBox(const CRay& p_krRay, const COBox& p_krBox, Vec3& po_rvFirst, Vec3& po_rvSecond);
// Slab test of the ray (not behind its origin) against the box.
bool IntersectRayOBoxSlab(const CRay& p_krRay, const COBox& p_krBox);
// True when the origin lies inside or the ray enters through a face.
bool IntersectRayAABox(const CRay& p_krRay, const CAABox& p_krBox);
// The segment meets the sphere at its smaller root t in [0, 1], stored in
// po_pfT when given. A segment starting inside the sphere gives false.
bool IntersectRaySphere(const CSegment& p_krSegment, const CSphere& p_krSphere, float* po_pfT = nullptr);
// Separating-axis test of two rectangles in the plane.
bool IntersectOBox2D(const COBox2D& p_krA, const COBox2D& p_krB);

}  // namespace Vesk
