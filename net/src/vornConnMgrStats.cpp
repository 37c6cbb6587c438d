// The manager's optional traffic statistics: the per-update line, the log
// and traffic-file output and the lines collected for the shut log.
#include "net/vornConnMgr.h"

#include "yem/yFileOpen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The round brackets matter: braces would build a two-character string out of 119 and '-'.
const std::string ksLogDashes(119, '-');
const std::string ksCollectDashes(111, '-');
const std::string ksFileDashes(113, '-');

// std::localtime returns a shared static buffer, so the result is copied. If it fails, the zeroed
// time prints as 0:0:0.
std::tm LocalNow()
{
    const std::time_t iNow = std::time(nullptr);
    const std::tm* pkLocal = std::localtime(&iNow);
    return pkLocal != nullptr ? *pkLocal : std::tm{};
}

void AppendF(YStr& p_rsLine, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(2, 3);

// Each appended piece is cut at 1023 characters. The line so far is passed as an argument, not as
// the format, so percent signs in it print as they are.
void AppendF(YStr& p_rsLine, const char* p_pkFormat, ...)
{
    char vcPart[1024];
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    std::vsnprintf(vcPart, sizeof(vcPart), p_pkFormat, xArgs);
    va_end(xArgs);
    p_rsLine = YStr::Create("%s%s", p_rsLine.c_str(), vcPart);
}

// Negative sizes are left out: 100, -1 and 50 give 150.
int32_t SumPositive(const std::vector<int32_t>& p_kviValues)
{
    int32_t iSum = 0;
    for (int32_t iValue : p_kviValues) {
        iSum += iValue > 0 ? iValue : 0;
    }
    return iSum;
}

}  // namespace

bool CConMgr::CountsFor(const CConnection& p_krConnection) const
{
    return !m_xOptions.m_bOnlyGS || std::strcmp(p_krConnection.GetTransportName(), "GS") == 0;
}

// After a removal the per-second vectors can be longer than the live list, and such an index gets
// an empty name. The index must not be negative.
const char* CConMgr::NameAt(int32_t p_iIndex) const
{
    return p_iIndex < NumConnections() ? m_vpConnections[static_cast<size_t>(p_iIndex)]->GetTransportName() : "";
}

// Uses m_iNowMs, so StartWindow must have run earlier in the same Update. The time parts are not
// padded: 9:05:03 prints as 9:5:3.
void CConMgr::BeginStatLine()
{
    ++m_iStatLineNumber;
    const std::tm xLocal = LocalNow();
    m_sStatLine = YStr::Create("%d. %lld ms %d:%d:%d ", m_iStatLineNumber, static_cast<long long>(m_iNowMs),
                               xLocal.tm_hour, xLocal.tm_min, xLocal.tm_sec);
}

// Runs before any connection is served, so the line shows what was waiting ahead of this pass's
// sends. A negative count is kept in the list but not in the sum.
void CConMgr::NotePending(CPass& po_rxPass) const
{
    for (CConnection* pxConnection : m_vpConnections) {
        const int32_t iPending = pxConnection->GetCodec().PendingBytes();
        po_rxPass.m_viPending.push_back(iPending);
        po_rxPass.m_iPendingSum += iPending > 0 ? iPending : 0;
    }
}

// The format must take the index, the byte count and the name, in that order. Items run from the
// highest index down: 300, 0 and 200 list C2, C1 and C0 with a sum of 500. The sum is zeroed
// first, so callers can reuse one variable.
YStr CConMgr::PerSecondItems(const std::vector<int32_t>& p_kviBytes, const char* p_pkFormat, int64_t& po_riSum) const
{
    YStr sItems;
    po_riSum = 0;
    for (int32_t i = static_cast<int32_t>(p_kviBytes.size()) - 1; i >= 0; --i) {
        const int32_t iBytes = p_kviBytes[static_cast<size_t>(i)];
        AppendF(sItems, p_pkFormat, i, iBytes, NameAt(i));
        po_riSum += iBytes;
    }
    return sItems;
}

// Completes the line that BeginStatLine opened, or one that starts empty when only receive traffic
// is on, and hands it to each enabled output.
void CConMgr::FinishStatLine(const CPass& p_krPass)
{
    YStr sLine = m_xOptions.m_bStatLine ? m_sStatLine : YStr();
    bool bListed = false;
    for (int32_t i = NumConnections() - 1; i >= 0; --i) {
        CConnection& rxConnection = *m_vpConnections[static_cast<size_t>(i)];
        if (!CountsFor(rxConnection)) {
            continue;
        }
        bListed = true;
        AppendF(sLine, "C %d. %s ", i, rxConnection.GetTransportName());
        if (m_xOptions.m_bStatLine) {
            const size_t iAt = static_cast<size_t>(i);
            AppendF(sLine, "Send %d", iAt < p_krPass.m_viSent.size() ? p_krPass.m_viSent[iAt] : 0);
            AppendF(sLine, " (Pend %d)", iAt < p_krPass.m_viPending.size() ? p_krPass.m_viPending[iAt] : 0);
        }
        if (m_xOptions.m_bRecvTraffic) {
            AppendF(sLine, "Recv: %d", SumPositive(rxConnection.GetReceivedSizes()));
            // Cleared after printing, so the next line shows only new arrivals.
            rxConnection.GetReceivedSizes().clear();
        }
        AppendF(sLine, "|");
    }
    AppendF(sLine, " PendDataOnAllCons:%d Bytes", p_krPass.m_iPendingSum);
    if (m_xOptions.m_bPrintLog) {
        PrintStats(sLine);
    }
    if (m_xOptions.m_bCollectShutLog) {
        CollectStats(sLine);
    }
    // The file gets nothing when the filter let no connection through; the log and the collected
    // lines still get theirs.
    if (m_xOptions.m_bLogFile && bListed) {
        WriteTrafficLog(sLine);
    }
    // This must follow the outputs above, which read the per-second sums.
    if (m_bSecondElapsed) {
        m_viSentThisSecond.clear();
        m_viReceivedThisSecond.clear();
    }
}

void CConMgr::PrintStats(const YStr& p_krLine)
{
    m_xEnv.Log(kiLogInfo, "%s", p_krLine.c_str());
    m_vsStatLines.push_back(p_krLine);
    // Entries of removed connections can make the vector longer than the live list; the sums are
    // skipped then.
    if (m_bSecondElapsed && m_viSentThisSecond.size() <= m_vpConnections.size()) {
        int64_t iSum = 0;
        const YStr sItems = PerSecondItems(m_viSentThisSecond, "bytes/sec : C%d %d Bytes %s| ", iSum);
        if (iSum != 0) {
            const YStr sSum = YStr::Create("%s |SumAll: %d Bytes/sec|", sItems.c_str(), static_cast<int32_t>(iSum));
            m_xEnv.Log(kiLogInfo, "%s", sSum.c_str());
            m_vsStatLines.push_back(sSum);
        }
    }
    m_xEnv.Log(kiLogInfo, "m_dBytesSentPerSecond=%d", static_cast<int32_t>(m_dBytesSentPerSecond));
    m_xEnv.Log(kiLogInfo, "%s", ksLogDashes.c_str());
    m_vsStatLines.push_back(YStr(ksCollectDashes.c_str()));
}

void CConMgr::CollectStats(const YStr& p_krLine)
{
    m_vsStatLines.push_back(p_krLine);
    if (m_bSecondElapsed) {
        int64_t iSum = 0;
        YStr sItems = PerSecondItems(m_viSentThisSecond, "bytes/sec(send) : C%d %d Bytes %s| ", iSum);
        if (iSum != 0) {
            m_vsStatLines.push_back(
                YStr::Create("%s |SumAll(send): %d Bytes/sec|", sItems.c_str(), static_cast<int32_t>(iSum)));
        }
        sItems = PerSecondItems(m_viReceivedThisSecond, "bytes/sec(recv) : C%d %d Bytes %s| ", iSum);
        if (iSum != 0) {
            m_vsStatLines.push_back(
                YStr::Create("%s |SumAll(recv): %d Bytes/sec|", sItems.c_str(), static_cast<int32_t>(iSum)));
        }
    }
    m_vsStatLines.push_back(YStr::Create("m_dBytesSentPerSecond=%d", static_cast<int32_t>(m_dBytesSentPerSecond)));
    m_vsStatLines.push_back(YStr(ksCollectDashes.c_str()));
}

// The file is opened and closed again for each entry. m_sExePath goes directly in front of the
// file name, so any separator must be part of it. An empty path or a failed open skips the entry
// silently.
void CConMgr::WriteTrafficLog(const YStr& p_krLine)
{
    if (m_xEnv.m_sExePath.IsEmpty()) {
        return;
    }
    const YStr sPath = YStr::Create("%sVORN_log.txt", m_xEnv.m_sExePath.c_str());
    FILE* pxFile = yfopen(sPath.c_str(), "at");
    if (pxFile == nullptr) {
        return;
    }
    std::fprintf(pxFile, "%s\n", p_krLine.c_str());
    int64_t iSum = 0;
    const YStr sItems = PerSecondItems(m_viSentThisSecond, "bytes/sec : C%d %d Bytes %s| ", iSum);
    if (m_bSecondElapsed && iSum != 0) {
        std::fprintf(pxFile, "%s SumAll: %d Bytes/sec|", sItems.c_str(), static_cast<int32_t>(iSum));
    }
    std::fprintf(pxFile, "\n%s\n", ksFileDashes.c_str());
    yfclose(pxFile);
}

void CConMgr::WriteShutLog()
{
    if (!m_xEnv.m_sExePath.IsEmpty()) {
        const std::tm xLocal = LocalNow();
        // The time is not padded here either, so 9:05:03 puts 953 into the name. Append mode keeps
        // the earlier lines if a name comes up again.
        const YStr sPath = YStr::Create("%s_M_%d%d%d_VORN_log.txt", m_xEnv.m_sExePath.c_str(), xLocal.tm_hour,
                                        xLocal.tm_min, xLocal.tm_sec);
        if (FILE* pxFile = yfopen(sPath.c_str(), "at")) {
            for (const YStr& krLine : m_vsStatLines) {
                std::fprintf(pxFile, "NTLOG: %s \n", krLine.c_str());
            }
            yfclose(pxFile);
        }
    }
    // Dropped even when no file could be written, so a second Shut does not repeat them.
    m_vsStatLines.clear();
}
