#pragma once
// The material shaders: which built-in vertex and pixel shader a material
// family draws with in each pass, which constant groups they read, and the
// process-wide tweaks that steer the choice.
#include <cstdint>

namespace Vesk {

// Constant groups of a shader choice, in upload order.
enum : uint32_t
{
    MCG_ViewProj = 0x1,
    MCG_SkyReflection = 0x80,
    MCG_EnvStrength = 0x100,
    MCG_Lights = 0x8,
    MCG_PixelLights = 0x10,
    MCG_EyePos = 0x2,
    MCG_Fog = 0x4,
    MCG_ShadowCaster = 0x20,
    MCG_ShadowMapTexture = 0x40,
    MCG_River = 0x400,
    MCG_BillCloud = 0x200,
};

// Shared by every material renderer; each registered with the tweak hub on
// the first call of MatShaderTweaks.
struct CMatShaderTweaks
{
    bool m_bEnvironmentMapping = true;
    int32_t m_iShadowMapFilter = 0;
    bool m_bGrassFastShader = true;
    float m_fNormalMapStrength = 0.05f;
    float m_fNormalMapStrengthEnv = 0.05f;
    float m_fNormalMapMovespeed = 0.1f;
    bool m_bBillCloudShadowed = true;
    bool m_bBillCloudShaderFast = true;
    bool m_bAnimateBillCloud = false;
    bool m_bDontAnimateBillCloudShadows = true;
};
CMatShaderTweaks& MatShaderTweaks();

struct CMatShaderPass
{
    bool m_bMapPass = false;
    bool m_bReceivePass = false;
    bool m_bNormalMap = false;
    bool m_bSimpleReceiver = false;
    bool m_bDepthEqual = false;
    // The shadow renderer's type when it is bound and started, else -1.
    int32_t m_iShadowType = -1;
};

struct CMatShaderChoice
{
    int32_t m_iVS = 0;
    int32_t m_iPS = 0;
    uint32_t m_iMask = 0;
};

// Ids 0 mean the fixed-function pipeline.
CMatShaderChoice MatChooseShaders(int32_t p_iFamily, uint32_t p_iLo, uint32_t p_iHi, const CMatShaderPass& p_krPass,
                                  const CMatShaderTweaks& p_krTweaks);

}  // namespace Vesk
