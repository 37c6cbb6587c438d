/*
 * Combines the frame's matrices into one that maps points to viewport pixels, inverts it, and
 * answers projection, picking and dragging queries with the pair. Update has to run before those
 * queries and before GetViewPlanes, since they read what it stored. It also unprojects the
 * viewport corners into rays and crosses neighbouring rays into side normals. SetEye keeps the eye
 * and view direction separately, and Update does not change them.
 */
#include "veskCore/veskCamera.h"

#include "veskCore/veskProjection.h"

namespace Vesk {

namespace {

// Depths of the two points that span a pick ray and a corner ray.
constexpr float kfPickNear = 0.25f;
constexpr float kfPickFar = 0.75f;
constexpr float kfRayNear = 0.1f;
constexpr float kfRayFar = 0.9f;
// A line this close to horizontal cannot reach another height.
constexpr float kfFlatLine = 1e-6f;

}  // namespace

CCameraView::CCameraView() : m_xWorld(MatIdentity()), m_xView(MatIdentity()) {}

void CCameraView::SetEye(const Vec3& p_krvEye, const Vec3& p_krvLookAt)
{
    m_vEye = p_krvEye;
    m_vViewDir = Normalized(p_krvLookAt - p_krvEye);
}

void CCameraView::Update(const Mat4& p_krxWorld, const Mat4& p_krxView, const Mat4& p_krxProjection,
                         const CViewportArea& p_krViewport, float p_fMargin)
{
    m_xWorld = p_krxWorld;
    m_xView = p_krxView;
    m_xProjection = p_krxProjection;
    // Row vectors put the first transform on the left. As the world matrix is included,
    // ProjectPoint takes points from before that transform, and UnprojectPoint returns to the same
    // space.
    m_xWorldViewProjection = MatMultiply(MatMultiply(m_xWorld, m_xView), m_xProjection);
    m_xFrustum.SetFromMatrix(m_xWorldViewProjection);
    const Mat4 xScale =
        ScreenScaleMatrix(p_krViewport.m_fWidth, p_krViewport.m_fHeight, p_krViewport.m_fMinZ, p_krViewport.m_fMaxZ);
    m_xScreen = MatMultiply(m_xWorldViewProjection, xScale);
    m_xInverseScreen = m_xScreen;
    Mat4InvertInPlace(m_xInverseScreen);
    // Has to come last, because the corner rays are unprojected with the inverse computed just
    // above.
    UpdateCornerRays(p_krViewport, p_fMargin);
}

void CCameraView::UpdateCornerRays(const CViewportArea& p_krViewport, float p_fMargin)
{
    for (int32_t i = 0; i < kiCorners; ++i) {
        // Bit 0 of i selects the right edge and i >= 2 the bottom one. At width 800 and margin 10,
        // corners 1 and 3 get x = 790.
        const float fX = (i & 1) != 0 ? p_krViewport.m_fWidth - p_fMargin : p_fMargin;
        const float fY = i >= 2 ? p_krViewport.m_fHeight - p_fMargin : p_fMargin;
        const Vec3 vNear = UnprojectPoint(Vec3(fX, fY, kfRayNear));
        const Vec3 vFar = UnprojectPoint(Vec3(fX, fY, kfRayFar));
        m_avCornerRays[i] = Normalized(vFar - vNear);
    }
    const Vec3* const pkvR = m_avCornerRays;
    // The operand order decides which way a normal points. Unless the matrices mirror, it is out
    // of the view: bottom-left (-1, -1, 1) cross top-left (-1, 1, 1) gives (-2, 0, -2). The
    // normals are not scaled to unit length.
    m_avSideNormals[0] = Cross(pkvR[2], pkvR[0]);
    m_avSideNormals[1] = Cross(pkvR[1], pkvR[3]);
    m_avSideNormals[2] = Cross(pkvR[0], pkvR[1]);
    m_avSideNormals[3] = Cross(pkvR[3], pkvR[2]);
}

Vec3 CCameraView::ProjectPoint(const Vec3& p_krvWorld) const
{
    return TransformCoord(p_krvWorld, m_xScreen);
}

Vec3 CCameraView::UnprojectPoint(const Vec3& p_krvScreen) const
{
    return TransformCoord(p_krvScreen, m_xInverseScreen);
}

CRay CCameraView::GetPickRay(float p_fX, float p_fY) const
{
    const Vec3 vOrigin = UnprojectPoint(Vec3(p_fX, p_fY, kfPickNear));
    return CRay(vOrigin, UnprojectPoint(Vec3(p_fX, p_fY, kfPickFar)) - vOrigin);
}

Vec3 CCameraView::ScreenDeltaToWorld(const Vec3& p_krvPoint, const Vec3& p_krvTowards, float p_fDX, float p_fDY) const
{
    const Vec3 vScreen = ProjectPoint(p_krvPoint);
    // Keeping the screen depth makes the pixel step a move at the point's own depth.
    const Vec3 vMoved = UnprojectPoint(Vec3(vScreen.x + p_fDX, vScreen.y + p_fDY, vScreen.z));
    const Vec3 vLine = p_krvTowards - p_krvPoint;
    if (std::fabs(vLine.z) < kfFlatLine) {
        // A level line cannot bring the moved point back to the height of
        // the point: keep its level part.
        const Vec3 vOffset = vMoved - p_krvPoint;
        return Vec3(vOffset.x, vOffset.y, 0.0f);
    }
    // Solves for the step along the line that restores the height. With the point at z 0, the
    // moved point at z 2 and vLine.z 10, fT is -0.2 and the line takes off the 2 again.
    const float fT = (p_krvPoint.z - vMoved.z) / vLine.z;
    return vMoved + vLine * fT - p_krvPoint;
}

void CCameraView::GetViewPlanes(float (&po_rafPlanes)[24], float p_fNear, float p_fFar) const
{
    const float afFixed[8] = {0.0f, 0.0f, -1.0f, -p_fNear, 0.0f, 0.0f, 1.0f, p_fFar};
    for (int32_t i = 0; i < 8; ++i) {
        po_rafPlanes[i] = afFixed[i];
    }
    for (int32_t i = 0; i < kiCorners; ++i) {
        // Floats 0 to 7 hold the near and far planes; side i starts at 8 + 4 * i, so the last one
        // ends at index 23.
        float* pfPlane = po_rafPlanes + 8 + 4 * i;
        pfPlane[0] = m_avSideNormals[i].x;
        pfPlane[1] = m_avSideNormals[i].y;
        pfPlane[2] = m_avSideNormals[i].z;
        pfPlane[3] = 0.0f;
    }
}

}  // namespace Vesk
