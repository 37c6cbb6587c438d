// The natives of the script class "CWindow": each calls the window's own
// operation or reads its state.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslScriptPath.h"

#include <algorithm>
#include <cmath>
#include <memory>

using Weve::CWindow;

namespace {

// Points come from the script side as untyped pointers. The pointer must not be null and must lead
// to a YPnt, since nothing is checked here, and the reference lasts only as long as the caller's
// value.
const YPnt& BindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// A command bound to a script procedure: runs it through the window
// manager's script system.
class CScriptCommand : public Weve::CCommandProcedure
{
public:
    explicit CScriptCommand(const CProcRef& p_krProc) { m_xProc = p_krProc; }
    // Copying is closed off so that duplicates are made through Clone, which also works from a
    // pointer to the base class and keeps the real type.
    CScriptCommand(const CScriptCommand&) = delete;
    CScriptCommand& operator=(const CScriptCommand&) = delete;
    // The copy refers to the same procedure but has its own life. That matters because the native
    // for SetCmd builds its command as a temporary, which is gone when the call ends.
    std::unique_ptr<Weve::CCommandProcedure> Clone() const override
    {
        return std::make_unique<CScriptCommand>(m_xProc);
    }
    void Call() const override
    {
        Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
        // With no script system running the command does nothing and reports nothing. The
        // procedure gets an empty argument list.
        if (rxMgr.ScriptSystemRunning()) {
            rxMgr.GetScriptSystem()->CallProc(m_xProc, Weve::SScriptArgs());
        }
    }

private:
    CProcRef m_xProc;
};

}  // namespace

// The callback members live in the window; their holders die with it.
CClassInstance* ZslMemberHolder_CWindow(CZSLProcess* p_pxProcess, CWindow* p_pxSelf, int32_t p_iIndex)
{
    // The index comes from outside and selects from the array below, so anything but 0, 1 or 2
    // ends here.
    if (p_pxSelf == nullptr || p_iIndex < 0 || p_iIndex > 2) {
        return nullptr;
    }
    // The order is the index the script side uses: 0 for deactivate, 1 for indirect deactivate, 2
    // for timer. Moving an entry would hand a script the wrong callback.
    Weve::CCallbackMember* const apxMembers[] = {&p_pxSelf->m_xOnDeactivate, &p_pxSelf->m_xOnDeactivateIndirect,
                                                 &p_pxSelf->m_xOnTimer};
    // The holder gets the address of the procedure inside the window, not a copy, so an assignment
    // through it reaches the window's own callback.
    CClassInstance* pxHolder = ZslNewProcRefHolder(p_pxProcess, &apxMembers[p_iIndex]->GetProc());
    if (pxHolder != nullptr) {
        // Because of that address the holder must know when the window is gone. The life object is
        // marked as dead at the very start of the window's destructor.
        pxHolder->TieDataLife(p_pxSelf->GetScriptLife());
    }
    return pxHolder;
}

CWindow* ZslNative_CWindow_constructor(CClassInstance* p_pxSelf)
{
    return Weve::NewScriptWindow<CWindow>(p_pxSelf);
}
bool ZslNative_CWindow_AcceptDropWindow(CWindow* p_pxSelf, Weve::CDragWindow* p_pxDraggedItem, const void* p_xMousePos)
{
    // The mouse position is dereferenced on the way, so it must be there; the dragged window is
    // passed on as it came.
    return p_pxSelf->AcceptDropWindow(p_pxDraggedItem, BindPnt(p_xMousePos));
}
bool ZslNative_CWindow_AddAccelerator(CWindow* p_pxSelf, const YStr& p_ksrShortCutDefinition)
{
    return p_pxSelf->AddAccelerator(p_ksrShortCutDefinition);
}
// The child methods need the child's handle: a null child is refused.
bool ZslNative_CWindow_AddChild(CWindow* p_pxSelf, CWindow* p_pWnd)
{
    return p_pWnd != nullptr && p_pxSelf->AddChild(p_pWnd);
}
// The ending _2 marks a second parameter list of the same script method. This one passes the child
// by its handle, which is why the null test must stand first in the expression.
bool ZslNative_CWindow_AddChild_2(CWindow* p_pxSelf, CWindow* p_pWnd, const YStr& p_ksrControlName)
{
    return p_pWnd != nullptr && p_pxSelf->AddChild(p_pWnd->GetHandle(), p_ksrControlName);
}
bool ZslNative_CWindow_AddChildWithLayout(CWindow* p_pxSelf, CWindow* p_pWnd, const YStr& p_sConstraint)
{
    // Without a control name an empty one is passed, so both forms end in the same window method.
    return p_pWnd != nullptr && p_pxSelf->AddChildWithLayout(p_pWnd->GetHandle(), p_sConstraint, YStr());
}
bool ZslNative_CWindow_AddChildWithLayout_2(CWindow* p_pxSelf, CWindow* p_pWnd, const YStr& p_sConstraint,
                                            const YStr& p_ksrControlName)
{
    return p_pWnd != nullptr && p_pxSelf->AddChildWithLayout(p_pWnd->GetHandle(), p_sConstraint, p_ksrControlName);
}
void ZslNative_CWindow_AssureMaxSize(CWindow* p_pxSelf, const void* p_kxrSize)
{
    p_pxSelf->AssureMaxSize(BindPnt(p_kxrSize));
}
void ZslNative_CWindow_AssureMinSize(CWindow* p_pxSelf, const void* p_kxrSize)
{
    p_pxSelf->AssureMinSize(BindPnt(p_kxrSize));
}
void ZslNative_CWindow_AutoSize(CWindow* p_pxSelf, bool p_bMayShrink)
{
    p_pxSelf->AutoSize(p_bMayShrink);
}
void ZslNative_CWindow_ConstraintMaxSize(CWindow* p_pxSelf, const void* p_pntMaxSize)
{
    p_pxSelf->ConstraintMaxSize(BindPnt(p_pntMaxSize));
}
void ZslNative_CWindow_ConstraintMinSize(CWindow* p_pxSelf, const void* p_pntMinSize)
{
    p_pxSelf->ConstraintMinSize(BindPnt(p_pntMinSize));
}
// Returns true when the script may go ahead. The question goes to the manager, not to the
// WF_Desktop flag that GetIsDesktop reads. The method name serves only the log line, so that it
// shows which call was turned down.
bool WefaScriptMayDelete(const char* p_pkMethod, const CWindow* p_pkWindow)
{
    if (!Weve::CWindowMgr::Get().IsDesktop(p_pkWindow)) {
        return true;
    }
    YLogHook::Log(CWindow::kpkLogChannel, kiLogWarn, "%s: window %lx is a desktop, not deleted", p_pkMethod,
                  static_cast<unsigned long>(p_pkWindow->GetHandle()));
    return false;
}
// The window must be taken as gone once this has gone through. With a script object attached,
// CWindow::Delete leaves the work to that object's DeleteInstance and does not free the window
// itself.
void ZslNative_CWindow_Delete(CWindow* p_pxSelf)
{
    if (WefaScriptMayDelete("Delete", p_pxSelf)) {
        p_pxSelf->Delete();
    }
}
bool ZslNative_CWindow_DeleteAccelerator(CWindow* p_pxSelf, const YStr& p_ksrShortCutDefinition)
{
    return p_pxSelf->DeleteAccelerator(p_ksrShortCutDefinition);
}
void ZslNative_CWindow_DeleteAllAccelerators(CWindow* p_pxSelf)
{
    p_pxSelf->DeleteAllAccelerators();
}
void ZslNative_CWindow_DeleteAllChildren(CWindow* p_pxSelf)
{
    p_pxSelf->DeleteAllChildren();
}
void ZslNative_CWindow_DeleteChild(CWindow* p_pxSelf, CWindow* p_pWnd)
{
    // A null child is passed over in silence, as there is no result to report it with.
    if (p_pWnd != nullptr) {
        p_pxSelf->DeleteChild(p_pWnd->GetHandle());
    }
}
bool ZslNative_CWindow_DeleteCmd(CWindow* p_pxSelf, const YStr& p_ksrCmd)
{
    return p_pxSelf->DeleteCmd(p_ksrCmd);
}
void ZslNative_CWindow_Destroy(CWindow* p_pxSelf)
{
    // The same desktop test as for Delete, but here the window is only hidden and put down for
    // later deletion.
    if (WefaScriptMayDelete("Destroy", p_pxSelf)) {
        p_pxSelf->Destroy();
    }
}
void ZslNative_CWindow_DragEnd(CWindow* p_pxSelf, bool p_bAccepted, CWindow* p_pxTarget)
{
    p_pxSelf->DragEnd(p_bAccepted, p_pxTarget);
}
void ZslNative_CWindow_DropWindow(CWindow* p_pxSelf, Weve::CDragWindow* p_pxDraggedItem, const void* p_xMousePos)
{
    p_pxSelf->DropWindow(p_pxDraggedItem, BindPnt(p_xMousePos));
}
void ZslNative_CWindow_EnableAccelerator(CWindow* p_pxSelf, const YStr& p_ksrCmdID, bool p_bEnable)
{
    p_pxSelf->EnableAccelerator(p_ksrCmdID, p_bEnable);
}
// Another script name for SetMsgHitTest; both set the same state, just as GetMsgHitTest and
// GetMsgHitTestEnabled read the same flag.
void ZslNative_CWindow_EnableMsgHitTest(CWindow* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->SetMsgHitTest(p_bEnable);
}
bool ZslNative_CWindow_FocusNext(CWindow* p_pxSelf)
{
    // The argument gives the direction: false is forward, true is backward. The script gets true
    // in either case, so the result does not tell whether the focus moved.
    p_pxSelf->FocusNextPrev(false);
    return true;
}
bool ZslNative_CWindow_FocusPrevious(CWindow* p_pxSelf)
{
    p_pxSelf->FocusNextPrev(true);
    return true;
}
YPnt ZslNative_CWindow_GetAbsPos(CWindow* p_pxSelf)
{
    return p_pxSelf->GetAbsPos();
}
YRct ZslNative_CWindow_GetAbsRect(CWindow* p_pxSelf)
{
    return p_pxSelf->GetAbsRect();
}
bool ZslNative_CWindow_GetActive(CWindow* p_pxSelf)
{
    return p_pxSelf->GetActive();
}
bool ZslNative_CWindow_GetAlwaysOnTop(CWindow* p_pxSelf)
{
    return p_pxSelf->GetAlwaysOnTop();
}
YStr ZslNative_CWindow_GetAnAccerleratorFromCmd(CWindow* p_pxSelf, const YStr& p_ksrCmd)
{
    return p_pxSelf->GetAnAccerleratorFromCmd(p_ksrCmd);
}
bool ZslNative_CWindow_GetAttrib(CWindow* p_pxSelf, const YStr& p_ksrName, YStr* po_srValue)
{
    // Without a place for the value the window is not asked at all. When the key is unknown,
    // CWindow::GetAttrib leaves the value as it was, so a script has to look at the result first.
    return po_srValue != nullptr && p_pxSelf->GetAttrib(p_ksrName, *po_srValue);
}
// Derived from the background type in the same way as the "background" attribute, so the two
// agree.
bool ZslNative_CWindow_GetBackground(CWindow* p_pxSelf)
{
    return p_pxSelf->GetBackgroundType() != Weve::BT_None;
}
YColor ZslNative_CWindow_GetBackgroundColor(CWindow* p_pxSelf)
{
    return p_pxSelf->GetBackgroundColor();
}
int32_t ZslNative_CWindow_GetBackgroundType(CWindow* p_pxSelf)
{
    return p_pxSelf->GetBackgroundType();
}
bool ZslNative_CWindow_GetCanReceiveFocus(CWindow* p_pxSelf)
{
    return p_pxSelf->GetCanReceiveFocus();
}
CWindow* ZslNative_CWindow_GetChildWindow(CWindow* p_pxSelf, int32_t p_iIndex)
{
    return p_pxSelf->GetChildWindow(p_iIndex);
}
CWindow* ZslNative_CWindow_GetControl(CWindow* p_pxSelf, const YStr& p_ksrControlName)
{
    return p_pxSelf->GetControl(p_ksrControlName);
}
bool ZslNative_CWindow_GetDisabled(CWindow* p_pxSelf)
{
    // Scripts ask for disabled, the window answers enabled, hence the negation.
    return !p_pxSelf->IsEnabled();
}
bool ZslNative_CWindow_GetFrame(CWindow* p_pxSelf)
{
    return p_pxSelf->HasFlag(Weve::WF_Frame);
}
// The frame widths count only with WF_Frame (GetFrameSize is empty
// without); never below 0.
int32_t ZslNative_CWindow_GetFrameHeight(CWindow* p_pxSelf)
{
    // Despite the name, this is the height left inside the frame and not the thickness of the
    // frame. A height of 100 with 20 above and 4 below gives 76; a height of 10 would give -14 and
    // is returned as 0.
    const YRct xFrame = p_pxSelf->GetFrameSize();
    return std::max(0, p_pxSelf->GetHeight() - xFrame.top - xFrame.bottom);
}
YRct ZslNative_CWindow_GetFrameSize(CWindow* p_pxSelf)
{
    return p_pxSelf->GetFrameSize();
}
int32_t ZslNative_CWindow_GetFrameWidth(CWindow* p_pxSelf)
{
    // The same sum across: a width of 50 with 3 on each side leaves 44.
    const YRct xFrame = p_pxSelf->GetFrameSize();
    return std::max(0, p_pxSelf->GetWidth() - xFrame.left - xFrame.right);
}
int32_t ZslNative_CWindow_GetHeight(CWindow* p_pxSelf)
{
    return p_pxSelf->GetHeight();
}
bool ZslNative_CWindow_GetIsDesktop(CWindow* p_pxSelf)
{
    // Reads the window's own flag, while WefaScriptMayDelete asks the manager.
    return p_pxSelf->HasFlag(Weve::WF_Desktop);
}
bool ZslNative_CWindow_GetIsTopLevelWindow(CWindow* p_pxSelf)
{
    return p_pxSelf->GetIsTopLevelWindow();
}
Weve::CLayoutMgr* ZslNative_CWindow_GetLayoutMgr(CWindow* p_pxSelf)
{
    return p_pxSelf->GetLayoutMgr();
}
YPnt ZslNative_CWindow_GetMaxSize(CWindow* p_pxSelf)
{
    return p_pxSelf->GetMaxSize();
}
YPnt ZslNative_CWindow_GetMinSize(CWindow* p_pxSelf)
{
    return p_pxSelf->GetMinSize();
}
bool ZslNative_CWindow_GetMsgHitTest(CWindow* p_pxSelf)
{
    return p_pxSelf->HasFlag(Weve::WF_MsgHitTest);
}
bool ZslNative_CWindow_GetMsgHitTestEnabled(CWindow* p_pxSelf)
{
    return p_pxSelf->HasFlag(Weve::WF_MsgHitTest);
}
// Gives the handle and not the window. A window is taken from its parent with SetParent(0), so 0
// means that there is none; GetParentWindow is the call that gives the object.
Weve::CScriptHwnd ZslNative_CWindow_GetParent(CWindow* p_pxSelf)
{
    return Weve::CScriptHwnd{p_pxSelf->GetParentHandle()};
}
CWindow* ZslNative_CWindow_GetParentWindow(CWindow* p_pxSelf)
{
    return p_pxSelf->GetParentWindow();
}
YPnt ZslNative_CWindow_GetPos(CWindow* p_pxSelf)
{
    return p_pxSelf->GetPos();
}
YRct ZslNative_CWindow_GetRect(CWindow* p_pxSelf)
{
    return p_pxSelf->GetRect();
}
Weve::CScriptHwnd ZslNative_CWindow_GetSHWND(CWindow* p_pxSelf)
{
    return Weve::CScriptHwnd{p_pxSelf->GetHandle()};
}
YPnt ZslNative_CWindow_GetSize(CWindow* p_pxSelf)
{
    return p_pxSelf->GetSize();
}
bool ZslNative_CWindow_GetTabStop(CWindow* p_pxSelf)
{
    return p_pxSelf->HasFlag(Weve::WF_TabStop);
}
YStr ZslNative_CWindow_GetText(CWindow* p_pxSelf)
{
    return p_pxSelf->GetText();
}
YStr ZslNative_CWindow_GetToolTipText(CWindow* p_pxSelf)
{
    return p_pxSelf->GetToolTipText();
}
YStr ZslNative_CWindow_GetToolTipTitle(CWindow* p_pxSelf)
{
    return p_pxSelf->GetToolTipTitle();
}
bool ZslNative_CWindow_GetTransparent(CWindow* p_pxSelf)
{
    // Asks IsSeeThrough, whereas the "transparency" attribute reads the WF_Transparent flag.
    return p_pxSelf->IsSeeThrough();
}
bool ZslNative_CWindow_GetVisible(CWindow* p_pxSelf)
{
    // Asks IsShown, the test that also decides whether InvalidateWindow has anything to do. The
    // "visible" attribute reads the WF_Visible flag instead.
    return p_pxSelf->IsShown();
}
int32_t ZslNative_CWindow_GetWidth(CWindow* p_pxSelf)
{
    return p_pxSelf->GetWidth();
}
YStr ZslNative_CWindow_GetWindowInfoString(CWindow* p_pxSelf)
{
    return p_pxSelf->GetWindowInfoString();
}
bool ZslNative_CWindow_GetXWindowFocus(CWindow* p_pxSelf)
{
    return p_pxSelf->HasFlag(Weve::WF_XWindowFocus);
}
bool ZslNative_CWindow_HandleMessage(CWindow* p_pxSelf, const CEvtPointer& p_kxrEvt)
{
    return p_pxSelf->HandleMessage(p_kxrEvt);
}
bool ZslNative_CWindow_HasFocus(CWindow* p_pxSelf)
{
    return p_pxSelf->HasFocus();
}
bool ZslNative_CWindow_InitFromResource(CWindow* p_pxSelf, const YStr& p_ksrResFile, const YStr& p_ksrPart)
{
    return p_pxSelf->InitFromResource(p_ksrResFile, p_ksrPart);
}
void ZslNative_CWindow_InvalidateContent(CWindow* p_pxSelf)
{
    p_pxSelf->InvalidateContent();
}
void ZslNative_CWindow_InvalidateWindow(CWindow* p_pxSelf)
{
    p_pxSelf->InvalidateWindow();
}
// The rectangle comes untyped, like the points: it must not be null and must be a YRct.
void ZslNative_CWindow_InvalidateWindow_2(CWindow* p_pxSelf, const void* p_kxrRect)
{
    p_pxSelf->InvalidateWindow(*static_cast<const YRct*>(p_kxrRect));
}
bool ZslNative_CWindow_InvokeCmd(CWindow* p_pxSelf, const YStr& p_ksrCmd)
{
    // The script names only the command; the window itself goes along as the second argument.
    return p_pxSelf->InvokeCmd(p_ksrCmd, p_pxSelf);
}
bool ZslNative_CWindow_IsFrameWindow(CWindow* p_pxSelf)
{
    return p_pxSelf->IsFrameWindow();
}
// A script's file name stays below the roots the scripts may read.
bool ZslNative_CWindow_LoadAcceleratorTable(CWindow* p_pxSelf, const YStr& p_ksrTableName,
                                            const YStr& p_ksrAccTableFile)
{
    YStr sPath;
    // Resolving fills sPath, and only that path is used for loading, not the text the script gave.
    // A refused name returns before the window is touched, so the accelerators it has stay as they
    // are.
    if (!CZslScriptPaths::ResolveFile(p_ksrAccTableFile.c_str(), false, sPath)) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogWarn, "LoadAcceleratorTable: '%s' refused",
                      p_ksrAccTableFile.c_str());
        return false;
    }
    // The arguments change places: scripts give the table name first, the window method takes the
    // file first.
    return p_pxSelf->LoadAcceleratorTable(sPath, p_ksrTableName);
}
bool ZslNative_CWindow_LoadAcceleratorTableFromResFile(CWindow* p_pxSelf, const YStr& p_ksrPart,
                                                       const YStr& p_ksrRessourceFile)
{
    // The test must stand on the left: if it fails, the && keeps the file from being loaded. Here
    // too the script's order is turned round, from part and file to file and part.
    return WefaScriptResFileAllowed("LoadAcceleratorTableFromResFile", p_ksrRessourceFile) &&
           p_pxSelf->LoadAcceleratorTableFromResFile(p_ksrRessourceFile, p_ksrPart);
}
int32_t ZslNative_CWindow_NumChildWindows(CWindow* p_pxSelf)
{
    return p_pxSelf->NumChildWindows();
}
// This native and the other On... ones below call the window's handler directly, within the
// script's call and without a message through the manager. Where the handler has a result, the
// script receives it unchanged.
bool ZslNative_CWindow_OnActivate(CWindow* p_pxSelf)
{
    return p_pxSelf->OnActivate();
}
bool ZslNative_CWindow_OnActivateIndirect(CWindow* p_pxSelf)
{
    return p_pxSelf->OnActivateIndirect();
}
bool ZslNative_CWindow_OnChangeParent(CWindow* p_pxSelf)
{
    return p_pxSelf->OnChangeParent();
}
bool ZslNative_CWindow_OnChangePos(CWindow* p_pxSelf)
{
    return p_pxSelf->OnChangePos();
}
bool ZslNative_CWindow_OnDeactivate(CWindow* p_pxSelf)
{
    return p_pxSelf->OnDeactivate();
}
bool ZslNative_CWindow_OnDeactivateIndirect(CWindow* p_pxSelf)
{
    return p_pxSelf->OnDeactivateIndirect();
}
void ZslNative_CWindow_OnPostPaint(CWindow* p_pxSelf)
{
    p_pxSelf->OnPostPaint();
}
void ZslNative_CWindow_OnPrePaint(CWindow* p_pxSelf)
{
    p_pxSelf->OnPrePaint();
}
bool ZslNative_CWindow_OnResize(CWindow* p_pxSelf)
{
    return p_pxSelf->OnResize();
}
bool ZslNative_CWindow_OnScroll(CWindow* p_pxSelf)
{
    return p_pxSelf->OnScroll();
}
bool ZslNative_CWindow_OnTimer(CWindow* p_pxSelf, int32_t p_iID)
{
    return p_pxSelf->OnTimer(p_iID);
}
void ZslNative_CWindow_OnUpdateContent(CWindow* p_pxSelf)
{
    p_pxSelf->OnUpdateContent();
}
void ZslNative_CWindow_PrintCmdTable(CWindow*) {}
void ZslNative_CWindow_PrintCmdWithAcc(CWindow*, int32_t) {}
void ZslNative_CWindow_RemoveAllChildren(CWindow* p_pxSelf)
{
    p_pxSelf->RemoveAllChildren();
}
void ZslNative_CWindow_RemoveChild(CWindow* p_pxSelf, CWindow* p_pWnd)
{
    // As with DeleteChild, a null child is passed over in silence, since its handle could not be
    // asked for.
    if (p_pWnd != nullptr) {
        p_pxSelf->RemoveChild(p_pWnd->GetHandle());
    }
}
void ZslNative_CWindow_RemoveFromParent(CWindow* p_pxSelf)
{
    p_pxSelf->RemoveFromParent();
}
void ZslNative_CWindow_ResetTimer(CWindow* p_pxSelf, int32_t p_iID, int32_t p_iInterval, bool p_bRepeating)
{
    // Takes an id that SetTimer returned. Interval and repetition are both given anew, so the
    // caller has to repeat the one it wants to keep.
    p_pxSelf->ResetTimer(p_iID, p_iInterval, p_bRepeating);
}
void ZslNative_CWindow_SetAlwaysOnTop(CWindow* p_pxSelf, bool p_bAlwaysOnTop)
{
    p_pxSelf->SetAlwaysOnTop(p_bAlwaysOnTop);
}
void ZslNative_CWindow_SetAttrib(CWindow* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrValue)
{
    // The result of SetAttrib is dropped, so a script is not told that a key is unknown. Numbers
    // out of range are held at the limit and logged there.
    p_pxSelf->SetAttrib(p_ksrName, p_ksrValue);
}
void ZslNative_CWindow_SetBackground(CWindow* p_pxSelf, bool p_bBackground)
{
    p_pxSelf->SetBackground(p_bBackground);
}
void ZslNative_CWindow_SetBackgroundColor(CWindow* p_pxSelf, const void* p_kxrColor)
{
    // The colour must not be null and must be a YColor, as the cast checks neither.
    p_pxSelf->SetBackgroundColor(*static_cast<const YColor*>(p_kxrColor));
}
void ZslNative_CWindow_SetBackgroundType(CWindow* p_pxSelf, int32_t p_iType)
{
    // The number is handed on as it is. With one outside BT_Normal to BT_None, reading the
    // "background_type" attribute later returns false.
    p_pxSelf->SetBackgroundType(p_iType);
}
void ZslNative_CWindow_SetCanReceiveFocus(CWindow* p_pxSelf, bool p_bCanFocus)
{
    p_pxSelf->SetCanReceiveFocus(p_bCanFocus);
}
// An unset procedure binds nothing.
bool ZslNative_CWindow_SetCmd(CWindow* p_pxSelf, const YStr& p_ksrCmd, const CProcRef* p_xProcRef)
{
    // The tests run from left to right: the pointer first, then the reference it leads to, and
    // only then is the command built. The command holds its own copy of the reference, so the
    // script's variable may change afterwards.
    return p_xProcRef != nullptr && !p_xProcRef->IsNull() && p_pxSelf->SetCmd(p_ksrCmd, CScriptCommand(*p_xProcRef));
}
void ZslNative_CWindow_SetCursor(CWindow* p_pxSelf, int32_t p_iCursorType)
{
    p_pxSelf->SetCursor(p_iCursorType);
}
bool ZslNative_CWindow_SetDefaultAccTable(CWindow* p_pxSelf)
{
    // The constructor has set this table once already, so a call from a script sets it anew. The
    // same holds for the command table below.
    return p_pxSelf->SetDefaultAccTable();
}
bool ZslNative_CWindow_SetDefaultCmdTable(CWindow* p_pxSelf)
{
    return p_pxSelf->SetDefaultCmdTable();
}
void ZslNative_CWindow_SetDisabled(CWindow* p_pxSelf, bool p_bDisabled)
{
    p_pxSelf->SetDisabled(p_bDisabled);
}
void ZslNative_CWindow_SetFrame(CWindow* p_pxSelf, bool p_bFrame)
{
    p_pxSelf->SetFrame(p_bFrame);
}
void ZslNative_CWindow_SetFrameSize(CWindow* p_pxSelf, const void* p_kxrFrameSize)
{
    // The rectangle is only a carrier for four thicknesses, not an area: (2, 20, 2, 4) means 2 at
    // the left and right, 20 above and 4 below.
    const YRct& krFrame = *static_cast<const YRct*>(p_kxrFrameSize);
    p_pxSelf->SetFrameSize(krFrame.left, krFrame.top, krFrame.right, krFrame.bottom);
}
void ZslNative_CWindow_SetHeight(CWindow* p_pxSelf, int32_t p_iHeight)
{
    p_pxSelf->SetHeight(p_iHeight);
}
void ZslNative_CWindow_SetIndirectActivationMessages(CWindow* p_pxSelf, bool b)
{
    p_pxSelf->SetIndirectActivationMessages(b);
}
// Re-styles one box of the window's box layout and lays the window out again.
bool ZslNative_CWindow_SetLayotBoxProps(CWindow* p_pxSelf, const YStr& p_ksrPath, int32_t p_iType, float p_fScale)
{
    // The cast gives null both for a window without a layout and for a layout of another kind.
    // Either case then ends like an unknown path, with false and nothing changed.
    auto* pxLayout = dynamic_cast<Weve::CBoxLayout*>(p_pxSelf->GetLayoutMgr());
    Weve::CLayoutBox* pxBox = pxLayout != nullptr ? pxLayout->FindBox(p_ksrPath) : nullptr;
    if (pxBox == nullptr) {
        return false;
    }
    // Rejects NaN and the infinities, which would spread through any size computed from the scale.
    // The test stands before both assignments, so a refused call leaves the style alone as well.
    if (!std::isfinite(p_fScale)) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogWarn, "SetLayotBoxProps: scale of box '%s' is not finite",
                      p_ksrPath.c_str());
        return false;
    }
    pxBox->m_iStyle = p_iType;
    pxBox->m_fScale = p_fScale;
    // Called once, after both values are in place, so the layout is not worked out with a new
    // style and an old scale.
    p_pxSelf->Relayout();
    if (p_pxSelf->IsShown()) {
        p_pxSelf->InvalidateWindow();
    }
    return true;
}
void ZslNative_CWindow_SetMaxSize(CWindow* p_pxSelf, const void* p_pntMaxSize)
{
    p_pxSelf->SetMaxSize(BindPnt(p_pntMaxSize));
}
void ZslNative_CWindow_SetMinSize(CWindow* p_pxSelf, const void* p_pntMinSize)
{
    p_pxSelf->SetMinSize(BindPnt(p_pntMinSize));
}
void ZslNative_CWindow_SetMsgHitTest(CWindow* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetMsgHitTest(p_bValue);
}
void ZslNative_CWindow_SetPos(CWindow* p_pxSelf, const void* p_kxrPos)
{
    // The point form; SetPos_2 below takes the two coordinates as separate numbers.
    p_pxSelf->SetPos(BindPnt(p_kxrPos));
}
void ZslNative_CWindow_SetPos_2(CWindow* p_pxSelf, int32_t p_iX, int32_t p_iY)
{
    p_pxSelf->SetPos(p_iX, p_iY);
}
void ZslNative_CWindow_SetSize(CWindow* p_pxSelf, int32_t p_iWidth, int32_t p_iHeight)
{
    p_pxSelf->SetSize(p_iWidth, p_iHeight);
}
void ZslNative_CWindow_SetStandardCursor(CWindow* p_pxSelf)
{
    p_pxSelf->SetStandardCursor();
}
void ZslNative_CWindow_SetTabStop(CWindow* p_pxSelf, bool p_bTabStop)
{
    p_pxSelf->SetTabStop(p_bTabStop);
}
void ZslNative_CWindow_SetText(CWindow* p_pxSelf, const YStr& p_ksrText)
{
    p_pxSelf->SetText(p_ksrText);
}
int32_t ZslNative_CWindow_SetTimer(CWindow* p_pxSelf, int32_t p_iInterval, bool p_bRepeating)
{
    // The returned number identifies the timer and is what ResetTimer and UnsetTimer expect. The
    // interval is in milliseconds.
    return p_pxSelf->SetTimer(p_iInterval, p_bRepeating);
}
void ZslNative_CWindow_SetToolTipText(CWindow* p_pxSelf, const YStr& p_ksrText)
{
    p_pxSelf->SetToolTipText(p_ksrText);
}
void ZslNative_CWindow_SetToolTipText_2(CWindow* p_pxSelf, const YStr& p_ksrTitle, const YStr& p_ksrText)
{
    // Scripts give the title first, the window method takes the text first, so the two change
    // places in the call. When neither differs from what the window holds, the setter is not
    // called.
    if (p_pxSelf->GetToolTipTitle() != p_ksrTitle || p_pxSelf->GetToolTipText() != p_ksrText) {
        p_pxSelf->SetToolTipText(p_ksrText, p_ksrTitle);
    }
}
void ZslNative_CWindow_SetTransparent(CWindow* p_pxSelf, bool p_bTransparent)
{
    p_pxSelf->SetTransparent(p_bTransparent);
}
void ZslNative_CWindow_SetVisible(CWindow* p_pxSelf, bool p_bVisible)
{
    p_pxSelf->SetVisible(p_bVisible);
}
void ZslNative_CWindow_SetWidth(CWindow* p_pxSelf, int32_t p_iWidth)
{
    p_pxSelf->SetWidth(p_iWidth);
}
void ZslNative_CWindow_SetXWindowFocus(CWindow* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetXWindowFocus(p_bValue);
}
void ZslNative_CWindow_UnsetTimer(CWindow* p_pxSelf, int32_t p_iID)
{
    // The id alone decides which timer ends, so it must be one that SetTimer returned.
    p_pxSelf->UnsetTimer(p_iID);
}
