// The "WND" transport between this program and tl_testpeer: real
// message-only windows and named mappings in two processes.
#include "../vornTestSupport.h"
#include "net/win/vornWinEnv.h"
#include "testing/tlTempDir.h"
#include "win/vornWnd.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace vorntest;

namespace {

// Runs this side's manager in the test and the other side as a child process that follows a
// script. The tests call PumpUntil to keep this side working while the peer goes through its
// lines.
class WndPeerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CNetEnv xEnv = m_xHost.MakeEnv();
        xEnv.m_fnTickMs = [] { return static_cast<int64_t>(GetTickCount64()); };
        xEnv.m_fnSleepMs = [](uint32_t p_iMs) { Sleep(p_iMs); };
        xEnv.m_fnCreateTransport = &CreateWinTransport;
        m_pxMgr = std::make_unique<CConMgr>(0, xEnv);
        ASSERT_TRUE(m_pxMgr->AddTransport("WND"));
        // The process id keeps parallel runs apart and the counter keeps tests of one run apart,
        // as in "wndpeer4120n2".
        m_sName = "wndpeer" + std::to_string(GetCurrentProcessId()) + "n" + std::to_string(++ms_iCount);
    }

    void TearDown() override
    {
        if (m_hPeer != nullptr) {
            // The peer normally reaches the end of its script by itself. It is killed after 10
            // seconds so that a hung one does not outlive the test, and a peer that was not
            // started leaves the handle null.
            if (WaitForSingleObject(m_hPeer, 10000) != WAIT_OBJECT_0) {
                TerminateProcess(m_hPeer, 3);
            }
            CloseHandle(m_hPeer);
        }
    }

    void StartPeer(const std::vector<std::string>& p_krScript)
    {
        {
            // The inner block closes the file before the process starts, so the peer finds the
            // complete script.
            std::ofstream xScript(m_xTemp / "peer.txt");
            xScript << "log " << (m_xTemp / "peer.log").string() << "\n";
            for (const std::string& krLine : p_krScript) {
                xScript << krLine << "\n";
            }
        }
        std::string sCommand = "\"" + (std::filesystem::path(TL_TESTPEER_DIR) / "tl_testpeer.exe").string() + "\" \"" +
                               (m_xTemp / "peer.txt").string() + "\"";
        STARTUPINFOA xStartup{};
        xStartup.cb = sizeof(xStartup);
        PROCESS_INFORMATION xProcess{};
        ASSERT_TRUE(CreateProcessA(nullptr, sCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &xStartup,
                                   &xProcess));
        CloseHandle(xProcess.hThread);
        m_hPeer = xProcess.hProcess;
    }

    bool PumpUntil(const std::function<bool()>& p_krDone, int32_t p_iTimeoutMs = 10000)
    {
        const ULONGLONG iEnd = GetTickCount64() + static_cast<ULONGLONG>(p_iTimeoutMs);
        while (!p_krDone()) {
            if (GetTickCount64() > iEnd) {
                return false;
            }
            m_pxMgr->Update(-1);
            Sleep(1);
        }
        return true;
    }

    // Connects to the peer's acceptor once it is there.
    CConnectionPtr ConnectToPeer()
    {
        CConnectionPtr xLink;
        PumpUntil([&] {
            // A fresh connection is made for each try, and a failed one is dropped with its
            // pointer. The peer needs time to start, so early failures are expected.
            CConnectionPtr xTry(CreateWndConnection(*m_pxMgr));
            if (xTry->Connect(m_sName.c_str())) {
                xLink = xTry;
            }
            return static_cast<bool>(xLink);
        });
        if (xLink) {
            // The link was made outside the manager, so it has to be added by hand before Update
            // services it. After a time-out the result is empty.
            m_pxMgr->AddConnection(xLink.Get());
        }
        return xLink;
    }

    std::string PeerLog() const
    {
        std::ifstream xLog(m_xTemp / "peer.log");
        return std::string(std::istreambuf_iterator<char>(xLog), std::istreambuf_iterator<char>());
    }

    // Static because a new fixture object is made for each test; a plain member would give the
    // same number again.
    static inline int32_t ms_iCount = 0;
    TestHost m_xHost;
    tltest::CTempDir m_xTemp{"tl_wndpeer"};
    std::unique_ptr<CConMgr> m_pxMgr;
    std::string m_sName;
    HANDLE m_hPeer = nullptr;
};

TEST_F(WndPeerTest, RecordsCrossBothWaysAndAHostilePostClosesOnlyTheLink)
{
    // The peer answers only after it has seen record 7, so the reply also proves that the way up
    // works. The delay before the post gives this side time to read the reply while the link is
    // still open.
    StartPeer({"wnd-accept " + m_sName, "accept wnd", "wait wnd SGameCmd 7", "send wnd SGObjCmd 9 0102", "delay 300",
               "wnd-post 1024 1000 65000", "delay 300", "exit"});
    CConnectionPtr xLink = ConnectToPeer();
    ASSERT_TRUE(xLink);
    const Bytes viUp = MakeRecord("SGameCmd", 7, Bytes(5000, 0x33));
    ASSERT_TRUE(xLink->Send(viUp.data(), static_cast<int32_t>(viUp.size())));
    std::vector<Bytes> vxDown;
    ASSERT_TRUE(PumpUntil([&] {
        for (const Bytes& krRecord : ReceiveAll(*xLink.Get())) {
            vxDown.push_back(krRecord);
        }
        return !vxDown.empty();
    }));
    EXPECT_TRUE(vxDown[0] == MakeRecord("SGObjCmd", 9, {1, 2}));
    // The reply has arrived, so the peer has already received the record. Its length is the 16
    // header bytes plus 5000 data bytes, 5016.
    EXPECT_NE(PeerLog().find("recv wnd SGameCmd 7 0 5016 3333"), std::string::npos);

    // The peer posts data past the end of our memory.
    ASSERT_TRUE(PumpUntil([&] { return xLink->IsClosed(); }));
    EXPECT_TRUE(m_xHost.Logged("data message outside the shared memory"));
    EXPECT_EQ(xLink->Receive(nullptr, 0), -1);
}

TEST_F(WndPeerTest, APeerThatConnectsThenHangsIsClosedWithinASecond)
{
    // Accepting starts before the peer does, so its window is there when the peer connects. The
    // full window name is needed here, while the peer's script takes the short one.
    ASSERT_TRUE(m_pxMgr->FindTransport("WND")->StartAccept(("VORN_MsgWnd-" + m_sName).c_str()));
    StartPeer({"wnd-connect " + m_sName, "send wnd SGameCmd 5 aa", "wnd-hang 4000", "wnd-vanish"});
    ASSERT_TRUE(PumpUntil([&] { return m_pxMgr->NumConnections() == 1; }));
    CConnectionPtr xLink = m_pxMgr->GetConnection(0);
    std::vector<Bytes> vxGot;
    ASSERT_TRUE(PumpUntil([&] {
        for (const Bytes& krRecord : ReceiveAll(*xLink.Get())) {
            vxGot.push_back(krRecord);
        }
        return !vxGot.empty();
    }));
    EXPECT_TRUE(vxGot[0] == MakeRecord("SGameCmd", 5, {0xAA}));
    Sleep(200);  // the peer now sleeps without handling messages
    const ULONGLONG iStart = GetTickCount64();
    xLink->Close();
    // The peer hangs for 4000 ms and about 200 have gone, so it cannot wake up and answer within
    // this wait. The link has to close through its own time limit, and 1600 ms leaves slack over
    // the second.
    ASSERT_TRUE(PumpUntil([&] { return xLink->IsClosed(); }, 3000));
    EXPECT_LT(GetTickCount64() - iStart, 1600u);
}

TEST_F(WndPeerTest, APeerThatExitsWithoutClosingIsClosed)
{
    ASSERT_TRUE(m_pxMgr->FindTransport("WND")->StartAccept(("VORN_MsgWnd-" + m_sName).c_str()));
    // The delay keeps the peer alive long enough for the link to be seen and held before it
    // vanishes without a closing message.
    StartPeer({"wnd-connect " + m_sName, "delay 300", "wnd-vanish"});
    ASSERT_TRUE(PumpUntil([&] { return m_pxMgr->NumConnections() == 1; }));
    CConnectionPtr xLink = m_pxMgr->GetConnection(0);
    ASSERT_TRUE(PumpUntil([&] { return xLink->IsClosed(); }));
    EXPECT_TRUE(m_xHost.Logged("peer window gone"));
    // The manager drops the link from its list even though the test still holds a pointer to it.
    EXPECT_TRUE(PumpUntil([&] { return m_pxMgr->NumConnections() == 0; }));
}

}  // namespace
