// Object commands from the test peer over loopback, through the connection
// manager and the message router into the object table: a create, an update
// batch and a delete.
#include "../ClnConTestSupport.h"
#include "ClnPeerRigSupport.h"
#include "ClnObjClientModeSupport.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnMsgRouter.h"
#include "net/win/vornWinEnv.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlFreePort.h"
#include "clnApp/win/clnClientConEnvWin.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The application's side as the router sees it, with a real object manager.
class ObjPeerHost : public clntest::RoutedPeerHost
{
public:
    // The events have to be attached before the first object command arrives, because the test
    // compares the complete list of creates and deletes.
    ObjPeerHost() { m_xServices.m_xMode.SetEvtInterface(&m_xEvents); }

    CClient* GetMode() const override { return &m_xRouteMode; }
    // Offers the object table as the one receiver; a message routed to another receiver finds null
    // here.
    cln::IMsgReceiver* GetReceiver(cln::ERouteReceiver p_eReceiver) override
    {
        return p_eReceiver == cln::ERouteReceiver::ObjMgr ? &m_xObjMgr : nullptr;
    }

    objtest::ObjEvents m_xEvents;
    // Mutable, like the mode below, because GetMode is const and yet hands out a pointer through
    // which the mode can be changed.
    mutable objtest::ObjServices m_xServices;
    mutable objtest::ObjClientMode m_xRouteMode;
    // Built over the services, so it is declared after them: members are constructed in this order
    // and destroyed in reverse, and the services outlive the table.
    CObjMgr m_xObjMgr{m_xServices};
};

// Plays a whole session against a second process. The client connects to the peer's local port,
// receives the server's address in a launch message, connects there and is sent the three object
// commands. Messages arrive while the connection manager is pumped, so each stage waits for its
// visible effect on the table before going on.
TEST(ObjPeer, ACreateABatchAndADeleteFromTheServerShowInTheTable)
{
    tltest::CTempDir xTemp("tlobjpeer");
    fs::create_directories(xTemp / "client");
    const int32_t iLocalPort = tltest::FreeLoopbackPort();
    const int32_t iServerPort = tltest::FreeLoopbackPort();
    const std::string sServer = "127.0.0.1:" + std::to_string(iServerPort);

    // The object carries two keys, the server handle 0x1234 and the guid 42. The create brings
    // both, the batch uses the handle and the delete uses the guid.
    objtest::TestObj xServerSide(objtest::TypeCode("BLDG"), 0x1234);
    xServerSide.SetGuid(objtest::MakeObjGuid(42));
    xServerSide.SetName("Mill");
    CEvtPointer xCreate;
    ASSERT_TRUE(ZEM::BuildSGObjCmd0(xCreate, xServerSide));
    objtest::CPayloadBytes xBatch;
    // Addresses the object by its server handle 0x1234 alone, so the update takes effect only if
    // the create has recorded that handle. The closing 3 is the new owner that the test waits for.
    xBatch.Put(int32_t{1}).Put(0.0).Put(uint16_t{12}).Put(uint32_t{0x1234}).Put(ZEM::UF_Owner).Put(int32_t{3});
    CEvtPointer xDelete;
    ASSERT_TRUE(ZEM::BuildSGObjCmd6(xDelete, objtest::MakeObjGuid(42)));
    CEvtPointer xLaunch;
    ZEM::BuildLLaunch1(xLaunch, YStr(sServer.c_str()));

    // The peer works through these lines in order. Its wait for SGameCmd 83 holds back the delete
    // until the test has looked at the created and updated object; without it the delete could
    // arrive before the owner is read.
    const std::string sCommand = clntest::WritePeerScript(
        xTemp.Path(), {
                          "listen local " + std::to_string(iLocalPort),
                          "listen server " + std::to_string(iServerPort),
                          "accept local",
                          "send local LLaunch 1 " + clntest::PeerPayloadHex(xLaunch),
                          "answer-hello 7",
                          "wait server SConnect 0",
                          "send server SGObjCmd 0 " + clntest::PeerPayloadHex(xCreate),
                          "send server SGObjCmd 13 " + clntest::PeerHex(xBatch.m_viData.data(), xBatch.m_viData.size()),
                          "wait server SGameCmd 83",
                          "send server SGObjCmd 6 " + clntest::PeerPayloadHex(xDelete),
                          "wait local LConnect 2",
                      });
    HANDLE hPeer = nullptr;
    // The peer owns both listening ports, so it is started before the client tries to connect.
    ASSERT_TRUE(clntest::StartPeerProcess(sCommand, hPeer));

    ObjPeerHost xHost;
    CClientConEnv xEnv;
    ASSERT_TRUE(clntest::MakePeerConEnv(xTemp / "client", xEnv));
    auto pxMgr = std::make_unique<CClientConMgr>(xEnv);
    xHost.m_pxMgr = pxMgr.get();
    // Only the local port is given here. The server's port reaches the client inside the LLaunch
    // message, so a working server connection also proves that this message was handled.
    ASSERT_TRUE(pxMgr->Connect(&xHost, -1, YStr(("127.0.0.1:" + std::to_string(iLocalPort)).c_str())));
    const auto xPumpUntil = [&](const std::function<bool()>& p_krDone) {
        return clntest::PumpPeerUntil(*pxMgr, p_krDone);
    };

    ASSERT_TRUE(xPumpUntil([&] { return xHost.m_xObjMgr.GetObj(objtest::MakeObjGuid(42)) != nullptr; }));
    CObj* pxObj = xHost.m_xObjMgr.GetObj(objtest::MakeObjGuid(42));
    EXPECT_EQ(pxObj->GetSrvHandle(), 0x1234);
    EXPECT_EQ(pxObj->GetName(), YStr("Mill"));
    ASSERT_TRUE(xPumpUntil([&] { return pxObj->GetOwner() == 3; }));
    // Taken while the object still exists, since pxObj must not be used once Update has removed
    // it. The handle can still be asked afterwards and then yields null.
    const CClntHndl xHandle = pxObj->GetHandle();

    CEvtPointer xTick;
    ASSERT_TRUE(ZEM::BuildCmdNoArgs(xTick, CEvtClass("SGameCmd"), 83));
    // Releases the peer's wait for SGameCmd 83, after which it sends the delete.
    EXPECT_TRUE(pxMgr->SendToServer(xTick));
    ASSERT_TRUE(xPumpUntil([&] { return pxObj->HasState(CObj::kdwStateDeleting); }));
    // The delete command only marks the object as deleting; this update takes it out of the table.
    // That is why the wait above can still read the state through pxObj.
    xHost.m_xObjMgr.Update();
    EXPECT_EQ(xHandle.GetObj(), nullptr);
    EXPECT_EQ(xHost.m_xObjMgr.NumObjects(), 0);
    // The full list is compared, so a second create or a repeated delete would fail, and the owner
    // update must not add an event of its own.
    EXPECT_EQ(xHost.m_xEvents.m_vsEvents, (std::vector<std::string>{"create " + objtest::HandleText(xHandle),
                                                                    "delete " + objtest::HandleText(xHandle)}));

    // Needs the manager and the process handle still open, so the handle is closed only after the
    // log has been read.
    const std::string sPeerLog = clntest::ShutAndReadPeerLog(*pxMgr, hPeer, xTemp.Path());
    CloseHandle(hPeer);
    EXPECT_NE(sPeerLog.find("done"), std::string::npos) << sPeerLog;
}

}  // namespace
