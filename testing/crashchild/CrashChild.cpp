// Runs an application whose idle handler faults in the way the first
// argument names, under SafeRun. An outer filter then writes what reached it
// and ends the process at once with exit code 3, as the system's crash
// handling does: nothing left in a C stream buffer is written then. Mode
// "kill" prints one line and ends the same way with exit code 4; without a
// fault the exit code is 0.
#include "yem/yApp.h"
#include "yem/yPlatform.h"
#include "yem/yStartUp.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

const char* s_pkMode = "";

// Addresses in the never-mapped first 64 KB; volatile keeps every access.
constexpr uintptr_t kiReadAddress = 0x1230;
constexpr uintptr_t kiWriteAddress = 0x4560;
constexpr uintptr_t kiInfoAddress = 0x7770;

bool Is(const char* p_pkMode)
{
    return std::strcmp(s_pkMode, p_pkMode) == 0;
}

int32_t ReadAt(uintptr_t p_iAddress)
{
    return *reinterpret_cast<volatile int32_t*>(p_iAddress);
}

void Fault()
{
    if (Is("write")) {
        *reinterpret_cast<volatile int32_t*>(kiWriteAddress) = 1;
    } else if (Is("bare")) {
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    } else if (Is("other")) {
        RaiseException(0xE0001234, 0, 0, nullptr);
    } else if (Is("kill")) {
        DebugPrintf("last line before the kill");
        TerminateProcess(GetCurrentProcess(), 4);
    } else {
        ReadAt(kiReadAddress);
    }
}

class CrashApp : public YApp
{
public:
    bool OnIdle(uint32_t) override
    {
        if (Is("none")) {
            Quit();
        } else {
            Fault();
        }
        return false;
    }

    YStr GetCrashInfo() override
    {
        if (Is("info")) {
            return YStr("script line 7");
        }
        if (Is("info-fault")) {
            return YStr::Create("%d", ReadAt(kiInfoAddress));
        }
        if (Is("info-throw")) {
            throw std::runtime_error("no script state");
        }
        return YStr();
    }
};

LONG WINAPI OuterFilter(EXCEPTION_POINTERS* p_pxInfo)
{
    const EXCEPTION_RECORD& krRecord = *p_pxInfo->ExceptionRecord;
    const unsigned long long iAddress =
        krRecord.NumberParameters >= 2 ? static_cast<unsigned long long>(krRecord.ExceptionInformation[1]) : 0;
    char vcLine[64];
    const int iLen = std::snprintf(vcLine, sizeof(vcLine), "outer %08lx %llx\n",
                                   static_cast<unsigned long>(krRecord.ExceptionCode), iAddress);
    DWORD iWritten = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), vcLine, static_cast<DWORD>(iLen), &iWritten, nullptr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    YStartUp();
    if (argc < 2) {
        return 2;
    }
    s_pkMode = argv[1];
    SetUnhandledExceptionFilter(OuterFilter);
    CrashApp xApp;
    xApp.SetIdleWait(0);
    xApp.SafeRun();
    return 0;
}
