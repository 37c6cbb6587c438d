#pragma once
// The material flag word (low word L, high word H) and the part of applying
// it that needs no device: the composed state list, the alpha threshold, the
// stencil marks drawn and the party colour.
#include "veskCore/veskMaterialStateLists.h"

#include <cstdint>

namespace Vesk {

// Bits of the low word.
enum : uint32_t
{
    MF_AlphaTest = 0x1,
    MF_AlphaBlend = 0x2,
    MF_ColorAdd = 0x4,
    MF_EnvMap = 0x8,
    MF_NormalMap = 0x10,
    MF_Premultiplied = 0x20,
    MF_AlphaRef96 = 0x40,
    MF_AlphaRef64 = 0x80,
    MF_ZWriteOff = 0x100,
    MF_Unlit = 0x200,
    MF_CullNone = 0x400,
    MF_ZAlways = 0x800,
    MF_PartyColor = 0x1000,
    MF_MultiplyInverse = 0x2000,
    MF_SpecularMaterial = 0x4000,
    MF_SimpleReceiver = 0x8000,
    MF_Skinned = 0x10000,
    MF_DepthEqual = 0x20000,
    MF_DetailModulate = 0x40000,
    MF_DetailAdd = 0x80000,
    MF_StencilA = 0x100000,
    MF_StencilB = 0x200000,
    MF_StencilC = 0x400000,
    MF_NormalizeOn = 0x800000,
    MF_PartyOn = 0x1000000,
};

// Bits of the high word.
enum : uint32_t
{
    MFH_EnvLevel = 0xF,
    MFH_BillCloud = 0x400,
    MFH_SkyVertex = 0x800,
    MFH_SkyModulate = 0x1000,
    MFH_Family4 = 0x2000,
    MFH_Family5 = 0x4000,
    MFH_StencilHigh = 0x8000,
    MFH_NeverReceive = 0x10000,
    MFH_CloudLight1 = 0x20000,
    MFH_CloudLight2 = 0x40000,
    MFH_River = 0x100000,
};

// Shader families of a flag word.
enum : int32_t
{
    SF_BillCloud = 0,
    SF_Mesh = 1,
    SF_Sky = 2,
    SF_Skinned = 3,
    SF_Family4 = 4,
    SF_Family5 = 5,
    SF_River = 6,
};

int32_t MatFamilyOf(uint32_t p_iLo, uint32_t p_iHi);
// Bits 25-27 and 28-30 of the low word.
inline int32_t MatPartyIndex(uint32_t p_iLo)
{
    return static_cast<int32_t>((p_iLo >> 25) & 7u);
}
inline int32_t MatPartyRow(uint32_t p_iLo)
{
    return static_cast<int32_t>((p_iLo >> 28) & 7u);
}
// The environment texture factor ((s x 16) + 15 in all four bytes).
uint32_t MatEnvFactor(uint32_t p_iHi);

// The party-colour table: 8 columns (party index) by 5 rows, 0xAARRGGBB.
constexpr int32_t kiPartyColumns = 8;
constexpr int32_t kiPartyRows = 5;

struct CMaterialStencilMarks
{
    bool m_bHigh = false;
    bool m_bMarkC = false;
    bool m_abGroup[CMaterialStateLists::kiGroups] = {};

    void Clear() { *this = CMaterialStencilMarks(); }
};

struct CMatComposeInput
{
    uint32_t m_iLo = 0;
    uint32_t m_iHi = 0;
    bool m_bShadowMapPass = false;
    // Light renderer bound and started with its lighting switch on.
    bool m_bLightingAvailable = false;
    bool m_bWireframe = false;
    // Null when the table is empty.
    const uint32_t* m_pkPartyTable = nullptr;
};

struct CMatComposeResult
{
    CRenderStateList m_xList;
    float m_fAlphaThreshold = 0.0f;
    // Only the base list and threshold: the shadow-map pass applies nothing else.
    bool m_bBaseOnly = false;
    bool m_bParty = false;
    uint32_t m_iPartyColor = 0;
};

// Steps of applying a flag word that need no device, in their order; later
// merges win.
void MatComposeStates(const CMaterialStateLists& p_krLists, const CMaterialPresets& p_krPresets,
                      const CMatComposeInput& p_krIn, CMaterialStencilMarks& p_rxMarks, CMatComposeResult& po_rxOut);

// The party colour of the low word; false when the word asks for none, the
// table is empty or the row lies past the table's five rows.
bool MatPartyColor(const uint32_t* p_pkTable, uint32_t p_iLo, uint32_t& po_riColor);

}  // namespace Vesk
