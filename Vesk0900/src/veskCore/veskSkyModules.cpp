#include "veskCore/veskSkyModules.h"

#include "veskCore/veskLightRenderer.h"

namespace Vesk {

void CShadowRenderer::SetShadowType(int32_t p_iType)
{
    m_iShadowType = p_iType < 0 ? 0 : (p_iType > kiMaxShadowType ? kiMaxShadowType : p_iType);
}

void CShadowRenderer::SetupMeshShadowPass(float /*p_fAlphaThreshold*/) {}

void CShadowRenderer::BindShadowMap(bool /*p_bLit*/) {}

void CShadowRenderer::BindShadowMapTexture() {}

const float* CShadowRenderer::GetShadowMatrix() const
{
    return m_afMatrix;
}

void CSkyRenderer::PushToLights(CLightRenderer& p_rxLights) const
{
    if (p_rxLights.GetState() != kiStarted) {
        return;
    }
    p_rxLights.m_iAmbientColor = m_iAmbientColor;
    CFogSettings& rxFog = p_rxLights.m_xFog;
    if (rxFog.m_bDisabledByConfig) {
        return;
    }
    rxFog.m_fStart = m_fFogStart;
    rxFog.m_fEnd = m_fFogEnd;
    rxFog.m_iColor = m_iFogColor | 0xFF000000u;
    rxFog.m_bEnabled = true;
    rxFog.m_bApplied = false;
    p_rxLights.ApplyFog();
}

}  // namespace Vesk
