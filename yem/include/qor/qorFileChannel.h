#pragma once
// A channel over a Win32 file handle, recorded in the file-open log.
// (Windows)
#include "qor/qorChannel.h"

#include <cstdint>

class CFileChannel : public CQorChannel
{
public:
    // Access flags.
    static constexpr uint32_t kiAccessRead = 1;
    static constexpr uint32_t kiAccessWrite = 2;
    // Share flags: either bit lets others read the file meanwhile.
    static constexpr uint32_t kiShareRead = 4;
    static constexpr uint32_t kiShareReadToo = 8;
    // Create flags, consulted with write access only; neither opens
    // existing files only.
    static constexpr uint32_t kiOpenAlways = 1;
    static constexpr uint32_t kiCreateAlways = 2;

    // The path goes through the add-on file mapping; the log keeps it as
    // given. A failed open leaves the channel closed.
    CFileChannel(const char* p_pkPath, uint32_t p_iAccess, uint32_t p_iShare, uint32_t p_iCreate);
    // Closes without flushing.
    ~CFileChannel() override;

    bool IsOpen() const override;
    // 0 when closed.
    int32_t Read(void* po_pTarget, int32_t p_iCount) override;
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override;

    // 0x7F8 plus the open, readable and writable bits.
    uint32_t GetFlags() const override;
    // -1 when closed or when the file refuses.
    int32_t Tell() const override;
    int32_t Seek(int32_t p_iPos) override;
    int32_t Skip(int32_t p_iDelta) override;
    int32_t GetSize() const override;
    // Cuts or extends the file to p_iSize. A position beyond the new end
    // moves to it, one below stays. Returns p_iSize, -1 on failure.
    int32_t SetSize(int32_t p_iSize) override;
    bool Flush() override;
    bool Close() override;

private:
    int32_t MovePointer(int32_t p_iDistance, uint32_t p_iMethod) const;

    void* m_pHandle;
    bool m_bCanRead = false;
    bool m_bCanWrite = false;
};
