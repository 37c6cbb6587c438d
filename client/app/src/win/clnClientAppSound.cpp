// CClientApp's sound: the sound events and the effects (start-up step 23), the sound device
// (24), the UI click sounds (25), the listener and the client sound
// manager's step each frame, pause and resume with the window, and the end
// of the three sound managers.
#include "clnAppLog.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnTimeMgr.h"
#include "clnSound/clnClientUISound.h"
#include "clnSound/clnSoundEventMgrClient.h"
#include "clnSound/clnSoundMgrCln.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "wefa/wefaUISound.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yWindow.h"
#include "zem/zemLog.h"

// Sets up the application's sound at start-up, feeds it the camera in each rendered frame, pauses
// it and finally destroys it. The managers are singletons reached through Get, so these methods
// share them without holding pointers. InitSound may leave the driver unopened, and the program
// then carries on without it. ExitInstance pauses the sound before ShutSound destroys the
// managers.
void CClientApp::InitSoundEvents()
{
    cln::CSoundEventMgrClient& rxEvents = cln::CSoundEventMgrClient::Get();
    rxEvents.SetObjMgr(&m_xObjMgr);
    rxEvents.Init(m_sDataRoot);
    cln::CSoundMgrCln::Get().SetWorld(&m_xSoundHost);
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "sound events loaded: %d", static_cast<int>(rxEvents.NumEvents()));
}

void CClientApp::InitEffects()
{
    m_pxEffects = std::make_unique<cln::CEffectMgr>(m_xObjMgr, m_xObjServices, m_xEffectSound,
                                                    YConfig::GetGlobal().GetB("Vesk/Sound/LogFX", false));
    m_pxEffects->SetTimeMgr(&CTimeMgr::Get());
}

void CClientApp::InitSound()
{
    cln::CSoundMgrCln& rxSound = cln::CSoundMgrCln::Get();
    if (!rxSound.IsSoundEnabled() || !rxSound.IsSoundFXEnabled()) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "sound is off in the settings");
        return;
    }
    if (!Vesk::C3DSoundMgr::Get().Init(GetMainWnd()->GetHandle(), m_sDataRoot)) {
        // Switching the setting off as well makes later IsSoundEnabled checks agree with the
        // missing driver. The program goes on without sound.
        rxSound.SetSoundEnabled(false);
        ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "the sound driver did not open: sound off");
        return;
    }
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "sound driver opened");
}

void CClientApp::InitUISounds()
{
    Weve::CUISoundMgr::Get().SetSoundSystem(new cln::CClientUISound(), m_sDataRoot + "\\Data\\Base\\Audio\\Sound\\");
}

// The listener is placed from m_xCamera, not from the sequence camera that RenderFrame may have
// given the device. RenderFrame calls this after its camera step.
void CClientApp::TickSound()
{
    Vesk::C3DSoundMgr::SView xView;
    xView.m_vEye = m_xCamera.m_vEye;
    xView.m_vLookAt = m_xCamera.m_vLookAt;
    xView.m_vUp = m_xCamera.m_vUp;
    Vesk::C3DSoundMgr::Get().Tick(xView, cln::GetListenerOffset(m_xCamera.m_vEye, m_xCamera.m_vLookAt));
    cln::CSoundMgrCln::Get().Update();
}

void CClientApp::PauseSound(bool p_bPause)
{
    // Each manager is tested on its own, so the call is also valid when one or both do not exist.
    // Streams are paused and can resume, while the 3D sounds are only muted.
    if (cln::CSoundMgrCln::Exists()) {
        if (p_bPause) {
            cln::CSoundMgrCln::Get().MilesPauseStreams();
        } else {
            cln::CSoundMgrCln::Get().MilesResumeStreams();
        }
    }
    if (Vesk::C3DSoundMgr::Exists()) {
        Vesk::C3DSoundMgr::Get().SetMuted(p_bPause);
    }
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "sound %s", p_bPause ? "paused and muted" : "resumed and unmuted");
}

void CClientApp::ShutSound()
{
    cln::CSoundMgrCln::Destroy();
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "ExitInstance: client sound manager deleted");
    Weve::CUISoundMgr::Destroy();
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "ExitInstance: UI click-sound player deleted");
    Vesk::C3DSoundMgr::Destroy();
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "ExitInstance: 3D sound manager deleted");
    cln::CSoundEventMgrClient::Destroy();
}
