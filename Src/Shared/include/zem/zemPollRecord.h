#pragma once
// The record object of the outside profiler library "yprofiler.dll". The
// hook calls it only by table position, so the slots it never uses are
// placeholders; member functions use the platform's member calling
// convention (thiscall on 32-bit Windows), as the library's own do.
#include <cstdint>

namespace ZEM {

class IPollRecord
{
public:
    virtual void Release() = 0;                          // 0
    virtual void Slot1() = 0;                            // 1
    virtual void Prepare(int32_t p_iValue) = 0;          // 2
    virtual void Slot3() = 0;                            // 3
    virtual void Begin(int32_t p_iMode) = 0;             // 4
    virtual void Halt() = 0;                             // 5
    virtual void Finish(int32_t p_iValue) = 0;           // 6
    virtual void Slot7() = 0;                            // 7
    virtual void Slot8() = 0;                            // 8
    virtual bool WriteOutput(const char* p_pkFile) = 0;  // 9

protected:
    // Released through slot 0 only.
    ~IPollRecord() = default;
};

// The library's export "CreateIPollRecord".
using CreatePollRecordFunc = IPollRecord* (*)();

}  // namespace ZEM
