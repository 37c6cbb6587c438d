/*
 * Copies the sky's ambient colour, sun colour and sun direction into the light renderer. OnInit
 * binds both modules, PresentPass hands them to LightFromSky while both references resolve, and
 * OnDone lets them go.
 */
#include "veskGfx/effects/veskSkyLightRenderer.h"

#include <cmath>

namespace Vesk {

namespace {

constexpr float kfSunLowestZ = -0.3f;

}  // namespace

Vec3 SkySunLightDirection(const Vec3& p_krvSun)
{
    Vec3 vDir(-p_krvSun.x, -p_krvSun.y, -p_krvSun.z);
    if (vDir.z > kfSunLowestZ) {
        // For z above the limit the result is at most -0.3, so light from a sun below the horizon
        // still points down.
        vDir.z = -((vDir.z - kfSunLowestZ) * 2.0f) + kfSunLowestZ;
    }
    const float fLength = std::sqrt(vDir.x * vDir.x + vDir.y * vDir.y + vDir.z * vDir.z);
    // The length is at least 0.3 for ordinary input; a NaN fails the test and yields straight
    // down.
    return fLength > 0.0f ? Vec3(vDir.x / fLength, vDir.y / fLength, vDir.z / fLength) : Vec3(0.0f, 0.0f, -1.0f);
}

void CSkyLightRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xSky.BindRequired(iRow, this, ClassName());
    m_xLights.BindRequired(iRow, this, ClassName());
    SetState(kiStarted);
}

void CSkyLightRenderer::OnDone()
{
    SetState(0);
    m_xSky = CModuleRef<CSkyMgr>();
    m_xLights = CModuleRef<CLightRenderer>();
}

void CSkyLightRenderer::PresentPass(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    if (m_xSky.Get() != nullptr && m_xLights.Get() != nullptr) {
        LightFromSky(*m_xSky.Get(), *m_xLights.Get());
    }
}

void CSkyLightRenderer::LightFromSky(CSkyMgr& p_rxSky, CLightRenderer& p_rxLights)
{
    if (p_rxLights.GetState() != kiStarted) {
        return;
    }
    const uint32_t iAmbient = p_rxSky.GetRowColor(CSkyMgr::kiRowAmbient);
    p_rxLights.m_iAmbientColor = iAmbient;
    // The scene and the sun light share one ambient value, so both fields must be set together.
    p_rxLights.m_xSun.m_iAmbient = iAmbient;
    p_rxLights.m_xSun.m_iDiffuse = p_rxSky.GetRowColor(CSkyMgr::kiRowSunLight);
    p_rxLights.m_xSun.m_vDirection = SkySunLightDirection(p_rxSky.GetSunDirection());
}

}  // namespace Vesk
