#pragma once
// The packet log: one semicolon-separated line of the message statistics per
// finished second of the application timer.
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>

namespace cln {

class CPacketLog
{
public:
    CPacketLog() = default;
    CPacketLog(const CPacketLog&) = delete;
    CPacketLog& operator=(const CPacketLog&) = delete;
    ~CPacketLog() { Close(); }

    // Opened for appending; the column numbers and the statistics' header
    // come first. False when the file cannot be opened.
    bool Open(const YStr& p_krPath);
    void Close();
    bool IsOpen() const { return m_pxFile != nullptr; }
    // Writes the statistics and starts a new period once p_iSecond is later
    // than the period's start.
    void Tick(int64_t p_iSecond);

private:
    std::FILE* m_pxFile = nullptr;
};

}  // namespace cln
