// The camera members of CDXGDevice: applying the camera of the frame and
// answering projection and visibility questions from its derived values.
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <cstring>

namespace Vesk {

namespace {

// The index of D3DTS_WORLD, the first world matrix, both for SetTransform and in m_vxTransforms.
constexpr int32_t kiWorldSlot = 256;

static_assert(sizeof(D3DMATRIX) == sizeof(Mat4), "both are sixteen row-major floats");

// Copied as raw bytes without transposing, which the equal size and the shared row order allow.
D3DMATRIX ToD3D(const Mat4& p_krxMatrix)
{
    D3DMATRIX xResult;
    std::memcpy(&xResult, p_krxMatrix.m, sizeof(xResult));
    return xResult;
}

Mat4 FromD3D(const D3DMATRIX& p_krxMatrix)
{
    Mat4 xResult;
    std::memcpy(xResult.m, &p_krxMatrix, sizeof(xResult.m));
    return xResult;
}

CViewportArea ToArea(const D3DVIEWPORT9& p_krViewport)
{
    CViewportArea xArea;
    xArea.m_fX = static_cast<float>(p_krViewport.X);
    xArea.m_fY = static_cast<float>(p_krViewport.Y);
    xArea.m_fWidth = static_cast<float>(p_krViewport.Width);
    xArea.m_fHeight = static_cast<float>(p_krViewport.Height);
    xArea.m_fMinZ = p_krViewport.MinZ;
    xArea.m_fMaxZ = p_krViewport.MaxZ;
    return xArea;
}

}  // namespace

void CDXGDevice::ApplyCamera(const CCameraParams& p_krCamera)
{
    // Saved before the copy below overwrites it: the device keeps its own far plane and drops the
    // caller's, just as m_fNearPlane replaces the caller's near plane.
    const float fFar = m_xCamera.m_fZFar;
    m_xCamera = p_krCamera;
    m_xCamera.m_fZFar = fFar;
    m_xCamera.m_fZNear = m_fNearPlane;
    D3DVIEWPORT9 xViewport;
    RefreshViewport(xViewport);
    // A height of 0 would divide by zero, so the caller's aspect stays in that case. 1280 x 720
    // gives about 1.78.
    if (xViewport.Height > 0) {
        m_xCamera.m_fAspect = static_cast<float>(xViewport.Width) / static_cast<float>(xViewport.Height);
    }
    Mat4 xView;
    Mat4 xProjection;
    m_xCamera.GetMatrices(xView, xProjection);
    // Counts the three SetTransform calls below in one go.
    m_xFrameStats.Count(CFrameStats::kiTransformsSet, 3);
    SetTransform(kiWorldSlot, ToD3D(m_xCameraView.GetWorld()));
    SetTransform(D3DTS_VIEW, ToD3D(xView));
    SetTransform(D3DTS_PROJECTION, ToD3D(xProjection));
    // Comes last because it reads the matrices from m_vxTransforms and not from the locals here;
    // run any earlier, it would not work from the new camera's matrices.
    UpdateMatrices(0.0f);
}

// Rebuilds the values in m_xCameraView that the projection and visibility queries below read. Eye
// and look-at come from m_xCamera but the matrices from m_vxTransforms, so both must describe the
// same camera when this is called.
void CDXGDevice::UpdateMatrices(float p_fMargin)
{
    D3DVIEWPORT9 xViewport;
    RefreshViewport(xViewport);
    m_xCameraView.SetEye(m_xCamera.m_vEye, m_xCamera.m_vLookAt);
    m_xCameraView.Update(FromD3D(m_vxTransforms[kiWorldSlot]), FromD3D(m_vxTransforms[D3DTS_VIEW]),
                         FromD3D(m_vxTransforms[D3DTS_PROJECTION]), ToArea(xViewport), p_fMargin);
}

void CDXGDevice::GetViewPlanes(float (&po_rafPlanes)[24]) const
{
    // Takes the near and far planes as ApplyCamera settled them, not as its caller passed them.
    m_xCameraView.GetViewPlanes(po_rafPlanes, m_xCamera.m_fZNear, m_xCamera.m_fZFar);
}

CRay CDXGDevice::GetPickRay(int32_t p_iX, int32_t p_iY) const
{
    // The casts pick the float overload; without them this would call itself.
    return GetPickRay(static_cast<float>(p_iX), static_cast<float>(p_iY));
}

CRay CDXGDevice::GetCursorRay() const
{
    POINT xCursor = {0, 0};
    RECT xClient = {0, 0, 0, 0};
    GetCursorPos(&xCursor);
    ScreenToClient(m_hWnd, &xCursor);
    GetClientRect(m_hWnd, &xClient);
    float fX = static_cast<float>(xCursor.x);
    float fY = static_cast<float>(xCursor.y);
    // A window without a client area keeps the pixel unscaled.
    if (xClient.right > 0 && xClient.bottom > 0) {
        // Client pixels become viewport pixels: with a client area 800 wide and a viewport 1600
        // wide, x 400 becomes 800.
        fX *= static_cast<float>(m_xViewport.Width) / static_cast<float>(xClient.right);
        fY *= static_cast<float>(m_xViewport.Height) / static_cast<float>(xClient.bottom);
    }
    return GetPickRay(fX, fY);
}

Vec3 CDXGDevice::ScreenDeltaToWorld(const Vec3& p_krvPoint, const Vec3& p_krvTowards, float p_fDX, float p_fDY) const
{
    return m_xCameraView.ScreenDeltaToWorld(p_krvPoint, p_krvTowards, p_fDX, p_fDY);
}

float CDXGDevice::TestOBoxVisible(const COBox& p_krBox, float p_fMaxDistance) const
{
    return m_xCameraView.TestOBoxVisible(p_krBox, p_fMaxDistance);
}

float CDXGDevice::TestAABoxVisible(const CAABox& p_krBox, float p_fMaxDistance) const
{
    return m_xCameraView.TestAABoxVisible(p_krBox, p_fMaxDistance);
}

float CDXGDevice::TestSphereVisible(const Vec3& p_krvCentre, float p_fRadius, float p_fMaxDistance) const
{
    return m_xCameraView.TestSphereVisible(p_krvCentre, p_fRadius, p_fMaxDistance);
}

float CDXGDevice::GetViewDistance(const CAABox& p_krBox, float p_fMaxDistance) const
{
    return m_xCameraView.GetViewDistance(p_krBox, p_fMaxDistance);
}

bool CDXGDevice::IsAABoxInViewport(const CAABox& p_krBox, float p_fMargin) const
{
    // Uses the viewport as last stored; unlike UpdateMatrices, this does not refresh it.
    return m_xCameraView.IsAABoxInViewport(p_krBox, p_fMargin, ToArea(m_xViewport));
}

}  // namespace Vesk
