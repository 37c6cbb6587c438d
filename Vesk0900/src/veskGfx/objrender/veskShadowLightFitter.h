#pragma once
// The light camera of a directional shadow map: the camera's view volume
// as a convex body, clipped by the scene box, extruded along the light to
// the box's boundary, and a light view and projection fitted around it.
// Matrices are for row vectors (p' = (p, 1) x M).
#include "veskCore/veskBox.h"
#include "veskCore/veskPlane.h"

#include "yem/yMat.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class IDebugLines;

class CShadowLightFitter
{
public:
    using CPolygon = std::vector<Vec3>;
    using CBody = std::vector<CPolygon>;

    static constexpr uint32_t kiClippedColour = 0xFF00FFFF;
    static constexpr uint32_t kiUnclippedColour = 0xFFFF0000;
    // Below this sine of the angle between light and view the perspective
    // warp is unbounded and the uniform fit is used instead.
    static constexpr float kfMinSinGamma = 1e-4f;

    // A plain orthographic fit; returns the projection. A low byte of
    // p_iFlags that is not 0 records the debug bodies.
    Mat4 FitUniform(Mat4& po_rxView, Mat4& po_rxProjection, const Mat4& p_krxViewProjection, const Vec3& p_krvEye,
                    const Vec3& p_krvViewDir, const Vec3& p_krvLightDir, uint32_t p_iFlags);
    // A warp along the view direction seen from the light, then an
    // orthographic fit; po_rxView x po_rxProjection is the light transform.
    void FitPerspective(Mat4& po_rxView, Mat4& po_rxProjection, const Mat4& p_krxViewProjection, const Vec3& p_krvEye,
                        const Vec3& p_krvViewDir, const Vec3& p_krvLightDir, uint32_t p_iFlags);
    void DrawDebugBodies(IDebugLines& p_rxLines) const;

    void SetSceneBox(const CAABox& p_krBox) { m_xSceneBox = p_krBox; }
    const CAABox& GetSceneBox() const { return m_xSceneBox; }
    // In light view space after a fit.
    const std::vector<Vec3>& GetPoints() const { return m_vvPoints; }
    const CBody& GetClippedBody() const { return m_xBodyClipped; }
    const CBody& GetUnclippedBody() const { return m_xBodyUnclipped; }

    static Mat4 LookAt(const Vec3& p_krvEye, const Vec3& p_krvDir, const Vec3& p_krvUp);
    // x and y to [-1, 1], z to [0, 1].
    static Mat4 OrthoFromBox(const Vec3& p_krvMin, const Vec3& p_krvMax);
    // Keeps the side of the plane where the distance is <= 0 and closes the
    // cut with a cap face.
    static void ClipBodyByPlane(CBody& p_rxBody, const CPlane& p_krPlane);
    static void ClipBodyByBox(CBody& p_rxBody, const CAABox& p_krBox);
    static void ClipPolygonByPlane(const CPolygon& p_krPolygon, const CPlane& p_krPlane, CPolygon& po_rxOut,
                                   CPolygon& po_rxCut);
    static bool RayExitFromBox(const Vec3& p_krvOrigin, const Vec3& p_krvDir, const CAABox& p_krBox, Vec3& po_rvExit);
    static bool SegmentPlaneIntersect(const CPlane& p_krPlane, const Vec3& p_krvA, const Vec3& p_krvB,
                                      Vec3& po_rvPoint);
    // The six faces of the corners of the clip box taken through the matrix.
    static CBody ViewVolumeBody(const Mat4& p_krxInverseViewProjection);

private:
    void BuildBodyPoints(const Mat4& p_krxViewProjection, const Vec3& p_krvLightDir, bool p_bRecord);
    void Store(const Vec3& p_krvEye, const Vec3& p_krvViewDir, const Vec3& p_krvLightDir);

    Vec3 m_vEye;
    Vec3 m_vViewDir;
    Vec3 m_vLightDir;
    std::vector<Vec3> m_vvPoints;
    CBody m_xBodyClipped;
    CBody m_xBodyUnclipped;
    CAABox m_xSceneBox;
};

}  // namespace Vesk
