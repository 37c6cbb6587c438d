#pragma once
// The rig the loopback tests share: the test peer started with a script, a
// connection manager on the real Windows transport, pumping until a
// condition holds and the peer's log read back.
#include "../ClnConTestSupport.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnMsgRouter.h"
#include "net/win/vornWinEnv.h"
#include "clnApp/win/clnClientConEnvWin.h"
#include "zem/zemCmdLayout.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace clntest {

// Bytes in the peer's script form: two hex digits each.
inline std::string PeerHex(const uint8_t* p_pkBytes, size_t p_iCount)
{
    std::string sText;
    char vcByte[3];
    for (size_t i = 0; i < p_iCount; ++i) {
        std::snprintf(vcByte, sizeof(vcByte), "%02x", p_pkBytes[i]);
        sText += vcByte;
    }
    return sText;
}

inline std::string PeerPayloadHex(const CEvtPointer& p_krMsg)
{
    return PeerHex(ZEM::GetCmdPayload(*p_krMsg), ZEM::GetCmdPayloadSize(*p_krMsg));
}

inline std::string ReadPeerFile(const std::filesystem::path& p_krPath)
{
    std::ifstream xIn(p_krPath);
    std::stringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

// Writes "peer.txt" in the folder, logging to "peer.log" beside it, and
// returns the command line that runs the peer on it.
inline std::string WritePeerScript(const std::filesystem::path& p_krDir, const std::vector<std::string>& p_krScript)
{
    std::ofstream xScript(p_krDir / "peer.txt");
    xScript << "log " << (p_krDir / "peer.log").string() << "\n";
    for (const std::string& krLine : p_krScript) {
        xScript << krLine << "\n";
    }
    return "\"" + (std::filesystem::path(TL_TESTPEER_DIR) / "tl_testpeer.exe").string() + "\" \"" +
           (p_krDir / "peer.txt").string() + "\"";
}

inline bool StartPeerProcess(std::string p_sCommand, HANDLE& po_rhProcess)
{
    STARTUPINFOA xStartup{};
    xStartup.cb = sizeof(xStartup);
    PROCESS_INFORMATION xProcess{};
    if (!CreateProcessA(nullptr, p_sCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &xStartup,
                        &xProcess)) {
        return false;
    }
    CloseHandle(xProcess.hThread);
    po_rhProcess = xProcess.hProcess;
    return true;
}

// The real clock, sleep and transport; the launcher is looked for beside
// the given client folder.
inline bool MakePeerConEnv(const std::filesystem::path& p_krClientDir, CClientConEnv& po_rxEnv)
{
    po_rxEnv.m_xNet.m_fnTickMs = [] { return static_cast<int64_t>(GetTickCount64()); };
    po_rxEnv.m_xNet.m_fnSleepMs = [](uint32_t p_iMs) { Sleep(p_iMs); };
    po_rxEnv.m_xNet.m_fnCreateTransport = &CreateWinTransport;
    po_rxEnv.m_sExeFolder = YStr(p_krClientDir.string().c_str());
    po_rxEnv.m_fnStartProcess = &StartLauncherProcess;
    po_rxEnv.m_iMaxConnectAttempts = 100;
    return po_rxEnv.m_xClientGuid.Generate();
}

inline bool PumpPeerUntil(CClientConMgr& p_rxMgr, const std::function<bool()>& p_krDone, int32_t p_iTimeoutMs = 10000)
{
    const ULONGLONG iEnd = GetTickCount64() + static_cast<ULONGLONG>(p_iTimeoutMs);
    while (!p_krDone() && GetTickCount64() < iEnd) {
        p_rxMgr.Pump();
        Sleep(2);
    }
    return p_krDone();
}

// Ends the client, waits for the peer to finish its script and reads its log.
inline std::string ShutAndReadPeerLog(CClientConMgr& p_rxMgr, HANDLE p_hPeer, const std::filesystem::path& p_krDir)
{
    p_rxMgr.Shut();
    EXPECT_EQ(WaitForSingleObject(p_hPeer, 10000), WAIT_OBJECT_0);
    return ReadPeerFile(p_krDir / "peer.log");
}

// The application's side as the router sees it: what the fake host hears
// also goes through a real router; the test gives the mode and receivers.
class RoutedPeerHost : public FakeHost, public cln::IMsgRouteHost
{
public:
    bool RouteMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override
    {
        FakeHost::RouteMessage(p_rxFrom, p_krMsg);
        return m_xRouter.RouteMessage(p_rxFrom, p_krMsg);
    }
    bool OpenServerLink(const YStr& p_krAddress) override { return m_pxMgr->OpenServerLink(p_krAddress); }
    void SetConnectFailure() override {}
    bool HandleGameCmd(const CEvtPointer&) override { return true; }
    CPropDB* GetDataServerSettings() override { return nullptr; }
    void ClearDataServerSettingsModified() override {}
    void WriteDebugLine(const char*) override {}

    CClientConMgr* m_pxMgr = nullptr;
    cln::CMsgRouter m_xRouter{*this};
};

}  // namespace clntest
