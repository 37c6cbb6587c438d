// The view lighting of a frame (how strongly the sun lights a camera-facing
// quad at its centre and its four corners) and the shading record of each
// object that has bill clouds or particle sources.
#include "veskCore/veskGeometry.h"
#include "veskGfx/veskGFXObjRenderer.h"

#include <algorithm>

namespace Vesk {

// Measures how far the sun faces a quad turned to the viewer. UpdateViewLighting has to run before
// SetupObjectShading, which passes the centre value on with the colours. Corner directions are the
// view direction tipped by 0.75 along two cross axes and normalised: with the sun right behind the
// viewer the centre gets 1 and each corner about 0.69. Without a camera or a shining sun the
// earlier light values stay.
void CGFXObjRenderer::UpdateViewLighting()
{
    // Set ahead of the early returns, so the flag is raised even when there is no camera or sun.
    m_bViewLighting = true;
    SObjCamera xCamera;
    if (m_pxLight == nullptr || !m_pxLight->GetCamera(xCamera)) {
        return;
    }
    const Vec3 vV = Normalized(xCamera.m_vEye - xCamera.m_vTarget);
    m_afViewVector[0] = vV.x;
    m_afViewVector[1] = vV.y;
    m_afViewVector[2] = vV.z;
    const SObjLightState xLight = m_pxLight->GetLightState();
    if (!xLight.m_bStarted || !xLight.m_bSunOn) {
        return;
    }
    const Vec3 vA = Normalized(Cross(xCamera.m_vUp, vV)) * 0.75f;
    const Vec3 vB = Normalized(Cross(vV, vA)) * 0.75f;
    const Vec3 avCorner[4] = {Normalized(vA + vB + vV), Normalized(vB - vA + vV), Normalized(vA - vB + vV),
                              Normalized(vV - vA - vB)};
    const Vec3 vS = Normalized(-xLight.m_vSunDirection);
    const float fF0 = std::clamp(Dot(vS, vV), -1.0f, 1.0f);
    m_afCornerLight[0] = fF0;
    for (int32_t k = 0; k < 4; ++k) {
        m_afCornerLight[k + 1] = std::max(std::clamp(Dot(vS, avCorner[k]), -1.0f, 1.0f), fF0 - 1.0f);
    }
}

void CGFXObjRenderer::SetupObjectShading(uint8_t p_iShadingByte, float p_fDistance, float p_fShading)
{
    const SObjLightState xLight = m_pxLight != nullptr ? m_pxLight->GetLightState() : SObjLightState();
    m_xShading.m_vLightDir = xLight.m_bStarted ? Normalized(xLight.m_vSunDirection) : Vec3();
    // A zero shading byte sets only the light direction and a fixed fade; the colours keep their
    // last values.
    if (p_iShadingByte == 0) {
        m_xShading.m_iFade = 0xFF000000u;
        return;
    }
    uint32_t iBase = 0xFFFFFFFFu;
    uint32_t iExtra = 0xFFFFFFFFu;
    if (xLight.m_bStarted) {
        if (xLight.m_bDistanceFade) {
            m_xShading.SetFade(p_fDistance, xLight.m_afFade);
        } else {
            m_xShading.m_iFade = 0xFF000000u;
        }
        if (xLight.m_bLighting) {
            iBase = xLight.m_iAmbient;
            iExtra = xLight.m_bSingleColour ? xLight.m_iAmbient : xLight.m_iSun;
        }
    }
    m_xShading.SetColours(iBase, iExtra, p_fShading, m_afCornerLight[0]);
}

}  // namespace Vesk
