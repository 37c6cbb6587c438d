// The codec's receiving side: header, body, unpacking and resync. Nothing a
// header claims is allocated before its bytes have arrived, and a resync
// never waits for the peer.
#include "net/vornCodec.h"

#include "yem/yCrc32.h"

#include <zlib.h>

#include <algorithm>

int32_t CPacketCodec::Decode()
{
    int32_t iTaken = 0;
    if (m_bResyncing && ResyncStep(iTaken) < 0) {
        return -1;
    }
    if (m_bResyncing) {
        return iTaken;
    }
    if (!m_bHeaderAccepted) {
        const int32_t iResult = ReadHeader(iTaken);
        if (iResult <= 0) {
            return iResult < 0 ? -1 : iTaken;
        }
    }
    ReadBody(iTaken);
    const int64_t iFrameEnd = kiFrameHeaderBytes + static_cast<int64_t>(m_xHeader.m_iPacked);
    // A complete frame waits until the previous frame's records are read.
    if (m_xInFrame.GetEnd() < iFrameEnd || HasRecord()) {
        return iTaken;
    }
    return Unpack() < 0 ? -1 : iTaken;
}

int32_t CPacketCodec::RecvInto(CNetBuffer& p_rxBuffer, int32_t p_iCount)
{
    if (p_iCount <= 0 || !p_rxBuffer.Reserve(static_cast<int64_t>(p_rxBuffer.GetEnd()) + p_iCount)) {
        return 0;
    }
    const int32_t iRead = std::min(m_rxLink.RecvRaw(p_rxBuffer.GetData() + p_rxBuffer.GetEnd(), p_iCount), p_iCount);
    if (iRead > 0) {
        p_rxBuffer.SetEnd(p_rxBuffer.GetEnd() + iRead);
    }
    return iRead;
}

// 1 with a header accepted, 0 while the header is not whole yet or a
// resync goes on, -1 for a broken stream.
int32_t CPacketCodec::ReadHeader(int32_t& p_riTaken)
{
    const int32_t iHeld = m_xInFrame.GetEnd();
    if (iHeld < kiFrameHeaderBytes) {
        // Whatever is waiting is taken, a piece of a header too: bytes left
        // in the socket can keep the peer's window shut for good. Reading
        // ahead spares a call per frame when many small ones come.
        p_riTaken += std::max(0, RecvInto(m_xInFrame, kiHeaderReadAhead - iHeld));
        if (m_xInFrame.GetEnd() < kiFrameHeaderBytes) {
            return 0;
        }
    }
    if (YReadLE32(m_xInFrame.GetData()) != kiFrameMagic) {
        m_bResyncing = true;
        m_iResyncStartMs = m_xEnv.TickMs();
        m_iResyncDiscarded = 0;
        if (ResyncStep(p_riTaken) < 0) {
            return -1;
        }
        if (m_bResyncing) {
            return 0;
        }
    }
    return AcceptHeader() ? 1 : -1;
}

bool CPacketCodec::AcceptHeader()
{
    const CFrameHeader xHeader = ReadFrameHeader(m_xInFrame.GetData());
    // Every frame a peer builds has records in it, and deflate cannot shrink
    // them beyond its ratio: anything else is not a frame.
    if (xHeader.m_iPacked > kiMaxFrameBytes || xHeader.m_iUnpacked > kiMaxFrameBytes || xHeader.m_iPacked == 0 ||
        xHeader.m_iUnpacked == 0 ||
        xHeader.m_iUnpacked > static_cast<uint64_t>(xHeader.m_iPacked) * kiMaxDeflateRatio) {
        m_xEnv.Log(kiLogError, "Network connection corrupted, closing connection");
        return false;
    }
    m_xHeader = xHeader;
    m_bHeaderAccepted = true;
    return true;
}

// The buffer grows by what arrives, never by what the header claims.
void CPacketCodec::ReadBody(int32_t& p_riTaken)
{
    const int64_t iFrameEnd = kiFrameHeaderBytes + static_cast<int64_t>(m_xHeader.m_iPacked);
    while (m_xInFrame.GetEnd() < iFrameEnd) {
        const int32_t iWant = static_cast<int32_t>(std::min<int64_t>(iFrameEnd - m_xInFrame.GetEnd(), kiReadChunk));
        const int32_t iRead = RecvInto(m_xInFrame, iWant);
        if (iRead < 1) {
            return;
        }
        p_riTaken += iRead;
    }
}

int32_t CPacketCodec::Unpack()
{
    const uint8_t* pkPacked = m_xInFrame.GetData() + kiFrameHeaderBytes;
    m_xInRecords.Clear();
    if (!Inflate(pkPacked, m_xHeader.m_iPacked, m_xHeader.m_iUnpacked)) {
        m_xInRecords.Clear();
        m_xEnv.Log(kiLogError, "Unpacked data size mismatch");
        return -1;
    }
    // A peer without checksums sends 0; any other value must match.
    if (m_xSettings.m_bChecksum && m_xHeader.m_iCrc != 0 &&
        YCrc32(m_xInRecords.GetData(), m_xInRecords.GetEnd()) != m_xHeader.m_iCrc) {
        m_xInRecords.Clear();
        m_xEnv.Log(kiLogError, "Network checksum error! %d/%d", static_cast<int32_t>(m_xHeader.m_iPacked),
                   static_cast<int32_t>(m_xHeader.m_iUnpacked));
        return -1;
    }
    if (!IsValidRecordStream(m_xInRecords.GetData(), m_xInRecords.GetEnd())) {
        m_xInRecords.Clear();
        m_xEnv.Log(kiLogError, "Network record stream corrupted, closing connection");
        return -1;
    }
    m_xInFrame.DropFront(kiFrameHeaderBytes + static_cast<int32_t>(m_xHeader.m_iPacked));
    m_bHeaderAccepted = false;
    return 0;
}

// Inflates into a buffer that grows with the output, up to U + 1 bytes so
// that a stream longer than U shows.
bool CPacketCodec::Inflate(const uint8_t* p_pkPacked, uint32_t p_iPacked, uint32_t p_iUnpacked)
{
    z_stream xStream{};
    if (inflateInit(&xStream) != Z_OK) {
        return false;
    }
    xStream.next_in = const_cast<Bytef*>(p_pkPacked);
    xStream.avail_in = p_iPacked;
    const int64_t iLimit = static_cast<int64_t>(p_iUnpacked) + 1;
    int64_t iRoom = std::min<int64_t>(iLimit, std::max<int64_t>(static_cast<int64_t>(p_iPacked) * 4, 65536));
    int iResult = Z_OK;
    for (;;) {
        // The end marks what is produced, so that growing keeps it.
        m_xInRecords.SetEnd(static_cast<int32_t>(xStream.total_out));
        if (!m_xInRecords.Reserve(iRoom)) {
            break;
        }
        xStream.next_out = m_xInRecords.GetData() + xStream.total_out;
        xStream.avail_out = static_cast<uInt>(iRoom - static_cast<int64_t>(xStream.total_out));
        iResult = inflate(&xStream, Z_NO_FLUSH);
        if (iResult != Z_OK || xStream.avail_out != 0 || iRoom >= iLimit) {
            break;
        }
        iRoom = std::min(iLimit, iRoom * 2);
    }
    const bool bOk = iResult == Z_STREAM_END && xStream.total_out == p_iUnpacked;
    inflateEnd(&xStream);
    m_xInRecords.SetEnd(bOk ? static_cast<int32_t>(p_iUnpacked) : 0);
    m_xInRecords.SetPos(0);
    return bOk;
}

// One bounded piece of searching: reads what is waiting, looks for the next
// header and returns at once, so the servicing thread never waits here.
int32_t CPacketCodec::ResyncStep(int32_t& p_riTaken)
{
    const int32_t kiMaxReadsPerStep = 64;
    for (int32_t i = 0; i < kiMaxReadsPerStep; ++i) {
        const int32_t iWaiting = m_rxLink.RecvRaw(nullptr, 0);
        if (iWaiting < 1) {
            break;
        }
        const int32_t iRead = RecvInto(m_xInFrame, std::min(iWaiting, kiResyncReadBytes));
        if (iRead < 1) {
            break;
        }
        p_riTaken += iRead;
    }
    if (ScanForHeader()) {
        m_bResyncing = false;
        m_xEnv.Log(kiLogWarn, "Network resync successful");
        return 0;
    }
    if (m_iResyncDiscarded > kiMaxResyncGarbage || m_xEnv.TickMs() - m_iResyncStartMs > kiResyncTimeoutMs) {
        m_bResyncing = false;
        m_xEnv.Log(kiLogError, "Network desync, resync failed, closing connection");
        return -1;
    }
    return 0;
}

bool CPacketCodec::ScanForHeader()
{
    const int32_t iEnd = m_xInFrame.GetEnd();
    const uint8_t* pkData = m_xInFrame.GetData();
    for (int32_t iOffset = 0; iOffset + kiFrameHeaderBytes <= iEnd; ++iOffset) {
        if (LooksLikeFrameHeader(pkData + iOffset)) {
            m_xInFrame.DropFront(iOffset);
            m_xEnv.Log(kiLogWarn, "Resync retracked at position %d; new size: %d", m_iResyncDiscarded + iOffset,
                       m_xInFrame.GetEnd());
            return true;
        }
    }
    // A header may begin in the last 15 bytes; everything before is garbage.
    const int32_t iDrop = std::max(0, iEnd - (kiFrameHeaderBytes - 1));
    m_xInFrame.DropFront(iDrop);
    m_iResyncDiscarded += iDrop;
    return false;
}

int32_t CPacketCodec::DropCutOff()
{
    const int32_t iDropped = m_xInFrame.GetEnd();
    if (iDropped > 0) {
        m_xEnv.Log(kiLogWarn, "Link closed inside a frame: %d bytes dropped", iDropped);
    }
    m_xInFrame.Clear();
    m_bHeaderAccepted = false;
    m_bResyncing = false;
    return iDropped;
}
