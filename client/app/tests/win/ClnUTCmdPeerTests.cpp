// The command sender over loopback: the test peer creates it, registers a
// screen region and asks for its clicks; a click inside the region comes
// back to the peer as "SUnTT" 12.
#include "../ClnConTestSupport.h"
#include "ClnPeerRigSupport.h"
#include "ClnObjClientModeSupport.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnMsgRouter.h"
#include "clnApp/clnUTCmdSender.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlFreePort.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdWorld.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs one region click through a real connection manager, router and command sender while a
// scripted peer process plays both ends of the link. The host keeps the region definitions and the
// mode, builds the sender on the router's request and hands outgoing messages to the manager. The
// test starts the peer, connects, pumps until the peer's messages have set up the region, then
// feeds in two mouse messages. The peer's log finally shows whether its script ran through.
class UTPeerHost : public clntest::RoutedPeerHost, public cln::IUTCmdHost
{
public:
    UTPeerHost()
    {
        // The node name must match the name the peer registers below, since the definition is
        // found by that name.
        CPropDB::CNode* pxGate = m_xDefs.GetRoot()->FindPath("Gate", true);
        pxGate->SetValueI("right", 100);
        pxGate->SetValueI("bottom", 100);
    }

    CClient* GetMode() const override { return &m_xRouteMode; }
    std::unique_ptr<CUTCmdSender> CreateUTCmdSender() override { return std::make_unique<CUTCmdSender>(*this); }

    bool SendToServer(const CEvtPointer& p_krMsg) override { return m_pxMgr->SendToServer(p_krMsg); }
    double GetGameTime() override { return 0.0; }
    CPropDB::CNode* GetScreenRegionDefs() override { return m_xDefs.GetRoot(); }
    int32_t GetServerHandle(CClntHndl) override { return -1; }

    // Mutable because the const GetMode hands out a non-const pointer to it.
    mutable objtest::ObjClientMode m_xRouteMode;
    CPropDB m_xDefs;
};

TEST(UTCmdPeer, AClickInsideTheServersRegionIsReportedBack)
{
    tltest::CTempDir xTemp("tlutpeer");
    fs::create_directories(xTemp / "client");
    // The client is given only the local port; the server's address reaches it inside the launch
    // message.
    const int32_t iLocalPort = tltest::FreeLoopbackPort();
    const int32_t iServerPort = tltest::FreeLoopbackPort();
    const std::string sServer = "127.0.0.1:" + std::to_string(iServerPort);
    CEvtPointer xLaunch;
    ZEM::BuildLLaunch1(xLaunch, YStr(sServer.c_str()));
    CEvtPointer xBits;
    ASSERT_TRUE(ZEM::BuildSUnTT10(xBits, YStr("Gate"), CUTCmdSender::kiLeftDown));
    // The name goes with its length in front: 4, then the four letters.
    const uint8_t viRegister[] = {4, 'G', 'a', 't', 'e', 0};

    // The steps run in order: the peer sends its region messages after SConnect 0 arrives, then
    // waits at SUnTT 12 until the click below produces it.
    const std::string sCommand = clntest::WritePeerScript(
        xTemp.Path(), {
                          "listen local " + std::to_string(iLocalPort),
                          "listen server " + std::to_string(iServerPort),
                          "accept local",
                          "send local LLaunch 1 " + clntest::PeerPayloadHex(xLaunch),
                          "answer-hello 7",
                          "wait server SConnect 0",
                          "send server SUnTT 0",
                          "send server SUnTT 8 " + clntest::PeerHex(viRegister, sizeof(viRegister)),
                          "send server SUnTT 10 " + clntest::PeerPayloadHex(xBits),
                          "wait server SUnTT 12",
                          "wait local LConnect 2",
                      });
    HANDLE hPeer = nullptr;
    ASSERT_TRUE(clntest::StartPeerProcess(sCommand, hPeer));

    UTPeerHost xHost;
    CClientConEnv xEnv;
    ASSERT_TRUE(clntest::MakePeerConEnv(xTemp / "client", xEnv));
    auto pxMgr = std::make_unique<CClientConMgr>(xEnv);
    // Set before Connect, because SendToServer goes through this plain pointer. The manager is
    // declared after the host and so is destroyed first, while the host it was given still exists.
    xHost.m_pxMgr = pxMgr.get();
    ASSERT_TRUE(pxMgr->Connect(&xHost, -1, YStr(("127.0.0.1:" + std::to_string(iLocalPort)).c_str())));

    // The region and its event mask come in separate messages, so waiting for the region alone
    // could let the click run before left-button events are asked for.
    ASSERT_TRUE(clntest::PumpPeerUntil(*pxMgr, [&] {
        const CUTCmdSender* pkSender = xHost.m_xRouter.GetUTCmdSender();
        return pkSender != nullptr && pkSender->GetRegions().NumEntries() == 1 &&
               pkSender->GetRegions()[0].m_iEventMask != 0;
    }));
    CUTCmdSender& rxSender = *xHost.m_xRouter.GetUTCmdSender();
    // MAKELPARAM packs x in the low word and y in the high word, so the clicks are at (150, 0) and
    // (20, 0).
    EXPECT_TRUE(rxSender.FilterMouseInput(WM_LBUTTONDOWN, MAKELPARAM(150, 0)));
    EXPECT_FALSE(rxSender.FilterMouseInput(WM_LBUTTONDOWN, MAKELPARAM(20, 0)));

    const std::string sPeerLog = clntest::ShutAndReadPeerLog(*pxMgr, hPeer, xTemp.Path());
    CloseHandle(hPeer);
    // The return values above only show what the filter decided; the log shows that the peer got
    // past its wait for SUnTT 12.
    EXPECT_NE(sPeerLog.find("done"), std::string::npos) << sPeerLog;
}

}  // namespace
