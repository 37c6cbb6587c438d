#include "veskCore/veskSkyModules.h"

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

void CShadowRenderer::SetLightAmbient(uint32_t /*p_iColor*/) {}

}  // namespace Vesk
