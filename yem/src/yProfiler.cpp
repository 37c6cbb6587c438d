/*
 * Measures how often marked sections of code run and how long they take, in counter ticks. A YSCP
 * object opens a scope in its constructor and closes it in its destructor; the profiler keeps the
 * open ones on a stack, so that nested time can be taken out of the enclosing section's own time.
 * Reports turn ticks into milliseconds and show the values since the last snapshot. Nothing here
 * locks, so one profiler with its scopes belongs to one thread.
 */
#include "yem/yProfiler.h"

#include "yem/ySysInfo.h"

#include <cinttypes>
#include <cstring>
#include <new>

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#else
#error "the cycle counter needs an x86 processor"
#endif

namespace {

// Counts wrap silently, without the undefined signed overflow.
int64_t AddWrapped(int64_t p_iValue, uint64_t p_iDelta)
{
    return static_cast<int64_t>(static_cast<uint64_t>(p_iValue) + p_iDelta);
}

int64_t SubWrapped(int64_t p_iValue, int64_t p_iSnapshot)
{
    // The unsigned difference stays right when the counter has wrapped since the snapshot.
    return static_cast<int64_t>(static_cast<uint64_t>(p_iValue) - static_cast<uint64_t>(p_iSnapshot));
}

double PerCall(double p_fMs, int64_t p_iCalls)
{
    return p_iCalls != 0 ? p_fMs / static_cast<double>(p_iCalls) : 0.0;
}

// A section's values since its snapshot.
struct CSince
{
    int64_t m_iCalls;
    double m_fTotalMs;
    double m_fOwnMs;
};

CSince Since(const YProfiler::CSection& p_krSection, double p_fMsPerTick)
{
    return {SubWrapped(p_krSection.m_iCalls, p_krSection.m_iSnapCalls),
            static_cast<double>(SubWrapped(p_krSection.m_iTotalTicks, p_krSection.m_iSnapTotal)) * p_fMsPerTick,
            static_cast<double>(SubWrapped(p_krSection.m_iOwnTicks, p_krSection.m_iSnapOwn)) * p_fMsPerTick};
}

}  // namespace

uint64_t ReadTimeStampCounter(uint64_t& po_riValue)
{
    po_riValue = __rdtsc();
    return po_riValue;
}

uint64_t ReadTimeStampCounterSerialized()
{
    uint32_t viRegs[4];
    // CPUID waits for the earlier instructions to finish, so none of them slips past the counter
    // read; its result is not used.
    YSysInfo::ReadCpuIdLeaf(0, viRegs);
    return __rdtsc();
}

int64_t PerfCountToMs(int64_t p_iCount, int64_t p_iFrequency)
{
    if (p_iFrequency <= 0) {
        return 0;
    }
    if (p_iFrequency >= 1000) {
        // Dividing by ticks per millisecond avoids count * 1000, which could overflow. The inner
        // division drops a fraction: 3579545 Hz counts as 3579 ticks per millisecond.
        return p_iCount / (p_iFrequency / 1000);
    }
    // Whole seconds first, then the rest: 250 ticks at 100 Hz give 2000 + 500 ms.
    return p_iCount / p_iFrequency * 1000 + p_iCount % p_iFrequency * 1000 / p_iFrequency;
}

YProfiler::YProfiler(CounterFunc p_pfCounter, ClockMHzFunc p_pfClockMHz)
    : m_pfCounter(p_pfCounter), m_pfClockMHz(p_pfClockMHz)
{
    UpdateMsPerTick();
}

YProfiler::~YProfiler()
{
    for (CSection* pxSection : m_vpxSections) {
        delete pxSection;
    }
}

void YProfiler::UpdateMsPerTick()
{
    const int32_t iMHz = m_pfClockMHz();
    // 1 MHz is 1000 ticks per millisecond, so 2000 MHz gives 0.0000005. With no known clock the
    // factor 1.0 makes the reports show plain ticks.
    m_fMsPerTick = iMHz > 0 ? 0.001 / iMHz : 1.0;
}

// The formatted name is the section's identity, so the same description, file and line give the
// same index. Names are cut to the buffer, and ones that agree up to there share a section. The
// search is linear. Sections live on the heap until the profiler ends, so the pointers held by
// scopes stay valid as the array grows.
int32_t YProfiler::GetSection(const char* p_pkFile, int32_t p_iLine, const char* p_pkDesc)
{
    char acName[sizeof(CSection::m_acName)];
    std::snprintf(acName, sizeof(acName), "%s (%s,%d)", p_pkDesc != nullptr ? p_pkDesc : "<unknown>",
                  p_pkFile != nullptr ? p_pkFile : "<unknown>", static_cast<int>(p_iLine));
    for (int32_t i = 0; i < m_vpxSections.NumEntries(); ++i) {
        if (std::strcmp(m_vpxSections[i]->m_acName, acName) == 0) {
            return i;
        }
    }
    CSection* pxSection = new (std::nothrow) CSection{};
    if (pxSection == nullptr) {
        return -1;
    }
    std::memcpy(pxSection->m_acName, acName, sizeof(acName));
    m_vpxSections.AddEntry(pxSection);
    // Sections made after the clock measurement see the measured clock.
    UpdateMsPerTick();
    return m_vpxSections.NumEntries() - 1;
}

// Null for the -1 of a failed GetSection; a YSCP built on null measures nothing.
YProfiler::CSection* YProfiler::GetSectionAt(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= m_vpxSections.NumEntries()) {
        return nullptr;
    }
    return m_vpxSections[p_iIndex];
}

// An open scope has counted its call already but adds its ticks on closing, so its whole time
// falls after the snapshot.
void YProfiler::Snapshot()
{
    for (CSection* pxSection : m_vpxSections) {
        pxSection->m_iSnapCalls = pxSection->m_iCalls;
        pxSection->m_iSnapTotal = pxSection->m_iTotalTicks;
        pxSection->m_iSnapOwn = pxSection->m_iOwnTicks;
    }
}

void YProfiler::Reset(bool p_bAll)
{
    for (CSection* pxSection : m_vpxSections) {
        pxSection->m_iSnapCalls = 0;
        pxSection->m_iSnapTotal = 0;
        pxSection->m_iSnapOwn = 0;
        if (p_bAll) {
            pxSection->m_iCalls = 0;
            pxSection->m_iTotalTicks = 0;
            pxSection->m_iOwnTicks = 0;
        }
    }
}

double YProfiler::SortValue(const CSection& p_krSection, int32_t p_iKey) const
{
    const CSince kxSince = Since(p_krSection, m_fMsPerTick);
    switch (p_iKey) {
    case kiByName:
        return static_cast<signed char>(p_krSection.m_acName[0]);
    case kiByCalls:
        return static_cast<double>(kxSince.m_iCalls);
    case kiByOwnTime:
        return kxSince.m_fOwnMs;
    case kiByTotalTime:
        return kxSince.m_fTotalMs;
    case kiByAvgOwnTime:
        return PerCall(kxSince.m_fOwnMs, kxSince.m_iCalls);
    case kiByAvgTotalTime:
        return PerCall(kxSince.m_fTotalMs, kxSince.m_iCalls);
    default:
        // Undefined keys leave the rows unordered.
        return 0.0;
    }
}

void YProfiler::AppendRow(const CSection& p_krSection, YStr& po_rsText) const
{
    const CSince kxSince = Since(p_krSection, m_fMsPerTick);
    po_rsText += YStr::Create("%10" PRId64 " %11.1f %11.1f %8.2f %8.2f %s\n", kxSince.m_iCalls, kxSince.m_fTotalMs,
                              kxSince.m_fOwnMs, PerCall(kxSince.m_fTotalMs, kxSince.m_iCalls),
                              PerCall(kxSince.m_fOwnMs, kxSince.m_iCalls), p_krSection.m_acName);
}

void YProfiler::Report(int32_t p_iKey, YStr& po_rsText, int32_t p_iLimit)
{
    m_vxRows.Clear();
    for (CSection* pxSection : m_vpxSections) {
        // A limit of -1 lists sections without calls too; otherwise only those called since the
        // snapshot compete for the rows.
        if (p_iLimit == -1 || SubWrapped(pxSection->m_iCalls, pxSection->m_iSnapCalls) > 0) {
            m_vxRows.AddEntry(CReportRow{pxSection, SortValue(*pxSection, p_iKey)});
        }
    }
    m_vxRows.QSort(0, m_vxRows.NumEntries() - 1,
                   [](const CReportRow& p_krA, const CReportRow& p_krB) { return p_krA.m_fValue > p_krB.m_fValue; });

    po_rsText = "     Calls      ms Tot      ms Own  Avg Tot  Avg Own Desc\n";
    int32_t iShown = m_vxRows.NumEntries();
    if (p_iLimit != -1 && p_iLimit < iShown) {
        iShown = p_iLimit;
    }
    for (int32_t i = 0; i < iShown; ++i) {
        AppendRow(*m_vxRows[i].m_pxSection, po_rsText);
    }
}

void YProfiler::Dump(int32_t p_iKey, FILE* p_pxFile)
{
    YStr sText;
    Report(p_iKey, sText, -1);
    std::fwrite(sText.c_str(), 1, static_cast<size_t>(sText.GetLength()), p_pxFile != nullptr ? p_pxFile : stdout);
}

bool YProfiler::WriteReportFile(const char* p_pkPath)
{
    FILE* pxFile = std::fopen(p_pkPath, "w");
    if (pxFile == nullptr) {
        return false;
    }
    Dump(kiByOwnTime, pxFile);
    std::fputs("\n\n----------\n\n", pxFile);
    Dump(kiByTotalTime, pxFile);
    const bool bWritten = std::ferror(pxFile) == 0;
    // fclose stands first so that the file is closed even after a write error; it also reports a
    // failed final flush.
    return std::fclose(pxFile) == 0 && bWritten;
}

void YProfiler::DumpCallstack(LineFunc p_pfLine, void* p_pContext) const
{
    p_pfLine(p_pContext, "YSCP Callstack Begin");
    const int32_t iCount = m_vpxStack.NumEntries();
    for (int32_t i = 0; i < iCount; ++i) {
        const YStr ksLine = YStr::Create("%3d/%3d: %s", static_cast<int>(i), static_cast<int>(iCount),
                                         m_vpxStack[i]->m_pxSection->m_acName);
        // The text lives only for this call, so the receiver has to copy what it keeps. Index 0 is
        // the scope opened first.
        p_pfLine(p_pContext, ksLine.c_str());
    }
    p_pfLine(p_pContext, "YSCP Callstack End");
}

void YProfiler::OpenScope(YSCP* p_pxScope)
{
    p_pxScope->m_iStart = ReadCounter();
    p_pxScope->m_iOwnStart = p_pxScope->m_iStart;
    p_pxScope->m_pxSection->m_iCalls = AddWrapped(p_pxScope->m_pxSection->m_iCalls, 1);
    // Keeps the scope's address, so a YSCP must not move while it is open.
    m_vpxStack.AddEntry(p_pxScope);
}

void YProfiler::CloseScope(YSCP* p_pxScope, uint64_t p_iNow)
{
    CSection* pxSection = p_pxScope->m_pxSection;
    pxSection->m_iTotalTicks = AddWrapped(pxSection->m_iTotalTicks, p_iNow - p_pxScope->m_iStart);
    pxSection->m_iOwnTicks = AddWrapped(pxSection->m_iOwnTicks, p_iNow - p_pxScope->m_iOwnStart);

    // Normally the scope is on top. One that ends out of order is still taken
    // out where it is: a stale entry would be written to after its end.
    int32_t iPos = m_vpxStack.NumEntries() - 1;
    while (iPos >= 0 && m_vpxStack[iPos] != p_pxScope) {
        --iPos;
    }
    if (iPos < 0) {
        return;
    }
    m_vpxStack.DeleteEntry(iPos);
    if (iPos > 0) {
        // The parent's own start moves on by the child's whole time. Outer 100 to 200 with inner
        // 130 to 170: the inner adds 40, the outer's own start becomes 140, so its own time is 60
        // and its total 100.
        m_vpxStack[iPos - 1]->m_iOwnStart += p_iNow - p_pxScope->m_iStart;
    }
}

YSCP::YSCP(YProfiler& p_rxProfiler, YProfiler::CSection* p_pxSection)
    : m_pxProfiler(&p_rxProfiler), m_pxSection(p_pxSection), m_iStart(0), m_iOwnStart(0)
{
    if (m_pxSection != nullptr) {
        m_pxProfiler->OpenScope(this);
    }
}

YSCP::~YSCP()
{
    if (m_pxSection != nullptr) {
        // The counter is read before the bookkeeping starts, which keeps that cost out of this
        // section.
        m_pxProfiler->CloseScope(this, m_pxProfiler->ReadCounter());
    }
}
