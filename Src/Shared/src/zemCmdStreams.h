#pragma once
// The two streams an archive runs over when it measures, writes or reads a
// command payload: a counter for the measuring pass, and a bounded cursor
// over the payload bytes of a block.
#include "yem/qorStream.h"

#include <cstdint>

namespace ZEM {

// Stores nothing: counts what a writing archive would put into a payload.
class CMsgSizeCounter final : public CQorStream
{
public:
    bool IsOpen() const override { return true; }
    bool CanRead() const override { return false; }
    bool CanWrite() const override { return true; }
    int32_t Read(void* po_pTarget, int32_t p_iCount) override;
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override;

    uint64_t GetByteCount() const { return m_iByteCount; }

private:
    uint64_t m_iByteCount = 0;
};

// A window of payload bytes, read or written front to back. A transfer that
// does not fit the bytes left moves nothing, so the archive on top drops at
// the first field that would cross the end of the block.
class CMsgPayloadCursor final : public CQorStream
{
public:
    static CMsgPayloadCursor ForReading(const uint8_t* p_pkBytes, uint32_t p_iCount);
    static CMsgPayloadCursor ForWriting(uint8_t* p_pBytes, uint32_t p_iCount);

    bool IsOpen() const override { return m_pkRead != nullptr || m_pWrite != nullptr; }
    bool CanRead() const override { return m_pkRead != nullptr; }
    bool CanWrite() const override { return m_pWrite != nullptr; }
    int32_t Read(void* po_pTarget, int32_t p_iCount) override;
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override;

    uint32_t GetRemaining() const { return m_iRemaining; }

private:
    CMsgPayloadCursor() = default;
    bool Fits(int32_t p_iCount) const;

    const uint8_t* m_pkRead = nullptr;
    uint8_t* m_pWrite = nullptr;
    uint32_t m_iRemaining = 0;
};

}  // namespace ZEM
