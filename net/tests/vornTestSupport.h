#pragma once
// Test doubles of the connection library: a host environment with a
// hand-driven clock and captured log lines, in-memory links and transports,
// and an independent frame builder (zlib and crc32 called directly).
#include "net/vornConnMgr.h"
#include "net/vornFrame.h"
#include "testing/tlLogCapture.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vorntest {

using Bytes = std::vector<uint8_t>;

struct TestHost
{
    int64_t m_iNowMs = 100000;
    tltest::CLogCapture m_xLog;
    CCodecSettings m_xSettings;
    std::vector<std::string> m_vsAvailable = {"TCP", "WND", "GS"};

    CNetEnv MakeEnv();
    bool Logged(const std::string& p_krText) const
    {
        const std::vector<std::string> vsLines = m_xLog.Texts("VORN");
        return std::any_of(vsLines.begin(), vsLines.end(),
                           [&](const std::string& s) { return s.find(p_krText) != std::string::npos; });
    }
};

// Raw bytes in one direction; a send may take fewer than offered.
struct Pipe
{
    std::deque<uint8_t> m_xBytes;
    void Push(const Bytes& p_krBytes) { m_xBytes.insert(m_xBytes.end(), p_krBytes.begin(), p_krBytes.end()); }
};

class FakeConnection : public CConnection
{
public:
    FakeConnection(CConMgr& p_rxMgr, std::shared_ptr<Pipe> p_pxIn, std::shared_ptr<Pipe> p_pxOut,
                   const char* p_pkName = "TCP")
        : CConnection(p_rxMgr), m_pxIn(std::move(p_pxIn)), m_pxOut(std::move(p_pxOut)), m_pkName(p_pkName)
    {
    }

    bool Connect(const char*) override { return m_bConnectOk; }
    int32_t SendRaw(const void* p_pkBytes, int32_t p_iCount) override;
    int32_t RecvRaw(void* po_pBuffer, int32_t p_iCount) override;
    void Close() override;
    bool IsClosed() override { return m_bClosed; }
    YStr GetLocalAddress() override { return YStr("local"); }
    YStr GetRemoteAddress() override { return YStr("remote"); }
    const char* GetTransportName() const override { return m_pkName; }
    int32_t GetByteRate() const override { return m_iByteRate; }
    int32_t GetMaxChunk() const override { return m_iMaxChunk; }
    void Poll() override { ++m_iPolls; }

    std::shared_ptr<Pipe> m_pxIn;
    std::shared_ptr<Pipe> m_pxOut;
    const char* m_pkName;
    bool m_bConnectOk = true;
    bool m_bClosed = false;
    int32_t m_iClosesNeeded = 1;  // Close calls until the link reports closed
    int32_t m_iSendLimit = 1 << 30;
    int32_t m_iByteRate = kiDefaultByteRate;
    int32_t m_iMaxChunk = kiDefaultMaxChunk;
    int32_t m_iPolls = 0;
};

// A link over pipes, without a manager's list: for codec tests.
struct LinkPair
{
    std::shared_ptr<Pipe> m_pxAtoB = std::make_shared<Pipe>();
    std::shared_ptr<Pipe> m_pxBtoA = std::make_shared<Pipe>();
};

class FakeTransport : public CAcceptMgr
{
public:
    FakeTransport(CConMgr& p_rxMgr, const char* p_pkName) : CAcceptMgr(p_rxMgr), m_sName(p_pkName) {}

    // Takes addresses that begin with its name and ":".
    CConnection* CreateConnection(const char* p_pkAddress) override;
    const char* GetName() const override { return m_sName.c_str(); }
    bool StartAccept(const char*) override { return true; }
    void StopAccept() override {}
    bool IsAccepting() const override { return false; }
    void Poll() override { ++m_iPolls; }

    std::string m_sName;
    int32_t m_iPolls = 0;
};

// A record of the wire form: u32 length, 8-byte tag, u16 command, u16
// client id, payload.
Bytes MakeRecord(const char* p_pkTag, uint16_t p_iCommand, const Bytes& p_krPayload);
// Prefix + record for each record.
Bytes MakeRecordStream(const std::vector<Bytes>& p_krRecords);
// A frame built with zlib directly at the given level.
Bytes BuildFrame(const Bytes& p_krStream, int p_iLevel, bool p_bCrc);
Bytes Take(Pipe& p_rxPipe);
// Reads every record waiting on the connection.
std::vector<Bytes> ReceiveAll(CConnection& p_rxConnection);

}  // namespace vorntest
