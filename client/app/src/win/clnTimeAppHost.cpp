/*
 * Lets timers reach the current mode's scripts and the server.
 */
#include "clnApp/win/clnTimeAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "zsl/zslValue.h"

namespace cln {

bool CTimeAppHost::HasMode()
{
    return m_rxApp.GetMode() != nullptr;
}

void CTimeAppHost::CallTimer(const CProcRef& p_krProc, int32_t p_iHandle)
{
    CClient* pxMode = m_rxApp.GetMode();
    if (pxMode == nullptr || p_krProc.IsNull()) {
        return;
    }
    // The timer's handle is the procedure's single argument, which lets one procedure serve
    // several timers. With no mode or a null procedure the call is dropped silently, and the
    // script's result is discarded.
    DynArray<CScriptValue> xArgs;
    xArgs.AddEntry(CScriptValue(p_iHandle));
    CScriptValue xResult;
    // A failed call is logged by the procedure reference.
    (void)p_krProc.Call(pxMode->GetScripts().GetSystem(), xArgs, xResult);
}

bool CTimeAppHost::SendToServer(const CEvtPointer& p_krMsg)
{
    return m_rxApp.SendToServer(p_krMsg);
}

}  // namespace cln
