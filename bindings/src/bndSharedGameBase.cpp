// Natives of the game base: the settings of the current game, read from its
// attribute set with the set's typed getters.
#include "bndShared.zslbind.h"

namespace {

YStr BndGameText(ZEM::CGameBase* p_pxGame, const char* p_pkKey)
{
    return p_pxGame->GetSettings().GetValue(YStr(p_pkKey));
}
int32_t BndGameInt(ZEM::CGameBase* p_pxGame, const char* p_pkKey)
{
    return p_pxGame->GetSettings().GetValueInt(YStr(p_pkKey));
}
bool BndGameBool(ZEM::CGameBase* p_pxGame, const char* p_pkKey)
{
    return p_pxGame->GetSettings().GetValueBool(YStr(p_pkKey));
}

}  // namespace

// The set's dump does nothing, so the password is never written out.
void ZslNative_CGameBase_DumpAttribs(ZEM::CGameBase*) {}
bool ZslNative_CGameBase_GetAllowHandicap(ZEM::CGameBase* p_pxSelf)
{
    return BndGameBool(p_pxSelf, "AllowHandicap");
}
YStr ZslNative_CGameBase_GetAttrib(ZEM::CGameBase* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->GetSettings().GetValue(p_ksrName);
}
int32_t ZslNative_CGameBase_GetAttribInt(ZEM::CGameBase* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->GetSettings().GetValueInt(p_ksrName);
}
bool ZslNative_CGameBase_GetChooseHQ(ZEM::CGameBase* p_pxSelf)
{
    return BndGameBool(p_pxSelf, "ChooseHQ");
}
int32_t ZslNative_CGameBase_GetCredits(ZEM::CGameBase* p_pxSelf)
{
    return BndGameInt(p_pxSelf, "Credits");
}
int32_t ZslNative_CGameBase_GetDefenderTimer(ZEM::CGameBase* p_pxSelf)
{
    return BndGameInt(p_pxSelf, "DefenderTimer");
}
bool ZslNative_CGameBase_GetDiplomacyLocked(ZEM::CGameBase* p_pxSelf)
{
    return BndGameBool(p_pxSelf, "DiplomacyLocked");
}
bool ZslNative_CGameBase_GetDisableWarpgate(ZEM::CGameBase* p_pxSelf)
{
    return BndGameBool(p_pxSelf, "DimGateForbidden");
}
bool ZslNative_CGameBase_GetFOWEnabled(ZEM::CGameBase* p_pxSelf)
{
    return BndGameBool(p_pxSelf, "FOWEnabled");
}
YStr ZslNative_CGameBase_GetGameMode(ZEM::CGameBase* p_pxSelf)
{
    return BndGameText(p_pxSelf, "GameMode");
}
Vesk::CTechTree ZslNative_CGameBase_GetGlobalTechTree(ZEM::CGameBase* p_pxSelf)
{
    return Vesk::CTechTreeMgr::Get().GetTechTree(p_pxSelf->GetFilters());
}
Vesk::CTechTreeDef* ZslNative_CGameBase_GetGlobalTechTreeDef(ZEM::CGameBase* p_pxSelf)
{
    return &p_pxSelf->GetFilters();
}
int32_t ZslNative_CGameBase_GetMaxPlayers()
{
    return ZEM::CLevelInfo::kiDefaultMaxPlayers;
}
YStr ZslNative_CGameBase_GetName(ZEM::CGameBase* p_pxSelf)
{
    return BndGameText(p_pxSelf, "GameName");
}
int32_t ZslNative_CGameBase_GetNumTeams(ZEM::CGameBase* p_pxSelf)
{
    return BndGameInt(p_pxSelf, "NumTeams");
}
YStr ZslNative_CGameBase_GetPassword(ZEM::CGameBase* p_pxSelf)
{
    return BndGameText(p_pxSelf, "Password");
}
YStr ZslNative_CGameBase_GetServerIP(ZEM::CGameBase* p_pxSelf)
{
    return BndGameText(p_pxSelf, "ServerIP");
}
int32_t ZslNative_CGameBase_GetServerPort(ZEM::CGameBase* p_pxSelf)
{
    return BndGameInt(p_pxSelf, "ServerPort");
}
Vesk::CTechTreeMgr* ZslNative_CGameBase_GetTechTreeMgr(ZEM::CGameBase*)
{
    return &Vesk::CTechTreeMgr::Get();
}
int32_t ZslNative_CGameBase_GetType(ZEM::CGameBase* p_pxSelf)
{
    return BndGameInt(p_pxSelf, "GameType");
}
