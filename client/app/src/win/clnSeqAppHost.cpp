#include "clnApp/win/clnSeqAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnTimeMgr.h"
#include "veskLogic/veskGameTimeSync.h"

namespace cln {

ISeqMode* CSeqAppHost::GetMode()
{
    return m_rxApp.GetMode();
}

ZEM::CTimeMgrBase* CSeqAppHost::GetTimeMgr()
{
    return &CTimeMgr::Get();
}

Vesk::CGameTimeSync* CSeqAppHost::GetTimeSync()
{
    return &Vesk::CGameTimeSync::Get();
}

}  // namespace cln
