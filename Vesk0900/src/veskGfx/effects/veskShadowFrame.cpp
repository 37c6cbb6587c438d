/*
 * Computes what a shadow map frame needs from its arguments alone, with no device and no shared
 * state. A caster box and a light direction become an orthographic light camera: the fit builds
 * the axes and the eye, takes its view from the look-at function and sizes the projection by the
 * box corners seen in that view. The other functions stand alone and turn a map size, a matrix, a
 * shadow type or a colour into texel mapping, planes, a shader number and shader constants.
 */
#include "veskGfx/effects/veskShadowFrame.h"

#include "veskCore/veskGeometry.h"
#include "veskCore/veskProjection.h"
#include "veskGfx/objrender/veskShadowLightFitter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vesk {

namespace {

bool ShadowFiniteVec(const Vec3& p_krvA)
{
    return std::isfinite(p_krvA.x) && std::isfinite(p_krvA.y) && std::isfinite(p_krvA.z);
}

}  // namespace

Mat4 ShadowLookAtLH(const Vec3& p_krvEye, const Vec3& p_krvAt, const Vec3& p_krvUp)
{
    const Vec3 vZ = Normalized(p_krvAt - p_krvEye);
    // Up must not be parallel to the viewing direction, or this cross product is zero and leaves
    // no x axis.
    const Vec3 vX = Normalized(Cross(p_krvUp, vZ));
    const Vec3 vY = Cross(vZ, vX);
    Mat4 xM;
    const Vec3* apkvAxes[3] = {&vX, &vY, &vZ};
    for (int32_t j = 0; j < 3; ++j) {
        xM.At(0, j) = apkvAxes[j]->x;
        xM.At(1, j) = apkvAxes[j]->y;
        xM.At(2, j) = apkvAxes[j]->z;
        xM.At(3, j) = -Dot(*apkvAxes[j], p_krvEye);
    }
    xM.At(3, 3) = 1.0f;
    return xM;
}

bool ShadowFitCasterBox(const CAABox& p_krBox, const Vec3& p_krvLight, SShadowFit& po_rxFit)
{
    const CAABox& krB = p_krBox;
    if (!ShadowFiniteVec(krB.m_vOrigin) || !ShadowFiniteVec(krB.m_vSize) || krB.m_vSize.x < 0.0f ||
        krB.m_vSize.y < 0.0f || krB.m_vSize.z < 0.0f) {
        return false;
    }
    // Filled locally and copied out at the end, so a failed fit leaves the caller's result alone.
    SShadowFit xFit;
    xFit.m_vDir = Normalized(p_krvLight);
    const Vec3& krvD = xFit.m_vDir;
    if (krvD.x == 0.0f && krvD.y == 0.0f && krvD.z == 0.0f) {
        return false;
    }
    // Horizontal and at right angles to the light, as x * y - y * x = 0.
    xFit.m_vRight = Normalized(Vec3(krvD.y, -krvD.x, 0.0f));
    // A light along the up axis has no right of its own.
    if (xFit.m_vRight.x == 0.0f && xFit.m_vRight.y == 0.0f) {
        xFit.m_vRight = Vec3(1.0f, 0.0f, 0.0f);
    }
    xFit.m_vUp = Normalized(Cross(krvD, xFit.m_vRight));
    xFit.m_vCentre = krB.GetCenter();
    xFit.m_vEye = xFit.m_vCentre - krvD * kfShadowEyeDistance;
    xFit.m_xView = ShadowLookAtLH(xFit.m_vEye, xFit.m_vCentre, xFit.m_vUp);
    const Vec3 vC = TransformCoord(xFit.m_vCentre, xFit.m_xView);
    // Only width and height are measured. The depth planes are fixed: the centre lies 400 in front
    // of the eye, which leaves 200 up to the far plane at 600.
    for (int32_t i = 0; i < 8; ++i) {
        const Vec3 vP = TransformCoord(krB.GetCorner(i), xFit.m_xView);
        xFit.m_fHalfW = std::max(xFit.m_fHalfW, std::fabs(vP.x - vC.x));
        xFit.m_fHalfH = std::max(xFit.m_fHalfH, std::fabs(vP.y - vC.y));
    }
    // Written as a negated test so that a NaN fails it as well.
    if (!(xFit.m_fHalfW > 0.0f && xFit.m_fHalfH > 0.0f && std::isfinite(xFit.m_fHalfW) &&
          std::isfinite(xFit.m_fHalfH))) {
        return false;
    }
    xFit.m_xProjection = CShadowLightFitter::OrthoFromBox(Vec3{-xFit.m_fHalfW, -xFit.m_fHalfH, kfShadowNear},
                                                          Vec3{xFit.m_fHalfW, xFit.m_fHalfH, kfShadowFar});
    po_rxFit = xFit;
    return true;
}

Mat4 ShadowTexelMatrix(int32_t p_iSize, float p_fDepthOffset)
{
    // Size 128 gives 0.50390625, so clip x -1 lands on 0.00390625, half a texel in. The max keeps
    // size 0 from dividing by zero.
    const float fOffset = 0.5f + 0.5f / static_cast<float>(std::max(p_iSize, 1));
    Mat4 xT;
    xT.At(0, 0) = 0.5f;
    // Clip y points up while texture v runs down.
    xT.At(1, 1) = -0.5f;
    xT.At(2, 2) = 1.0f;
    xT.At(3, 0) = fOffset;
    xT.At(3, 1) = fOffset;
    xT.At(3, 2) = p_fDepthOffset;
    xT.At(3, 3) = 1.0f;
    return xT;
}

void ShadowFrustumPlanes(const Mat4& p_krxViewProjection, float (&po_rafPlanes)[6][4])
{
    const Mat4& krM = p_krxViewProjection;
    // Column j of the matrix for row vectors.
    const auto Column = [&krM](int32_t p_iCol, float(&po_rafOut)[4]) {
        for (int32_t i = 0; i < 4; ++i) {
            po_rafOut[i] = krM.At(i, p_iCol);
        }
    };
    float afX[4];
    float afY[4];
    float afZ[4];
    float afW[4];
    Column(0, afX);
    Column(1, afY);
    Column(2, afZ);
    Column(3, afW);
    // A clip coordinate is the point times one column, so -w <= x <= w splits into w + x >= 0 and
    // w - x >= 0. Depth starts at 0, hence z alone for the near plane. The rows are not
    // normalised: their sign tells the side, not the distance.
    for (int32_t i = 0; i < 4; ++i) {
        po_rafPlanes[0][i] = afW[i] + afX[i];
        po_rafPlanes[1][i] = afW[i] - afX[i];
        po_rafPlanes[2][i] = afW[i] - afY[i];
        po_rafPlanes[3][i] = afW[i] + afY[i];
        po_rafPlanes[4][i] = afZ[i];
        po_rafPlanes[5][i] = afW[i] - afZ[i];
    }
}

float ShadowFadeFactor(float p_fStart, float p_fEnd)
{
    const float fSpan = p_fEnd - p_fStart;
    // Start 70 and end 140 give 1 / 70; a NaN span also ends in the large factor.
    if (!(std::fabs(fSpan) >= 1e-6f)) {
        return 1e6f;
    }
    return 1.0f / fSpan;
}

float ShadowSampleScale(float p_fTweak, int32_t p_iSize)
{
    if (p_fTweak != 0.0f) {
        return p_fTweak;
    }
    return p_iSize == 4096 ? 0.5f : 1.0f;
}

void ShadowColour(const float (&p_krafAmbient)[4], bool p_bObjectColour, float p_fIntensity, float (&po_rafOut)[4])
{
    // Ambient 0.4 gives 0.7 for the object colour, which ignores intensity; otherwise intensity
    // 0.7 gives 0.28 + 0.3 = 0.58, and intensity 0 gives white.
    for (int32_t i = 0; i < 3; ++i) {
        po_rafOut[i] = p_bObjectColour ? (p_krafAmbient[i] + 1.0f) * 0.5f
                                       : p_krafAmbient[i] * p_fIntensity + (1.0f - p_fIntensity);
    }
    po_rafOut[3] = 1.0f;
}

int32_t ShadowReceivePixelShader(int32_t p_iType, bool p_bSlopeBias)
{
    if (ShadowUsesDepthTexture(p_iType)) {
        return 21;
    }
    if (p_iType == 4) {
        return 5;
    }
    return p_bSlopeBias ? 18 : 17;
}

void ShadowAmbientFromColour(uint32_t p_iColour, float (&po_rafOut)[4])
{
    // Reorders ARGB to red, green, blue, alpha; a byte of 128 or more already reaches 1.
    const int32_t aiShift[4] = {16, 8, 0, 24};
    for (int32_t i = 0; i < 4; ++i) {
        const float fValue = static_cast<float>((p_iColour >> aiShift[i]) & 0xFFu) * (2.0f / 255.0f);
        po_rafOut[i] = std::min(fValue, 1.0f);
    }
}

}  // namespace Vesk
