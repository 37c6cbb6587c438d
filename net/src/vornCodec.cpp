// The codec's sending side and its record-stream access.
#include "net/vornCodec.h"

#include "yem/yCrc32.h"

#include <algorithm>

namespace {

// "Global/NetworkCompression" on trades size for speed.
const int32_t kiFastLevel = 1;
const int32_t kiSmallLevel = 9;

}  // namespace

CPacketCodec::CPacketCodec(CRawLink& p_rxLink, const CNetEnv& p_krEnv)
    : m_rxLink(p_rxLink), m_xEnv(p_krEnv), m_xSettings(p_krEnv.CodecSettings())
{
    m_xZip.SetLevel(m_xSettings.m_bCompression ? kiFastLevel : kiSmallLevel);
}

// Takes raw stream bytes unchecked, so the caller must supply the prefixes; a zero or negative
// count queues nothing.
int32_t CPacketCodec::Append(const void* p_pkBytes, int32_t p_iCount)
{
    return p_iCount > 0 && m_xOutRecords.Append(p_pkBytes, p_iCount) ? p_iCount : 0;
}

bool CPacketCodec::AppendRecord(const void* p_pkRecord, int32_t p_iLength)
{
    // The receiver closes the link on a record whose prefix and own length
    // disagree, so such a record is refused here.
    if (p_pkRecord == nullptr || p_iLength < kiMinRecordBytes ||
        static_cast<uint32_t>(p_iLength) > kiMaxFrameBytes - kiRecordPrefixBytes ||
        YReadLE32(static_cast<const uint8_t*>(p_pkRecord)) != static_cast<uint32_t>(p_iLength)) {
        return false;
    }
    // Room for prefix and record is reserved together, 24 bytes for a 20-byte record, so neither
    // append below can run short and leave a prefix without its record.
    if (!m_xOutRecords.Reserve(static_cast<int64_t>(m_xOutRecords.GetEnd()) + kiRecordPrefixBytes + p_iLength)) {
        m_xEnv.Log(kiLogError, "Send queue full, record of %d bytes dropped", p_iLength);
        return false;
    }
    uint8_t viPrefix[kiRecordPrefixBytes];
    YWriteLE32(viPrefix, static_cast<uint32_t>(p_iLength));
    return m_xOutRecords.Append(viPrefix, kiRecordPrefixBytes) && m_xOutRecords.Append(p_pkRecord, p_iLength);
}

int32_t CPacketCodec::PeekRecordLength() const
{
    if (m_xInRecords.GetUnread() < kiRecordPrefixBytes + 1) {
        return 0;
    }
    return static_cast<int32_t>(YReadLE32(m_xInRecords.GetData() + m_xInRecords.GetPos()));
}

// Ignores record borders: stopping inside a record leaves the position there, and ReadRecord would
// then take payload bytes for a prefix.
int32_t CPacketCodec::Read(void* po_pBuffer, int32_t p_iCount)
{
    const int32_t iRead = m_xInRecords.Read(po_pBuffer, p_iCount);
    if (m_xInRecords.GetUnread() == 0) {
        m_xInRecords.Clear();
    }
    return iRead;
}

int32_t CPacketCodec::ReadRecord(void* po_pBuffer, int32_t p_iSize)
{
    if (m_xInRecords.GetUnread() < kiRecordPrefixBytes) {
        return -1;
    }
    // The unpacked stream was checked to be whole records, so the prefix is
    // covered by the bytes held. A short caller buffer still consumes the
    // whole record, so the next read starts at the next prefix.
    const int32_t iLength = static_cast<int32_t>(YReadLE32(m_xInRecords.GetData() + m_xInRecords.GetPos()));
    m_xInRecords.Skip(kiRecordPrefixBytes);
    // A size of 10 for a 24-byte record copies 10 and skips 14; a negative size or null buffer
    // copies nothing and still uses up the record.
    const int32_t iCopy = po_pBuffer != nullptr ? std::clamp(p_iSize, 0, iLength) : 0;
    m_xInRecords.Read(po_pBuffer, iCopy);
    m_xInRecords.Skip(iLength - iCopy);
    if (m_xInRecords.GetUnread() == 0) {
        m_xInRecords.Clear();
    }
    return iCopy;
}

int32_t CPacketCodec::PendingBytes() const
{
    return m_xOutRecords.GetEnd() + m_xOutFrame.GetUnread();
}

int64_t CPacketCodec::GetHeldCapacity() const
{
    return static_cast<int64_t>(m_xOutFrame.GetCapacity()) + m_xOutRecords.GetCapacity() + m_xInFrame.GetCapacity() +
           m_xInRecords.GetCapacity();
}

// Credit grows with the time since the last refill. At 2097152 bytes per second the first call
// grants 500 ms, 1048576 bytes; a call 51 ms later adds 106954, and the cap of ten increments
// trims the sum to 1069540.
void CPacketCodec::Refill()
{
    const int64_t iNow = m_xEnv.TickMs();
    int64_t iElapsed = kiMaxRefillMs;
    if (m_bRefilled) {
        // The clock mark stays put on this early return, so short intervals add up until they pass
        // 50 ms.
        if (iNow - m_iLastRefillMs <= kiRefillMs) {
            return;
        }
        iElapsed = std::min(iNow - m_iLastRefillMs, kiMaxRefillMs);
    }
    const int64_t iIncrement = std::max<int64_t>(0, static_cast<int64_t>(m_rxLink.GetByteRate()) * iElapsed / 1000);
    m_iBudget += iIncrement;
    // The floor cancels any overdraft from Encode that the increment did not cover.
    m_iBudget = m_iBudget < kiMinBudget ? kiMinBudget : std::min(m_iBudget, kiMaxRefills * iIncrement);
    m_iLastRefillMs = iNow;
    m_bRefilled = true;
}

int32_t CPacketCodec::Encode()
{
    int32_t iSent = 0;
    // The budget is checked before each chunk but does not shorten it: with 1 byte left a
    // 4096-byte chunk may still go out, leaving -4095.
    while (m_xOutFrame.GetUnread() > 0 && m_iBudget > 0) {
        const int32_t iChunk = m_rxLink.GetMaxChunk();
        const int32_t iOffer = iChunk > 0 ? std::min(iChunk, m_xOutFrame.GetUnread()) : m_xOutFrame.GetUnread();
        const int32_t iTaken = m_rxLink.SendRaw(m_xOutFrame.GetData() + m_xOutFrame.GetPos(), iOffer);
        if (iTaken < 0) {
            return iSent;
        }
        // What a short send took is gone: counting it keeps the stream whole.
        const int32_t iAccepted = std::min(iTaken, iOffer);
        m_xOutFrame.Skip(iAccepted);
        iSent += iAccepted;
        m_iBudget -= iAccepted;
        // A short send, zero included, ends the call, so a full link cannot keep this loop
        // spinning.
        if (iAccepted < iOffer) {
            return iSent;
        }
    }
    if (m_xOutFrame.GetUnread() > 0) {
        return iSent;
    }
    m_xOutFrame.Clear();
    // The frame built here leaves with a later Encode call, so a return of 0 does not mean that
    // nothing is pending.
    if (m_xOutRecords.GetEnd() > 0) {
        BuildFrame();
    }
    return iSent;
}

// Whole records up to the size a receiver takes; a longer queue is sent in
// several frames.
int32_t CPacketCodec::TakeableRecordBytes() const
{
    const int32_t iEnd = m_xOutRecords.GetEnd();
    if (static_cast<uint32_t>(iEnd) <= kiMaxFrameBytes) {
        return iEnd;
    }
    int64_t iPos = 0;
    while (iPos + kiRecordPrefixBytes <= iEnd) {
        const int64_t iNext = iPos + kiRecordPrefixBytes + YReadLE32(m_xOutRecords.GetData() + iPos);
        if (iNext > static_cast<int64_t>(kiMaxFrameBytes)) {
            break;
        }
        iPos = iNext;
    }
    // Position 0 means the first entry alone passes the limit; AppendRecord rules that out, raw
    // Append does not.
    return iPos > 0 ? static_cast<int32_t>(iPos) : static_cast<int32_t>(kiMaxFrameBytes);
}

bool CPacketCodec::BuildFrame()
{
    const int32_t iUnpacked = TakeableRecordBytes();
    // Packed data can be larger than its input, so the room is 5/4 of it plus 64: 1000 record
    // bytes get 1314. Compress takes the room in iPacked and leaves the packed size there.
    const int64_t iRoom = static_cast<int64_t>(iUnpacked) * 20 / 16 + 64;
    int32_t iPacked = static_cast<int32_t>(iRoom);
    if (!m_xOutFrame.Reserve(kiFrameHeaderBytes + iRoom) ||
        m_xZip.Compress(m_xOutRecords.GetData(), iUnpacked, m_xOutFrame.GetData() + kiFrameHeaderBytes, iPacked) != 0) {
        m_xEnv.Log(kiLogError, "Network frame of %d bytes could not be packed, records dropped", iUnpacked);
        // Dropping the batch keeps it from failing again on every later call; the frame buffer's
        // end is still 0, so nothing half-built is sent.
        m_xOutRecords.DropFront(iUnpacked);
        return false;
    }
    CFrameHeader xHeader;
    xHeader.m_iPacked = static_cast<uint32_t>(iPacked);
    xHeader.m_iUnpacked = static_cast<uint32_t>(iUnpacked);
    xHeader.m_iCrc = m_xSettings.m_bChecksum ? YCrc32(m_xOutRecords.GetData(), iUnpacked) : 0;
    WriteFrameHeader(m_xOutFrame.GetData(), xHeader);
    m_xOutFrame.SetEnd(kiFrameHeaderBytes + iPacked);
    m_xOutFrame.SetPos(0);
    m_xOutRecords.DropFront(iUnpacked);
    return true;
}
