/*
 * Creates, removes and probes files and folders through the ANSI Win32 calls. MakeDirPath and
 * RemoveDirTree take the root length from YPathRootLength and then work below it, one downwards
 * level by level, the other depth first from the leaves. Links met during removal are deleted as
 * links and never entered. Failures come back as false, or as 0 for the write time.
 */
#include "yem/yPathFuncs.h"

#include "yFileAttributes.h"
#include "yem/yFileMap.h"

#include <windows.h>

namespace {

bool IsSeparatorChar(char p_cChar)
{
    return p_cChar == '/' || p_cChar == '\\';
}

bool IsFolder(const char* p_pkPath)
{
    const DWORD iAttr = GetFileAttributesA(p_pkPath);
    return iAttr != INVALID_FILE_ATTRIBUTES && (iAttr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool EnsureFolder(const YStr& p_krPath)
{
    // The second test covers another thread or process creating the folder just before
    // CreateDirectoryA, which then fails although the folder is there.
    return IsFolder(p_krPath.c_str()) || CreateDirectoryA(p_krPath.c_str(), nullptr) || IsFolder(p_krPath.c_str());
}

bool DeleteAnyFile(const YStr& p_krPath, DWORD p_iAttr)
{
    if (DeleteFileA(p_krPath.c_str())) {
        return true;
    }
    // A read-only file is part of the tree all the same.
    return (p_iAttr & FILE_ATTRIBUTE_READONLY) != 0 &&
           SetFileAttributesA(p_krPath.c_str(), p_iAttr & ~FILE_ATTRIBUTE_READONLY) && DeleteFileA(p_krPath.c_str());
}

// p_krFolder is a real folder, not a link.
bool RemoveFolderContents(const YStr& p_krFolder)
{
    WIN32_FIND_DATAA xFound;
    const HANDLE hSearch = FindFirstFileA((p_krFolder + "\\*").c_str(), &xFound);
    if (hSearch == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool bAll = true;
    do {
        const YStr sName(xFound.cFileName);
        if (sName == "." || sName == "..") {
            continue;
        }
        const YStr sChild = p_krFolder + "\\" + sName;
        const DWORD iAttr = xFound.dwFileAttributes;
        if ((iAttr & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            // The deletion stands left of bAll so that it still runs after an earlier failure; one
            // stuck file does not keep its siblings.
            bAll = DeleteAnyFile(sChild, iAttr) && bAll;
        } else if ((iAttr & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            // Removes the link only; the folder it points to is not ours.
            bAll = RemoveDirectoryA(sChild.c_str()) && bAll;
        } else {
            bAll = RemoveFolderContents(sChild) && RemoveDirectoryA(sChild.c_str()) && bAll;
        }
    } while (FindNextFileA(hSearch, &xFound));
    // Read before FindClose can change it. Any other code means the listing broke off early, so
    // the folder may not be empty.
    const bool bListed = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(hSearch);
    return bAll && bListed;
}

}  // namespace

bool MakeDirPath(const char* p_pkPath)
{
    const YStr sPath(p_pkPath);
    const int32_t iLen = sPath.GetLength();
    if (iLen == 0) {
        return false;
    }
    // Level by level below the root; the root itself is never created.
    for (int32_t iPos = YPathRootLength(p_pkPath); iPos < iLen; ++iPos) {
        // Only the first of several separators ends a level. For a/b/c, positions 1 and 3 ensure a
        // and a/b, and the call after the loop ensures the full path.
        const bool bLevelEnd = IsSeparatorChar(sPath.GetAt(iPos)) && !IsSeparatorChar(sPath.GetAt(iPos - 1));
        if (iPos > 0 && bLevelEnd && !EnsureFolder(sPath.Left(iPos))) {
            return false;
        }
    }
    return EnsureFolder(sPath);
}

bool RemoveDirTree(const char* p_pkPath)
{
    YStr sPath(p_pkPath);
    const int32_t iRoot = YPathRootLength(p_pkPath);
    while (sPath.GetLength() > iRoot && IsSeparatorChar(sPath.GetAt(sPath.GetLength() - 1))) {
        sPath = sPath.Left(sPath.GetLength() - 1);
    }
    // A whole drive or share is never a tree to remove.
    if (sPath.GetLength() <= iRoot) {
        return false;
    }
    const DWORD iAttr = GetFileAttributesA(sPath.c_str());
    if (iAttr == INVALID_FILE_ATTRIBUTES) {
        const DWORD iError = GetLastError();
        // A tree that is already gone counts as removed.
        return iError == ERROR_FILE_NOT_FOUND || iError == ERROR_PATH_NOT_FOUND;
    }
    if ((iAttr & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    if ((iAttr & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return RemoveDirectoryA(sPath.c_str()) != 0;
    }
    return RemoveFolderContents(sPath) && RemoveDirectoryA(sPath.c_str());
}

// Folders count as existing too, and the name goes through YMapFileName first.
bool FileExists(const char* p_pkPath)
{
    return GetFileAttributesA(YMapFileName(p_pkPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool YCreateNewFile(const char* p_pkPath)
{
    if (p_pkPath == nullptr) {
        return false;
    }
    // CREATE_NEW makes the existence test and the creation one step, so only one of two competing
    // callers succeeds. On failure GetLastError is left for the caller;
    // CPropDB::WriteFileReplacing reads it to recognise a taken name.
    const HANDLE hFile = CreateFileA(p_pkPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return hFile != INVALID_HANDLE_VALUE && CloseHandle(hFile);
}

int64_t GetFileWriteTime(const char* p_pkPath)
{
    CFileAttributes xAttr;
    return xAttr.GetFromFile(YStr(p_pkPath)) ? xAttr.m_iWriteTime : 0;
}
