#pragma once
#include <cstdint>

// The byte stream beneath an archive. The archive itself only reads and
// writes; the queries serve the stream's other users. Streams belong to
// their creator: nothing deletes one through this interface.
class CQorStream
{
public:
    virtual bool IsOpen() const = 0;
    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;
    // Copies up to p_iCount bytes into po_pTarget and advances; returns the
    // bytes delivered.
    virtual int32_t Read(void* po_pTarget, int32_t p_iCount) = 0;
    // Takes p_iCount bytes and advances; returns the bytes taken.
    virtual int32_t Write(const void* p_pkSource, int32_t p_iCount) = 0;
    // Reserved: false here and in every stream; nothing asks it.
    virtual bool ReservedQuery() const { return false; }

protected:
    ~CQorStream() = default;
};
