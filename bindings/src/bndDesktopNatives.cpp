// The natives of the desktop's own script methods. The desktop confines
// the file names of screenshots and captures to the documents folder.
#include "bndClient.zslbind.h"
#include "bndGameWindowNatives.h"

#include "wefa/wefaWindowMgr.h"
#include "zem/zemLog.h"

#include <cmath>

using ZEM::CDesktop;

// The desktop brings no members of its own here: each index is handed to the pane's member holder,
// with the desktop standing in as the pane it derives from.
CClassInstance* ZslMemberHolder_CDesktop(CZSLProcess* p_pxProcess, CDesktop* p_pxSelf, int32_t p_iIndex)
{
    return ZslMemberHolder_CPane(p_pxProcess, p_pxSelf, p_iIndex);
}

// clang-format off
void ZslNative_CDesktop_BackgroundStreamEnable(CDesktop* p_pxSelf, bool p_bEnable) { p_pxSelf->BackgroundStreamEnable(p_bEnable); }
bool ZslNative_CDesktop_BackgroundStreamIsEnabled(CDesktop* p_pxSelf) { return p_pxSelf->BackgroundStreamIsEnabled(); }
// A fade time that is no finite time of at least 0 is refused.
void ZslNative_CDesktop_BackgroundStreamSetFadeTime(CDesktop* p_pxSelf, float p_dSeconds)
{
    // Both tests are needed. A NaN compares false with 0, so the second test alone would let it
    // through, and so would plus infinity. 0 passes and means a time of zero; -0.5 is refused. A
    // refusal leaves a line in the log and the desktop's earlier fade time as it was.
    if (!std::isfinite(p_dSeconds) || p_dSeconds < 0.0f) {
        ZEM::LogPrint(CDesktop::kpkLogChannel, kiLogWarn, "BackgroundStreamSetFadeTime: fade time refused");
        return;
    }
    p_pxSelf->BackgroundStreamSetFadeTime(p_dSeconds);
}
void ZslNative_CDesktop_BackgroundStreamSwitch(CDesktop* p_pxSelf, const YStr& p_ksrStream, bool p_bFade) { p_pxSelf->BackgroundStreamSwitch(p_ksrStream, p_bFade); }
void ZslNative_CDesktop_CaptureStart(CDesktop* p_pxSelf, const YStr& p_ksrFilename) { p_pxSelf->CaptureStart(p_ksrFilename); }
void ZslNative_CDesktop_CaptureStop(CDesktop* p_pxSelf) { p_pxSelf->CaptureStop(); }
void ZslNative_CDesktop_ChildWindowsHide(CDesktop* p_pxSelf) { p_pxSelf->ChildWindowsHide(); }
void ZslNative_CDesktop_ChildWindowsUnhide(CDesktop* p_pxSelf) { p_pxSelf->ChildWindowsUnhide(); }
Weve::CWindow* ZslNative_CDesktop_GetIngameScreen(CDesktop* p_pxSelf) { return p_pxSelf->GetIngameScreen(); }
// Scripts get the handle in its script wrapper, not a window pointer, and can pass such a handle
// back to SetStandardActivationChild.
Weve::CScriptHwnd ZslNative_CDesktop_GetLastFocusWnd(CDesktop* p_pxSelf) { return Weve::CScriptHwnd{p_pxSelf->GetLastFocusWnd()}; }
Weve::CWindow* ZslNative_CDesktop_GetStandardActivationChild(CDesktop* p_pxSelf) { return p_pxSelf->GetStandardActivationChild(); }
Weve::CScriptHwnd ZslNative_CDesktop_GetStandardActivationChildHandle(CDesktop* p_pxSelf) { return Weve::CScriptHwnd{p_pxSelf->GetStandardActivationChildHandle()}; }
void ZslNative_CDesktop_SaveScreenShot(CDesktop* p_pxSelf, const YStr& p_ksrFilename) { p_pxSelf->SaveScreenShot(p_ksrFilename); }
void ZslNative_CDesktop_SetIngameScreen(CDesktop* p_pxSelf, Weve::CWindow* p_pxIngameScreen) { p_pxSelf->SetIngameScreen(p_pxIngameScreen); }
// A handle of no window changes nothing.
void ZslNative_CDesktop_SetStandardActivationChild(CDesktop* p_pxSelf, const Weve::CScriptHwnd& p_hWnd)
{
    // The lookup serves only as a test: the window found is dropped and the handle itself is
    // passed on. A handle the window manager does not know ends here without a log line, and the
    // desktop keeps its present activation child.
    if (Weve::CWindowMgr::Get().GetWindow(p_hWnd.m_iHandle) != nullptr) {
        p_pxSelf->SetStandardActivationChild(p_hWnd.m_iHandle);
    }
}
// The pointer form skips the window manager's lookup, so a null window reaches the desktop as it
// is and the desktop decides what that means.
void ZslNative_CDesktop_SetStandardActivationChild_2(CDesktop* p_pxSelf, Weve::CWindow* p_pxWnd) { p_pxSelf->SetStandardActivationChild(p_pxWnd); }
// clang-format on
