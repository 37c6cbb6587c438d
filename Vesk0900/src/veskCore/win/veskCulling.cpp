/*
 * Works out the visible map rectangle before rendering, from the device's camera. OnInit must bind
 * the device first; OnPreRender then copies the camera and four frustum points into m_xInput, and
 * ComputeCullRect fills m_xResult, which the getters read.
 */
#include "veskCore/win/veskCulling.h"

#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

namespace Vesk {

CCulling::CCulling()
{
    ResetFields();
}

void CCulling::ResetFields()
{
    m_xInput = CCullInput();
    m_xResult = CCullResult();
    SetState(0);
}

void CCulling::OnInit(CModuleParam* p_pxParam)
{
    // Without parameters there is no row to bind by, and -1 is passed on instead.
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xDevice.BindRequired(iRow, this, ClassName());
    SetState(kiStarted);
}

void CCulling::OnDone()
{
    ResetFields();
}

void CCulling::OnPreRender(CUpdateContext&, CRenderContext& p_rxRCtx)
{
    if (m_xDevice.Get() == nullptr || m_xDevice->GetDevice() == nullptr) {
        // Without a device the previous result stays in place.
        return;
    }
    CDXGDevice& rxDevice = *m_xDevice->GetDevice();
    const CCameraParams& krCamera = rxDevice.GetCamera();
    m_xInput.m_vEye = krCamera.m_vEye;
    m_xInput.m_fFov = krCamera.m_fFov;
    m_xInput.m_fViewDepth = p_rxRCtx.m_fViewDepth;
    for (int32_t i = 0; i < 4; ++i) {
        m_xInput.m_avCorners[i] = rxDevice.GetFrustumPoint(i);
    }
    ComputeCullRect(m_xInput, m_xResult);
}

}  // namespace Vesk
