/*
 * Composes the finished state lists of the material renderer from the presets and from single
 * states written here. BuildStateLists runs four steps: base materials, multi-texture stages,
 * stencil and point-sprite lists, and the stencil marks. Small helpers append one state, merge
 * several lists or lay down a stencil pattern, and they start by emptying the target when they
 * define a whole list. Where two parts set the same state, the merge order decides, so overriding
 * parts stand at the end. The presets have to be built before this runs.
 */
#include "veskCore/veskMaterialStateLists.h"

#include "veskCore/veskStateTable.h"

#include <cstring>
#include <initializer_list>

namespace Vesk {

namespace {

// Direct3D's texture-coordinate generation and transform-count values.
constexpr uint32_t kiMatListCameraSpaceReflection = 0x30000;
constexpr uint32_t kiMatListTransformCount2 = 2;
constexpr uint32_t kiMatListTransformCount3 = 3;

void MatListRS(CRenderStateList& p_rxList, uint32_t p_iState, uint32_t p_iValue)
{
    p_rxList.SetValue(CRenderStateValue{static_cast<int32_t>(p_iState), p_iValue});
}

void MatListTSS(CRenderStateList& p_rxList, int32_t p_iStage, uint32_t p_iState, uint32_t p_iValue)
{
    p_rxList.Set(CStageStateValue{static_cast<int32_t>(p_iState), p_iValue, p_iStage});
}

void MatListSamp(CRenderStateList& p_rxList, int32_t p_iSampler, uint32_t p_iState, uint32_t p_iValue)
{
    p_rxList.SetSampler(CSamplerStateValue{static_cast<int32_t>(p_iState), p_iValue, p_iSampler});
}

// Render states carry 32-bit integers, so Direct3D expects a float's bit pattern rather than its
// converted value: 0.25f becomes 0x3E800000, whereas a cast would give 0. Copying with memcpy
// avoids reading the float through an incompatible pointer.
uint32_t MatListFloatBits(float p_fValue)
{
    uint32_t iBits = 0;
    std::memcpy(&iBits, &p_fValue, sizeof(iBits));
    return iBits;
}

void MatListMerge(CRenderStateList& p_rxList, std::initializer_list<const CRenderStateList*> p_xParts)
{
    // Because the target is emptied first, it must not appear among its own parts; it would be
    // merged as an empty list.
    p_rxList.Clear();
    for (const CRenderStateList* pkPart : p_xParts) {
        p_rxList.Merge(*pkPart);
    }
}

// The opaque-lit sequence with its blend, alpha-test and stage-0 alpha parts
// exchangeable; stage 1 passes the current colour on.
void MatListOpaqueLike(CRenderStateList& p_rxList, const CMaterialPresets& p_krP, const CRenderStateList& p_krBlend,
                       const CRenderStateList& p_krAlphaTest, const CRenderStateList& p_krAlpha0)
{
    MatListMerge(p_rxList, {&p_krBlend, &p_krAlphaTest, &p_krP.m_xZDefault, &p_krP.m_xZWriteOn, &p_krP.m_xCullCCW,
                            &p_krP.m_xLightingOn, &p_krP.m_xFillSolid, &p_krP.m_xSpecularOff, &p_krP.m_xNormalizeOff,
                            &p_krP.m_xFilterLinear0, &p_krP.m_xAddressWrap0, &p_krP.m_xColorModulate0, &p_krAlpha0,
                            &p_krP.m_xStage1Off, &p_krP.m_xStage2Off, &p_krP.m_xStage3Off, &p_krP.m_xStage4Off,
                            &p_krP.m_xTexCoordDefault});
    // Added after the merge so that this explicit value for stage 1 is the last one put into the
    // list.
    MatListTSS(p_rxList, 1, TSS_RESULTARG, TA_CURRENT);
}

void MatListColorAddLike(CRenderStateList& p_rxList, const CMaterialPresets& p_krP, const CRenderStateList& p_krBlend)
{
    MatListMerge(p_rxList, {&p_krP.m_xAlphaTestOff, &p_krP.m_xZDefault, &p_krP.m_xZWriteOn, &p_krP.m_xCullNone,
                            &p_krP.m_xLightingOff, &p_krP.m_xFillSolid, &p_krP.m_xSpecularOff, &p_krP.m_xNormalizeOff,
                            &p_krP.m_xFilterLinear0, &p_krP.m_xAddressWrap0, &p_krP.m_xColorModulate0,
                            &p_krP.m_xAlphaDisable0, &p_krP.m_xStage1Off, &p_krP.m_xStage2Off, &p_krP.m_xStage3Off,
                            &p_krP.m_xStage4Off, &p_krP.m_xTexCoordDefault});
    MatListTSS(p_rxList, 1, TSS_RESULTARG, TA_CURRENT);
    // The blend part comes last, so its states are laid over the finished sequence. The two
    // callers differ in this part only.
    p_rxList.Merge(p_krBlend);
}

// Flat shading, no z writes, colour writes off by blending (zero, one).
void MatListVolumeBase(CRenderStateList& p_rxList, uint32_t p_iCull)
{
    p_rxList.Clear();
    MatListRS(p_rxList, RS_SHADEMODE, SHADE_FLAT);
    MatListRS(p_rxList, RS_ZWRITEENABLE, 0);
    MatListRS(p_rxList, RS_ALPHABLENDENABLE, 1);
    // With these factors the result is source * 0 + destination * 1, so the colour buffer keeps
    // its contents while the stencil operations still take effect.
    MatListRS(p_rxList, RS_SRCBLEND, BLEND_ZERO);
    MatListRS(p_rxList, RS_DESTBLEND, BLEND_ONE);
    MatListRS(p_rxList, RS_CULLMODE, p_iCull);
    MatListRS(p_rxList, RS_STENCILENABLE, 1);
}

// Marks the pixels that pass the depth test. Only bits in the write mask change: over a stencil
// byte of 5, a reference of 128 with mask 128 leaves 133. Bits set in the mask but clear in the
// reference are erased.
void MatListStencilWrite(CRenderStateList& p_rxList, uint32_t p_iRef, uint32_t p_iWriteMask)
{
    p_rxList.Clear();
    MatListRS(p_rxList, RS_STENCILENABLE, 1);
    MatListRS(p_rxList, RS_STENCILFUNC, CMP_ALWAYS);
    MatListRS(p_rxList, RS_STENCILPASS, STENCILOP_REPLACE);
    MatListRS(p_rxList, RS_STENCILFAIL, STENCILOP_KEEP);
    MatListRS(p_rxList, RS_STENCILZFAIL, STENCILOP_KEEP);
    MatListRS(p_rxList, RS_STENCILREF, p_iRef);
    MatListRS(p_rxList, RS_STENCILWRITEMASK, p_iWriteMask);
}

// Lets a pixel through when the masked stencil value equals the masked reference, and leaves the
// stencil unchanged. With reference 3 and mask 3 a byte of 131 passes, since its low two bits are
// 3, but 129 does not.
void MatListStencilTest(CRenderStateList& p_rxList, uint32_t p_iRef, uint32_t p_iMask)
{
    p_rxList.Clear();
    MatListRS(p_rxList, RS_STENCILENABLE, 1);
    MatListRS(p_rxList, RS_STENCILFUNC, CMP_EQUAL);
    MatListRS(p_rxList, RS_STENCILPASS, STENCILOP_KEEP);
    MatListRS(p_rxList, RS_STENCILFAIL, STENCILOP_KEEP);
    MatListRS(p_rxList, RS_STENCILZFAIL, STENCILOP_KEEP);
    MatListRS(p_rxList, RS_STENCILREF, p_iRef);
    MatListRS(p_rxList, RS_STENCILMASK, p_iMask);
}

void MatListStencilCompare(CRenderStateList& p_rxList, uint32_t p_iFunc, uint32_t p_iRef)
{
    // Sets no read mask and no operations for stencil or z failure, so those keep whatever is in
    // force. Callers that depend on the mask append it themselves, as the loop over
    // m_axStencilEqualBit does.
    p_rxList.Clear();
    MatListRS(p_rxList, RS_STENCILENABLE, 1);
    MatListRS(p_rxList, RS_STENCILFUNC, p_iFunc);
    MatListRS(p_rxList, RS_STENCILREF, p_iRef);
    MatListRS(p_rxList, RS_STENCILPASS, STENCILOP_KEEP);
}

}  // namespace

// Can be called again with other presets or the other party-colour mode, because the lists it
// fills are emptied before they are refilled.
void CMaterialStateLists::BuildStateLists(const CMaterialPresets& p_krPresets, bool p_bPartyModulate2x)
{
    BuildBaseLists(p_krPresets, p_bPartyModulate2x);
    BuildStageLists();
    BuildStencilLists(p_krPresets);
    BuildMarkLists();
}

void CMaterialStateLists::BuildBaseLists(const CMaterialPresets& p_krP, bool p_bPartyModulate2x)
{
    // This list has to be complete before the next line, which copies it into m_xDefault and puts
    // the lighting-off part after the lighting-on part it contains.
    MatListOpaqueLike(m_xOpaqueLit, p_krP, p_krP.m_xBlendOff, p_krP.m_xAlphaTestOff, p_krP.m_xAlphaTexture0);
    MatListMerge(m_xDefault, {&m_xOpaqueLit, &p_krP.m_xLightingOff});
    MatListOpaqueLike(m_xAlphaTest128, p_krP, p_krP.m_xBlendOff, p_krP.m_xAlphaTestOn, p_krP.m_xAlphaTexture0);
    // These lists hold the alpha reference and nothing else. They do not enable the alpha test, so
    // they are useful only on top of a list that does.
    const uint32_t aiRefs[3] = {96, 64, 32};
    CRenderStateList* const apxRefs[3] = {&m_xAlphaRef96, &m_xAlphaRef64, &m_xAlphaRef32};
    for (int32_t i = 0; i < 3; ++i) {
        apxRefs[i]->Clear();
        MatListRS(*apxRefs[i], RS_ALPHAREF, aiRefs[i]);
    }
    // Shorter than the lists from MatListOpaqueLike: it merges no parts for stages 2 to 4 or for
    // the default texture coordinates, and sets no stage-1 result argument.
    MatListMerge(m_xAlphaTestModulate,
                 {&p_krP.m_xBlendOff, &p_krP.m_xAlphaTestOn, &p_krP.m_xZWriteOn, &p_krP.m_xZDefault, &p_krP.m_xCullCCW,
                  &p_krP.m_xLightingOn, &p_krP.m_xFillSolid, &p_krP.m_xSpecularOff, &p_krP.m_xNormalizeOff,
                  &p_krP.m_xFilterLinear0, &p_krP.m_xAddressWrap0, &p_krP.m_xColorModulate0, &p_krP.m_xAlphaModulate0,
                  &p_krP.m_xStage1Off});
    MatListOpaqueLike(m_xAlphaBlend, p_krP, p_krP.m_xBlendAlpha, p_krP.m_xAlphaTestOff, p_krP.m_xAlphaModulate0);
    MatListColorAddLike(m_xColorAdd, p_krP, p_krP.m_xBlendColorAdd);
    MatListColorAddLike(m_xMultiplyInverse, p_krP, p_krP.m_xBlendMultiplyInverse);
    // Starts from m_xAlphaBlend, so that list must be built earlier. Lighting and blending follow
    // it in order to replace the values it brought along.
    MatListMerge(m_xPremultiplied, {&m_xAlphaBlend, &p_krP.m_xLightingOff, &p_krP.m_xBlendPremultiplied});
    // Both variants are neutral at a factor of 0.5 under Direct3D's formulas: 2 * c * 0.5 and c +
    // 0.5 - 0.5 each give c. Factors away from that scale the colour in the first case and shift
    // it in the second.
    MatListMerge(m_xPartyColor,
                 {p_bPartyModulate2x ? &p_krP.m_xColorModulate2xFactor1 : &p_krP.m_xColorAddSignedFactor1,
                  &p_krP.m_xAlphaCurrent1});
    MatListMerge(m_xPartyColorSigned, {&p_krP.m_xColorAddSignedFactor1, &p_krP.m_xAlphaModulateFactor1});
    MatListMerge(m_xAdditiveVertexColor,
                 {&p_krP.m_xAlphaTestOff, &p_krP.m_xZDefault, &p_krP.m_xZWriteOff, &p_krP.m_xCullNone,
                  &p_krP.m_xLightingOff, &p_krP.m_xFillSolid, &p_krP.m_xSpecularOff, &p_krP.m_xNormalizeOff,
                  &p_krP.m_xColorDiffuse0, &p_krP.m_xAlphaDisable0, &p_krP.m_xStage1Off, &p_krP.m_xBlendColorAdd});
    m_xDetailAdd.Clear();
    MatListTSS(m_xDetailAdd, 1, TSS_COLOROP, TOP_ADD);
    MatListTSS(m_xDetailAdd, 1, TSS_COLORARG1, TA_CURRENT);
    MatListTSS(m_xDetailAdd, 1, TSS_COLORARG2, TA_TEXTURE);
    // Stage 1 adds its texture to the colour but passes the alpha of stage 0 through, so the
    // detail texture cannot alter blending or an alpha test. The second alpha argument is not read
    // by this operation.
    MatListTSS(m_xDetailAdd, 1, TSS_ALPHAOP, TOP_SELECTARG1);
    MatListTSS(m_xDetailAdd, 1, TSS_ALPHAARG1, TA_CURRENT);
    MatListTSS(m_xDetailAdd, 1, TSS_ALPHAARG2, TA_TEXTURE);
    // Stage 1 is in use here, so the chain is ended at stage 2 instead.
    m_xDetailAdd.Merge(p_krP.m_xStage2Off);
    m_xDetailModulate.Clear();
    MatListTSS(m_xDetailModulate, 1, TSS_COLOROP, TOP_MODULATE);
    MatListTSS(m_xDetailModulate, 1, TSS_COLORARG1, TA_CURRENT);
    MatListTSS(m_xDetailModulate, 1, TSS_COLORARG2, TA_TEXTURE);
    // Unlike m_xDetailAdd, the detail texture's alpha counts too: 0.5 from stage 0 and 0.5 from
    // the texture leave 0.25.
    MatListTSS(m_xDetailModulate, 1, TSS_ALPHAOP, TOP_MODULATE);
    MatListTSS(m_xDetailModulate, 1, TSS_ALPHAARG1, TA_CURRENT);
    MatListTSS(m_xDetailModulate, 1, TSS_ALPHAARG2, TA_TEXTURE);
    m_xDetailModulate.Merge(p_krP.m_xStage2Off);
}

void CMaterialStateLists::BuildStageLists()
{
    CRenderStateList& rxBump = m_xBumpEnv;
    rxBump.Clear();
    // Each channel is 127 / 255, about one half. Stage 1 below multiplies the environment texture
    // by this factor, which halves its brightness.
    MatListRS(rxBump, RS_TEXTUREFACTOR, 0x7F7F7F7Fu);
    for (int32_t i = 0; i < 3; ++i) {
        MatListSamp(rxBump, i, SAMP_ADDRESSU, TADDRESS_WRAP);
        MatListSamp(rxBump, i, SAMP_ADDRESSV, TADDRESS_WRAP);
    }
    // This operation produces no visible colour of its own. It uses the texture of stage 0 to
    // shift the coordinates with which stage 1 samples, so the two stages must stay adjacent.
    MatListTSS(rxBump, 0, TSS_COLOROP, TOP_BUMPENVMAP);
    MatListTSS(rxBump, 0, TSS_COLORARG1, TA_TEXTURE);
    MatListTSS(rxBump, 0, TSS_COLORARG2, TA_CURRENT);
    MatListTSS(rxBump, 0, TSS_ALPHAOP, TOP_DISABLE);
    // The 2x2 matrix scales the offsets without mixing them: the diagonal is 0.25 and the rest 0,
    // so a bump value of 0.4 in u moves the lookup by 0.1 in u and not at all in v.
    MatListTSS(rxBump, 0, TSS_BUMPENVMAT00, MatListFloatBits(0.25f));
    MatListTSS(rxBump, 0, TSS_BUMPENVMAT11, MatListFloatBits(0.25f));
    MatListTSS(rxBump, 0, TSS_BUMPENVMAT01, MatListFloatBits(0.0f));
    MatListTSS(rxBump, 0, TSS_BUMPENVMAT10, MatListFloatBits(0.0f));
    MatListTSS(rxBump, 0, TSS_TEXCOORDINDEX, 1);
    MatListTSS(rxBump, 1, TSS_COLOROP, TOP_MODULATE);
    MatListTSS(rxBump, 1, TSS_COLORARG1, TA_TFACTOR);
    MatListTSS(rxBump, 1, TSS_COLORARG2, TA_TEXTURE);
    MatListTSS(rxBump, 1, TSS_ALPHAOP, TOP_DISABLE);
    // The coordinates come from the reflection vector in camera space instead of the vertex data.
    // Two components are passed on, as a flat texture needs.
    MatListTSS(rxBump, 1, TSS_TEXCOORDINDEX, kiMatListCameraSpaceReflection);
    MatListTSS(rxBump, 1, TSS_TEXTURETRANSFORMFLAGS, kiMatListTransformCount2);
    // The texture of stage 2 is added after the reflection has been dimmed, so the texture factor
    // does not darken it.
    MatListTSS(rxBump, 2, TSS_COLOROP, TOP_ADD);
    MatListTSS(rxBump, 2, TSS_COLORARG1, TA_CURRENT);
    MatListTSS(rxBump, 2, TSS_COLORARG2, TA_TEXTURE);
    MatListTSS(rxBump, 2, TSS_ALPHAOP, TOP_DISABLE);
    MatListTSS(rxBump, 2, TSS_TEXCOORDINDEX, 1);

    CRenderStateList& rxEnv = m_xEnvMap;
    rxEnv.Clear();
    MatListRS(rxEnv, RS_LOCALVIEWER, 1);
    MatListSamp(rxEnv, 1, SAMP_ADDRESSU, TADDRESS_WRAP);
    MatListSamp(rxEnv, 1, SAMP_ADDRESSV, TADDRESS_WRAP);
    // Takes the bare texture colour. The diffuse light is held back until stage 2, where it
    // multiplies the base and the reflection together.
    MatListTSS(rxEnv, 0, TSS_COLOROP, TOP_SELECTARG2);
    MatListTSS(rxEnv, 0, TSS_COLORARG1, TA_DIFFUSE);
    MatListTSS(rxEnv, 0, TSS_COLORARG2, TA_TEXTURE);
    MatListTSS(rxEnv, 0, TSS_TEXCOORDINDEX, 0);
    // Direct3D weights by the alpha of the texture factor: at 0.25 the result is a quarter
    // environment and three quarters base. This list does not set the factor, so it has to be
    // supplied separately.
    MatListTSS(rxEnv, 1, TSS_COLOROP, TOP_BLENDFACTORALPHA);
    MatListTSS(rxEnv, 1, TSS_COLORARG1, TA_TEXTURE);
    MatListTSS(rxEnv, 1, TSS_COLORARG2, TA_CURRENT);
    MatListTSS(rxEnv, 1, TSS_ALPHAOP, TOP_DISABLE);
    MatListTSS(rxEnv, 1, TSS_TEXCOORDINDEX, kiMatListCameraSpaceReflection);
    // A cube texture is addressed by a direction, so three components are kept here, against two
    // in m_xBumpEnv.
    MatListTSS(rxEnv, 1, TSS_TEXTURETRANSFORMFLAGS, kiMatListTransformCount3);
    MatListTSS(rxEnv, 2, TSS_COLOROP, TOP_MODULATE);
    MatListTSS(rxEnv, 2, TSS_COLORARG1, TA_CURRENT);
    MatListTSS(rxEnv, 2, TSS_COLORARG2, TA_DIFFUSE);
}

void CMaterialStateLists::BuildStencilLists(const CMaterialPresets& p_krP)
{
    MatListVolumeBase(m_xStencilInvert, CULL_NONE);
    // Only a stencil value of 0 passes, and with a full write mask the inversion turns it into
    // 255. Further fragments on the same pixel then fail the test, so overlapping faces do not
    // flip it back.
    MatListRS(m_xStencilInvert, RS_STENCILFUNC, CMP_EQUAL);
    MatListRS(m_xStencilInvert, RS_STENCILREF, 0);
    MatListRS(m_xStencilInvert, RS_STENCILMASK, 255);
    MatListRS(m_xStencilInvert, RS_STENCILPASS, STENCILOP_INVERT);
    MatListRS(m_xStencilInvert, RS_LIGHTING, 0);
    MatListRS(m_xStencilInvert, RS_NORMALIZENORMALS, 0);
    for (int32_t i = 0; i < kiGroups; ++i) {
        // The full mask compares the whole byte, not one bit: for i = 3 the reference is 8, and a
        // stencil value of 9 is rejected although bit 3 is set.
        MatListStencilCompare(m_axStencilEqualBit[i], CMP_EQUAL, 1u << i);
        MatListRS(m_axStencilEqualBit[i], RS_STENCILMASK, 255);
    }
    // The loop takes its settings from the position in this array, so the order must be kept. Odd
    // entries reverse the culling and decrement; the last two count on z failure instead of on
    // pass. Index 3, for example, gets CULL_CW and a decrement on z failure.
    CRenderStateList* const apxVolumes[4] = {&m_xShadowVolumeFront, &m_xShadowVolumeBack, &m_xShadowVolumeFrontZFail,
                                             &m_xShadowVolumeBackZFail};
    for (int32_t i = 0; i < 4; ++i) {
        const bool bBack = (i % 2) == 1;
        MatListVolumeBase(*apxVolumes[i], bBack ? CULL_CW : CULL_CCW);
        MatListRS(*apxVolumes[i], RS_LIGHTING, 0);
        MatListRS(*apxVolumes[i], RS_NORMALIZENORMALS, 0);
        MatListRS(*apxVolumes[i], RS_STENCILFUNC, CMP_ALWAYS);
        MatListRS(*apxVolumes[i], i < 2 ? RS_STENCILPASS : RS_STENCILZFAIL, bBack ? STENCILOP_DECR : STENCILOP_INCR);
    }
    // This pair splits the pixels into two complementary sets, provided both are used under the
    // same stencil read mask.
    MatListStencilCompare(m_xStencilNotEqual7, CMP_NOTEQUAL, 7);
    MatListStencilCompare(m_xStencilEqual7, CMP_EQUAL, 7);
    // The volume lists switch to flat shading, so leaving the stencil work also puts Gouraud
    // shading back.
    MatListMerge(m_xStencilDisable, {&p_krP.m_xShadeGouraud, &p_krP.m_xStencilOff});
    MatListMerge(m_xStencilClear, {&p_krP.m_xShadeGouraud, &p_krP.m_xStencilReplace});
    CRenderStateList& rxOn = m_xPointSpritesOn;
    rxOn.Clear();
    MatListRS(rxOn, RS_POINTSIZE_MIN, MatListFloatBits(0.0f));
    MatListRS(rxOn, RS_POINTSPRITEENABLE, 1);
    MatListRS(rxOn, RS_POINTSCALEENABLE, 1);
    // Direct3D scales the size by sqrt(1 / (A + B*d + C*d*d)). With only C = 0.5 set this is about
    // 1.41 / d, so a sprite at distance 4 is half as large as one at distance 2.
    MatListRS(rxOn, RS_POINTSCALE_A, MatListFloatBits(0.0f));
    MatListRS(rxOn, RS_POINTSCALE_B, MatListFloatBits(0.0f));
    MatListRS(rxOn, RS_POINTSCALE_C, MatListFloatBits(0.5f));
    m_xPointSpritesOff.Clear();
    // Only the two switches are reset; the minimum size and the scale factors keep the values from
    // m_xPointSpritesOn.
    MatListRS(m_xPointSpritesOff, RS_POINTSPRITEENABLE, 0);
    MatListRS(m_xPointSpritesOff, RS_POINTSCALEENABLE, 0);
}

// The stencil byte: bit 7 the high mark, bit 0 mark A, bit 1 mark C, bits
// 2-5 the group number + 1.
void CMaterialStateLists::BuildMarkLists()
{
    MatListStencilWrite(m_xMarkHigh, 128, 128);
    MatListStencilTest(m_xTestHigh, 128, 128);
    // The mask 129 covers bits 0 and 7 while the reference sets only bit 0, so setting mark A also
    // removes the high mark. m_xMarkAHigh uses the same mask to set both.
    MatListStencilWrite(m_xMarkA, 1, 129);
    MatListStencilWrite(m_xMarkC, 2, 2);
    // Needs mark A and mark C together; a pixel with just one of them gives 1 or 2 and fails. The
    // group bits and the high mark are masked out.
    MatListStencilTest(m_xTestAC, 3, 3);
    MatListStencilWrite(m_xMarkAHigh, 129, 129);
    MatListStencilWrite(m_xMarkCHigh, 130, 130);
    for (int32_t i = 0; i < kiGroups; ++i) {
        // Shifts the group number + 1 up to bit 2, so index 0 gives 4 and index 7 gives 32, inside
        // the mask 60 (4 + 8 + 16 + 32). The + 1 keeps 0 free to mean no group; a fifteenth group
        // would be the last that fits.
        const uint32_t iGroup = 4u * static_cast<uint32_t>(i + 1);
        MatListStencilWrite(m_axMarkGroup[i], iGroup, 60);
        // Requires the group and mark A at once. For i = 2 the reference is 12 + 1 = 13 under mask
        // 61, so mark C and the high mark have no influence.
        MatListStencilTest(m_axTestGroup[i], iGroup + 1, 61);
        // Mask 188 is the group bits plus bit 7, so group and high mark are written in one draw: i
        // = 2 stores 140 and leaves marks A and C alone.
        MatListStencilWrite(m_axMarkGroupHigh[i], 128 + iGroup, 188);
    }
}

void CMaterialStateLists::ClearStateLists()
{
    // Includes m_xCurrent, which BuildStateLists does not fill. The lists are named one by one, so
    // a new member has to be entered here by hand; the arrays follow in the loop below.
    for (CRenderStateList* pxList : {&m_xCurrent,
                                     &m_xOpaqueLit,
                                     &m_xDefault,
                                     &m_xAlphaTest128,
                                     &m_xAlphaRef96,
                                     &m_xAlphaRef64,
                                     &m_xAlphaRef32,
                                     &m_xAlphaTestModulate,
                                     &m_xAlphaBlend,
                                     &m_xColorAdd,
                                     &m_xMultiplyInverse,
                                     &m_xBumpEnv,
                                     &m_xEnvMap,
                                     &m_xPremultiplied,
                                     &m_xDetailAdd,
                                     &m_xDetailModulate,
                                     &m_xPartyColor,
                                     &m_xPartyColorSigned,
                                     &m_xAdditiveVertexColor,
                                     &m_xStencilInvert,
                                     &m_xShadowVolumeFront,
                                     &m_xShadowVolumeBack,
                                     &m_xStencilNotEqual7,
                                     &m_xStencilDisable,
                                     &m_xStencilClear,
                                     &m_xShadowVolumeFrontZFail,
                                     &m_xShadowVolumeBackZFail,
                                     &m_xStencilEqual7,
                                     &m_xMarkHigh,
                                     &m_xTestHigh,
                                     &m_xMarkA,
                                     &m_xMarkC,
                                     &m_xTestAC,
                                     &m_xMarkAHigh,
                                     &m_xMarkCHigh,
                                     &m_xPointSpritesOn,
                                     &m_xPointSpritesOff}) {
        pxList->Clear();
    }
    for (int32_t i = 0; i < kiGroups; ++i) {
        m_axStencilEqualBit[i].Clear();
        m_axMarkGroup[i].Clear();
        m_axTestGroup[i].Clear();
        m_axMarkGroupHigh[i].Clear();
    }
}

}  // namespace Vesk
