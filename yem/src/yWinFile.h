#pragma once
// A file through the Win32 handle API, recorded in the file-open log.
// (Windows)
#include "yem/yStr.h"

#include <cstdint>

struct _FILETIME;

class YWinFile
{
public:
    // Access flags of Open.
    static constexpr uint32_t kiRead = 1;
    static constexpr uint32_t kiWrite = 2;
    static constexpr uint32_t kiExclusive = 4;  // no read sharing
    static constexpr uint32_t kiCreateNew = 8;  // with kiWrite: fails when the file exists

    YWinFile() = default;
    virtual ~YWinFile();
    YWinFile(const YWinFile&) = delete;
    YWinFile& operator=(const YWinFile&) = delete;

    // Read only: existing files. Write only: created or truncated, not
    // shared. Both: opened or created. kiCreateNew: only a new file, so that
    // no other writer's file is taken over. Readers share reading unless
    // kiExclusive is set. The mapped name is opened; the log and GetName keep
    // the name as passed.
    virtual bool Open(const char* p_pkName, uint32_t p_iAccess);
    virtual void Close();
    virtual YStr GetName() const { return m_sName; }
    virtual void* GetHandle() const { return m_pHandle; }
    virtual bool IsOpen() const;
    virtual bool CanRead() const { return (m_iAccess & kiRead) != 0; }
    virtual bool CanWrite() const { return (m_iAccess & kiWrite) != 0; }
    // 32-bit sizes and positions; -1 when closed.
    virtual int32_t GetSize() const;
    // Cuts or extends the file; the position stays.
    virtual bool SetSize(int32_t p_iSize);
    virtual int32_t Tell() const;
    virtual bool Seek(int32_t p_iPos);
    virtual bool Skip(int32_t p_iDelta);
    virtual void Flush();
    // Any of the pointers may be null.
    virtual bool GetFileTime(_FILETIME* po_pxCreate, _FILETIME* po_pxAccess, _FILETIME* po_pxWrite) const;
    virtual bool SetFileTime(const _FILETIME* p_pkCreate, const _FILETIME* p_pkAccess, const _FILETIME* p_pkWrite);
    // Bytes transferred; 0 when closed or on failure.
    virtual int32_t Read(void* po_pBuffer, int32_t p_iCount);
    virtual int32_t Write(const void* p_pkBuffer, int32_t p_iCount);

private:
    bool MovePointer(int64_t p_iDistance, uint32_t p_iMethod, int64_t* po_piPos) const;

    void* m_pHandle = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
    uint32_t m_iAccess = 0;
    YStr m_sName;
};
