#pragma once
// Material definitions of a bank (one per texture name and state pair) and
// the material lists of its entries.
#include "veskCore/veskObjMaterialCache.h"
#include "veskGfx/veskObjEntry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Vesk {

class CObjPayload;

#pragma pack(push, 1)
struct SMaterialDef
{
    uint32_t m_iFlags;
    uint32_t m_iSecond;
    SRelRef m_xTexture;
    SRelRef m_xTexture2;
    SRelRef m_xTexture3;
    uint32_t m_iUnused;
};
#pragma pack(pop)
static_assert(sizeof(SMaterialDef) == 24);

class CMaterialDefTable
{
public:
    static constexpr int32_t kiInitialDefs = 1000;
    // The index of an equal definition (name, flags, second word), else of a
    // new one; -1 when the arena is full. The table grows as needed and
    // indices stay.
    static int32_t FindOrAdd(CObjArena& p_rxArena, SBankHeader& p_rxBank, const char* p_pkTexture, uint32_t p_iFlags,
                             uint32_t p_iSecond, const char* p_pkTexture2, const char* p_pkTexture3);
    static const SMaterialDef* Get(const SBankHeader& p_krBank, int32_t p_iIndex);
    static void Release(CObjArena& p_rxArena, SBankHeader& p_rxBank);
};

class CGeneralMaterials
{
public:
    // A new empty list into the field (released first); false when the arena
    // is full.
    static bool Create(CObjArena& p_rxArena, SBankHeader& p_rxBank, SRelRef& p_rxField);
    // One "GOma" payload into the list; false when the payload is damaged.
    // The list's ok flag tells whether every definition had a texture.
    static bool Read(CObjArena& p_rxArena, SMaterialList& p_rxList, CObjPayload& p_rxIn);
    // The definition index of a material slot; -1 for none, a slot beyond the
    // list or above 254.
    static int32_t GetDefIndex(const SMaterialList& p_krList, uint32_t p_iSlot);
    // The texture name of the variant: "_pm" (flags bit 0 or 1) or "_add"
    // inserted before the four-character extension.
    static YStr VariantName(const char* p_pkTexture, uint32_t p_iFlags);
    // The material id of a slot, resolved once per bank, definition and
    // form; bit 31 marks the additive form. -1 for no material.
    static int32_t GetMaterialID(const SMaterialList& p_krList, IObjMaterialSource& p_rxSource,
                                 CObjMaterialCache& p_rxCache, uint32_t p_iSlot, bool p_bVariant);
};

}  // namespace Vesk
