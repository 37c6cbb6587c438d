/*
 * Appends received-message statistics to a text file, one line for each period that has ended. The
 * counts live in the caller's CMsgKindStats: Update formats them, resets them and sets the next
 * period's start. Nothing is written until Open has succeeded.
 */
#include "zemPacketLog.h"

#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemMsgKindStats.h"

namespace ZEM {

namespace {

const char* const kpkPacketLogChannel = "Zem.Shared.PacketLog";

}  // namespace

YStr CPacketLog::MakeFileName(const YStr& p_krExePath)
{
    return p_krExePath + "_PacketsOnClient_Date_Time_log.csv";
}

bool CPacketLog::Open(const YStr& p_krPath, CMsgKindStats& p_rxStats)
{
    Close();
    // Earlier contents are kept, so every successful Open adds its own number row and header to
    // the file.
    m_pxFile = yfopen(p_krPath.c_str(), "a");
    if (m_pxFile == nullptr) {
        LogPrint(kpkPacketLogChannel, kiLogWarn, "packet log '%s' cannot be opened", p_krPath.c_str());
        return false;
    }
    YStr sNumbers;
    for (int32_t i = 0; i < CMsgKindStats::kiRows; ++i) {
        sNumbers += YStr::Create("%d;", static_cast<int>(i));
    }
    std::fprintf(m_pxFile, "%s\n%s\n", sNumbers.c_str(), p_rxStats.GetHeader().c_str());
    return true;
}

bool CPacketLog::Update(int64_t p_iCurrentSecond, CMsgKindStats& p_rxStats)
{
    // Calls within the same second write nothing and let the counts grow. A jump from second 10 to
    // 15 gives one line, not five.
    if (m_pxFile == nullptr || p_iCurrentSecond <= p_rxStats.GetPeriodStart()) {
        return false;
    }
    std::fputs(p_rxStats.Format(true).c_str(), m_pxFile);
    p_rxStats.Reset();
    p_rxStats.SetPeriodStart(p_iCurrentSecond);
    return true;
}

void CPacketLog::Close()
{
    if (m_pxFile != nullptr) {
        yfclose(m_pxFile);
        m_pxFile = nullptr;
    }
}

}  // namespace ZEM
