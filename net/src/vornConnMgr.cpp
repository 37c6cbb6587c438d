/*
 * Runs reference-counted network connections over named transports and measures their traffic.
 * AddTransport fills the transport list, Connect asks it in order, and the live list holds one
 * reference to each connection in it. Update drives the work: it polls the transports, decodes and
 * encodes for the connections, then refreshes the byte rates. The totals behind those rates grow
 * through CountSent and CountReceived, which the connections call. Shut closes the connections
 * before it drops the transports.
 */
#include "net/vornConnMgr.h"

#include <algorithm>
#include <cstring>

namespace {

// Exact, case-sensitive match. The name must not be null, which AddTransport checks first.
bool IsKnownTransportName(const char* p_pkName)
{
    return std::strcmp(p_pkName, "TCP") == 0 || std::strcmp(p_pkName, "WND") == 0 || std::strcmp(p_pkName, "GS") == 0;
}

}  // namespace

CConMgr::CConMgr(int32_t p_iBandwidthLimit, CNetEnv p_xEnv)
    : m_xEnv(std::move(p_xEnv)), m_iBandwidthLimit(p_iBandwidthLimit)
{
    // All clocks start at the same tick, so the first rate and the first window are measured from
    // construction.
    m_iRateClockMs = m_xEnv.TickMs();
    m_iNowMs = m_iRateClockMs;
    m_iWindowStartMs = m_iRateClockMs;
}

CConMgr::~CConMgr()
{
    // Shut comes first because releasing a connection may delete it, and its destructor then
    // erases it from m_vpKnown, which must not happen while the loop below runs.
    CConMgr::Shut();
    // Holders may keep connections longer than the manager lives.
    for (CConnection* pxConnection : m_vpKnown) {
        pxConnection->Detach();
    }
}

void CConMgr::Unregister(CConnection* p_pxConnection)
{
    std::erase(m_vpKnown, p_pxConnection);
}

bool CConMgr::AcceptConnection(CConnection&)
{
    return true;
}

// Adding a name a second time succeeds without a second instance.
bool CConMgr::AddTransport(const char* p_pkName)
{
    if (p_pkName == nullptr) {
        return false;
    }
    if (FindTransport(p_pkName) != nullptr) {
        return true;
    }
    if (!IsKnownTransportName(p_pkName)) {
        return false;
    }
    std::unique_ptr<CAcceptMgr> pxTransport(m_xEnv.m_fnCreateTransport ? m_xEnv.m_fnCreateTransport(*this, p_pkName)
                                                                       : nullptr);
    if (!pxTransport) {
        m_xEnv.Log(kiLogError, "Transport %s is not available", p_pkName);
        return false;
    }
    // Only "GS:" addresses reach the GameSpy transport, so it goes first.
    if (std::strcmp(p_pkName, "GS") == 0) {
        m_vxTransports.insert(m_vxTransports.begin(), std::move(pxTransport));
    } else {
        m_vxTransports.push_back(std::move(pxTransport));
    }
    return true;
}

CAcceptMgr* CConMgr::FindTransport(const char* p_pkName) const
{
    for (const std::unique_ptr<CAcceptMgr>& krTransport : m_vxTransports) {
        if (p_pkName != nullptr && std::strcmp(krTransport->GetName(), p_pkName) == 0) {
            return krTransport.get();
        }
    }
    return nullptr;
}

CAcceptMgr* CConMgr::GetTransport(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumTransports() ? m_vxTransports[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

// The first transport that creates a connection object decides: if its Connect then fails, no
// later transport is tried. On success the live list and the returned pointer each hold a
// reference, so the caller may drop its own without ending the connection.
CConnectionPtr CConMgr::Connect(const char* p_pkAddress)
{
    CConnectionPtr xConnection;
    for (const std::unique_ptr<CAcceptMgr>& krTransport : m_vxTransports) {
        xConnection = CConnectionPtr(krTransport->CreateConnection(p_pkAddress));
        if (xConnection) {
            break;
        }
    }
    const bool bOk = xConnection && xConnection->Connect(p_pkAddress);
    m_xEnv.Log(kiLogInfo, "ConMgr Connect %s : %s", p_pkAddress != nullptr ? p_pkAddress : "", bOk ? "OK" : "FAIL");
    if (!bOk) {
        return CConnectionPtr();
    }
    AddConnection(xConnection.Get());
    return xConnection;
}

CConnectionPtr CConMgr::GetConnection(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumConnections()) {
        return CConnectionPtr();
    }
    return CConnectionPtr(m_vpConnections[static_cast<size_t>(p_iIndex)]);
}

// The list takes its own reference. The returned index holds only until an entry before it is
// removed.
int32_t CConMgr::AddConnection(CConnection* p_pxConnection)
{
    p_pxConnection->AddRef();
    m_vpConnections.push_back(p_pxConnection);
    return NumConnections() - 1;
}

void CConMgr::RemoveConnection(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= NumConnections()) {
        return;
    }
    CConnection* pxConnection = m_vpConnections[static_cast<size_t>(p_iIndex)];
    // The entry leaves the list before Release, which may delete the connection, so the list never
    // keeps a dangling pointer.
    m_vpConnections.erase(m_vpConnections.begin() + p_iIndex);
    pxConnection->Release();
}

void CConMgr::CountSent(int32_t p_iBytes)
{
    m_iTotalSent += p_iBytes;
    ++m_iSendCalls;
}

void CConMgr::CountReceived(int32_t p_iBytes)
{
    m_iTotalReceived += p_iBytes;
    ++m_iRecvCalls;
}

// An index of -1 serves all connections, another index just that one; the transports are polled
// even if the index is out of range. The bandwidth limit can end a full pass early, and
// m_iResumeIndex lets the next one begin at the first connection not served. With 5 connections
// and a stop before index 3, the next pass starts at 3; once it has served index 4, the one after
// starts at 0.
void CConMgr::Update(int32_t p_iIndex)
{
    StartWindow();
    if (m_xOptions.m_bStatLine) {
        BeginStatLine();
    }
    for (const std::unique_ptr<CAcceptMgr>& krTransport : m_vxTransports) {
        krTransport->Poll();
    }
    const bool bAll = p_iIndex == -1;
    if (!bAll && (p_iIndex < 0 || p_iIndex >= NumConnections())) {
        return;
    }
    int32_t iIndex = bAll ? (m_iResumeIndex < NumConnections() ? m_iResumeIndex : 0) : p_iIndex;
    CPass xPass;
    if (m_xOptions.m_bStatLine) {
        NotePending(xPass);
    }
    xPass.m_viSent.assign(m_vpConnections.size(), 0);
    int64_t iSentOverG = 0;
    for (; iIndex < NumConnections(); ++iIndex) {
        CConnection& rxConnection = *m_vpConnections[static_cast<size_t>(iIndex)];
        if (rxConnection.IsClosed()) {
            m_xEnv.Log(kiLogInfo, "Connection deleted: %s", rxConnection.GetRemoteAddress().c_str());
            // The connection that moves into this place waits for the next update.
            RemoveConnection(iIndex);
            if (!bAll) {
                break;
            }
            continue;
        }
        // Only bytes sent over transports whose name starts with G use up the limit, but reaching
        // it ends the pass for all. The test comes before each send, so the last send may
        // overshoot: with a limit of 1000 and sends of 600 and 500, the third connection waits.
        // Zero or less means no limit.
        if (m_iBandwidthLimit > 0 && m_iBandwidthLimit - iSentOverG < 1) {
            break;
        }
        const int32_t iSent = ServiceConnection(rxConnection);
        const bool bOverG = rxConnection.GetTransportName()[0] == 'G';
        if (iSent > 0 && bOverG) {
            iSentOverG += iSent;
        }
        if (iSent > 0 && static_cast<size_t>(iIndex) < xPass.m_viSent.size()) {
            xPass.m_viSent[static_cast<size_t>(iIndex)] = iSent;
        }
        if (iSent > 0 && m_xOptions.m_bStatLine && CountsFor(rxConnection)) {
            m_viSentThisSecond.resize(std::max(m_viSentThisSecond.size(), static_cast<size_t>(iIndex) + 1), 0);
            m_viSentThisSecond[static_cast<size_t>(iIndex)] += iSent;
        }
        if (m_xOptions.m_bRecvTraffic) {
            int32_t iReceived = 0;
            for (int32_t iSize : rxConnection.GetReceivedSizes()) {
                iReceived += std::max(iSize, 0);
            }
            m_viReceivedThisSecond.resize(std::max(m_viReceivedThisSecond.size(), static_cast<size_t>(iIndex) + 1), 0);
            m_viReceivedThisSecond[static_cast<size_t>(iIndex)] += iReceived;
        }
        if (bAll) {
            m_iResumeIndex = iIndex + 1;
        }
        if (!bAll) {
            break;
        }
    }
    UpdateRates();
    if (m_xOptions.m_bStatLine || m_xOptions.m_bRecvTraffic) {
        FinishStatLine(xPass);
    }
}

// The flag holds for the one Update that crosses the 1000 ms mark. The window restarts at the
// current tick, so a pause of 5 seconds ends one window, not five.
void CConMgr::StartWindow()
{
    m_iNowMs = m_xEnv.TickMs();
    m_bSecondElapsed = m_iNowMs - m_iWindowStartMs >= 1000;
    if (m_bSecondElapsed) {
        m_iWindowStartMs = m_iNowMs;
    }
}

// Input goes before output. A negative Decode result closes the connection and skips encoding; a
// later Update removes it once it reports closed. Both loops are bounded, so one busy connection
// cannot hold up the rest.
int32_t CConMgr::ServiceConnection(CConnection& p_rxConnection)
{
    p_rxConnection.Poll();
    CPacketCodec& rxCodec = p_rxConnection.GetCodec();
    rxCodec.Refill();
    for (int32_t i = 0; i < kiDecodeSteps; ++i) {
        const int32_t iResult = rxCodec.Decode();
        if (iResult < 0) {
            p_rxConnection.Close();
            return 0;
        }
        if (iResult == 0) {
            break;
        }
    }
    int32_t iSent = 0;
    for (int32_t i = 0; i < kiEncodeSteps; ++i) {
        iSent += rxCodec.Encode();
    }
    return iSent;
}

// Rates run on the millisecond clock, so dt is in seconds; dt = 0 leaves
// the rates as they are.
void CConMgr::UpdateRates()
{
    const int64_t iClock = m_xEnv.TickMs();
    // A clock that ran backwards resets only the time base. The byte marks stay, so those bytes
    // count in the next interval.
    if (iClock < m_iRateClockMs) {
        m_iRateClockMs = iClock;
        return;
    }
    const double dSent = static_cast<double>(m_iTotalSent - m_iSentAtRate);
    const double dReceived = static_cast<double>(m_iTotalReceived - m_iReceivedAtRate);
    const double dTime = static_cast<double>(iClock - m_iRateClockMs) * 0.001;
    m_iSentAtRate = m_iTotalSent;
    m_iReceivedAtRate = m_iTotalReceived;
    m_iRateClockMs = iClock;
    if (dTime == 0) {
        return;
    }
    m_dBytesSentPerSecond = dSent / dTime;
    m_dBytesRecvPerSecond = dReceived / dTime;
    // A long pause must not swing the average past the new rate.
    const double dWeight = std::min(dTime, 1.0);
    // 200 bytes in 0.1 s make a rate of 2000, which moves an old average of 1000 to 0.1 * 2000 +
    // 0.9 * 1000 = 1100.
    m_dSmoothSent = dWeight * m_dBytesSentPerSecond + (1 - dWeight) * m_dSmoothSent;
    m_dSmoothRecv = dWeight * m_dBytesRecvPerSecond + (1 - dWeight) * m_dSmoothRecv;
}

// Serves the connections one index at a time, because the bandwidth limit is counted per Update
// call and could cut a full pass short. Gives up after kiFlushPasses rounds even if data is left.
void CConMgr::FlushAll()
{
    for (int32_t iPass = 0; iPass < kiFlushPasses && !m_vpConnections.empty(); ++iPass) {
        bool bAnyPending = false;
        for (int32_t i = 0; i < NumConnections(); ++i) {
            if (m_vpConnections[static_cast<size_t>(i)]->GetCodec().PendingBytes() > 0) {
                bAnyPending = true;
                Update(i);
            }
        }
        if (!bAnyPending) {
            return;
        }
        m_xEnv.SleepMs(kiFlushSleepMs);
    }
}

void CConMgr::Shut()
{
    m_xEnv.Log(kiLogInfo, "ConMgr Shut");
    if (m_xOptions.m_bStatLine && m_xOptions.m_bCollectShutLog) {
        WriteShutLog();
    }
    // A link whose Close never takes effect is dropped after a bounded wait
    // rather than holding the program at exit.
    int32_t iPasses = 0;
    // Works from the back, where a removal shifts no other index. Each connection has its own
    // count of Close calls, with 1 ms of sleep between them.
    while (!m_vpConnections.empty()) {
        CConnection& rxLast = *m_vpConnections.back();
        const bool bClosed = rxLast.IsClosed();
        if (bClosed || iPasses >= kiShutPasses) {
            if (!bClosed) {
                m_xEnv.Log(kiLogWarn, "Connection did not close: %s", rxLast.GetRemoteAddress().c_str());
            }
            RemoveConnection(NumConnections() - 1);
            iPasses = 0;
            continue;
        }
        if (iPasses > 0) {
            m_xEnv.SleepMs(1);
        }
        rxLast.Close();
        ++iPasses;
    }
    ShutAccept();
}

void CConMgr::ShutAccept()
{
    m_xEnv.Log(kiLogInfo, "ShutAccept");
    // Every transport stops accepting before the first one is destroyed.
    for (const std::unique_ptr<CAcceptMgr>& krTransport : m_vxTransports) {
        krTransport->StopAccept();
    }
    m_vxTransports.clear();
}

bool CConMgr::SetServerInfo(const char* p_pkKey, const char* p_pkValue, bool p_bNotify)
{
    CAcceptMgr* pxGameSpy = FindTransport("GS");
    return pxGameSpy != nullptr && pxGameSpy->ApplyServerInfo(p_pkKey, p_pkValue, p_bNotify);
}
