// The Filesystem module's Windows calls. Errors stay as GetLastError gives
// them; the editor starts without a command interpreter and inherits no
// handles.
#include "zslFilesystemLib.h"

#include "yem/yPathFuncs.h"

#include <windows.h>

namespace {

// 100-ns ticks from 1601 to seconds from 1970; -1 for a time not kept.
int64_t FsWinSeconds(const FILETIME& p_krTime)
{
    const uint64_t iTicks = (static_cast<uint64_t>(p_krTime.dwHighDateTime) << 32) | p_krTime.dwLowDateTime;
    constexpr uint64_t kiFsWinEpoch = 116444736000000000ull;
    if (iTicks == 0) {
        return -1;
    }
    // The subtraction is signed, so times before 1970 come out negative instead of wrapping.
    // 116444736010000000 ticks give 1.
    return (static_cast<int64_t>(iTicks) - static_cast<int64_t>(kiFsWinEpoch)) / 10000000;
}

// Has to run straight after the failed call, before another system call replaces the error. It
// returns false so callers can write "call || FsWinFail()".
bool FsWinFail()
{
    FsSetLastError(static_cast<int32_t>(GetLastError()));
    return false;
}

// "prog" "arg": every piece quoted; pieces with quotes are refused by the
// caller.
std::string FsWinCommandLine(const char* p_pkProgram, const std::vector<std::string>& p_krvsArgs)
{
    std::string sLine = std::string("\"") + p_pkProgram + "\"";
    for (const std::string& rkArg : p_krvsArgs) {
        sLine += " \"" + rkArg + "\"";
    }
    return sLine;
}

}  // namespace

bool FilesystemHostEnum(const char* p_pkFolder, const char* p_pkPattern, const FsEntryFn& p_fnEntry)
{
    std::string sSearch = p_pkFolder;
    // An empty folder gets no separator; otherwise the search would move from the current
    // directory to the root.
    if (!sSearch.empty() && sSearch.back() != '/' && sSearch.back() != '\\') {
        sSearch += '/';
    }
    sSearch += p_pkPattern;
    WIN32_FIND_DATAA xData = {};
    // The first match comes with the opened search, hence the do loop. A pattern without a match
    // ends in the failure branch.
    HANDLE hFind = FindFirstFileA(sSearch.c_str(), &xData);
    if (hFind == INVALID_HANDLE_VALUE) {
        return FsWinFail();
    }
    do {
        SZslDirEntry xEntry;
        // The name points into xData, which the next find overwrites, so the callback must copy it
        // to keep it.
        xEntry.m_pkName = xData.cFileName;
        xEntry.m_bDir = (xData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        xEntry.m_bReadOnly = (xData.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        xEntry.m_bReparse = (xData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // The high half is widened before the shift: high 1 and low 5 give 4294967301.
        xEntry.m_iSize = (static_cast<int64_t>(xData.nFileSizeHigh) << 32) | xData.nFileSizeLow;
        xEntry.m_iTimeCreate = FsWinSeconds(xData.ftCreationTime);
        xEntry.m_iTimeAccess = FsWinSeconds(xData.ftLastAccessTime);
        xEntry.m_iTimeWrite = FsWinSeconds(xData.ftLastWriteTime);
        if (!p_fnEntry(xEntry)) {
            break;
        }
    } while (FindNextFileA(hFind, &xData));
    FindClose(hFind);
    // True also when the callback ended the listing early.
    return true;
}

bool FilesystemHostMkDir(const char* p_pkPath)
{
    return MakeDirPath(p_pkPath) || FsWinFail();
}

bool FilesystemHostRename(const char* p_pkOld, const char* p_pkNew)
{
    // MoveFileA does not replace an existing target; that case is a failure.
    return MoveFileA(p_pkOld, p_pkNew) != 0 || FsWinFail();
}

bool FilesystemHostDeleteFile(const char* p_pkPath)
{
    return DeleteFileA(p_pkPath) != 0 || FsWinFail();
}

bool FilesystemHostDeleteTree(const char* p_pkPath)
{
    return RemoveDirTree(p_pkPath) || FsWinFail();
}

bool FilesystemHostCopyFile(const char* p_pkSource, const char* p_pkTarget, bool p_bFailIfExists)
{
    return CopyFileA(p_pkSource, p_pkTarget, p_bFailIfExists ? TRUE : FALSE) != 0 || FsWinFail();
}

YStr FilesystemHostErrorText(int32_t p_iCode)
{
    char acText[1024] = {};
    // Without arguments to insert, placeholders such as %1 must stay as text, hence
    // IGNORE_INSERTS. An unknown code gives an empty string.
    const DWORD dwLen =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(p_iCode),
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), acText, sizeof(acText) - 1, nullptr);
    return dwLen > 0 ? YStr(acText) : YStr();
}

// Blocks until the started program ends and returns its exit code; -1 means that it could not be
// started.
int32_t FilesystemHostStartProcess(const char* p_pkProgram, const std::vector<std::string>& p_krvsArgs)
{
    // CreateProcessA wants a writable command line, so it gets this local string's own buffer.
    std::string sLine = FsWinCommandLine(p_pkProgram, p_krvsArgs);
    STARTUPINFOA xStart = {};
    xStart.cb = sizeof(xStart);
    PROCESS_INFORMATION xInfo = {};
    if (!CreateProcessA(p_pkProgram, sLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &xStart, &xInfo)) {
        return -1;
    }
    WaitForSingleObject(xInfo.hProcess, INFINITE);
    DWORD dwCode = 0;
    GetExitCodeProcess(xInfo.hProcess, &dwCode);
    // Both handles belong to the caller after a successful start, the thread's too although it is
    // not used.
    CloseHandle(xInfo.hThread);
    CloseHandle(xInfo.hProcess);
    return static_cast<int32_t>(dwCode);
}

YStr FilesystemHostEditorPath()
{
    char acFolder[MAX_PATH + 1] = {};
    const UINT iLen = GetWindowsDirectoryA(acFolder, MAX_PATH);
    // On success the length excludes the terminator; a buffer that is too small gives the size
    // needed instead.
    if (iLen == 0 || iLen >= MAX_PATH) {
        return YStr();
    }
    return YStr(acFolder) + "\\notepad.exe";
}
