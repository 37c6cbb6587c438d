/*
 * Holds at most one running mode and replaces it on request. The hooks point at a mode only from
 * its successful Init until EndMode, which the destructor also uses.
 */
#include "clnApp/clnModeSwitch.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

CModeSwitch::~CModeSwitch()
{
    EndMode();
}

void CModeSwitch::EndMode()
{
    // The hooks must never forward to a deleted mode.
    m_rxHooks.SetTarget(nullptr);
    if (m_pxMode != nullptr) {
        m_pxMode->Shutdown();
        m_pxMode.reset();
        if (m_fnEnded) {
            m_fnEnded();
        }
    }
}

void CModeSwitch::Start(bool& p_rbRequested, const CModeStartKind& p_krKind)
{
    // The first call only raises the flag; the next one lowers it and does the switch.
    if (!p_rbRequested) {
        p_rbRequested = true;
        return;
    }
    p_rbRequested = false;
    if (m_pxMode != nullptr && m_pxMode->GetModeKind() == p_krKind.m_iKind) {
        return;
    }
    EndMode();
    if (p_krKind.m_fnCreate) {
        m_pxMode = p_krKind.m_fnCreate();
    }
    if (m_pxMode != nullptr && m_pxMode->Init()) {
        m_rxHooks.SetTarget(m_pxMode.get());
        if (p_krKind.m_fnStarted) {
            p_krKind.m_fnStarted(*m_pxMode);
        }
        return;
    }
    ZEM::LogPrint(kpkAppChannel, kiLogError, "%s", p_krKind.m_pkFailText);
    // Shuts down a mode whose Init failed; without a mode it only clears the hooks.
    EndMode();
}

}  // namespace cln
