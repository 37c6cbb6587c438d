// The game mode's player for scripts: the attaching constructor and the
// player's object lists.
#include "bndGamePlayer.h"

#include "bndGameMode.zslbind.h"

// Builds a native player around a script instance and hands scripts the addresses of that player's
// object lists, not copies of them.
CBndGamePlayer::CBndGamePlayer(CClassInstance* p_pxInstance)
    : m_pxScriptObject(BndPlayerScriptOf(p_pxInstance)), m_xScript(m_pxScriptObject, "CPlayer")
{
    // Runs in the body because m_xScript must exist first; m_xScript in turn reads
    // m_pxScriptObject, which the class declares ahead of it.
    SetScriptObject(&m_xScript);
}

CPlayer* ZslNative_CPlayer_constructor(CClassInstance* p_pxSelf)
{
    return new CBndGamePlayer(p_pxSelf);
}

CObjList* ZslNative_CPlayer_GetAllObjects(CPlayer* p_pxSelf)
{
    return &p_pxSelf->GetAllObjects();
}

CObjList* ZslNative_CPlayer_GetAnimals(CPlayer* p_pxSelf)
{
    return &p_pxSelf->GetAnimals();
}

CObjList* ZslNative_CPlayer_GetBuildings(CPlayer* p_pxSelf)
{
    return &p_pxSelf->GetBuildings();
}

CObjList* ZslNative_CPlayer_GetCharacters(CPlayer* p_pxSelf)
{
    return &p_pxSelf->GetCharacters();
}

CObjList* ZslNative_CPlayer_GetShips(CPlayer* p_pxSelf)
{
    return &p_pxSelf->GetShips();
}

CObjList* ZslNative_CPlayer_GetVehicles(CPlayer* p_pxSelf)
{
    return &p_pxSelf->GetVehicles();
}
