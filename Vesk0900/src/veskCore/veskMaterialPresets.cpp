/*
 * Fills a set of small render-state lists, each holding the states for one choice such as a cull
 * mode, a blend or a texture-stage operation, to be merged into larger lists. Build runs three
 * steps for render states, samplers and texture stages, which write through the small helpers at
 * the top. A table of member pointers gives the lists a fixed numbering, used by PresetAt,
 * GetPreset and Clear. The lists are empty until Build has run.
 */
#include "veskCore/veskMaterialPresets.h"

#include "veskCore/veskStateTable.h"

namespace Vesk {

namespace {

// Material sources of RS_SPECULARMATERIALSOURCE; texture-transform "disable".
constexpr uint32_t kiMatPresetSourceMaterial = 0;
constexpr uint32_t kiMatPresetSourceColor1 = 1;
constexpr uint32_t kiMatPresetSourceColor2 = 2;
// Written by BuildStages for texture stages 0 to 2.
constexpr uint32_t kiMatPresetTransformDisable = 0;

void MatPresetRS(CRenderStateList& p_rxList, int32_t p_iState, uint32_t p_iValue)
{
    p_rxList.SetValue(CRenderStateValue{p_iState, p_iValue});
}

// The sampler index leads the parameters but comes last in the braces, after state and value. The
// stage helper below does the same, so mind the order when changing either.
void MatPresetSamp(CRenderStateList& p_rxList, int32_t p_iSampler, int32_t p_iState, uint32_t p_iValue)
{
    p_rxList.SetSampler(CSamplerStateValue{p_iState, p_iValue, p_iSampler});
}

void MatPresetTSS(CRenderStateList& p_rxList, int32_t p_iStage, int32_t p_iState, uint32_t p_iValue)
{
    p_rxList.Set(CStageStateValue{p_iState, p_iValue, p_iStage});
}

// Carries the depth enable along with the comparison, so merging such a list after m_xZOff turns
// depth testing on again. Depth writing is not touched.
void MatPresetZ(CRenderStateList& p_rxList, uint32_t p_iFunc)
{
    MatPresetRS(p_rxList, RS_ZENABLE, ZB_TRUE);
    MatPresetRS(p_rxList, RS_ZFUNC, p_iFunc);
}

// Sets all four blend states, so one blend list fully replaces another whatever was merged before.
// The outcome is source x source factor, combined by the operation with destination x destination
// factor.
void MatPresetBlend(CRenderStateList& p_rxList, uint32_t p_iOp, uint32_t p_iSrc, uint32_t p_iDest)
{
    MatPresetRS(p_rxList, RS_ALPHABLENDENABLE, 1);
    MatPresetRS(p_rxList, RS_BLENDOP, p_iOp);
    MatPresetRS(p_rxList, RS_SRCBLEND, p_iSrc);
    MatPresetRS(p_rxList, RS_DESTBLEND, p_iDest);
}

// Magnification and minification share one filter, while the mip filter is separate because
// TEXF_NONE there means that only the top level is sampled.
void MatPresetFilter(CRenderStateList& p_rxList, int32_t p_iSampler, uint32_t p_iFilter, uint32_t p_iMip)
{
    MatPresetSamp(p_rxList, p_iSampler, SAMP_MAGFILTER, p_iFilter);
    MatPresetSamp(p_rxList, p_iSampler, SAMP_MINFILTER, p_iFilter);
    MatPresetSamp(p_rxList, p_iSampler, SAMP_MIPFILTER, p_iMip);
}

// Covers U and V only; the W mode of volume textures keeps its earlier value.
void MatPresetAddress(CRenderStateList& p_rxList, int32_t p_iSampler, uint32_t p_iMode)
{
    MatPresetSamp(p_rxList, p_iSampler, SAMP_ADDRESSU, p_iMode);
    MatPresetSamp(p_rxList, p_iSampler, SAMP_ADDRESSV, p_iMode);
}

// One stage operation with its arguments (op, then argument 1 and/or 2; a
// state -1 is skipped).
void MatPresetOp(CRenderStateList& p_rxList, int32_t p_iStage, bool p_bAlpha, uint32_t p_iOp, int32_t p_iArg1,
                 int32_t p_iArg2)
{
    // The flag selects the alpha or the colour variant of each state. Arguments are signed so that
    // -1 can mean skip, and the tests use >= 0 so that an argument constant of 0 is still written.
    MatPresetTSS(p_rxList, p_iStage, p_bAlpha ? TSS_ALPHAOP : TSS_COLOROP, p_iOp);
    if (p_iArg1 >= 0) {
        MatPresetTSS(p_rxList, p_iStage, p_bAlpha ? TSS_ALPHAARG1 : TSS_COLORARG1, static_cast<uint32_t>(p_iArg1));
    }
    if (p_iArg2 >= 0) {
        MatPresetTSS(p_rxList, p_iStage, p_bAlpha ? TSS_ALPHAARG2 : TSS_COLORARG2, static_cast<uint32_t>(p_iArg2));
    }
}

// The six lists of one stage and channel: disable, current, texture,
// diffuse, specular (the modulate forms differ per stage and are set apart).
void MatPresetChannel(CRenderStateList* const p_apxLists[5], int32_t p_iStage, bool p_bAlpha)
{
    // Current is selected through argument 1, the other sources through argument 2. The argument
    // that the operation ignores is not written, so a merge leaves it as an earlier list set it.
    MatPresetOp(*p_apxLists[0], p_iStage, p_bAlpha, TOP_DISABLE, -1, -1);
    MatPresetOp(*p_apxLists[1], p_iStage, p_bAlpha, TOP_SELECTARG1, TA_CURRENT, -1);
    MatPresetOp(*p_apxLists[2], p_iStage, p_bAlpha, TOP_SELECTARG2, -1, TA_TEXTURE);
    MatPresetOp(*p_apxLists[3], p_iStage, p_bAlpha, TOP_SELECTARG2, -1, TA_DIFFUSE);
    MatPresetOp(*p_apxLists[4], p_iStage, p_bAlpha, TOP_SELECTARG2, -1, TA_SPECULAR);
}

// The lists in table order.
constexpr CRenderStateList CMaterialPresets::*kapxMatPresetOrder[CMaterialPresets::kiNumPresets] = {
    &CMaterialPresets::m_xFillSolid,
    &CMaterialPresets::m_xFillWireframe,
    &CMaterialPresets::m_xStencilOn,
    &CMaterialPresets::m_xStencilOff,
    &CMaterialPresets::m_xStencilReplace,
    &CMaterialPresets::m_xShadeFlat,
    &CMaterialPresets::m_xShadeGouraud,
    &CMaterialPresets::m_xCullCCW,
    &CMaterialPresets::m_xCullCW,
    &CMaterialPresets::m_xCullNone,
    &CMaterialPresets::m_xZWriteOn,
    &CMaterialPresets::m_xZWriteOff,
    &CMaterialPresets::m_xNormalizeOn,
    &CMaterialPresets::m_xNormalizeOff,
    &CMaterialPresets::m_xZGreater,
    &CMaterialPresets::m_xZGreaterEqual,
    &CMaterialPresets::m_xZLess,
    &CMaterialPresets::m_xZEqual,
    &CMaterialPresets::m_xZLessEqual,
    &CMaterialPresets::m_xZAlways,
    &CMaterialPresets::m_xZDefault,
    &CMaterialPresets::m_xZOff,
    &CMaterialPresets::m_xAlphaTestOff,
    &CMaterialPresets::m_xAlphaTestOn,
    &CMaterialPresets::m_xBlendOff,
    &CMaterialPresets::m_xBlendAdd,
    &CMaterialPresets::m_xBlendSubtract,
    &CMaterialPresets::m_xBlendColorAdd,
    &CMaterialPresets::m_xBlendPremultiplied,
    &CMaterialPresets::m_xBlendAlphaAdd,
    &CMaterialPresets::m_xBlendMultiplyInverse,
    &CMaterialPresets::m_xBlendAlpha,
    &CMaterialPresets::m_xLightingOn,
    &CMaterialPresets::m_xLightingOff,
    &CMaterialPresets::m_xFogOn,
    &CMaterialPresets::m_xFogOff,
    &CMaterialPresets::m_xSpecularOff,
    &CMaterialPresets::m_xSpecularMaterial,
    &CMaterialPresets::m_xSpecularColor1,
    &CMaterialPresets::m_xSpecularColor2,
    &CMaterialPresets::m_xFilterPoint0,
    &CMaterialPresets::m_xFilterLinear0,
    &CMaterialPresets::m_xFilterPointMip0,
    &CMaterialPresets::m_xFilterPoint1,
    &CMaterialPresets::m_xFilterLinear1,
    &CMaterialPresets::m_xFilterPoint2,
    &CMaterialPresets::m_xFilterLinear2,
    &CMaterialPresets::m_xAddressWrap0,
    &CMaterialPresets::m_xAddressMirror0,
    &CMaterialPresets::m_xAddressClamp0,
    &CMaterialPresets::m_xAddressBorder0,
    &CMaterialPresets::m_xAddressWrap1,
    &CMaterialPresets::m_xAddressMirror1,
    &CMaterialPresets::m_xAddressClamp1,
    &CMaterialPresets::m_xAddressBorder1,
    &CMaterialPresets::m_xColorDisable0,
    &CMaterialPresets::m_xColorCurrent0,
    &CMaterialPresets::m_xColorTexture0,
    &CMaterialPresets::m_xColorDiffuse0,
    &CMaterialPresets::m_xColorSpecular0,
    &CMaterialPresets::m_xColorModulate0,
    &CMaterialPresets::m_xAlphaDisable0,
    &CMaterialPresets::m_xAlphaCurrent0,
    &CMaterialPresets::m_xAlphaTexture0,
    &CMaterialPresets::m_xAlphaDiffuse0,
    &CMaterialPresets::m_xAlphaSpecular0,
    &CMaterialPresets::m_xAlphaModulate0,
    &CMaterialPresets::m_xColorDisable1,
    &CMaterialPresets::m_xColorCurrent1,
    &CMaterialPresets::m_xColorTexture1,
    &CMaterialPresets::m_xColorDiffuse1,
    &CMaterialPresets::m_xColorSpecular1,
    &CMaterialPresets::m_xColorModulate1,
    &CMaterialPresets::m_xColorAddSignedFactor1,
    &CMaterialPresets::m_xColorModulate2xFactor1,
    &CMaterialPresets::m_xAlphaDisable1,
    &CMaterialPresets::m_xAlphaCurrent1,
    &CMaterialPresets::m_xAlphaTexture1,
    &CMaterialPresets::m_xAlphaDiffuse1,
    &CMaterialPresets::m_xAlphaSpecular1,
    &CMaterialPresets::m_xAlphaModulateFactor1,
    &CMaterialPresets::m_xAlphaModulate1,
    &CMaterialPresets::m_xStage1Off,
    &CMaterialPresets::m_xStage2Off,
    &CMaterialPresets::m_xStage3Off,
    &CMaterialPresets::m_xStage4Off,
    &CMaterialPresets::m_xVertexColorOnly,
    &CMaterialPresets::m_xTexCoordDefault,
};

}  // namespace

// The three steps fill separate lists, so their order is free, though the order inside each step
// is not. None of them empties a list first; that is left to Clear.
void CMaterialPresets::Build()
{
    BuildRenderStates();
    BuildSamplers();
    BuildStages();
}

void CMaterialPresets::BuildRenderStates()
{
    MatPresetRS(m_xFillSolid, RS_FILLMODE, FILL_SOLID);
    MatPresetRS(m_xFillWireframe, RS_FILLMODE, FILL_WIREFRAME);
    MatPresetRS(m_xStencilOn, RS_STENCILENABLE, 1);
    MatPresetRS(m_xStencilOff, RS_STENCILENABLE, 0);
    // Turning the stencil off also restores full masks, so that a narrower mask from an earlier
    // material doesn't carry over to the next list that enables the stencil without setting masks.
    MatPresetRS(m_xStencilOff, RS_STENCILMASK, 255);
    MatPresetRS(m_xStencilOff, RS_STENCILWRITEMASK, 255);
    // With an always-passing test and reference 0, this writes 0 wherever the depth test passes
    // and keeps the old value where it fails. The replace on stencil failure can't trigger unless
    // a later list changes the function.
    MatPresetRS(m_xStencilReplace, RS_STENCILENABLE, 1);
    MatPresetRS(m_xStencilReplace, RS_STENCILFUNC, CMP_ALWAYS);
    MatPresetRS(m_xStencilReplace, RS_STENCILREF, 0);
    MatPresetRS(m_xStencilReplace, RS_STENCILMASK, 255);
    MatPresetRS(m_xStencilReplace, RS_STENCILWRITEMASK, 255);
    MatPresetRS(m_xStencilReplace, RS_STENCILPASS, STENCILOP_REPLACE);
    MatPresetRS(m_xStencilReplace, RS_STENCILFAIL, STENCILOP_REPLACE);
    MatPresetRS(m_xStencilReplace, RS_STENCILZFAIL, STENCILOP_KEEP);
    MatPresetRS(m_xShadeFlat, RS_SHADEMODE, SHADE_FLAT);
    MatPresetRS(m_xShadeGouraud, RS_SHADEMODE, SHADE_GOURAUD);
    MatPresetRS(m_xCullCCW, RS_CULLMODE, CULL_CCW);
    MatPresetRS(m_xCullCW, RS_CULLMODE, CULL_CW);
    MatPresetRS(m_xCullNone, RS_CULLMODE, CULL_NONE);
    MatPresetRS(m_xZWriteOn, RS_ZENABLE, ZB_TRUE);
    // Depth writes take effect only while the depth buffer is enabled, hence the pair of states.
    // The opposite list clears just the write flag, so depth testing goes on.
    MatPresetRS(m_xZWriteOn, RS_ZWRITEENABLE, 1);
    MatPresetRS(m_xZWriteOff, RS_ZWRITEENABLE, 0);
    MatPresetRS(m_xNormalizeOn, RS_NORMALIZENORMALS, 1);
    MatPresetRS(m_xNormalizeOff, RS_NORMALIZENORMALS, 0);
    MatPresetZ(m_xZGreater, CMP_GREATER);
    MatPresetZ(m_xZGreaterEqual, CMP_GREATEREQUAL);
    MatPresetZ(m_xZLess, CMP_LESS);
    MatPresetZ(m_xZEqual, CMP_EQUAL);
    MatPresetZ(m_xZLessEqual, CMP_LESSEQUAL);
    MatPresetZ(m_xZAlways, CMP_ALWAYS);
    // Copies the list, so it must come after the line that fills m_xZLessEqual; placed earlier it
    // would copy an empty list.
    m_xZDefault = m_xZLessEqual;
    MatPresetRS(m_xZOff, RS_ZENABLE, ZB_FALSE);
    MatPresetRS(m_xAlphaTestOff, RS_ALPHATESTENABLE, 0);
    MatPresetRS(m_xAlphaTestOn, RS_ALPHATESTENABLE, 1);
    MatPresetRS(m_xAlphaTestOn, RS_ALPHAFUNC, CMP_GREATEREQUAL);
    // An alpha of 128 passes and 127 is rejected. The off list changes only the enable state,
    // leaving function and reference in place.
    MatPresetRS(m_xAlphaTestOn, RS_ALPHAREF, 128);
    MatPresetRS(m_xBlendOff, RS_ALPHABLENDENABLE, 0);
    MatPresetBlend(m_xBlendAdd, BLENDOP_ADD, BLEND_ONE, BLEND_ONE);
    // Reverse subtraction takes the source away from the destination: 0.8 on screen and 0.3 drawn
    // leave 0.5.
    MatPresetBlend(m_xBlendSubtract, BLENDOP_REVSUBTRACT, BLEND_ONE, BLEND_ONE);
    MatPresetBlend(m_xBlendColorAdd, BLENDOP_ADD, BLEND_SRCCOLOR, BLEND_ONE);
    // The source colour is expected to contain its alpha already and is added unscaled. A source
    // of 0.2 with alpha 0.25 over 0.8 gives 0.2 + 0.8 x 0.75 = 0.8.
    MatPresetBlend(m_xBlendPremultiplied, BLENDOP_ADD, BLEND_ONE, BLEND_INVSRCALPHA);
    MatPresetBlend(m_xBlendAlphaAdd, BLENDOP_ADD, BLEND_SRCALPHA, BLEND_ONE);
    // Darkens the destination by the source colour: 0.25 drawn over 0.8 gives 0.8 x (1 - 0.25) =
    // 0.6, and black changes nothing.
    MatPresetBlend(m_xBlendMultiplyInverse, BLENDOP_ADD, BLEND_ZERO, BLEND_INVSRCCOLOR);
    MatPresetBlend(m_xBlendAlpha, BLENDOP_ADD, BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    MatPresetRS(m_xLightingOn, RS_LIGHTING, 1);
    MatPresetRS(m_xLightingOff, RS_LIGHTING, 0);
    MatPresetRS(m_xFogOn, RS_FOGENABLE, 1);
    MatPresetRS(m_xFogOff, RS_FOGENABLE, 0);
    // Leaves the material source alone, whereas the three lists below set both states.
    MatPresetRS(m_xSpecularOff, RS_SPECULARENABLE, 0);
    // This array and the next run in parallel: entry i is the source written into list i, so they
    // have to be reordered together.
    const uint32_t aiSources[3] = {kiMatPresetSourceMaterial, kiMatPresetSourceColor1, kiMatPresetSourceColor2};
    CRenderStateList* const apxSpecular[3] = {&m_xSpecularMaterial, &m_xSpecularColor1, &m_xSpecularColor2};
    for (int32_t i = 0; i < 3; ++i) {
        MatPresetRS(*apxSpecular[i], RS_SPECULARENABLE, 1);
        MatPresetRS(*apxSpecular[i], RS_SPECULARMATERIALSOURCE, aiSources[i]);
    }
}

void CMaterialPresets::BuildSamplers()
{
    // The last argument separates the point variants: this one uses no mip levels, while
    // m_xFilterPointMip0 takes the nearest level. That third variant exists for sampler 0 only.
    MatPresetFilter(m_xFilterPoint0, 0, TEXF_POINT, TEXF_NONE);
    MatPresetFilter(m_xFilterLinear0, 0, TEXF_LINEAR, TEXF_LINEAR);
    MatPresetFilter(m_xFilterPointMip0, 0, TEXF_POINT, TEXF_POINT);
    MatPresetFilter(m_xFilterPoint1, 1, TEXF_POINT, TEXF_NONE);
    MatPresetFilter(m_xFilterLinear1, 1, TEXF_LINEAR, TEXF_LINEAR);
    MatPresetFilter(m_xFilterPoint2, 2, TEXF_POINT, TEXF_NONE);
    MatPresetFilter(m_xFilterLinear2, 2, TEXF_LINEAR, TEXF_LINEAR);
    MatPresetAddress(m_xAddressWrap0, 0, TADDRESS_WRAP);
    MatPresetAddress(m_xAddressMirror0, 0, TADDRESS_MIRROR);
    MatPresetAddress(m_xAddressClamp0, 0, TADDRESS_CLAMP);
    // Sets only the mode; the border colour has to come from elsewhere.
    MatPresetAddress(m_xAddressBorder0, 0, TADDRESS_BORDER);
    MatPresetAddress(m_xAddressWrap1, 1, TADDRESS_WRAP);
    MatPresetAddress(m_xAddressMirror1, 1, TADDRESS_MIRROR);
    MatPresetAddress(m_xAddressClamp1, 1, TADDRESS_CLAMP);
    MatPresetAddress(m_xAddressBorder1, 1, TADDRESS_BORDER);
}

// The single-operation lists come first because m_xStage1Off and m_xVertexColorOnly are merged
// from them further down. Merging before they are filled would produce incomplete lists.
void CMaterialPresets::BuildStages()
{
    // The pointers must follow the order in which MatPresetChannel indexes them: disable, current,
    // texture, diffuse, specular. A swap would still compile and put the wrong operation under a
    // name.
    CRenderStateList* const apxColor0[5] = {&m_xColorDisable0, &m_xColorCurrent0, &m_xColorTexture0, &m_xColorDiffuse0,
                                            &m_xColorSpecular0};
    MatPresetChannel(apxColor0, 0, false);
    // Diffuse is argument 1 and texture argument 2 here, the reverse of the other texture-diffuse
    // modulate lists. The product is the same, but a later list that replaces just one argument
    // acts on a different input.
    MatPresetOp(m_xColorModulate0, 0, false, TOP_MODULATE, TA_DIFFUSE, TA_TEXTURE);
    CRenderStateList* const apxAlpha0[5] = {&m_xAlphaDisable0, &m_xAlphaCurrent0, &m_xAlphaTexture0, &m_xAlphaDiffuse0,
                                            &m_xAlphaSpecular0};
    MatPresetChannel(apxAlpha0, 0, true);
    MatPresetOp(m_xAlphaModulate0, 0, true, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
    CRenderStateList* const apxColor1[5] = {&m_xColorDisable1, &m_xColorCurrent1, &m_xColorTexture1, &m_xColorDiffuse1,
                                            &m_xColorSpecular1};
    MatPresetChannel(apxColor1, 1, false);
    MatPresetOp(m_xColorModulate1, 1, false, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
    // Adds the factor minus one half, so 0.6 with a factor of 0.5 stays 0.6. The doubled modulate
    // below has the same neutral factor: 0.6 x 0.5 x 2 = 0.6. Neither list sets the texture
    // factor, so RS_TEXTUREFACTOR must be supplied separately, as MatComposeStates does.
    MatPresetOp(m_xColorAddSignedFactor1, 1, false, TOP_ADDSIGNED, TA_CURRENT, TA_TFACTOR);
    MatPresetOp(m_xColorModulate2xFactor1, 1, false, TOP_MODULATE2X, TA_CURRENT, TA_TFACTOR);
    CRenderStateList* const apxAlpha1[5] = {&m_xAlphaDisable1, &m_xAlphaCurrent1, &m_xAlphaTexture1, &m_xAlphaDiffuse1,
                                            &m_xAlphaSpecular1};
    MatPresetChannel(apxAlpha1, 1, true);
    MatPresetOp(m_xAlphaModulateFactor1, 1, true, TOP_MODULATE, TA_CURRENT, TA_TFACTOR);
    MatPresetOp(m_xAlphaModulate1, 1, true, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
    // A stage is turned off in both channels, colour and alpha, so this takes both disable lists
    // filled above.
    m_xStage1Off.Merge(m_xColorDisable1);
    m_xStage1Off.Merge(m_xAlphaDisable1);
    CRenderStateList* const apxStageOff[3] = {&m_xStage2Off, &m_xStage3Off, &m_xStage4Off};
    for (int32_t i = 0; i < 3; ++i) {
        // Entry 0 belongs to stage 2, hence the offset; stages 2 to 4 are covered.
        MatPresetOp(*apxStageOff[i], i + 2, false, TOP_DISABLE, -1, -1);
        MatPresetOp(*apxStageOff[i], i + 2, true, TOP_DISABLE, -1, -1);
    }
    // Stage 0 passes the diffuse colour and alpha through, and stages 1 to 4 are disabled
    // explicitly so that operations from lists merged earlier don't remain active. No texture is
    // read.
    m_xVertexColorOnly.Merge(m_xColorDiffuse0);
    m_xVertexColorOnly.Merge(m_xAlphaDiffuse0);
    m_xVertexColorOnly.Merge(m_xStage1Off);
    m_xVertexColorOnly.Merge(m_xStage2Off);
    m_xVertexColorOnly.Merge(m_xStage3Off);
    m_xVertexColorOnly.Merge(m_xStage4Off);
    for (int32_t i = 0; i < 3; ++i) {
        // Stage i reads coordinate set i with its transform off, which undoes any remapping on
        // stages 0 to 2. Stages 3 and 4 are not reset.
        MatPresetTSS(m_xTexCoordDefault, i, TSS_TEXCOORDINDEX, static_cast<uint32_t>(i));
        MatPresetTSS(m_xTexCoordDefault, i, TSS_TEXTURETRANSFORMFLAGS, kiMatPresetTransformDisable);
    }
}

// Looks the index up in the member-pointer table, so the numbering follows that table and not the
// class declaration: 0 is m_xFillSolid and 3 is m_xStencilOff. Inserting an entry shifts the
// numbers after it. The returned pointer refers into this object and lives only as long as it
// does.
CRenderStateList* CMaterialPresets::PresetAt(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= kiNumPresets) {
        return nullptr;
    }
    return &(this->*kapxMatPresetOrder[p_iIndex]);
}

const CRenderStateList* CMaterialPresets::GetPreset(int32_t p_iIndex) const
{
    // The cast lets both versions share one bounds check. PresetAt itself changes nothing, and the
    // result is const again on return.
    return const_cast<CMaterialPresets*>(this)->PresetAt(p_iIndex);
}

// Reaches lists only through the table. A new list member therefore needs a table entry and a
// higher kiNumPresets, or it would keep its states here and be unreachable by index. After
// clearing, Build must run again before the presets have any effect.
void CMaterialPresets::Clear()
{
    for (int32_t i = 0; i < kiNumPresets; ++i) {
        PresetAt(i)->Clear();
    }
}

}  // namespace Vesk
