#pragma once
// The crash log of the virtual machine: reports appended to a text file,
// each behind a "Crashtime:" stamp of local time.
#include "yem/yStr.h"

#include <cstdint>

struct CCrashTime
{
    int32_t m_iDay = 0;
    int32_t m_iMonth = 0;
    int32_t m_iYear = 0;
    int32_t m_iHour = 0;
    int32_t m_iMinute = 0;
    int32_t m_iSecond = 0;
    int32_t m_iMillisecond = 0;
};

constexpr const char* kpkCrashLogName = "zslcrashlog.txt";

// Local time now, to the millisecond.
CCrashTime GetLocalCrashTime();
// "Crashtime: dd.mm.yyyy hh:mm:ss,mmm\n".
YStr FormatCrashTime(const CCrashTime& p_krTime);
// Appends "\n", the stamp and the text; false when the file cannot be
// opened (the report goes on without it).
bool AppendCrashLog(const char* p_pkPath, const CCrashTime& p_krTime, const YStr& p_krText);
