#pragma once
// Callback members of the controls: a procedure reference scripts assign
// (m_xOnClick and its kind), bound on attach to the script object's method
// of the same name, and the fire helper every control event goes through.
#include "wefa/wefaWindowScript.h"
#include "yem/yEvtClass.h"
#include "zsl/zslInstProcRef.h"

#include <cstdint>

namespace Weve {

class CWindow;

class CCallbackMember
{
public:
    // What scripts read and assign.
    CProcRef& GetProc() { return m_xProc; }
    const CProcRef& GetProc() const { return m_xProc; }
    bool IsBound() const { return !m_xProc.IsNull(); }
    void Clear() { m_xProc.Clear(); }
    // Binds to the script object's own method of that name; left empty
    // when the object has no script instance or the method is the native one.
    void Bind(CWindowScriptObject* p_pxObject, const char* p_pkMethod);
    // The same for the method in slot p_iSlot of the script object's class.
    void BindSlot(CWindowScriptObject* p_pxObject, int32_t p_iSlot);
    // Through the window manager's script system; kiScriptNoMethod when
    // unbound or no system runs.
    int32_t Call(const SScriptArgs& p_krArgs) const;

private:
    CProcRef m_xProc;
};

// Posts the event to the sender's parent (the sender's handle in the
// message), then calls the callback when bound (a failure shows the script
// error once) or else the native handler.
template <class FHandler>
bool FireControlEvent(CWindow& p_rxSender, const CEvtClass& p_krId, const CCallbackMember& p_krCallback,
                      FHandler p_fnHandler);

void PostControlEvent(CWindow& p_rxSender, const CEvtClass& p_krId);
// kiScriptNoMethod when the native handler is to run.
int32_t CallControlCallback(const CCallbackMember& p_krCallback);

template <class FHandler>
bool FireControlEvent(CWindow& p_rxSender, const CEvtClass& p_krId, const CCallbackMember& p_krCallback,
                      FHandler p_fnHandler)
{
    PostControlEvent(p_rxSender, p_krId);
    const int32_t iAnswer = CallControlCallback(p_krCallback);
    return iAnswer == kiScriptNoMethod ? p_fnHandler() : iAnswer == kiScriptTrue;
}

}  // namespace Weve
