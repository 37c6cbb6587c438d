// Drawing the handle: the model, the three axis lines and the pick boxes
// the next messages test against.
#include "clnApp/clnTransformController.h"

#include "veskCore/veskCamera.h"

#include <cmath>

using Vesk::operator+;
using Vesk::operator-;
using Vesk::operator*;

namespace {

// A box's thin edges are a tenth of the axis, centred on the axis line.
constexpr float kfTransformBoxWidth = 0.1f;
// The handle stands at about this view depth.
constexpr float kfTransformHandleDepth = 10.0f;

}  // namespace

namespace cln {

bool CTransformController::HandlePoint(const Vesk::CCameraView& p_krView, Vec3& po_rvPoint) const
{
    // The pivot's screen x and y are kept and only the depth is replaced, so the handle covers the
    // pivot at about the same size however far away the pivot is.
    Vec3 vScreen = p_krView.ProjectPoint(m_vPivot);
    // Row 4, column 3: minus near times far over their difference.
    const float fC = p_krView.GetProjection().At(3, 2);
    // Screen depth is about 1 + fC / depth. With near 1 and far 1000, fC is about -1.001 and z
    // about 0.9, which unprojects to a view depth of about 9.9.
    vScreen.z = (fC + kfTransformHandleDepth) / kfTransformHandleDepth;
    po_rvPoint = p_krView.UnprojectPoint(vScreen);
    return std::isfinite(po_rvPoint.x) && std::isfinite(po_rvPoint.y) && std::isfinite(po_rvPoint.z);
}

void CTransformController::Render()
{
    if (!m_bActive || IsNoPivot(m_vPivot)) {
        return;
    }
    ITransformHost* pxHost = Host();
    const Vesk::CCameraView* pkView = pxHost != nullptr ? pxHost->GetCameraView() : nullptr;
    Vec3 vPoint;
    if (pkView == nullptr || !HandlePoint(*pkView, vPoint)) {
        return;
    }
    if (m_bLocal) {
        m_xRotation = GetRot();
    }
    Vec3 avAxes[3];
    RotationAxes(m_bLocal ? m_xRotation : Quat(), avAxes);
    Mat4 xModel;
    // The first three rows carry the axes and the fourth the position.
    const Vec3 avRows[4] = {avAxes[0], avAxes[1], avAxes[2], vPoint};
    for (int32_t i = 0; i < 4; ++i) {
        xModel.At(i, 0) = avRows[i].x;
        xModel.At(i, 1) = avRows[i].y;
        xModel.At(i, 2) = avRows[i].z;
    }
    xModel.At(3, 3) = 1.0f;
    pxHost->DrawHandle(xModel);
    static constexpr uint32_t kadwBits[3] = {MA_X, MA_Y, MA_Z};
    static constexpr uint32_t kadwColours[3] = {kdwAxisX, kdwAxisY, kdwAxisZ};
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t dwColour = (m_dwActive & kadwBits[i]) != 0 ? kdwHighlight : kadwColours[i];
        pxHost->DrawLine(vPoint, vPoint + avAxes[i], dwColour);
    }
    // Built from the same point and axes as the lines, so that picking matches what was drawn.
    RebuildBoxes(vPoint, avAxes);
}

void CTransformController::RebuildBoxes(const Vec3& p_krvPoint, const Vec3 (&p_kravAxes)[3])
{
    const float fHalf = kfTransformBoxWidth * 0.5f;
    // Box i runs the full length of axis i from the handle point and reaches 0.05 to either side
    // on the other two. For X the corner is the point minus 0.05 Y and 0.05 Z.
    for (int32_t i = 0; i < 3; ++i) {
        Vec3 avEdges[3];
        Vec3 vCorner = p_krvPoint;
        for (int32_t j = 0; j < 3; ++j) {
            if (j == i) {
                avEdges[j] = p_kravAxes[j];
            } else {
                avEdges[j] = p_kravAxes[j] * kfTransformBoxWidth;
                vCorner = vCorner - p_kravAxes[j] * fHalf;
            }
        }
        m_axBoxes[i].Set(vCorner, avEdges[0], avEdges[1], avEdges[2]);
    }
    // The handle box starts 0.05 before the point on each axis, so a span of 1.05 ends it at 1.0,
    // level with the tips of the axes. It encloses all three axis boxes.
    const float fSpan = 1.0f + fHalf;
    m_xHandleBox.Set(p_krvPoint - (p_kravAxes[0] + p_kravAxes[1] + p_kravAxes[2]) * fHalf, p_kravAxes[0] * fSpan,
                     p_kravAxes[1] * fSpan, p_kravAxes[2] * fSpan);
    m_bBoxesBuilt = true;
}

}  // namespace cln
