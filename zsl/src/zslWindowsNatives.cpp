// Windows and MailSlot natives. Mailslot names are local only and checked
// before they reach a path; messages are untrusted text up to their first
// NUL and never larger than the server accepts.
#include "zslWindowsLib.h"
#include "zslWindowsLib.zslbind.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslWindows.h"

#include <atomic>
#include <vector>

namespace {

constexpr const char* kpkWindowsLibChannel = "Zsl.SystemLib";
constexpr int32_t kiWindowsSleepMaxMs = 60000;
constexpr int32_t kiMailSlotNameMax = 200;
// Lets the box show in front of the program.
constexpr uint32_t kdwWindowsSetForeground = 0x10000;

// Null means the host's own box is used. Atomic, so the function can be swapped on one thread
// while a script opens a box on another.
std::atomic<ZslMessageBoxFn> g_pfnWindowsBox{nullptr};

bool MailSlotNameChar(char p_cChar)
{
    // Spelled out as ranges so the result does not depend on the locale. Slashes, backslashes,
    // colons and '*' fail, so a name cannot add a path part or address another machine.
    return (p_cChar >= 'a' && p_cChar <= 'z') || (p_cChar >= 'A' && p_cChar <= 'Z') ||
           (p_cChar >= '0' && p_cChar <= '9') || p_cChar == '_' || p_cChar == '-' || p_cChar == '.';
}

// Both openers, Close and the destructor come through here. Resetting the two fields makes a
// second call harmless, since the handle is then null and is not closed twice.
void MailSlotCloseHandle(CZslMailSlot& p_rxSlot)
{
    if (p_rxSlot.m_pxHandle != nullptr) {
        MailSlotHostClose(p_rxSlot.m_pxHandle);
    }
    p_rxSlot.m_pxHandle = nullptr;
    p_rxSlot.m_bServer = false;
}

}  // namespace

ZslMessageBoxFn ZslSetMessageBoxFn(ZslMessageBoxFn p_pfnBox)
{
    // Hands back the function that was set before, so a caller can put it back later. Null
    // restores the host's box.
    return g_pfnWindowsBox.exchange(p_pfnBox);
}

// OpenClient and OpenServer both ask this before the name goes to the host. "a.b" passes, while
// "a.b.", ".." and the empty name fail, as does a name of 201 characters.
bool MailSlotNameValid(const YStr& p_krsName)
{
    const int32_t iLen = p_krsName.GetLength();
    if (iLen < 1 || iLen > kiMailSlotNameMax) {
        return false;
    }
    const char* pkName = p_krsName.c_str();
    // Runs over the stored length and not up to the first NUL, so a NUL inside the name counts as
    // a bad character instead of hiding what follows it.
    for (int32_t i = 0; i < iLen; ++i) {
        if (!MailSlotNameChar(pkName[i])) {
            return false;
        }
    }
    // The system drops trailing dots: "zz." would open the slot "zz".
    return pkName[iLen - 1] != '.';
}

CZslMailSlot::~CZslMailSlot()
{
    MailSlotCloseHandle(*this);
}

bool RegisterWindowsModule(CZSLProcess& p_rxProcess)
{
    return ZslRegister_zslWindowsLib(&p_rxProcess);
}

void ZslNative_Windows_DbgBreak()
{
    if (!WindowsHostDbgBreak()) {
        YLogHook::Log(kpkWindowsLibChannel, kiLogInfo, "Windows.DbgBreak: no debugger attached");
    }
}
void ZslNative_Windows_DbgPrint(const YStr& p_krsTxt)
{
    WindowsHostDebugPrint(p_krsTxt.c_str());
}
bool ZslNative_Windows_GetAsyncKeyState(int32_t p_iKey)
{
    return WindowsHostKeyDown(p_iKey);
}
YStr ZslNative_Windows_GetComputerName()
{
    return WindowsHostComputerName();
}
int32_t ZslNative_Windows_GetTickCount()
{
    // The same 32 bits read as signed: a count of 2147483648 reaches the script as -2147483648.
    // Scripts should compare differences between two counts, not the counts themselves.
    return static_cast<int32_t>(WindowsHostTickCount());
}
YStr ZslNative_Windows_GetUserName()
{
    return WindowsHostUserName();
}
int32_t ZslNative_Windows_HeapCheck()
{
    return 0;
}
int32_t ZslNative_Windows_MessageBox(const YStr& p_krsCaption, const YStr& p_krsText, uint32_t p_dwStyle)
{
    // Loaded once, so the null test and the call below use the same pointer even if
    // ZslSetMessageBoxFn swaps it in between.
    const ZslMessageBoxFn pfnBox = g_pfnWindowsBox.load();
    const uint32_t dwStyle = p_dwStyle | kdwWindowsSetForeground;
    // Logged before the box is called, so the entry is there while the script waits for an answer.
    // The caption goes in as an argument, so a '%' in it is not read as a format.
    YLogHook::Log(kpkWindowsLibChannel, kiLogInfo, "Windows.MessageBox: %s", p_krsCaption.c_str());
    return pfnBox != nullptr ? pfnBox(p_krsCaption.c_str(), p_krsText.c_str(), dwStyle)
                             : WindowsHostMessageBox(p_krsCaption.c_str(), p_krsText.c_str(), dwStyle);
}
void ZslNative_Windows_Sleep(CBindCall& p_rxCall, int32_t p_iMilliseconds)
{
    // Below 0 (-1 would be for ever) nothing sleeps; long sleeps are cut so a
    // script cannot hang the program.
    if (p_iMilliseconds < 0) {
        YLogHook::Log(kpkWindowsLibChannel, kiLogWarn, "Windows.Sleep(%d) refused", static_cast<int>(p_iMilliseconds));
        return;
    }
    if (p_iMilliseconds > kiWindowsSleepMaxMs) {
        YLogHook::Log(kpkWindowsLibChannel, kiLogWarn, "Windows.Sleep(%d) cut to %d ms",
                      static_cast<int>(p_iMilliseconds), static_cast<int>(kiWindowsSleepMaxMs));
        // Cut before the charge below, so the budget and the real sleep agree: a request for 90000
        // ms is charged and slept as 60000.
        p_iMilliseconds = kiWindowsSleepMaxMs;
    }
    // The host bounds the sleep of one call into scripts: past it the rest
    // is slept and the call ends.
    CVMContext* pxContext = p_rxCall.GetContext();
    // A call without a context has no budget to charge and just sleeps its time, still under the
    // limit above.
    if (pxContext != nullptr) {
        pxContext->ChargeSleep(p_iMilliseconds);
    }
    WindowsHostSleep(static_cast<uint32_t>(p_iMilliseconds));
}

// MailSlot
CZslMailSlot* ZslNative_MailSlot_constructor(CClassInstance*)
{
    // A new slot starts closed and as a client, from the member defaults. Deleting the object
    // closes whatever handle it holds by then.
    return new CZslMailSlot();
}
void ZslNative_MailSlot_Close(CZslMailSlot* p_pxSelf)
{
    MailSlotCloseHandle(*p_pxSelf);
}
bool ZslNative_MailSlot_IsOpen(CZslMailSlot* p_pxSelf)
{
    return p_pxSelf->m_pxHandle != nullptr;
}
bool ZslNative_MailSlot_IsServer(CZslMailSlot* p_pxSelf)
{
    // Tells which end was last asked for, not that the slot is open: after an OpenServer that
    // failed this is still true. Ask IsOpen for the handle.
    return p_pxSelf->m_bServer;
}
int32_t ZslNative_MailSlot_NumMessages(CZslMailSlot* p_pxSelf)
{
    uint32_t iNext = 0;
    uint32_t iCount = 0;
    // -1 stands for a client, a closed slot or a failed query, while 0 means an open server with
    // nothing waiting. The null test comes before the host is asked.
    if (!p_pxSelf->m_bServer || p_pxSelf->m_pxHandle == nullptr ||
        !MailSlotHostInfo(p_pxSelf->m_pxHandle, iNext, iCount)) {
        return -1;
    }
    // Dropping the top bit keeps the result from going negative, where it could be taken for the
    // -1 above.
    return static_cast<int32_t>(iCount & 0x7FFFFFFFu);
}
bool ZslNative_MailSlot_OpenClient(CZslMailSlot* p_pxSelf, const YStr& p_sName)
{
    // Closed before the name is checked, so a refused name also ends the old connection and the
    // slot never keeps a handle from an earlier open.
    MailSlotCloseHandle(*p_pxSelf);
    if (!MailSlotNameValid(p_sName)) {
        YLogHook::Log(kpkWindowsLibChannel, kiLogWarn, "MailSlot.OpenClient: invalid name");
        return false;
    }
    p_pxSelf->m_pxHandle = MailSlotHostOpen(p_sName.c_str());
    return p_pxSelf->m_pxHandle != nullptr;
}
bool ZslNative_MailSlot_OpenServer(CZslMailSlot* p_pxSelf, const YStr& p_sName)
{
    MailSlotCloseHandle(*p_pxSelf);
    // Must follow the close, which clears the flag. Set before the name check, so it holds even if
    // the open fails.
    p_pxSelf->m_bServer = true;
    if (!MailSlotNameValid(p_sName)) {
        YLogHook::Log(kpkWindowsLibChannel, kiLogWarn, "MailSlot.OpenServer: invalid name");
        return false;
    }
    p_pxSelf->m_pxHandle = MailSlotHostCreate(p_sName.c_str());
    return p_pxSelf->m_pxHandle != nullptr;
}
bool ZslNative_MailSlot_Read(CZslMailSlot* p_pxSelf, YStr* po_sMsg)
{
    uint32_t iNext = 0;
    uint32_t iCount = 0;
    // The count has to be tested as well: iNext is used as a size only when a message is waiting.
    // On each false return the caller's string is left as it was.
    if (!p_pxSelf->m_bServer || p_pxSelf->m_pxHandle == nullptr || po_sMsg == nullptr ||
        !MailSlotHostInfo(p_pxSelf->m_pxHandle, iNext, iCount) || iCount == 0) {
        return false;
    }
    // The sender picks this size, so it is bounded before memory is taken for it. 65536 bytes
    // still pass, 65537 do not.
    if (iNext > static_cast<uint32_t>(kiMailSlotMaxMessage)) {
        YLogHook::Log(kpkWindowsLibChannel, kiLogWarn, "MailSlot.Read: message of %u bytes refused",
                      static_cast<unsigned>(iNext));
        return false;
    }
    // The host may fill iNext bytes, and the two zeros after them stay. Five bytes sent without a
    // NUL land in a buffer of seven and still end properly; a message of 0 bytes gives an empty
    // string.
    std::vector<char> vcBuffer(iNext + 2, '\0');
    if (!MailSlotHostRead(p_pxSelf->m_pxHandle, vcBuffer.data(), iNext)) {
        return false;
    }
    // The buffer ends in NULs whatever the sender wrote.
    *po_sMsg = YStr(vcBuffer.data());
    return true;
}
bool ZslNative_MailSlot_Write(CZslMailSlot* p_pxSelf, const YStr& p_sMsg)
{
    // The closing NUL is sent too and counts towards the limit, so the longest text that goes out
    // has 65535 characters.
    const int32_t iSize = p_sMsg.GetLength() + 1;
    if (p_pxSelf->m_bServer || p_pxSelf->m_pxHandle == nullptr) {
        return false;
    }
    if (iSize > kiMailSlotMaxMessage) {
        YLogHook::Log(kpkWindowsLibChannel, kiLogWarn, "MailSlot.Write: message of %d bytes refused",
                      static_cast<int>(iSize));
        return false;
    }
    return MailSlotHostWrite(p_pxSelf->m_pxHandle, p_sMsg.c_str(), static_cast<uint32_t>(iSize));
}
