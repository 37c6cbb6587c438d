/*
 * Gathers the sky dome's render states from shared presets plus its own texture stage values into
 * a list the caller owns, and picks the fog preset that ends the sky.
 */
#include "veskGfx/effects/veskSkyStates.h"

#include "veskCore/veskStateTable.h"

namespace Vesk {

void SkyDomeStates(const CMaterialPresets& p_krPresets, CRenderStateList& po_rxList)
{
    // Cleared first, so a list passed in with earlier entries does not carry them into the dome's.
    po_rxList.Clear();
    for (const CRenderStateList* pkPart :
         {&p_krPresets.m_xZLessEqual, &p_krPresets.m_xZWriteOff, &p_krPresets.m_xBlendOff, &p_krPresets.m_xAlphaTestOff,
          &p_krPresets.m_xFogOff, &p_krPresets.m_xCullNone, &p_krPresets.m_xSpecularOff, &p_krPresets.m_xAlphaCurrent1,
          &p_krPresets.m_xStage2Off}) {
        po_rxList.Merge(*pkPart);
    }
    // clang-format off
    const CStageStateValue axStages[] = {
        {TSS_COLOROP, TOP_MODULATE, 0}, {TSS_COLORARG1, TA_TEXTURE, 0}, {TSS_COLORARG2, TA_SPECULAR, 0},
        {TSS_ALPHAOP, TOP_MODULATE, 0}, {TSS_ALPHAARG1, TA_TEXTURE, 0}, {TSS_ALPHAARG2, TA_SPECULAR, 0},
        {TSS_COLOROP, TOP_BLENDCURRENTALPHA, 1}, {TSS_COLORARG1, TA_CURRENT, 1}, {TSS_COLORARG2, TA_DIFFUSE, 1},
    };
    // clang-format on
    for (const CStageStateValue& krStage : axStages) {
        po_rxList.Set(krStage);
    }
}

const CRenderStateList& SkyClosingStates(const CMaterialPresets& p_krPresets, bool p_bFogOn)
{
    // Hands out a reference into the presets, so they must outlive its use.
    return p_bFogOn ? p_krPresets.m_xFogOn : p_krPresets.m_xFogOff;
}

}  // namespace Vesk
