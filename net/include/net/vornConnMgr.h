#pragma once
// The connection manager: it owns the registered transports and the open
// connections, and once per frame of its host services every connection:
// accepts new ones, reads and unpacks what arrived, packs and sends what is
// queued within the byte budgets.
#include "net/vornAcceptMgr.h"
#include "net/vornConnection.h"
#include "net/vornNetEnv.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>
#include <vector>

class CConMgr
{
public:
    static constexpr int32_t kiDecodeSteps = 32;
    static constexpr int32_t kiEncodeSteps = 32;
    static constexpr int32_t kiFlushPasses = 501;
    static constexpr uint32_t kiFlushSleepMs = 5;
    // Shut gives a connection this many Close calls to report closed.
    static constexpr int32_t kiShutPasses = 100;

    // Diagnostic switches, all off at construction.
    struct COptions
    {
        bool m_bStatLine = false;
        bool m_bRecvTraffic = false;
        bool m_bLogFile = false;
        bool m_bPrintLog = false;
        bool m_bOnlyGS = false;
        bool m_bCollectShutLog = false;
    };

    // p_iBandwidthLimit: bytes one Update may send over "G..." transports; 0
    // or less is no limit.
    CConMgr(int32_t p_iBandwidthLimit, CNetEnv p_xEnv);
    virtual ~CConMgr();
    CConMgr(const CConMgr&) = delete;
    CConMgr& operator=(const CConMgr&) = delete;

    // -1 services every connection, an index only that one.
    virtual void Update(int32_t p_iIndex);
    virtual void Shut();
    // Asked by a transport before it hands over an incoming connection.
    virtual bool AcceptConnection(CConnection& p_rxConnection);

    // True when registered or registered now; only "TCP", "WND" and "GS"
    // (exact case) exist, and "GS" is tried first.
    bool AddTransport(const char* p_pkName);
    CAcceptMgr* FindTransport(const char* p_pkName) const;
    int32_t NumTransports() const { return static_cast<int32_t>(m_vxTransports.size()); }
    CAcceptMgr* GetTransport(int32_t p_iIndex) const;

    // The first transport that takes the address makes the connection; on
    // success it is listed and returned. Empty on failure.
    CConnectionPtr Connect(const char* p_pkAddress);
    int32_t NumConnections() const { return static_cast<int32_t>(m_vpConnections.size()); }
    // Empty for an index outside the list.
    CConnectionPtr GetConnection(int32_t p_iIndex) const;
    // Lists the connection (one reference); its index.
    int32_t AddConnection(CConnection* p_pxConnection);
    void RemoveConnection(int32_t p_iIndex);

    void SetBandwidthLimit(int32_t p_iBytes) { m_iBandwidthLimit = p_iBytes; }
    int32_t GetBandwidthLimit() const { return m_iBandwidthLimit; }
    // Services the connections with pending bytes until none has any.
    void FlushAll();
    void ShutAccept();
    // False without a "GS" transport; else that transport applies it.
    bool SetServerInfo(const char* p_pkKey, const char* p_pkValue, bool p_bNotify);
    void WriteShutLog();

    COptions& Options() { return m_xOptions; }
    const CNetEnv& GetEnv() const { return m_xEnv; }
    const std::vector<YStr>& GetStatLines() const { return m_vsStatLines; }

    // Called by connections for every raw transfer.
    void CountSent(int32_t p_iBytes);
    void CountReceived(int32_t p_iBytes);
    int64_t GetTotalSent() const { return m_iTotalSent; }
    int64_t GetTotalReceived() const { return m_iTotalReceived; }
    int64_t GetSendCalls() const { return m_iSendCalls; }
    int64_t GetRecvCalls() const { return m_iRecvCalls; }
    double GetBytesSentPerSecond() const { return m_dBytesSentPerSecond; }
    double GetBytesReceivedPerSecond() const { return m_dBytesRecvPerSecond; }
    double GetSmoothedSentPerSecond() const { return m_dSmoothSent; }
    double GetSmoothedReceivedPerSecond() const { return m_dSmoothRecv; }

private:
    friend class CConnection;
    void Register(CConnection* p_pxConnection) { m_vpKnown.push_back(p_pxConnection); }
    void Unregister(CConnection* p_pxConnection);

    // One update's notes for the statistics line.
    struct CPass
    {
        std::vector<int32_t> m_viPending;
        std::vector<int32_t> m_viSent;
        int32_t m_iPendingSum = 0;
    };

    void StartWindow();
    int32_t ServiceConnection(CConnection& p_rxConnection);
    void UpdateRates();
    void BeginStatLine();
    void NotePending(CPass& po_rxPass) const;
    void FinishStatLine(const CPass& p_krPass);
    void PrintStats(const YStr& p_krLine);
    void CollectStats(const YStr& p_krLine);
    void WriteTrafficLog(const YStr& p_krLine);
    YStr PerSecondItems(const std::vector<int32_t>& p_kviBytes, const char* p_pkFormat, int64_t& po_riSum) const;
    const char* NameAt(int32_t p_iIndex) const;
    bool CountsFor(const CConnection& p_krConnection) const;

    CNetEnv m_xEnv;
    std::vector<std::unique_ptr<CAcceptMgr>> m_vxTransports;
    std::vector<CConnection*> m_vpConnections;
    // Every live connection made for this manager, listed or not.
    std::vector<CConnection*> m_vpKnown;
    int32_t m_iResumeIndex = 0;
    int32_t m_iBandwidthLimit;

    int64_t m_iTotalSent = 0;
    int64_t m_iTotalReceived = 0;
    int64_t m_iSendCalls = 0;
    int64_t m_iRecvCalls = 0;
    int64_t m_iSentAtRate = 0;
    int64_t m_iReceivedAtRate = 0;
    int64_t m_iRateClockMs = 0;
    double m_dBytesSentPerSecond = 0;
    double m_dBytesRecvPerSecond = 0;
    double m_dSmoothSent = 0;
    double m_dSmoothRecv = 0;

    int64_t m_iNowMs = 0;
    int64_t m_iWindowStartMs = 0;
    bool m_bSecondElapsed = false;
    std::vector<int32_t> m_viSentThisSecond;
    std::vector<int32_t> m_viReceivedThisSecond;

    COptions m_xOptions;
    int32_t m_iStatLineNumber = 0;
    YStr m_sStatLine;
    std::vector<YStr> m_vsStatLines;
};
