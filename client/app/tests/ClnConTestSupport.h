#pragma once
// Test doubles for the client's connection manager: an in-memory network of
// listening peers reached through a fake "TCP" transport, a hand-driven
// clock, captured log lines and an application host that records what the
// manager tells it.
#include "clnApp/clnClientConMgr.h"
#include "net/vornSend.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace clntest {

using Bytes = std::vector<uint8_t>;

// Both directions of one link; a closed end is seen by the other at once.
struct PipePair
{
    std::deque<uint8_t> m_xToPeer;
    std::deque<uint8_t> m_xToClient;
    bool m_bClientClosed = false;
    bool m_bPeerClosed = false;
};

class PipeConnection : public CConnection
{
public:
    PipeConnection(CConMgr& p_rxMgr, std::shared_ptr<PipePair> p_pxPair, bool p_bPeerSide)
        : CConnection(p_rxMgr), m_pxPair(std::move(p_pxPair)), m_bPeerSide(p_bPeerSide)
    {
    }

    bool Connect(const char* p_pkAddress) override { return m_fnConnect && m_fnConnect(*this, p_pkAddress); }
    int32_t SendRaw(const void* p_pkBytes, int32_t p_iCount) override
    {
        if (m_pxPair->m_bPeerClosed || m_pxPair->m_bClientClosed) {
            return -1;
        }
        const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkBytes);
        Out().insert(Out().end(), pkBytes, pkBytes + p_iCount);
        return p_iCount;
    }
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
    void Close() override { (m_bPeerSide ? m_pxPair->m_bPeerClosed : m_pxPair->m_bClientClosed) = true; }
    // The client sees the peer's close once it has read all the peer sent;
    // the peer keeps its end open so that tests read the client's goodbyes.
    bool IsClosed() override
    {
        if (m_bPeerSide) {
            return m_pxPair->m_bPeerClosed;
        }
        return m_pxPair->m_bClientClosed || (m_pxPair->m_bPeerClosed && In().empty());
    }
    YStr GetLocalAddress() override { return YStr("local"); }
    YStr GetRemoteAddress() override { return YStr("remote"); }
    const char* GetTransportName() const override { return "TCP"; }
    int32_t GetByteRate() const override { return 1 << 30; }
    int32_t GetMaxChunk() const override { return 1 << 30; }

    std::function<bool(PipeConnection&, const char*)> m_fnConnect;
    std::shared_ptr<PipePair> m_pxPair;

private:
    std::deque<uint8_t>& Out() { return m_bPeerSide ? m_pxPair->m_xToClient : m_pxPair->m_xToPeer; }
    std::deque<uint8_t>& In() { return m_bPeerSide ? m_pxPair->m_xToPeer : m_pxPair->m_xToClient; }
    bool m_bPeerSide;
};

// A received record taken apart.
struct Record
{
    std::string m_sTag;
    int32_t m_iCommand = 0;
    int32_t m_iClientId = 0;
    Bytes m_viPayload;
    Bytes m_viWhole;
};

Record ParseRecord(const Bytes& p_krBytes);
Bytes MakeRecord(const char* p_pkTag, uint16_t p_iCommand, const Bytes& p_krPayload);

// A listening peer: the local data server or a game server.
class FakePeer
{
public:
    explicit FakePeer(int64_t& p_riNowMs);

    // Services the peer's links; what arrived since the last call.
    std::vector<Record> Receive();
    // All records received so far.
    const std::vector<Record>& History() const { return m_vxHistory; }
    int32_t CountOf(const char* p_pkTag, int32_t p_iCommand) const;
    // Queued on every link, sent in one frame.
    void SendRecords(const std::vector<Bytes>& p_krRecords);
    void SendRecord(const Bytes& p_krRecord) { SendRecords({p_krRecord}); }
    void Send(const char* p_pkTag, uint16_t p_iCommand, const Bytes& p_krPayload = {});
    void SendMsg(const CEvtPointer& p_krMsg);
    // Raw bytes on the record stream, unchecked: a malformed record.
    void SendRawStream(const Bytes& p_krStream);
    void CloseLinks();
    bool HasLink() const { return m_xMgr.NumConnections() > 0; }

    CConMgr m_xMgr;
    std::vector<PipeConnection*> m_vpLinks;

private:
    std::vector<Record> m_vxHistory;
};

class FakeNet
{
public:
    FakePeer& Listen(const std::string& p_krAddress);
    void StopListening(const std::string& p_krAddress) { m_xPeers.erase(p_krAddress); }
    FakePeer* Find(const std::string& p_krAddress);

    int64_t m_iNowMs = 50000;
    int32_t m_iSleeps = 0;
    // Runs at each sleep of the client, before the clock moves.
    std::function<void()> m_fnOnSleep;
    std::vector<CLaunchCommand> m_vxStarted;
    bool m_bStartWorks = true;

    CClientConEnv MakeEnv();

private:
    std::map<std::string, std::unique_ptr<FakePeer>> m_xPeers;
};

struct FakeEvents : IEvtInterface
{
    void Evt_OnConnectFailed() override { ++m_iConnectFailed; }
    int32_t m_iConnectFailed = 0;
};

struct FakeHost : IClientConHost
{
    bool RouteMessage(CConnection&, const CEvtPointer& p_krMsg) override;
    void Quit() override { ++m_iQuits; }
    void OnServerStarted(bool p_bRemote) override { m_vbStarted.push_back(p_bRemote); }
    void OnServerClosed() override
    {
        ++m_iClosed;
        if (m_fnOnClosed) {
            m_fnOnClosed();
        }
    }
    void OnGameSpyInitFailed() override { ++m_iGameSpyFailed; }
    IEvtInterface* GetEvtInterface() override { return &m_xEvents; }
    bool OfferToSendHook(const CEvtPointer&) override { return m_bHookPasses; }
    void ClearServerList() override { m_vsServers.clear(); }
    void AddServerListEntry(const YStr& p_krRemote, const YStr& p_krLocal) override
    {
        m_vsServers.push_back(std::string(p_krRemote.c_str()) + "|" + p_krLocal.c_str());
    }

    std::vector<std::string> m_vsRouted;
    bool m_bRouteTakes = true;
    // Runs after each routed message is noted.
    std::function<void()> m_fnOnRoute;
    int32_t m_iQuits = 0;
    std::vector<bool> m_vbStarted;
    int32_t m_iClosed = 0;
    std::function<void()> m_fnOnClosed;
    int32_t m_iGameSpyFailed = 0;
    FakeEvents m_xEvents;
    bool m_bHookPasses = true;
    std::vector<std::string> m_vsServers;
};

// The client's and the model's log lines of one test, written as
// "channel: text"; the connection library's "VORN" lines are left out.
class LogCapture : public tltest::CLogCapture
{
public:
    bool Has(const std::string& p_krText) const;
    int32_t Count(const std::string& p_krText) const;
    std::vector<std::string> Lines() const;
};

CGuid MakeGuid(uint8_t p_iSeed);

}  // namespace clntest
