/*
 * Takes the local time of a crash, formats it as a header line and appends it with the report text
 * to a log file. The file is opened and closed for each report, so nothing stays buffered between
 * them.
 */
#include "zsl/zslCrashLog.h"

#include "yem/yFileOpen.h"

#include <chrono>
#include <cstdio>
#include <ctime>

CCrashTime GetLocalCrashTime()
{
    using namespace std::chrono;
    const system_clock::time_point xNow = system_clock::now();
    const std::time_t iSeconds = system_clock::to_time_t(xNow);
    // Milliseconds come from the clock itself, as time_t holds whole seconds.
    const auto iMs = duration_cast<milliseconds>(xNow.time_since_epoch()).count() % 1000;
    CCrashTime xTime;
    // Reports run on the main thread only, so the shared buffer is safe.
    const std::tm* pkLocal = std::localtime(&iSeconds);
    // If the conversion fails, the date fields keep their initial values and only the milliseconds
    // are set.
    if (pkLocal != nullptr) {
        xTime.m_iDay = pkLocal->tm_mday;
        xTime.m_iMonth = pkLocal->tm_mon + 1;
        xTime.m_iYear = pkLocal->tm_year + 1900;
        xTime.m_iHour = pkLocal->tm_hour;
        xTime.m_iMinute = pkLocal->tm_min;
        xTime.m_iSecond = pkLocal->tm_sec;
    }
    xTime.m_iMillisecond = static_cast<int32_t>(iMs);
    return xTime;
}

YStr FormatCrashTime(const CCrashTime& p_krTime)
{
    // Fields are padded with zeros: 7:8:9 and 42 ms prints as 07:08:09,042.
    return YStr::Create("Crashtime: %.2i.%.2i.%i %.2i:%.2i:%.2i,%.3i\n", p_krTime.m_iDay, p_krTime.m_iMonth,
                        p_krTime.m_iYear, p_krTime.m_iHour, p_krTime.m_iMinute, p_krTime.m_iSecond,
                        p_krTime.m_iMillisecond);
}

bool AppendCrashLog(const char* p_pkPath, const CCrashTime& p_krTime, const YStr& p_krText)
{
    // Append mode keeps earlier reports and creates a missing file.
    FILE* pxFile = p_pkPath != nullptr ? yfopen(p_pkPath, "a") : nullptr;
    if (pxFile == nullptr) {
        return false;
    }
    std::fputs("\n", pxFile);
    std::fputs(FormatCrashTime(p_krTime).c_str(), pxFile);
    std::fputs(p_krText.c_str(), pxFile);
    yfclose(pxFile);
    return true;
}
