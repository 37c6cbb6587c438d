/*
 * Collects what the connection manager needs from Windows and the configuration.
 * MakeWinClientConEnv() fills one structure with the network functions, a fresh client GUID, the
 * program's folder, the add-on switches, the settings and a function that starts the launcher.
 * That last one is only stored here and runs when the structure's user calls it.
 */
#include "clnApp/win/clnClientConEnvWin.h"

#include "clnConLog.h"
#include "net/win/vornWinEnv.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemAddOnMgr.h"
#include "zem/zemLog.h"

#include <windows.h>

#include <string>

// Does not wait for the new process: true means that it was created, not that it ran well.
bool StartLauncherProcess(const CLaunchCommand& p_krCommand)
{
    // CreateProcessA may write into the command line.
    std::string sLine = p_krCommand.m_sCommandLine.c_str();
    STARTUPINFOA xStartup{};
    xStartup.cb = sizeof(xStartup);
    PROCESS_INFORMATION xProcess{};
    if (!CreateProcessA(p_krCommand.m_sApplication.c_str(), sLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &xStartup, &xProcess)) {
        ZEM::LogPrint(cln::kpkConMgrChannel, kiLogWarn, "CreateProcess \"%s\" failed (%lu)",
                      p_krCommand.m_sApplication.c_str(), GetLastError());
        return false;
    }
    // Closing the handles does not end the process; it only gives up our hold on it. Left open,
    // they would leak with each start.
    CloseHandle(xProcess.hThread);
    CloseHandle(xProcess.hProcess);
    return true;
}

YStr GetProgramFolder()
{
    char vcPath[MAX_PATH + 1] = {};
    const DWORD iLength = GetModuleFileNameA(nullptr, vcPath, MAX_PATH);
    // 0 means failure, and a length equal to the buffer size passed in means that the path was cut
    // off. Either way the folder is unknown and an empty string is returned.
    if (iLength == 0 || iLength >= MAX_PATH) {
        return YStr();
    }
    std::string sPath(vcPath, iLength);
    const size_t iSlash = sPath.find_last_of("\\/");
    // The slash is left out: "C:\Game\client.exe" gives "C:\Game". Callers add their own
    // separator, as ReadCheatFile() does.
    return iSlash == std::string::npos ? YStr() : YStr(sPath.substr(0, iSlash).c_str());
}

CClientConSettings ReadClientConSettings()
{
    YConfig& rxConfig = YConfig::GetGlobal();
    CClientConSettings xSettings;
    // The second argument is the value used when the configuration has no entry.
    xSettings.m_bAlwaysRouteRemote = rxConfig.GetSetB("Vesk/Network/AlwaysRouteRemote", false);
    xSettings.m_bRecvTraffic = rxConfig.GetSetB("Vesk/Network/Logging/RecvTraffic", false);
    xSettings.m_iServerTimeOutSec = rxConfig.GetSetI("Vesk/Global/ServerTimeOut", 360);
    return xSettings;
}

CClientConEnv MakeWinClientConEnv()
{
    CClientConEnv xEnv;
    xEnv.m_xNet = MakeWinNetEnv();
    // A failure is logged but does not stop the set-up; the environment is still filled and
    // returned.
    if (!xEnv.m_xClientGuid.Generate()) {
        ZEM::LogPrint(cln::kpkConMgrChannel, kiLogError, "no client GUID could be made");
    }
    xEnv.m_sExeFolder = GetProgramFolder();
    // Before the add-on manager has started (the early hand-over to the
    // launcher's settings) there are no switches to pass on.
    const ZEM::CAddOnMgr& krAddOns = ZEM::CAddOnMgr::Get();
    if (krAddOns.IsReady()) {
        xEnv.m_vxAddOnSwitches = ParseAddOnSwitches(krAddOns.GetSwitches());
    }
    xEnv.m_fnStartProcess = &StartLauncherProcess;
    xEnv.m_xSettings = ReadClientConSettings();
    return xEnv;
}
