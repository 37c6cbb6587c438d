#include "clnTimeMgr.h"

#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"

CTimeMgr& CTimeMgr::Get()
{
    // Never destroyed: effects and scripts may ask for it during shutdown.
    static cln::ITimeHost* ps_pxNoHost = new cln::ITimeHost;
    static CTimeMgr* ps_pxMgr = [] {
        Vesk::CGameTimeSync& rxSync = Vesk::CGameTimeSync::Get();
        rxSync.SetEnabled(true);
        return new CTimeMgr(Vesk::CGameClock::Get(), rxSync, *ps_pxNoHost);
    }();
    return *ps_pxMgr;
}
