// The natives of the tab control's, the menu bar's and the context menu's
// script classes. The shorter AddTab forms fill in an owned page and an
// empty tooltip; the label-only form makes a plain window as its page.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

using Weve::CContextMenu;
using Weve::CMenu;
using Weve::CTabCtrl;

// Index 3 is m_xOnChangeTab; lower ones are CWindow's.
CClassInstance* ZslMemberHolder_CTabCtrl(CZSLProcess* p_pxProcess, CTabCtrl* p_pxSelf, int32_t p_iIndex)
{
    // A null control is passed on as well, so the member access below is reached only with a valid
    // pointer.
    if (p_pxSelf == nullptr || p_iIndex != 3) {
        return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    // The holder refers to the proc inside the control's own slot, not to a separate object.
    CClassInstance* pxHolder = ZslNewProcRefHolder(p_pxProcess, &p_pxSelf->m_xOnChangeTab.GetProc());
    if (pxHolder != nullptr) {
        // That proc is a member of the control, so the holder is tied to the control's script life
        // and does not count on the data for longer.
        pxHolder->TieDataLife(p_pxSelf->GetScriptLife());
    }
    return pxHolder;
}

// clang-format off
CTabCtrl* ZslNative_CTabCtrl_constructor(CClassInstance* p_pxSelf, bool p_bMultiRow) { return Weve::NewScriptWindow<CTabCtrl>(p_pxSelf, p_bMultiRow); }
// Leaves the multi-row choice to the default of the class.
CTabCtrl* ZslNative_CTabCtrl_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CTabCtrl>(p_pxSelf); }
// The full form: the script decides on ownership and tooltip. A null window makes a tab without a
// page, whatever the flag says. The strings are passed as temporaries that last until AddTab
// returns, and so through a handler it fires.
int32_t ZslNative_CTabCtrl_AddTab(CTabCtrl* p_pxSelf, const YStr& p_ksrLabel, Weve::CWindow* p_pxWindow, bool p_bOwnWindow, const YStr& p_ksrToolTip) { return p_pxSelf->AddTab(YStr(p_ksrLabel), p_pxWindow, p_bOwnWindow, YStr(p_ksrToolTip)); }
// As above, but the fourth argument is the ownership flag; the form with a string in that place
// takes it as the tooltip.
int32_t ZslNative_CTabCtrl_AddTab_2(CTabCtrl* p_pxSelf, const YStr& p_ksrLabel, Weve::CWindow* p_pxWindow, bool p_bOwnWindow) { return p_pxSelf->AddTab(YStr(p_ksrLabel), p_pxWindow, p_bOwnWindow, YStr()); }
// The script never sees the new page here, but can fetch it through GetTabWindow with the returned
// index.
int32_t ZslNative_CTabCtrl_AddTab_3(CTabCtrl* p_pxSelf, const YStr& p_ksrLabel) { return p_pxSelf->AddTab(YStr(p_ksrLabel)); }
// Ownership is assumed, so removing the tab destroys the window. A script that wants to keep its
// window needs a form with the flag.
int32_t ZslNative_CTabCtrl_AddTab_4(CTabCtrl* p_pxSelf, const YStr& p_ksrLabel, Weve::CWindow* p_pxWindow) { return p_pxSelf->AddTab(YStr(p_ksrLabel), p_pxWindow, true, YStr()); }
int32_t ZslNative_CTabCtrl_AddTab_5(CTabCtrl* p_pxSelf, const YStr& p_ksrLabel, Weve::CWindow* p_pxWindow, const YStr& p_ksrToolTip) { return p_pxSelf->AddTab(YStr(p_ksrLabel), p_pxWindow, true, YStr(p_ksrToolTip)); }
// The result is -1 while no tab is selected, for example after the current one was removed.
int32_t ZslNative_CTabCtrl_GetCurrentTab(CTabCtrl* p_pxSelf) { return p_pxSelf->GetCurrentTab(); }
int32_t ZslNative_CTabCtrl_GetNumTabs(CTabCtrl* p_pxSelf) { return p_pxSelf->NumTabs(); }
// An index out of range reads as not disabled.
bool ZslNative_CTabCtrl_GetTabDisabled(CTabCtrl* p_pxSelf, int32_t p_iTab) { return p_pxSelf->GetTabDisabled(p_iTab); }
Weve::CWindow* ZslNative_CTabCtrl_GetTabWindow(CTabCtrl* p_pxSelf, int32_t p_iTab) { return p_pxSelf->GetTabPage(p_iTab); }
// Runs the control's own reaction directly, without going through the script slot. FireOnChangeTab
// reaches that same method only when the script has no handler.
bool ZslNative_CTabCtrl_OnChangeTab(CTabCtrl* p_pxSelf, int32_t p_iCurTub) { return p_pxSelf->OnChangeTab(p_iCurTub); }
void ZslNative_CTabCtrl_RemoveAllTabs(CTabCtrl* p_pxSelf) { p_pxSelf->RemoveAllTabs(); }
// The result is dropped, so a script gets no sign that the index was out of range.
void ZslNative_CTabCtrl_RemoveTab(CTabCtrl* p_pxSelf, int32_t p_iTabIdx) { p_pxSelf->RemoveTab(p_iTabIdx); }
// False means no change: there are no tabs, or the target is disabled or already current. An index
// out of range is clamped, not refused.
bool ZslNative_CTabCtrl_SelectTab(CTabCtrl* p_pxSelf, int32_t p_iTab) { return p_pxSelf->SelectTab(p_iTab); }
void ZslNative_CTabCtrl_SetTabDisabled(CTabCtrl* p_pxSelf, int32_t p_iTab, bool p_bDisabled) { p_pxSelf->SetTabDisabled(p_iTab, p_bDisabled); }

// The menu adds no member holders of its own; every index is resolved by CWindow.
CClassInstance* ZslMemberHolder_CMenu(CZSLProcess* p_pxProcess, CMenu* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CMenu* ZslNative_CMenu_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CMenu>(p_pxSelf); }
int32_t ZslNative_CMenu_AddDropButton(CMenu* p_pxSelf, Weve::CDropButton* p_xDBut) { return p_pxSelf->AddDropButton(p_xDBut); }
int32_t ZslNative_CMenu_DeleteDropButton(CMenu* p_pxSelf, Weve::CDropButton* p_xDBut) { return p_pxSelf->DeleteDropButton(p_xDBut); }

CClassInstance* ZslMemberHolder_CContextMenu(CZSLProcess* p_pxProcess, CContextMenu* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// Only the handle number of the parent is passed on, not a window pointer.
CContextMenu* ZslNative_CContextMenu_constructor(CClassInstance* p_pxSelf, const Weve::CScriptHwnd& p_xParent) { return Weve::NewScriptWindow<CContextMenu>(p_pxSelf, p_xParent.m_iHandle); }
void ZslNative_CContextMenu_AddItem(CContextMenu* p_pxSelf, const YStr& p_ksrItemName, int32_t p_iID) { p_pxSelf->AddItem(YStr(p_ksrItemName), p_iID); }
// Counts child windows, so a child that is not an item would be counted too.
int32_t ZslNative_CContextMenu_NumItems(CContextMenu* p_pxSelf) { return p_pxSelf->NumChildWindows(); }
void ZslNative_CContextMenu_Show(CContextMenu* p_pxSelf) { p_pxSelf->Show(); }
// clang-format on
