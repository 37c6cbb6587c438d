// CClientApp's main-loop iteration, its frame and its shutdown.
#include "clnAppLog.h"
#include "clnFrameTickSteps.h"
#include "macro/win/clnDemoLogAppWin.h"
#include "macro/win/clnMakroAppWin.h"
#include "clnApp/clnGameQueries.h"
#include "clnApp/win/clnClientApp.h"
#include "clnSeq/clnAutoSeqPlayer.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "yem/yPlatform.h"
#include "yem/yWindow.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemLog.h"
#include "zem/zemProfilerHook.h"

#include <ctime>

namespace {

// Runs one pass of the application's main loop and takes the application down at the end. OnIdle
// sends changed settings, pumps m_pxConMgr, lets Tick do the frame and only then does the work
// tied to the first frame counts and the keep-alive. Commands and settings go out as messages
// through m_pxConMgr, which is why ExitInstance sends its last command before shutting it.
// TakeScreenshot is called from inside the rendered frame, ahead of the present.
constexpr int32_t kiLoopTracedFrames = 4;

}  // namespace

void CClientApp::SendToLocalData(ZEM::ECmdChannel p_eChannel, int16_t p_iCommand)
{
    CEvtPointer xMsg;
    if (ZEM::BuildCmdNoArgs(xMsg, ZEM::GetCmdChannelTag(p_eChannel), p_iCommand)) {
        m_pxConMgr->SendToLocalData(xMsg);
    }
}

void CClientApp::SendProfileSettings()
{
    ZEM::CUserProfileRecord xRecord;
    m_pxUserProfiles->FillRecord(xRecord);
    CEvtPointer xMsg;
    if (ZEM::BuildLSetting4(xMsg, xRecord)) {
        m_pxConMgr->SendToLocalData(xMsg);
    }
}

bool CClientApp::OnIdle(uint32_t p_iPass)
{
    (void)p_iPass;
    LogAbsentOnce();
    if (m_bFirstIdle) {
        Trace("Client App First Idle");
    }
    // The open succeeds only if some process has already created this mutex, so its mere existence
    // is the signal to quit; it is never waited on. The handle is closed at once, since a handle
    // kept here would itself hold the mutex in existence.
    HANDLE hShutAll = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "VEQ_ZEM_ShutAll_Mutex");
    if (hShutAll != nullptr) {
        CloseHandle(hShutAll);
        YApp::Quit();
    }
    SendSettingsIfChanged();
    m_pxConMgr->Pump();
    if (m_bFirstIdle) {
        Trace("Client App First Tick");
    }
    Tick();
    if (m_bFirstIdle) {
        Trace("Client App First Tick done");
    }
    if (m_bTrace && m_iFrameCounter < kiLoopTracedFrames) {
        DebugPrintf("Client App Frame %d", static_cast<int>(m_iFrameCounter));
    }
    FirstFramesWork();
    KeepAlive();
    // Cleared last, because the traces above and LogAbsentOnce test it during the same pass.
    m_bFirstIdle = false;
    return false;
}

void CClientApp::LogAbsentOnce()
{
    if (m_bFirstIdle) {
        // The intro videos and the frame tick's desktop and capture
        // steps belong to parts not built yet.
        ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "OnIdle: absent: intro videos, desktop, movie capture");
    }
}

void CClientApp::SendSettingsIfChanged()
{
    YConfig& rxConfig = YConfig::GetGlobal();
    if (!rxConfig.IsModified(YConfig::kiUserLayer)) {
        return;
    }
    CEvtPointer xMsg;
    const CPropDB* pkSettings = rxConfig.GetDB(YConfig::kiUserLayer);
    if (pkSettings != nullptr && ZEM::BuildLSetting2(xMsg, *pkSettings)) {
        m_pxConMgr->SendToLocalData(xMsg);
    }
    // The mark is cleared even when no message could be built, so one change leads to one attempt
    // and not to a retry in each pass.
    rxConfig.ClearModified(YConfig::kiUserLayer);
}

void CClientApp::FirstFramesWork()
{
    if (m_iFrameCounter >= cln::kiLastCountedFrame) {
        return;
    }
    m_iFrameCounter = cln::AdvanceFrameCounter(m_iFrameCounter);
    if (m_iFrameCounter == 1) {
        SendToLocalData(ZEM::ECmdChannel::LLaunch, ZEM::kiLLaunchClientRunning);
    } else if (m_iFrameCounter == 2) {
        Trace("Client App ShowWindow");
        // The window must be visible before the intro starts: PlayVideo draws through a layer made
        // from this window's handle and does not return until the video is over.
        ShowWindow(GetMainWnd()->GetHandle(), SW_SHOWNORMAL);
        const int32_t iPlayIntro = YConfig::GetGlobal().GetSetI("Vesk/Global/PlayIntro", 1);
        CClient* pxMode = GetMode();
        if (!m_bIntroPlayed && pxMode != nullptr && pxMode->GetModeKind() == CClient::kiKindGame) {
            // The cursor switch belongs to a member not built yet.
            for (const char* pkVideo : cln::IntroVideos(iPlayIntro)) {
                PlayVideo(pkVideo, 0);
            }
            m_bIntroPlayed = true;
            cln::CClientWrap::SetIntroFinished();
        }
        if (m_bUIHiddenForIntro) {
            m_xUIMgr.SetVisible(true);
            m_xBinkRenderer.SetDrawingSuppressed(false);
            m_bUIHiddenForIntro = false;
        }
    }
}

void CClientApp::KeepAlive()
{
    const uint32_t iNow = GetTickCount();
    // The first call only starts the interval at the current tick, so the wait is measured from
    // here and not from tick zero.
    if (!m_bKeepAliveSet) {
        m_iKeepAliveTick = iNow;
        m_bKeepAliveSet = true;
    }
    if (!cln::IsKeepAliveDue(iNow, m_iKeepAliveTick)) {
        return;
    }
    YConfig& rxConfig = YConfig::GetGlobal();
    const int32_t iPersonalities = rxConfig.GetI("AI/Personalities", 0);
    m_iKeepAliveTick = iNow;
    SendToLocalData(ZEM::ECmdChannel::LConnect, ZEM::kiLConnectKeepAlive);
    const int32_t iMask = GetClientAppAIMask();
    // Bits outside the mask are removed, and the setting is written only if there were some. With
    // a stored value of 7 and a mask of 3, 7 & ~3 is 4, so 3 is written back; a stored 2 is left
    // alone.
    if ((iPersonalities & ~iMask) != 0) {
        rxConfig.SetI("AI/Personalities", iPersonalities & iMask);
    }
}

void CClientApp::TakeScreenshot()
{
    YConfig& rxConfig = YConfig::GetGlobal();
    YStr sFormat = rxConfig.GetSetS("Vesk/Global/ScreenshotFileFormat", "jpg");
    // The format becomes part of a file name: only the kinds the device
    // writes are taken.
    if (sFormat.CompareNoCase("tga") != 0 && sFormat.CompareNoCase("jpg") != 0) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "ScreenshotFileFormat is neither tga nor jpg: jpg used");
        sFormat = "jpg";
    }
    const YStr sFolder = rxConfig.GetDocumentsProductPath() + "Screenshots";
    MakeDirPath(sFolder.c_str());
    const std::time_t iNow = std::time(nullptr);
    std::tm xLocal{};
    localtime_s(&xLocal, &iNow);
    // The C library counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 gives a
    // name starting Scr_202401.
    const YStr sFile =
        YStr::Create("%s/Scr_%04d%02d%02d_%02d%02d%02d.%s", sFolder.c_str(), xLocal.tm_year + 1900, xLocal.tm_mon + 1,
                     xLocal.tm_mday, xLocal.tm_hour, xLocal.tm_min, xLocal.tm_sec, sFormat.c_str());
    if (!m_pxDevice->CaptureScreen(sFile.c_str())) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "screenshot %s not written", sFile.c_str());
        return;
    }
    // What the picture should show, for checks that cannot read it; the
    // particle counts are those of the last frame drawn.
    const cln::COsdValues xValues = CollectOsdValues();
    const Vesk::SParticleFrame& krParticles = Vesk::ParticleFrame();
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo,
                  "screenshot %s: frame %d, triangles %d, objects listed: %d, particle sources drawn: %d, "
                  "particles drawn: %d",
                  sFile.c_str(), static_cast<int>(xValues.m_iFrame), static_cast<int>(xValues.m_iTriangles),
                  static_cast<int>(m_xObjMgr.NumObjects()), static_cast<int>(krParticles.m_iSourcesDrawn),
                  static_cast<int>(krParticles.m_iParticlesDrawn));
}

int32_t CClientApp::ExitInstance()
{
    Trace("Client App Shutdown initiated");
    const cln::COsdValues xFrames = CollectOsdValues();
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "frames drawn: %d, triangles in the last frame: %d",
                  static_cast<int>(xFrames.m_iFrame), static_cast<int>(xFrames.m_iTriangles));
    ShowCursor(FALSE);
    // Needs the main window and m_pxConMgr, which the video host uses to send and pump while the
    // video blocks this thread, so it has to come before the shutdown steps below.
    PlayVideo("extro.bik", 2000);
    ShowCursor(TRUE);
    cln::StopAppDemoLog();
    cln::StopMakroPlayer();
    PauseSound(true);
    RestoreSystemSettings();
    // A cut-scene still running leaves with its mode.
    cln::CAutoSeqPlayer::Abandon();
    m_xModes.EndMode();
    // Has to precede Shut, as the command travels through m_pxConMgr.
    SendToLocalData(ZEM::ECmdChannel::LLaunch, ZEM::kiLLaunchClientExit);
    m_pxConMgr->Shut();
    ShutSound();
    m_xUIMgr.Shutdown();
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "ExitInstance: UI manager shut down");
    m_pxModuleMgr->Shutdown();
    // Tick calls RenderFrame only while this flag is set, and RenderFrame works on the module
    // manager just shut down.
    m_bModulesStarted = false;
    m_xScratchPool.Destroy();
    Weve::CWindowMgr::ShutStatic();
    m_pxLimiter->Close();
    m_xPacketLog.Close();
    ZEM::CProfilerHook::Get().Unload();
    Trace("Client App Shutdown finished");
    return 0;
}
