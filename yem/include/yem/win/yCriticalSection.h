#pragma once
// The base library's lock: a Win32 critical section, re-entrant on one
// thread. (Windows)
#include <windows.h>

class YCriticalSection
{
public:
    YCriticalSection();
    ~YCriticalSection();
    YCriticalSection(const YCriticalSection&) = delete;
    YCriticalSection& operator=(const YCriticalSection&) = delete;

    void Enter();
    void Leave();
    // Whether the section is held. The flag is not a count: a thread that
    // entered twice clears it with its first Leave.
    bool IsLocked() const { return m_bLocked; }

private:
    CRITICAL_SECTION m_xSection;
    // Written only by the holder.
    bool m_bLocked = false;
};
