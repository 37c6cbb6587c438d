// The natives of the sequence editor's item windows, their property
// controls and the property view, and the desktop's selected item window.
#include "bndClient.zslbind.h"
#include "bndGameWindowNatives.h"

#include "wefa/wefaZslWindow.h"

// clang-format off
CClassInstance* ZslMemberHolder_CItemCtrl(CZSLProcess* p_pxProcess, CItemCtrl* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// The item windows answer no member index themselves. Each passes process, window and index on
// unchanged, so a member added to one of these script classes needs a case here before the CWindow
// holder sees the index.
CClassInstance* ZslMemberHolder_CItemCtrlBmp(CZSLProcess* p_pxProcess, CItemCtrlBmp* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CItemCtrlCut(CZSLProcess* p_pxProcess, CItemCtrlCut* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CItemCtrlBink(CZSLProcess* p_pxProcess, CItemCtrlBink* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CItemCtrlText(CZSLProcess* p_pxProcess, CItemCtrlText* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CItemCtrlDayTime(CZSLProcess* p_pxProcess, CItemCtrlDayTime* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CItemCtrlParticle(CZSLProcess* p_pxProcess, CItemCtrlParticle* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CItemCtrlLight(CZSLProcess* p_pxProcess, CItemCtrlLight* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CItemCtrlSound(CZSLProcess* p_pxProcess, CItemCtrlSound* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CItemCtrlFading(CZSLProcess* p_pxProcess, CItemCtrlFading* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CItemCtrlTimeFactor(CZSLProcess* p_pxProcess, CItemCtrlTimeFactor* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CItemCtrlWideScreen(CZSLProcess* p_pxProcess, CItemCtrlWideScreen* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// The property view is no CItemCtrl in these natives, yet its members take the same way through
// the CWindow holder.
CClassInstance* ZslMemberHolder_CItemPropView(CZSLProcess* p_pxProcess, CItemPropView* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }

// The constructors in this group differ only in the window type they name, and that type has to
// match the return type. The script instance is the one argument, so a new window starts without
// an element or attributes from the script. CItemCtrl has a member holder above but no constructor
// in this group.
CItemCtrlBmp* ZslNative_CItemCtrlBmp_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlBmp>(p_pxSelf); }
CItemCtrlCut* ZslNative_CItemCtrlCut_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlCut>(p_pxSelf); }
CItemCtrlBink* ZslNative_CItemCtrlBink_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlBink>(p_pxSelf); }
CItemCtrlText* ZslNative_CItemCtrlText_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlText>(p_pxSelf); }
CItemCtrlDayTime* ZslNative_CItemCtrlDayTime_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlDayTime>(p_pxSelf); }
CItemCtrlParticle* ZslNative_CItemCtrlParticle_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlParticle>(p_pxSelf); }
CItemCtrlLight* ZslNative_CItemCtrlLight_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlLight>(p_pxSelf); }
CItemCtrlSound* ZslNative_CItemCtrlSound_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlSound>(p_pxSelf); }
CItemCtrlFading* ZslNative_CItemCtrlFading_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlFading>(p_pxSelf); }
CItemCtrlTimeFactor* ZslNative_CItemCtrlTimeFactor_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlTimeFactor>(p_pxSelf); }
CItemCtrlWideScreen* ZslNative_CItemCtrlWideScreen_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemCtrlWideScreen>(p_pxSelf); }
// Made empty like the item windows; ZslNative_CItemPropView_Init gives it the control to show in a
// separate call.
CItemPropView* ZslNative_CItemPropView_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CItemPropView>(p_pxSelf); }
// clang-format on

// Null when the window holds no element.
CPropCtrl* ZslNative_CItemCtrl_GetPropCtrl(CItemCtrl* p_pxSelf)
{
    // The pointer is passed on as the window gives it, with no test here, so the null case reaches
    // the caller and has to be handled there.
    return p_pxSelf->GetPropCtrl();
}

// The light and sound windows answer their attributes themselves (the
// light's type names its bar).
bool ZslNative_CItemCtrlLight_GetAttrib(CItemCtrlLight* p_pxSelf, const YStr& p_ksrName, YStr* po_srValue)
{
    // The test for a null po_srValue comes first, and && stops there, so a call without a place
    // for the value returns false and never asks the window. Otherwise the result is the window's
    // own answer, and the value is written through the reference.
    return po_srValue != nullptr && p_pxSelf->GetAttrib(p_ksrName, *po_srValue);
}

// The window's result is dropped on purpose, as the cast to void shows. A script therefore can't
// tell from this call whether the attribute was taken; it has to read it back with GetAttrib.
void ZslNative_CItemCtrlLight_SetAttrib(CItemCtrlLight* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrValue)
{
    (void)p_pxSelf->SetAttrib(p_ksrName, p_ksrValue);
}

// The sound window has its own pair of natives because p_pxSelf is typed as CItemCtrlSound, so the
// call goes to that class's GetAttrib and not to the light's.
bool ZslNative_CItemCtrlSound_GetAttrib(CItemCtrlSound* p_pxSelf, const YStr& p_ksrName, YStr* po_srValue)
{
    // Same order as for the light: the output pointer is tested before it is dereferenced, and a
    // null one counts as a failed read.
    return po_srValue != nullptr && p_pxSelf->GetAttrib(p_ksrName, *po_srValue);
}

// Returns nothing to the script, just like the light's setter, so the two classes look the same
// from a script.
void ZslNative_CItemCtrlSound_SetAttrib(CItemCtrlSound* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrValue)
{
    (void)p_pxSelf->SetAttrib(p_ksrName, p_ksrValue);
}

// A control whose wrapper outlived it never gets here: the call reports
// VM error 4 and the view keeps what it showed.
void ZslNative_CItemPropView_Init(CItemPropView* p_pxSelf, CPropCtrl* p_pxPropCtrl)
{
    // No null test is made here, so a null control goes straight on to the view's Init.
    p_pxSelf->Init(p_pxPropCtrl);
}

// The desktop keeps the window's handle, so a window that dies while
// selected is simply no longer fed.
void ZslNative_CDesktop_SetSeqEdItemCtrl(ZEM::CDesktop* p_pxSelf, CItemCtrl* p_pxSeqEdItemCtrl)
{
    // The window passes through as a plain pointer, null included; this native keeps nothing of it
    // after the call.
    p_pxSelf->SetSeqEdItemCtrl(p_pxSeqEdItemCtrl);
}
