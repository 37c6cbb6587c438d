// The current client mode as scripts see it (CClient).
#include "bndClient.zslbind.h"

YStr ZslNative_CClient_GetLocalizedFileName(const YStr& p_ksrBaseName)
{
    return CClient::GetLocalizedFileName(p_ksrBaseName);
}

int32_t ZslNative_CClient_GetPlayerID(CClient* p_pxSelf)
{
    return p_pxSelf->GetLocalPlayerID();
}

ZEM::CPlayerSlotID ZslNative_CClient_GetPlayerSlotID(CClient* p_pxSelf)
{
    return p_pxSelf->GetPlayerSlotID();
}

// Null while none exists; the wrapper dies with the sequence.
CSequence* ZslNative_CClient_GetSequence(CClient* p_pxSelf)
{
    return p_pxSelf->GetSequence();
}

Vesk::CTechTreeMgr* ZslNative_CClient_GetTechTreeMgr(CClient*)
{
    return &Vesk::CTechTreeMgr::Get();
}
