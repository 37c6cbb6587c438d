// CGameWrap's server requests and process-wide flags over the application's
// CGameRequests; without an application they log and answer false.
#include "bndGameModeNatives.h"
#include "clnApp/clnGameRequests.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace {

// Forwards script calls on CGameWrap to the application's current CGameRequests. Apart from the
// empty StopFindServers, the natives first ask this helper for that object; it is looked up afresh
// on every call and never stored here. When there is none, the helper logs a warning under the
// name it was given and returns null, and the native falls back by itself. Setters and actions
// then do nothing, the Is queries and RequestStartHostServer answer false, and SetServerValueGS
// and WaitForServerShut answer true.
cln::CGameRequests* BndGameRequests(const char* p_pkName)
{
    cln::CGameRequests* pxRequests = cln::CGameRequests::GetCurrent();
    if (pxRequests == nullptr) {
        ZEM::LogPrint(cln::kpkGameWrapChannel, kiLogWarn, "%s: no application", p_pkName);
    }
    return pxRequests;
}

}  // namespace

bool ZslNative_CGameWrap_IsClientWithHost()
{
    cln::CGameRequests* pxRequests = BndGameRequests("IsClientWithHost");
    // The && stops at a null pointer, so the request object is only touched after the test and a
    // missing application reads as false. The queries below follow the same pattern.
    return pxRequests != nullptr && pxRequests->IsClientWithHost();
}

bool ZslNative_CGameWrap_IsGameSpyGame()
{
    cln::CGameRequests* pxRequests = BndGameRequests("IsGameSpyGame");
    return pxRequests != nullptr && pxRequests->IsGameSpyGame();
}

bool ZslNative_CGameWrap_IsHostServerStarting()
{
    cln::CGameRequests* pxRequests = BndGameRequests("IsHostServerStarting");
    return pxRequests != nullptr && pxRequests->IsHostServerStarting();
}

bool ZslNative_CGameWrap_IsInternetGame()
{
    cln::CGameRequests* pxRequests = BndGameRequests("IsInternetGame");
    return pxRequests != nullptr && pxRequests->IsInternetGame();
}

bool ZslNative_CGameWrap_IsWaitingForShutOfServer()
{
    cln::CGameRequests* pxRequests = BndGameRequests("IsWaitingForShutOfServer");
    return pxRequests != nullptr && pxRequests->IsWaitingForShutOfServer();
}

bool ZslNative_CGameWrap_RequestStartHostServer()
{
    cln::CGameRequests* pxRequests = BndGameRequests("RequestStartHostServer");
    // Hands back the application's answer; SetRequestStartHostServer is the separate call that
    // passes a value in.
    return pxRequests != nullptr && pxRequests->RequestStartHostServer();
}

void ZslNative_CGameWrap_SetGameSpyGame(bool p_bValue)
{
    // The pointer is declared in the condition, so it exists only where it is known to be
    // non-null. Without an application the value is dropped, not kept for a later one, and a
    // script has to set it again.
    if (cln::CGameRequests* pxRequests = BndGameRequests("SetGameSpyGame")) {
        pxRequests->SetGameSpyGame(p_bValue);
    }
}

void ZslNative_CGameWrap_SetHostServerStarting(bool p_bValue)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("SetHostServerStarting")) {
        pxRequests->SetHostServerStarting(p_bValue);
    }
}

void ZslNative_CGameWrap_SetInternetGame(bool p_bValue)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("SetInternetGame")) {
        pxRequests->SetInternetGame(p_bValue);
    }
}

void ZslNative_CGameWrap_SetRequestStartHostServer(bool p_bValue)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("SetRequestStartHostServer")) {
        pxRequests->SetRequestStartHostServer(p_bValue);
    }
}

void ZslNative_CGameWrap_SetWaitingForShutOfServer(bool p_bValue)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("SetWaitingForShutOfServer")) {
        pxRequests->SetWaitingForShutOfServer(p_bValue);
    }
}

void ZslNative_CGameWrap_JoinToGameServerGS(const YStr& p_ksrAddress)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("JoinToGameServerGS")) {
        // Takes the address alone, where JoinToServer passes a separate port.
        pxRequests->JoinToGameServerGS(p_ksrAddress);
    }
}

void ZslNative_CGameWrap_JoinToServer(const YStr& p_ksrAddress, int32_t p_iPort)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("JoinToServer")) {
        pxRequests->JoinToServer(p_ksrAddress, p_iPort);
    }
}

void ZslNative_CGameWrap_SendMapPing(const Vec3& p_kvPos)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("SendMapPing")) {
        pxRequests->SendMapPing(p_kvPos);
    }
}

void ZslNative_CGameWrap_SetServerFilter(const YStr& p_ksrFilter)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("SetServerFilter")) {
        pxRequests->SetServerFilter(p_ksrFilter);
    }
}

void ZslNative_CGameWrap_SetServerSortKey(const YStr& p_ksrKey, int32_t p_iKeyType)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("SetServerSortKey")) {
        pxRequests->SetServerSortKey(p_ksrKey, p_iKeyType);
    }
}

bool ZslNative_CGameWrap_SetServerValueGS(const YStr& p_ksrName, const YStr& p_ksrValue, bool p_bForceUpdate)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("SetServerValueGS")) {
        pxRequests->SetServerValueGS(p_ksrName, p_ksrValue, p_bForceUpdate);
    }
    // True on both paths: nothing comes back from the forwarded call, so a script cannot learn
    // from this result whether an application received the value.
    return true;
}

void ZslNative_CGameWrap_ShutHostServer()
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("ShutHostServer")) {
        pxRequests->ShutHostServer();
    }
}

void ZslNative_CGameWrap_ShutProxyServer()
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("ShutProxyServer")) {
        pxRequests->ShutProxyServer();
    }
}

void ZslNative_CGameWrap_StartNetworkServer(int32_t p_iPort)
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("StartNetworkServer")) {
        pxRequests->StartNetworkServer(p_iPort);
    }
}

void ZslNative_CGameWrap_StartProxyServer()
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("StartProxyServer")) {
        pxRequests->StartProxyServer();
    }
}

void ZslNative_CGameWrap_StartServerBrowsingGS()
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("StartServerBrowsingGS")) {
        pxRequests->StartServerBrowsingGS();
    }
}

void ZslNative_CGameWrap_StopFindServers() {}

void ZslNative_CGameWrap_StopServerBrowsingGS()
{
    if (cln::CGameRequests* pxRequests = BndGameRequests("StopServerBrowsingGS")) {
        pxRequests->StopServerBrowsingGS();
    }
}

bool ZslNative_CGameWrap_WaitForServerShut()
{
    cln::CGameRequests* pxRequests = BndGameRequests("WaitForServerShut");
    // The || turns the fallback round compared with the other queries. With no application there
    // is no server to wait for, so the answer is true at once and a script that polls until the
    // shutdown is done can go on. Answering false here would keep such a loop waiting.
    return pxRequests == nullptr || pxRequests->WaitForServerShut();
}
