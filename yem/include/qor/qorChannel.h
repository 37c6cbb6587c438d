#pragma once
#include "yem/qorStream.h"

#include <cstdint>

// A seekable stream: position, size, flush and close on top of reading and
// writing. Positions and sizes are 32-bit; -1 answers for a channel that
// cannot tell.
class CQorChannel : public CQorStream
{
public:
    // Capability bits of GetFlags; only readable and writable are consulted.
    static constexpr uint32_t kiFlagOpen = 1;
    static constexpr uint32_t kiFlagRead = 2;
    static constexpr uint32_t kiFlagWrite = 4;

    CQorChannel() = default;
    virtual ~CQorChannel() = default;
    CQorChannel(const CQorChannel&) = delete;
    CQorChannel& operator=(const CQorChannel&) = delete;

    bool CanRead() const override { return (GetFlags() & kiFlagRead) != 0; }
    bool CanWrite() const override { return (GetFlags() & kiFlagWrite) != 0; }

    virtual uint32_t GetFlags() const = 0;
    virtual int32_t Tell() const = 0;
    // Returns the position reached.
    virtual int32_t Seek(int32_t p_iPos) = 0;
    virtual int32_t Skip(int32_t p_iDelta);
    virtual int32_t GetSize() const = 0;
    virtual int32_t SetSize(int32_t p_iSize) = 0;
    // False when data could not be delivered to where it belongs.
    virtual bool Flush() = 0;
    virtual bool Close() = 0;
};
