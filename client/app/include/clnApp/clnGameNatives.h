#pragma once
// The natives of the game mode's script classes "CGameWrap" (static),
// "CGameClient" (the mode) and "CGame" (the game object), in the typed form
// the binding generator calls. "CGameWrap" acts on the current game mode
// and the application host (clnGameWrapHost.h); without them each native
// does nothing and answers a neutral value.
#include "clnApp/clnLevelInfoClient.h"
#include "clnObjects/clnClntHndl.h"
#include "veskLogic/veskTechTree.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemLevelInfo.h"

#include <cstdint>

class CClient;
class CGame;
class CPlayer;
class CSpiritMgrClient;
class CSubscriptionMgr;

CClient* ZslNative_CGameWrap_GetClient();
// The dumps to the debug output; a line without a game mode or connection
// manager.
void ZslNative_CGameWrap_Check();
void ZslNative_CGameWrap_DumpMsg();
void ZslNative_CGameWrap_ResetMsgReport();
CGame* ZslNative_CGameWrap_GetGame();
Vesk::CTechTree ZslNative_CGameWrap_GetGlobalTechTree();
CSpiritMgrClient* ZslNative_CGameWrap_GetSpiritMgr();
CSubscriptionMgr* ZslNative_CGameWrap_GetSubscriptionMgr();
int32_t ZslNative_CGameWrap_GetClientID();
int32_t ZslNative_CGameWrap_GetIngameMouseSpeed();
int32_t ZslNative_CGameWrap_GetSystemMouseSpeed();
void ZslNative_CGameWrap_SetIngameMouseSpeed(int32_t p_iSpeed);
bool ZslNative_CGameWrap_GetSequencePlaying();
bool ZslNative_CGameWrap_GetShowQuotes();
bool ZslNative_CGameWrap_IsPosFOWVisible(const Vec3& p_krvPos);
void ZslNative_CGameWrap_Open2ndDesktop();
void ZslNative_CGameWrap_YSCP_Start();
void ZslNative_CGameWrap_YSCP_End();
void ZslNative_CGameWrap_Quit();
void ZslNative_CGameWrap_ReloadSoundMapping();
void ZslNative_CGameWrap_SelObj(const CClntHndl& p_khObj);
void ZslNative_CGameWrap_StartLevelEditor();
void ZslNative_CGameWrap_TacticalPause();
void ZslNative_CGameWrap_Unpause();
void ZslNative_CGameWrap_Pause();
void ZslNative_CGameWrap_TogglePause();
void ZslNative_CGameWrap_GameSpeedIncr();
void ZslNative_CGameWrap_GameSpeedDecr();
void ZslNative_CGameWrap_GameSpeedReset();
void ZslNative_CGameWrap_GameSpeedSet(float p_fSpeed);

// The client the script holds may be another mode's: then each answers
// null or false.
CPlayer* ZslNative_CGameClient_GetPlayer(CClient* p_pxSelf);
CGame* ZslNative_CGameClient_GetGame(CClient* p_pxSelf);
cln::CLevelInfoClient* ZslNative_CGameClient_GetLevelPreview(CClient* p_pxSelf);
bool ZslNative_CGameClient_HasValidPlayerSlot(CClient* p_pxSelf);
bool ZslNative_CGameClient_GetShowRegions(CClient* p_pxSelf);
void ZslNative_CGameClient_SetShowRegions(CClient* p_pxSelf, bool p_bVal);

cln::CLevelInfoClient* ZslNative_CGame_GetLevelPreview(CGame* p_pxSelf);
void ZslNative_CGame_SetAttrib(CGame* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrValue);
void ZslNative_CGame_SetAttrib_2(CGame* p_pxSelf, const YStr& p_ksrName, bool p_bValue);
void ZslNative_CGame_SetAttrib_3(CGame* p_pxSelf, const YStr& p_ksrName, int32_t p_iValue);
void ZslNative_CGame_TacticalPause(CGame* p_pxSelf);
void ZslNative_CGame_Unpause(CGame* p_pxSelf);
void ZslNative_CGame_Pause(CGame* p_pxSelf);
void ZslNative_CGame_TogglePause(CGame* p_pxSelf);
void ZslNative_CGame_GameSpeedIncr(CGame* p_pxSelf);
void ZslNative_CGame_GameSpeedDecr(CGame* p_pxSelf);
void ZslNative_CGame_GameSpeedReset(CGame* p_pxSelf);
void ZslNative_CGame_GameSpeedSet(CGame* p_pxSelf, float p_fSpeed);
