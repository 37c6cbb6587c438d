// The process-wide pointers behind the script class "CClientWrap" and the
// services its natives share.
#include "clnApp/clnClientWrap.h"

#include "clnModeConsoles.h"
#include "macro/clnMakroGlobal.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemLog.h"

namespace cln {

// When both flags are false, only m_bEnabled changes: m_bShowPos and m_bShowNeg keep the last
// choice made while enabled. Apply runs in either case, so switching off takes effect too.
void CPassabilityView::Show(bool p_bShowPos, bool p_bShowNeg)
{
    m_bEnabled = p_bShowPos || p_bShowNeg;
    if (m_bEnabled) {
        m_bShowPos = p_bShowPos;
        m_bShowNeg = p_bShowNeg;
    }
    Apply();
}

void CClientWrap::ScriptLog(int32_t p_iLevel, const YStr& p_krModule, const YStr& p_krText)
{
    // Without a current client the text is resolved as if outside the level editor.
    const bool bEditor = ms_pxCurrent != nullptr && ms_pxCurrent->GetModeKind() == CClient::kiKindLevelEditor;
    YStr sChannel;
    YStr sText;
    ms_xLogChannels.Resolve(bEditor, p_krModule, p_krText, sChannel, sText);
    YLogHook::LogText(sChannel.c_str(), p_iLevel, sText.c_str());
}

void CClientWrap::SwitchShell(bool p_bClient)
{
    // Both a missing client and a console switch that returns false end in the same warning, which
    // names the script call that was tried.
    if (ms_pxCurrent == nullptr || !ms_pxCurrent->GetConsoles().Switch(p_bClient)) {
        ZEM::LogPrint(kpkChannel, kiLogWarn, "%s: no console", p_bClient ? "SwitchClientShell" : "SwitchServerShell");
    }
}

bool CClientWrap::SetResolution(int32_t p_iWidth, int32_t p_iHeight)
{
    YConfig* pxConfig = ms_pxHost != nullptr ? ms_pxHost->GetConfig() : nullptr;
    if (pxConfig == nullptr) {
        ZEM::LogPrint(kpkChannel, kiLogWarn, "SetResolution: no settings");
        return false;
    }
    // Both sides are checked before either is written, so a refused size leaves the stored width
    // and height as they were.
    if (p_iWidth < 1 || p_iWidth > kiMaxResolution || p_iHeight < 1 || p_iHeight > kiMaxResolution) {
        ZEM::LogPrint(kpkChannel, kiLogWarn, "SetResolution: %d x %d refused (1..%d per side)", p_iWidth, p_iHeight,
                      kiMaxResolution);
        return false;
    }
    pxConfig->SetI("ScreenMode/Width", p_iWidth);
    pxConfig->SetI("ScreenMode/Height", p_iHeight);
    return true;
}

bool CClientWrap::SwitchSpectator(int32_t p_iPlayerID)
{
    if (ms_pxCurrent == nullptr || ms_pxCurrent->GetModeKind() == CClient::kiKindLevelEditor) {
        return false;
    }
    const int32_t iLocal = ms_pxCurrent->GetLocalPlayerSlot();
    // A local player in one of the spectator view's slots, 0 to kiSlots - 1, may not switch; a
    // slot outside that range, such as -1, goes on to the view.
    if (iLocal >= 0 && iLocal < CSpectatorView::kiSlots) {
        return false;
    }
    return ms_pxCurrent->GetSpectatorView().Switch(p_iPlayerID);
}

void CClientWrap::StartLocalServer()
{
    // The event interface hears of the process before the host is asked to launch it. Each step
    // has its own null check, so the launch request goes out even when there is no client to
    // notify.
    IEvtInterface* pxEvents = ms_pxCurrent != nullptr ? ms_pxCurrent->GetEvtInterface() : nullptr;
    if (pxEvents != nullptr) {
        pxEvents->Evt_OnProcessBegin(kiLocalServerProcess);
    }
    if (ms_pxHost != nullptr) {
        ms_pxHost->SendLocalLaunch(YStr(kpkLocalServerAddress));
    }
}

bool CClientWrap::MakroRunning()
{
    return MakroIsRunning();
}

}  // namespace cln
