#pragma once
// The time manager's neighbours as the application has them: the current
// mode for the timer callbacks and the game-server link for time requests.
#include "clnObjects/clnTimeMgr.h"

class CClientApp;

namespace cln {

class CTimeAppHost : public ITimeHost
{
public:
    explicit CTimeAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    bool HasMode() override;
    void CallTimer(const CProcRef& p_krProc, int32_t p_iHandle) override;
    bool SendToServer(const CEvtPointer& p_krMsg) override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
