/*
 * Appends message statistics to a text file, one block per period. Open writes the column numbers
 * and the header, and Tick then writes the shared counters and starts them afresh.
 */
#include "clnApp/clnPacketLog.h"

#include "zem/zemMsgKindStats.h"

namespace cln {

bool CPacketLog::Open(const YStr& p_krPath)
{
    // Opening again first closes the earlier file, so its handle is not lost.
    Close();
    m_pxFile = std::fopen(p_krPath.c_str(), "a");
    if (m_pxFile == nullptr) {
        return false;
    }
    ZEM::CMsgKindStats& rxStats = ZEM::CMsgKindStats::Get();
    for (int32_t i = 0; i < ZEM::CMsgKindStats::kiRows; ++i) {
        std::fprintf(m_pxFile, "%d;", static_cast<int>(i));
    }
    std::fprintf(m_pxFile, "\n%s\n", rxStats.GetHeader().c_str());
    return true;
}

void CPacketLog::Close()
{
    if (m_pxFile != nullptr) {
        std::fclose(m_pxFile);
        m_pxFile = nullptr;
    }
}

void CPacketLog::Tick(int64_t p_iSecond)
{
    ZEM::CMsgKindStats& rxStats = ZEM::CMsgKindStats::Get();
    if (m_pxFile == nullptr || p_iSecond <= rxStats.GetPeriodStart()) {
        return;
    }
    std::fputs(rxStats.Format(true).c_str(), m_pxFile);
    std::fflush(m_pxFile);
    // The counters are cleared only after their row is written and flushed.
    rxStats.SetPeriodStart(p_iSecond);
    rxStats.Reset();
}

}  // namespace cln
