// Final paths on Windows: the name the system gives the opened handle
// (GetFinalPathNameByHandleW), in the ANSI code page the file calls use.
#include "zslScriptPathHost.h"

#include <windows.h>

#include <io.h>

#include <string>

namespace {

std::wstring ScriptPathWinWide(const char* p_pkText)
{
    // With length -1 the count includes the terminator: "ab" gives 3, and the resize below brings
    // the string back to 2.
    const int iChars = MultiByteToWideChar(CP_ACP, 0, p_pkText, -1, nullptr, 0);
    if (iChars <= 0) {
        return std::wstring();
    }
    std::wstring sWide(static_cast<size_t>(iChars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, p_pkText, -1, sWide.data(), iChars);
    sWide.resize(static_cast<size_t>(iChars - 1));
    return sWide;
}

// "\\?\C:\x" -> "C:/x"; "\\?\UNC\host\x" -> "//host/x".
bool ScriptPathWinFinalOfHandle(HANDLE p_hFile, YStr& po_rsFinal)
{
    // Asked with no buffer, the call returns the size including the terminator; the second call
    // returns the length without it. A second result of iChars or more means the name no longer
    // fits.
    const DWORD iChars = GetFinalPathNameByHandleW(p_hFile, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (iChars == 0) {
        return false;
    }
    std::wstring sWide(iChars, L'\0');
    const DWORD iGot = GetFinalPathNameByHandleW(p_hFile, sWide.data(), iChars, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (iGot == 0 || iGot >= iChars) {
        return false;
    }
    sWide.resize(iGot);
    // The UNC form has to be tested first, since it also starts with the shorter prefix. Dropping
    // its 8 characters leaves "host\x", which gets two backslashes in front.
    if (sWide.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        sWide = L"\\\\" + sWide.substr(8);
    } else if (sWide.rfind(L"\\\\?\\", 0) == 0) {
        sWide = sWide.substr(4);
    }
    const int iBytes = WideCharToMultiByte(CP_ACP, 0, sWide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (iBytes <= 0) {
        return false;
    }
    std::string sText(static_cast<size_t>(iBytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, sWide.c_str(), -1, sText.data(), iBytes, nullptr, nullptr);
    sText.resize(static_cast<size_t>(iBytes - 1));
    for (char& rcChar : sText) {
        rcChar = rcChar == '\\' ? '/' : rcChar;
    }
    po_rsFinal = sText.c_str();
    return true;
}

bool ScriptPathWinFinalOfName(const std::string& p_krPath, YStr& po_rsFinal)
{
    // No access asked: only the name is wanted; folders need backup
    // semantics to open at all.
    const HANDLE hFile = CreateFileW(ScriptPathWinWide(p_krPath.c_str()).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool bOk = ScriptPathWinFinalOfHandle(hFile, po_rsFinal);
    CloseHandle(hFile);
    return bOk;
}

}  // namespace

// Finds the longest leading part that can be opened and appends the rest unchanged. If only C:/a
// exists, "C:/a/new/f.txt" moves "f.txt" and then "new" into sTail, opens "C:/a/" and gives
// "C:/a/new/f.txt".
bool ScriptPathHostFinal(const char* p_pkPath, YStr& po_rsFinal)
{
    std::string sHead = p_pkPath;
    std::string sTail;
    for (;;) {
        YStr sFinal;
        if (ScriptPathWinFinalOfName(sHead, sFinal)) {
            std::string sOut = sFinal.c_str();
            if (!sTail.empty()) {
                // A drive root such as "C:/" already ends in a slash and gets no second one.
                sOut += (sOut.empty() || sOut.back() != '/' ? "/" : "") + sTail;
            }
            po_rsFinal = sOut.c_str();
            return true;
        }
        // Without this, the separator kept by the resize below would be found again, sPart would
        // be empty and the loop would not advance.
        while (!sHead.empty() && (sHead.back() == '/' || sHead.back() == '\\')) {
            sHead.pop_back();
        }
        const size_t iSep = sHead.find_last_of("/\\");
        // Nothing is left to shorten, as with a bare file name that cannot be opened.
        if (iSep == std::string::npos) {
            return false;
        }
        const std::string sPart = sHead.substr(iSep + 1);
        sTail = sTail.empty() ? sPart : sPart + "/" + sTail;
        // The separator stays so that a root is tried as "C:/"; "C:" alone means the current
        // directory of that drive.
        sHead.resize(iSep + 1);
    }
}

bool ScriptPathHostFinalOfFile(std::FILE* p_pxFile, YStr& po_rsFinal)
{
    // The handle still belongs to p_pxFile, so it is not closed here.
    const intptr_t iHandle = _get_osfhandle(_fileno(p_pxFile));
    return iHandle != -1 && ScriptPathWinFinalOfHandle(reinterpret_cast<HANDLE>(iHandle), po_rsFinal);
}
