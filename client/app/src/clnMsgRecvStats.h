#pragma once
// Counts of the messages the client received, one entry per channel tag and
// command number, for the game mode's message report.
#include "yem/yEvtClass.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

class CMsgRecvStats
{
public:
    struct CEntry
    {
        YStr m_sTag;
        CEvtClass m_xTag;
        int32_t m_iCommand = 0;
        int32_t m_iCount = 0;
        int32_t m_iBytes = 0;
    };

    // The process's statistics, made on first use.
    static CMsgRecvStats& Get();

    // Empties the entries and starts counting at p_iNowMs.
    void Reset(int64_t p_iNowMs);
    // Matched on the tag's words: the tag's text is made once per entry.
    // The first record starts the count unless a reset did.
    void Add(CEvtClass p_xTag, int32_t p_iCommand, int32_t p_iBytes, int64_t p_iNowMs);

    const std::vector<CEntry>& GetEntries() const { return m_vxEntries; }
    int64_t GetStartMs() const { return m_iStartMs; }

private:
    int64_t m_iStartMs = 0;
    bool m_bStarted = false;
    std::vector<CEntry> m_vxEntries;
};
