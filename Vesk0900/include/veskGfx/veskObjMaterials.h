#pragma once
// Material definitions of a bank (one per texture name and state pair) and
// the material lists of its entries.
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

// What the render core's material manager does for object materials.
class IObjMaterialSource
{
public:
    virtual ~IObjMaterialSource() = default;
    virtual uint16_t FindOrCreateMaterial(const char* p_pkTexture, const char* p_pkTexture2, const char* p_pkTexture3,
                                          uint32_t p_iFlags, uint32_t p_iSecond) = 0;
};

// Resolved ids by bank and definition: plain, additive, pre-multiplied;
// 0xFFFF not yet resolved. Emptied when the registry resets.
class CObjMaterialCache
{
public:
    static constexpr uint16_t kiUnresolved = 0xFFFF;
    enum EForm
    {
        kPlain,
        kAdditive,
        kPremultiplied
    };
    uint16_t& Slot(uint32_t p_iBank, int32_t p_iDef, EForm p_eForm);
    void Reset() { m_vvxBanks.clear(); }
    size_t NumBanks() const { return m_vvxBanks.size(); }

private:
    std::vector<std::vector<std::array<uint16_t, 3>>> m_vvxBanks;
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
