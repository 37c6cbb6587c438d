/*
 * Puts a material table behind an engine module and forwards material calls to it. The class is
 * also the table's texture source: it inherits that interface privately, so the table can reach
 * the texture overrides while users of the manager cannot call them on it. Object materials enter
 * by a small adapter over the same table, so ids from both routes refer to the same materials.
 * Textures can be loaded only between a successful bind in OnInit and OnDone.
 */
#pragma once
// The material manager: material ids for texture and flag combinations, the
// named materials, and the engine's preset state lists.
#include "veskCore/veskMaterialPresets.h"
#include "veskCore/veskMaterialTable.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskObjMaterialCache.h"

namespace Vesk {

class CTextureMgr;

class CMaterialMgr : public CModule, public CMaterialPresets, private IMaterialTextureSource
{
    VESK_MODULE_ID("Vesk::CMaterialMgr", "MATMGR")

public:
    CMaterialMgr();
    ~CMaterialMgr() override;

    int32_t GetKind() const override { return MK_Manager; }
    const char* GetName() const override { return "MaterialMgr"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;

    int32_t GetMaterial(const YStr& p_krName, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi, bool p_bCreate,
                        int32_t p_iKind);
    int32_t GetMaterial2(const YStr& p_krName1, const YStr& p_krName2, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi,
                         bool p_bCreate, int32_t p_iKind);
    int32_t FindOrCreateMaterial(const YStr& p_krName1, const YStr& p_krName2, const YStr& p_krName3,
                                 uint32_t p_iFlagsLo, uint32_t p_iFlagsHi, bool p_bCreate, int32_t p_iKind);
    int32_t FindOrAddMaterial(int32_t p_iTexture1, int32_t p_iTexture2, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi);
    void SetMaterialTextures(int32_t p_iID, const YStr& p_krName1, const YStr& p_krName2, const YStr& p_krName3,
                             uint32_t p_iFlagsLo, uint32_t p_iFlagsHi, int32_t p_iKind);
    void SetMaterialTextures(int32_t p_iID, const YStr& p_krName1, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi,
                             int32_t p_iKind);
    void SetMaterialTextures(int32_t p_iID, const YStr& p_krName1, const YStr& p_krName2, uint32_t p_iFlagsLo,
                             uint32_t p_iFlagsHi, int32_t p_iKind);
    void RegisterNamedMaterial(const YStr& p_krName, int32_t p_iID) { m_xTable.RegisterNamedMaterial(p_krName, p_iID); }
    int32_t FindNamedMaterial(const YStr& p_krName) const { return m_xTable.FindNamedMaterial(p_krName); }
    const float* GetMaterialRect(int32_t p_iID) const { return m_xTable.GetMaterialRect(p_iID); }
    const CMaterial* GetMaterialRecord(int32_t p_iID) const { return m_xTable.GetMaterial(p_iID); }
    uint64_t GetStateKey(int32_t p_iID) const { return m_xTable.GetStateKey(p_iID); }
    bool IsTranslucent(int32_t p_iID) const { return m_xTable.IsTranslucent(p_iID); }

    // Object materials: the resolved ids by bank and definition (emptied by
    // the object registry's reset) and the face that resolves them here.
    CObjMaterialCache& GetObjectMaterialCache() { return m_xObjectCache; }
    // The reference is to a member, so it must not be used once the manager is destroyed.
    IObjMaterialSource& GetObjectMaterialSource() { return m_xObjectSource; }

private:
    // The table calls these four. They test m_bTexturesBound before touching the texture manager,
    // so the table may call them before OnInit and after OnDone.
    int32_t LoadTexture(const char* p_pkName, int32_t p_iKind) override;
    void UnloadTexture(int32_t p_iIndex) override;
    int32_t GetAtlasPage(int32_t p_iIndex) const override;
    bool GetAtlasRect(int32_t p_iIndex, float po_afRect[4]) const override;

    CModuleRef<CTextureMgr> m_xTextures;
    // Result of the bind in OnInit, reset by OnDone. Code that uses m_xTextures has to test this
    // flag first.
    bool m_bTexturesBound = false;
    // Adapts the table to callers that pass C strings and keep 16-bit ids. It stores only a
    // reference, so the table has to outlive it.
    class CObjectSource : public IObjMaterialSource
    {
    public:
        explicit CObjectSource(CMaterialTable& p_rxTable) : m_rxTable(p_rxTable) {}
        uint16_t FindOrCreateMaterial(const char* p_pkTexture, const char* p_pkTexture2, const char* p_pkTexture3,
                                      uint32_t p_iFlags, uint32_t p_iSecond) override;

    private:
        CMaterialTable& m_rxTable;
    };

    // Member order matters: the table comes before m_xObjectSource, which refers to it, and after
    // m_xTextures, so it is destroyed while the texture link still exists.
    CMaterialTable m_xTable;
    CObjMaterialCache m_xObjectCache;
    // Bound to this manager's own table; a memberwise copy would go on referring to the table of
    // the manager it was copied from.
    CObjectSource m_xObjectSource{m_xTable};
};

}  // namespace Vesk
