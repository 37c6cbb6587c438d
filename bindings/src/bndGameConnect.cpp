// CGameWrap's connection state over the application's connection manager:
// the handshake flags, the error text, the ready and start flags and the
// login's password and versions. Without a manager each native logs and
// answers false or the empty text. The password is handed on, never logged.
#include "bndGameModeNatives.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnGameRequests.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace {

// Fetches the manager anew on each call, so one that appears or goes away between two calls is
// noticed. Callers must test the result; the warning is already logged, with the native's name in
// front, as in "IsConnectFailure: no connection manager".
CClientConMgr* BndConMgr(const char* p_pkName)
{
    CClientConMgr* pxConMgr = CClient::GetConMgr();
    if (pxConMgr == nullptr) {
        ZEM::LogPrint(cln::kpkGameWrapChannel, kiLogWarn, "%s: no connection manager", p_pkName);
    }
    return pxConMgr;
}

}  // namespace

void ZslNative_CGameWrap_ClientReadyForGame(bool p_bReady)
{
    if (CClientConMgr* pxConMgr = BndConMgr("ClientReadyForGame")) {
        // The flag is sent as 1 or 0, so false is also a message to the manager and not a skipped
        // call.
        pxConMgr->SendClientReadyForGame(p_bReady ? 1 : 0);
    }
}

YStr ZslNative_CGameWrap_ConnectionErrorReason()
{
    const CClientConMgr* pkConMgr = BndConMgr("ConnectionErrorReason");
    // An empty text can mean that no reason is set or that there is no manager; only the log tells
    // them apart.
    return pkConMgr != nullptr ? pkConMgr->GetConnectionErrorReason() : YStr();
}

void ZslNative_CGameWrap_SetConnectionErrorReason(const YStr& p_ksrReason)
{
    if (CClientConMgr* pxConMgr = BndConMgr("SetConnectionErrorReason")) {
        pxConMgr->SetConnectionErrorReason(p_ksrReason);
    }
}

bool ZslNative_CGameWrap_GameSpyInitFailed()
{
    const CClientConMgr* pkConMgr = BndConMgr("GameSpyInitFailed");
    return pkConMgr != nullptr && pkConMgr->IsGameSpyInitFailed();
}

bool ZslNative_CGameWrap_IsConnectFailure()
{
    const CClientConMgr* pkConMgr = BndConMgr("IsConnectFailure");
    // Without a manager this and IsConnectSuccessful are both false, so a script must not read "no
    // failure" as a successful connection.
    return pkConMgr != nullptr && pkConMgr->IsConnectFailure();
}

bool ZslNative_CGameWrap_IsConnectSuccessful()
{
    const CClientConMgr* pkConMgr = BndConMgr("IsConnectSuccessful");
    return pkConMgr != nullptr && pkConMgr->IsConnectSuccessful();
}

bool ZslNative_CGameWrap_LetTheGamesBegin()
{
    const CClientConMgr* pkConMgr = BndConMgr("LetTheGamesBegin");
    return pkConMgr != nullptr && pkConMgr->GetLetTheGamesBegin();
}

void ZslNative_CGameWrap_SetLetTheGamesBegin(bool p_bValue)
{
    if (CClientConMgr* pxConMgr = BndConMgr("SetLetTheGamesBegin")) {
        pxConMgr->SetLetTheGamesBegin(p_bValue);
    }
}

void ZslNative_CGameWrap_SetClientPassword(const YStr& p_ksrPassword)
{
    if (CClientConMgr* pxConMgr = BndConMgr("SetClientPassword")) {
        // If the manager is missing, the password is dropped and not kept for a later one, so
        // scripts must set it once the manager exists.
        pxConMgr->SetClientPassword(p_ksrPassword);
    }
}

void ZslNative_CGameWrap_SetClientCompatibleVersions(const YStr& p_ksrVersions)
{
    if (CClientConMgr* pxConMgr = BndConMgr("SetClientCompatibleVersions")) {
        // The text is passed on whole; its format is not checked here.
        pxConMgr->SetClientCompatibleVersions(p_ksrVersions);
    }
}
