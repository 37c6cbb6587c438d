// The natives of the script classes of panes, static controls, lines and
// the simple windows: constructors build the control owned by its script
// object, the methods call the control's own operations.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

namespace {
// The cast is unchecked, so the binding has to pass the address of a live YPnt; a wrong type or
// null goes unnoticed here. The result refers to the caller's storage and is valid only as long as
// that is.
const YPnt& ControlBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// The same unchecked view for colours: p_pkValue must point to a YColor that outlives the use of
// the reference.
const YColor& ControlBindColor(const void* p_pkValue)
{
    return *static_cast<const YColor*>(p_pkValue);
}

// Lets a script pass no window at all: null becomes handle 0 instead of a call through a null
// pointer.
Weve::CWindowHandle ControlBindHandle(const Weve::CWindow* p_pkWindow)
{
    return p_pkWindow != nullptr ? p_pkWindow->GetHandle() : 0;
}
}  // namespace

// These controls add no member of their own: CWindow's callbacks.
// clang-format off
CClassInstance* ZslMemberHolder_CPane(CZSLProcess* p_pxProcess, Weve::CPane* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// The index goes through unchanged, so it counts CWindow's members. A control that gains a
// callback member of its own can no longer simply forward like this.
CClassInstance* ZslMemberHolder_CTransparentWindow(CZSLProcess* p_pxProcess, Weve::CTransparentWindow* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CGroupBox(CZSLProcess* p_pxProcess, Weve::CGroupBox* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CStaticCtrl(CZSLProcess* p_pxProcess, Weve::CStaticCtrl* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CStaticCtrlEx(CZSLProcess* p_pxProcess, Weve::CStaticCtrlEx* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CLine(CZSLProcess* p_pxProcess, Weve::CLine* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CDialogWindow(CZSLProcess* p_pxProcess, Weve::CDialogWindow* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }

// The suffix _2 marks the overload without arguments; the control then starts with whatever its
// default constructor sets.
Weve::CPane* ZslNative_CPane_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CPane>(p_pxSelf); }
Weve::CPane* ZslNative_CPane_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const void* p_kxrSize,
                                         const void* p_kxrColor)
{
    // Position and size are both YPnt behind untyped pointers, so swapping them would still
    // compile; the order has to match the constructor.
    return Weve::NewScriptWindow<Weve::CPane>(p_pxSelf, ControlBindPnt(p_kxrPos), ControlBindPnt(p_kxrSize),
                                               ControlBindColor(p_kxrColor));
}
// Asks for no redraw itself, unlike the colour native of CLine below.
void ZslNative_CPane_SetColor(Weve::CPane* p_pxSelf, const void* p_kxrColor) { p_pxSelf->SetColor(ControlBindColor(p_kxrColor)); }

Weve::CTransparentWindow* ZslNative_CTransparentWindow_constructor(CClassInstance* p_pxSelf)
{
    return Weve::NewScriptWindow<Weve::CTransparentWindow>(p_pxSelf);
}

Weve::CGroupBox* ZslNative_CGroupBox_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CGroupBox>(p_pxSelf); }
Weve::CGroupBox* ZslNative_CGroupBox_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_kxrText)
{
    // The text arrives as a typed YStr, so only the position needs the cast.
    return Weve::NewScriptWindow<Weve::CGroupBox>(p_pxSelf, ControlBindPnt(p_kxrPos), p_kxrText);
}

Weve::CLine* ZslNative_CLine_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CLine>(p_pxSelf); }
Weve::CLine* ZslNative_CLine_constructor(CClassInstance* p_pxSelf, const void* p_xPos, int32_t p_iLength, int32_t p_eAlign)
{
    // Length and alignment are handed on as plain integers, with no range check on the way.
    return Weve::NewScriptWindow<Weve::CLine>(p_pxSelf, ControlBindPnt(p_xPos), p_iLength, p_eAlign);
}
// Redraws also when the colour is unchanged.
void ZslNative_CLine_SetColor(Weve::CLine* p_pxSelf, const void* p_iColor)
{
    // The new colour is set before the window is invalidated, so the repaint that follows finds it
    // in place.
    p_pxSelf->SetColor(ControlBindColor(p_iColor));
    p_pxSelf->InvalidateWindow();
}
void ZslNative_CLine_SetLength(Weve::CLine* p_pxSelf, int32_t p_iLength) { p_pxSelf->SetLength(p_iLength); }

Weve::CDialogWindow* ZslNative_CDialogWindow_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<Weve::CDialogWindow>(p_pxSelf); }
// A null button stores none.
void ZslNative_CDialogWindow_SetDefButtonCancel(Weve::CDialogWindow* p_pxSelf, Weve::CBasicButton* p_pxButton) { p_pxSelf->SetDefaultCancelButton(ControlBindHandle(p_pxButton)); }
// The dialog is given the button's handle, not its pointer, and null becomes 0 as for the cancel
// button.
void ZslNative_CDialogWindow_SetDefButtonOk(Weve::CDialogWindow* p_pxSelf, Weve::CBasicButton* p_pxButton) { p_pxSelf->SetDefaultOkButton(ControlBindHandle(p_pxButton)); }
// clang-format on
