/*
 * Picks the vertex shader, pixel shader and constant-group mask for a material from its family,
 * its flag words, the kind of pass and the current tweaks. MatChooseShaders first reduces flags
 * and pass to a receive and an environment decision, then hands the larger families to one helper
 * each. The helpers test their cases in order of priority and return at the first match.
 * MatShaderTweaks owns the single tweak object, which callers pass back in, so the choice itself
 * depends on its arguments alone.
 */
#include "veskCore/veskMaterialShaderChoice.h"

#include "veskCore/veskConfig.h"
#include "veskCore/veskMaterialFlags.h"

#include "yem/yTweakHub.h"

namespace Vesk {

namespace {

CMatShaderChoice MatChoiceBillCloud(bool p_bReceive, const CMatShaderPass& p_krPass, const CMatShaderTweaks& p_krT)
{
    // With the shadowed tweak off, a receive pass falls through to the plain choice below. The
    // mask 0x24F is MCG_BillCloud and MCG_ShadowMapTexture plus lights, fog, eye position and
    // view-projection (0x200 + 0x40 + 0xF).
    if (p_bReceive && p_krT.m_bBillCloudShadowed) {
        return {10, p_krT.m_bBillCloudShaderFast ? 23 : 5, 0x24F};
    }
    if (p_krPass.m_bMapPass) {
        return {11, 4, 0x220};
    }
    return {8, 0, 0x20F};
}

CMatShaderChoice MatChoiceMesh(bool p_bReceive, bool p_bEnv, const CMatShaderPass& p_krPass,
                               const CMatShaderTweaks& p_krT)
{
    // The order of these tests is the priority: a map pass wins over everything, and a depth-equal
    // or simple receiver is settled before the normal map is looked at. Moving the normal-map test
    // up would change the shaders of those receive passes.
    if (p_krPass.m_bMapPass) {
        const bool bAlphaCaster = p_krPass.m_iShadowType == 2 || p_krPass.m_iShadowType == 3;
        return {3, bAlphaCaster ? 22 : 4, 0};
    }
    if (p_bReceive && p_krPass.m_bDepthEqual) {
        return p_krT.m_bGrassFastShader ? CMatShaderChoice{17, 16, 0x4F} : CMatShaderChoice{5, 5, 0};
    }
    if (p_bReceive && p_krPass.m_bSimpleReceiver) {
        return {18, 0, 0};
    }
    if (p_krPass.m_bNormalMap) {
        return p_bEnv ? CMatShaderChoice{2, 3, 0x117} : CMatShaderChoice{2, 2, 0x17};
    }
    if (p_bReceive) {
        return p_bEnv ? CMatShaderChoice{6, 6, 0x14F} : CMatShaderChoice{5, 5, 0};
    }
    return {0, 0, 0};
}

CMatShaderChoice MatChoiceSkinned(bool p_bReceive, bool p_bEnv, const CMatShaderPass& p_krPass,
                                  const CMatShaderTweaks& p_krT)
{
    if (p_krPass.m_bMapPass) {
        return {13, 10, 0x20};
    }
    if (p_krPass.m_bNormalMap) {
        if (!p_bReceive) {
            return {15, 11, 0x17};
        }
        const int32_t iFilter = p_krT.m_iShadowMapFilter;
        // Filters 0, 1 and 2 select pixel shaders 13, 14 and 15. Another value gives pixel shader
        // 0 rather than an id outside that group.
        return {16, (iFilter >= 0 && iFilter <= 2) ? 13 + iFilter : 0, 0x57};
    }
    if (!p_bReceive) {
        return p_bEnv ? CMatShaderChoice{20, 19, 0x10F} : CMatShaderChoice{12, 9, 0xF};
    }
    return p_bEnv ? CMatShaderChoice{21, 20, 0x14F} : CMatShaderChoice{14, 12, 0x4F};
}

}  // namespace

CMatShaderTweaks& MatShaderTweaks()
{
    // The configuration is read once, on the first call, so it must be ready by then; the other
    // fields start from their in-class defaults.
    static CMatShaderTweaks s_xTweaks = [] {
        CMatShaderTweaks xInit;
        xInit.m_bBillCloudShadowed = CVeskConfig::GetBool("Config/ShadowRenderer", "bBillCloudShadowed", true);
        xInit.m_bBillCloudShaderFast = CVeskConfig::GetBool("Config/ShadowRenderer", "BillCloudFastPS", true);
        return xInit;
    }();
    CMatShaderTweaks& rxT = s_xTweaks;
    // The tweak entries are static because they are given the addresses of fields in s_xTweaks and
    // must be created only once. They are constructed after it and therefore destroyed before it.
    static YTweakBool s_xEnv("Shader", "EnvironmentMapping", &rxT.m_bEnvironmentMapping);
    static YTweakInt s_xFilter("Shader", "ShadowMapFilter", &rxT.m_iShadowMapFilter, 0, 2, 1);
    static YTweakBool s_xGrass("Grass", "FastShader", &rxT.m_bGrassFastShader);
    static YTweakFloat s_xStrength("Water", "s_fNormalMapStrength", &rxT.m_fNormalMapStrength, 0.0f, 0.5f, 0.001f);
    static YTweakFloat s_xStrengthEnv("Water", "s_fNormalMapStrengthEnv", &rxT.m_fNormalMapStrengthEnv, 0.0f, 0.5f,
                                      0.001f);
    static YTweakFloat s_xSpeed("Water", "s_xNormalMapMovespeed", &rxT.m_fNormalMapMovespeed, 0.0f, 0.5f, 0.001f);
    static YTweakBool s_xShadowed("ShadowTweaks", "BillCloudShadowed", &rxT.m_bBillCloudShadowed);
    static YTweakBool s_xFast("ShadowTweaks", "BillCloudShaderFast", &rxT.m_bBillCloudShaderFast);
    static YTweakBool s_xAnimate("ShadowTweaks", "AnimateBillCloud", &rxT.m_bAnimateBillCloud);
    static YTweakBool s_xDontAnimate("ShadowTweaks", "DontAnimateBillCloudShadows",
                                     &rxT.m_bDontAnimateBillCloudShadows);
    return rxT;
}

CMatShaderChoice MatChooseShaders(int32_t p_iFamily, uint32_t p_iLo, uint32_t p_iHi, const CMatShaderPass& p_krPass,
                                  const CMatShaderTweaks& p_krTweaks)
{
    // MFH_NeverReceive turns a receive pass into an ordinary one for this material, so the helpers
    // need not check the flag themselves.
    const bool bReceive = p_krPass.m_bReceivePass && (p_iHi & MFH_NeverReceive) == 0;
    const bool bEnv = (p_iLo & MF_EnvMap) != 0 && p_krTweaks.m_bEnvironmentMapping;
    switch (p_iFamily) {
    case SF_BillCloud:
        return MatChoiceBillCloud(bReceive, p_krPass, p_krTweaks);
    case SF_Mesh:
        return MatChoiceMesh(bReceive, bEnv, p_krPass, p_krTweaks);
    case SF_Sky:
        return {9, 0, 0};
    case SF_Skinned:
        return MatChoiceSkinned(bReceive, bEnv, p_krPass, p_krTweaks);
    case SF_Family4:
        return bReceive ? CMatShaderChoice{17, 16, 0x4F} : CMatShaderChoice{0, 0, 0};
    case SF_Family5:
        return {19, 0, 0x81};
    case SF_River:
        return {22, 24, 0x40F};
    default:
        return {0, 0, 0};
    }
}

}  // namespace Vesk
