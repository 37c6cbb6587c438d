#pragma once
// Section profiler: named stretches of code timed in processor cycles by
// YSCP scope objects, reported in milliseconds of the measured clock.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>

#if defined(_WIN32)
// The system headers define ReadTimeStampCounter() as a macro without
// arguments, which would swallow every use of ours; taking them in first and
// dropping the macro keeps any include order working.
#include <windows.h>
#undef ReadTimeStampCounter
#endif

// The time-stamp counter, not serialised: cheap enough for every scope.
// Stores the value in po_riValue and returns it.
uint64_t ReadTimeStampCounter(uint64_t& po_riValue);
// Processor identification (leaf 0) as a barrier, then the counter.
uint64_t ReadTimeStampCounterSerialized();
// Performance-counter time in whole milliseconds (Windows build).
int64_t GetPerfTimeMs();
// p_iCount / (p_iFrequency / 1000) in integers; frequencies below 1000
// are scaled instead of dividing by zero, and none at all gives 0.
int64_t PerfCountToMs(int64_t p_iCount, int64_t p_iFrequency);

class YSCP;

class YProfiler
{
public:
    // One named section; lives as long as its profiler.
    struct CSection
    {
        int64_t m_iCalls;
        int64_t m_iTotalTicks;  // inclusive
        int64_t m_iOwnTicks;    // nested scopes removed
        int64_t m_iSnapCalls;
        int64_t m_iSnapTotal;
        int64_t m_iSnapOwn;
        char m_acName[256];  // "%s (%s,%d)": description, source file, line
    };

    // Report sort keys; larger values come first.
    enum ESortKey
    {
        kiByName = 0,
        kiByCalls = 1,
        kiByOwnTime = 2,
        kiByTotalTime = 3,
        kiByAvgOwnTime = 4,
        kiByAvgTotalTime = 5,
    };

    using CounterFunc = uint64_t (*)();
    using ClockMHzFunc = int32_t (*)();
    using LineFunc = void (*)(void* p_pContext, const char* p_pkLine);

    // The program's profiler: the time-stamp counter and the measured clock.
    // It is never destroyed, so scopes may still close during exit. (Windows
    // build)
    static YProfiler& Get();

    YProfiler(CounterFunc p_pfCounter, ClockMHzFunc p_pfClockMHz);
    ~YProfiler();
    YProfiler(const YProfiler&) = delete;
    YProfiler& operator=(const YProfiler&) = delete;

    // Finds or creates the section named "%s (%s,%d)" of p_pkDesc
    // ("<unknown>" when null), p_pkFile and p_iLine; returns its index, -1
    // when no section could be made.
    int32_t GetSection(const char* p_pkFile, int32_t p_iLine, const char* p_pkDesc);
    int32_t NumSections() const { return m_vpxSections.NumEntries(); }
    // The section at p_iIndex, null when there is none.
    CSection* GetSectionAt(int32_t p_iIndex) const;

    // Starts a new measuring interval for reports.
    void Snapshot();
    // Zeroes the snapshots; with p_bAll the running counts too.
    void Reset(bool p_bAll);

    // The table sorted by p_iKey: every section with p_iLimit -1, else at
    // most p_iLimit sections entered since the snapshot.
    void Report(int32_t p_iKey, YStr& po_rsText, int32_t p_iLimit);
    // Report of every section to p_pxFile, standard output when null.
    void Dump(int32_t p_iKey, FILE* p_pxFile);
    // Own-time and total-time reports into a new file at p_pkPath.
    bool WriteReportFile(const char* p_pkPath);
    // The per-user dump file "yscp_dump.txt" in the product's local
    // application-data folder, which is created (Windows build).
    static bool GetDumpFilePath(YStr& po_rsPath);
    // WriteReportFile to GetDumpFilePath (Windows build).
    bool WriteDumpFile();

    // Hands each line of the open-scope list, outermost first, to p_pfLine.
    void DumpCallstack(LineFunc p_pfLine, void* p_pContext) const;
    // The same through the debug output (Windows build).
    void DumpCallstack() const;

    // Milliseconds per counter tick; 1.0 while the clock is unknown.
    double GetMsPerTick() const { return m_fMsPerTick; }
    uint64_t ReadCounter() const { return m_pfCounter(); }

private:
    friend class YSCP;

    struct CReportRow
    {
        CSection* m_pxSection;
        double m_fValue;
    };

    void UpdateMsPerTick();
    double SortValue(const CSection& p_krSection, int32_t p_iKey) const;
    void AppendRow(const CSection& p_krSection, YStr& po_rsText) const;
    void OpenScope(YSCP* p_pxScope);
    void CloseScope(YSCP* p_pxScope, uint64_t p_iNow);

    CounterFunc m_pfCounter;
    ClockMHzFunc m_pfClockMHz;
    double m_fMsPerTick = 1.0;
    DynArray<YSCP*, 256, YStdHeap> m_vpxStack;
    DynArray<CSection*, 16384, YStdHeap> m_vpxSections;
    DynArray<CReportRow, 16> m_vxRows;
};

// Times its own lifetime under a section. Scopes close in the reverse order
// of their opening; a null section times nothing. Without a profiler given,
// the program's profiler times it (Windows build).
class YSCP
{
public:
    explicit YSCP(YProfiler::CSection* p_pxSection) : YSCP(YProfiler::Get(), p_pxSection) {}
    YSCP(YProfiler& p_rxProfiler, YProfiler::CSection* p_pxSection);
    ~YSCP();
    YSCP(const YSCP&) = delete;
    YSCP& operator=(const YSCP&) = delete;

    YProfiler::CSection* GetSection() const { return m_pxSection; }

private:
    friend class YProfiler;

    YProfiler* m_pxProfiler;
    YProfiler::CSection* m_pxSection;
    uint64_t m_iStart;
    uint64_t m_iOwnStart;  // moved forward by every nested scope that ends
};
