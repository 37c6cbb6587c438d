/*
 * Lays out a group of units on a grid and decides whether an object's box falls outside a mouse
 * selection. In the preview, changing the origin or the target runs Update, which derives
 * direction, spacing and positions from those two points and the subject count. The drag box only
 * records two screen points; its test turns them into a ray or a volume through the camera view
 * passed in, so the answer depends on the camera at the time of the call.
 */
#include "veskCore/veskSelection.h"

#include "veskCore/veskCamera.h"
#include "veskCore/veskFrustum.h"
#include "veskCore/veskGeometryIntersect.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// The target sits this far along the direction after a layout.
constexpr float kfTargetReach = 20.0f;
// The depth at which a click point and the rectangle's corners unproject.
constexpr float kfClickDepth = 0.5f;
constexpr float kfCornerDepth = 1.0f;

}  // namespace

// The two start points are 10 units apart, so the first Update gives a spacing of 5 and moves the
// target on to (450, 192, 0).
CFormPreview::CFormPreview() : m_vOrigin(466.0f, 204.0f, 0.0f), m_vTarget(458.0f, 198.0f, 0.0f), m_iSubjectCount(19)
{
    Update();
}

void CFormPreview::SetOrigin(const Vec3& p_kvrOrigin)
{
    m_vOrigin = p_kvrOrigin;
    Update();
}

void CFormPreview::SetTarget(const Vec3& p_kvrTarget)
{
    m_vTarget = p_kvrTarget;
    Update();
}

void CFormPreview::SetSubjectCount(int32_t p_iSubjCount)
{
    m_iSubjectCount = std::clamp(p_iSubjCount, 0, kiMaxSubjects);
}

bool CFormPreview::SetSubjectPos(int32_t p_iIdx, const Vec3& p_kvrPos)
{
    // Checked against the positions laid out, not m_iSubjectCount: after SetSubjectCount the two
    // can differ until the next Update.
    if (p_iIdx < 0 || p_iIdx >= m_vvPositions.NumEntries()) {
        return false;
    }
    m_vvPositions[p_iIdx] = p_kvrPos;
    return true;
}

Vec3 CFormPreview::GetSubjectPos(int32_t p_iIdx) const
{
    if (p_iIdx < 0 || p_iIdx >= m_vvPositions.NumEntries()) {
        return Vec3();
    }
    return m_vvPositions[p_iIdx];
}

void CFormPreview::Update()
{
    const Vec3 vDelta = m_vTarget - m_vOrigin;
    m_vDirection = Normalized(vDelta);
    // Half the distance between the points as given, so it must be taken before the target is
    // moved below.
    m_fSpacing = Length(vDelta) * 0.5f;
    m_vTarget = m_vOrigin + m_vDirection * kfTargetReach;
    const int32_t iCount = m_iSubjectCount;
    m_vvPositions.SetArraySize(iCount);
    // Leaves before the column count would become 0 and the row division would divide by it.
    if (iCount == 0) {
        return;
    }
    // The smallest square-like grid that fits: 19 subjects give 5 columns and (19 + 4) / 5 = 4
    // rows, the last row holding 4.
    const int32_t iColumns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(iCount))));
    const int32_t iRows = (iCount + iColumns - 1) / iColumns;
    const Vec3 vSide = Normalized(Cross(m_vDirection, Vec3(0.0f, 0.0f, 1.0f)));
    // Half the grid's extent, which centres it on the origin: 4 rows at spacing 5 run from -7.5 to
    // 7.5, 5 columns from -10 to 10. A short last row is not centred but fills from the first
    // column.
    const float fRowStart = static_cast<float>(iRows - 1) * m_fSpacing * 0.5f;
    const float fColumnStart = static_cast<float>(iColumns - 1) * m_fSpacing * 0.5f;
    for (int32_t i = 0; i < iRows; ++i) {
        for (int32_t k = 0; k < iColumns && i * iColumns + k < iCount; ++k) {
            const float fAlong = static_cast<float>(i) * m_fSpacing - fRowStart;
            const float fAcross = static_cast<float>(k) * m_fSpacing - fColumnStart;
            m_vvPositions[i * iColumns + k] = m_vOrigin + m_vDirection * fAlong + vSide * fAcross;
        }
    }
}

void CDragBox::DragBegin(const YPnt& p_krPos)
{
    m_bActive = true;
    m_xStart = p_krPos;
    m_xEnd = p_krPos;
}

void CDragBox::DragUpdate(const YPnt& p_krPos)
{
    m_xEnd = p_krPos;
}

void CDragBox::DragEnd(const YPnt& p_krPos)
{
    m_xEnd = p_krPos;
    m_bActive = false;
}

Vec3 CDragBox::GetCorner(int32_t p_iFlags) const
{
    // Taking the smaller and larger value per axis makes the corners independent of the drag's
    // direction.
    const int32_t iX = (p_iFlags & 1) != 0 ? std::max(m_xStart.x, m_xEnd.x) : std::min(m_xStart.x, m_xEnd.x);
    const int32_t iY = (p_iFlags & 2) != 0 ? std::max(m_xStart.y, m_xEnd.y) : std::min(m_xStart.y, m_xEnd.y);
    return Vec3(static_cast<float>(iX), static_cast<float>(iY), kfClickDepth);
}

bool CDragBox::IsOutside(const CCameraView& p_krView, const COBox& p_krBox) const
{
    // Equal start and end points are a click; a rectangle of no area could not span a volume.
    if (m_xStart.x == m_xEnd.x && m_xStart.y == m_xEnd.y) {
        const Vec3 vPoint = p_krView.UnprojectPoint(GetCorner(0));
        const Vec3& vEye = p_krView.GetEye();
        return !IntersectRayOBoxSlab(CRay(vEye, vPoint - vEye), p_krBox);
    }
    return IsOutsideVolume(p_krView, p_krBox);
}

bool CDragBox::IsOutsideVolume(const CCameraView& p_krView, const COBox& p_krBox) const
{
    const Vec3& vEye = p_krView.GetEye();
    for (int32_t i = 0; i < 8; ++i) {
        // A negative dot product means the corner lies behind the plane through the eye across the
        // view direction. One such corner is enough to reject the box.
        if (Dot(p_krBox.GetCorner(i) - vEye, p_krView.GetViewDirection()) < 0.0f) {
            return true;
        }
    }
    Vec3 avC[4];
    for (int32_t i = 0; i < 4; ++i) {
        Vec3 vCorner = GetCorner(i);
        // Replaces the click depth that GetCorner puts into z, so the rectangle is unprojected at
        // depth 1.
        vCorner.z = kfCornerDepth;
        avC[i] = p_krView.UnprojectPoint(vCorner);
    }
    CPlane axPlanes[6];
    axPlanes[0].SetFromPoints(vEye, vEye + (avC[2] - avC[0]), vEye + (avC[1] - avC[0]));
    axPlanes[1].SetFromPoints(avC[1], avC[0], avC[2]);
    axPlanes[2].SetFromPoints(avC[0], avC[1], vEye);
    axPlanes[3].SetFromPoints(avC[0], avC[2], vEye);
    axPlanes[4].SetFromPoints(avC[1], vEye, avC[3]);
    axPlanes[5].SetFromPoints(avC[3], avC[2], vEye);
    const CPlaneSet6 xVolume(axPlanes[0], axPlanes[1], axPlanes[2], axPlanes[3], axPlanes[4], axPlanes[5]);
    // Any other result counts as not outside, so a box need not be fully enclosed.
    return xVolume.TestOBox(p_krBox) == CPlaneSet6::kiOutside;
}

}  // namespace Vesk
