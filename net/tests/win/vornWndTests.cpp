#include "../vornTestSupport.h"
#include "net/win/vornWinEnv.h"
#include "vornWndForm.h"
#include "win/vornWnd.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

using namespace vorntest;

namespace {

// Puts the system's clock and sleep into the host's environment, because the close tests measure
// real time with GetTickCount64 and the link has to count by the same clock.
CNetEnv WndEnv(TestHost& p_rxHost)
{
    CNetEnv xEnv = p_rxHost.MakeEnv();
    xEnv.m_fnTickMs = [] { return static_cast<int64_t>(GetTickCount64()); };
    xEnv.m_fnSleepMs = [](uint32_t p_iMs) { Sleep(p_iMs); };
    xEnv.m_fnCreateTransport = &CreateWinTransport;
    return xEnv;
}

// Calls p_krDone before looking at the clock, so a condition that already holds succeeds without
// an update. The callback runs once per round and may do work of its own, as the megabyte test
// does by receiving in it. The deadline is checked only between rounds, so one long update can
// overrun it.
bool WndPumpUntil(const std::vector<CConMgr*>& p_krMgrs, const std::function<bool()>& p_krDone,
                  int32_t p_iTimeoutMs = 5000)
{
    const ULONGLONG iEnd = GetTickCount64() + static_cast<ULONGLONG>(p_iTimeoutMs);
    while (!p_krDone()) {
        if (GetTickCount64() > iEnd) {
            return false;
        }
        // Both ends get a turn in each round: a sender that has filled the peer's memory can go on
        // only after the peer has read and the release has come back.
        for (CConMgr* pxMgr : p_krMgrs) {
            pxMgr->Update(-1);
        }
    }
    return true;
}

// Joins the process id and a counter, so that test processes running side by side and tests within
// one process don't find each other's windows. Process 1234 gets "wndtest1234x1", then
// "wndtest1234x2".
std::string WndUniqueTarget()
{
    static int32_t ms_iCount = 0;
    return "wndtest" + std::to_string(GetCurrentProcessId()) + "x" + std::to_string(++ms_iCount);
}

// Adds up the unused entries of a sender's range table, however they are split. With 65536 bytes
// all handed out the sum is 0; after a release of 100 it is 100.
uint64_t FreeBytes(const YRangeAlloc64& p_krRanges)
{
    uint64_t iFree = 0;
    for (int32_t i = 0; i < p_krRanges.NumEntries(); ++i) {
        const YRangeAlloc64::Entry* pkEntry = p_krRanges.GetEntry(i);
        iFree += pkEntry->m_bUsed ? 0 : pkEntry->m_iSize;
    }
    return iFree;
}

// A hand-driven far end: answers accept requests with a window of its own
// choosing, counts what arrives and acknowledges only when told to.
class FakeWndPeer : public CMsgWindow
{
public:
    LRESULT OnMessage(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam) override
    {
        // The close request has to be tested first. It differs from an accept request only in its
        // zero lParam, and the branch below would store that as a null asker.
        if (p_iMsg == WM_COMMAND && p_iWParam == 0 && p_iLParam == 0) {
            ++m_iCloseRequests;
            if (m_bAcknowledge) {
                SendMessageA(m_hAsker, WM_COMMAND, 1, reinterpret_cast<LPARAM>(GetHandle()));
            }
            return 1;
        }
        if (p_iMsg == WM_COMMAND && p_iWParam == 0) {
            m_hAsker = reinterpret_cast<HWND>(p_iLParam);
            // The answer travels back as the result of the asker's SendMessage. A null m_hAnswer
            // therefore reads as 0, the same result the real acceptor gives when it refuses.
            return reinterpret_cast<LRESULT>(m_hAnswer);
        }
        return CMsgWindow::OnMessage(p_hWnd, p_iMsg, p_iWParam, p_iLParam);
    }

    // Stays null until an accept request arrives, which is how the decoy test tells that its
    // window was never asked.
    HWND m_hAsker = nullptr;
    // Must be set before the other end connects, because it is returned from within that call.
    HWND m_hAnswer = nullptr;
    int32_t m_iCloseRequests = 0;
    bool m_bAcknowledge = false;
};

class WndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_pxServer = std::make_unique<CConMgr>(0, WndEnv(m_xServerHost));
        m_pxClient = std::make_unique<CConMgr>(0, WndEnv(m_xClientHost));
        ASSERT_TRUE(m_pxServer->AddTransport("WND"));
        ASSERT_TRUE(m_pxClient->AddTransport("WND"));
        m_sTarget = WndUniqueTarget();
    }

    // The cast relies on SetUp having added the "WND" transport, whose object is a CAcceptMgrWnd.
    CAcceptMgrWnd& ServerTransport() { return static_cast<CAcceptMgrWnd&>(*m_pxServer->FindTransport("WND")); }

    // A client link to the server's acceptor; the server end as second.
    CConnectionPtr ConnectClient()
    {
        // The link is built here and not by the manager, whose Connect returns null for such a
        // target. It joins the manager only once connected, so a failed attempt leaves the
        // connection count alone.
        CConnectionPtr xLink(new CWndConnection(*m_pxClient));
        if (!xLink->Connect(m_sTarget.c_str())) {
            return CConnectionPtr();
        }
        m_pxClient->AddConnection(xLink.Get());
        return xLink;
    }

    // A client link to a fake acceptor whose far end is m_xFakePeer.
    CConnectionPtr ConnectToFake()
    {
        // The acceptor's window carries the prefix, while the link is given the bare target name.
        const YStr sName = YStr("VORN_MsgWnd-") + m_sTarget.c_str();
        if (!m_xFakeAcceptor.Create(sName) || !m_xFakePeer.CreateShared(CWndConnection::MakeFreshName(), nullptr)) {
            return CConnectionPtr();
        }
        // Needed before ConnectClient, which sends the accept request and uses the answer before
        // it returns.
        m_xFakeAcceptor.m_hAnswer = m_xFakePeer.GetHandle();
        CConnectionPtr xLink = ConnectClient();
        // The accept request went to the acceptor window, so only that one learned the asker. The
        // peer needs the same handle to acknowledge a close.
        m_xFakePeer.m_hAsker = m_xFakeAcceptor.m_hAsker;
        return xLink;
    }

    // Members are destroyed in reverse order, so the managers go before the hosts whose
    // environments they were built from.
    TestHost m_xServerHost;
    TestHost m_xClientHost;
    std::unique_ptr<CConMgr> m_pxServer;
    std::unique_ptr<CConMgr> m_pxClient;
    std::string m_sTarget;
    FakeWndPeer m_xFakeAcceptor;
    FakeWndPeer m_xFakePeer;
};

TEST_F(WndTest, TwoManagersExchangeAMegabyteEachWayInOrder)
{
    EXPECT_EQ(m_pxClient->Connect(("VORN_MsgWnd-" + m_sTarget).c_str()).Get(), nullptr)
        << "the manager never opens a WND link itself";
    EXPECT_FALSE(ConnectClient()) << "nobody accepts yet";
    ASSERT_TRUE(ServerTransport().StartAccept(("VORN_MsgWnd-" + m_sTarget).c_str()));
    CConnectionPtr xClientLink = ConnectClient();
    ASSERT_TRUE(xClientLink);
    // No update is needed: the accept request is a sent message, so the server end exists by the
    // time Connect returns.
    ASSERT_EQ(m_pxServer->NumConnections(), 1);
    CConnectionPtr xServerLink = m_pxServer->GetConnection(0);
    EXPECT_STREQ(xServerLink->GetTransportName(), "WND");
    EXPECT_EQ(xServerLink->GetRemoteAddress(), xClientLink->GetLocalAddress());
    EXPECT_TRUE(IsWndWindowName(xClientLink->GetRemoteAddress().c_str()));

    std::vector<Bytes> vxUp;
    std::vector<Bytes> vxDown;
    // Four payloads of 262144 bytes make one megabyte each way. Each is four times the 65536 bytes
    // of shared memory, so every record has to cross in pieces and wait for releases.
    for (uint32_t i = 0; i < 4; ++i) {
        Bytes viPayload(262144);
        for (size_t j = 0; j < viPayload.size(); ++j) {
            // Payload i is the same byte sequence started i places later, so the records differ
            // and a swap or shift shows. Byte 0 is 0 in payload 0 and 187 in payload 1.
            viPayload[j] = static_cast<uint8_t>((j + i) * 2654435761u >> 13);
        }
        vxUp.push_back(MakeRecord("SGameCmd", static_cast<uint16_t>(i), viPayload));
        // Makes the downward payload differ from the upward one in its first byte as well as in
        // the record name.
        viPayload[0] ^= 0x5A;
        vxDown.push_back(MakeRecord("SGObjCmd", static_cast<uint16_t>(i), viPayload));
    }
    for (size_t i = 0; i < vxUp.size(); ++i) {
        ASSERT_TRUE(xClientLink->Send(vxUp[i].data(), static_cast<int32_t>(vxUp[i].size())));
        ASSERT_TRUE(xServerLink->Send(vxDown[i].data(), static_cast<int32_t>(vxDown[i].size())));
    }
    std::vector<Bytes> vxAtServer;
    std::vector<Bytes> vxAtClient;
    // The callback drains both ends and keeps the records in order of arrival. It stops at "at
    // least" the expected number, so a surplus record ends the wait and then fails the comparison.
    const bool bDone = WndPumpUntil(
        {m_pxServer.get(), m_pxClient.get()},
        [&] {
            for (const Bytes& krRecord : ReceiveAll(*xServerLink.Get())) {
                vxAtServer.push_back(krRecord);
            }
            for (const Bytes& krRecord : ReceiveAll(*xClientLink.Get())) {
                vxAtClient.push_back(krRecord);
            }
            return vxAtServer.size() >= vxUp.size() && vxAtClient.size() >= vxDown.size();
        },
        30000);
    ASSERT_TRUE(bDone);
    EXPECT_TRUE(vxAtServer == vxUp);
    EXPECT_TRUE(vxAtClient == vxDown);

    // The close request reaches the server end, which acknowledges.
    xClientLink->Close();
    // Both ends are closed without an update in between, because request and acknowledgement are
    // handled inside the Close call.
    EXPECT_TRUE(xClientLink->IsClosed());
    EXPECT_TRUE(xServerLink->IsClosed());
    EXPECT_TRUE(WndPumpUntil({m_pxServer.get(), m_pxClient.get()},
                             [&] { return m_pxServer->NumConnections() == 0 && m_pxClient->NumConnections() == 0; }));
}

TEST_F(WndTest, PartialReadsReleaseOnlyWhatWasTakenAndAFullMemoryWaits)
{
    ASSERT_TRUE(ServerTransport().StartAccept(("VORN_MsgWnd-" + m_sTarget).c_str()));
    CConnectionPtr xClientLink = ConnectClient();
    ASSERT_TRUE(xClientLink);
    CConnectionPtr xServerLink = m_pxServer->GetConnection(0);
    CWndConnection& rxClient = static_cast<CWndConnection&>(*xClientLink.Get());
    CWndConnection& rxServer = static_cast<CWndConnection&>(*xServerLink.Get());

    Bytes viChunk(4096);
    for (size_t i = 0; i < viChunk.size(); ++i) {
        viChunk[i] = static_cast<uint8_t>(i * 7);
    }
    // Sixteen chunks of 4096 bytes fill the 65536 exactly. The first byte carries the chunk's
    // number, so a later read shows which chunk it came from.
    for (int32_t i = 0; i < 16; ++i) {
        viChunk[0] = static_cast<uint8_t>(i);
        ASSERT_EQ(rxClient.SendRaw(viChunk.data(), 4096), 4096) << i;
    }
    EXPECT_EQ(FreeBytes(rxClient.GetRanges()), 0u);
    EXPECT_EQ(rxClient.SendRaw(viChunk.data(), 1), -1) << "the peer's memory is full";

    // The data notices were posted, so the server sees them only after this poll. A read with no
    // buffer and count 0 then tells the size of the front entry and takes nothing.
    rxServer.Poll();
    EXPECT_EQ(rxServer.RecvRaw(nullptr, 0), 4096);
    Bytes viGot(100);
    ASSERT_EQ(rxServer.RecvRaw(viGot.data(), 100), 100);
    EXPECT_EQ(viGot[0], 0);
    EXPECT_EQ(viGot[99], static_cast<uint8_t>(99 * 7));
    EXPECT_EQ(rxServer.RecvRaw(nullptr, 0), 3996) << "the rest stays in front";
    // The release of the 100 bytes read waits in the client's message queue. Until this poll the
    // client still counts them as used.
    rxClient.Poll();
    EXPECT_EQ(FreeBytes(rxClient.GetRanges()), 100u);
    // A send is taken whole or refused: 101 bytes do not fit the 100 free ones, and no part of
    // them is written.
    EXPECT_EQ(rxClient.SendRaw(viChunk.data(), 101), -1);
    ASSERT_EQ(rxClient.SendRaw(viChunk.data(), 100), 100) << "the released bytes are reused";

    Bytes viRest(8192);
    // The buffer has room for 8192 bytes, yet the read stops at the end of the front entry, 4096 -
    // 100 = 3996. Its first byte is the chunk's byte 100, 700 modulo 256 = 188.
    ASSERT_EQ(rxServer.RecvRaw(viRest.data(), 8192), 3996) << "one entry per read";
    EXPECT_EQ(viRest[0], static_cast<uint8_t>(100 * 7));
    EXPECT_EQ(rxServer.RecvRaw(viRest.data(), 8192), 4096);
    EXPECT_EQ(viRest[0], 1);
    rxClient.Poll();
    // The 100 reused bytes are still unread at the server, so they stay used and only 3996 + 4096
    // = 8092 are free.
    EXPECT_EQ(FreeBytes(rxClient.GetRanges()), 3996u + 4096u);
    EXPECT_FALSE(rxClient.IsClosed());
    EXPECT_FALSE(rxServer.IsClosed());
}

TEST_F(WndTest, CloseSendsOneRequestAndGivesUpOnASilentPeerAfterASecond)
{
    CConnectionPtr xLink = ConnectToFake();
    ASSERT_TRUE(xLink);
    xLink->Close();
    xLink->Close();
    EXPECT_EQ(m_xFakePeer.m_iCloseRequests, 1);
    EXPECT_FALSE(xLink->IsClosed());
    const ULONGLONG iStart = GetTickCount64();
    // Nothing here polls or updates, so IsClosed itself has to notice that the second is over.
    while (!xLink->IsClosed() && GetTickCount64() - iStart < 3000) {
        Sleep(10);
    }
    const ULONGLONG iTook = GetTickCount64() - iStart;
    EXPECT_TRUE(xLink->IsClosed());
    // The start is taken after Close and the tick count moves in coarse steps, so the measured
    // time may fall a little short of 1000 ms.
    EXPECT_GE(iTook, 900u);
    EXPECT_LT(iTook, 1500u);
}

TEST_F(WndTest, AnAcknowledgementOnlyCountsFromThePeerWindow)
{
    CConnectionPtr xLink = ConnectToFake();
    ASSERT_TRUE(xLink);
    xLink->Close();
    CWndConnection& rxLink = static_cast<CWndConnection&>(*xLink.Get());
    // The acceptor is a real window and the message is well formed, but it is not the window this
    // link talks to, so the acknowledgement must not count.
    SendMessageA(rxLink.GetWindowHandle(), WM_COMMAND, 1, reinterpret_cast<LPARAM>(m_xFakeAcceptor.GetHandle()));
    EXPECT_FALSE(xLink->IsClosed());
    SendMessageA(rxLink.GetWindowHandle(), WM_COMMAND, 1, reinterpret_cast<LPARAM>(m_xFakePeer.GetHandle()));
    EXPECT_TRUE(xLink->IsClosed());
}

TEST_F(WndTest, APeerThatGoesAwayClosesTheLinkAndShutReturnsSoon)
{
    CConnectionPtr xLink = ConnectToFake();
    ASSERT_TRUE(xLink);
    m_xFakePeer.Destroy();
    xLink->Poll();
    EXPECT_TRUE(xLink->IsClosed());
    EXPECT_TRUE(m_xClientHost.Logged("peer window gone"));

    // A silent peer still there: Shut does not hang on it.
    m_sTarget = WndUniqueTarget();
    FakeWndPeer xAcceptor;
    FakeWndPeer xPeer;
    ASSERT_TRUE(xAcceptor.Create(YStr("VORN_MsgWnd-") + m_sTarget.c_str()));
    ASSERT_TRUE(xPeer.CreateShared(CWndConnection::MakeFreshName(), nullptr));
    xAcceptor.m_hAnswer = xPeer.GetHandle();
    // The returned pointer is dropped at once; from here the link is reached through the manager
    // alone, whose Shut has to deal with it.
    ASSERT_TRUE(ConnectClient());
    const ULONGLONG iStart = GetTickCount64();
    m_pxClient->Shut();
    EXPECT_LT(GetTickCount64() - iStart, 1500u);
    EXPECT_EQ(m_pxClient->NumConnections(), 0);
}

TEST_F(WndTest, ATopLevelDecoyWithTheAcceptorsNameIsNeverAsked)
{
    const YStr sName = YStr("VORN_MsgWnd-") + m_sTarget.c_str();
    // A window's class is its name with "WinClass" added, so the decoy matches the acceptor in
    // both name and class and differs only in being top-level.
    const YStr sClass = sName + "WinClass";
    // The same class as the acceptor's, so the decoy's messages reach a
    // window object of ours through the shared procedure.
    WNDCLASSA xClass = {};
    xClass.lpfnWndProc = &CMsgWindow::WindowProc;
    xClass.hInstance = GetModuleHandleA(nullptr);
    xClass.lpszClassName = sClass.c_str();
    ASSERT_NE(RegisterClassA(&xClass), 0);
    const HWND hDecoy = CreateWindowExA(0, sClass.c_str(), sName.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                        xClass.hInstance, nullptr);
    ASSERT_NE(hDecoy, nullptr);
    FakeWndPeer xDecoy;
    SetWindowLongPtrA(hDecoy, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&xDecoy));

    ASSERT_TRUE(ServerTransport().StartAccept(sName.c_str()));
    EXPECT_TRUE(ConnectClient());
    EXPECT_EQ(xDecoy.m_hAsker, nullptr);
    EXPECT_EQ(m_pxServer->NumConnections(), 1);
    // The decoy and the acceptor both go before the class does, since Windows refuses to
    // unregister a class that still has windows.
    DestroyWindow(hDecoy);
    ServerTransport().StopAccept();
    UnregisterClassA(sClass.c_str(), xClass.hInstance);
}

TEST_F(WndTest, HostilePostsCloseTheLink)
{
    struct Case
    {
        const char* m_pkWhat;
        UINT m_iMsg;
        WPARAM m_iWParam;
        LPARAM m_iLParam;
    };
    // For WM_USER and WM_USER + 1 the wParam is a length and the lParam an offset into 65536
    // bytes. 65000 + 1000 = 66000 and 65500 + 100 = 65600 end past it. 0xFFFFFF00 + 0x200 would
    // wrap to 0x100 in 32 bits and look valid, so the sum must not be trusted at that width. The
    // release of 10 bytes at 0 lies within the memory, but nothing was handed out there.
    const Case axCases[] = {
        {"data past the end", WM_USER, 1000, 65000},
        {"empty data", WM_USER, 0, 0},
        {"offset near 2^32", WM_USER, 0x200, static_cast<LPARAM>(0xFFFFFF00u)},
        {"large lparam", WM_USER, 1, static_cast<LPARAM>(~static_cast<ULONG_PTR>(0) - 4)},
        {"release never allocated", WM_USER + 1, 10, 0},
        {"release past the end", WM_USER + 1, 100, 65500},
    };
    for (const Case& krCase : axCases) {
        m_sTarget = WndUniqueTarget();
        // The fake windows belong to the fixture and are used again for each case, so the old ones
        // go before ConnectToFake creates them under new names.
        m_xFakeAcceptor.Destroy();
        m_xFakePeer.Destroy();
        CConnectionPtr xLink = ConnectToFake();
        ASSERT_TRUE(xLink) << krCase.m_pkWhat;
        CWndConnection& rxLink = static_cast<CWndConnection&>(*xLink.Get());
        ASSERT_TRUE(PostMessageA(rxLink.GetWindowHandle(), krCase.m_iMsg, krCase.m_iWParam, krCase.m_iLParam));
        rxLink.Poll();
        EXPECT_TRUE(rxLink.IsClosed()) << krCase.m_pkWhat;
        EXPECT_TRUE(rxLink.GetQueue().IsEmpty()) << krCase.m_pkWhat;
        // A closed link reports -1, and the entry that closed it never reached the queue.
        EXPECT_EQ(rxLink.RecvRaw(nullptr, 0), -1) << krCase.m_pkWhat;
        EXPECT_TRUE(m_xClientHost.Logged("WND link")) << krCase.m_pkWhat;
        // Gives the manager a turn with the closed link before the next case connects.
        m_pxClient->Update(-1);
    }
}

TEST_F(WndTest, AFloodOfDataMessagesCannotGrowTheQueueWithoutBound)
{
    CConnectionPtr xLink = ConnectToFake();
    ASSERT_TRUE(xLink);
    CWndConnection& rxLink = static_cast<CWndConnection&>(*xLink.Get());
    // Posted in batches: a message queue holds a limited number.
    for (int32_t i = 0; i < 100000 && !rxLink.IsClosed(); ++i) {
        PostMessageA(rxLink.GetWindowHandle(), WM_USER, 1, 0);
        if (i % 1000 == 999) {
            rxLink.Poll();
        }
    }
    rxLink.Poll();
    EXPECT_TRUE(rxLink.IsClosed());
    EXPECT_LE(rxLink.GetQueue().QueuedBytes(), 65536u);
    EXPECT_LE(rxLink.GetQueue().Capacity(), 2 * 65536);
}

TEST_F(WndTest, AcceptRefusesForeignWindowsAndSmallMappings)
{
    ASSERT_TRUE(ServerTransport().StartAccept(("VORN_MsgWnd-" + m_sTarget).c_str()));
    // The requests below are sent straight to this window, without a link, so each result is the
    // acceptor's own verdict and 0 means refused.
    const HWND hAcceptor = ServerTransport().GetWindowHandle();
    const std::string sLetters(32, 'c');

    // A message-only window of class "X".
    WNDCLASSA xClass = {};
    xClass.lpfnWndProc = &DefWindowProcA;
    xClass.hInstance = GetModuleHandleA(nullptr);
    xClass.lpszClassName = "X";
    RegisterClassA(&xClass);
    const HWND hX = CreateWindowExA(0, "X", "X", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, xClass.hInstance, nullptr);
    ASSERT_NE(hX, nullptr);
    EXPECT_EQ(SendMessageA(hAcceptor, WM_COMMAND, 0, reinterpret_cast<LPARAM>(hX)), 0);

    // A proper window name whose class names some other mapping.
    YMappedFile xOther;
    // The mapping has the full 65536 bytes, so its size cannot be the reason for the refusal.
    ASSERT_TRUE(xOther.Create(nullptr, 65536, "OtherMapping", 0));
    xClass.lpszClassName = "OtherMapping";
    RegisterClassA(&xClass);
    const HWND hOther = CreateWindowExA(0, "OtherMapping", ("VORN_MsgWnd-" + sLetters).c_str(), 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, xClass.hInstance, nullptr);
    ASSERT_NE(hOther, nullptr);
    EXPECT_EQ(SendMessageA(hAcceptor, WM_COMMAND, 0, reinterpret_cast<LPARAM>(hOther)), 0);

    // The transport's form, but a top-level window.
    const YStr sTopName = CWndConnection::MakeFreshName();
    const YStr sTopClass = sTopName + "WinClass";
    xClass.lpszClassName = sTopClass.c_str();
    RegisterClassA(&xClass);
    const HWND hTop = CreateWindowExA(0, sTopClass.c_str(), sTopName.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                      nullptr, xClass.hInstance, nullptr);
    ASSERT_NE(hTop, nullptr);
    YMappedFile xTopShared;
    // Name, class and mapping size are all as the transport makes them, which leaves being
    // top-level as the one difference.
    ASSERT_TRUE(xTopShared.Create(nullptr, 65536, sTopClass.c_str(), 0));
    EXPECT_EQ(SendMessageA(hAcceptor, WM_COMMAND, 0, reinterpret_cast<LPARAM>(hTop)), 0);
    DestroyWindow(hTop);
    UnregisterClassA(sTopClass.c_str(), xClass.hInstance);

    // The transport's form with a 4 KB mapping.
    CMsgWindow xSmall;
    ASSERT_TRUE(xSmall.Create(CWndConnection::MakeFreshName()));
    // A window's mapping is named after its class, so this one is found under the right name and
    // fails on its 4096 bytes alone.
    ASSERT_TRUE(xSmall.GetShared().Create(nullptr, 4096, xSmall.GetClassName().c_str(), 0));
    EXPECT_EQ(SendMessageA(hAcceptor, WM_COMMAND, 0, reinterpret_cast<LPARAM>(xSmall.GetHandle())), 0);
    EXPECT_TRUE(m_xServerHost.Logged("too small"));
    EXPECT_EQ(m_pxServer->NumConnections(), 0);
    std::memset(xOther.GetView(), 0, 16);

    // The connecting end refuses a 4 KB answer in the same way.
    FakeWndPeer xAcceptor;
    m_sTarget = WndUniqueTarget();
    ASSERT_TRUE(xAcceptor.Create(YStr("VORN_MsgWnd-") + m_sTarget.c_str()));
    xAcceptor.m_hAnswer = xSmall.GetHandle();
    EXPECT_FALSE(ConnectClient());
    xAcceptor.m_hAnswer = hOther;
    EXPECT_FALSE(ConnectClient());
    EXPECT_EQ(m_pxClient->NumConnections(), 0);

    DestroyWindow(hX);
    DestroyWindow(hOther);
    UnregisterClassA("X", xClass.hInstance);
    UnregisterClassA("OtherMapping", xClass.hInstance);
}

TEST_F(WndTest, TheSharedMemoryIsTheCurrentUsersOnlyAndNotInherited)
{
    ASSERT_TRUE(ServerTransport().StartAccept(("VORN_MsgWnd-" + m_sTarget).c_str()));
    CConnectionPtr xLink = ConnectClient();
    ASSERT_TRUE(xLink);
    CConnectionPtr xServerLink = m_pxServer->GetConnection(0);
    char vcClass[256] = {};
    // The class name doubles as the mapping's name, so it is enough to open the mapping from
    // outside the link.
    ASSERT_GT(GetClassNameA(static_cast<CWndConnection&>(*xServerLink.Get()).GetWindowHandle(), vcClass, 256), 0);
    HANDLE hMapping = OpenFileMappingA(READ_CONTROL, FALSE, vcClass);
    ASSERT_NE(hMapping, nullptr);
    PACL pDacl = nullptr;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    // The list returned in pDacl lies inside pDescriptor, so the descriptor may be freed only
    // after the last look at the entry.
    ASSERT_EQ(GetSecurityInfo(hMapping, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &pDacl, nullptr,
                              &pDescriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    // A null list would mean full access for everyone, not an empty list, so it is ruled out
    // before the entries are counted.
    ASSERT_NE(pDacl, nullptr);
    EXPECT_EQ(pDacl->AceCount, 1);
    void* pAce = nullptr;
    ASSERT_TRUE(GetAce(pDacl, 0, &pAce));
    HANDLE hToken = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken));
    // The call writes a TOKEN_USER and, behind it, the SID it points to, so the buffer has room
    // for the longest SID. The result stays valid after the token is closed.
    BYTE viUser[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD iLength = 0;
    ASSERT_TRUE(GetTokenInformation(hToken, TokenUser, viUser, sizeof viUser, &iLength));
    CloseHandle(hToken);
    EXPECT_TRUE(
        EqualSid(reinterpret_cast<TOKEN_USER*>(viUser)->User.Sid, &static_cast<ACCESS_ALLOWED_ACE*>(pAce)->SidStart));
    LocalFree(pDescriptor);
    CloseHandle(hMapping);

    // The window object's own mapping handle.
    CMsgWindow xWindow;
    ASSERT_TRUE(xWindow.CreateShared(CWndConnection::MakeFreshName(), this));
    DWORD iFlags = 0;
    ASSERT_TRUE(GetHandleInformation(xWindow.GetShared().GetMappingHandle(), &iFlags));
    // Without this flag a child process started with handle inheritance does not receive the
    // mapping.
    EXPECT_EQ(iFlags & HANDLE_FLAG_INHERIT, 0u);
    EXPECT_EQ(xWindow.GetShared().GetSize(), kiWndSharedBytes);
}

}  // namespace
