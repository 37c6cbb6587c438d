// Natives of the game base: the settings of the current game, read from its
// attribute set with the set's typed getters.
#include "bndGameSettings.h"
#include "bndShared.zslbind.h"

namespace {

// Builds a new view of the game's settings and filters on each call. The getters below use it as a
// temporary that ends with their return statement, so no setting is cached between two script
// calls.
bnd::CBndGameSettings BndSettingsOf(ZEM::CGameBase* p_pxGame)
{
    // The game pointer is used unchecked, so a null game must be stopped before a getter reaches
    // this point.
    return bnd::CBndGameSettings(p_pxGame->GetSettings(), p_pxGame->GetFilters());
}

}  // namespace

namespace bnd {

Vesk::CTechTree CBndGameSettings::GetGlobalTechTree() const
{
    // The view's filters select the tree, through the same manager that GetTechTreeMgr hands to
    // scripts.
    return Vesk::CTechTreeMgr::Get().GetTechTree(m_rxFilters);
}

}  // namespace bnd

// The set's dump does nothing, so the password is never written out.
void ZslNative_CGameBase_DumpAttribs(ZEM::CGameBase*) {}
bool ZslNative_CGameBase_GetAllowHandicap(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetAllowHandicap();
}
YStr ZslNative_CGameBase_GetAttrib(ZEM::CGameBase* p_pxSelf, const YStr& p_ksrName)
{
    // The name is passed on as the script wrote it; no default is put in here for a name the set
    // lacks.
    return BndSettingsOf(p_pxSelf).GetAttrib(p_ksrName);
}
int32_t ZslNative_CGameBase_GetAttribInt(ZEM::CGameBase* p_pxSelf, const YStr& p_ksrName)
{
    return BndSettingsOf(p_pxSelf).GetAttribInt(p_ksrName);
}
bool ZslNative_CGameBase_GetChooseHQ(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetChooseHQ();
}
int32_t ZslNative_CGameBase_GetCredits(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetCredits();
}
int32_t ZslNative_CGameBase_GetDefenderTimer(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetDefenderTimer();
}
bool ZslNative_CGameBase_GetDiplomacyLocked(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetDiplomacyLocked();
}
bool ZslNative_CGameBase_GetDisableWarpgate(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetDisableWarpgate();
}
bool ZslNative_CGameBase_GetFOWEnabled(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetFOWEnabled();
}
YStr ZslNative_CGameBase_GetGameMode(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetGameMode();
}
Vesk::CTechTree ZslNative_CGameBase_GetGlobalTechTree(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetGlobalTechTree();
}
Vesk::CTechTreeDef* ZslNative_CGameBase_GetGlobalTechTreeDef(ZEM::CGameBase* p_pxSelf)
{
    // This pointer outlives the temporary view it is fetched through, so it must not point into
    // the view itself. GetGlobalTechTree returns its tree by value instead.
    return BndSettingsOf(p_pxSelf).GetGlobalTechTreeDef();
}
int32_t ZslNative_CGameBase_GetMaxPlayers()
{
    // A class constant, so the answer needs no game object and is the same for every game.
    // CLevelInfo has its own GetMaxPlayers, which asks one level.
    return ZEM::CLevelInfo::kiDefaultMaxPlayers;
}
YStr ZslNative_CGameBase_GetName(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetName();
}
int32_t ZslNative_CGameBase_GetNumTeams(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetNumTeams();
}
YStr ZslNative_CGameBase_GetPassword(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetPassword();
}
YStr ZslNative_CGameBase_GetServerIP(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetServerIP();
}
int32_t ZslNative_CGameBase_GetServerPort(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetServerPort();
}
Vesk::CTechTreeMgr* ZslNative_CGameBase_GetTechTreeMgr(ZEM::CGameBase*)
{
    // The game object is not consulted: there is one manager for the process.
    return &Vesk::CTechTreeMgr::Get();
}
int32_t ZslNative_CGameBase_GetType(ZEM::CGameBase* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetType();
}
