/*
 * Holds the elementary render state lists from which larger ones are put together. Build fills the
 * members through the private steps for render states, samplers and texture stages, and Clear is
 * its counterpart. CMaterialStateLists then reads the members by name and merges them, so Build
 * has to run before anything is composed from them. Code that wants to walk the lists goes through
 * an index instead of the names.
 */
#pragma once
// The engine's library of prepared state lists: small building blocks that
// the material renderer and the other renderers merge into their own lists.
#include "veskCore/veskRenderStateList.h"

namespace Vesk {

class CMaterialPresets
{
public:
    // Fills every list in table order; the unions come after their parts.
    void Build();
    void Clear();

    // A list added or removed among these members changes the number that kiNumPresets has to
    // state, and its place in the table order matters to code that walks by index.
    CRenderStateList m_xFillSolid, m_xFillWireframe;
    CRenderStateList m_xStencilOn, m_xStencilOff, m_xStencilReplace;
    CRenderStateList m_xShadeFlat, m_xShadeGouraud;
    CRenderStateList m_xCullCCW, m_xCullCW, m_xCullNone;
    CRenderStateList m_xZWriteOn, m_xZWriteOff, m_xNormalizeOn, m_xNormalizeOff;
    CRenderStateList m_xZGreater, m_xZGreaterEqual, m_xZLess, m_xZEqual, m_xZLessEqual, m_xZAlways;
    CRenderStateList m_xZDefault, m_xZOff;
    CRenderStateList m_xAlphaTestOff, m_xAlphaTestOn;
    CRenderStateList m_xBlendOff, m_xBlendAdd, m_xBlendSubtract, m_xBlendColorAdd, m_xBlendPremultiplied;
    CRenderStateList m_xBlendAlphaAdd, m_xBlendMultiplyInverse, m_xBlendAlpha;
    CRenderStateList m_xLightingOn, m_xLightingOff, m_xFogOn, m_xFogOff;
    CRenderStateList m_xSpecularOff, m_xSpecularMaterial, m_xSpecularColor1, m_xSpecularColor2;
    CRenderStateList m_xFilterPoint0, m_xFilterLinear0, m_xFilterPointMip0;
    CRenderStateList m_xFilterPoint1, m_xFilterLinear1, m_xFilterPoint2, m_xFilterLinear2;
    CRenderStateList m_xAddressWrap0, m_xAddressMirror0, m_xAddressClamp0, m_xAddressBorder0;
    CRenderStateList m_xAddressWrap1, m_xAddressMirror1, m_xAddressClamp1, m_xAddressBorder1;
    CRenderStateList m_xColorDisable0, m_xColorCurrent0, m_xColorTexture0, m_xColorDiffuse0;
    CRenderStateList m_xColorSpecular0, m_xColorModulate0;
    CRenderStateList m_xAlphaDisable0, m_xAlphaCurrent0, m_xAlphaTexture0, m_xAlphaDiffuse0;
    CRenderStateList m_xAlphaSpecular0, m_xAlphaModulate0;
    CRenderStateList m_xColorDisable1, m_xColorCurrent1, m_xColorTexture1, m_xColorDiffuse1;
    CRenderStateList m_xColorSpecular1, m_xColorModulate1, m_xColorAddSignedFactor1, m_xColorModulate2xFactor1;
    CRenderStateList m_xAlphaDisable1, m_xAlphaCurrent1, m_xAlphaTexture1, m_xAlphaDiffuse1;
    CRenderStateList m_xAlphaSpecular1, m_xAlphaModulateFactor1, m_xAlphaModulate1;
    CRenderStateList m_xStage1Off, m_xStage2Off, m_xStage3Off, m_xStage4Off;
    CRenderStateList m_xVertexColorOnly, m_xTexCoordDefault;

    // All 88 lists in table order, for code that walks them.
    static constexpr int32_t kiNumPresets = 88;
    // With 88 presets a full walk runs from index 0 to 87. Callers outside the class get read-only
    // access here, while PresetAt is the private counterpart that hands out a list for filling.
    const CRenderStateList* GetPreset(int32_t p_iIndex) const;

private:
    CRenderStateList* PresetAt(int32_t p_iIndex);
    void BuildRenderStates();
    void BuildSamplers();
    void BuildStages();
};

}  // namespace Vesk
