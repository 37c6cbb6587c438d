#pragma once
// The arithmetic of the shadow map's frame: the light camera fitted around
// the caster box, the texel matrix, and the receive constants that do not
// need the device. Matrices are for row vectors (p' = (p, 1) x M).
#include "veskCore/veskBox.h"

#include "yem/yMat.h"
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

// Distance of the light eye from the caster box's centre, and the planes.
constexpr float kfShadowEyeDistance = 400.0f;
constexpr float kfShadowNear = 0.005f;
constexpr float kfShadowFar = 600.0f;
constexpr int32_t kiShadowMinTextureSize = 16;
constexpr int32_t kiShadowMaxTextureSize = 4096;

struct SShadowFit
{
    Vec3 m_vDir;
    Vec3 m_vRight;
    Vec3 m_vUp;
    Vec3 m_vCentre;
    Vec3 m_vEye;
    float m_fHalfW = 0.0f;
    float m_fHalfH = 0.0f;
    Mat4 m_xView;
    Mat4 m_xProjection;
};

// The orthographic light camera looking along the light at the box. False,
// and po_rxFit untouched, for an empty or non-finite box, a zero light or a
// box that is flat seen from the light: its matrices would divide by zero.
bool ShadowFitCasterBox(const CAABox& p_krBox, const Vec3& p_krvLight, SShadowFit& po_rxFit);
// D3DX's left-handed look-at matrix.
Mat4 ShadowLookAtLH(const Vec3& p_krvEye, const Vec3& p_krvAt, const Vec3& p_krvUp);
// Clip space to map texels with the half-texel offset 0.5 / size; the
// depth offset 1 of the fixed-function path, or 0 where the depth is
// compared with a depth texture.
Mat4 ShadowTexelMatrix(int32_t p_iSize, float p_fDepthOffset = 1.0f);
// The six planes of a view-projection as (a, b, c, d) rows.
void ShadowFrustumPlanes(const Mat4& p_krxViewProjection, float (&po_rafPlanes)[6][4]);

// Pixel constant 7 w: 1 / (end - start); equal ends give a hard cut, a
// large finite factor.
float ShadowFadeFactor(float p_fStart, float p_fEnd);
// Pixel constant 13: the tweak, or when it is 0, 0.5 for a 4096 map and
// 1.0 otherwise.
float ShadowSampleScale(float p_fTweak, int32_t p_iSize);
// Pixel constant 2 from the ambient colour A (0..1 per channel).
void ShadowColour(const float (&p_krafAmbient)[4], bool p_bObjectColour, float p_fIntensity, float (&po_rafOut)[4]);
// The receive pixel shader of a shadow type.
int32_t ShadowReceivePixelShader(int32_t p_iType, bool p_bSlopeBias);
// Types 2 and 3 keep a depth texture with a colour target.
inline bool ShadowUsesDepthTexture(int32_t p_iType)
{
    return p_iType == 2 || p_iType == 3;
}
// Each channel of an ARGB colour times 2/255, clamped to 0..1.
void ShadowAmbientFromColour(uint32_t p_iColour, float (&po_rafOut)[4]);

}  // namespace Vesk
