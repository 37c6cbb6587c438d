/*
 * Forwards calls from the script class "CWindow" to a native window. The calls that yield a bool
 * go through BindBoolCall, which opens the argument frame, finds the window behind the script
 * instance and stores the callback's result. SetTimer follows the same path by hand because it
 * returns an int. A false return from a native means the frame was not ready, while a missing
 * window still counts as a completed call with a failure value.
 */
#include "WindowBindNatives.h"

#include "WefaWindowBind.zslbind.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslWrapper.h"

using Weve::CWindow;

namespace {
CWindow* BindWindowOf(CClassInstance* p_pxSelf)
{
    return p_pxSelf != nullptr ? static_cast<CWindow*>(p_pxSelf->GetNativePtr()) : nullptr;
}

// Reads the arguments, calls p_fnCall with the window and stores its bool.
template <class CALL>
bool BindBoolCall(CClassInstance* p_pxSelf, CVMContext* p_pxContext, int32_t p_iArgs, CALL p_fnCall)
{
    // The count must match the highest index the callback reads plus one: GetAttrib passes 2 and
    // reads arguments 0 and 1.
    CBindCall xCall(p_pxContext, p_iArgs, true);
    if (!xCall.Ready()) {
        return false;
    }
    CWindow* pxWindow = BindWindowOf(p_pxSelf);
    // The null test comes first, so without a window the callback never runs and the script
    // receives false.
    xCall.SetBool(pxWindow != nullptr && p_fnCall(*pxWindow, xCall));
    return true;
}
}  // namespace

bool ZslNative_CWindow_constructor(CClassInstance* p_pxSelf, CVMContext*)
{
    // The static_cast is unchecked, so p_pxSelf must really be a CWrapperInst<CWindow>.
    static_cast<CWrapperInst<CWindow>*>(p_pxSelf)->AdoptNativeObject(Weve::CZslWindow::CreateFor(p_pxSelf));
    return true;
}
bool ZslNative_CWindow_destructor(CClassInstance*, CVMContext*)
{
    return true;
}
bool ZslNative_CWindow_GetAttrib(CClassInstance* p_pxSelf, CVMContext* p_pxContext)
{
    return BindBoolCall(p_pxSelf, p_pxContext, 2, [](CWindow& p_rxWindow, CBindCall& p_rxCall) {
        YStr* psValue = p_rxCall.StrRef(1);
        return psValue != nullptr && p_rxWindow.GetAttrib(p_rxCall.Str(0), *psValue);
    });
}
// The native handlers a script method of a derived class overrides.
bool ZslNative_CWindow_HandleMessage(CClassInstance* p_pxSelf, CVMContext* p_pxContext)
{
    return BindBoolCall(p_pxSelf, p_pxContext, 1, [](CWindow& p_rxWindow, CBindCall& p_rxCall) {
        const CEvtPointer* pxMessage = p_rxCall.Object<CEvtPointer>(0);
        // The qualified name switches off virtual dispatch, so the call runs CWindow's own body
        // and cannot land in a derived class's override.
        return pxMessage != nullptr && p_rxWindow.CWindow::HandleMessage(*pxMessage);
    });
}
bool ZslNative_CWindow_InitFromResource(CClassInstance* p_pxSelf, CVMContext* p_pxContext)
{
    return BindBoolCall(p_pxSelf, p_pxContext, 2, [](CWindow& p_rxWindow, CBindCall& p_rxCall) {
        return p_rxWindow.InitFromResource(p_rxCall.Str(0), p_rxCall.Str(1));
    });
}
bool ZslNative_CWindow_OnActivate(CClassInstance* p_pxSelf, CVMContext* p_pxContext)
{
    return BindBoolCall(p_pxSelf, p_pxContext, 0,
                        [](CWindow& p_rxWindow, CBindCall&) { return p_rxWindow.CWindow::OnActivate(); });
}
bool ZslNative_CWindow_OnTimer(CClassInstance* p_pxSelf, CVMContext* p_pxContext)
{
    return BindBoolCall(p_pxSelf, p_pxContext, 1, [](CWindow& p_rxWindow, CBindCall& p_rxCall) {
        return p_rxWindow.CWindow::OnTimer(p_rxCall.Int(0));
    });
}
bool ZslNative_CWindow_SetAttrib(CClassInstance* p_pxSelf, CVMContext* p_pxContext)
{
    return BindBoolCall(p_pxSelf, p_pxContext, 2, [](CWindow& p_rxWindow, CBindCall& p_rxCall) {
        return p_rxWindow.SetAttrib(p_rxCall.Str(0), p_rxCall.Str(1));
    });
}
bool ZslNative_CWindow_SetTimer(CClassInstance* p_pxSelf, CVMContext* p_pxContext)
{
    CBindCall xCall(p_pxContext, 2, true);
    if (!xCall.Ready()) {
        return false;
    }
    CWindow* pxWindow = BindWindowOf(p_pxSelf);
    // Without a window the script gets -1 and neither argument is read.
    xCall.SetInt(pxWindow != nullptr ? pxWindow->SetTimer(xCall.Int(0), xCall.Bool(1)) : -1);
    return true;
}
