#pragma once
// The game natives' host in the running program: the application's
// connection manager, mouse speeds, settings and mode requests.
#include "clnApp/win/clnGameWrapHostWin.h"

class CClientApp;

namespace cln {

class CGameWrapAppHost : public CGameWrapHostWin
{
public:
    explicit CGameWrapAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    int32_t GetClientID() const override;
    int32_t GetIngameMouseSpeed() const override;
    int32_t GetSystemMouseSpeed() const override;
    void SetIngameMouseSpeed(int32_t p_iSpeed) override;
    YConfig& GetConfig() override;
    CSubscriptionMgr* GetSubscriptionMgr() override;
    void Quit() override;
    void RequestLevelEditor() override;
    // The automatic sequence player's run.
    bool IsSequencePlaying() const override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
