/*
 * Binds the shaders that suit a flag word and fills the constants they read. SetupShaders
 * describes the current pass, lets MatChooseShaders pick shader numbers and a group mask, and
 * binds them. A zero mask leads to UploadMaskZero, which goes by the vertex shader number;
 * otherwise UploadGroups sends one block of constants per mask bit. Matrices, fog and the eye
 * position are read back from the device, so they must be current before the shaders are set up.
 * Some groups share registers, which makes the upload order significant.
 */
#include "veskCore/veskClock.h"
#include "veskCore/veskMaterialConsts.h"
#include "veskCore/veskStateTable.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

// Without the light renderer bill clouds light with its construction values.
constexpr uint32_t kiMatShdDefaultAmbient = 0xFF0F0F0Fu;
constexpr uint32_t kiMatShdDefaultSunDiffuse = 0xFFBEBEBEu;
// Direct3D's transform state numbers for the first world matrix, the view and the projection.
constexpr int32_t kiMatShdWorldSlot = 256;
constexpr int32_t kiMatShdViewSlot = 2;
constexpr int32_t kiMatShdProjectionSlot = 3;

// A raw copy, which relies on both types holding the same floats in the same order.
Mat4 MatShdMatrix(const D3DMATRIX& p_krMatrix)
{
    Mat4 xOut;
    std::memcpy(xOut.m, &p_krMatrix, sizeof(xOut.m));
    return xOut;
}

Mat4 MatShdTransform(CDXGDevice& p_rxDevice, int32_t p_iSlot)
{
    // Zeroed first, so a read that writes nothing yields a zero matrix and not stack contents.
    D3DMATRIX xMatrix = {};
    p_rxDevice.GetTransform(p_iSlot, xMatrix);
    return MatShdMatrix(xMatrix);
}

// Multiplies world, then view, then projection, for row vectors. The result is not transposed;
// UploadMaskZero does that before sending it to registers.
Mat4 MatShdWorldViewProj(CDXGDevice& p_rxDevice)
{
    return MatMultiply(
        MatMultiply(MatShdTransform(p_rxDevice, kiMatShdWorldSlot), MatShdTransform(p_rxDevice, kiMatShdViewSlot)),
        MatShdTransform(p_rxDevice, kiMatShdProjectionSlot));
}

// Render states are 32-bit words, and Direct3D keeps float states in them as raw bits: 0x3F800000
// is 1.0. Copying the bytes recovers the float, where a cast would convert the integer value.
float MatShdFloatState(CRenderStateCache& p_rxCache, uint32_t p_iState)
{
    uint32_t iBits = 0;
    p_rxCache.GetRenderState(p_iState, iBits);
    float fValue = 0.0f;
    std::memcpy(&fValue, &iBits, sizeof(fValue));
    return fValue;
}

}  // namespace

// Number 0 and numbers outside the slot arrays mean no shader, so the fixed-function stage takes
// over. Valid numbers are 1 to 22 for vertex and 1 to 24 for pixel shaders. An object is created
// the first time its number is used and kept until the renderer is destroyed.
void CMaterialRenderer::BindShader(int32_t p_iVS, int32_t p_iPS)
{
    CDXGDevice& rxDevice = *Device();
    if (p_iVS <= 0 || p_iVS >= kiVertexShaderSlots) {
        rxDevice.ClearVertexShader();
    } else {
        CDXGVertexShader*& rpxShader = m_vpxVertexShaders[p_iVS];
        if (rpxShader == nullptr) {
            rpxShader = rxDevice.CreateVertexShaderObject();
            rpxShader->CreateBuiltIn(p_iVS);
        }
        rxDevice.SetVertexShader(rpxShader);
    }
    if (p_iPS <= 0 || p_iPS >= kiPixelShaderSlots) {
        rxDevice.ClearPixelShader();
    } else {
        CDXGPixelShader*& rpxShader = m_vpxPixelShaders[p_iPS];
        if (rpxShader == nullptr) {
            rpxShader = rxDevice.CreatePixelShaderObject();
            rpxShader->CreateBuiltIn(p_iPS);
        }
        rxDevice.SetPixelShader(rpxShader);
    }
}

int32_t CMaterialRenderer::SetupShaders(int32_t p_iFamily, uint64_t p_iFlags)
{
    if (Device() == nullptr) {
        return 1;
    }
    const uint32_t iLo = static_cast<uint32_t>(p_iFlags);
    const uint32_t iHi = static_cast<uint32_t>(p_iFlags >> 32);
    CMatShaderPass xPass;
    xPass.m_bMapPass = m_bShadowMapPass;
    xPass.m_bReceivePass = m_bShadowReceive;
    xPass.m_bNormalMap = m_bNormalMapActive;
    xPass.m_bSimpleReceiver = m_bSimpleReceiver;
    xPass.m_bDepthEqual = m_bDepthEqual;
    // -1 tells the chooser that no shadow module is running, which keeps that case apart from a
    // module reporting type 0.
    xPass.m_iShadowType = m_xShadow.IsStarted() ? m_xShadow->GetShadowType() : -1;
    m_xLastChoice = MatChooseShaders(p_iFamily, iLo, iHi, xPass, MatShaderTweaks());
    BindShader(m_xLastChoice.m_iVS, m_xLastChoice.m_iPS);
    if (m_xLastChoice.m_iMask == 0) {
        UploadMaskZero(m_xLastChoice, iLo);
        return 1;
    }
    UploadGroups(m_xLastChoice, iLo, iHi);
    // The caller binds the environment map to the returned stage, so this must agree with the
    // stage that the chosen pixel shader samples.
    return (m_xLastChoice.m_iMask & MCG_EnvStrength) != 0 ? 4 : 1;
}

void CMaterialRenderer::UploadMaskZero(const CMatShaderChoice& p_krChoice, uint32_t p_iLo)
{
    const bool bLit = (p_iLo & MF_Unlit) == 0;
    // Terrain lighting goes first because its ambient colour uses vertex register 11, which the
    // sky colours of shader 9 overwrite below. The shadow map pass skips the lighting.
    if (LightsStarted() && !m_bShadowMapPass) {
        SetTerrainLightConstants(bLit);
    }
    CShadowModule* pxShadow = m_xShadow.IsStarted() ? m_xShadow.Get() : nullptr;
    switch (p_krChoice.m_iVS) {
    case 3:
        if (pxShadow != nullptr) {
            pxShadow->SetupMeshShadowPass(m_fAlphaThreshold);
        }
        break;
    case 4:
    case 5:
        if (pxShadow != nullptr) {
            pxShadow->BindShadowMap(bLit);
        }
        break;
    case 9: {
        // Transposed so that each register holds one column of the product and the shader can
        // transform with four dot products.
        const Mat4 xWVP = MatTranspose(MatShdWorldViewProj(*Device()));
        SetVertexConstant(0, xWVP.m, 4);
        UploadSkyColors(11, 10);
        break;
    }
    default:
        break;
    }
}

// Sky colour 0 into the first register, colour 1 into the second; the
// colours of an empty sky table without a sky manager.
void CMaterialRenderer::UploadSkyColors(uint32_t p_iFirst, uint32_t p_iSecond)
{
    float afColor[4];
    MatColorToFloats(m_xSky.Get() != nullptr ? m_xSky->GetReflectionColor(false) : CSkyMgrBase::kiDefaultSkyColor,
                     afColor);
    SetVertexConstant(p_iFirst, afColor);
    MatColorToFloats(m_xSky.Get() != nullptr ? m_xSky->GetReflectionColor(true) : CSkyMgrBase::kiDefaultSkyColor,
                     afColor);
    SetVertexConstant(p_iSecond, afColor);
}

// Reads the fog back from the state cache, so it reflects what BuildMaterialStates and the light
// renderer's ApplyFog have just set.
void CMaterialRenderer::FogParams(float po_afOut[4])
{
    CRenderStateCache& rxCache = Device()->GetStateCache();
    uint32_t iEnabled = 0;
    rxCache.GetRenderState(RS_FOGENABLE, iEnabled);
    MatFogParams(iEnabled != 0, MatShdFloatState(rxCache, RS_FOGSTART), MatShdFloatState(rxCache, RS_FOGEND), po_afOut);
}

void CMaterialRenderer::UploadGroups(const CMatShaderChoice& p_krChoice, uint32_t p_iLo, uint32_t p_iHi)
{
    CDXGDevice& rxDevice = *Device();
    const uint32_t iMask = p_krChoice.m_iMask;
    const bool bLit = (p_iLo & MF_Unlit) == 0;
    CShadowModule* pxShadow = m_xShadow.IsStarted() ? m_xShadow.Get() : nullptr;
    float afValue[4];
    // No world matrix is included, so these shaders must get positions in world space or apply the
    // world transform themselves.
    if ((iMask & MCG_ViewProj) != 0) {
        const Mat4 xViewProj = MatTranspose(MatMultiply(MatShdTransform(rxDevice, kiMatShdViewSlot),
                                                        MatShdTransform(rxDevice, kiMatShdProjectionSlot)));
        SetVertexConstant(0, xViewProj.m, 4);
    }
    // Sky colours use vertex registers 6 and 5, the same ones that the fog and eye groups write
    // further down. If a mask held both, the later group would win.
    if ((iMask & MCG_SkyReflection) != 0) {
        UploadSkyColors(6, 5);
    }
    if ((iMask & MCG_EnvStrength) != 0) {
        MatEnvStrength(p_iHi, afValue);
        SetPixelConstant(8, afValue);
    }
    if ((iMask & MCG_Lights) != 0) {
        SetLightConstants(false, bLit);
    }
    // Writes the same vertex registers as the group above but with at most four lights, so this
    // version stands when both bits are set.
    if ((iMask & MCG_PixelLights) != 0) {
        SetLightConstants(true, bLit);
        rxDevice.GetStateCache().SetSamplerState(1, SAMP_MINFILTER, TEXF_LINEAR);
        rxDevice.GetStateCache().SetSamplerState(1, SAMP_MAGFILTER, TEXF_LINEAR);
    }
    if ((iMask & MCG_EyePos) != 0) {
        const Vec3& krvEye = rxDevice.GetCamera().m_vEye;
        const float afEye[4] = {krvEye.x, krvEye.y, krvEye.z, 1.0f};
        SetVertexConstant(5, afEye);
        SetPixelConstant(10, afEye);
    }
    if ((iMask & MCG_Fog) != 0) {
        FogParams(afValue);
        SetVertexConstant(6, afValue);
    }
    if ((iMask & MCG_ShadowCaster) != 0 && pxShadow != nullptr) {
        pxShadow->SetupMeshShadowPass(m_fAlphaThreshold);
    }
    if ((iMask & MCG_ShadowMapTexture) != 0 && pxShadow != nullptr) {
        pxShadow->BindShadowMapTexture();
    }
    if ((iMask & MCG_River) != 0) {
        const CMatShaderTweaks& krT = MatShaderTweaks();
        // Only the fractional part is sent, so the scroll offset stays in 0 to 1: 12500 ms at a
        // speed of 0.1 gives 1.25, sent as 0.25. Doing this in double keeps the motion smooth when
        // the game time grows large.
        const double fT = GetGameTimeMs() * 0.001 * static_cast<double>(krT.m_fNormalMapMovespeed);
        const float afAnim[4] = {static_cast<float>(fT - std::floor(fT)), 0.0f, 0.0f, 0.0f};
        SetVertexConstant(54, afAnim);
        const float afStrength[4] = {krT.m_fNormalMapStrength, krT.m_fNormalMapStrengthEnv, 0.0f, 0.0f};
        SetPixelConstant(4, afStrength);
    }
    if ((iMask & MCG_BillCloud) != 0) {
        UploadBillCloud(p_krChoice, p_iHi);
    }
}

// Sends the camera-facing offsets, animation time and light colours of bill clouds. Pixel shader 4
// marks the shadow caster, which keeps an identity rotation and leaves registers 41 to 43
// untouched.
void CMaterialRenderer::UploadBillCloud(const CMatShaderChoice& p_krChoice, uint32_t p_iHi)
{
    CDXGDevice& rxDevice = *Device();
    const CMatShaderTweaks& krT = MatShaderTweaks();
    const int32_t iShadowType = m_xShadow.IsStarted() ? m_xShadow->GetShadowType() : 0;
    const bool bCaster = p_krChoice.m_iPS == 4;
    Mat4 xR;
    xR.SetIdentity();
    if (!bCaster) {
        xR = MatShdTransform(rxDevice, kiMatShdViewSlot);
        const Mat4 xInvView = MatTranspose(xR);
        SetVertexConstant(41, xInvView.m, 3);
    }
    const float fScale = MatShdTransform(rxDevice, kiMatShdProjectionSlot).At(0, 0);
    Mat4 xW;
    const Mat4* pkW = nullptr;
    // Vertex shader 11 gets offsets without a projection matrix. For the others the caster uses
    // the shadow matrix if a shadow module is bound, and the camera's full transform otherwise.
    if (p_krChoice.m_iVS != 11) {
        if (bCaster && m_xShadow.Get() != nullptr) {
            std::memcpy(xW.m, m_xShadow->GetShadowMatrix(), sizeof(xW.m));
        } else {
            xW = MatShdWorldViewProj(rxDevice);
        }
        pkW = &xW;
    }
    float aafOffset[3][4];
    MatBillCloudOffset(xR, fScale, pkW, aafOffset);
    SetVertexConstant(44, &aafOffset[0][0], 3);
    // With m_bAnimateBillCloud off, m_bDontAnimateBillCloudShadows still lets clouds move outside
    // the shadow map pass. A caster with a non-zero shadow type stands still in either case, and a
    // stopped cloud gets time 0.
    const bool bRunning = (krT.m_bAnimateBillCloud || (krT.m_bDontAnimateBillCloudShadows && !m_bShadowMapPass)) &&
                          !(bCaster && iShadowType != 0);
    // Shifting by 10 divides microseconds by 1024, close to milliseconds: 2048000 becomes 2000
    // ticks, and times 0.0005 that is 1.0.
    const uint32_t iTicks = static_cast<uint32_t>(static_cast<uint64_t>(GetGameTimeUs()) >> 10);
    const float afTime[4] = {bRunning ? static_cast<float>(iTicks) * 0.0005f : 0.0f, 0.0f, 0.0f, 0.0f};
    SetVertexConstant(54, afTime);
    float afAmbient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float afDiffuse[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Either flag replaces the colours with a 1 in x or y of the ambient register and zero
    // diffuse. The first flag wins if both are set.
    if ((p_iHi & MFH_CloudLight1) != 0) {
        afAmbient[0] = 1.0f;
    } else if ((p_iHi & MFH_CloudLight2) != 0) {
        afAmbient[1] = 1.0f;
    } else {
        const CLightRenderer* pkLights = m_xLights.Get();
        MatColorToFloats(pkLights != nullptr ? pkLights->m_iAmbientColor : kiMatShdDefaultAmbient, afAmbient);
        MatColorToFloats(pkLights != nullptr ? pkLights->m_xSun.m_iDiffuse : kiMatShdDefaultSunDiffuse, afDiffuse);
        // The conversion also fills alpha, which is cleared so that w is zero in this branch as in
        // the flagged ones.
        afAmbient[3] = 0.0f;
        afDiffuse[3] = 0.0f;
    }
    SetVertexConstant(55, afAmbient);
    SetVertexConstant(56, afDiffuse);
}

void CMaterialRenderer::SetLightConstants(bool p_bPixel, bool p_bLit)
{
    if (Device() == nullptr) {
        return;
    }
    // Without a light renderer the fixed-function path draws unlit; the
    // shaders get the same: full ambient and no lights, never the values
    // an earlier draw left in the registers.
    const CLightRenderer* pkLights = LightsStarted() ? m_xLights.Get() : nullptr;
    float afAmbient[4];
    MatAmbient(p_bLit && pkLights != nullptr, pkLights != nullptr ? pkLights->m_aiMaterial[0] : 0u,
               pkLights != nullptr ? pkLights->m_iAmbientColor : 0u, afAmbient);
    SetVertexConstant(7, afAmbient);
    const int32_t iMax = p_bPixel ? 4 : kiMatMaxLights;
    const int32_t iHardware = pkLights != nullptr && pkLights->m_pxHardware != nullptr ? pkLights->m_iNumHardware : 0;
    // The clamp keeps the count within the register block even if the light renderer reports a
    // negative number or more lights than fit.
    const int32_t iCount = std::clamp(iHardware, 0, iMax);
    const int32_t aiCount[4] = {iCount, 0, 0, 0};
    Device()->SetVertexShaderConstantI(4, aiCount, 1);
    float fPower = 0.0f;
    if (pkLights != nullptr) {
        // The fifth material word holds the specular power as float bits, so it is copied and not
        // converted.
        std::memcpy(&fPower, &pkLights->m_aiMaterial[4], sizeof(fPower));
    }
    float aafBlock[kiMatMaxLights * kiMatRegistersPerLight][4];
    MatEightLightBlock(pkLights != nullptr ? pkLights->m_pxHardware.get() : nullptr, iCount, fPower, aafBlock);
    // The whole block is sent whatever the count is, so its size does not depend on the number of
    // lights.
    SetVertexConstant(8, &aafBlock[0][0], kiMatMaxLights * kiMatRegistersPerLight);
    if (p_bPixel) {
        SetPixelConstant(5, afAmbient);
        // The row indices carry no light offset, so the pixel shader gets the diffuse and specular
        // colours of the first light only.
        SetPixelConstant(6, aafBlock[kiMatRegDiffuse]);
        SetPixelConstant(9, aafBlock[kiMatRegSpecular]);
    }
}

// Uses a different register layout from SetLightConstants: position at 19 + k, diffuse and
// specular at 27 + 2k and 28 + 2k, attenuation at 43 + k. Light 2 therefore takes 21, 31, 32 and
// 45.
void CMaterialRenderer::SetTerrainLightConstants(bool p_bLit)
{
    const CLightRenderer* pkLights = m_xLights.Get();
    if (Device() == nullptr || pkLights == nullptr) {
        return;
    }
    float afAmbient[4];
    MatAmbient(p_bLit, pkLights->m_aiMaterial[0], pkLights->m_iAmbientColor, afAmbient);
    SetVertexConstant(11, afAmbient);
    const int32_t iCount =
        pkLights->m_pxHardware == nullptr
            ? 0
            : (pkLights->m_iNumHardware < kiMatMaxLights ? pkLights->m_iNumHardware : kiMatMaxLights);
    float fPower = 0.0f;
    std::memcpy(&fPower, &pkLights->m_aiMaterial[4], sizeof(fPower));
    for (int32_t k = 0; k < kiMatMaxLights; ++k) {
        const uint32_t iK = static_cast<uint32_t>(k);
        // An unused light is made black instead of being left out, since no count is sent. Its
        // constant attenuation of 1 keeps the usual distance divisor from being zero, and its
        // position register is left alone.
        if (k >= iCount) {
            const float afOff[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            const float afAtt[4] = {1.0f, 0.0f, 0.0f, 0.0f};
            SetVertexConstant(27 + 2 * iK, afOff);
            SetVertexConstant(28 + 2 * iK, afOff);
            SetVertexConstant(43 + iK, afAtt);
            continue;
        }
        const CLightDesc& krLight = pkLights->m_pxHardware[k];
        CMatLightRegisters xRegs;
        MatLightRegisters(krLight, fPower, xRegs);
        SetVertexConstant(19 + iK, xRegs.m_aafReg[kiMatRegPosition]);
        SetVertexConstant(43 + iK, xRegs.m_aafReg[kiMatRegAttenuation]);
        float afDiffuse[4];
        std::memcpy(afDiffuse, xRegs.m_aafReg[kiMatRegDiffuse], sizeof(afDiffuse));
        // The spare w components carry extra light values to save registers: the position's w
        // travels with the diffuse colour, and a spot light's direction w with the specular
        // colour. Other light types get 1 there.
        afDiffuse[3] = xRegs.m_aafReg[kiMatRegPosition][3];
        SetVertexConstant(27 + 2 * iK, afDiffuse);
        float afSpecular[4];
        std::memcpy(afSpecular, xRegs.m_aafReg[kiMatRegSpecular], sizeof(afSpecular));
        afSpecular[3] = krLight.m_iType == LT_Spot ? xRegs.m_aafReg[kiMatRegDirection][3] : 1.0f;
        SetVertexConstant(28 + 2 * iK, afSpecular);
    }
}

// Sends the same values as the fog and eye groups of UploadGroups, but to registers the caller
// picks and to the vertex shader only.
void CMaterialRenderer::SetFogAndEyeConstants(uint32_t p_iFogRegister, uint32_t p_iEyeRegister)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    float afFog[4];
    FogParams(afFog);
    SetVertexConstant(p_iFogRegister, afFog);
    const Vec3& krvEye = pxDevice->GetCamera().m_vEye;
    const float afEye[4] = {krvEye.x, krvEye.y, krvEye.z, 1.0f};
    SetVertexConstant(p_iEyeRegister, afEye);
}

}  // namespace Vesk
