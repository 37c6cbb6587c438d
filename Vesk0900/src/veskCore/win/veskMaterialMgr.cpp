/*
 * Hands out material ids for texture and flag combinations through one table, which calls back
 * into this class to load, unload and look up textures. The constructor makes this object the
 * table's texture source, OnInit binds the texture manager and runs Build, and OnDone cuts the
 * texture calls off again. While no texture manager is bound, the callbacks return -1 or false, or
 * do nothing.
 */
#include "veskCore/win/veskMaterialMgr.h"

#include "veskCore/win/veskTextureMgr.h"

namespace Vesk {

CMaterialMgr::CMaterialMgr()
{
    m_xTable.SetSource(this);
}

CMaterialMgr::~CMaterialMgr()
{
    // Both are cleared in the destructor body, while the texture link still exists for any
    // UnloadTexture call the table makes. After OnDone such a call has no effect.
    CMaterialPresets::Clear();
    m_xTable.Clear();
}

void CMaterialMgr::OnInit(CModuleParam* /*p_pxParam*/)
{
    // The texture manager's class is reported under the name callers know.
    m_bTexturesBound = m_xTextures.Bind(-1, this);
    // A missing texture manager is reported but does not stop the start: Build still runs and the
    // state is still set.
    if (!m_bTexturesBound) {
        CModuleMgr::ReportMissingModule(ClassName(), "Vesk::CTextureManager");
    }
    Build();
    SetState(kiStarted);
}

void CMaterialMgr::OnDone()
{
    SetState(0);
    // Clearing the flag is enough to stop texture calls; the table keeps its materials until the
    // destructor.
    m_bTexturesBound = false;
}

bool CMaterialMgr::WriteConfig(CPropDB::CNode* /*p_pxNode*/)
{
    return true;
}

// The names left out are passed as default-constructed strings, so lookups by one, two or three
// names all end in the same table function.
int32_t CMaterialMgr::GetMaterial(const YStr& p_krName, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi, bool p_bCreate,
                                  int32_t p_iKind)
{
    return m_xTable.FindOrCreateMaterial(p_krName, YStr(), YStr(), p_iFlagsLo, p_iFlagsHi, p_bCreate, p_iKind);
}

int32_t CMaterialMgr::GetMaterial2(const YStr& p_krName1, const YStr& p_krName2, uint32_t p_iFlagsLo,
                                   uint32_t p_iFlagsHi, bool p_bCreate, int32_t p_iKind)
{
    return m_xTable.FindOrCreateMaterial(p_krName1, p_krName2, YStr(), p_iFlagsLo, p_iFlagsHi, p_bCreate, p_iKind);
}

int32_t CMaterialMgr::FindOrCreateMaterial(const YStr& p_krName1, const YStr& p_krName2, const YStr& p_krName3,
                                           uint32_t p_iFlagsLo, uint32_t p_iFlagsHi, bool p_bCreate, int32_t p_iKind)
{
    return m_xTable.FindOrCreateMaterial(p_krName1, p_krName2, p_krName3, p_iFlagsLo, p_iFlagsHi, p_bCreate, p_iKind);
}

int32_t CMaterialMgr::FindOrAddMaterial(int32_t p_iTexture1, int32_t p_iTexture2, uint32_t p_iFlagsLo,
                                        uint32_t p_iFlagsHi)
{
    return m_xTable.FindOrAddMaterial(p_iTexture1, p_iTexture2, p_iFlagsLo, p_iFlagsHi);
}

void CMaterialMgr::SetMaterialTextures(int32_t p_iID, const YStr& p_krName1, const YStr& p_krName2,
                                       const YStr& p_krName3, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi, int32_t p_iKind)
{
    m_xTable.SetMaterialTextures(p_iID, p_krName1, p_krName2, p_krName3, p_iFlagsLo, p_iFlagsHi, p_iKind);
}

void CMaterialMgr::SetMaterialTextures(int32_t p_iID, const YStr& p_krName1, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi,
                                       int32_t p_iKind)
{
    m_xTable.SetMaterialTextures(p_iID, p_krName1, YStr(), YStr(), p_iFlagsLo, p_iFlagsHi, p_iKind);
}

void CMaterialMgr::SetMaterialTextures(int32_t p_iID, const YStr& p_krName1, const YStr& p_krName2, uint32_t p_iFlagsLo,
                                       uint32_t p_iFlagsHi, int32_t p_iKind)
{
    m_xTable.SetMaterialTextures(p_iID, p_krName1, p_krName2, YStr(), p_iFlagsLo, p_iFlagsHi, p_iKind);
}

uint16_t CMaterialMgr::CObjectSource::FindOrCreateMaterial(const char* p_pkTexture, const char* p_pkTexture2,
                                                           const char* p_pkTexture3, uint32_t p_iFlags,
                                                           uint32_t p_iSecond)
{
    // The (1, 1) of object materials: create, texture kind 1.
    const int32_t iID = m_rxTable.FindOrCreateMaterial(YStr(p_pkTexture), YStr(p_pkTexture2), YStr(p_pkTexture3),
                                                       p_iFlags, p_iSecond, true, 1);
    // The id is cut to 16 bits: 5 stays 5, but -1 would arrive as 65535.
    return static_cast<uint16_t>(iID);
}

int32_t CMaterialMgr::LoadTexture(const char* p_pkName, int32_t p_iKind)
{
    if (!m_bTexturesBound) {
        return -1;
    }
    return m_xTextures->LoadTexture(p_pkName, 0, false, 0, p_iKind);
}

void CMaterialMgr::UnloadTexture(int32_t p_iIndex)
{
    if (m_bTexturesBound) {
        m_xTextures->UnloadTexture(p_iIndex);
    }
}

int32_t CMaterialMgr::GetAtlasPage(int32_t p_iIndex) const
{
    // An index of -1 is answered here without asking the texture manager.
    return m_bTexturesBound && p_iIndex != -1 ? m_xTextures->GetAtlasPage(p_iIndex) : -1;
}

// Without a texture manager the rectangle is left unwritten, so the result must be tested before
// po_afRect is read.
bool CMaterialMgr::GetAtlasRect(int32_t p_iIndex, float po_afRect[4]) const
{
    return m_bTexturesBound && m_xTextures->GetAtlasRect(p_iIndex, po_afRect);
}

}  // namespace Vesk
