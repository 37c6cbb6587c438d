#pragma once
// The connection side of the game-server requests' host: lines to the local
// data server and commands to the game server through the connection
// manager. The platform adds the address, the server's mutex and the sleep.
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnConHost.h"
#include "clnApp/clnGameRequests.h"

class CGameRequestLink : public cln::IGameRequestHost
{
public:
    CGameRequestLink(CClientConMgr& p_rxConMgr, IClientConHost& p_rxConHost)
        : m_rxConMgr(p_rxConMgr), m_rxConHost(p_rxConHost)
    {
    }

    void SendLaunchRequest(const YStr& p_krLine) override;
    void SendShutProxy() override;
    void LeaveServer() override { m_rxConMgr.LeaveServer(); }
    void ClearConnectFlags() override;
    void OnProcessBegin(int32_t p_iProcess) override;
    void SendToServer(const CEvtPointer& p_krMsg) override { m_rxConMgr.SendToServer(p_krMsg); }
    void ResendLogin() override { m_rxConMgr.ResendLogin(); }
    void SetGameSpyValue(const YStr& p_krName, const YStr& p_krValue, bool p_bForceUpdate) override;
    void SetServerList(const std::vector<YStr>& p_kvsAddresses) override;

private:
    CClientConMgr& m_rxConMgr;
    IClientConHost& m_rxConHost;
};
