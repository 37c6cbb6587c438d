// The natives of the client timer manager and its timers: timers run on game
// time and call their procedure when due.
#include "bndClient.zslbind.h"
#include "bndScriptTime.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace {

// While this is null, Get falls back to the platform's own answer. The pointer is borrowed:
// nothing here deletes it.
CTimeMgr* g_pxBndTimeMgr = nullptr;

}  // namespace

namespace bnd {

// The new manager simply replaces the old one, which isn't freed. Passing null restores the
// fallback, so do that before the manager is destroyed.
void SetScriptTimeMgr(CTimeMgr* p_pxMgr)
{
    g_pxBndTimeMgr = p_pxMgr;
}

}  // namespace bnd

CTimeMgr* ZslNative_CTimeMgr_Get()
{
    // A manager that was set wins on every platform.
    if (g_pxBndTimeMgr != nullptr) {
        return g_pxBndTimeMgr;
    }
#if defined(_WIN32)
    return &CTimeMgr::Get();
#else
    // Outside Windows there is no fallback, so the script gets null along with this warning.
    ZEM::LogPrint("Zem.Client.TimeMgrCln", kiLogWarn, "CTimeMgr.Get: no timer manager");
    return nullptr;
#endif
}

CTimerObj* ZslNative_CTimeMgr_CreateTimer(CTimeMgr* p_pxSelf, float p_fInterval, bool p_bRepeat)
{
    return p_pxSelf->CreateTimer(p_fInterval, p_bRepeat);
}

CTimerObj* ZslNative_CTimeMgr_CreateTimer_2(CTimeMgr* p_pxSelf, float p_fInterval, bool p_bRepeat, float p_fStart)
{
    return p_pxSelf->CreateTimer(p_fInterval, p_bRepeat, p_fStart);
}

CTimerObj* ZslNative_CTimeMgr_CreateTimer_3(CTimeMgr* p_pxSelf, const Vesk::CGameTimeSpan& p_krxInterval,
                                            bool p_bRepeat)
{
    // The span is rebuilt as a game time from its seconds: a span of 90 seconds becomes
    // CGameTime(90).
    return p_pxSelf->CreateTimer(Vesk::CGameTime(p_krxInterval.GetSeconds()), p_bRepeat);
}

CTimerObj* ZslNative_CTimeMgr_CreateTimer_4(CTimeMgr* p_pxSelf, const Vesk::CGameTimeSpan& p_krxInterval,
                                            bool p_bRepeat, const Vesk::CGameTimeSpan& p_krxStart)
{
    return p_pxSelf->CreateTimer(Vesk::CGameTime(p_krxInterval.GetSeconds()), p_bRepeat,
                                 Vesk::CGameTime(p_krxStart.GetSeconds()));
}

// Takes the number that GetHndl returns; the second form takes the timer object itself.
void ZslNative_CTimeMgr_DeleteTimer(CTimeMgr* p_pxSelf, int32_t p_iTimerHandle)
{
    p_pxSelf->DeleteTimer(p_iTimerHandle);
}

void ZslNative_CTimeMgr_DeleteTimer_2(CTimeMgr* p_pxSelf, CTimerObj* p_pxTimerObj)
{
    p_pxSelf->DeleteTimer(p_pxTimerObj);
}

int32_t ZslNative_CTimerObj_GetHndl(CTimerObj* p_pxSelf)
{
    return p_pxSelf->GetHndl();
}
