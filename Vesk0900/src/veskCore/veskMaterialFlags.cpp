/*
 * Translates a material's two flag words into one render-state list, an alpha threshold, stencil
 * marks and an optional party colour. MatComposeStates drives the work: MatFlagsBase starts the
 * list, then environment, simple, detail, stencil and remaining states are merged into it, so the
 * order of the calls decides conflicts. The marks belong to the caller and are only ever set here,
 * so they add up over several materials until cleared. MatFamilyOf reads the same words
 * independently to choose a shader family.
 */
#include "veskCore/veskMaterialFlags.h"

#include "veskCore/veskStateTable.h"

namespace Vesk {

namespace {

// Assigns the list instead of merging, so whatever a reused result held is gone. Alpha testing
// returns early and thereby ignores the blend bits; without it the first blend bit in the order of
// the tests wins.
void MatFlagsBase(const CMaterialStateLists& p_krLists, uint32_t p_iLo, CMatComposeResult& po_rxOut)
{
    CRenderStateList& rxList = po_rxOut.m_xList;
    if ((p_iLo & MF_AlphaTest) != 0) {
        rxList = p_krLists.m_xAlphaTest128;
        po_rxOut.m_fAlphaThreshold = 0.5f;
        const bool b96 = (p_iLo & MF_AlphaRef96) != 0;
        const bool b64 = (p_iLo & MF_AlphaRef64) != 0;
        // The two reference bits form a four-way choice: neither keeps the 128 list, one alone
        // picks 96 or 64, and both together mean 32. The threshold has to change along with the
        // merged list.
        if (b96 && b64) {
            rxList.Merge(p_krLists.m_xAlphaRef32);
            po_rxOut.m_fAlphaThreshold = 32.0f / 255.0f;
        } else if (b96) {
            rxList.Merge(p_krLists.m_xAlphaRef96);
            po_rxOut.m_fAlphaThreshold = 96.0f / 255.0f;
        } else if (b64) {
            rxList.Merge(p_krLists.m_xAlphaRef64);
            po_rxOut.m_fAlphaThreshold = 64.0f / 255.0f;
        }
        return;
    }
    po_rxOut.m_fAlphaThreshold = 0.0f;
    if ((p_iLo & MF_Premultiplied) != 0) {
        rxList = p_krLists.m_xPremultiplied;
    } else if ((p_iLo & MF_AlphaBlend) != 0) {
        rxList = p_krLists.m_xAlphaBlend;
    } else if ((p_iLo & MF_ColorAdd) != 0) {
        rxList = p_krLists.m_xColorAdd;
    } else if ((p_iLo & MF_MultiplyInverse) != 0) {
        rxList = p_krLists.m_xMultiplyInverse;
    } else {
        rxList = p_krLists.m_xOpaqueLit;
    }
}

void MatFlagsStencil(const CMaterialStateLists& p_krLists, uint32_t p_iLo, uint32_t p_iHi,
                     CMaterialStencilMarks& p_rxMarks, CRenderStateList& p_rxList)
{
    const bool bHigh = (p_iHi & MFH_StencilHigh) != 0;
    // The three bits are compared as one value. Two of them set together match no case and merge
    // nothing.
    switch (p_iLo & (MF_StencilA | MF_StencilB | MF_StencilC)) {
    case MF_StencilA:
        // Without the high bit, a colour-add material gets the stencil turned off instead of
        // marking. This case records no mark.
        p_rxList.Merge(bHigh ? p_krLists.m_xMarkAHigh
                             : ((p_iLo & MF_ColorAdd) != 0 ? p_krLists.m_xStencilDisable : p_krLists.m_xMarkA));
        break;
    case MF_StencilC:
        p_rxList.Merge(bHigh ? p_krLists.m_xMarkCHigh : p_krLists.m_xMarkC);
        p_rxMarks.m_bMarkC = true;
        break;
    case MF_StencilB: {
        // The index spans 0 to 7, so the group lists and marks must have an entry for each of
        // these.
        const int32_t iGroup = MatPartyIndex(p_iLo);
        p_rxList.Merge(bHigh ? p_krLists.m_axMarkGroupHigh[iGroup] : p_krLists.m_axMarkGroup[iGroup]);
        p_rxMarks.m_abGroup[iGroup] = true;
        break;
    }
    case MF_StencilA | MF_StencilB | MF_StencilC:
        p_rxList.Merge(bHigh ? p_krLists.m_xMarkHigh : p_krLists.m_xStencilDisable);
        break;
    default:
        break;
    }
}

void MatFlagsRest(const CMaterialStateLists& p_krLists, const CMaterialPresets& p_krP, const CMatComposeInput& p_krIn,
                  CMatComposeResult& po_rxOut)
{
    const uint32_t iLo = p_krIn.m_iLo;
    const uint32_t iHi = p_krIn.m_iHi;
    CRenderStateList& rxList = po_rxOut.m_xList;
    // The table is read only if both party bits are set; otherwise the colour in the result keeps
    // its old value and m_bParty alone tells whether it counts.
    po_rxOut.m_bParty = (iLo & MF_PartyColor) != 0 && (iLo & MF_PartyOn) != 0 &&
                        MatPartyColor(p_krIn.m_pkPartyTable, iLo, po_rxOut.m_iPartyColor);
    if (po_rxOut.m_bParty) {
        rxList.Merge(p_krLists.m_xPartyColor);
        // Replaces the texture factor that MatComposeStates may have set for the environment map,
        // as both use the same state.
        rxList.SetValue({static_cast<int32_t>(RS_TEXTUREFACTOR), po_rxOut.m_iPartyColor});
    }
    if (!p_krIn.m_bLightingAvailable || (iLo & MF_Unlit) != 0) {
        rxList.Merge(p_krP.m_xLightingOff);
    }
    if (p_krIn.m_bWireframe) {
        rxList.Merge(p_krP.m_xFillWireframe);
    }
    // Runs after the simple flags, so the culling chosen here overrides MF_CullNone.
    if ((iHi & MFH_SkyModulate) != 0) {
        rxList.Merge(p_krP.m_xColorModulate0);
        rxList.Merge(p_krP.m_xCullCW);
    }
    if ((iHi & (MFH_SkyVertex | MFH_Family5)) != 0) {
        for (const CRenderStateList* pkPart : {&p_krP.m_xVertexColorOnly, &p_krP.m_xCullCW, &p_krP.m_xZAlways,
                                               &p_krP.m_xZWriteOff, &p_krP.m_xBlendAlpha}) {
            rxList.Merge(*pkPart);
        }
    }
    // Stays last: the equal test must replace an always-pass depth function merged above, and
    // alpha testing from the base list is switched off. The threshold in the result is left as it
    // was.
    if ((iLo & MF_DepthEqual) != 0) {
        rxList.Merge(p_krP.m_xZEqual);
        rxList.Merge(p_krP.m_xAlphaTestOff);
    }
}

}  // namespace

int32_t MatFamilyOf(uint32_t p_iLo, uint32_t p_iHi)
{
    // The order of the tests is the priority. A skinned word with a sky, family 5 or bill-cloud
    // bit goes to that family, while skinned itself beats family 4 and river.
    if ((p_iHi & (MFH_SkyVertex | MFH_SkyModulate)) != 0) {
        return SF_Sky;
    }
    if ((p_iHi & MFH_Family5) != 0) {
        return SF_Family5;
    }
    if ((p_iHi & MFH_BillCloud) != 0) {
        return SF_BillCloud;
    }
    if ((p_iLo & MF_Skinned) != 0) {
        return SF_Skinned;
    }
    if ((p_iHi & MFH_Family4) != 0) {
        return SF_Family4;
    }
    if ((p_iHi & MFH_River) != 0) {
        return SF_River;
    }
    return SF_Mesh;
}

uint32_t MatEnvFactor(uint32_t p_iHi)
{
    // Level 3 gives 3 x 16 + 15 = 63, or 0x3F3F3F3F. The largest value is 255, so the
    // multiplication never carries from one byte into the next.
    return ((p_iHi & MFH_EnvLevel) * 16u + 15u) * 0x01010101u;
}

bool MatPartyColor(const uint32_t* p_pkTable, uint32_t p_iLo, uint32_t& po_riColor)
{
    const int32_t iRow = MatPartyRow(p_iLo);
    // The row bits reach 7, the table only 5 rows.
    if (p_pkTable == nullptr || iRow >= kiPartyRows) {
        return false;
    }
    // The table is stored row by row: index 3 in row 2 reads entry 3 + 8 x 2 = 19.
    po_riColor = p_pkTable[MatPartyIndex(p_iLo) + kiPartyColumns * iRow];
    return true;
}

void MatComposeStates(const CMaterialStateLists& p_krLists, const CMaterialPresets& p_krPresets,
                      const CMatComposeInput& p_krIn, CMaterialStencilMarks& p_rxMarks, CMatComposeResult& po_rxOut)
{
    const uint32_t iLo = p_krIn.m_iLo;
    const uint32_t iHi = p_krIn.m_iHi;
    // Cleared up front because the shadow-map pass returns before MatFlagsRest would set it.
    po_rxOut.m_bParty = false;
    MatFlagsBase(p_krLists, iLo, po_rxOut);
    po_rxOut.m_bBaseOnly = p_krIn.m_bShadowMapPass;
    if (po_rxOut.m_bBaseOnly) {
        return;
    }
    CRenderStateList& rxList = po_rxOut.m_xList;
    if ((iLo & MF_EnvMap) != 0) {
        rxList.Merge(p_krLists.m_xEnvMap);
        rxList.SetValue({static_cast<int32_t>(RS_TEXTUREFACTOR), MatEnvFactor(iHi)});
    }
    const struct
    {
        uint32_t m_iBit;
        const CRenderStateList* m_pkList;
    } axSimple[] = {{MF_ZWriteOff, &p_krPresets.m_xZWriteOff},
                    {MF_CullNone, &p_krPresets.m_xCullNone},
                    {MF_ZAlways, &p_krPresets.m_xZAlways},
                    {MF_SpecularMaterial, &p_krPresets.m_xSpecularMaterial},
                    {MF_NormalizeOn, &p_krPresets.m_xNormalizeOn}};
    for (const auto& krEntry : axSimple) {
        if ((iLo & krEntry.m_iBit) != 0) {
            rxList.Merge(*krEntry.m_pkList);
        }
    }
    // With both detail bits set, modulate wins.
    if ((iLo & MF_DetailModulate) != 0) {
        rxList.Merge(p_krLists.m_xDetailModulate);
    } else if ((iLo & MF_DetailAdd) != 0) {
        rxList.Merge(p_krLists.m_xDetailAdd);
    }
    // Marked even when none of the three stencil bits is set.
    if ((iHi & MFH_StencilHigh) != 0) {
        p_rxMarks.m_bHigh = true;
    }
    MatFlagsStencil(p_krLists, iLo, iHi, p_rxMarks, rxList);
    MatFlagsRest(p_krLists, p_krPresets, p_krIn, po_rxOut);
}

}  // namespace Vesk
