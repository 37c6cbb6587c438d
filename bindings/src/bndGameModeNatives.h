#pragma once
// The native types and the natives of the game mode's batch that the
// bindings write themselves: the requests and flags over the application's
// CGameRequests, the connection state over its connection manager, the map
// list and its entries, the game's base methods and the player's lists. The
// others are the game mode's
// (clnApp/clnGameNatives.h).
#include "bndClientNatives.h"
#include "bndGamePlayer.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnGame.h"
#include "clnObjects/clnObjList.h"
#include "clnObjects/clnPlayer.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "wefa/wefaBitmap.h"
#include "clnApp/clnGameNatives.h"
#include "clnApp/clnMapInfoList.h"
#include "clnObjects/clnSpiritMgrClient.h"
#include "clnObjects/clnSubscriptionMgr.h"
#include "yem/yStr.h"
#include "yem/yTime.h"
#include "yem/yVec.h"

#include <cstdint>

class CBindCall;
class CClassInstance;
class CProcRef;
class CZSLProcess;
class CZSLSystem;

namespace bnd {

constexpr int32_t kiMaxPreviewSide = 1024;

// Where GetMapInfoList lists level files; the machine's on Windows, none
// (the native logs and leaves the list empty) elsewhere until one is set.
void SetMapInfoFiles(cln::IMapInfoFiles* p_pxFiles);
// CGameWrap's m_xOnServerFound: called with the two texts of a found server;
// false when no procedure is set or the call failed.
bool ReportFoundServer(CZSLSystem& p_rxSystem, const YStr& p_krRemote, const YStr& p_krLocal);
// The two static procedure references (one pair per run).
CProcRef& GetOnMapFound();
CProcRef& GetOnServerFound();
// A new process's registration drops the last one's targets untouched.
void ForgetGameWrapStatics();

}  // namespace bnd

CClassInstance* ZslStaticMember_CGameWrap(CZSLProcess* p_pxProcess, int32_t p_iIndex);

void ZslNative_CGameWrap_ClientReadyForGame(bool p_bReady);
YStr ZslNative_CGameWrap_ConnectionErrorReason();
bool ZslNative_CGameWrap_GameSpyInitFailed();
bool ZslNative_CGameWrap_IsConnectFailure();
bool ZslNative_CGameWrap_IsConnectSuccessful();
bool ZslNative_CGameWrap_LetTheGamesBegin();
void ZslNative_CGameWrap_SetClientCompatibleVersions(const YStr& p_ksrVersions);
void ZslNative_CGameWrap_SetClientPassword(const YStr& p_ksrPassword);
void ZslNative_CGameWrap_SetConnectionErrorReason(const YStr& p_ksrReason);
void ZslNative_CGameWrap_SetLetTheGamesBegin(bool p_bValue);
YStr ZslNative_CGameWrap_GetInfoAboutServerGS(int32_t p_iIdx, int32_t p_iColumn);
void ZslNative_CGameWrap_GetMapInfoList(const YStr& p_ksrDir, cln::CMapInfoList& po_rxList, int32_t p_iWidth,
                                        int32_t p_iHeight);
int32_t ZslNative_CGameWrap_GetOpenServerCountGS();
bool ZslNative_CGameWrap_IsClientWithHost();
bool ZslNative_CGameWrap_IsGameSpyGame();
bool ZslNative_CGameWrap_IsHostServerStarting();
bool ZslNative_CGameWrap_IsInternetGame();
bool ZslNative_CGameWrap_IsWaitingForShutOfServer();
void ZslNative_CGameWrap_JoinToGameServerGS(const YStr& p_ksrAddress);
void ZslNative_CGameWrap_JoinToServer(const YStr& p_ksrAddress, int32_t p_iPort);
bool ZslNative_CGameWrap_RequestStartHostServer();
void ZslNative_CGameWrap_SendMapPing(const Vec3& p_kvPos);
void ZslNative_CGameWrap_SetGameSpyGame(bool p_bValue);
void ZslNative_CGameWrap_SetHostServerStarting(bool p_bValue);
void ZslNative_CGameWrap_SetInternetGame(bool p_bValue);
void ZslNative_CGameWrap_SetProcRefOnChatMsg(const CProcRef* p_pkProc);
void ZslNative_CGameWrap_SetRequestStartHostServer(bool p_bValue);
void ZslNative_CGameWrap_SetServerFilter(const YStr& p_ksrFilter);
void ZslNative_CGameWrap_SetServerSortKey(const YStr& p_ksrKey, int32_t p_iKeyType);
bool ZslNative_CGameWrap_SetServerValueGS(const YStr& p_ksrName, const YStr& p_ksrValue, bool p_bForceUpdate);
void ZslNative_CGameWrap_SetWaitingForShutOfServer(bool p_bValue);
void ZslNative_CGameWrap_ShutHostServer();
void ZslNative_CGameWrap_ShutProxyServer();
void ZslNative_CGameWrap_StartNetworkServer(int32_t p_iPort);
void ZslNative_CGameWrap_StartProxyServer();
void ZslNative_CGameWrap_StartServerBrowsingGS();
void ZslNative_CGameWrap_StopFindServers();
void ZslNative_CGameWrap_StopServerBrowsingGS();
void ZslNative_CGameWrap_UnSetProcRefOnChatMsg();
void ZslNative_CGameWrap_UpdateServerList(int32_t p_iPort, CClassInstance* p_pxInclude);
bool ZslNative_CGameWrap_WaitForServerShut();

cln::CMapInfoList* ZslNative_CMapInfoList_constructor(CClassInstance* p_pxSelf);
cln::CMapInfo* ZslNative_CMapInfoList_GetMapInfo(cln::CMapInfoList* p_pxSelf, const YStr& p_ksrMapFile);
cln::CMapInfo* ZslNative_CMapInfoList_GetMapInfo_2(cln::CMapInfoList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx);
cln::CMapInfo* ZslNative_CMapInfoList_GetMapInfo_CheckSumme(cln::CMapInfoList* p_pxSelf, const YStr& p_ksrSum);
int32_t ZslNative_CMapInfoList_NumEntries(cln::CMapInfoList* p_pxSelf);
void ZslNative_CMapInfoList_SortByFile(cln::CMapInfoList* p_pxSelf, bool p_bAscending);
void ZslNative_CMapInfoList_SortByLastWriteTime(cln::CMapInfoList* p_pxSelf, bool p_bAscending);

YStr ZslNative_CMapInfoList_CMapInfo_GetDescription(cln::CMapInfo* p_pxSelf);
YStr ZslNative_CMapInfoList_CMapInfo_GetFile(cln::CMapInfo* p_pxSelf);
YStr ZslNative_CMapInfoList_CMapInfo_GetGameType(cln::CMapInfo* p_pxSelf);
ZEM::CLevelInfo* ZslNative_CMapInfoList_CMapInfo_GetLevelInfo(cln::CMapInfo* p_pxSelf);
YStr ZslNative_CMapInfoList_CMapInfo_GetMapName(cln::CMapInfo* p_pxSelf);
YStr ZslNative_CMapInfoList_CMapInfo_GetMapType(cln::CMapInfo* p_pxSelf);
int32_t ZslNative_CMapInfoList_CMapInfo_GetMaxPlayers(cln::CMapInfo* p_pxSelf);
CTime ZslNative_CMapInfoList_CMapInfo_GetLastWriteTime(cln::CMapInfo* p_pxSelf);
Vesk::CGameTimeSpan ZslNative_CMapInfoList_CMapInfo_GetPlayedTime(cln::CMapInfo* p_pxSelf);
Weve::CBitmapPtr ZslNative_CMapInfoList_CMapInfo_GetPreviewBitmap(cln::CMapInfo* p_pxSelf);
