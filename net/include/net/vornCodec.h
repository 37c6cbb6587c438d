#pragma once
// Packs the records queued on a connection into frames (vornFrame.h), sends
// them within a byte budget, and unpacks the frames that arrive into the
// received record stream. Everything read is checked against what has
// really arrived before it is trusted.
#include "net/vornFrame.h"
#include "net/vornNetBuffer.h"
#include "net/vornNetEnv.h"
#include "net/vornRawLink.h"
#include "yem/yZip.h"

#include <cstdint>

class CPacketCodec
{
public:
    // Refill: credit comes at most every kiRefillMs, for at most kiMaxRefillMs.
    static constexpr int64_t kiRefillMs = 50;
    static constexpr int64_t kiMaxRefillMs = 500;
    static constexpr int64_t kiMinBudget = 10;
    static constexpr int64_t kiMaxRefills = 10;
    // Frame bodies are read in pieces of at most this many bytes; a header
    // is read with up to this many bytes of what follows.
    static constexpr int32_t kiReadChunk = 65536;
    static constexpr int32_t kiHeaderReadAhead = 4096;
    // A resync reads pieces of this size and gives up after this much
    // garbage or this long without a header.
    static constexpr int32_t kiResyncReadBytes = 1024;
    static constexpr int32_t kiMaxResyncGarbage = 600 * 1024;
    static constexpr int64_t kiResyncTimeoutMs = 600 * 25;

    CPacketCodec(CRawLink& p_rxLink, const CNetEnv& p_krEnv);

    // Queues bytes on the outgoing record stream: p_iCount, or 0 when they
    // do not fit.
    int32_t Append(const void* p_pkBytes, int32_t p_iCount);
    // Queues one record with its length prefix, all or nothing. False when
    // the record's own length field is not p_iLength or below 16.
    bool AppendRecord(const void* p_pkRecord, int32_t p_iLength);

    // The prefix of the next received record; 0 when fewer than 5 bytes are
    // unread.
    int32_t PeekRecordLength() const;
    // Copies received record-stream bytes; returns the count copied.
    int32_t Read(void* po_pBuffer, int32_t p_iCount);
    // Takes the next whole record: copies min(length, p_iSize) bytes and
    // skips the rest. -1 when no record is waiting.
    int32_t ReadRecord(void* po_pBuffer, int32_t p_iSize);
    bool HasRecord() const { return m_xInRecords.GetUnread() > 0; }
    // The link has closed: the bytes of a frame it cut off are dropped with
    // a log line. Returns their count.
    int32_t DropCutOff();

    // Queued record bytes plus unsent frame bytes.
    int32_t PendingBytes() const;

    void Refill();
    // Sends what the budget allows of the current frame; once it is drained,
    // packs the queued records into the next one. Returns the bytes sent.
    int32_t Encode();
    // One receiving step: bytes taken from the link, 0 when nothing could be
    // done, -1 when the stream is broken and the link must close.
    int32_t Decode();

    int64_t GetBudget() const { return m_iBudget; }
    bool IsResyncing() const { return m_bResyncing; }
    // Bytes of buffer memory held now, for watching that no claimed size was
    // allocated before its bytes came.
    int64_t GetHeldCapacity() const;
    const CCodecSettings& GetSettings() const { return m_xSettings; }
    const CNetEnv& GetEnv() const { return m_xEnv; }

private:
    bool BuildFrame();
    int32_t TakeableRecordBytes() const;

    int32_t ReadHeader(int32_t& p_riTaken);
    bool AcceptHeader();
    void ReadBody(int32_t& p_riTaken);
    int32_t ResyncStep(int32_t& p_riTaken);
    bool ScanForHeader();
    int32_t Unpack();
    bool Inflate(const uint8_t* p_pkPacked, uint32_t p_iPacked, uint32_t p_iUnpacked);
    int32_t RecvInto(CNetBuffer& p_rxBuffer, int32_t p_iCount);

    CRawLink& m_rxLink;
    CNetEnv m_xEnv;
    CCodecSettings m_xSettings;
    YZip m_xZip;

    CNetBuffer m_xOutFrame;
    CNetBuffer m_xOutRecords;
    // Raw bytes received: the frame being collected, and after a resync
    // possibly the start of the next one.
    CNetBuffer m_xInFrame;
    CNetBuffer m_xInRecords;

    int64_t m_iBudget = 0;
    int64_t m_iLastRefillMs = 0;
    bool m_bRefilled = false;

    bool m_bHeaderAccepted = false;
    CFrameHeader m_xHeader;
    bool m_bResyncing = false;
    int64_t m_iResyncStartMs = 0;
    int32_t m_iResyncDiscarded = 0;
};
