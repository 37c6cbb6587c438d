/*
 * Links the diplomacy code to the running app: it names the local player, passes messages to the
 * server and calls a script procedure after an update.
 */
#include "clnApp/win/clnDiplomacyAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "zsl/zslValue.h"

namespace cln {

int32_t CDiplomacyAppHost::GetLocalPlayer()
{
    const CClient* pkMode = m_rxApp.GetMode();
    return pkMode != nullptr ? pkMode->GetLocalPlayerID() : -1;
}

bool CDiplomacyAppHost::SendToServer(const CEvtPointer& p_krMsg)
{
    return m_rxApp.SendToServer(p_krMsg);
}

void CDiplomacyAppHost::OnDiplomacyUpdated(const CProcRef& p_krOnUpdate)
{
    CClient* pxMode = m_rxApp.GetMode();
    // Needs both a client mode, whose script system runs the call, and a procedure that is set;
    // otherwise the update passes silently.
    if (pxMode == nullptr || p_krOnUpdate.IsNull()) {
        return;
    }
    CScriptValue xResult;
    // A failed call is logged by the procedure reference.
    (void)p_krOnUpdate.Call(pxMode->GetScripts().GetSystem(), DynArray<CScriptValue>(), xResult);
}

}  // namespace cln
