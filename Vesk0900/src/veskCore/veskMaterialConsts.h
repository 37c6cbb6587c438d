#pragma once
// The values behind the material shaders' constants: colours as floats, fog
// parameters, environment strength, the per-light registers of the light
// layouts and the bill-cloud offset transform. No device needed.
#include "veskCore/veskLightDesc.h"
#include "veskCore/veskProjection.h"

#include "yem/yMat.h"

#include <cstdint>

namespace Vesk {

// Differences below this are raised to it so that no constant turns infinite.
constexpr float kfMatMinRange = 1e-4f;
constexpr float kfMatSunDistance = 10000000.0f;
constexpr int32_t kiMatMaxLights = 8;
constexpr int32_t kiMatRegistersPerLight = 5;

// (R, G, B, A) / 255 of 0xAARRGGBB.
void MatColorToFloats(uint32_t p_iColor, float po_afOut[4]);
// (1 / (end - start), end / (end - start), 0, 0) with fog on, else (0, 1, 0, 0).
void MatFogParams(bool p_bEnabled, float p_fStart, float p_fEnd, float po_afOut[4]);
// (v, v, v, 1), v = (level + 1) x 16 / 256.
void MatEnvStrength(uint32_t p_iHi, float po_afOut[4]);
// Lit: material ambient x scene ambient per channel; unlit: (1, 1, 1, 1).
void MatAmbient(bool p_bLit, uint32_t p_iMaterialAmbient, uint32_t p_iSceneAmbient, float po_afOut[4]);

// The five registers of one light: diffuse, specular (w = power),
// attenuation, world position (w: -2, or cos(outer / 2) for spots) and
// world direction (w: the spot factor, else 1).
struct CMatLightRegisters
{
    float m_aafReg[kiMatRegistersPerLight][4];
};
void MatLightRegisters(const CLightDesc& p_krLight, float p_fPower, CMatLightRegisters& po_rxOut);
constexpr int32_t kiMatRegDiffuse = 0;
constexpr int32_t kiMatRegSpecular = 1;
constexpr int32_t kiMatRegAttenuation = 2;
constexpr int32_t kiMatRegPosition = 3;
constexpr int32_t kiMatRegDirection = 4;

// The 40 registers of the eight-light layout; lights from p_iCount on are zero.
void MatEightLightBlock(const CLightDesc* p_pkLights, int32_t p_iCount, float p_fPower,
                        float po_aafOut[kiMatMaxLights * kiMatRegistersPerLight][4]);

// Rows 0-2 of Mᵀ, M = inverse(R3 x diag(p, p, p, 1)) (x W when given), R3
// the upper 3 x 3 of R.
void MatBillCloudOffset(const Mat4& p_krRotation, float p_fScale, const Mat4* p_pkW, float po_aafOut[3][4]);

Mat4 MatTranspose(const Mat4& p_krA);

}  // namespace Vesk
