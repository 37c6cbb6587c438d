/*
 * Turns the light renderer's calls into Direct3D 9 fixed-function state. Lights and materials are
 * rebuilt as the API's structures, with packed colours expanded to floats; the other calls are
 * forwarded to the device. The device is not owned and has to be valid for each call.
 */
#include "veskCore/win/veskLightDeviceDX.h"

#include "veskCore/win/veskDirectGraphicsDevice.h"

namespace Vesk {

namespace {

// Takes alpha from the top byte, then red, green and blue: 0xFF804000 gives red 128/255 = 0.502,
// green 64/255 = 0.251, blue 0 and alpha 1.
D3DCOLORVALUE LightDXColor(uint32_t p_iColor)
{
    const float fScale = 1.0f / 255.0f;
    return D3DCOLORVALUE{
        static_cast<float>((p_iColor >> 16) & 0xFFu) * fScale, static_cast<float>((p_iColor >> 8) & 0xFFu) * fScale,
        static_cast<float>(p_iColor & 0xFFu) * fScale, static_cast<float>((p_iColor >> 24) & 0xFFu) * fScale};
}

D3DVECTOR LightDXVector(const Vec3& p_krv)
{
    return D3DVECTOR{p_krv.x, p_krv.y, p_krv.z};
}

}  // namespace

void CLightDeviceDX::SetFogState(int32_t p_iState, uint32_t p_iValue)
{
    m_pxDevice->GetStateCache().SetRenderState(static_cast<uint32_t>(p_iState), p_iValue);
}

bool CLightDeviceDX::HasRangeFog() const
{
    return m_pxDevice->HasRangeFog();
}

float CLightDeviceDX::TestSphereVisible(const Vec3& p_krvPos, float p_fRadius, float p_fFar)
{
    return m_pxDevice->TestSphereVisible(p_krvPos, p_fRadius, p_fFar);
}

int32_t CLightDeviceDX::GetMaxLights() const
{
    return m_pxDevice->GetLights();
}

void CLightDeviceDX::SetLight(int32_t p_iIndex, const CLightDesc& p_krLight)
{
    static const D3DLIGHTTYPE s_aeTypes[3] = {D3DLIGHT_POINT, D3DLIGHT_DIRECTIONAL, D3DLIGHT_SPOT};
    D3DLIGHT9 xLight = {};
    // Types 0, 1 and 2 select point, directional and spot; any other value becomes a point light
    // instead of indexing outside the table.
    xLight.Type = p_krLight.m_iType >= 0 && p_krLight.m_iType < 3 ? s_aeTypes[p_krLight.m_iType] : D3DLIGHT_POINT;
    xLight.Diffuse = LightDXColor(p_krLight.m_iDiffuse);
    xLight.Specular = LightDXColor(p_krLight.m_iSpecular);
    xLight.Ambient = LightDXColor(p_krLight.m_iAmbient);
    xLight.Position = LightDXVector(p_krLight.m_vPosition);
    xLight.Direction = LightDXVector(p_krLight.m_vDirection);
    xLight.Range = p_krLight.m_fRange;
    xLight.Attenuation0 = p_krLight.m_afAttenuation[0];
    xLight.Attenuation1 = p_krLight.m_afAttenuation[1];
    xLight.Attenuation2 = p_krLight.m_afAttenuation[2];
    // Falloff is the exponent of the fade between the two cones, so 0 keeps a spot light at full
    // strength out to the outer cone.
    xLight.Falloff = 0.0f;
    xLight.Theta = p_krLight.m_fInnerCone;
    xLight.Phi = p_krLight.m_fOuterCone;
    m_pxDevice->SetLight(static_cast<uint32_t>(p_iIndex), xLight);
}

void CLightDeviceDX::LightEnable(int32_t p_iIndex, bool p_bEnable)
{
    m_pxDevice->LightEnable(static_cast<uint32_t>(p_iIndex), p_bEnable);
}

// The colours arrive as ambient, diffuse, specular, emissive, while D3DMATERIAL9 itself starts
// with diffuse, so they are assigned by name.
void CLightDeviceDX::SetMaterial(const uint32_t p_aiColors[4], float p_fPower)
{
    D3DMATERIAL9 xMat = {};
    xMat.Ambient = LightDXColor(p_aiColors[0]);
    xMat.Diffuse = LightDXColor(p_aiColors[1]);
    xMat.Specular = LightDXColor(p_aiColors[2]);
    xMat.Emissive = LightDXColor(p_aiColors[3]);
    xMat.Power = p_fPower;
    m_pxDevice->SetMaterial(xMat);
}

float CLightDeviceDX::GetFarPlane() const
{
    return m_pxDevice->GetCamera().m_fZFar;
}

}  // namespace Vesk
