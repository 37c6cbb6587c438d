/*
 * Implements the loop kit, which carries connect attempts, data and closes between kits in one
 * process. A call on one kit queues an event for the kit at the other end, and that kit's next
 * Think passes it to its sink. The hub's single mutex guards the event queues, the link lists and
 * the table of listeners, and its condition variable wakes callers that wait for an answer. The
 * sink is called without that mutex, because its handlers may call back into the kit. A small UDP
 * sender for raw datagrams completes the set.
 */
#include "vornGaeSpyLoopKit.h"

#include "yem/yPlatform.h"

#include <ws2tcpip.h>

#include <chrono>
#include <cstring>

// One end of a connection, owned by the kit in m_pxOwner. The peer is null for links made by
// Attempt and after either end closes. Its fields change only under the hub's lock.
class CGT2Link
{
public:
    gstest::CLoopKit* m_pxOwner = nullptr;
    CGT2Link* m_pxPeer = nullptr;
    uint32_t m_iIp = 0;
    uint16_t m_iPort = 0;
    int32_t m_iAnswer = 0;  // 0 pending, 1 accepted, 2 rejected
    std::string m_sReason;
    bool m_bClosed = false;
};

namespace gstest {

// In network byte order, as sockaddr_in stores it.
uint32_t LoopIp()
{
    return inet_addr("127.0.0.1");
}

CLoopKit::CLoopKit(CLoopHub& p_rxHub) : m_rxHub(p_rxHub)
{
    InitWinsock();
    m_iSocket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // The port stays zero, so the system picks a free one and getsockname reads it back. If either
    // call fails, m_iPort remains 0.
    sockaddr_in xAddress{};
    xAddress.sin_family = AF_INET;
    xAddress.sin_addr.s_addr = LoopIp();
    int iLength = sizeof xAddress;
    if (bind(m_iSocket, reinterpret_cast<sockaddr*>(&xAddress), sizeof xAddress) == 0 &&
        getsockname(m_iSocket, reinterpret_cast<sockaddr*>(&xAddress), &iLength) == 0) {
        m_iPort = ntohs(xAddress.sin_port);
    }
}

// The hub must outlive its kits. Leaving the table keeps new connects away, and clearing the
// peers' pointers turns later sends from the other end into no-ops instead of uses of a freed
// link.
CLoopKit::~CLoopKit()
{
    std::lock_guard<std::mutex> xGuard(m_rxHub.m_xLock);
    m_rxHub.m_xListening.erase(GetAddress());
    for (const std::unique_ptr<CGT2Link>& krLink : m_vxLinks) {
        if (krLink->m_pxPeer != nullptr) {
            krLink->m_pxPeer->m_pxPeer = nullptr;
        }
    }
    closesocket(m_iSocket);
}

std::string CLoopKit::GetAddress() const
{
    return "127.0.0.1:" + std::to_string(m_iPort);
}

// The caller holds the hub's lock. Links stay in the list until the kit is destroyed, even after a
// close, so the raw pointers in queued events and in the sink remain valid.
CGT2Link* CLoopKit::NewLink(uint32_t p_iIp, uint16_t p_iPort)
{
    m_vxLinks.push_back(std::make_unique<CGT2Link>());
    CGT2Link* pxLink = m_vxLinks.back().get();
    pxLink->m_pxOwner = this;
    pxLink->m_iIp = p_iIp;
    pxLink->m_iPort = p_iPort;
    return pxLink;
}

// Locks nothing itself: the caller must already hold the hub's lock, which also covers the
// receiving kit's queue.
void CLoopKit::Post(CLoopKit& p_rxTo, CEvent p_xEvent)
{
    p_rxTo.m_xEvents.push_back(std::move(p_xEvent));
}

int32_t CLoopKit::Attempt(uint32_t p_iIp, uint16_t p_iPort, const std::string& p_krMessage, std::string* po_psReason)
{
    std::unique_lock<std::mutex> xGuard(m_rxHub.m_xLock);
    CGT2Link* pxLink = NewLink(p_iIp, p_iPort);
    Post(*this, CEvent{0, pxLink, std::vector<uint8_t>(p_krMessage.begin(), p_krMessage.end())});
    // The wait releases the lock so that Accept or Reject can answer. It blocks this thread, so
    // the kit's Think has to run on another one.
    m_rxHub.m_xAnswered.wait_for(xGuard, std::chrono::seconds(5), [&] { return pxLink->m_iAnswer != 0; });
    if (po_psReason != nullptr) {
        *po_psReason = pxLink->m_sReason;
    }
    return pxLink->m_iAnswer;
}

// Returns 0 when accepted, 1 when rejected and -1 when nobody listens or the time runs out.
// Without a listener the sink hears nothing; after a timeout it gets OnConnected with result 1
// before the -1 is returned.
int32_t CLoopKit::Connect(const char* p_pkAddress, const uint8_t* p_pkMessage, int32_t p_iLength, int32_t p_iTimeoutMs,
                          CGT2Link*& po_rpLink)
{
    ++m_iConnects;
    po_rpLink = nullptr;
    std::unique_lock<std::mutex> xGuard(m_rxHub.m_xLock);
    m_vsConnectTargets.push_back(p_pkAddress);
    auto itHost = m_rxHub.m_xListening.find(p_pkAddress);
    if (itHost == m_rxHub.m_xListening.end()) {
        return -1;
    }
    CLoopKit& rxHost = *itHost->second;
    // Each end records the other's port: the caller's link holds the host's, and the host's link
    // holds the caller's.
    CGT2Link* pxOwn = NewLink(LoopIp(), rxHost.m_iPort);
    CGT2Link* pxHostSide = rxHost.NewLink(LoopIp(), m_iPort);
    pxOwn->m_pxPeer = pxHostSide;
    pxHostSide->m_pxPeer = pxOwn;
    Post(rxHost, CEvent{0, pxHostSide, std::vector<uint8_t>(p_pkMessage, p_pkMessage + p_iLength)});
    m_rxHub.m_xAnswered.wait_for(xGuard, std::chrono::milliseconds(p_iTimeoutMs),
                                 [&] { return pxHostSide->m_iAnswer != 0 || pxOwn->m_pxPeer == nullptr; });
    // The host's link may already be freed if its kit was destroyed, so it is read only while the
    // peer pointer is set. A lost peer counts as a rejection (2) with an empty reason.
    const int32_t iAnswer = pxOwn->m_pxPeer != nullptr ? pxHostSide->m_iAnswer : 2;
    const std::string sReason = pxOwn->m_pxPeer != nullptr ? pxHostSide->m_sReason : std::string();
    xGuard.unlock();
    // The sink is never called with the hub locked.
    if (iAnswer == 1) {
        m_pxSink->OnConnected(pxOwn, 0, nullptr);
        po_rpLink = pxOwn;
        return 0;
    }
    m_pxSink->OnConnected(pxOwn, 1, sReason.c_str());
    return iAnswer == 0 ? -1 : 1;
}

void CLoopKit::Listen()
{
    std::lock_guard<std::mutex> xGuard(m_rxHub.m_xLock);
    m_rxHub.m_xListening[GetAddress()] = this;
}

void CLoopKit::Accept(CGT2Link* p_pxLink)
{
    std::lock_guard<std::mutex> xGuard(m_rxHub.m_xLock);
    p_pxLink->m_iAnswer = 1;
    // Waiters of all kits share one condition variable, so all are woken and each tests its own
    // link.
    m_rxHub.m_xAnswered.notify_all();
}

void CLoopKit::Reject(CGT2Link* p_pxLink, const char* p_pkReason)
{
    std::lock_guard<std::mutex> xGuard(m_rxHub.m_xLock);
    p_pxLink->m_iAnswer = 2;
    p_pxLink->m_sReason = p_pkReason != nullptr ? p_pkReason : "";
    m_rxHub.m_xAnswered.notify_all();
}

void CLoopKit::Think()
{
    // The two counters bracket the optional sleep, so a test can catch a Think while it blocks.
    // m_iThinks rises before the events are delivered, so it does not prove that they have
    // arrived.
    ++m_iThinksBegun;
    if (m_iThinkBlockMs.load() > 0) {
        Sleep(static_cast<DWORD>(m_iThinkBlockMs.load()));
    }
    ++m_iThinks;
    std::deque<CEvent> xEvents;
    {
        std::lock_guard<std::mutex> xGuard(m_rxHub.m_xLock);
        // Taking the whole queue at once lets handlers call Accept or SendReliable, which lock the
        // same non-recursive mutex. Events posted meanwhile wait for the next Think.
        xEvents.swap(m_xEvents);
    }
    for (CEvent& rxEvent : xEvents) {
        const int32_t iLength = static_cast<int32_t>(rxEvent.m_viData.size());
        if (rxEvent.m_iKind == 0) {
            m_pxSink->OnConnectAttempt(rxEvent.m_pxLink, rxEvent.m_viData.data(), iLength);
        } else if (rxEvent.m_iKind == 1) {
            m_pxSink->OnReceived(rxEvent.m_pxLink, rxEvent.m_viData.data(), iLength);
        } else {
            m_pxSink->OnClosed(rxEvent.m_pxLink, 1);
        }
    }
}

void CLoopKit::SendReliable(CGT2Link* p_pxLink, const uint8_t* p_pkData, int32_t p_iLength)
{
    std::lock_guard<std::mutex> xGuard(m_rxHub.m_xLock);
    // Data for a closed or peerless link is dropped silently. The configured free space does not
    // shrink with what is sent.
    if (p_pxLink->m_pxPeer != nullptr && !p_pxLink->m_bClosed) {
        CGT2Link* pxPeer = p_pxLink->m_pxPeer;
        Post(*pxPeer->m_pxOwner, CEvent{1, pxPeer, std::vector<uint8_t>(p_pkData, p_pkData + p_iLength)});
    }
}

void CLoopKit::CloseLink(CGT2Link* p_pxLink)
{
    ++m_iLinkCloses;
    std::lock_guard<std::mutex> xGuard(m_rxHub.m_xLock);
    p_pxLink->m_bClosed = true;
    // Only the first close of a pair queues an event, since both peer pointers are cleared here.
    // The closing side's own sink gets no OnClosed.
    if (CGT2Link* pxPeer = p_pxLink->m_pxPeer) {
        Post(*pxPeer->m_pxOwner, CEvent{2, pxPeer, {}});
        pxPeer->m_pxPeer = nullptr;
        p_pxLink->m_pxPeer = nullptr;
    }
    // Wakes a Connect still waiting on this pair, which sees its peer gone.
    m_rxHub.m_xAnswered.notify_all();
}

uint32_t CLoopKit::GetRemoteIp(CGT2Link* p_pxLink)
{
    return p_pxLink != nullptr ? p_pxLink->m_iIp : 0;
}

uint16_t CLoopKit::GetRemotePort(CGT2Link* p_pxLink)
{
    return p_pxLink != nullptr ? p_pxLink->m_iPort : 0;
}

int32_t CLoopKit::BeginNegotiation(uintptr_t, int32_t p_iCookie, bool)
{
    ++m_iBegins;
    m_iBeginCookie = p_iCookie;
    // Rearms the result, so each negotiation can complete once.
    m_bCompleted = false;
    return m_iBeginResult;
}

void CLoopKit::NegotiationThink()
{
    // Any result from 0 up is reported a single time, however often this is called.
    if (m_iCompletion >= 0 && !m_bCompleted) {
        m_bCompleted = true;
        m_pxSink->OnNatCompleted(m_iCompletion, m_iPartnerIp, m_iPartnerPort);
    }
}

void CLoopKit::ProcessNegotiationData(const uint8_t* p_pkData, int32_t p_iLength, uint32_t, uint16_t)
{
    // The length test comes first so that a short datagram is never compared beyond its end.
    if (p_iLength >= kiMagicBytes && std::memcmp(p_pkData, kviMagic, kiMagicBytes) == 0) {
        ++m_iProcessed;
    }
}

CUdpSender::CUdpSender()
{
    InitWinsock();
    m_iSocket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
}

CUdpSender::~CUdpSender()
{
    closesocket(m_iSocket);
}

// Takes the port in host order, as GetPort returns it.
void CUdpSender::SendTo(uint16_t p_iPort, const std::vector<uint8_t>& p_krData) const
{
    sockaddr_in xTo{};
    xTo.sin_family = AF_INET;
    xTo.sin_addr.s_addr = LoopIp();
    xTo.sin_port = htons(p_iPort);
    sendto(m_iSocket, reinterpret_cast<const char*>(p_krData.data()), static_cast<int>(p_krData.size()), 0,
           reinterpret_cast<const sockaddr*>(&xTo), sizeof xTo);
}

}  // namespace gstest
