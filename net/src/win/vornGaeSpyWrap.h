#pragma once
// The GameSpy service wrapper: the own server's description, the browsed
// servers, the GT2 connections with their received data, the partner
// addresses and the error list, with the services' periodic work on threads
// of its own ("GameSpyWrapCommTick", "GameSpyWrapNATNegTick") under one lock.
// The services come from a kit (vornGaeSpyKit.h); the program's kit has none.
//
// GS peers are as untrusted as any network peer: the connect-request text
// only tells our own program's links apart, it authenticates nobody.
#include "vornGaeSpyKit.h"
#include "vornGaeSpyLinks.h"
#include "vornGaeSpyTables.h"
#include "yem/win/yCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CGaeSpyWrap;

// The connect-request text both ends share (32 bytes, sent without a zero).
constexpr char kpkGaeSpyConnectText[] = "VORN-GS-CONNECT-REQUEST-00000001";
constexpr int32_t kiGaeSpyConnectTextLength = sizeof(kpkGaeSpyConnectText) - 1;
static_assert(kiGaeSpyConnectTextLength == 32, "the connect request is 32 bytes");

// Holds the wrapper's lock for a scope.
class CGaeSpyGuard
{
public:
    explicit CGaeSpyGuard(YCriticalSection& p_rxLock) : m_rxLock(p_rxLock) { m_rxLock.Enter(); }
    ~CGaeSpyGuard() { m_rxLock.Leave(); }
    CGaeSpyGuard(const CGaeSpyGuard&) = delete;
    CGaeSpyGuard& operator=(const CGaeSpyGuard&) = delete;

private:
    YCriticalSection& m_rxLock;
};

// What the process's GT2 services hold: the browsed servers, the
// connection entries and the listening state.
struct CGT2Holder
{
    std::vector<CGameServerInfo> m_vxServers;
    CGaeSpyConnTable m_xConns;
    bool m_bListening = false;
};

class CGaeSpyWrapImpl : public IGaeSpySink
{
public:
    static constexpr uint32_t kiCommSleepMs = 5;
    static constexpr uint32_t kiNatSleepMs = 100;
    static constexpr uint32_t kiConnectWaitMs = 200;
    static constexpr int32_t kiConnectTimeoutMs = 10000;
    static constexpr uint32_t kiSuccessPacketsMs = 5000;
    static constexpr uint32_t kiFailurePacketsMs = 4000;
    // ConnectToServer gives a negotiation this long before the last packets.
    static constexpr uint32_t kiNatTimeoutMs = 30000;
    static constexpr uint32_t kiAvailabilityTimeoutMs = 10000;
    static constexpr int32_t kiStopSteps = 99;
    static constexpr int32_t kiDatagramsPerPass = 32;
    static constexpr int32_t kiDatagramBytes = 255;

    CGaeSpyWrapImpl(CGaeSpyWrap& p_rxOwner, IGaeSpyKit& p_rxKit);
    ~CGaeSpyWrapImpl() override;

    YCriticalSection& GetLock() { return m_xLock; }
    IGaeSpyKit& GetKit() { return m_rxKit; }
    // Null once shut down.
    CGT2Holder* GetHolder() { return m_pxHolder.get(); }

    void SetServer(bool p_bServer) { m_bIsServer = p_bServer; }
    bool IsServer() const { return m_bIsServer; }
    int32_t GetThreadCount();
    int32_t GetNatState();
    bool IsNatNegotiating() const { return m_bNATNegTick.load(); }
    int32_t GetCookie();
    const CGaeSpyPartners& GetPartners() const { return m_xPartners; }
    bool AddPartnerAddress(const CGaeSpyPartner& p_krAddress);
    bool DeletePartnerAddress(const CGaeSpyPartner& p_krAddress);

    // Services.
    void Qr2TickStop();
    void SBTickStop();
    void CommTickStop();
    void SetListening(bool p_bListening);
    void Disconnect();
    void CloseConnection(const CGuid& p_krKey);
    void StartGT2Communication();
    void Shutdown();
    void ReportStateChanged();

    int32_t Recv(const CGuid& p_krKey, uint8_t* po_pBuffer, int32_t p_iCount);
    int32_t Send(const uint8_t* p_pkBytes, int32_t p_iCount);
    int32_t SendTo(const CGuid& p_krKey, const uint8_t* p_pkBytes, int32_t p_iCount);
    int32_t NumConnections();
    CGuid GetConnectionKey(int32_t p_iIndex);
    bool IsNewConnection(int32_t p_iIndex);
    void SetNewConnection(int32_t p_iIndex, bool p_bNew);
    int32_t NumServers();
    // A copy; an empty record outside the list.
    CGameServerInfo GetServer(int32_t p_iIndex);
    void TrimServerList();

    // Connection modes and NAT negotiation.
    int32_t GetConnectionMode(const CGameServerInfo& p_krServer);
    bool ConnectTo(const YStr& p_krAddress, int32_t p_iPort);
    bool ConnectToServer(const CGameServerInfo& p_krServer);
    bool StartNATNegotiation(const YStr& p_krAddress, int32_t p_iQueryPort);
    bool ConnectToServerBehindNAT();
    // A fresh cookie from the system's random source.
    static int32_t NewNatCookie();

    // IGaeSpySink.
    void OnConnected(CGT2Link* p_pxLink, int32_t p_iResult, const char* p_pkMessage) override;
    void OnReceived(CGT2Link* p_pxLink, const uint8_t* p_pkData, int32_t p_iLength) override;
    void OnClosed(CGT2Link* p_pxLink, int32_t p_iReason) override;
    void OnConnectAttempt(CGT2Link* p_pxLink, const uint8_t* p_pkMessage, int32_t p_iLength) override;
    void OnNatProgress(int32_t p_iState) override;
    void OnNatCompleted(int32_t p_iResult, uint32_t p_iIp, uint16_t p_iPort) override;

private:
    using ThreadBody = void (CGaeSpyWrapImpl::*)();

    // Counts the thread before it runs; uncounts it when it cannot start.
    bool StartThread(ThreadBody p_pfBody);
    static unsigned long __stdcall ThreadEntry(void* p_pArg);
    void CommTick();
    void NatNegThread();
    void StopService(std::atomic<bool>& p_rbRun, std::atomic<int32_t>& p_riState, const char* p_pkName);
    void AddError(int32_t p_iSource, int32_t p_iCode);
    // -2 without an entry or link, -1 without room for the bytes and 32 more.
    int32_t SendOn(CGaeSpyConnEntry* p_pxEntry, const uint8_t* p_pkBytes, int32_t p_iCount);
    void CloseEntry(int32_t p_iIndex);
    // Connects the entry appended for this attempt; the kit's result.
    int32_t Gt2Connect(const YStr& p_krTarget);
    bool NATNegotiationBegin();
    bool CheckAvailability();
    // Reads at most kiDatagramsPerPass datagrams; false after an error.
    bool ReceiveDatagrams(const char* p_pkPrefix);
    bool CanReceive();
    void EndNegotiation();
    void FailNegotiation(int32_t p_iCode);

    CGaeSpyWrap& m_rxOwner;
    IGaeSpyKit& m_rxKit;
    YCriticalSection m_xLock;
    std::unique_ptr<CGT2Holder> m_pxHolder;

    std::atomic<bool> m_bQr2Run{false};
    std::atomic<bool> m_bSBRun{false};
    std::atomic<bool> m_bCommRun{false};
    std::atomic<int32_t> m_iQr2State{0};
    std::atomic<int32_t> m_iSBState{0};
    std::atomic<int32_t> m_iCommState{0};
    std::atomic<bool> m_bNATNegTick{false};
    std::atomic<bool> m_bNATNegAck{false};
    std::atomic<int32_t> m_iNatState{0};
    std::atomic<uint32_t> m_iNatWaitElapsedMs{0};
    std::atomic<uint32_t> m_iNatWaitLimitMs{0};
    // Changed under the lock, read without it: a stop must not wait on a
    // thread that holds the lock.
    std::atomic<int32_t> m_iThreadCount{0};
    bool m_bIsServer = false;
    int32_t m_iServerConnectRequest = 0;
    int32_t m_iCookie = 0;
    YStr m_sOwnAddress;
    CGaeSpyPartners m_xPartners;
    // The entry ConnectTo waits on, for the connected callback.
    CGaeSpyConnEntry* m_pxConnecting = nullptr;
};

class CGaeSpyWrap
{
public:
    explicit CGaeSpyWrap(IGaeSpyKit& p_rxKit);
    ~CGaeSpyWrap();
    CGaeSpyWrap(const CGaeSpyWrap&) = delete;
    CGaeSpyWrap& operator=(const CGaeSpyWrap&) = delete;

    CGaeSpyWrapImpl& GetImpl() { return m_xImpl; }
    // The wrapper of the process's "GS" transport, or null.
    static CGaeSpyWrap* GetProcessWrap() { return ms_pxProcessWrap; }
    static void SetProcessWrap(CGaeSpyWrap* p_pxWrap) { ms_pxProcessWrap = p_pxWrap; }

    void AddError(int32_t p_iSource, int32_t p_iCode);
    int32_t GetLastError(YStr& po_rsText);
    YStr FormatError(int32_t p_iIndex);
    // The source of the last error when it is at p_iFirst or later, else -1.
    int32_t GetLastErrorSource(int32_t p_iFirst);
    bool SetServerInfo(const char* p_pkKey, const char* p_pkValue, bool p_bNotify);
    CGaeSpyServerDesc& GetDesc() { return m_xDesc; }

private:
    static CGaeSpyWrap* ms_pxProcessWrap;

    CGaeSpyWrapImpl m_xImpl;
    CGaeSpyServerDesc m_xDesc;
    CGaeSpyErrorList m_xErrors;
};
