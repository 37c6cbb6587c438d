/*
 * Adds up received messages and bytes per tag and command in one process-wide list. Add searches
 * the list linearly and appends an entry for a new pair.
 */
#include "clnMsgRecvStats.h"

#include <algorithm>
#include <limits>

CMsgRecvStats& CMsgRecvStats::Get()
{
    static CMsgRecvStats s_xStats;
    return s_xStats;
}

void CMsgRecvStats::Reset(int64_t p_iNowMs)
{
    m_iStartMs = p_iNowMs;
    m_bStarted = true;
    m_vxEntries.clear();
}

void CMsgRecvStats::Add(CEvtClass p_xTag, int32_t p_iCommand, int32_t p_iBytes, int64_t p_iNowMs)
{
    if (!m_bStarted) {
        m_iStartMs = p_iNowMs;
        m_bStarted = true;
    }
    constexpr int32_t kiMax = std::numeric_limits<int32_t>::max();
    // Negative sizes count as 0, so totals never fall.
    const int32_t iBytes = p_iBytes > 0 ? p_iBytes : 0;
    for (CEntry& rxEntry : m_vxEntries) {
        if (rxEntry.m_iCommand == p_iCommand && rxEntry.m_xTag == p_xTag) {
            // A long session stops at the largest totals instead of wrapping.
            rxEntry.m_iCount += rxEntry.m_iCount < kiMax ? 1 : 0;
            // With 10 left below the maximum, a 50-byte message adds 10.
            rxEntry.m_iBytes += std::min(iBytes, kiMax - rxEntry.m_iBytes);
            return;
        }
    }
    m_vxEntries.push_back(CEntry{p_xTag.ChannelTagToYStr(), p_xTag, p_iCommand, 1, iBytes});
}
