#pragma once
// The material renderer's library of prepared state lists, composed from
// the material manager's presets. Other renderers apply or merge them as
// they are (stencil marks and tests, shadow volumes, point sprites, ...).
#include "veskCore/veskMaterialPresets.h"

namespace Vesk {

class CMaterialStateLists
{
public:
    static constexpr int32_t kiGroups = 8;

    // Fills every list except m_xCurrent. p_bPartyModulate2x chooses the
    // party-colour stage: modulate 2x with the factor, else add signed.
    void BuildStateLists(const CMaterialPresets& p_krPresets, bool p_bPartyModulate2x);
    void ClearStateLists();

    CRenderStateList m_xCurrent;
    CRenderStateList m_xOpaqueLit, m_xDefault, m_xAlphaTest128;
    CRenderStateList m_xAlphaRef96, m_xAlphaRef64, m_xAlphaRef32;
    CRenderStateList m_xAlphaTestModulate, m_xAlphaBlend, m_xColorAdd, m_xMultiplyInverse;
    CRenderStateList m_xBumpEnv, m_xEnvMap, m_xPremultiplied, m_xDetailAdd, m_xDetailModulate;
    CRenderStateList m_xPartyColor, m_xPartyColorSigned, m_xAdditiveVertexColor;
    CRenderStateList m_xStencilInvert;
    CRenderStateList m_axStencilEqualBit[kiGroups];
    CRenderStateList m_xShadowVolumeFront, m_xShadowVolumeBack, m_xStencilNotEqual7;
    CRenderStateList m_xStencilDisable, m_xStencilClear;
    CRenderStateList m_xShadowVolumeFrontZFail, m_xShadowVolumeBackZFail, m_xStencilEqual7;
    CRenderStateList m_xMarkHigh, m_xTestHigh, m_xMarkA, m_xMarkC;
    CRenderStateList m_axMarkGroup[kiGroups];
    CRenderStateList m_xTestAC;
    CRenderStateList m_axTestGroup[kiGroups];
    CRenderStateList m_xMarkAHigh, m_xMarkCHigh;
    CRenderStateList m_axMarkGroupHigh[kiGroups];
    CRenderStateList m_xPointSpritesOn, m_xPointSpritesOff;

private:
    void BuildBaseLists(const CMaterialPresets& p_krPresets, bool p_bPartyModulate2x);
    void BuildStageLists();
    void BuildStencilLists(const CMaterialPresets& p_krPresets);
    void BuildMarkLists();
};

}  // namespace Vesk
