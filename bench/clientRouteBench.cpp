// 100,000 recorded records of mixed channels pumped through the client's
// connection manager, router, game command handler and statistics, against
// receiving and decoding the same records alone, same run. Both read the
// same bytes from an in-memory link.
#include "benchHarness.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnGameCmdHandler.h"
#include "clnApp/clnMsgRouter.h"
#include "net/vornAcceptMgr.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdForm.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdWorld.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compares the client's whole receiving path with bare receiving and decoding. Each address opened
// through the transport gets an in-memory pipe with a client end and a peer end. The peer end
// sends 100,000 records once, and the bytes that arrive are kept as a recording. Each timed run
// puts a copy of that recording back into the pipe and drains it, either through Pump, which hands
// messages to the host, or through a plain Receive loop on the same link.
constexpr int kiRecords = 100000;

// One queue for each direction, shared by both ends through a shared_ptr, so it lives as long as
// either link or the net's map holds it.
struct CRouteBenchPipe
{
    std::deque<uint8_t> m_xToPeer;
    std::deque<uint8_t> m_xToClient;
};

// A connection whose transport is a pair of byte queues. m_bPeer decides which queue is written
// and which is read, so the same class serves as both ends. Connecting always succeeds and the
// link never reports itself closed.
class CRouteBenchLink : public CConnection
{
public:
    CRouteBenchLink(CConMgr& p_rxMgr, std::shared_ptr<CRouteBenchPipe> p_pxPipe, bool p_bPeer)
        : CConnection(p_rxMgr), m_pxPipe(std::move(p_pxPipe)), m_bPeer(p_bPeer)
    {
    }
    bool Connect(const char*) override { return true; }
    int32_t SendRaw(const void* p_pkBytes, int32_t p_iCount) override
    {
        const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkBytes);
        Out().insert(Out().end(), pkBytes, pkBytes + p_iCount);
        return p_iCount;
    }
    // A null buffer or a zero count only asks how many bytes wait and takes none. Otherwise up to
    // p_iCount bytes are copied and removed: with 10 waiting and 4 asked for, 4 are returned and 6
    // stay. An empty queue gives -200, not 0, when bytes are asked for.
    int32_t RecvRaw(void* po_pBuffer, int32_t p_iCount) override
    {
        const int32_t iWaiting = static_cast<int32_t>(In().size());
        if (po_pBuffer == nullptr || p_iCount == 0) {
            return iWaiting;
        }
        const int32_t iTake = std::min(iWaiting, p_iCount);
        std::copy(In().begin(), In().begin() + iTake, static_cast<uint8_t*>(po_pBuffer));
        In().erase(In().begin(), In().begin() + iTake);
        return iTake > 0 ? iTake : -200;
    }
    void Close() override {}
    bool IsClosed() override { return false; }
    YStr GetLocalAddress() override { return YStr("local"); }
    YStr GetRemoteAddress() override { return YStr("remote"); }
    const char* GetTransportName() const override { return "TCP"; }
    int32_t GetByteRate() const override { return 1 << 30; }
    int32_t GetMaxChunk() const override { return 1 << 30; }

    std::shared_ptr<CRouteBenchPipe> m_pxPipe;

private:
    // Out and In mirror each other: the queue one end writes is the one the other end reads.
    // Changing one without the other would make a link read its own bytes.
    std::deque<uint8_t>& Out() { return m_bPeer ? m_pxPipe->m_xToClient : m_pxPipe->m_xToPeer; }
    std::deque<uint8_t>& In() { return m_bPeer ? m_pxPipe->m_xToPeer : m_pxPipe->m_xToClient; }
    bool m_bPeer;
};

// Each address gets a pipe; the peer's end is kept to send the records.
struct CRouteBenchNet
{
    CConMgr m_xPeerMgr{0, CNetEnv()};
    // Plain pointers for lookup by address; the links themselves are added to m_xPeerMgr.
    std::map<std::string, CRouteBenchLink*> m_xPeers;
    std::map<std::string, std::shared_ptr<CRouteBenchPipe>> m_xPipes;
};

class CRouteBenchTransport : public CAcceptMgr
{
public:
    CRouteBenchTransport(CConMgr& p_rxMgr, CRouteBenchNet& p_rxNet) : CAcceptMgr(p_rxMgr), m_rxNet(p_rxNet) {}

    // Builds both ends over one new pipe. The peer end goes to the peer manager and the maps, and
    // the client end is returned to the caller. Opening the same address again replaces its map
    // entries, so later lookups find the newest pipe.
    CConnection* CreateConnection(const char* p_pkAddress) override
    {
        auto pxPipe = std::make_shared<CRouteBenchPipe>();
        auto* pxPeer = new CRouteBenchLink(m_rxNet.m_xPeerMgr, pxPipe, true);
        m_rxNet.m_xPeerMgr.AddConnection(pxPeer);
        m_rxNet.m_xPeers[p_pkAddress] = pxPeer;
        m_rxNet.m_xPipes[p_pkAddress] = pxPipe;
        return new CRouteBenchLink(GetManager(), pxPipe, false);
    }
    const char* GetName() const override { return "TCP"; }
    bool StartAccept(const char*) override { return false; }
    void StopAccept() override {}
    bool IsAccepting() const override { return false; }
    void Poll() override {}

private:
    // Held by reference, so the net has to outlive the transport. In main xNet is declared before
    // the connection manager and is therefore destroyed after it.
    CRouteBenchNet& m_rxNet;
};

class CRouteBenchMode : public CClient
{
public:
    bool Init() override { return true; }
    int32_t GetLocalPlayerID() const override { return 1; }
};

// Joins the parts under test: RouteMessage passes each message to the router, and HandleGameCmd
// passes game commands to the handler, whose state main reads after a run. The remaining callbacks
// do nothing or return fixed values, which keeps their cost out of the figures.
class CRouteBenchHost : public IClientConHost, public cln::IMsgRouteHost, public cln::IGameCmdHost
{
public:
    bool RouteMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override
    {
        return m_xRouter.RouteMessage(p_rxFrom, p_krMsg);
    }
    void Quit() override {}
    CClient* GetMode() const override { return const_cast<CRouteBenchMode*>(&m_xMode); }
    IEvtInterface* GetEvtInterface() override { return nullptr; }
    bool OpenServerLink(const YStr&) override { return false; }
    void SetConnectFailure() override {}
    bool HandleGameCmd(const CEvtPointer& p_krMsg) override { return m_xGameCmds.HandleGameCmd(p_krMsg); }
    CPropDB* GetDataServerSettings() override { return nullptr; }
    void ClearDataServerSettingsModified() override {}
    void WriteDebugLine(const char*) override {}
    bool SendToServer(const CEvtPointer&) override { return true; }
    float GetRenderingSetting(const char*, float p_fDefault) override { return p_fDefault; }
    void SetTargetFrameRate(float) override {}
    void OnGameStarted() override {}
    void SetLevelCamera(const Vec3&, const Vec3&) override {}
    void TouchAllMaterials() override {}
    void SetServerTable(std::vector<YStr>) override {}

    CRouteBenchMode m_xMode;
    // The router and the handler are given the host while it is still being constructed; m_xMode,
    // declared above them, already exists by then.
    cln::CMsgRouter m_xRouter{*this};
    cln::CGameCmdHandler m_xGameCmds{*this};
};

std::vector<CEvtPointer> RouteBenchMix()
{
    std::vector<CEvtPointer> vxMix(6);
    ZEM::BuildSGameCmd7(vxMix[0], 0.5f, YStr("Loading terrain"));
    ZEM::BuildSGameCmd72(vxMix[1], 1, 2.0f);
    ZEM::BuildSGameCmd20(vxMix[2], 0x02, YStr("hello there"));
    ZEM::BuildSGameCmd5(vxMix[3], 4);
    ZEM::BuildSGameCmd6(vxMix[4], 4);
    ZEM::BuildSRegions2(vxMix[5], CGuid());
    return vxMix;
}

// Sends the records from the peer's end and keeps the bytes that arrive.
std::deque<uint8_t> RouteBenchRecord(CRouteBenchNet& p_rxNet, const std::string& p_krAddress)
{
    const std::vector<CEvtPointer> vxMix = RouteBenchMix();
    CRouteBenchLink* pxPeer = p_rxNet.m_xPeers[p_krAddress];
    for (int i = 0; i < kiRecords; ++i) {
        // The six messages take turns. As 100,000 is 6 x 16,666 + 4, the first four are sent
        // 16,667 times and the last two 16,666 times.
        const CEvtPointer& krMsg = vxMix[static_cast<size_t>(i) % vxMix.size()];
        CMsgRecord* pxRecord = MsgRecordFromBlock(krMsg.Get());
        pxPeer->Send(pxRecord, static_cast<int32_t>(pxRecord->m_iSize));
        // The record belongs to this loop, which makes one for each send and frees it straight
        // afterwards.
        FreeMsgRecord(pxRecord);
        // Updates the peer manager after every 1,000 sends, first at i = 999, so the records are
        // passed on in portions rather than all at the end.
        if (i % 1000 == 999) {
            p_rxNet.m_xPeerMgr.Update(-1);
        }
    }
    p_rxNet.m_xPeerMgr.Update(-1);
    // Returns a copy. The original bytes stay in the pipe until the first timed run overwrites the
    // queue.
    return p_rxNet.m_xPipes[p_krAddress]->m_xToClient;
}

}  // namespace

int main()
{
    CRouteBenchNet xNet;
    CClientConEnv xEnv;
    xEnv.m_xNet.m_fnCreateTransport = [&xNet](CConMgr& p_rxMgr, const char*) -> CAcceptMgr* {
        return new CRouteBenchTransport(p_rxMgr, xNet);
    };
    xEnv.m_iMaxConnectAttempts = 1;
    CClientConMgr xMgr(std::move(xEnv));
    CRouteBenchHost xHost;
    // Two addresses, so two separate pipes; the records travel only through the one for port 4000.
    if (!xMgr.Connect(&xHost, -1, YStr("127.0.0.1:1111")) || !xMgr.OpenServerLink(YStr("127.0.0.1:4000"))) {
        std::printf("bench links not opened\n");
        return 1;
    }
    // Pumped once before anything is recorded, so work left over from opening the links falls
    // outside the timed runs.
    xMgr.Pump();
    const std::deque<uint8_t> xStream = RouteBenchRecord(xNet, "127.0.0.1:4000");
    CRouteBenchPipe& rxPipe = *xNet.m_xPipes["127.0.0.1:4000"];
    const CConnectionPtr xLink = xMgr.GetServerLink();

    bench::Report(
        "pump+route+stats 100k", "decode alone", 9,
        [&] {
            // Assigning the queue replaces whatever it held, so every run starts from the same
            // bytes. The other side makes the same copy, so its cost falls on both.
            rxPipe.m_xToClient = xStream;
            xMgr.Pump();
            bench::Keep(static_cast<long long>(xHost.m_xGameCmds.GetState().m_iProcessMask));
        },
        [&] {
            rxPipe.m_xToClient = xStream;
            long long iCount = 0;
            std::vector<uint8_t> viRecord;
            // Calling Receive without a buffer gives the length of the next record, and the second
            // call reads it. The loop ends when no positive length comes back. viRecord is reused,
            // so it allocates only when a record is longer than its capacity.
            for (int32_t iLength = xLink->Receive(nullptr, 0); iLength > 0; iLength = xLink->Receive(nullptr, 0)) {
                viRecord.resize(static_cast<size_t>(iLength));
                const int32_t iRead = xLink->Receive(viRecord.data(), iLength);
                CEvtPointer xMsg = MsgFromReceivedRecord(viRecord.data(), iRead, 0);
                // A record that yields no message adds 0 and the loop goes on.
                iCount += xMsg ? static_cast<long long>(xMsg->m_iSize) : 0;
            }
            bench::Keep(iCount);
        });
    return 0;
}
