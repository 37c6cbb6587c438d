// The natives of the game mode's four HUD windows: the timer, the
// count-down, the news ticker and its history.
#include "bndGameMode.zslbind.h"
#include "bndGameWindowNatives.h"

#include "wefa/wefaZslWindow.h"

using cln::CCountDownWindow;
using cln::CNewsTickerHistory;
using cln::CNewsTickerWindow;
using cln::CTimerWindow;

// Member 3: the procedure a link click calls.
CClassInstance* ZslMemberHolder_CNewsTickerWindow(CZSLProcess* p_pxProcess, CNewsTickerWindow* p_pxSelf,
                                                  int32_t p_iIndex)
{
    // Three outcomes share this test. A null window gives a null holder, a live window with any
    // index but 3 (say 0) goes to the CVemlView holder, and index 3 falls through to the line
    // below.
    if (p_pxSelf == nullptr || p_iIndex != 3) {
        return p_pxSelf != nullptr ? ZslMemberHolder_CVemlView(p_pxProcess, p_pxSelf, p_iIndex) : nullptr;
    }
    // Only index 3 on a live window gets here, so the field can be read through p_pxSelf without
    // another test.
    return bnd::NewWindowProcHolder(p_pxProcess, p_pxSelf, p_pxSelf->m_xOnActivateNewtickerLink);
}

// clang-format off
CClassInstance* ZslMemberHolder_CTimerWindow(CZSLProcess* p_pxProcess, CTimerWindow* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// The count-down adds no index of its own here. A null window is passed on too, so the CWindow
// holder decides what comes back for it.
CClassInstance* ZslMemberHolder_CCountDownWindow(CZSLProcess* p_pxProcess, CCountDownWindow* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// Unlike the two windows above, the history hands its index to the CUIFloatBox holder, so the
// numbering is the one that holder uses.
CClassInstance* ZslMemberHolder_CNewsTickerHistory(CZSLProcess* p_pxProcess, CNewsTickerHistory* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CUIFloatBox(p_pxProcess, p_pxSelf, p_iIndex); }

// The script instance goes in first, then the timer object as a handle rather than a pointer.
CTimerWindow* ZslNative_CTimerWindow_constructor(CClassInstance* p_pxSelf, const CClntHndl& p_khrTimerObj) { return Weve::NewScriptWindow<CTimerWindow>(p_pxSelf, p_khrTimerObj); }
// Calls through p_pxSelf without a test, as do the other one-line getters and setters below, so
// the caller must pass a live window.
CClntHndl ZslNative_CTimerWindow_GetTimerObj(CTimerWindow* p_pxSelf) { return p_pxSelf->GetTimerObj(); }

CCountDownWindow* ZslNative_CCountDownWindow_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CCountDownWindow>(p_pxSelf); }

// The ticker needs its news data when it is made. The history below is made without any and takes
// its data entry by entry through AddEntry.
CNewsTickerWindow* ZslNative_CNewsTickerWindow_constructor(CClassInstance* p_pxSelf, const ZEM::CNewsTickerData& p_kxrNTData) { return Weve::NewScriptWindow<CNewsTickerWindow>(p_pxSelf, p_kxrNTData); }
bool ZslNative_CNewsTickerWindow_IsInitialized(CNewsTickerWindow* p_pxSelf) { return p_pxSelf->IsInitialized(); }

CNewsTickerHistory* ZslNative_CNewsTickerHistory_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CNewsTickerHistory>(p_pxSelf); }
void ZslNative_CNewsTickerHistory_AddEntry(CNewsTickerHistory* p_pxSelf, const ZEM::CNewsTickerData& p_kxrNTData) { p_pxSelf->AddEntry(p_kxrNTData); }
void ZslNative_CNewsTickerHistory_ClearHistory(CNewsTickerHistory* p_pxSelf) { p_pxSelf->ClearHistory(); }
bool ZslNative_CNewsTickerHistory_GetAutoScroll(CNewsTickerHistory* p_pxSelf) { return p_pxSelf->GetAutoScroll(); }
int32_t ZslNative_CNewsTickerHistory_NumEntries(CNewsTickerHistory* p_pxSelf) { return p_pxSelf->NumEntries(); }
void ZslNative_CNewsTickerHistory_SetAutoScroll(CNewsTickerHistory* p_pxSelf, bool p_bAutoScroll) { p_pxSelf->SetAutoScroll(p_bAutoScroll); }
// clang-format on
