/*
 * Collects log records in memory so that tests can check what was logged. While a CLogCapture
 * exists, the process-wide log hook points at Collect, which appends to one list guarded by a
 * mutex. The readers take a copy through Records and then format or filter it without holding the
 * lock. The list is shared by all captures, so constructing or clearing one empties it for the
 * others too.
 */
#include "testing/tlLogCapture.h"

#include "yem/yLog.h"

#include <mutex>

namespace tltest {

namespace {

// Network tests may log from a second thread.
std::mutex g_xLock;
std::vector<CLogLine> g_vxLines;

}  // namespace

// A plain line gives its text alone; others read like "NET <level>:text  (file.cpp,12)", with the
// bracket left out when there is no position.
std::string CLogLine::Formatted() const
{
    if (IsPlain()) {
        return m_sText;
    }
    const std::string sLine = m_sChannel + " " + YLog::LevelText(m_iLevel) + ":" + m_sText;
    return m_bHasPos ? sLine + "  (" + m_sFile + "," + std::to_string(m_iLine) + ")" : sLine;
}

CLogCapture::CLogCapture()
{
    Clear();
    // The previous hook is kept for the destructor to put back, so nested captures must end in
    // reverse order.
    m_pfBefore = YLogHook::Process().Install(&Collect);
}

CLogCapture::~CLogCapture()
{
    YLogHook::Process().Install(m_pfBefore);
}

void CLogCapture::Collect(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText, const YLogPos& p_krPos)
{
    // A null file name means the record has no position; an empty string is stored instead.
    const bool bHasPos = p_krPos.m_pkFile != nullptr;
    std::lock_guard<std::mutex> xGuard(g_xLock);
    g_vxLines.push_back(
        CLogLine{p_pkChannel, p_iLevel, p_pkText, bHasPos, bHasPos ? p_krPos.m_pkFile : "", p_krPos.m_iLine});
}

std::vector<CLogLine> CLogCapture::Records()
{
    std::lock_guard<std::mutex> xGuard(g_xLock);
    return g_vxLines;
}

std::vector<std::string> CLogCapture::Lines()
{
    std::vector<std::string> vsLines;
    for (const CLogLine& krLine : Records()) {
        vsLines.push_back(krLine.Formatted());
    }
    return vsLines;
}

std::vector<std::string> CLogCapture::Texts(const std::string& p_krChannel)
{
    std::vector<std::string> vsTexts;
    for (const CLogLine& krLine : Records()) {
        if (krLine.m_sChannel == p_krChannel) {
            vsTexts.push_back(krLine.m_sText);
        }
    }
    return vsTexts;
}

std::string CLogCapture::Joined(int32_t p_iMinLevel)
{
    std::string sText;
    for (const CLogLine& krLine : Records()) {
        // Plain lines pass whatever the minimum level is.
        if (krLine.IsPlain() || krLine.m_iLevel >= p_iMinLevel) {
            sText += krLine.Formatted() + "\n";
        }
    }
    return sText;
}

bool CLogCapture::Has(const std::string& p_krText)
{
    // Searches formatted lines one at a time, so a match may lie in the channel or position but
    // can't span two records.
    for (const std::string& krLine : Lines()) {
        if (krLine.find(p_krText) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void CLogCapture::Clear()
{
    std::lock_guard<std::mutex> xGuard(g_xLock);
    g_vxLines.clear();
}

}  // namespace tltest
