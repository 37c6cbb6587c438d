#pragma once
// The diplomacy manager's neighbours as the application has them: the
// current mode's local player and scripts, and the game-server link.
#include "clnWorld/clnDiplomacyClnMgr.h"

class CClientApp;

namespace cln {

class CDiplomacyAppHost : public IDiplomacyHost
{
public:
    explicit CDiplomacyAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    // -1 without a mode.
    int32_t GetLocalPlayer() override;
    bool SendToServer(const CEvtPointer& p_krMsg) override;
    // In the current mode's scripts, with no arguments; nothing without a
    // mode or an unset callback.
    void OnDiplomacyUpdated(const CProcRef& p_krOnUpdate) override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
