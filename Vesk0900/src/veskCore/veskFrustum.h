#pragma once
// The six-plane view frustum with its box tests, and the six-plane set of
// screen selection volumes.
#include "veskCore/veskBox.h"
#include "veskCore/veskPlane.h"

#include "yem/yMat.h"

namespace Vesk {

// Planes in the form a x + b y + c z + d >= 0 for points inside (the
// normal in m_vNormal, d in m_fD), normals of unit length.
class CFrustum
{
public:
    enum EPlane : int32_t
    {
        kiLeft = 0,
        kiRight,
        kiTop,
        kiBottom,
        kiNear,
        kiFar,
        kiNumPlanes
    };

    // Six zero planes: every test counts as inside.
    CFrustum();

    // From a combined world-view-projection matrix (row vectors).
    void SetFromMatrix(const Mat4& p_krxMatrix);
    void SetPlane(int32_t p_iIndex, const CPlane& p_krPlane);
    const CPlane& GetPlane(int32_t p_iIndex) const { return m_axPlanes[p_iIndex]; }
    float Evaluate(int32_t p_iPlane, const Vec3& p_krvPoint) const;

    // The eight corners: near left-top, right-top, left-bottom, right-bottom,
    // then the same on the far plane. False when any three planes have no
    // common point (that corner is then zero).
    bool ComputeCorners(Vec3 (&po_ravCorners)[8]) const;

    // -1 when the box is outside; else the depth of its nearest corner in
    // front of the near plane (at least 0). A negative maximum distance
    // tests the far plane; otherwise the far plane gives way to the test
    // of that depth against the maximum distance.
    float TestOBox(const COBox& p_krBox, float p_fMaxDistance) const;
    float TestAABox(const CAABox& p_krBox, float p_fMaxDistance) const;

private:
    // Per plane and normal component: (component > 0, component <= 0).
    void FillFlags(int32_t p_iPlane);
    Vec3 AABoxVertex(int32_t p_iPlane, const CAABox& p_krBox, int32_t p_iPick) const;
    int32_t TestedPlanes(float p_fMaxDistance) const { return p_fMaxDistance < 0.0f ? kiNumPlanes : kiFar; }
    static float Depth(float p_fValue, int32_t p_iTested, float p_fMaxDistance);

    CPlane m_axPlanes[kiNumPlanes];
    int32_t m_aiFlags[kiNumPlanes][3][2] = {};
};

// A selection volume in the n . p - d form of CPlane. Planes 0, 3 and 4
// face into the volume, planes 1, 2 and 5 out of it.
class CPlaneSet6
{
public:
    static constexpr int32_t kiInside = 0;
    static constexpr int32_t kiOutside = 2;

    CPlaneSet6() = default;
    CPlaneSet6(const CPlane& p_krP0, const CPlane& p_krP1, const CPlane& p_krP2, const CPlane& p_krP3,
               const CPlane& p_krP4, const CPlane& p_krP5);

    const CPlane& GetPlane(int32_t p_iIndex) const { return m_axPlanes[p_iIndex]; }
    // kiOutside when the box lies wholly outside one plane, else kiInside.
    int32_t TestOBox(const COBox& p_krBox) const;

private:
    CPlane m_axPlanes[6];
};

}  // namespace Vesk
