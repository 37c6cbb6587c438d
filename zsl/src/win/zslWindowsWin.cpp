// The Windows module's system calls. Mailslot servers are local, readable
// only by the user who made them, never inherited and limited to 64 KB
// messages; clients reach only the local machine's mailslots.
#include "zslWindowsLib.h"

#include "yem/yPlatform.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

namespace {

YStr WindowsWinSlotPath(const char* p_pkName)
{
    // After C++ unescaping, the name "log" becomes \\.\mailslot\log, where the dot stands for the
    // local machine.
    return YStr::Create("\\\\.\\mailslot\\%s", p_pkName);
}

}  // namespace

// The current user's SID as text; empty when it cannot be read.
YStr MailSlotWinUserSid()
{
    HANDLE hToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken)) {
        return YStr();
    }
    DWORD iSize = 0;
    // Called without a buffer, this fails on purpose and only delivers the needed size in iSize.
    GetTokenInformation(hToken, TokenUser, nullptr, 0, &iSize);
    // The vector gets at least one byte; a size of 0 is caught by the next condition.
    std::vector<BYTE> vbInfo(iSize > 0 ? iSize : 1);
    YStr sSid;
    LPSTR pcSid = nullptr;
    if (iSize > 0 && GetTokenInformation(hToken, TokenUser, vbInfo.data(), iSize, &iSize) &&
        ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(vbInfo.data())->User.Sid, &pcSid)) {
        sSid = pcSid;
        // ConvertSidToStringSidA allocates the text with LocalAlloc, so it is released here, after
        // the assignment.
        LocalFree(pcSid);
    }
    CloseHandle(hToken);
    return sSid;
}

// A descriptor whose DACL grants the current user alone; free with
// LocalFree. Null when it cannot be built.
void* MailSlotWinUserOnlyDescriptor()
{
    const YStr sSid = MailSlotWinUserSid();
    // Without a SID there is no user to name in the DACL, so the caller gets null and creates no
    // slot.
    if (sSid.IsEmpty()) {
        return nullptr;
    }
    // D:P starts a DACL protected from inherited entries; its single entry allows (A) full access
    // (GA) to this SID. Accounts not listed get no access through the DACL.
    const YStr sSddl = YStr::Create("D:P(A;;GA;;;%s)", sSid.c_str());
    PSECURITY_DESCRIPTOR pxDesc = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sSddl.c_str(), SDDL_REVISION_1, &pxDesc, nullptr)) {
        return nullptr;
    }
    return pxDesc;
}

bool WindowsHostDbgBreak()
{
    // A breakpoint raised with no debugger attached would normally end the process, so the caller
    // gets false instead.
    if (!IsDebuggerPresent()) {
        return false;
    }
    DebugBreak();
    return true;
}
bool WindowsHostKeyDown(int32_t p_iKey)
{
    // The top bit means the key is down now; the low bit, a press since an earlier call, is masked
    // away. The cast keeps the sign from spreading: -32768 becomes 0x8000.
    return (static_cast<uint16_t>(GetAsyncKeyState(p_iKey)) & 0x8000u) != 0;
}
void WindowsHostDebugPrint(const char* p_pkText)
{
    DebugPrintf("ZSL: %s\n", p_pkText);
}
void WindowsHostDebugText(const char* p_pkText)
{
    DebugPrintf("%s", p_pkText);
}
YStr WindowsHostComputerName()
{
    char acName[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD iSize = sizeof acName;
    return GetComputerNameA(acName, &iSize) ? YStr(acName) : YStr();
}
YStr WindowsHostUserName()
{
    char acName[256] = {};
    DWORD iSize = sizeof acName - 1;
    return GetUserNameA(acName, &iSize) ? YStr(acName) : YStr();
}
uint32_t WindowsHostTickCount()
{
    // The count wraps to 0 after about 49.7 days, so intervals must be taken as unsigned
    // differences.
    return GetTickCount();
}
void WindowsHostSleep(uint32_t p_iMilliseconds)
{
    Sleep(p_iMilliseconds);
}
int32_t WindowsHostMessageBox(const char* p_pkCaption, const char* p_pkText, uint32_t p_dwStyle)
{
    return MessageBoxA(nullptr, p_pkText, p_pkCaption, p_dwStyle);
}
void* MailSlotHostCreate(const char* p_pkName)
{
    void* pxDesc = MailSlotWinUserOnlyDescriptor();
    if (pxDesc == nullptr) {
        return nullptr;
    }
    SECURITY_ATTRIBUTES xAttr = {};
    xAttr.nLength = sizeof xAttr;
    xAttr.lpSecurityDescriptor = pxDesc;
    xAttr.bInheritHandle = FALSE;
    // The read timeout of 0 makes a read on an empty slot return at once instead of waiting.
    const HANDLE hSlot =
        CreateMailslotA(WindowsWinSlotPath(p_pkName).c_str(), static_cast<DWORD>(kiMailSlotMaxMessage), 0, &xAttr);
    // The descriptor is needed only during creation and is freed whether or not that worked.
    LocalFree(pxDesc);
    // INVALID_HANDLE_VALUE is not null, so it is mapped here and callers need to test for null
    // alone.
    return hSlot == INVALID_HANDLE_VALUE ? nullptr : hSlot;
}
void* MailSlotHostOpen(const char* p_pkName)
{
    const HANDLE hFile = CreateFileA(WindowsWinSlotPath(p_pkName).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return hFile == INVALID_HANDLE_VALUE ? nullptr : hFile;
}
void MailSlotHostClose(void* p_pxHandle)
{
    CloseHandle(p_pxHandle);
}
bool MailSlotHostInfo(void* p_pxHandle, uint32_t& po_riNextSize, uint32_t& po_riCount)
{
    DWORD iNext = 0;
    DWORD iCount = 0;
    if (!GetMailslotInfo(p_pxHandle, nullptr, &iNext, &iCount, nullptr)) {
        return false;
    }
    // MAILSLOT_NO_MESSAGE is the largest DWORD and would look like a huge size. With nothing
    // waiting both results are 0; an empty message also has size 0, but a count of at least 1.
    po_riNextSize = iNext == MAILSLOT_NO_MESSAGE ? 0 : iNext;
    po_riCount = iNext == MAILSLOT_NO_MESSAGE ? 0 : iCount;
    return true;
}
bool MailSlotHostRead(void* p_pxHandle, char* p_pcBuffer, uint32_t p_iSize)
{
    // A mailslot read fails when the buffer is smaller than the next message, so the size should
    // come from MailSlotHostInfo first. The number of bytes read is not passed on.
    DWORD iRead = 0;
    return ReadFile(p_pxHandle, p_pcBuffer, p_iSize, &iRead, nullptr) != FALSE;
}
bool MailSlotHostWrite(void* p_pxHandle, const char* p_pkData, uint32_t p_iSize)
{
    DWORD iWritten = 0;
    // A partial write counts as a failure.
    return WriteFile(p_pxHandle, p_pkData, p_iSize, &iWritten, nullptr) != FALSE && iWritten == p_iSize;
}
