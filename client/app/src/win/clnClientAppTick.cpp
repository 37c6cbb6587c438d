// CClientApp's frame tick: keys, the mode switch, the managers, the mode's
// update, the object-change subscriptions, the frame with its passes, the
// screen keys and the packet log. Members of subsystems not built yet
// (movie capture) are skipped; LogAbsentOnce names them.
#include "clnAppLog.h"
#include "clnFrameTickSteps.h"
#include "macro/clnMakroGlobal.h"
#include "macro/win/clnMakroAppWin.h"
#include "clnObjects/clnSkyMgr.h"
#include "clnApp/win/clnClientApp.h"
#include "clnSeq/clnAutoSeqPlayer.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSequence.h"
#include "win/clnClientCheatHostWin.h"
#include "veskCore/veskClock.h"
#include "veskGfx/win/veskEngineModuleSet.h"
#include "veskLogic/veskGameTimeSync.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yConfig.h"
#include "yem/yKeySensor.h"
#include "yem/yLog.h"
#include "yem/yPlatform.h"
#include "zem/zemLog.h"
#include "zem/zemMsgKindStats.h"

namespace {

constexpr int32_t kiTickLostDeviceSleepMs = 10;
constexpr int32_t kiTickSkipKey = 119;  // F8
constexpr int32_t kiTickAltKey = 18;

}  // namespace

void CClientApp::Tick()
{
    m_xKeys.NewFrame();
    cln::MakroStep();
    if (m_bFirstTick) {
        m_bCheatsEnabled = YConfig::GetGlobal().GetSetB("Game/EnableCheats", false);
    }
    TickDebugKeys();
    if (m_xModes.IsGameModeRequested()) {
        Trace("Client start Game");
    }
    if (m_xModes.IsLevelEditorRequested()) {
        Trace("Client start LevelEd");
    }
    RunModeRequests();
    ++m_iTickFrames;
    TickManagers();
    // The screenshot keys are served inside the rendered frame; a request
    // waits for the next frame that renders.
    if (m_bModulesStarted) {
        RenderFrame();
    }
    m_bFirstTick = false;
    m_xPacketLog.Tick(ZEM::CMsgKindStats::CurrentSecond());
}

void CClientApp::TickDebugKeys()
{
    if (m_bCheatsEnabled) {
        CClientCheatHostWin xHost(m_xKeys, *m_pxConMgr, GetMode());
        m_xCheats.Step(xHost);
    }
    if (m_bDIPSkip && m_xKeys.WentDown(kiTickSkipKey)) {
        // The device has no skip flags yet: the flag only drives the clear.
        m_iDrawCallSkips = m_iDrawCallSkips == 0 ? 1u : 0u;
        m_bFullColorClear = m_iDrawCallSkips != 0;
        DebugPrintf("%s\n", cln::FormatDrawCallSkips(m_iDrawCallSkips).c_str());
    }
}

void CClientApp::TickManagers()
{
    // The key table scripts read through the UI manager: one sample a frame.
    KeySensor::Poll();
    cln::RunNoMapRounds(GetMode(), [this] {
        m_pxConMgr->Pump();
        CTimeMgr::Get().Update();
        Weve::CWindowMgr::Get().Tick();
    });
    if (CUTCmdSender* pxSender = m_xRouter.GetUTCmdSender()) {
        pxSender->Tick();
    }
    Weve::CWindowMgr::Get().Tick();
    if (m_bFirstTick) {
        Trace("Client first tick Wefa");
    }
    CClient* pxMode = GetMode();
    if (pxMode != nullptr) {
        pxMode->Update();
    }
    // After the mode and the UI: the changes the frame's messages reported.
    // The object manager's frame step runs in its face's begin-frame hook.
    m_xSubscriptions.Notify();
    m_pxSky->UpdateDayTime(CTimeMgr::Get());
    // The synchroniser's step, the virtual time and the script timers.
    CTimeMgr::Get().Update();
    TickLevelInfoEvents();
    // While the automatic player owns a sequence its request's reveal
    // circle opens the fog of war.
    const cln::SeqStartRequest& krRequest = cln::CAutoSeqPlayer::GetRequest();
    const cln::CFogExtraSight xReveal{krRequest.m_bReveal, krRequest.m_vRevealPos, krRequest.m_fRevealRadius};
    UpdateFogOfWar(cln::kfFogRefreshInterval, cln::CAutoSeqPlayer::GetSequence() != nullptr ? &xReveal : nullptr);
    m_xSpirits.Update();
    m_xObjMgr.AnimateCameras();
    m_xForest.Tick();
    // Before the frame renders: the objects drawn are lit by them.
    m_xObjMgr.UpdateLights();
}

void CClientApp::UpdateFogOfWar(double p_fInterval, const cln::CFogExtraSight* p_pkExtra)
{
    const cln::CFogClocks xClocks{CTimeMgr::Get().GetTime(), Vesk::GetGameTimeSec()};
    cln::UpdateModeFog(m_xFogSight, m_xFogWorld, GetMode(), m_iFogPlayer, xClocks, p_fInterval, p_pkExtra);
}

void CClientApp::TickLevelInfoEvents()
{
    cln::CGameCmdState& rxState = m_xGameCmds.GetState();
    if (rxState.m_iChangedPlayerMask == 0) {
        return;
    }
    if (IEvtInterface* pxEvents = GetEvtInterface()) {
        pxEvents->Evt_OnLevelInfoUpdate(rxState.m_iChangedPlayerMask);
    }
    rxState.m_iChangedPlayerMask = 0;
}

void CClientApp::RenderFrame()
{
    if (!m_pxModuleMgr->CheckDeviceReset()) {
        YSleep(kiTickLostDeviceSleepMs);
        return;
    }
    Vesk::CUpdateContext* pxCtx = m_pxModuleMgr->BeginUpdate();
    // A captured or fixed-step sequence moves the clocks by one frame period.
    CClient* pxMode = GetMode();
    CSequence* pxSequence = pxMode != nullptr ? pxMode->GetSequence() : nullptr;
    const cln::SeqStepClocks xClocks{Vesk::GetGameClock(), Vesk::GetFrameClock(), &Vesk::CGameTimeSync::Get()};
    if (!m_xSeqStepper.Step(pxSequence, m_pxLimiter->GetRate(), xClocks)) {
        m_pxLimiter->WaitFrame();
        m_pxLimiter->BeginFrame();
        Vesk::GetGameClock().Update();
        Vesk::GetFrameClock().Update();
    }
    cln::CGameCmdState& rxState = m_xGameCmds.GetState();
    if (cln::StepProgress(rxState)) {
        if (IEvtInterface* pxEvents = GetEvtInterface()) {
            pxEvents->Evt_OnProcessFraction(rxState.m_fProgressShown, rxState.m_sProgressText);
        }
    }
    // The current sequence steps to the new time and may show through one
    // of its cameras. The progress event runs scripts, which may have ended
    // the sequence stepped above.
    pxMode = GetMode();
    pxSequence = pxMode != nullptr ? pxMode->GetSequence() : nullptr;
    if (pxSequence != nullptr) {
        pxSequence->Refresh();
        // The end of an automatic run deletes its sequence.
        pxSequence = pxMode != nullptr ? pxMode->GetSequence() : nullptr;
    }
    // The level editor's ruler follows the sequence's time.
    cln::SeqEditorFrame(pxMode != nullptr ? pxMode->GetSeqTrackCtrl() : nullptr);
    const Vesk::CCameraParams* pkCamera = pxSequence != nullptr ? pxSequence->GetActiveCamera() : nullptr;
    if (pkCamera != nullptr) {
        m_pxDevice->ApplyCamera(*pkCamera);
    } else {
        ApplyCamera();
    }
    TickSound();
    if (m_bFirstTick) {
        Trace("Client first tick SkyMgr");
    }
    m_pxModuleMgr->BeginFrame(pxCtx);
    ClearFrame();
    RenderPasses(pxCtx);
    cln::MakroDrawMessages();
    DrawOnScreenText();
    // Before the present: the device's discarding swap chain leaves the back
    // buffer undefined after it.
    TickScreenKeys();
    cln::MakroTakeFrameShot(*this);
    m_pxModuleMgr->EndUpdate(pxCtx);
    m_xScratchPool.EndFrame();
}

void CClientApp::ClearFrame()
{
    CClient* pxMode = GetMode();
    const cln::IScapeMgr* pkScape = pxMode != nullptr ? pxMode->GetScapeMgr() : nullptr;
    cln::CGameCmdState& rxState = m_xGameCmds.GetState();
    const bool bFullView = pkScape != nullptr && cln::IsFullView(m_bFullColorClear, pkScape->GetWidth(),
                                                                 pkScape->GetHeight(), rxState.m_bLevelRunning);
    // The device clears colour and depth together; a full view would need
    // depth and stencil only.
    m_pxDevice->ClearTarget(kiFrameClearColour);
    if (cln::StepFirstVisibleFrame(rxState, bFullView, Vesk::GetGameTimeSec())) {
        if (IEvtInterface* pxEvents = GetEvtInterface()) {
            pxEvents->Evt_OnFirstVisibleFrame();
        }
    }
}

void CClientApp::RenderPasses(Vesk::CUpdateContext* p_pxCtx)
{
    CClient* pxMode = GetMode();
    const bool bProcessRuns = m_xGameCmds.GetState().m_iProcessMask != 0;
    for (int32_t iPass = 0; iPass < kiPassCount; ++iPass) {
        Vesk::CRenderContext* pxRCtx = m_pxModuleMgr->BeginRender();
        if (pxRCtx != nullptr && iPass == 0) {
            if (CPropDB::CNode* pxGlobal = Vesk::CModuleMgr::GetGlobalConfigNode()) {
                m_fViewDepth = static_cast<float>(pxGlobal->GetValueR("ViewDepth", 150.0));
            }
            pxRCtx->m_fViewDepth = m_fViewDepth;
            if (pxMode != nullptr) {
                pxMode->PrepareRender();
                m_pxEngineModules->CollectShoreReflections(m_xScratchPool);
            }
            pxRCtx->m_bEnabled = pxMode != nullptr && !bProcessRuns;
        } else if (pxRCtx != nullptr && iPass == 1) {
            pxRCtx->m_bEnabled = pxMode != nullptr && !bProcessRuns;
        }
        m_pxModuleMgr->EndRender(p_pxCtx, pxRCtx);
    }
}

void CClientApp::TickScreenKeys()
{
    if (!m_bScreenshotRequested) {
        return;
    }
    m_bScreenshotRequested = false;
    if (m_xKeys.IsDown(kiTickAltKey)) {
        if (YConfig::GetGlobal().GetSetB("Vesk/Global/EnableMovieCapture", false)) {
            ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "movie capture absent: Alt+Print Screen ignored");
        }
        return;
    }
    TakeScreenshot();
}
