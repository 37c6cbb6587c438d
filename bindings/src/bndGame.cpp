// The game base's instance methods of the client's game, which keeps its
// settings and filters like the shared game base without being one.
#include "bndGameModeNatives.h"
#include "bndGameSettings.h"
#include "veskLogic/veskTechTreeMgr.h"

namespace {

// Builds a settings object from the game's attributes and global tech tree definition. The getters
// below build a fresh one per call, used for one statement and then destroyed, so no result is
// cached between calls. The game must not be null, as it is dereferenced here.
bnd::CBndGameSettings BndSettingsOf(CGame* p_pxGame)
{
    return bnd::CBndGameSettings(p_pxGame->GetAttribs(), p_pxGame->GetGlobalTechTreeDef());
}

}  // namespace

// As the game base's: the dump never writes the password out.
void ZslNative_CGame_DumpAttribs(CGame*) {}
bool ZslNative_CGame_GetAllowHandicap(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetAllowHandicap();
}
YStr ZslNative_CGame_GetAttrib(CGame* p_pxSelf, const YStr& p_ksrName)
{
    return BndSettingsOf(p_pxSelf).GetAttrib(p_ksrName);
}
int32_t ZslNative_CGame_GetAttribInt(CGame* p_pxSelf, const YStr& p_ksrName)
{
    // The name is looked up as in GetAttrib, but the settings object also does the conversion to a
    // number, so its rules for missing or non-numeric values apply.
    return BndSettingsOf(p_pxSelf).GetAttribInt(p_ksrName);
}
bool ZslNative_CGame_GetChooseHQ(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetChooseHQ();
}
int32_t ZslNative_CGame_GetCredits(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetCredits();
}
int32_t ZslNative_CGame_GetDefenderTimer(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetDefenderTimer();
}
bool ZslNative_CGame_GetDiplomacyLocked(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetDiplomacyLocked();
}
bool ZslNative_CGame_GetDisableWarpgate(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetDisableWarpgate();
}
bool ZslNative_CGame_GetFOWEnabled(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetFOWEnabled();
}
YStr ZslNative_CGame_GetGameMode(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetGameMode();
}
Vesk::CTechTree ZslNative_CGame_GetGlobalTechTree(CGame* p_pxSelf)
{
    // Comes back by value, so the script receives a tech tree object of its own.
    return BndSettingsOf(p_pxSelf).GetGlobalTechTree();
}
Vesk::CTechTreeDef* ZslNative_CGame_GetGlobalTechTreeDef(CGame* p_pxSelf)
{
    // The pointer is used after the temporary settings object is gone, so it must never point into
    // that object.
    return BndSettingsOf(p_pxSelf).GetGlobalTechTreeDef();
}
YStr ZslNative_CGame_GetName(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetName();
}
int32_t ZslNative_CGame_GetNumTeams(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetNumTeams();
}
YStr ZslNative_CGame_GetPassword(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetPassword();
}
YStr ZslNative_CGame_GetServerIP(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetServerIP();
}
int32_t ZslNative_CGame_GetServerPort(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetServerPort();
}
Vesk::CTechTreeMgr* ZslNative_CGame_GetTechTreeMgr(CGame*)
{
    // The game argument is ignored: there is one manager for the program, and scripts get the same
    // address whichever game they ask.
    return &Vesk::CTechTreeMgr::Get();
}
int32_t ZslNative_CGame_GetType(CGame* p_pxSelf)
{
    return BndSettingsOf(p_pxSelf).GetType();
}
