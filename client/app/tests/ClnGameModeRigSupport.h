#pragma once
// A game mode linked through the connection manager to a fake local-data
// peer and a fake game server, for the tests that watch what the mode sends.
#include "ClnConTestSupport.h"
#include "clnApp/clnGameInst.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace clntest {

class GameModeRig : public testing::Test
{
protected:
    explicit GameModeRig(const char* p_pkDirPrefix) : m_xDir(p_pkDirPrefix) {}

    // Links the manager to both peers and makes the mode with the player's id.
    void OpenModeLinks(const char* p_pkLocal, const char* p_pkServer, int32_t p_iPlayerId)
    {
        m_xNet.Listen(p_pkLocal);
        m_pxServer = &m_xNet.Listen(p_pkServer);
        m_pxMgr = std::make_unique<CClientConMgr>(m_xNet.MakeEnv());
        ASSERT_TRUE(m_pxMgr->Connect(&m_xHost, -1, YStr(p_pkLocal)));
        ASSERT_TRUE(m_pxMgr->OpenServerLink(YStr(p_pkServer)));
        m_pxMode = std::make_unique<CGameInst>(Root(), m_pxMgr.get());
        m_pxMode->GetPlayer().SetID(p_iPlayerId);
    }

    YStr Root() const { return YStr(m_xDir.Path().generic_string().c_str()); }
    std::vector<Record> Received()
    {
        m_pxMgr->Pump();
        return m_pxServer->Receive();
    }
    // The commands of "SGameCmd" that arrived, in order.
    std::vector<int32_t> GameCmds()
    {
        std::vector<int32_t> viCmds;
        for (const Record& krxRecord : Received()) {
            if (krxRecord.m_sTag == "SGameCmd") {
                viCmds.push_back(krxRecord.m_iCommand);
            }
        }
        return viCmds;
    }

    tltest::CTempDir m_xDir;
    LogCapture m_xLog;
    FakeNet m_xNet;
    FakeHost m_xHost;
    FakePeer* m_pxServer = nullptr;
    std::unique_ptr<CClientConMgr> m_pxMgr;
    std::unique_ptr<CGameInst> m_pxMode;
};

}  // namespace clntest
