/*
 * Implements the UI's platform interface on top of Win32: time, keyboard and pointer state,
 * clipboard, message box, drives, folders and files. The toolkit's strings are treated as UTF-8
 * for the clipboard, where two helpers convert to and from UTF-16, while the path, volume and
 * message box calls hand their bytes to the ANSI functions. The class keeps no state of its own,
 * so its methods need no particular order, and a factory at the end returns it behind the
 * interface.
 */
#include "wefa/wefaUIPlatform.h"
#include "yem/yConfig.h"
#include "yem/yFileScan.h"
#include "yem/yPathFuncs.h"

#include <windows.h>

#include <shlobj.h>

#include <cstring>
#include <string>

namespace Weve {

namespace {
std::wstring UIPlatformWiden(const YStr& p_krText)
{
    // A length of -1 makes the count include the terminating NUL: "abc" gives 4. The buffer is
    // sized for that, and the final resize to 3 drops the NUL, which would otherwise count as
    // text.
    const int iChars = MultiByteToWideChar(CP_UTF8, 0, p_krText.c_str(), -1, nullptr, 0);
    if (iChars <= 0) {
        return std::wstring();
    }
    std::wstring sWide(static_cast<size_t>(iChars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, p_krText.c_str(), -1, sWide.data(), iChars);
    sWide.resize(static_cast<size_t>(iChars - 1));
    return sWide;
}

YStr UIPlatformNarrow(const wchar_t* p_pkText)
{
    // The first call only measures, NUL included. The second fills the buffer, and c_str() then
    // ends the result at that NUL.
    const int iBytes = WideCharToMultiByte(CP_UTF8, 0, p_pkText, -1, nullptr, 0, nullptr, nullptr);
    if (iBytes <= 0) {
        return YStr();
    }
    std::string sNarrow(static_cast<size_t>(iBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, p_pkText, -1, sNarrow.data(), iBytes, nullptr, nullptr);
    return YStr(sNarrow.c_str());
}

class CWinUIPlatform : public CUIPlatform
{
public:
    uint64_t GetTimeMs() override { return GetTickCount64(); }

    YStr AnsiCharToUtf8(int32_t p_iCode) override
    {
        // A code up to 0xFF is one byte, a larger one a double-byte character with its high byte
        // first. So 0x41 converts one byte from acBytes + 1, and 0x8140 converts the pair 0x81,
        // 0x40.
        const char acBytes[] = {static_cast<char>((p_iCode >> 8) & 0xFF), static_cast<char>(p_iCode & 0xFF)};
        const bool bPair = p_iCode > 0xFF;
        wchar_t awWide[4] = {};
        const int iChars = MultiByteToWideChar(CP_ACP, 0, bPair ? acBytes : acBytes + 1, bPair ? 2 : 1, awWide, 3);
        // The conversion may write at most 16 bytes, so the seventeenth stays zero and ends the
        // string, which the call itself does not do when given an explicit length.
        char acUtf8[17] = {};
        if (iChars <= 0 || WideCharToMultiByte(CP_UTF8, 0, awWide, iChars, acUtf8, 16, nullptr, nullptr) <= 0) {
            return YStr();
        }
        return YStr(acUtf8);
    }

    uint8_t GetModifiers() override
    {
        // The high bit of GetKeyState means the key is down; the low bit is only the toggle state
        // and is masked out. Shift is 1, Control 2 and Alt 4, so Control with Alt gives 6.
        return static_cast<uint8_t>(((GetKeyState(VK_SHIFT) & 0x8000) != 0 ? 1 : 0) |
                                    ((GetKeyState(VK_CONTROL) & 0x8000) != 0 ? 2 : 0) |
                                    ((GetKeyState(VK_MENU) & 0x8000) != 0 ? 4 : 0));
    }

    // Unicode text, so that the text survives whatever code page the system runs.
    bool SetClipboardText(const YStr& p_krText) override
    {
        if (!OpenClipboard(nullptr)) {
            return false;
        }
        // Emptying comes before the text is looked at, so an empty string clears the clipboard and
        // still counts as success.
        EmptyClipboard();
        bool bOk = true;
        if (!p_krText.IsEmpty()) {
            const std::wstring sWide = UIPlatformWiden(p_krText);
            // One more character than the text holds, since CF_UNICODETEXT must end in a NUL.
            const size_t iBytes = (sWide.size() + 1) * sizeof(wchar_t);
            HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, iBytes);
            void* pMem = hMem != nullptr ? GlobalLock(hMem) : nullptr;
            if (pMem == nullptr) {
                if (hMem != nullptr) {
                    GlobalFree(hMem);
                }
                CloseClipboard();
                return false;
            }
            std::memcpy(pMem, sWide.c_str(), iBytes);
            GlobalUnlock(hMem);
            // On success the system owns the block and it must not be freed here. Only a refused
            // block is still ours to free.
            bOk = SetClipboardData(CF_UNICODETEXT, hMem) != nullptr;
            if (!bOk) {
                GlobalFree(hMem);
            }
        }
        CloseClipboard();
        return bOk;
    }

    YStr GetClipboardText() override
    {
        if (!OpenClipboard(nullptr)) {
            return YStr();
        }
        YStr sText;
        HANDLE hData = GetClipboardData(CF_UNICODETEXT);
        const wchar_t* pkWide = hData != nullptr ? static_cast<const wchar_t*>(GlobalLock(hData)) : nullptr;
        if (pkWide != nullptr) {
            // Bounded by the block: text without its NUL is not read past the end.
            const size_t iMax = GlobalSize(hData) / sizeof(wchar_t);
            const std::wstring sWide(pkWide, wcsnlen(pkWide, iMax));
            // The text is copied and converted while the block is locked; the pointer is not valid
            // once the block is unlocked and the clipboard closed.
            sText = UIPlatformNarrow(sWide.c_str());
            GlobalUnlock(hData);
        }
        CloseClipboard();
        return sText;
    }

    void ShowMessageBox(const YStr& p_krTitle, const YStr& p_krText) override
    {
        MessageBoxA(nullptr, p_krText.c_str(), p_krTitle.c_str(), MB_OK);
    }

    YPnt GetCursorPos() override
    {
        POINT xPos{};
        ::GetCursorPos(&xPos);
        return YPnt(xPos.x, xPos.y);
    }

    void SetCursorPos(const YPnt& p_krPos) override { ::SetCursorPos(p_krPos.x, p_krPos.y); }

    YStr GetSettingsFolder() override { return YConfig::GetGlobal().GetUserProductPath(); }
    void CaptureHostPointer(uintptr_t p_iHost) override { ::SetCapture(reinterpret_cast<HWND>(p_iHost)); }
    void ReleaseHostPointer() override { ::ReleaseCapture(); }
    uint32_t GetDriveBits() override { return static_cast<uint32_t>(::GetLogicalDrives()); }
    int32_t GetDriveKind(const YStr& p_krRoot) override
    {
        return static_cast<int32_t>(::GetDriveTypeA(p_krRoot.c_str()));
    }
    YStr GetVolumeName(const YStr& p_krRoot) override
    {
        char acName[256] = {};
        if (!::GetVolumeInformationA(p_krRoot.c_str(), acName, 255, nullptr, nullptr, nullptr, nullptr, 0)) {
            return YStr();
        }
        return YStr(acName);
    }
    IFileScanSystem* GetFolderScan() override { return &::GetFileScanSystem(); }
    bool GetSpecialFolder(int32_t p_iId, YStr& po_rsPath) override
    {
        char acPath[MAX_PATH + 1] = {};
        // FALSE asks for the path without creating a missing folder. On failure po_rsPath keeps
        // what it held.
        if (!::SHGetSpecialFolderPathA(nullptr, acPath, p_iId, FALSE)) {
            return false;
        }
        po_rsPath = acPath;
        return true;
    }
    int32_t MakeFolder(const YStr& p_krPath) override
    {
        if (::CreateDirectoryA(p_krPath.c_str(), nullptr)) {
            return MF_Made;
        }
        // The error code must be read right after the failed call, before another API call can
        // replace it. An existing name and a missing parent get results of their own, and the rest
        // fold into MF_Failed.
        switch (::GetLastError()) {
        case ERROR_ALREADY_EXISTS:
            return MF_Exists;
        case ERROR_PATH_NOT_FOUND:
            return MF_NoPath;
        default:
            return MF_Failed;
        }
    }
    int32_t GetPathKind(const YStr& p_krPath) override
    {
        const DWORD iAttributes = ::GetFileAttributesA(p_krPath.c_str());
        if (iAttributes == INVALID_FILE_ATTRIBUTES) {
            return PK_None;
        }
        return (iAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PK_Folder : PK_File;
    }
    bool RemoveFile(const YStr& p_krPath) override { return ::DeleteFileA(p_krPath.c_str()) != FALSE; }
    bool RemoveFolderTree(const YStr& p_krPath) override { return ::RemoveDirTree(p_krPath.c_str()); }
};
}  // namespace

CUIPlatform* WefaMakeHostPlatform()
{
    // Nothing here keeps the pointer, so ownership passes to the caller.
    return new CWinUIPlatform();
}

}  // namespace Weve
