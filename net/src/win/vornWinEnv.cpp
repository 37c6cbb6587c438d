/*
 * Builds the Windows environment that the network code runs in: clock, sleep, codec settings,
 * executable path and a factory that turns a transport name into an acceptor object.
 */
#include "net/win/vornWinEnv.h"

#include "win/vornGSTransport.h"
#include "win/vornTcp.h"
#include "win/vornWnd.h"
#include "yem/yConfig.h"
#include "yem/yPlatform.h"
#include "yem/yTimer.h"

#include <windows.h>

#include <cstring>

namespace {

YStr ExePath()
{
    char vcPath[MAX_PATH + 1] = {};
    const DWORD iLen = GetModuleFileNameA(nullptr, vcPath, MAX_PATH);
    // A path that does not fit returns MAX_PATH, so that length counts as failure and gives an
    // empty string, not a cut-off path.
    return iLen > 0 && iLen < MAX_PATH ? YStr(vcPath) : YStr();
}

}  // namespace

CAcceptMgr* CreateWinTransport(CConMgr& p_rxMgr, const char* p_pkName)
{
    if (std::strcmp(p_pkName, "TCP") == 0) {
        return new CAcceptMgrTcp(p_rxMgr);
    }
    if (std::strcmp(p_pkName, "GS") == 0) {
        return new CAcceptMgrGS(p_rxMgr, nullptr);
    }
    return std::strcmp(p_pkName, "WND") == 0 ? new CAcceptMgrWnd(p_rxMgr) : nullptr;
}

// Outgoing WND links start here, because CAcceptMgrWnd::CreateConnection returns null.
CConnection* CreateWndConnection(CConMgr& p_rxMgr)
{
    return new CWndConnection(p_rxMgr);
}

CNetEnv MakeWinNetEnv()
{
    CNetEnv xEnv;
    xEnv.m_fnTickMs = [] { return YTimer::GetElapsedMs(); };
    xEnv.m_fnSleepMs = [](uint32_t p_iMs) { YSleep(p_iMs); };
    // Reads the configuration at each call, not once when the environment is built.
    xEnv.m_fnCodecSettings = [] {
        CCodecSettings xSettings;
        xSettings.m_bChecksum = YConfig::GetGlobal().GetSetB("Global/NetworkChecksum", false);
        xSettings.m_bCompression = YConfig::GetGlobal().GetSetB("Global/NetworkCompression", true);
        return xSettings;
    };
    xEnv.m_fnCreateTransport = &CreateWinTransport;
    xEnv.m_sExePath = ExePath();
    return xEnv;
}
