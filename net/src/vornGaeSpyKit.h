#pragma once
// The GameSpy services the wrapper calls: query and reporting, server
// browsing, the reliable UDP transport GT2 and NAT negotiation. The vendor
// kit is not part of this program; the wrapper sees only this seam, and the
// program's own kit (vornGaeSpyNoKit.h) offers none of the services.
#include "yem/yStr.h"

#include <cstdint>

// One GT2 connection, owned by the kit.
class CGT2Link;

// The kit's calls back into the wrapper, made from inside the kit's own
// calls (Connect, Think, NatThink, NatProcess).
class IGaeSpySink
{
public:
    virtual ~IGaeSpySink() = default;
    virtual void OnConnected(CGT2Link* p_pxLink, int32_t p_iResult, const char* p_pkMessage) = 0;
    virtual void OnReceived(CGT2Link* p_pxLink, const uint8_t* p_pkData, int32_t p_iLength) = 0;
    virtual void OnClosed(CGT2Link* p_pxLink, int32_t p_iReason) = 0;
    // A host's listening socket was asked for a connection; the sink
    // answers with the kit's Accept or Reject.
    virtual void OnConnectAttempt(CGT2Link* p_pxLink, const uint8_t* p_pkMessage, int32_t p_iLength) = 0;
    virtual void OnNatProgress(int32_t p_iState) = 0;
    // p_iIp in network order, p_iPort in host order.
    virtual void OnNatCompleted(int32_t p_iResult, uint32_t p_iIp, uint16_t p_iPort) = 0;
};

class IGaeSpyKit
{
public:
    // The operating-system socket value of "no socket".
    static constexpr uintptr_t kiNoSocket = ~static_cast<uintptr_t>(0);

    virtual ~IGaeSpyKit() = default;
    virtual void SetSink(IGaeSpySink* p_pxSink) = 0;

    // GT2.
    virtual bool HasSocket() const = 0;
    virtual uintptr_t GetOsSocket() const = 0;
    virtual YStr GetPublicAddressText() const = 0;
    // 0 on success with the new link in po_rpLink; blocks until the peer
    // answered or the time-out ran out.
    virtual int32_t Connect(const char* p_pkAddress, const uint8_t* p_pkMessage, int32_t p_iLength,
                            int32_t p_iTimeoutMs, CGT2Link*& po_rpLink) = 0;
    // Connect attempts reach the sink's OnConnectAttempt from now on.
    virtual void Listen() = 0;
    virtual void Accept(CGT2Link* p_pxLink) = 0;
    virtual void Reject(CGT2Link* p_pxLink, const char* p_pkReason) = 0;
    virtual void Think() = 0;
    virtual int32_t GetFreeSendSpace(CGT2Link* p_pxLink) = 0;
    virtual void SendReliable(CGT2Link* p_pxLink, const uint8_t* p_pkData, int32_t p_iLength) = 0;
    virtual void CloseLink(CGT2Link* p_pxLink) = 0;
    // In network order.
    virtual uint32_t GetRemoteIp(CGT2Link* p_pxLink) = 0;
    virtual uint16_t GetRemotePort(CGT2Link* p_pxLink) = 0;

    // Query and reporting, server browsing.
    virtual void ReportStateChanged() = 0;
    virtual void ShutReporting() = 0;
    virtual void ClearServerBrowser() = 0;

    // NAT negotiation. The availability poll answers 0 while it waits,
    // then 1 (available), 2 (unavailable) or 3 (temporarily unavailable).
    virtual void StartAvailabilityCheck(const char* p_pkGameName) = 0;
    virtual int32_t PollAvailability() = 0;
    // The leading bytes of the negotiation protocol's datagrams; null when
    // the kit has no negotiation.
    static constexpr int32_t kiMagicBytes = 6;
    virtual const uint8_t* GetNegotiationMagic() const = 0;
    virtual int32_t BeginNegotiation(uintptr_t p_iOsSocket, int32_t p_iCookie, bool p_bServer) = 0;
    virtual void NegotiationThink() = 0;
    virtual void ProcessNegotiationData(const uint8_t* p_pkData, int32_t p_iLength, uint32_t p_iIp,
                                        uint16_t p_iPort) = 0;
    virtual void CancelNegotiation(int32_t p_iCookie) = 0;
    virtual void FreeNegotiations() = 0;
    virtual void SendNatCookie(const char* p_pkAddress, int32_t p_iPort, int32_t p_iCookie) = 0;
};
