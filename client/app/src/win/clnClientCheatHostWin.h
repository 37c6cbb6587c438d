#pragma once
// The cheat menu's host in the running program: the frame tick's key
// sensors, "cheats.txt" beside the program and the connection manager. The
// console shell, the terrain's pick point and the selection are absent.
#include "clnApp/clnCheatMenu.h"
#include "clnApp/clnKeyEdges.h"

class CClientConMgr;
class CClient;

class CClientCheatHostWin : public cln::ICheatHost
{
public:
    CClientCheatHostWin(cln::CKeyEdges& p_rxKeys, CClientConMgr& p_rxConMgr, CClient* p_pxMode)
        : m_rxKeys(p_rxKeys), m_rxConMgr(p_rxConMgr), m_pxMode(p_pxMode)
    {
    }

    bool KeyWentDown(int32_t p_iVirtualKey) override { return m_rxKeys.WentDown(p_iVirtualKey); }
    bool ReadCheatFile(std::string& po_rsText) override;
    void ExecConsole(const char* p_pkStatement) override;
    Vec3 GetPickPoint() const override { return Vec3(); }
    int32_t GetLocalPlayerID() const override;
    int32_t GetPlayerNumber() const override;
    YStr GetPlayerName() const override;
    std::vector<YStr> GetSelectedNames() const override { return {}; }
    void SendNotice(const YStr& p_krText) override;
    void SendCheatCommand(const YStr& p_krCommand) override;

private:
    cln::CKeyEdges& m_rxKeys;
    CClientConMgr& m_rxConMgr;
    CClient* m_pxMode;
};
