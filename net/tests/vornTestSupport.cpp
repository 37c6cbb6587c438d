/*
 * Supplies the working parts of the test doubles: the host environment, connections that move
 * bytes through deques, and builders for the wire format. A test can build a frame with
 * MakeRecord, MakeRecordStream and BuildFrame in that order, push it into a connection's input
 * pipe and collect the decoded records with ReceiveAll. In the other direction, Take empties a
 * pipe so that the sent bytes can be compared. Since the builders call zlib directly, they check
 * the library's codec against a separate implementation.
 */
#include "vornTestSupport.h"

namespace vorntest {

// The lambdas capture this, so the host must stay in place and outlive every manager that uses the
// environment. Sleeping only advances m_iNowMs, which lets timed waits pass without real delay.
CNetEnv TestHost::MakeEnv()
{
    CNetEnv xEnv;
    xEnv.m_fnTickMs = [this] { return m_iNowMs; };
    xEnv.m_fnSleepMs = [this](uint32_t p_iMs) { m_iNowMs += p_iMs; };
    xEnv.m_fnCodecSettings = [this] { return m_xSettings; };
    xEnv.m_fnCreateTransport = [this](CConMgr& p_rxMgr, const char* p_pkName) -> CAcceptMgr* {
        if (std::find(m_vsAvailable.begin(), m_vsAvailable.end(), p_pkName) == m_vsAvailable.end()) {
            return nullptr;
        }
        return new FakeTransport(p_rxMgr, p_pkName);
    };
    return xEnv;
}

// Takes at most m_iSendLimit bytes and counts only those: with a limit of 100, an offer of 600
// returns 100 and the caller must offer the rest again.
int32_t FakeConnection::SendRaw(const void* p_pkBytes, int32_t p_iCount)
{
    if (m_bClosed) {
        return -1;
    }
    const int32_t iTake = std::min(p_iCount, m_iSendLimit);
    const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkBytes);
    m_pxOut->m_xBytes.insert(m_pxOut->m_xBytes.end(), pkBytes, pkBytes + iTake);
    CountSent(iTake);
    return iTake;
}

int32_t FakeConnection::RecvRaw(void* po_pBuffer, int32_t p_iCount)
{
    const int32_t iWaiting = static_cast<int32_t>(m_pxIn->m_xBytes.size());
    // A null buffer or zero count only asks how much is waiting and leaves the pipe untouched. A
    // real read of an empty pipe gives -200 instead of 0.
    if (po_pBuffer == nullptr || p_iCount == 0) {
        return iWaiting;
    }
    const int32_t iTake = std::min(iWaiting, p_iCount);
    if (iTake == 0) {
        return -200;
    }
    std::copy_n(m_pxIn->m_xBytes.begin(), iTake, static_cast<uint8_t*>(po_pBuffer));
    m_pxIn->m_xBytes.erase(m_pxIn->m_xBytes.begin(), m_pxIn->m_xBytes.begin() + iTake);
    CountReceived(iTake);
    return iTake;
}

void FakeConnection::Close()
{
    // With m_iClosesNeeded at 3, the first two calls leave the link open and the third closes it.
    if (--m_iClosesNeeded <= 0) {
        m_bClosed = true;
    }
}

CConnection* FakeTransport::CreateConnection(const char* p_pkAddress)
{
    const std::string sPrefix = m_sName + ":";
    if (std::strncmp(p_pkAddress, sPrefix.c_str(), sPrefix.size()) != 0) {
        return nullptr;
    }
    // The connection keeps only the pointer to the name, so the transport must outlive any use of
    // GetTransportName.
    return new FakeConnection(GetManager(), std::make_shared<Pipe>(), std::make_shared<Pipe>(), m_sName.c_str());
}

// The length field counts the 16 header bytes too: a payload of 3 bytes gives 19. Tags are cut at
// 8 bytes and shorter ones padded with zeros; the client id in bytes 14 and 15 stays 0.
Bytes MakeRecord(const char* p_pkTag, uint16_t p_iCommand, const Bytes& p_krPayload)
{
    Bytes viRecord(16 + p_krPayload.size(), 0);
    YWriteLE32(viRecord.data(), static_cast<uint32_t>(viRecord.size()));
    std::memcpy(viRecord.data() + 4, p_pkTag, std::min<size_t>(std::strlen(p_pkTag), 8));
    viRecord[12] = static_cast<uint8_t>(p_iCommand);
    viRecord[13] = static_cast<uint8_t>(p_iCommand >> 8);
    std::copy(p_krPayload.begin(), p_krPayload.end(), viRecord.begin() + 16);
    return viRecord;
}

Bytes MakeRecordStream(const std::vector<Bytes>& p_krRecords)
{
    Bytes viStream;
    for (const Bytes& krRecord : p_krRecords) {
        // The size appears twice on the stream: a 19-byte record takes 23 bytes, with 19 in the
        // prefix and again in the record's first field.
        uint8_t viPrefix[4];
        YWriteLE32(viPrefix, static_cast<uint32_t>(krRecord.size()));
        viStream.insert(viStream.end(), viPrefix, viPrefix + 4);
        viStream.insert(viStream.end(), krRecord.begin(), krRecord.end());
    }
    return viStream;
}

Bytes BuildFrame(const Bytes& p_krStream, int p_iLevel, bool p_bCrc)
{
    // iPacked starts as the worst-case size and compress2 lowers it to the real one, so the frame
    // is trimmed before its header is written.
    uLongf iPacked = compressBound(static_cast<uLong>(p_krStream.size()));
    Bytes viFrame(16 + iPacked);
    compress2(viFrame.data() + 16, &iPacked, p_krStream.data(), static_cast<uLong>(p_krStream.size()), p_iLevel);
    viFrame.resize(16 + iPacked);
    const uint8_t viMagic[4] = {'N', 'R', 'O', 'V'};
    std::copy(viMagic, viMagic + 4, viFrame.begin());
    YWriteLE32(viFrame.data() + 4, static_cast<uint32_t>(iPacked));
    YWriteLE32(viFrame.data() + 8, static_cast<uint32_t>(p_krStream.size()));
    // The checksum covers the uncompressed stream; a frame built without one carries 0 in the
    // field.
    const uint32_t iCrc =
        p_bCrc ? static_cast<uint32_t>(crc32(0, p_krStream.data(), static_cast<uInt>(p_krStream.size()))) : 0;
    YWriteLE32(viFrame.data() + 12, iCrc);
    return viFrame;
}

Bytes Take(Pipe& p_rxPipe)
{
    Bytes viBytes(p_rxPipe.m_xBytes.begin(), p_rxPipe.m_xBytes.end());
    p_rxPipe.m_xBytes.clear();
    return viBytes;
}

std::vector<Bytes> ReceiveAll(CConnection& p_rxConnection)
{
    std::vector<Bytes> vxRecords;
    // The null call returns the next record's length, which sizes the buffer. A read that returns
    // another length ends the loop and its record is left out.
    for (int32_t iLength = p_rxConnection.Receive(nullptr, 0); iLength > 0;
         iLength = p_rxConnection.Receive(nullptr, 0)) {
        Bytes viRecord(static_cast<size_t>(iLength));
        if (p_rxConnection.Receive(viRecord.data(), iLength) != iLength) {
            break;
        }
        vxRecords.push_back(viRecord);
    }
    return vxRecords;
}

}  // namespace vorntest
