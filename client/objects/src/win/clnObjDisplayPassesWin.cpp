/*
 * Forwards the begin and end of object draw passes to the display-state manager, which Bind looks
 * up; while none is bound, both calls do nothing.
 */
#include "clnObjects/win/clnObjDisplayPassesWin.h"

#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgrModule.h"
#include "zem/zemLog.h"

namespace cln {

void CObjDisplayPassesWin::Bind(Vesk::CModule& p_rxFace)
{
    // A module that has started is never exchanged; until then each call searches again.
    if (m_xDisplayStates.IsStarted()) {
        return;
    }
    // A failed search keeps the module bound before.
    if (!m_xDisplayStates.Bind(CObjMgrModule::kiScenePass, &p_rxFace) && !m_bAbsentLogged) {
        // Repeated failures log one line per object.
        m_bAbsentLogged = true;
        ZEM::LogPrint(kpkObjMgrChannel, kiLogInfo, "The display-state manager is absent: objects draw without passes");
    }
}

void CObjDisplayPassesWin::BeginPass(int32_t p_iPass, const char* p_pkName)
{
    if (m_xDisplayStates.Get() != nullptr) {
        m_xDisplayStates->BeginPass(p_iPass, p_pkName);
    }
}

void CObjDisplayPassesWin::EndPass()
{
    if (m_xDisplayStates.Get() != nullptr) {
        m_xDisplayStates->EndPass();
    }
}

}  // namespace cln
