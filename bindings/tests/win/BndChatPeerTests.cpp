// A script's chat request over loopback: CEvt_ChatMsg goes through the real
// connection manager to the test peer, stamped with the client id the peer
// gave, and the peer reads the recipient mask and the short text.
#include "BndScriptRig.h"
#include "bindings/bndClientEvents.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnConHost.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlFreePort.h"
#include "win/ClnPeerRigSupport.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Opens the game-server link the local data server names, as the
// application's router does.
class CBndPeerHost : public IClientConHost
{
public:
    bool RouteMessage(CConnection&, const CEvtPointer& p_krMsg) override
    {
        YStr sAddress;
        if (p_krMsg->HasTag(CEvtClass("LLaunch")) && ZEM::GetCmdNumber(*p_krMsg) == 1 &&
            ZEM::ReadLLaunch1(*p_krMsg, sAddress)) {
            m_pxMgr->OpenServerLink(sAddress);
        }
        return true;
    }
    void Quit() override {}

    CClientConMgr* m_pxMgr = nullptr;
};

// The events' link over the real manager; no objects resolve.
class CBndConMgrLink : public bnd::IEvtLink
{
public:
    explicit CBndConMgrLink(CClientConMgr& p_rxMgr) : m_rxMgr(p_rxMgr) {}
    bool SendToServer(const CEvtPointer& p_krMsg) override { return m_rxMgr.SendToServer(p_krMsg); }
    void LeaveServer() override { m_rxMgr.LeaveServer(); }
    bool ResolveGuid(const CClntHndl&, CGuid&) override { return false; }
    int32_t GetModeKind() override { return 1; }
    CPropDB* GetModeSettings() override { return nullptr; }
    void GetLevelCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) override
    {
        po_rvEye = Vec3(0.0F, 0.0F, 0.0F);
        po_rvLookAt = Vec3(0.0F, 0.0F, 0.0F);
    }
    void LockPlaceChecker() override {}

private:
    CClientConMgr& m_rxMgr;
};

// The peer's log line of the first received record with this prefix.
std::string PeerLine(const std::string& p_krLog, const std::string& p_krPrefix, size_t p_iFrom = 0)
{
    const size_t iStart = p_krLog.find(p_krPrefix, p_iFrom);
    if (iStart == std::string::npos) {
        return "";
    }
    return p_krLog.substr(iStart, p_krLog.find('\n', iStart) - iStart);
}

TEST(BndChatPeer, AScriptsChatMessageReachesTheGameServerWithMaskAndText)
{
    tltest::CTempDir xTemp("tlbndchat");
    fs::create_directories(xTemp / "client");
    const int32_t iLocalPort = tltest::FreeLoopbackPort();
    const int32_t iServerPort = tltest::FreeLoopbackPort();
    CEvtPointer xLaunch;
    ASSERT_TRUE(ZEM::BuildLLaunch1(xLaunch, YStr(("127.0.0.1:" + std::to_string(iServerPort)).c_str())));
    const std::string sCommand =
        clntest::WritePeerScript(xTemp.Path(), {
                                                   "listen local " + std::to_string(iLocalPort),
                                                   "listen server " + std::to_string(iServerPort),
                                                   "accept local",
                                                   "send local LLaunch 1 " + clntest::PeerPayloadHex(xLaunch),
                                                   "answer-hello 7",
                                                   "wait server SConnect 0",
                                                   "wait server SGameCmd 20",
                                                   "delay 300",
                                                   "wait local LConnect 2",
                                               });
    HANDLE hPeer = nullptr;
    ASSERT_TRUE(clntest::StartPeerProcess(sCommand, hPeer));

    CBndPeerHost xHost;
    CClientConEnv xEnv;
    ASSERT_TRUE(clntest::MakePeerConEnv(xTemp / "client", xEnv));
    auto pxMgr = std::make_unique<CClientConMgr>(xEnv);
    xHost.m_pxMgr = pxMgr.get();
    ASSERT_TRUE(pxMgr->Connect(&xHost, -1, YStr(("127.0.0.1:" + std::to_string(iLocalPort)).c_str())));
    ASSERT_TRUE(clntest::PumpPeerUntil(*pxMgr, [&] { return pxMgr->IsConnected(); }));

    CBndConMgrLink xLink(*pxMgr);
    bnd::SetEvtLink(&xLink);
    const SBndRun xRun = BndRunScript(BndMainSource("        CEvt_ChatMsg.Send(\"team\", 0110b);\n"
                                                    "        CEvt_ChatMsg.Send(\"all\");\n"));
    bnd::SetEvtLink(nullptr);
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // The messages leave on the next pumps.
    const ULONGLONG iUntil = GetTickCount64() + 300;
    while (GetTickCount64() < iUntil) {
        pxMgr->Pump();
        Sleep(2);
    }

    const std::string sPeerLog = clntest::ShutAndReadPeerLog(*pxMgr, hPeer, xTemp.Path());
    CloseHandle(hPeer);
    EXPECT_NE(sPeerLog.find("done"), std::string::npos) << sPeerLog;
    // Client id 7; the mask as four little-endian bytes, then the length
    // byte, the text and a zero.
    const std::string sTeam = PeerLine(sPeerLog, "recv server SGameCmd 20 7 ");
    EXPECT_NE(sTeam.find("06000000047465616d00"), std::string::npos) << sPeerLog;
    const std::string sAll = PeerLine(sPeerLog, "recv server SGameCmd 20 7 ", sPeerLog.find(sTeam) + 1);
    EXPECT_NE(sAll.find("ffffffff03616c6c00"), std::string::npos) << sPeerLog;
}

}  // namespace
