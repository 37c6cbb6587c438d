/*
 * Stores the shadow type, clamped to 0..4, and hands out the module's matrix; the other hooks have
 * empty bodies for derived modules to override.
 */
#include "veskCore/veskSkyModules.h"

namespace Vesk {

void CShadowModule::SetShadowType(int32_t p_iType)
{
    m_iShadowType = p_iType < 0 ? 0 : (p_iType > kiMaxShadowType ? kiMaxShadowType : p_iType);
}

void CShadowModule::SetupMeshShadowPass(float /*p_fAlphaThreshold*/) {}

void CShadowModule::BindShadowMap(bool /*p_bLit*/) {}

void CShadowModule::BindShadowMapTexture() {}

const float* CShadowModule::GetShadowMatrix() const
{
    return m_afMatrix;
}

void CShadowModule::SetLightAmbient(uint32_t /*p_iColor*/) {}

}  // namespace Vesk
