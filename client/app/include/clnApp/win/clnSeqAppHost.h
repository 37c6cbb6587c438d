#pragma once
// The sequencer's neighbours as the application has them: the current mode,
// the process's time manager and synchroniser. The region manager, the
// weather effect and the sequencer's screen filters are not built yet.
#include "clnSeq/clnSeqHost.h"

class CClientApp;

namespace cln {

class CSeqAppHost : public ISeqHost
{
public:
    explicit CSeqAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    ISeqMode* GetMode() override;
    ZEM::CTimeMgrBase* GetTimeMgr() override;
    Vesk::CGameTimeSync* GetTimeSync() override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
