/*
 * Simulates the network, the clock and process launching in memory for tests of the client's
 * connection code. The environment from MakeEnv creates connections that look up a listening peer
 * by address; a successful connect gives the peer its own end of the same pipe. Records then
 * travel when a manager's Update runs, and the peer parses and remembers what it receives. One
 * counter in the net serves as time for the client and its peers, and only a simulated sleep moves
 * it here. The net must outlive its environments, whose hooks point back to it.
 */
#include "ClnConTestSupport.h"

#include "net/vornAcceptMgr.h"

#include <algorithm>
#include <cstring>

namespace clntest {

namespace {

// Writes the lowest byte first and drops what does not fit: 0x1234 in two bytes becomes 34 12.
void WriteLE(Bytes& po_rviBytes, uint32_t p_iValue, int32_t p_iBytes)
{
    for (int32_t i = 0; i < p_iBytes; ++i) {
        po_rviBytes.push_back(static_cast<uint8_t>(p_iValue >> (8 * i)));
    }
}

// The reverse of WriteLE. It does not check the range, so the caller must make sure that the bytes
// are there, as ParseRecord does with its size test.
uint32_t ReadLE(const Bytes& p_krBytes, size_t p_iAt, int32_t p_iBytes)
{
    uint32_t iValue = 0;
    for (int32_t i = 0; i < p_iBytes; ++i) {
        // Widened to 32 bits before the shift; a byte of 0x80 or more moved up by 24 would not fit
        // a signed int.
        iValue |= static_cast<uint32_t>(p_krBytes[p_iAt + static_cast<size_t>(i)]) << (8 * i);
    }
    return iValue;
}

// Covers the connecting side only. Accepting is refused, because a peer gets its end of the pipe
// from the connect hook below.
class FakeTransport : public CAcceptMgr
{
public:
    FakeTransport(CConMgr& p_rxMgr, FakeNet& p_rxNet) : CAcceptMgr(p_rxMgr), m_rxNet(p_rxNet) {}

    CConnection* CreateConnection(const char*) override
    {
        auto* pxLink = new PipeConnection(GetManager(), std::make_shared<PipePair>(), false);
        // Runs when the link connects. An address nobody listens on gives false, which is a failed
        // attempt for the client.
        pxLink->m_fnConnect = [this](PipeConnection& p_rxLink, const char* p_pkAddress) {
            FakePeer* pxPeer = m_rxNet.Find(p_pkAddress);
            if (pxPeer == nullptr) {
                return false;
            }
            // Shares the pipe of the connecting link; the last argument tells the two ends apart.
            // The peer's manager gets the connection, while m_vpLinks keeps a plain pointer for
            // sending.
            auto* pxPeerSide = new PipeConnection(pxPeer->m_xMgr, p_rxLink.m_pxPair, true);
            pxPeer->m_xMgr.AddConnection(pxPeerSide);
            pxPeer->m_vpLinks.push_back(pxPeerSide);
            return true;
        };
        return pxLink;
    }
    const char* GetName() const override { return "TCP"; }
    bool StartAccept(const char*) override { return false; }
    void StopAccept() override {}
    bool IsAccepting() const override { return false; }
    void Poll() override {}

private:
    FakeNet& m_rxNet;
};

// Keeps a reference to the counter, so a peer sees each change of the net's time at once. The
// counter must outlive the environment.
CNetEnv PeerEnv(int64_t& p_riNowMs)
{
    CNetEnv xEnv;
    xEnv.m_fnTickMs = [&p_riNowMs] { return p_riNowMs; };
    return xEnv;
}

}  // namespace

// A header of 16 bytes and then the payload: size in 4, tag in 8, command in 2, client id in 2.
// The size counts the header too, so 3 bytes of payload give 19.
Bytes MakeRecord(const char* p_pkTag, uint16_t p_iCommand, const Bytes& p_krPayload)
{
    Bytes viRecord;
    WriteLE(viRecord, static_cast<uint32_t>(16 + p_krPayload.size()), 4);
    // Tags fill their eight bytes without a terminator.
    char vcTag[8] = {};
    // A longer tag is cut at eight bytes; a shorter one keeps the zeros behind it.
    std::memcpy(vcTag, p_pkTag, std::min<size_t>(std::strlen(p_pkTag), sizeof(vcTag)));
    viRecord.insert(viRecord.end(), vcTag, vcTag + 8);
    WriteLE(viRecord, p_iCommand, 2);
    WriteLE(viRecord, 0, 2);
    viRecord.insert(viRecord.end(), p_krPayload.begin(), p_krPayload.end());
    return viRecord;
}

// Bytes too short for a header come back with only m_viWhole filled. The size field is not
// compared with the real length.
Record ParseRecord(const Bytes& p_krBytes)
{
    Record xRecord;
    xRecord.m_viWhole = p_krBytes;
    if (p_krBytes.size() < 16) {
        return xRecord;
    }
    // Looks at eight bytes at most, since a full tag has no terminator to stop at.
    xRecord.m_sTag.assign(reinterpret_cast<const char*>(p_krBytes.data() + 4),
                          strnlen(reinterpret_cast<const char*>(p_krBytes.data() + 4), 8));
    xRecord.m_iCommand = static_cast<int32_t>(ReadLE(p_krBytes, 12, 2));
    xRecord.m_iClientId = static_cast<int32_t>(ReadLE(p_krBytes, 14, 2));
    xRecord.m_viPayload.assign(p_krBytes.begin() + 16, p_krBytes.end());
    return xRecord;
}

FakePeer::FakePeer(int64_t& p_riNowMs) : m_xMgr(0, PeerEnv(p_riNowMs)) {}

// Update first brings in what the client has written; then every connection is emptied. The result
// holds only the new records, while the history keeps them all.
std::vector<Record> FakePeer::Receive()
{
    m_xMgr.Update(-1);
    std::vector<Record> vxNew;
    for (int32_t i = 0; i < m_xMgr.NumConnections(); ++i) {
        CConnectionPtr xLink = m_xMgr.GetConnection(i);
        // Asked with no buffer, Receive gives the length of the next record, which sizes the
        // buffer for the call that takes it.
        for (int32_t iLength = xLink->Receive(nullptr, 0); iLength > 0; iLength = xLink->Receive(nullptr, 0)) {
            Bytes viRecord(static_cast<size_t>(iLength));
            xLink->Receive(viRecord.data(), iLength);
            vxNew.push_back(ParseRecord(viRecord));
        }
    }
    m_vxHistory.insert(m_vxHistory.end(), vxNew.begin(), vxNew.end());
    return vxNew;
}

// Searches the whole history, but records get there only through Receive, so that must run first.
int32_t FakePeer::CountOf(const char* p_pkTag, int32_t p_iCommand) const
{
    return static_cast<int32_t>(std::count_if(m_vxHistory.begin(), m_vxHistory.end(), [&](const Record& p_krRecord) {
        return p_krRecord.m_sTag == p_pkTag && p_krRecord.m_iCommand == p_iCommand;
    }));
}

// Sends each record to every link and then updates once to move them on. Without a link nothing is
// sent.
void FakePeer::SendRecords(const std::vector<Bytes>& p_krRecords)
{
    for (PipeConnection* pxLink : m_vpLinks) {
        for (const Bytes& krRecord : p_krRecords) {
            pxLink->Send(krRecord.data(), static_cast<int32_t>(krRecord.size()));
        }
    }
    m_xMgr.Update(-1);
}

void FakePeer::Send(const char* p_pkTag, uint16_t p_iCommand, const Bytes& p_krPayload)
{
    SendRecord(MakeRecord(p_pkTag, p_iCommand, p_krPayload));
}

void FakePeer::SendMsg(const CEvtPointer& p_krMsg)
{
    // The record is a separate block: its bytes are copied for sending before it is freed.
    CMsgRecord* pxRecord = MsgRecordFromBlock(p_krMsg.Get());
    const uint8_t* pkBytes = reinterpret_cast<const uint8_t*>(pxRecord);
    SendRecord(Bytes(pkBytes, pkBytes + pxRecord->m_iSize));
    FreeMsgRecord(pxRecord);
}

// Goes past Send straight into the codec, so the bytes need not form whole records.
void FakePeer::SendRawStream(const Bytes& p_krStream)
{
    for (PipeConnection* pxLink : m_vpLinks) {
        pxLink->GetCodec().Append(p_krStream.data(), static_cast<int32_t>(p_krStream.size()));
    }
    m_xMgr.Update(-1);
}

void FakePeer::CloseLinks()
{
    for (PipeConnection* pxLink : m_vpLinks) {
        pxLink->Close();
    }
}

// Listening twice on one address replaces the peer and ends the old one, so a reference from the
// first call must not be used after that. Peers on other addresses stay where they are.
FakePeer& FakeNet::Listen(const std::string& p_krAddress)
{
    std::unique_ptr<FakePeer>& rpxPeer = m_xPeers[p_krAddress];
    rpxPeer = std::make_unique<FakePeer>(m_iNowMs);
    return *rpxPeer;
}

FakePeer* FakeNet::Find(const std::string& p_krAddress)
{
    auto xFound = m_xPeers.find(p_krAddress);
    return xFound == m_xPeers.end() ? nullptr : xFound->second.get();
}

CClientConEnv FakeNet::MakeEnv()
{
    CClientConEnv xEnv;
    xEnv.m_xNet.m_fnTickMs = [this] { return m_iNowMs; };
    // The hook runs before the clock moves: with a sleep of 100 at time 1000 it still sees 1000,
    // and 1100 applies afterwards. Nothing really waits.
    xEnv.m_xNet.m_fnSleepMs = [this](uint32_t p_iMs) {
        ++m_iSleeps;
        if (m_fnOnSleep) {
            m_fnOnSleep();
        }
        m_iNowMs += p_iMs;
    };
    xEnv.m_xNet.m_fnCreateTransport = [this](CConMgr& p_rxMgr, const char* p_pkName) -> CAcceptMgr* {
        return std::strcmp(p_pkName, "TCP") == 0 ? new FakeTransport(p_rxMgr, *this) : nullptr;
    };
    xEnv.m_xClientGuid = MakeGuid(0x42);
    xEnv.m_sExeFolder = "C:\\Games\\TL\\client";
    // The command is noted even when the start is set to fail.
    xEnv.m_fnStartProcess = [this](const CLaunchCommand& p_krCommand) {
        m_vxStarted.push_back(p_krCommand);
        return m_bStartWorks;
    };
    xEnv.m_iMaxConnectAttempts = 50;
    return xEnv;
}

// Notes the message before the hook runs, so the hook can already find it in the list.
// m_bRouteTakes decides the answer.
bool FakeHost::RouteMessage(CConnection&, const CEvtPointer& p_krMsg)
{
    m_vsRouted.push_back(std::string(p_krMsg->GetClass().ChannelTagToYStr().c_str()) + " " +
                         std::to_string(p_krMsg->GetInt16A()));
    if (m_fnOnRoute) {
        m_fnOnRoute();
    }
    return m_bRouteTakes;
}

bool LogCapture::Has(const std::string& p_krText) const
{
    return Count(p_krText) > 0;
}

// Counts lines, not occurrences. The channel is part of the line, so a search can include it, as
// in "SRegions 3: payload refused".
int32_t LogCapture::Count(const std::string& p_krText) const
{
    const std::vector<std::string> vsLines = Lines();
    return static_cast<int32_t>(std::count_if(
        vsLines.begin(), vsLines.end(), [&](const std::string& s) { return s.find(p_krText) != std::string::npos; }));
}

std::vector<std::string> LogCapture::Lines() const
{
    std::vector<std::string> vsLines;
    for (const tltest::CLogLine& krLine : Records()) {
        // Leaves out plain lines and the "VORN" channel, so neither can be found by Has or Count.
        if (!krLine.IsPlain() && krLine.m_sChannel != "VORN") {
            vsLines.push_back(krLine.m_sChannel + ": " + krLine.m_sText);
        }
    }
    return vsLines;
}

// Fills the bytes with rising values from the seed, so equal seeds give equal ids. Values wrap
// after 255: seed 250 reaches 255 at index 5 and goes on with 0.
CGuid MakeGuid(uint8_t p_iSeed)
{
    CGuid xGuid;
    uint8_t* piBytes = reinterpret_cast<uint8_t*>(&xGuid);
    for (int32_t i = 0; i < CGuid::kiBytes; ++i) {
        piBytes[i] = static_cast<uint8_t>(p_iSeed + i);
    }
    return xGuid;
}

}  // namespace clntest
