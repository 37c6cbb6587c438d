#pragma once
// An in-process GameSpy kit for tests: kits on one hub reach each other by
// "127.0.0.1:<port>", where the port is that of a real loopback UDP socket
// each kit owns as its GT2 socket's operating-system socket. Connect
// attempts, data and closes travel through the hub and reach the other
// kit's sink in its Think, as the real service's callbacks do. NAT
// negotiation answers as the test sets it up.
#include "vornGaeSpyKit.h"

#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gstest {

class CLoopKit;

class CLoopHub
{
public:
    std::mutex m_xLock;
    std::condition_variable m_xAnswered;
    std::map<std::string, CLoopKit*> m_xListening;
};

class CLoopKit : public IGaeSpyKit
{
public:
    static constexpr uint8_t kviMagic[kiMagicBytes] = {0xFD, 0xFC, 'L', 'O', 'O', 'P'};

    explicit CLoopKit(CLoopHub& p_rxHub);
    ~CLoopKit() override;

    // "127.0.0.1:<port>" of the UDP socket.
    std::string GetAddress() const;
    uint16_t GetPort() const { return m_iPort; }
    // Offers a connect attempt from the address with the message to this
    // kit's next Think: 1 accepted, 2 rejected, 0 no answer in time.
    int32_t Attempt(uint32_t p_iIp, uint16_t p_iPort, const std::string& p_krMessage, std::string* po_psReason);

    void SetSink(IGaeSpySink* p_pxSink) override { m_pxSink = p_pxSink; }
    bool HasSocket() const override { return m_iSocket != INVALID_SOCKET; }
    uintptr_t GetOsSocket() const override { return m_iSocket; }
    YStr GetPublicAddressText() const override { return YStr(m_sPublic.c_str()); }
    int32_t Connect(const char* p_pkAddress, const uint8_t* p_pkMessage, int32_t p_iLength, int32_t p_iTimeoutMs,
                    CGT2Link*& po_rpLink) override;
    void Listen() override;
    void Accept(CGT2Link* p_pxLink) override;
    void Reject(CGT2Link* p_pxLink, const char* p_pkReason) override;
    void Think() override;
    int32_t GetFreeSendSpace(CGT2Link*) override { return m_iFreeSpace; }
    void SendReliable(CGT2Link* p_pxLink, const uint8_t* p_pkData, int32_t p_iLength) override;
    void CloseLink(CGT2Link* p_pxLink) override;
    uint32_t GetRemoteIp(CGT2Link* p_pxLink) override;
    uint16_t GetRemotePort(CGT2Link* p_pxLink) override;
    void ReportStateChanged() override { ++m_iReports; }
    void ShutReporting() override {}
    void ClearServerBrowser() override { ++m_iBrowserClears; }
    void StartAvailabilityCheck(const char*) override {}
    int32_t PollAvailability() override { return m_iAvailability; }
    const uint8_t* GetNegotiationMagic() const override { return kviMagic; }
    int32_t BeginNegotiation(uintptr_t p_iOsSocket, int32_t p_iCookie, bool p_bServer) override;
    void NegotiationThink() override;
    void ProcessNegotiationData(const uint8_t* p_pkData, int32_t p_iLength, uint32_t, uint16_t) override;
    void CancelNegotiation(int32_t p_iCookie) override { m_iCancelled = p_iCookie; }
    void FreeNegotiations() override {}
    void SendNatCookie(const char*, int32_t, int32_t) override { ++m_iCookiesSent; }

    // Set up by tests.
    std::string m_sPublic = "127.0.0.1";
    std::atomic<int32_t> m_iFreeSpace{4096};
    std::atomic<int32_t> m_iThinkBlockMs{0};
    int32_t m_iAvailability = 1;
    int32_t m_iBeginResult = 0;
    // The result the negotiation completes with on the first think; -1 never.
    int32_t m_iCompletion = -1;
    uint32_t m_iPartnerIp = 0;
    uint16_t m_iPartnerPort = 0;

    // Seen by tests.
    std::atomic<int32_t> m_iThinksBegun{0};
    std::atomic<int32_t> m_iThinks{0};
    std::atomic<int32_t> m_iConnects{0};
    std::atomic<int32_t> m_iCookiesSent{0};
    std::atomic<int32_t> m_iBegins{0};
    std::atomic<int32_t> m_iBeginCookie{0};
    std::atomic<int32_t> m_iProcessed{0};
    std::atomic<int32_t> m_iCancelled{0};
    std::atomic<int32_t> m_iReports{0};
    std::atomic<int32_t> m_iLinkCloses{0};
    std::atomic<int32_t> m_iBrowserClears{0};
    std::vector<std::string> m_vsConnectTargets;

private:
    struct CEvent
    {
        int32_t m_iKind;  // 0 attempt, 1 data, 2 close
        CGT2Link* m_pxLink;
        std::vector<uint8_t> m_viData;
    };

    CGT2Link* NewLink(uint32_t p_iIp, uint16_t p_iPort);
    void Post(CLoopKit& p_rxTo, CEvent p_xEvent);

    CLoopHub& m_rxHub;
    IGaeSpySink* m_pxSink = nullptr;
    SOCKET m_iSocket = INVALID_SOCKET;
    uint16_t m_iPort = 0;
    bool m_bCompleted = false;
    std::deque<CEvent> m_xEvents;
    std::vector<std::unique_ptr<CGT2Link>> m_vxLinks;
};

// A UDP socket for sending datagrams at a kit's socket.
class CUdpSender
{
public:
    CUdpSender();
    ~CUdpSender();
    void SendTo(uint16_t p_iPort, const std::vector<uint8_t>& p_krData) const;

private:
    SOCKET m_iSocket;
};

uint32_t LoopIp();

// Polls p_krDone every 2 ms; false when it is still not done after the timeout.
inline bool WaitFor(const std::function<bool()>& p_krDone, int32_t p_iTimeoutMs = 5000)
{
    const ULONGLONG iEnd = GetTickCount64() + static_cast<ULONGLONG>(p_iTimeoutMs);
    while (!p_krDone()) {
        if (GetTickCount64() > iEnd) {
            return false;
        }
        Sleep(2);
    }
    return true;
}

}  // namespace gstest
