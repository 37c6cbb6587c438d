// The minimap as a window: mouse messages to the script's procedure, hit
// test, resize and the level editor's paint, and the camera outline.
#include "clnWorld/clnMiniMap.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <cmath>

namespace cln {

namespace {

// Turns window messages into calls on a bound script handler and works out where the camera's view
// meets the terrain. DispatchMessage updates the button counts first, then converts the pointer
// position with MapToWorld and passes the world point and button bits on. Capture is held from the
// first press until both counts are back at zero, and MapToWorld reads that flag to clamp points
// outside the map. UpdateCameraOutline fills the four corners that the painter later joins into a
// ring.
bool MiniMapIsMouseMessage(const CEvtPointer& p_krMsg)
{
    using namespace Weve::UIMsg;
    for (const CEvtClass& krClass : {sMMove, sMLDown, sMRDown, sMMDown, sMLUp, sMRUp, sMMUp, sMLDbl, sMRDbl, sMMDbl}) {
        if (p_krMsg->HasTag(krClass)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CMiniMap::TakeButton(bool p_bLeft)
{
    // Read before the count goes up, so capture is taken once: pressing right while left is held
    // adds a bit but no second SetCapture.
    const bool bNoneDown = m_iLeftDown == 0 && m_iRightDown == 0;
    (p_bLeft ? m_iLeftDown : m_iRightDown) += 1;
    m_dwButtons |= p_bLeft ? MB_Left : MB_Right;
    if (bNoneDown) {
        Weve::CWindowMgr::Get().SetCapture(this);
        m_bCapture = true;
    }
}

uint32_t CMiniMap::ReleaseButton(bool p_bLeft)
{
    int32_t& riCount = p_bLeft ? m_iLeftDown : m_iRightDown;
    // A release without a counted press, for example after an activation message cleared the
    // counts, yields no event bit and leaves capture alone.
    if (riCount < 1) {
        return 0;
    }
    --riCount;
    m_dwButtons &= ~(p_bLeft ? MB_Left : MB_Right);
    if (m_iLeftDown == 0 && m_iRightDown == 0 && m_bCapture) {
        Weve::CWindowMgr::Get().ReleaseCapture(this);
        m_bCapture = false;
    }
    return p_bLeft ? MB_LeftUp : MB_RightUp;
}

bool CMiniMap::DispatchMessage(const CEvtPointer& p_krMsg)
{
    using namespace Weve::UIMsg;
    if (!p_krMsg.IsValid() || m_pxHost == nullptr || !m_pxHost->HasTerrain() || !GetVisible()) {
        return false;
    }
    // Activation changes drop held buttons and capture, since the matching release may never
    // arrive here. The message then still goes on to the check below.
    if (p_krMsg->HasTag(sAAct) || p_krMsg->HasTag(sADeAct)) {
        m_iLeftDown = 0;
        m_iRightDown = 0;
        m_dwButtons = 0;
        if (m_bCapture) {
            Weve::CWindowMgr::Get().ReleaseCapture(this);
            m_bCapture = false;
        }
    }
    if (!MiniMapIsMouseMessage(p_krMsg)) {
        return m_iEditorMode != 0 && CWindow::DispatchMessage(p_krMsg);
    }
    uint32_t dwEvent = 0;
    // A double click stands in for the second press, so it must count as one or its release would
    // find the count at zero.
    if (p_krMsg->HasTag(sMLDown) || p_krMsg->HasTag(sMLDbl)) {
        TakeButton(true);
    } else if (p_krMsg->HasTag(sMRDown) || p_krMsg->HasTag(sMRDbl)) {
        TakeButton(false);
    } else if (p_krMsg->HasTag(sMLUp)) {
        dwEvent = ReleaseButton(true);
    } else if (p_krMsg->HasTag(sMRUp)) {
        dwEvent = ReleaseButton(false);
    }
    const int32_t iWord = Weve::WefaWordA(p_krMsg);
    const YPnt xPoint = ScreenToWindow(YPnt(Weve::WefaPosX(iWord), Weve::WefaPosY(iWord)));
    Vec3 vWorld;
    if (m_xOnMouseEvent.IsBound() && MapToWorld(xPoint, vWorld)) {
        Weve::SScriptArgs xArgs;
        xArgs.m_vVector = vWorld;
        // Held buttons and the one-shot release bit share one value: letting go of left while
        // right is held gives MB_LeftUp | MB_Right.
        xArgs.m_iValue = static_cast<int32_t>(dwEvent | m_dwButtons);
        xArgs.m_iValue2 = Weve::WefaWordB(p_krMsg) & 0xFF;
        xArgs.m_bHasValue2 = true;
        (void)m_xOnMouseEvent.Call(xArgs);
    }
    return true;
}

Weve::CWindow* CMiniMap::HitTest(const YPnt& p_krAbs)
{
    // The point only serves as a test here. Outside the inner map area the window is not hit,
    // except during capture, when MapToWorld clamps instead of failing.
    Vec3 vWorld;
    if (!GetVisible() || !MapToWorld(ScreenToWindow(p_krAbs), vWorld)) {
        return nullptr;
    }
    return this;
}

bool CMiniMap::OnResize()
{
    // Only editor mode takes its display size from the window; otherwise SetDestinationSize sets
    // it.
    if (m_iEditorMode != 0 && (GetWidth() != m_iDisplayW || GetHeight() != m_iDisplayH)) {
        m_iDisplayW = GetWidth();
        m_iDisplayH = GetHeight();
        m_dwDirty |= kdwView;
        RequestContent();
    }
    return true;
}

void CMiniMap::Paint(Weve::CPaintContext&)
{
    if (m_iEditorMode == 0) {
        return;
    }
    UpdateCameraOutline();
    OnUpdateContent();
}

void CMiniMap::UpdateCameraOutline()
{
    Mat4 xViewProj;
    Mat4 xInverse;
    SMiniMapCamera xCamera;
    // If a matrix or the camera is not available, the previous outline stays as it was.
    if (m_pxHost == nullptr || !m_pxHost->GetViewProjection(xViewProj) || !xViewProj.Invert(xInverse) ||
        !m_pxHost->GetCamera(xCamera)) {
        return;
    }
    const auto kUnproject = [&](float p_fX, float p_fY, float p_fZ) {
        float afOut[4] = {};
        const float afIn[4] = {p_fX, p_fY, p_fZ, 1.0f};
        // The point is a row vector multiplied from the left, so each output component sums over
        // the rows of one column.
        for (int32_t iCol = 0; iCol < 4; ++iCol) {
            for (int32_t iRow = 0; iRow < 4; ++iRow) {
                afOut[iCol] += afIn[iRow] * xInverse.At(iRow, iCol);
            }
        }
        const float fW = afOut[3] != 0.0f ? afOut[3] : 1.0f;
        return Vec3{afOut[0] / fW, afOut[1] / fW, afOut[2] / fW};
    };
    // The corners run around the screen in order, which lets PaintOutline join neighbours without
    // crossing lines.
    static const float s_aafCorners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (int32_t i = 0; i < 4; ++i) {
        const Vec3 vNear = kUnproject(s_aafCorners[i][0], s_aafCorners[i][1], 0.0f);
        const Vec3 vFar = kUnproject(s_aafCorners[i][0], s_aafCorners[i][1], 0.9f);
        Vec3 vDir{vFar.x - vNear.x, vFar.y - vNear.y, vFar.z - vNear.z};
        Vec3 vGround;
        // A corner ray that misses the terrain, such as one above the horizon, gets a point at the
        // maximum view distance from the eye. With an offset of (0, 300, -400) and a distance of
        // 1000, the length is 500, the scale 2 and the result eye + (0, 600, -800).
        if (!m_pxHost->IntersectTerrain(vNear, vDir, vGround)) {
            Vec3 vToFar{vFar.x - xCamera.m_vEye.x, vFar.y - xCamera.m_vEye.y, vFar.z - xCamera.m_vEye.z};
            const float fLength = std::sqrt(vToFar.x * vToFar.x + vToFar.y * vToFar.y + vToFar.z * vToFar.z);
            const float fScale = fLength > 0.0f ? m_pxHost->GetMaxViewDistance() / fLength : 0.0f;
            vGround = Vec3{xCamera.m_vEye.x + vToFar.x * fScale, xCamera.m_vEye.y + vToFar.y * fScale,
                           xCamera.m_vEye.z + vToFar.z * fScale};
        }
        const Vec3 vMap = WorldToMap(vGround);
        m_axOutline[i] = YPnt(static_cast<int32_t>(std::lround(vMap.x)), static_cast<int32_t>(std::lround(vMap.y)));
    }
}

}  // namespace cln
