#pragma once
// The packet log: a semicolon-separated text file with one line per second
// of received message bytes, by kind (the rows of CMsgKindStats).
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>

namespace ZEM {

class CMsgKindStats;

class CPacketLog
{
public:
    CPacketLog() = default;
    ~CPacketLog() { Close(); }
    CPacketLog(const CPacketLog&) = delete;
    CPacketLog& operator=(const CPacketLog&) = delete;

    // The executable's full path followed by "_PacketsOnClient_Date_Time_log.csv".
    static YStr MakeFileName(const YStr& p_krExePath);

    // Opens the file for appending and writes the row numbers and the
    // header; false (logged) when it cannot be opened. An open log is
    // closed first.
    bool Open(const YStr& p_krPath, CMsgKindStats& p_rxStats);
    // Once a later second than the period start is reached: writes the
    // period's line and starts a new period at that second. True when a
    // line was written.
    bool Update(int64_t p_iCurrentSecond, CMsgKindStats& p_rxStats);
    void Close();
    bool IsOpen() const { return m_pxFile != nullptr; }

private:
    FILE* m_pxFile = nullptr;
};

}  // namespace ZEM
