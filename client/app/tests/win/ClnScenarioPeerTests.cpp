// The test peer playing a small scenario to the client's side over
// loopback: it names itself as the game server, takes the login and the
// game mode's announcement, sends the level with its camera, the local
// player and the game start, then quits the client. The camera arrives
// through the router, the game command handler and the game mode's level
// information.
#include "../ClnConTestSupport.h"
#include "ClnPeerRigSupport.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnGameCmdHandler.h"
#include "clnApp/clnGameInst.h"
#include "clnApp/clnMsgRouter.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlFreePort.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The application's side as the router and the game command handler see
// it, with a game mode that sends through the manager.
class ScenarioPeerHost : public clntest::RoutedPeerHost, public cln::IGameCmdHost
{
public:
    void Bind(const fs::path& p_krRoot, CClientConMgr& p_rxMgr)
    {
        m_pxMgr = &p_rxMgr;
        m_pxMode = std::make_unique<CGameInst>(YStr(p_krRoot.string().c_str()), &p_rxMgr);
    }

    // FakeHost: the mode hears the server start as in the application.
    void OnServerStarted(bool p_bRemote) override
    {
        FakeHost::OnServerStarted(p_bRemote);
        m_pxMode->OnServerStarted(p_bRemote);
    }
    IEvtInterface* GetEvtInterface() override { return FakeHost::GetEvtInterface(); }

    CClient* GetMode() const override { return m_pxMode.get(); }
    bool HandleGameCmd(const CEvtPointer& p_krMsg) override { return m_xHandler.HandleGameCmd(p_krMsg); }
    // IGameCmdHost
    bool SendToServer(const CEvtPointer& p_krMsg) override { return m_pxMgr->SendToServer(p_krMsg); }
    float GetRenderingSetting(const char*, float p_fDefault) override { return p_fDefault; }
    void SetTargetFrameRate(float) override {}
    void OnGameStarted() override { ++m_iGameStarts; }
    void SetLevelCamera(const Vec3& p_krvEye, const Vec3& p_krvLookAt) override
    {
        m_vsCameras.push_back(std::string(p_krvEye.ToYStr().c_str()) + " " + p_krvLookAt.ToYStr().c_str());
    }
    void TouchAllMaterials() override {}
    void SetServerTable(std::vector<YStr>) override {}

    std::unique_ptr<CGameInst> m_pxMode;
    cln::CGameCmdHandler m_xHandler{*this};
    int32_t m_iGameStarts = 0;
    std::vector<std::string> m_vsCameras;
};

TEST(ScenarioPeer, PlaysTheLevelToAJoinedClientAndQuitsIt)
{
    tltest::CTempDir xTemp("tlscenariopeer");
    fs::create_directories(xTemp / "client");
    fs::create_directories(xTemp / "data");
    ASSERT_TRUE(xTemp.Write("tiny.scenario", "phase map\n"
                                             "process-begin 0\n"
                                             "level-info eye=10,-20,30 look-at=40,50,6 slots=human:Ada\n"
                                             "local-player 0\n"
                                             "process-end 0\n"
                                             "game-start\n"
                                             "wait 300\n"
                                             "phase quit\n"
                                             "quit\n"));
    const int32_t iLocalPort = tltest::FreeLoopbackPort();
    const int32_t iServerPort = tltest::FreeLoopbackPort();
    const std::string sCommand = clntest::WritePeerScript(
        xTemp.Path(), {
                          "listen local " + std::to_string(iLocalPort),
                          "listen server " + std::to_string(iServerPort),
                          "play " + (xTemp / "tiny.scenario").string() + " " + (xTemp / "data").string() + " " +
                              (xTemp / "client").string() + " " + (xTemp / "shots").string(),
                          "exit",
                      });
    HANDLE hPeer = nullptr;
    ASSERT_TRUE(clntest::StartPeerProcess(sCommand, hPeer));

    ScenarioPeerHost xHost;
    CClientConEnv xEnv;
    ASSERT_TRUE(clntest::MakePeerConEnv(xTemp / "client", xEnv));
    auto pxMgr = std::make_unique<CClientConMgr>(xEnv);
    xHost.Bind(xTemp.Path(), *pxMgr);
    ASSERT_TRUE(pxMgr->Connect(&xHost, -1, YStr(("127.0.0.1:" + std::to_string(iLocalPort)).c_str())));
    // What the application says after its first frame.
    CEvtPointer xRunning;
    ASSERT_TRUE(
        ZEM::BuildCmdNoArgs(xRunning, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::LLaunch), ZEM::kiLLaunchClientRunning));
    pxMgr->SendToLocalData(xRunning);

    // The quit comes on the local link, the level on the server link: the
    // two may arrive in either order.
    ASSERT_TRUE(clntest::PumpPeerUntil(*pxMgr, [&] { return xHost.m_iQuits > 0 && xHost.m_iGameStarts > 0; }));
    EXPECT_EQ(xHost.m_vsCameras, std::vector<std::string>{"[10 -20 30] [40 50 6]"});
    EXPECT_EQ(xHost.m_pxMode->GetLocalPlayerSlot(), 0);
    EXPECT_STREQ(xHost.m_pxMode->GetLevelInfo().GetPlayerSlot(0)->GetName().c_str(), "Ada");
    EXPECT_EQ(xHost.m_iGameStarts, 1);

    CEvtPointer xExit;
    ASSERT_TRUE(ZEM::BuildCmdNoArgs(xExit, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::LLaunch), ZEM::kiLLaunchClientExit));
    pxMgr->SendToLocalData(xExit);
    const std::string sText = clntest::ShutAndReadPeerLog(*pxMgr, hPeer, xTemp.Path());
    CloseHandle(hPeer);
    EXPECT_NE(sText.find("recv server SConnect 4 "), std::string::npos) << sText;
    EXPECT_NE(sText.find("sent game-start"), std::string::npos) << sText;
    EXPECT_EQ(sText.find("error"), std::string::npos) << sText;
    EXPECT_NE(sText.find("done"), std::string::npos) << sText;
}

}  // namespace
