/*
 * Wraps one Win32 file handle as a seekable channel. The constructor turns flag bits into
 * CreateFileA arguments, and m_pHandle then decides everything: while it is INVALID_HANDLE_VALUE,
 * reads and writes give 0 and positions and sizes give -1. Tell, Seek and Skip share MovePointer,
 * and SetSize is built from them.
 */
#include "qor/qorFileChannel.h"

#include "yem/yFileMap.h"
#include "yem/yFileOpen.h"

#include <windows.h>

namespace {

// Bits of GetFlags that nothing interprets, kept for callers that print them.
const uint32_t kiFileFlagBase = 0x7F8;

// Without write access the create flags are ignored, so a reader never creates a file. With write
// access kiOpenAlways wins over kiCreateAlways: a value of 3 gives OPEN_ALWAYS, which keeps the
// contents.
DWORD CreationOf(uint32_t p_iAccess, uint32_t p_iCreate)
{
    if ((p_iAccess & CFileChannel::kiAccessWrite) == 0) {
        return OPEN_EXISTING;
    }
    if ((p_iCreate & CFileChannel::kiOpenAlways) != 0) {
        return OPEN_ALWAYS;
    }
    return (p_iCreate & CFileChannel::kiCreateAlways) != 0 ? CREATE_ALWAYS : OPEN_EXISTING;
}

}  // namespace

CFileChannel::CFileChannel(const char* p_pkPath, uint32_t p_iAccess, uint32_t p_iShare, uint32_t p_iCreate)
    : m_pHandle(INVALID_HANDLE_VALUE)
{
    if (p_pkPath == nullptr) {
        return;
    }
    const bool bRead = (p_iAccess & kiAccessRead) != 0;
    const bool bWrite = (p_iAccess & kiAccessWrite) != 0;
    const DWORD iAccess = (bRead ? GENERIC_READ : 0) | (bWrite ? GENERIC_WRITE : 0);
    const DWORD iShare = (p_iShare & (kiShareRead | kiShareReadToo)) != 0 ? FILE_SHARE_READ : 0;
    const YStr sMapped = YMapFileName(p_pkPath);
    m_pHandle = CreateFileA(sMapped.c_str(), iAccess, iShare, nullptr, CreationOf(p_iAccess, p_iCreate),
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_pHandle == INVALID_HANDLE_VALUE) {
        return;
    }
    // Set only after a successful open, so a channel that failed to open reports neither readable
    // nor writable.
    m_bCanRead = bRead;
    m_bCanWrite = bWrite;
    FileLogOpened(p_pkPath, bWrite, m_pHandle);
}

CFileChannel::~CFileChannel()
{
    Close();
}

bool CFileChannel::IsOpen() const
{
    return m_pHandle != INVALID_HANDLE_VALUE;
}

int32_t CFileChannel::Read(void* po_pTarget, int32_t p_iCount)
{
    DWORD iDone = 0;
    // The count must be positive before the cast, since a negative one would become a huge DWORD.
    // A failed read gives 0, the same as the end of the file.
    if (!IsOpen() || p_iCount <= 0 || !ReadFile(m_pHandle, po_pTarget, static_cast<DWORD>(p_iCount), &iDone, nullptr)) {
        return 0;
    }
    return static_cast<int32_t>(iDone);
}

int32_t CFileChannel::Write(const void* p_pkSource, int32_t p_iCount)
{
    DWORD iDone = 0;
    if (!IsOpen() || p_iCount <= 0 ||
        !WriteFile(m_pHandle, p_pkSource, static_cast<DWORD>(p_iCount), &iDone, nullptr)) {
        return 0;
    }
    return static_cast<int32_t>(iDone);
}

uint32_t CFileChannel::GetFlags() const
{
    // An open read-only channel gives 0x7F8 | 1 | 2 = 0x7FB.
    return kiFileFlagBase | (IsOpen() ? kiFlagOpen : 0) | (m_bCanRead ? kiFlagRead : 0) |
           (m_bCanWrite ? kiFlagWrite : 0);
}

// SetFilePointer reports failure as 0xFFFFFFFF, which the cast turns into the same -1 that a
// closed channel gives.
int32_t CFileChannel::MovePointer(int32_t p_iDistance, uint32_t p_iMethod) const
{
    if (!IsOpen()) {
        return -1;
    }
    // Positions are 32-bit: the high half of the distance stays 0.
    return static_cast<int32_t>(SetFilePointer(m_pHandle, p_iDistance, nullptr, p_iMethod));
}

int32_t CFileChannel::Tell() const
{
    return MovePointer(0, FILE_CURRENT);
}

int32_t CFileChannel::Seek(int32_t p_iPos)
{
    return MovePointer(p_iPos, FILE_BEGIN);
}

int32_t CFileChannel::Skip(int32_t p_iDelta)
{
    return MovePointer(p_iDelta, FILE_CURRENT);
}

int32_t CFileChannel::GetSize() const
{
    return IsOpen() ? static_cast<int32_t>(GetFileSize(m_pHandle, nullptr)) : -1;
}

int32_t CFileChannel::SetSize(int32_t p_iSize)
{
    const int32_t iOldPos = Tell();
    if (iOldPos == -1 || p_iSize < 0) {
        return -1;
    }
    // SetEndOfFile cuts or extends at the file pointer, so the pointer has to move first.
    const bool bDone = Seek(p_iSize) == p_iSize && SetEndOfFile(m_pHandle);
    // With p_iSize 50, an old position of 20 is restored, while one of 80 stays at 50, the new
    // end. After a failure the old position is always sought again.
    if (!bDone || iOldPos < p_iSize) {
        Seek(iOldPos);
    }
    return bDone ? p_iSize : -1;
}

bool CFileChannel::Flush()
{
    return IsOpen() && FlushFileBuffers(m_pHandle);
}

bool CFileChannel::Close()
{
    if (!IsOpen()) {
        return true;
    }
    // Logged while the handle is still open, because the system may reuse its value after
    // CloseHandle.
    FileLogClosed(m_pHandle);
    const bool bClosed = CloseHandle(m_pHandle);
    // Cleared even if CloseHandle failed, so a later Close or the destructor does not close the
    // handle twice.
    m_pHandle = INVALID_HANDLE_VALUE;
    m_bCanRead = false;
    m_bCanWrite = false;
    return bClosed;
}
