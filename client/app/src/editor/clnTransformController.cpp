// The handle's message handling, hit test and script-facing setters.
#include "clnApp/clnTransformController.h"

#include "veskCore/veskGeometryIntersect.h"
#include "zem/zemLog.h"

namespace cln {

ITransformHost* CTransformController::ms_pxProgramHost = nullptr;

bool CTransformController::IsNoPivot(const Vec3& p_krvPos)
{
    // All three coordinates must equal kfNoPivot, so a real position that shares the value on one
    // axis still counts as a pivot.
    return p_krvPos.x == kfNoPivot && p_krvPos.y == kfNoPivot && p_krvPos.z == kfNoPivot;
}

ITransformHost* CTransformController::Host()
{
    // The controller's own host wins over the program-wide one. Both may be null, so callers test
    // the result before using it.
    ITransformHost* pxHost = m_pxHost != nullptr ? m_pxHost : ms_pxProgramHost;
    if (pxHost == nullptr && !m_bHostAbsentLogged) {
        m_bHostAbsentLogged = true;
        ZEM::LogPrint(kpkTransformChannel, kiLogInfo, "absent: the device and drawing of the transform handle");
    }
    return pxHost;
}

CTransformController::~CTransformController()
{
    if (m_bDragging) {
        if (ITransformHost* pxHost = Host()) {
            pxHost->ReleaseCapture();
        }
    }
}

void CTransformController::Activate(bool p_bActivate)
{
    // An inactive controller sees no button-up: its drag ends here.
    if (!p_bActivate && m_bDragging) {
        EndDrag();
    }
    m_bActive = p_bActivate;
    m_vPivot = p_bActivate ? GetPos() : NoPivot();
    m_xRotation = GetRot();
}

void CTransformController::SetDisabledAxis(uint32_t p_dwAxis)
{
    // Bits outside MA_XYZ are dropped. Disabled axes are cut out of both masks for good: a later
    // call with no axes disabled does not bring them back, ResetAxes does.
    m_dwDisabled = p_dwAxis & MA_XYZ;
    m_dwTranslate &= ~m_dwDisabled;
    m_dwRotate &= ~m_dwDisabled;
    m_dwActive = StateAxes();
}

void CTransformController::SetTransformState(int32_t p_iState)
{
    m_iState = p_iState;
    m_dwActive = StateAxes();
}

void CTransformController::ResetAxes(uint32_t p_dwTranslate, uint32_t p_dwRotate)
{
    m_dwDisabled = MA_NONE;
    m_dwTranslate = p_dwTranslate;
    m_dwRotate = p_dwRotate;
    m_dwActive = StateAxes();
}

bool CTransformController::HandleMsg(int32_t p_iType, uint32_t p_dwFlags, int32_t p_iKey, int32_t p_iX, int32_t p_iY)
{
    (void)p_iKey;
    if (!m_bActive) {
        return false;
    }
    // Read again for every message, so that an object moved or removed since the last one is
    // noticed before any hit test or drag move.
    m_vPivot = GetPos();
    if (IsNoPivot(m_vPivot)) {
        // What was dragged went away: the release still ends the drag.
        if (p_iType == MT_MouseLBtnUp && m_bDragging) {
            EndDrag();
        }
        return false;
    }
    Vesk::CRay xRay;
    ITransformHost* pxHost = Host();
    const bool bRay = pxHost != nullptr && pxHost->GetCursorRay(xRay);
    // A repeated message carries the top flag bit.
    const bool bPlainFlags = static_cast<int32_t>(p_dwFlags) >= 0;
    // Without a cursor ray no drag can start, yet one already running goes on, since the moves
    // below use the mouse position instead.
    if (p_iType == MT_MouseLBtnDown && bPlainFlags && !m_bDragging && bRay && HitsHandle(xRay)) {
        BeginDrag();
        return true;
    }
    if (p_iType == MT_MouseLBtnUp && m_bDragging) {
        EndDrag();
        return false;
    }
    if (p_iType != MT_MouseMove) {
        return false;
    }
    if (m_bDragging) {
        if (m_iState == TS_Rotate) {
            RotateMove(p_iX, p_iY);
        } else {
            TranslateMove(p_iX, p_iY);
        }
        return true;
    }
    // This hover result is what BeginDrag later takes as the axes of the drag.
    m_dwActive = bRay ? HoveredAxes(xRay) : MA_NONE;
    return false;
}

void CTransformController::BeginDrag()
{
    // The drag uses exactly the hovered axes.
    const uint32_t dwAxes = m_dwActive & ~m_dwDisabled & MA_XYZ;
    if (m_iState == TS_Rotate) {
        m_dwRotate = dwAxes;
    } else {
        m_dwTranslate = dwAxes;
    }
    // Makes the first move store its own mouse position as the previous one; otherwise the drag
    // would jump by the distance from where the last drag ended.
    m_bFirstMove = true;
    m_bDragging = true;
    if (ITransformHost* pxHost = Host()) {
        pxHost->SetCapture();
    }
    OnBeginDrag();
}

void CTransformController::EndDrag()
{
    // OnEndDrag runs while m_bDragging is still set and before the capture is released.
    OnEndDrag();
    if (ITransformHost* pxHost = Host()) {
        pxHost->ReleaseCapture();
    }
    m_bDragging = false;
}

bool CTransformController::HitsHandle(const Vesk::CRay& p_krRay)
{
    // The boxes come from the last Render that drew the handle. Before the first one, only
    // ExtraHitTest decides.
    if (m_bBoxesBuilt) {
        for (const Vesk::COBox& krBox : m_axBoxes) {
            if (Vesk::IntersectRayOBoxSlab(p_krRay, krBox)) {
                return true;
            }
        }
        if (Vesk::IntersectRayOBoxSlab(p_krRay, m_xHandleBox)) {
            return true;
        }
    }
    return ExtraHitTest(p_krRay);
}

uint32_t CTransformController::HoveredAxes(const Vesk::CRay& p_krRay)
{
    static constexpr uint32_t kadwAxes[3] = {MA_X, MA_Y, MA_Z};
    if (m_bBoxesBuilt) {
        // The boxes overlap near the pivot, where the first enabled axis in the order X, Y, Z
        // wins. A ray that meets no enabled axis box but still hits the handle selects the whole
        // set from StateAxes.
        for (int32_t i = 0; i < 3; ++i) {
            if ((m_dwDisabled & kadwAxes[i]) == 0 && Vesk::IntersectRayOBoxSlab(p_krRay, m_axBoxes[i])) {
                return kadwAxes[i];
            }
        }
    }
    return HitsHandle(p_krRay) ? StateAxes() : MA_NONE;
}

}  // namespace cln
