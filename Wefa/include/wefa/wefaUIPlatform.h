#pragma once
// What the window manager needs of the platform: a millisecond clock, the
// held modifier keys, the clipboard, a message box, the system pointer and
// the settings folder. Tests put a stand-in in place to drive time.
#include "yem/yRect.h"
#include "yem/yStr.h"

#include <cstdint>

class IFileScanSystem;

namespace Weve {

class CUIPlatform
{
public:
    virtual ~CUIPlatform() = default;
    virtual uint64_t GetTimeMs() = 0;
    // 1 Shift, 2 Control, 4 Alt.
    virtual uint8_t GetModifiers() = 0;
    // UTF-8 text in and out.
    virtual bool SetClipboardText(const YStr& p_krText) = 0;
    virtual YStr GetClipboardText() = 0;
    virtual void ShowMessageBox(const YStr& p_krTitle, const YStr& p_krText) = 0;
    virtual YPnt GetCursorPos() = 0;
    virtual void SetCursorPos(const YPnt& p_krPos) = 0;
    // Folder of "Wefa_UISettings.txt" with its trailing "/"; empty: no settings file.
    virtual YStr GetSettingsFolder() = 0;
    // The system's mouse capture for a host window (its native handle) and its release.
    virtual void CaptureHostPointer(uintptr_t) {}
    virtual void ReleaseHostPointer() {}
    // Drives: bit n is drive 'A' + n; a root ("C:" and a backslash) has a kind (the Win32
    // DRIVE_ numbers, 0 unknown) and a volume name. Without drives: none.
    virtual uint32_t GetDriveBits() { return 0; }
    virtual int32_t GetDriveKind(const YStr&) { return 0; }
    virtual YStr GetVolumeName(const YStr&) { return YStr(); }
    // Where folder listings come from; null: nothing is listed.
    virtual IFileScanSystem* GetFolderScan() { return nullptr; }
    // The file dialog's folders. A special folder by its Win32 CSIDL number;
    // false when there is none (the caller keeps its default).
    virtual bool GetSpecialFolder(int32_t, YStr&) { return false; }
    enum EMakeFolder : int32_t
    {
        MF_Made,
        MF_NoPath,
        MF_Exists,
        MF_Failed
    };
    enum EPathKind : int32_t
    {
        PK_None,
        PK_File,
        PK_Folder
    };
    virtual int32_t MakeFolder(const YStr&) { return MF_Failed; }
    virtual int32_t GetPathKind(const YStr&) { return PK_None; }
    virtual bool RemoveFile(const YStr&) { return false; }
    // The folder with everything in it; links are removed, never entered.
    virtual bool RemoveFolderTree(const YStr&) { return false; }
    // A typed character of the thread's ANSI code page (a code above 255 is
    // a lead and a trail byte) as UTF-8; here Latin-1, the platform's own
    // code page on Windows.
    virtual YStr AnsiCharToUtf8(int32_t p_iCode);
};

// The platform of the running program (Windows: the real one; elsewhere a
// steady clock and nothing else). The caller owns it.
CUIPlatform* WefaMakeHostPlatform();

}  // namespace Weve
