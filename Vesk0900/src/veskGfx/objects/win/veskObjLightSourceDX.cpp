/*
 * Reads the camera and the light values from the engine modules of one row and copies them into
 * plain structures for the object renderer. Both queries go through a cached module pointer, but
 * the values are read anew on each call. Without a device GetCamera returns false and leaves its
 * output alone, while GetLightState falls back to a default state.
 */
#include "veskGfx/objects/win/veskObjLightSourceDX.h"

#include "veskCore/veskCamera.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

namespace Vesk {

CDirectGraphics* CObjLightSourceDX::Graphics() const
{
    // A failed search leaves the pointer null and is repeated on the next call. A found module is
    // kept for good, so it has to outlive this object.
    if (m_pxGraphics == nullptr) {
        m_pxGraphics = dynamic_cast<CDirectGraphics*>(m_krMgr.FindModuleByID(CDirectGraphics::ModuleID(), m_iRow));
    }
    return m_pxGraphics;
}

CLightRenderer* CObjLightSourceDX::Lights() const
{
    if (m_pxLights == nullptr) {
        m_pxLights = dynamic_cast<CLightRenderer*>(m_krMgr.FindModuleByID(CLightRenderer::ModuleID(), m_iRow));
    }
    return m_pxLights;
}

bool CObjLightSourceDX::GetCamera(SObjCamera& po_rxCamera) const
{
    CDirectGraphics* pxGraphics = Graphics();
    CDXGDevice* pxDevice = pxGraphics != nullptr ? pxGraphics->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return false;
    }
    const CCameraView& krView = pxDevice->GetCameraView();
    po_rxCamera.m_vEye = krView.GetEye();
    po_rxCamera.m_vTarget = krView.GetEye() + krView.GetViewDirection();
    // The view matrix's second column is the camera's up axis in the world.
    const Mat4& krxView = krView.GetView();
    po_rxCamera.m_vUp = Vec3(krxView.At(0, 1), krxView.At(1, 1), krxView.At(2, 1));
    return true;
}

SObjLightState CObjLightSourceDX::GetLightState() const
{
    SObjLightState xState;
    const CLightRenderer* pkLights = Lights();
    // Values are taken only from a started light renderer; otherwise m_bStarted is not set.
    if (pkLights == nullptr || pkLights->GetState() != CModule::kiStarted) {
        return xState;
    }
    xState.m_bStarted = true;
    xState.m_vSunDirection = pkLights->m_xSun.m_vDirection;
    // A zero direction vector counts as no sun.
    xState.m_bSunOn = LengthSq(xState.m_vSunDirection) > 0.0f;
    xState.m_bLighting = pkLights->m_bLightingOn;
    // Keeps the low 24 bits: 0xFF336699 becomes 0x336699.
    xState.m_iAmbient = pkLights->m_iAmbientColor & 0xFFFFFFu;
    xState.m_iSun = pkLights->m_xSun.m_iDiffuse & 0xFFFFFFu;
    return xState;
}

}  // namespace Vesk
