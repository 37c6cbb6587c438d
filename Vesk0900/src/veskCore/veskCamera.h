#pragma once
// What the device derives from the camera of the frame: the view pipeline's
// matrices, the frustum, the rays from the eye through the viewport's
// corners and the side planes they span; and the questions answered from
// them every frame: projecting and unprojecting points, pick rays and the
// visibility of boxes and spheres. Screen points are pixels relative to the
// viewport's origin, with z in the viewport's depth range.
#include "veskCore/veskFrustum.h"
#include "veskCore/veskGeometry.h"

#include "yem/yMat.h"

namespace Vesk {

struct CViewportArea
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fMinZ = 0.0f;
    float m_fMaxZ = 1.0f;
};

class CCameraView
{
public:
    // Corner rays: top-left, top-right, bottom-left, bottom-right. Side
    // planes: left, right, top, bottom.
    static constexpr int32_t kiCorners = 4;

    // World and view identity, everything else zero.
    CCameraView();

    // The eye and the point looked at, for the visibility tests.
    void SetEye(const Vec3& p_krvEye, const Vec3& p_krvLookAt);
    // Recomputes every derived value; the corner rays lie p_fMargin pixels
    // inside the viewport's edges.
    void Update(const Mat4& p_krxWorld, const Mat4& p_krxView, const Mat4& p_krxProjection,
                const CViewportArea& p_krViewport, float p_fMargin);

    Vec3 ProjectPoint(const Vec3& p_krvWorld) const;
    Vec3 UnprojectPoint(const Vec3& p_krvScreen) const;
    // From depth 0.25 towards depth 0.75 under the pixel (not normalised).
    CRay GetPickRay(float p_fX, float p_fY) const;
    // The world offset, at the height of p_krvPoint and along the line
    // towards p_krvTowards, that moves the point by (dx, dy) pixels.
    Vec3 ScreenDeltaToWorld(const Vec3& p_krvPoint, const Vec3& p_krvTowards, float p_fDX, float p_fDY) const;

    // p_iIndex 0..3.
    const Vec3& GetFrustumPoint(int32_t p_iIndex) const { return m_avCornerRays[p_iIndex]; }
    const Vec3& GetSidePlaneNormal(int32_t p_iIndex) const { return m_avSideNormals[p_iIndex]; }
    // Near (0, 0, -1, -near), far (0, 0, 1, far), then the four side
    // normals with d = 0.
    void GetViewPlanes(float (&po_rafPlanes)[24], float p_fNear, float p_fFar) const;

    // Distances, or -1 for not visible. A negative maximum distance tests
    // the frustum's far plane instead of the distance.
    float TestOBoxVisible(const COBox& p_krBox, float p_fMaxDistance) const;
    float TestAABoxVisible(const CAABox& p_krBox, float p_fMaxDistance) const;
    float TestSphereVisible(const Vec3& p_krvCentre, float p_fRadius, float p_fMaxDistance) const;
    // 0 with the eye in the box; else the smallest depth of the corners seen
    // until the box proved visible, at most p_fMaxDistance.
    float GetViewDistance(const CAABox& p_krBox, float p_fMaxDistance) const;
    // Not all projected corners beyond one edge of the viewport (shrunk by
    // p_fMargin) or of its depth range.
    bool IsAABoxInViewport(const CAABox& p_krBox, float p_fMargin, const CViewportArea& p_krViewport) const;

    const Mat4& GetWorld() const { return m_xWorld; }
    const Mat4& GetView() const { return m_xView; }
    const Mat4& GetProjection() const { return m_xProjection; }
    const Mat4& GetScreenMatrix() const { return m_xScreen; }
    const Mat4& GetInverseScreenMatrix() const { return m_xInverseScreen; }
    const Mat4& GetWorldViewProjection() const { return m_xWorldViewProjection; }
    const CFrustum& GetFrustum() const { return m_xFrustum; }
    const Vec3& GetEye() const { return m_vEye; }
    const Vec3& GetViewDirection() const { return m_vViewDir; }

private:
    void UpdateCornerRays(const CViewportArea& p_krViewport, float p_fMargin);

    Mat4 m_xWorld;
    Mat4 m_xView;
    Mat4 m_xProjection;
    Mat4 m_xScreen;
    Mat4 m_xInverseScreen;
    Mat4 m_xWorldViewProjection;
    Vec3 m_avCornerRays[kiCorners];
    Vec3 m_avSideNormals[kiCorners];
    CFrustum m_xFrustum;
    Vec3 m_vEye;
    Vec3 m_vViewDir;
};

}  // namespace Vesk
