/*
 * Tallies messages by channel tag and command in a list searched from the front: the first of a
 * kind appends an entry, later ones raise its count and bytes.
 */
#include "clnMsgRecvStats.h"

CMsgRecvStats& CMsgRecvStats::Get()
{
    static CMsgRecvStats s_xStats;
    return s_xStats;
}

void CMsgRecvStats::Reset(int64_t p_iNowMs)
{
    m_iStartMs = p_iNowMs;
    m_vxEntries.clear();
}

void CMsgRecvStats::Add(CEvtClass p_xTag, int32_t p_iCommand, int32_t p_iBytes)
{
    for (CEntry& rxEntry : m_vxEntries) {
        if (rxEntry.m_iCommand == p_iCommand && rxEntry.m_xTag == p_xTag) {
            ++rxEntry.m_iCount;
            rxEntry.m_iBytes += p_iBytes;
            return;
        }
    }
    m_vxEntries.push_back(CEntry{p_xTag.ChannelTagToYStr(), p_xTag, p_iCommand, 1, p_iBytes});
}
