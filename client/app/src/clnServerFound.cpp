/*
 * Passes a found server on to the script system through an installed function. Without a mode or a
 * function it logs the reason and returns false.
 */
#include "clnApp/clnServerFound.h"

#include "clnApp/clnClientMode.h"
#include "clnApp/clnGameRequests.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

namespace {

ServerFoundReport g_pfServerFoundReport = nullptr;

}  // namespace

void SetServerFoundReport(ServerFoundReport p_pfReport)
{
    g_pfServerFoundReport = p_pfReport;
}

bool ReportServerFound(CClient* p_pxMode, const YStr& p_krRemote, const YStr& p_krLocal)
{
    if (p_pxMode == nullptr || g_pfServerFoundReport == nullptr) {
        // If both are missing, the message names only the mode.
        ZEM::LogPrint(kpkGameWrapChannel, kiLogInfo, "found server %s not reported: no %s", p_krRemote.c_str(),
                      p_pxMode == nullptr ? "mode" : "script report");
        return false;
    }
    return g_pfServerFoundReport(p_pxMode->GetScripts().GetSystem(), p_krRemote, p_krLocal);
}

}  // namespace cln
