// The natives of the script class "CWindowMgr": each calls the window
// manager's own operation. The dump file goes through the scripts' write
// roots; the manager is not shut down from inside its own dispatch or tick.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslScriptPath.h"

using Weve::CWindow;
using Weve::CWindowMgr;

namespace {
// The pointer must be non-null and point to a YPnt, since the cast checks neither.
const YPnt& WindowMgrBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// Turns a missing window into handle 0, so the manager's own handle check deals with null from a
// script.
Weve::CWindowHandle WindowMgrBindHandle(const CWindow* p_pkWindow)
{
    return p_pkWindow != nullptr ? p_pkWindow->GetHandle() : 0;
}

// Both script forms of Dump come through here, so the fixed file name passes the same path check
// as one chosen by the script. A refusal is logged, but a failed write is not reported to the
// script.
void WindowMgrBindDump(const CWindowMgr& p_krMgr, const YStr& p_krName)
{
    YStr sPath;
    if (!CZslScriptPaths::ResolveFile(p_krName.c_str(), true, sPath)) {
        YLogHook::Log(CWindowMgr::kpkLogChannel, kiLogWarn, "Dump: '%s' refused", p_krName.c_str());
        return;
    }
    p_krMgr.Dump(sPath);
}
}  // namespace

// Index 0, the tooltip procedure, is the only member there is. The holder is given the address of
// the manager's own field, so the manager has to outlive its use; other indices give null.
CClassInstance* ZslMemberHolder_CWindowMgr(CZSLProcess* p_pxProcess, CWindowMgr* p_pxSelf, int32_t p_iIndex)
{
    return p_pxSelf != nullptr && p_iIndex == 0 ? ZslNewProcRefHolder(p_pxProcess, &p_pxSelf->ToolTipProc()) : nullptr;
}

// clang-format off
void ZslNative_CWindowMgr_AddAutoscalePatternAbs(CWindowMgr* p_pxSelf, const YStr& p_ksrFilenamePattern, int32_t p_iNewWidth, int32_t p_iNewHeight)
{
    p_pxSelf->AddAutoscalePatternAbs(p_ksrFilenamePattern, p_iNewWidth, p_iNewHeight);
}
void ZslNative_CWindowMgr_AddAutoscalePatternRel(CWindowMgr* p_pxSelf, const YStr& p_ksrFilenamePattern, int32_t p_iNewWidth, int32_t p_iNewHeight)
{
    p_pxSelf->AddAutoscalePatternRel(p_ksrFilenamePattern, p_iNewWidth, p_iNewHeight);
}
// The script overloads take either a handle or a window, and both end in the manager's handle
// version. Which of them carries the suffix _2 differs from one operation to the next, so check
// the parameter type before changing one.
void ZslNative_CWindowMgr_AddTopLevelWindow(CWindowMgr* p_pxSelf, const Weve::CScriptHwnd& p_hWnd) { p_pxSelf->AddTopLevelWindow(p_hWnd.m_iHandle); }
void ZslNative_CWindowMgr_AddTopLevelWindow_2(CWindowMgr* p_pxSelf, CWindow* p_pWnd) { p_pxSelf->AddTopLevelWindow(WindowMgrBindHandle(p_pWnd)); }
// The window form comes first here, the reverse of AddTopLevelWindow.
void ZslNative_CWindowMgr_BringWindowToTop(CWindowMgr* p_pxSelf, CWindow* p_pxWnd, bool p_bActivate) { p_pxSelf->BringWindowToTop(WindowMgrBindHandle(p_pxWnd), p_bActivate); }
void ZslNative_CWindowMgr_BringWindowToTop_2(CWindowMgr* p_pxSelf, const Weve::CScriptHwnd& p_hWnd, bool p_bActivate) { p_pxSelf->BringWindowToTop(p_hWnd.m_iHandle, p_bActivate); }
// WefaScriptMayDelete decides before anything is queued. An accepted window lives on until the
// manager's next deletion pass, so the calling script can finish first.
void ZslNative_CWindowMgr_DeleteWindowDelayed(CWindowMgr* p_pxSelf, CWindow* p_pxWindow)
{
    if (WefaScriptMayDelete("DeleteWindowDelayed", p_pxWindow)) {
        p_pxSelf->DeleteWindowDelayed(p_pxWindow);
    }
}
void ZslNative_CWindowMgr_Dump(CWindowMgr* p_pxSelf) { WindowMgrBindDump(*p_pxSelf, "wefadump.txt"); }
void ZslNative_CWindowMgr_Dump_2(CWindowMgr* p_pxSelf, const YStr& p_sFilename) { WindowMgrBindDump(*p_pxSelf, p_sFilename); }
void ZslNative_CWindowMgr_EnableFocusShortcuts(CWindowMgr* p_pxSelf, bool p_bEnable) { p_pxSelf->EnableFocusShortcuts(p_bEnable); }
bool ZslNative_CWindowMgr_FocusShortcutsEnabled(CWindowMgr* p_pxSelf) { return p_pxSelf->FocusShortcutsEnabled(); }
// Creates the manager if none exists, so a script that calls this after ShutStatic gets a new one.
CWindowMgr* ZslNative_CWindowMgr_Get() { return &CWindowMgr::Get(); }
// Gives an empty pointer when no message is being dispatched.
CEvtPointer ZslNative_CWindowMgr_GetCurrentMessage(CWindowMgr* p_pxSelf) { return p_pxSelf->GetCurrentMessage(); }
CWindow* ZslNative_CWindowMgr_GetDesktop(CWindowMgr* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->GetDesktop(p_iIndex); }
// Scripts get a handle and not a pointer, so they can keep it and have it checked again by
// GetWindow. With no focus window the handle is 0.
Weve::CScriptHwnd ZslNative_CWindowMgr_GetFocusWindow(CWindowMgr* p_pxSelf) { return Weve::CScriptHwnd{WindowMgrBindHandle(p_pxSelf->GetFocusWindow())}; }
CWindow* ZslNative_CWindowMgr_GetHoveredDesktop(CWindowMgr* p_pxSelf) { return p_pxSelf->GetHoveredDesktop(); }
// Hit-tests the mouse position anew and does not use the stored hover handle, so the answer
// follows windows that moved or appeared since the last mouse message.
CWindow* ZslNative_CWindowMgr_GetHoveredWindow(CWindowMgr* p_pxSelf) { return p_pxSelf->GetWindowFromPoint(p_pxSelf->GetMousePos()); }
YPnt ZslNative_CWindowMgr_GetLastMouseButtonDownPos(CWindowMgr* p_pxSelf) { return p_pxSelf->GetLastMouseButtonDownPos(); }
CWindow* ZslNative_CWindowMgr_GetModalWindow(CWindowMgr* p_pxSelf) { return p_pxSelf->GetModalWindow(); }
YPnt ZslNative_CWindowMgr_GetMousePos(CWindowMgr* p_pxSelf) { return p_pxSelf->GetMousePos(); }
YStr ZslNative_CWindowMgr_GetUIDataPath(CWindowMgr* p_pxSelf) { return p_pxSelf->GetUIDataPath(); }
// The way back from a stored handle to a window; the result is null once that window is gone, so
// scripts have to test it.
CWindow* ZslNative_CWindowMgr_GetWindow(CWindowMgr* p_pxSelf, const Weve::CScriptHwnd& p_hWnd) { return p_pxSelf->GetWindow(p_hWnd.m_iHandle); }
void ZslNative_CWindowMgr_ReleaseCapture(CWindowMgr* p_pxSelf, CWindow* p_pxWnd) { p_pxSelf->ReleaseCapture(p_pxWnd); }
void ZslNative_CWindowMgr_ReleaseModal(CWindowMgr* p_pxSelf, CWindow* p_pxWnd) { p_pxSelf->ReleaseModal(p_pxWnd); }
// A null window becomes handle 0, for which the manager does nothing.
void ZslNative_CWindowMgr_RemoveTopLevelWindow(CWindowMgr* p_pxSelf, CWindow* p_pWnd) { p_pxSelf->RemoveTopLevelWindow(WindowMgrBindHandle(p_pWnd)); }
void ZslNative_CWindowMgr_RemoveTopLevelWindow_2(CWindowMgr* p_pxSelf, const Weve::CScriptHwnd& p_hWnd) { p_pxSelf->RemoveTopLevelWindow(p_hWnd.m_iHandle); }
void ZslNative_CWindowMgr_ResetTimer(CWindowMgr* p_pxSelf, int32_t p_iID, int32_t p_iInterval, bool p_bRepeating) { p_pxSelf->ResetTimer(p_iID, p_iInterval, p_bRepeating); }
void ZslNative_CWindowMgr_SetCapture(CWindowMgr* p_pxSelf, CWindow* p_pxWnd) { p_pxSelf->SetCapture(p_pxWnd); }
void ZslNative_CWindowMgr_SetCaptureAutoRelease(CWindowMgr* p_pxSelf, CWindow* p_pxWnd) { p_pxSelf->SetCaptureAutoRelease(p_pxWnd); }
void ZslNative_CWindowMgr_SetModal(CWindowMgr* p_pxSelf, CWindow* p_pxWnd) { p_pxSelf->SetModal(p_pxWnd); }
// The position arrives untyped and is read as a YPnt. This form leaves the manager's stored
// position to be updated by a later mouse move, while the NoMMove form stores it at once.
void ZslNative_CWindowMgr_SetMousePos(CWindowMgr* p_pxSelf, const void* p_xMousePos) { p_pxSelf->SetMousePos(WindowMgrBindPnt(p_xMousePos).x, WindowMgrBindPnt(p_xMousePos).y); }
void ZslNative_CWindowMgr_SetMousePosNoMMove(CWindowMgr* p_pxSelf, const void* p_xMousePos) { p_pxSelf->SetMousePosNoMMove(WindowMgrBindPnt(p_xMousePos).x, WindowMgrBindPnt(p_xMousePos).y); }
void ZslNative_CWindowMgr_SetShowTooltip(CWindowMgr* p_pxSelf, bool p_bShow) { p_pxSelf->SetShowTooltip(p_bShow); }
// A timer of no window would fire into nothing.
int32_t ZslNative_CWindowMgr_SetTimer(CWindowMgr* p_pxSelf, CWindow* p_pxWnd, int32_t p_iInterval, bool p_bRepeating)
{
    // Returns -1 in place of a timer id when there is no window.
    return p_pxWnd != nullptr ? p_pxSelf->SetTimer(p_pxWnd->GetHandle(), p_iInterval, p_bRepeating) : -1;
}
void ZslNative_CWindowMgr_SetToolTipDelay(CWindowMgr* p_pxSelf, int32_t p_iDelay) { p_pxSelf->SetToolTipDelay(p_iDelay); }
void ZslNative_CWindowMgr_UnsetTimer(CWindowMgr* p_pxSelf, int32_t p_iID) { p_pxSelf->UnsetTimer(p_iID); }
// clang-format on

// From inside the manager's dispatch or tick the call would delete the
// object running it.
void ZslNative_CWindowMgr_ShutStatic()
{
    // Exists is asked first because Get would otherwise create a manager just to find out that it
    // is not busy. With no manager the call goes on to ShutStatic, where deleting null does
    // nothing.
    if (CWindowMgr::Exists() && CWindowMgr::Get().IsBusy()) {
        YLogHook::Log(CWindowMgr::kpkLogChannel, kiLogError, "CWindowMgr.ShutStatic refused inside the dispatch");
        return;
    }
    CWindowMgr::ShutStatic();
}

void ZslNative_CLocalizer_ShutStatic()
{
    // The condition is the window manager's state, not one of the localizer's own. Without a
    // window manager nothing holds the shutdown back.
    if (CWindowMgr::Exists() && CWindowMgr::Get().IsBusy()) {
        YLogHook::Log(Weve::CLocalizer::kpkLogChannel, kiLogError,
                      "CLocalizer.ShutStatic refused inside the window manager's dispatch");
        return;
    }
    Weve::CLocalizer::ShutStatic();
}
