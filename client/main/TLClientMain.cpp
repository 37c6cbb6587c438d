// TLClient: the game client's entry. Reads the switches and the settings,
// answers "-version" and "-compile", sends an installation without a host id
// to the launcher's settings, and otherwise builds the application, opens
// its window and runs the loop.
#include "bindings/bndBatches.h"
#include "bindings/bndClientEvents.h"
#include "clnApp/clnAppSwitches.h"
#include "clnApp/clnAppTitle.h"
#include "zem/zemAddOnMgr.h"
#include "zem/zemVersionInfo.h"
#include "clnApp/win/clnClientApp.h"
#include "clnApp/win/clnClientConEnvWin.h"
#include "clnApp/win/clnClientWnd.h"
#include "yem/yCmdLine.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yRandom.h"
#include "zem/zemStartUp.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr int32_t kiMainStartFailed = 1;
constexpr int32_t kiMainSentToLauncher = -1;

// Log lines go to the debugger output and to standard output, beside the
// start-up trace.
void MainLogOutput(const char* p_pkLine)
{
    OutputDebugStringA(p_pkLine);
    std::fputs(p_pkLine, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The paths that end early save nothing: neither the keys read with
// defaults so far nor the log's own keys written at exit.
int32_t MainEndUnsaved(int32_t p_iCode)
{
    YConfig::GetGlobal().SetSaveAtExit(false);
    return p_iCode;
}

int32_t MainShowVersion()
{
    MessageBoxA(nullptr, ZEM::CVersionInfo::GetBuildName().c_str(), "Game Client", MB_OK | MB_ICONINFORMATION);
    return MainEndUnsaved(0);
}

int32_t MainCompile()
{
    CClientApp* pxApp = new CClientApp(false);
    pxApp->PreCompileScripts();
    delete pxApp;
    return MainEndUnsaved(0);
}

int32_t MainSendToLauncher()
{
    CClientConMgr xConMgr(MakeWinClientConEnv());
    xConMgr.SpawnLauncher(" -setting -nolaunch");
    return MainEndUnsaved(kiMainSentToLauncher);
}

int32_t MainRun(HINSTANCE p_pxInstance, const char* p_pkCmdLine)
{
    YConfig& rxConfig = YConfig::GetGlobal();
    // Starts the add-on manager: from here on data files open through it.
    (void)ZEM::CAddOnMgr::Get().SetLanguage(rxConfig.GetSetS("Global/Language", "uk").c_str());
    const YCmdLine xCmdLine;
    CClientApp* pxApp = new CClientApp(cln::HasLevelEditorSwitch(xCmdLine));
    pxApp->SetStartup(p_pxInstance, p_pkCmdLine, 0);
    CClientWnd* pxWnd = new CClientWnd();
    pxApp->SetMainWnd(pxWnd, true);
    if (pxWnd->Create("Tessaland", 5, 5, pxApp->GetWidth(), pxApp->GetHeight())) {
        pxWnd->SetClientSize(pxApp->GetWidth(), pxApp->GetHeight());
        YRandom xRandom;
        const YStr sTitle =
            cln::MakeWindowTitle(xRandom, ZEM::CVersionInfo::GetVersionString(), ZEM::CVersionInfo::GetBuildName());
        SetWindowTextA(pxWnd->GetHandle(), sTitle.c_str());
    }
    pxApp->SafeRun();
    // A failed start-up is no normal end.
    const int32_t iCode = pxApp->HasStartFailed() ? kiMainStartFailed : 0;
    delete pxApp;
    rxConfig.Save();
    return iCode;
}

}  // namespace

int WINAPI WinMain(HINSTANCE p_pxInstance, HINSTANCE p_pxPrevious, LPSTR p_pkCmdLine, int p_iShowCmd)
{
    (void)p_pxPrevious;
    (void)p_iShowCmd;
    ZEM::StartUp();
    YLog::Get().SetOutput(&MainLogOutput);
    // Every script process (modes and "-compile") gets its classes from here.
    bnd::InstallClassBatches();
    bnd::InstallAppEvtLink();
    YConfig& rxConfig = YConfig::GetGlobal();
    YConfig::SetNoCreate(rxConfig.GetSetB("Global/KeepDefaults", true));
    const char* pkRaw = GetCommandLineA();
    if (cln::HasVersionSwitch(pkRaw)) {
        return MainShowVersion();
    }
    if (cln::HasCompileSwitch(pkRaw)) {
        return MainCompile();
    }
    if (!cln::IsHostIdSet(rxConfig.GetS("Global/HostID", ""))) {
        return MainSendToLauncher();
    }
    return MainRun(p_pxInstance, p_pkCmdLine);
}
