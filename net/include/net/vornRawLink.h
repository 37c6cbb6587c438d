#pragma once
// The byte-moving side of a connection, as the packet codec sees it.
#include <cstdint>

class CRawLink
{
public:
    static constexpr int32_t kiDefaultByteRate = 2097152;
    static constexpr int32_t kiDefaultMaxChunk = 4096;

    virtual ~CRawLink() = default;
    // Bytes taken (possibly fewer than offered), negative on failure.
    virtual int32_t SendRaw(const void* p_pkBytes, int32_t p_iCount) = 0;
    // Bytes read, below 1 when none could be read now; with a null buffer
    // or a count of 0 the number of bytes waiting.
    virtual int32_t RecvRaw(void* po_pBuffer, int32_t p_iCount) = 0;
    // Bytes per second that feed the send budget.
    virtual int32_t GetByteRate() const { return kiDefaultByteRate; }
    // Most bytes handed to one SendRaw.
    virtual int32_t GetMaxChunk() const { return kiDefaultMaxChunk; }
};
