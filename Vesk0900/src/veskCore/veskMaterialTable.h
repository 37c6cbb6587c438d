#pragma once
// The material records behind the material manager: texture triples with
// their flag words, found or created by value, and the named materials.
// Textures come through a small source so that the table needs no device.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "yem/yStrHash.h"

#include <cstdint>

namespace Vesk {

// What the table needs of the texture manager.
class IMaterialTextureSource
{
public:
    virtual ~IMaterialTextureSource() = default;
    virtual int32_t LoadTexture(const char* p_pkName, int32_t p_iKind) = 0;
    virtual void UnloadTexture(int32_t p_iIndex) = 0;
    // -1 when the texture is not inside an atlas.
    virtual int32_t GetAtlasPage(int32_t p_iIndex) const = 0;
    virtual bool GetAtlasRect(int32_t p_iIndex, float po_afRect[4]) const = 0;
};

struct CMaterial
{
    uint32_t m_iFlagsLo = 0;
    uint32_t m_iFlagsHi = 0;
    int32_t m_aiTextures[3] = {-1, -1, -1};
    uint32_t m_iAtlasPages = 0xFFFFFFFFu;
    float m_afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

class CMaterialTable
{
public:
    // Bit 0x8 of the low flags: texture 3 is an environment cube.
    static constexpr uint32_t kiFlagEnvironmentMap = 0x8;
    static constexpr int32_t kiCubeKind = 2;
    // Record indices are 16 bits wide.
    static constexpr int32_t kiMaxMaterials = 0x10000;

    void SetSource(IMaterialTextureSource* p_pxSource) { m_pxSource = p_pxSource; }
    // A lower ceiling than the 16-bit one, e.g. to keep ids free; never above it.
    void SetMaxMaterials(int32_t p_iMax) { m_iMaxMaterials = p_iMax < kiMaxMaterials ? p_iMax : kiMaxMaterials; }

    int32_t FindOrCreateMaterial(const YStr& p_krName1, const YStr& p_krName2, const YStr& p_krName3,
                                 uint32_t p_iFlagsLo, uint32_t p_iFlagsHi, bool p_bCreate, int32_t p_iKind);
    int32_t FindOrAddMaterial(int32_t p_iTexture1, int32_t p_iTexture2, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi);
    void SetMaterialTextures(int32_t p_iID, const YStr& p_krName1, const YStr& p_krName2, const YStr& p_krName3,
                             uint32_t p_iFlagsLo, uint32_t p_iFlagsHi, int32_t p_iKind);

    void RegisterNamedMaterial(const YStr& p_krName, int32_t p_iID);
    int32_t FindNamedMaterial(const YStr& p_krName) const;

    // (0, 0, 1, 1) for ids outside the table.
    const float* GetMaterialRect(int32_t p_iID) const;
    // Null for ids outside the table.
    const CMaterial* GetMaterial(int32_t p_iID) const;
    // Low word: the id's top byte (party colour selection) with the record's
    // flag word; high word: its second word. 0 for -1 and unknown ids.
    uint64_t GetStateKey(int32_t p_iID) const;
    // Blended (flag bit 1) or additive (bit 2).
    bool IsTranslucent(int32_t p_iID) const;
    int32_t NumMaterials() const { return m_vxMaterials.NumEntries(); }

    void Clear();

private:
    int32_t Load(const YStr& p_krName, int32_t p_iKind);
    int32_t PageOf(int32_t p_iTexture) const;
    int32_t Append(const CMaterial& p_krMaterial);

    IMaterialTextureSource* m_pxSource = nullptr;
    int32_t m_iMaxMaterials = kiMaxMaterials;
    DynArray<CMaterial> m_vxMaterials;
    YStrHash<int32_t> m_xNames;
};

}  // namespace Vesk
