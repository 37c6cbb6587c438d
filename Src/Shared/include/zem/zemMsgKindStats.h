#pragma once
// The bytes received per message kind during one second of the application
// timer: one row per kind, summed into one line of the packet log when the
// second is over.
#include "yem/yStr.h"

#include <cstdint>

namespace ZEM {

class CMsgKindStats
{
public:
    static constexpr int32_t kiRows = 50;
    // Rows with a column title; the rest stay unnamed.
    static constexpr int32_t kiNamedRows = 44;
    // First row counted into the total.
    static constexpr int32_t kiFirstTotalRow = 3;

    // Whole seconds of the application timer.
    using ClockFunc = int64_t (*)();
    // Returns the clock used before; null reads as second 0.
    static ClockFunc SetClock(ClockFunc p_pfClock);
    static int64_t CurrentSecond();

    // The process's table, made on first use.
    static CMsgKindStats& Get();

    CMsgKindStats();

    // Empties every row and starts a new period at the current second.
    void Reset();
    // Rows outside 0..49 are ignored.
    void AddSample(int32_t p_iRow, int32_t p_iValue);
    int64_t GetRowSum(int32_t p_iRow) const;
    int32_t GetRowSampleCount(int32_t p_iRow) const;
    int64_t GetPeriodStart() const { return m_iPeriodStart; }
    void SetPeriodStart(int64_t p_iSecond) { m_iPeriodStart = p_iSecond; }

    // "Zeit;Gesamt;ObjInfoGesamt;...;NewSpirit", no line end.
    YStr GetHeader();
    // Period start, total of rows 3-49, then each row's sum, each followed
    // by ";" (csv) or a blank, then a line end.
    YStr Format(bool p_bCsv) const;

    // The column title of a row; empty for the unnamed ones.
    static const char* RowName(int32_t p_iRow);

private:
    // Only the sums are ever reported, so a row keeps its sum and count
    // rather than every sample: a table that nobody resets stays small.
    struct TRow
    {
        int32_t m_iIndex = 0;
        int32_t m_iSamples = 0;
        int64_t m_iSum = 0;
    };

    int32_t m_iRowCount = kiRows;
    TRow m_axRows[kiRows];
    int64_t m_iPeriodStart = 0;
    YStr m_sHeader;
};

#if defined(_WIN32)
// Puts the application timer in place as the clock.
bool UseAppTimerForMsgStats();
#endif

}  // namespace ZEM
