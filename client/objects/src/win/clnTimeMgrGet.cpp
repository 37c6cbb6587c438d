#include "clnObjects/clnTimeMgr.h"

#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"

namespace {

cln::ITimeHost& TimeMgrGetNoHost()
{
    // Never destroyed, like the manager that may point at it.
    static cln::ITimeHost* ps_pxNoHost = new cln::ITimeHost;
    return *ps_pxNoHost;
}

}  // namespace

CTimeMgr& CTimeMgr::Get()
{
    // Never destroyed: effects and scripts may ask for it during shutdown.
    static CTimeMgr* ps_pxMgr = [] {
        Vesk::CGameTimeSync& rxSync = Vesk::CGameTimeSync::Get();
        rxSync.SetEnabled(true);
        return new CTimeMgr(Vesk::CGameClock::Get(), rxSync, TimeMgrGetNoHost());
    }();
    return *ps_pxMgr;
}

void CTimeMgr::ClearHost()
{
    m_pxHost = &TimeMgrGetNoHost();
}
