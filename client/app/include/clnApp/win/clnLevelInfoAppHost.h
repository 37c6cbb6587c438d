#pragma once
// The level information's neighbours as the application has them: the
// scene pass's player colour table. Its tick callback needs the level
// information's script class, which is not registered yet.
#include "clnApp/clnLevelInfoClient.h"

class CClientApp;

namespace cln {

class CLevelInfoAppHost : public ILevelInfoHost
{
public:
    explicit CLevelInfoAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    uint32_t GetPlayerColor(int32_t p_iColorId) override;
    // Not called: one "absent" line.
    void RunOnTick(const CProcRef& p_krOnTick, CLevelInfoClient& p_rxInfo) override;

private:
    CClientApp& m_rxApp;
    bool m_bTickLogged = false;
};

}  // namespace cln
