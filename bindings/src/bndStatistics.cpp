// The natives of "CStatisticMgrClient": the statistics the application
// holds, each method its manager's operation of that name.
#include "bndClient.zslbind.h"
#include "clnApp/clnClientWrap.h"

// Gives scripts the client's statistics manager. GetStatisticMgr looks it up through the client
// wrap host, and the other natives receive it as p_pxSelf and forward one call each. Arguments go
// on in the order they came and results come back as the manager gave them, except the player
// colour, which is built into a YColor. The natives keep no state and test neither p_pxSelf nor
// any player, type, value or time, so p_pxSelf must be non-null and range handling rests with the
// manager.
CStatisticMgrClient* ZslNative_CClientWrap_GetStatisticMgr()
{
    // The host is looked up again at each call, so a host that is set or removed later takes
    // effect at once.
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // Null comes back both when there is no host and when the host has no manager, so a script
    // needs just one test before using the result.
    return pxHost != nullptr ? pxHost->GetStatisticMgr() : nullptr;
}

void ZslNative_CStatisticMgrClient_MiVoReloadScripts(CStatisticMgrClient* p_pxSelf)
{
    p_pxSelf->MiVoReloadScripts();
}

// All three numbers are int32_t, so swapping player, type and time would still compile; keep the
// order equal to the manager's.
int32_t ZslNative_CStatisticMgrClient_GetDeltaAt(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType,
                                                 int32_t p_iTime)
{
    return p_pxSelf->GetDeltaAt(p_iPlayer, p_iType, p_iTime);
}

// The last argument is a value here, where GetDeltaAt takes a time in the same place. Both are
// int32_t, so the compiler can't catch a mix-up.
int32_t ZslNative_CStatisticMgrClient_GetFirstTimeDelta(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer,
                                                        int32_t p_iType, int32_t p_iValue)
{
    return p_pxSelf->GetFirstTimeDelta(p_iPlayer, p_iType, p_iValue);
}

int32_t ZslNative_CStatisticMgrClient_GetFirstTimeSampleValue(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer,
                                                              int32_t p_iType, int32_t p_iValue)
{
    return p_pxSelf->GetFirstTimeSampleValue(p_iPlayer, p_iType, p_iValue);
}

int32_t ZslNative_CStatisticMgrClient_GetFirstTimeStamp(CStatisticMgrClient* p_pxSelf)
{
    return p_pxSelf->GetFirstTimeStamp();
}

// The plain, Neg and Pos forms are three separate manager calls; this layer never derives one from
// another.
int32_t ZslNative_CStatisticMgrClient_GetFirstTimeSum(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType,
                                                      int32_t p_iValue)
{
    return p_pxSelf->GetFirstTimeSum(p_iPlayer, p_iType, p_iValue);
}

int32_t ZslNative_CStatisticMgrClient_GetFirstTimeSumNeg(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer,
                                                         int32_t p_iType, int32_t p_iValue)
{
    return p_pxSelf->GetFirstTimeSumNeg(p_iPlayer, p_iType, p_iValue);
}

int32_t ZslNative_CStatisticMgrClient_GetFirstTimeSumPos(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer,
                                                         int32_t p_iType, int32_t p_iValue)
{
    return p_pxSelf->GetFirstTimeSumPos(p_iPlayer, p_iType, p_iValue);
}

int32_t ZslNative_CStatisticMgrClient_GetLastTimeStamp(CStatisticMgrClient* p_pxSelf)
{
    return p_pxSelf->GetLastTimeStamp();
}

// The maximum and minimum natives take just player and type, with no time or value to narrow the
// query.
int32_t ZslNative_CStatisticMgrClient_GetMax(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetMax(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetMaxNeg(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetMaxNeg(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetMaxPos(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetMaxPos(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetMaxSum(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetMaxSum(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetMaxSumNeg(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetMaxSumNeg(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetMaxSumPos(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetMaxSumPos(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetMin(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetMin(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetMinNeg(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetMinNeg(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetMinPos(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetMinPos(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetNumPlayers(CStatisticMgrClient* p_pxSelf)
{
    return p_pxSelf->GetNumPlayers();
}

YColor ZslNative_CStatisticMgrClient_GetPlayerColor(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayerID)
{
    // The manager's result is turned into a YColor explicitly, so the script receives a colour
    // value; GetPlayerColorIndex passes on a plain number instead.
    return YColor(p_pxSelf->GetPlayerColor(p_iPlayerID));
}

int32_t ZslNative_CStatisticMgrClient_GetPlayerColorIndex(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayerID)
{
    return p_pxSelf->GetPlayerColorIndex(p_iPlayerID);
}

// The name is returned by value, so the script side gets a string object of its own.
YStr ZslNative_CStatisticMgrClient_GetPlayerName(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayerID)
{
    return p_pxSelf->GetPlayerName(p_iPlayerID);
}

int32_t ZslNative_CStatisticMgrClient_GetSum(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetSum(p_iPlayer, p_iType);
}

// The At forms add a time as third argument to the matching sum query; without it, GetSum asks by
// player and type alone.
int32_t ZslNative_CStatisticMgrClient_GetSumAt(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType,
                                               int32_t p_iTime)
{
    return p_pxSelf->GetSumAt(p_iPlayer, p_iType, p_iTime);
}

int32_t ZslNative_CStatisticMgrClient_GetSumNeg(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetSumNeg(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetSumNegAt(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType,
                                                  int32_t p_iTime)
{
    return p_pxSelf->GetSumNegAt(p_iPlayer, p_iType, p_iTime);
}

int32_t ZslNative_CStatisticMgrClient_GetSumPos(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType)
{
    return p_pxSelf->GetSumPos(p_iPlayer, p_iType);
}

int32_t ZslNative_CStatisticMgrClient_GetSumPosAt(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayer, int32_t p_iType,
                                                  int32_t p_iTime)
{
    return p_pxSelf->GetSumPosAt(p_iPlayer, p_iType, p_iTime);
}

bool ZslNative_CStatisticMgrClient_HasData(CStatisticMgrClient* p_pxSelf)
{
    return p_pxSelf->HasData();
}

bool ZslNative_CStatisticMgrClient_IsWinner(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayerID)
{
    return p_pxSelf->IsWinner(p_iPlayerID);
}

// The other player natives don't make this test before forwarding, so a script unsure of an ID has
// to ask here itself.
bool ZslNative_CStatisticMgrClient_PlayerExists(CStatisticMgrClient* p_pxSelf, int32_t p_iPlayerID)
{
    return p_pxSelf->PlayerExists(p_iPlayerID);
}

// None of the query natives calls this on its own; through this binding it runs when a script asks
// for it.
void ZslNative_CStatisticMgrClient_PrepareData(CStatisticMgrClient* p_pxSelf)
{
    p_pxSelf->PrepareData();
}

// Nothing is returned, so the script learns nothing from this call about the outcome; HasData is a
// separate question.
void ZslNative_CStatisticMgrClient_RequestStatistics(CStatisticMgrClient* p_pxSelf)
{
    p_pxSelf->RequestStatistics();
}
