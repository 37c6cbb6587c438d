// The profiler library as the hook sees it, for the tests only: every call
// of a record object goes to the loading program's export
// "ProfilerTestCall" as text ("2 300000"); "ProfilerTestFlag" answers how
// to behave ("write": the output result, "record": whether the factory
// gives an object).
#include "zem/zemPollRecord.h"

#include <windows.h>

#include <cstdio>

namespace {

using CallFunc = void (*)(const char* p_pkCall);
using FlagFunc = int (*)(const char* p_pkFlag);

void StandInCall(const char* p_pkCall)
{
    const auto pfCall = reinterpret_cast<CallFunc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), "ProfilerTestCall")));
    if (pfCall != nullptr) {
        pfCall(p_pkCall);
    }
}

void StandInCall(const char* p_pkSlot, int32_t p_iValue)
{
    char acCall[64];
    std::snprintf(acCall, sizeof(acCall), "%s %d", p_pkSlot, static_cast<int>(p_iValue));
    StandInCall(acCall);
}

bool StandInFlag(const char* p_pkFlag)
{
    const auto pfFlag = reinterpret_cast<FlagFunc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), "ProfilerTestFlag")));
    return pfFlag == nullptr || pfFlag(p_pkFlag) != 0;
}

class CStandInRecord final : public ZEM::IPollRecord
{
public:
    void Release() override
    {
        StandInCall("0");
        delete this;
    }
    void Slot1() override { StandInCall("1"); }
    void Prepare(int32_t p_iValue) override { StandInCall("2", p_iValue); }
    void Slot3() override { StandInCall("3"); }
    void Begin(int32_t p_iMode) override { StandInCall("4", p_iMode); }
    void Halt() override { StandInCall("5"); }
    void Finish(int32_t p_iValue) override { StandInCall("6", p_iValue); }
    void Slot7() override { StandInCall("7"); }
    void Slot8() override { StandInCall("8"); }
    bool WriteOutput(const char* p_pkFile) override
    {
        char acCall[512];
        std::snprintf(acCall, sizeof(acCall), "9 %s", p_pkFile);
        StandInCall(acCall);
        return StandInFlag("write");
    }

private:
    ~CStandInRecord() = default;
};

}  // namespace

extern "C" __declspec(dllexport) ZEM::IPollRecord* CreateIPollRecord()
{
    if (!StandInFlag("record")) {
        StandInCall("none");
        return nullptr;
    }
    StandInCall("new");
    return new CStandInRecord();
}
