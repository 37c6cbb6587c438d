/*
 * Wraps one Win32 file handle for reading, writing, positioning and file times. Open turns the
 * access bits into CreateFileA's arguments, and INVALID_HANDLE_VALUE marks the closed state that
 * the other methods test for. Seek, Skip, Tell and SetSize go through MovePointer and share the
 * one file pointer with Read and Write.
 */
#include "yWinFile.h"

#include "yem/yFileMap.h"
#include "yem/yFileOpen.h"

#include <windows.h>

YWinFile::~YWinFile()
{
    Close();
}

bool YWinFile::Open(const char* p_pkName, uint32_t p_iAccess)
{
    // Reopening closes the earlier file first, even if the new open then fails.
    Close();
    m_sName = p_pkName;
    m_iAccess = p_iAccess;
    const bool bRead = (p_iAccess & kiRead) != 0;
    const bool bWrite = (p_iAccess & kiWrite) != 0;
    if (!bRead && !bWrite) {
        return false;
    }
    const DWORD iDesired = (bRead ? GENERIC_READ : 0) | (bWrite ? GENERIC_WRITE : 0);
    // Others may read the file meanwhile only if it is opened for reading and not exclusively.
    const DWORD iShare = bRead && (p_iAccess & kiExclusive) == 0 ? FILE_SHARE_READ : 0;
    // Writing alone empties an existing file, while reading and writing keeps its contents.
    // kiCreateNew overrides both and fails if the file exists.
    DWORD iCreate = !bWrite ? OPEN_EXISTING : (bRead ? OPEN_ALWAYS : CREATE_ALWAYS);
    if (bWrite && (p_iAccess & kiCreateNew) != 0) {
        iCreate = CREATE_NEW;
    }
    const YStr sPath = bWrite ? YMapWriteFileName(p_pkName) : YMapFileName(p_pkName);
    m_pHandle = CreateFileA(sPath.c_str(), iDesired, iShare, nullptr, iCreate, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!IsOpen()) {
        return false;
    }
    FileLogOpened(m_sName.c_str(), bWrite, m_pHandle);
    return true;
}

void YWinFile::Close()
{
    if (!IsOpen()) {
        return;
    }
    FileLogClosed(m_pHandle);
    // Has to come before CloseHandle, as Flush needs the open handle.
    Flush();
    CloseHandle(m_pHandle);
    m_pHandle = INVALID_HANDLE_VALUE;
}

bool YWinFile::IsOpen() const
{
    return m_pHandle != INVALID_HANDLE_VALUE;
}

bool YWinFile::MovePointer(int64_t p_iDistance, uint32_t p_iMethod, int64_t* po_piPos) const
{
    if (!IsOpen()) {
        return false;
    }
    LARGE_INTEGER xDistance;
    LARGE_INTEGER xPos;
    xDistance.QuadPart = p_iDistance;
    if (!SetFilePointerEx(m_pHandle, xDistance, &xPos, p_iMethod)) {
        return false;
    }
    if (po_piPos != nullptr) {
        *po_piPos = xPos.QuadPart;
    }
    return true;
}

int32_t YWinFile::GetSize() const
{
    return IsOpen() ? static_cast<int32_t>(GetFileSize(m_pHandle, nullptr)) : -1;
}

bool YWinFile::SetSize(int32_t p_iSize)
{
    int64_t iPos = 0;
    if (!MovePointer(0, FILE_CURRENT, &iPos) || !Seek(p_iSize)) {
        return false;
    }
    // SetEndOfFile cuts or extends at the file pointer, hence the seek before and the move back
    // after. Cutting 100 bytes to 40 with the pointer at 70 leaves it at 70, past the new end.
    const bool bCut = SetEndOfFile(m_pHandle) != 0;
    MovePointer(iPos, FILE_BEGIN, nullptr);
    return bCut;
}

int32_t YWinFile::Tell() const
{
    int64_t iPos = 0;
    return MovePointer(0, FILE_CURRENT, &iPos) ? static_cast<int32_t>(iPos) : -1;
}

bool YWinFile::Seek(int32_t p_iPos)
{
    return MovePointer(p_iPos, FILE_BEGIN, nullptr);
}

bool YWinFile::Skip(int32_t p_iDelta)
{
    return MovePointer(p_iDelta, FILE_CURRENT, nullptr);
}

void YWinFile::Flush()
{
    if (IsOpen()) {
        FlushFileBuffers(m_pHandle);
    }
}

bool YWinFile::GetFileTime(_FILETIME* po_pxCreate, _FILETIME* po_pxAccess, _FILETIME* po_pxWrite) const
{
    return IsOpen() && ::GetFileTime(m_pHandle, po_pxCreate, po_pxAccess, po_pxWrite);
}

bool YWinFile::SetFileTime(const _FILETIME* p_pkCreate, const _FILETIME* p_pkAccess, const _FILETIME* p_pkWrite)
{
    return IsOpen() && ::SetFileTime(m_pHandle, p_pkCreate, p_pkAccess, p_pkWrite);
}

int32_t YWinFile::Read(void* po_pBuffer, int32_t p_iCount)
{
    DWORD iDone = 0;
    // End of file, a failed read and a count of zero or less all give 0; near the end fewer bytes
    // than asked may come back.
    if (!IsOpen() || p_iCount <= 0 || !ReadFile(m_pHandle, po_pBuffer, static_cast<DWORD>(p_iCount), &iDone, nullptr)) {
        return 0;
    }
    return static_cast<int32_t>(iDone);
}

int32_t YWinFile::Write(const void* p_pkBuffer, int32_t p_iCount)
{
    DWORD iDone = 0;
    if (!IsOpen() || p_iCount <= 0 ||
        !WriteFile(m_pHandle, p_pkBuffer, static_cast<DWORD>(p_iCount), &iDone, nullptr)) {
        return 0;
    }
    return static_cast<int32_t>(iDone);
}
