// Object commands from the test peer over loopback, through the connection
// manager and the message router into the object table: a create, an update
// batch and a delete.
#include "../ClnConTestSupport.h"
#include "../ClnObjTestSupport.h"
#include "clnClientConMgr.h"
#include "clnMsgRouter.h"
#include "net/win/vornWinEnv.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlFreePort.h"
#include "win/clnClientConEnvWin.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the client's connection manager against a separate peer process that follows a written
// script. The test first builds the command payloads and writes them as hex into the script, then
// starts the peer, connects and pumps until each effect shows in the object table. Messages go
// from the manager to the host, on to the router and from there to the object manager. The script
// and the test wait for each other, so the steps run in a fixed order.
const fs::path kxObjPeerDir = TL_TESTPEER_DIR;

std::string ObjPeerHex(const std::vector<uint8_t>& p_kviBytes)
{
    // Two digits per byte with a leading zero, so 10 becomes "0a"; the buffer's third char holds
    // the terminator.
    std::string sText;
    char vcByte[3];
    for (uint8_t iByte : p_kviBytes) {
        std::snprintf(vcByte, sizeof(vcByte), "%02x", iByte);
        sText += vcByte;
    }
    return sText;
}

std::string ObjPeerPayloadHex(const CEvtPointer& p_krMsg)
{
    const uint8_t* pkStart = ZEM::GetCmdPayload(*p_krMsg);
    return ObjPeerHex(std::vector<uint8_t>(pkStart, pkStart + ZEM::GetCmdPayloadSize(*p_krMsg)));
}

// The application's side as the router sees it, with a real object manager.
class ObjPeerHost : public clntest::FakeHost, public cln::IMsgRouteHost
{
public:
    ObjPeerHost() { m_xServices.m_xMode.SetEvtInterface(&m_xEvents); }

    // The base host gets the message first, then the router; only the router's answer goes back to
    // the manager.
    bool RouteMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override
    {
        clntest::FakeHost::RouteMessage(p_rxFrom, p_krMsg);
        return m_xRouter.RouteMessage(p_rxFrom, p_krMsg);
    }
    CClient* GetMode() const override { return &m_xServices.m_xMode; }
    bool OpenServerLink(const YStr& p_krAddress) override { return m_pxMgr->OpenServerLink(p_krAddress); }
    void SetConnectFailure() override {}
    bool HandleGameCmd(const CEvtPointer&) override { return true; }
    CPropDB* GetDataServerSettings() override { return nullptr; }
    void ClearDataServerSettingsModified() override {}
    void WriteDebugLine(const char*) override {}
    // Only object messages have a receiver here; the router gets null for the other kinds.
    cln::IMsgReceiver* GetReceiver(cln::ERouteReceiver p_eReceiver) override
    {
        return p_eReceiver == cln::ERouteReceiver::ObjMgr ? &m_xObjMgr : nullptr;
    }

    objtest::ObjEvents m_xEvents;
    // Mutable because the const GetMode hands out a writable mode. It must stay declared before
    // the object manager, which is constructed from it.
    mutable objtest::ObjServices m_xServices;
    CObjMgr m_xObjMgr{m_xServices};
    cln::CMsgRouter m_xRouter{*this};
    // Not owned. It must be set before Connect, because OpenServerLink calls through it.
    CClientConMgr* m_pxMgr = nullptr;
};

TEST(ObjPeer, ACreateABatchAndADeleteFromTheServerShowInTheTable)
{
    tltest::CTempDir xTemp("tlobjpeer");
    fs::create_directories(xTemp / "client");
    const int32_t iLocalPort = tltest::FreeLoopbackPort();
    const int32_t iServerPort = tltest::FreeLoopbackPort();
    const std::string sServer = "127.0.0.1:" + std::to_string(iServerPort);

    // The peer's copy of the object: the GUID finds it in the table and names it in the delete,
    // while the batch addresses it by server handle 0x1234.
    objtest::TestObj xServerSide(objtest::TypeCode("BLDG"), 0x1234);
    xServerSide.SetGuid(objtest::MakeGuid(42));
    xServerSide.SetName("Mill");
    CEvtPointer xCreate;
    ASSERT_TRUE(ZEM::BuildSGObjCmd0(xCreate, xServerSide));
    objtest::Bytes xBatch;
    // The handle matches the created object's, and the owner value 3 is what the test later waits
    // for.
    xBatch.Put(int32_t{1}).Put(0.0).Put(uint16_t{12}).Put(uint32_t{0x1234}).Put(ZEM::UF_Owner).Put(int32_t{3});
    CEvtPointer xDelete;
    ASSERT_TRUE(ZEM::BuildSGObjCmd6(xDelete, objtest::MakeGuid(42)));
    CEvtPointer xLaunch;
    ZEM::BuildLLaunch1(xLaunch, YStr(sServer.c_str()));

    {
        // The inner scope closes the script file before the peer is started to read it.
        std::ofstream xScript(xTemp / "peer.txt");
        // The order matters: the delete is held back until SGameCmd 83 arrives, so the test can
        // look at the created and updated object first.
        for (const std::string& krLine : std::vector<std::string>{
                 "log " + (xTemp / "peer.log").string(),
                 "listen local " + std::to_string(iLocalPort),
                 "listen server " + std::to_string(iServerPort),
                 "accept local",
                 "send local LLaunch 1 " + ObjPeerPayloadHex(xLaunch),
                 "answer-hello 7",
                 "wait server SConnect 0",
                 "send server SGObjCmd 0 " + ObjPeerPayloadHex(xCreate),
                 "send server SGObjCmd 13 " + ObjPeerHex(xBatch.m_viData),
                 "wait server SGameCmd 83",
                 "send server SGObjCmd 6 " + ObjPeerPayloadHex(xDelete),
                 "wait local LConnect 2",
             }) {
            xScript << krLine << "\n";
        }
    }
    // Quotes keep paths with blanks whole. The string is not const because CreateProcessA takes a
    // writable command line.
    std::string sCommand =
        "\"" + (kxObjPeerDir / "tl_testpeer.exe").string() + "\" \"" + (xTemp / "peer.txt").string() + "\"";
    STARTUPINFOA xStartup{};
    xStartup.cb = sizeof(xStartup);
    PROCESS_INFORMATION xProcess{};
    ASSERT_TRUE(
        CreateProcessA(nullptr, sCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &xStartup, &xProcess));
    // The thread handle is not needed; the process handle stays open for the wait at the end.
    CloseHandle(xProcess.hThread);

    // Declared before the manager, so it is destroyed after it and the pointer given to Connect
    // stays good.
    ObjPeerHost xHost;
    CClientConEnv xEnv;
    xEnv.m_xNet.m_fnTickMs = [] { return static_cast<int64_t>(GetTickCount64()); };
    xEnv.m_xNet.m_fnSleepMs = [](uint32_t p_iMs) { Sleep(p_iMs); };
    xEnv.m_xNet.m_fnCreateTransport = &CreateWinTransport;
    ASSERT_TRUE(xEnv.m_xClientGuid.Generate());
    xEnv.m_sExeFolder = YStr((xTemp / "client").string().c_str());
    xEnv.m_fnStartProcess = &StartLauncherProcess;
    // The peer has only just been started and may not be listening yet at the first attempt.
    xEnv.m_iMaxConnectAttempts = 100;
    auto pxMgr = std::make_unique<CClientConMgr>(xEnv);
    xHost.m_pxMgr = pxMgr.get();
    ASSERT_TRUE(pxMgr->Connect(&xHost, -1, YStr(("127.0.0.1:" + std::to_string(iLocalPort)).c_str())));
    // Pumps until the condition holds or ten seconds pass. Asking once more at the end counts a
    // condition met by the last pump.
    const auto xPumpUntil = [&](const std::function<bool()>& p_krDone) {
        const ULONGLONG iEnd = GetTickCount64() + 10000;
        while (!p_krDone() && GetTickCount64() < iEnd) {
            pxMgr->Pump();
            Sleep(2);
        }
        return p_krDone();
    };

    ASSERT_TRUE(xPumpUntil([&] { return xHost.m_xObjMgr.GetObj(objtest::MakeGuid(42)) != nullptr; }));
    CObj* pxObj = xHost.m_xObjMgr.GetObj(objtest::MakeGuid(42));
    EXPECT_EQ(pxObj->GetSrvHandle(), 0x1234);
    EXPECT_EQ(pxObj->GetName(), YStr("Mill"));
    ASSERT_TRUE(xPumpUntil([&] { return pxObj->GetOwner() == 3; }));
    // Taken while the object lives, to show afterwards that the handle no longer resolves.
    const CClntHndl xHandle = pxObj->GetHandle();

    CEvtPointer xTick;
    ASSERT_TRUE(ZEM::BuildCmdNoArgs(xTick, CEvtClass("SGameCmd"), 83));
    // This is the command the script waits for before it sends the delete.
    EXPECT_TRUE(pxMgr->SendToServer(xTick));
    // The delete command only marks the object; it stays in the table until Update removes it, so
    // pxObj must not be used after that call.
    ASSERT_TRUE(xPumpUntil([&] { return pxObj->HasState(CObj::kdwStateDeleting); }));
    xHost.m_xObjMgr.Update();
    EXPECT_EQ(xHandle.GetObj(), nullptr);
    EXPECT_EQ(xHost.m_xObjMgr.NumObjects(), 0);
    // The list must match exactly: one create and one delete, with no entry for the batch.
    EXPECT_EQ(xHost.m_xEvents.m_vsEvents, (std::vector<std::string>{"create " + objtest::HandleText(xHandle),
                                                                    "delete " + objtest::HandleText(xHandle)}));

    // Comes before the wait for the process, whose last scripted step needs LConnect 2 on the
    // local link.
    pxMgr->Shut();
    EXPECT_EQ(WaitForSingleObject(xProcess.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(xProcess.hProcess);
    // Read only after the wait for the peer's exit, so that the log is complete; a failure prints
    // all of it.
    std::ifstream xLog(xTemp / "peer.log");
    std::stringstream xText;
    xText << xLog.rdbuf();
    EXPECT_NE(xText.str().find("done"), std::string::npos) << xText.str();
}

}  // namespace
