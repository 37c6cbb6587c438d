// The Windows module's system calls where there is no Windows (the native
// build): no debugger break, no key is down, no box, and no mailslot opens.
#ifndef _WIN32
#include "zslWindowsLib.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

bool WindowsHostDbgBreak()
{
    return false;
}
bool WindowsHostKeyDown(int32_t)
{
    return false;
}
void WindowsHostDebugPrint(const char* p_pkText)
{
    std::printf("ZSL: %s\n", p_pkText);
}
void WindowsHostDebugText(const char* p_pkText)
{
    std::fputs(p_pkText, stdout);
    // The text may end without a newline, and a line-buffered stdout would then hold it back, so
    // it is flushed at once.
    std::fflush(stdout);
}
YStr WindowsHostComputerName()
{
    char acName[256] = {};
    // The size passed is one less than the zeroed buffer, so the last byte stays NUL even if a
    // long name is cut. A failed call gives an empty string.
    return gethostname(acName, sizeof acName - 1) == 0 ? YStr(acName) : YStr();
}
YStr WindowsHostUserName()
{
    const char* pkUser = std::getenv("USER");
    return pkUser != nullptr ? YStr(pkUser) : YStr();
}
uint32_t WindowsHostTickCount()
{
    const auto xNow = std::chrono::steady_clock::now().time_since_epoch();
    // The steady clock does not jump when the wall clock is set. The cast keeps the low 32 bits,
    // so the count wraps to 0 after about 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(xNow).count());
}
void WindowsHostSleep(uint32_t p_iMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(p_iMilliseconds));
}
int32_t WindowsHostMessageBox(const char*, const char*, uint32_t)
{
    return 0;
}
void* MailSlotHostCreate(const char*)
{
    return nullptr;
}
void* MailSlotHostOpen(const char*)
{
    return nullptr;
}
void MailSlotHostClose(void*) {}
bool MailSlotHostInfo(void*, uint32_t&, uint32_t&)
{
    return false;
}
bool MailSlotHostRead(void*, char*, uint32_t)
{
    return false;
}
bool MailSlotHostWrite(void*, const char*, uint32_t)
{
    return false;
}
#endif
