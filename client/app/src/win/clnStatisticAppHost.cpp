/*
 * Forwards statistics messages, shell commands and player colour lookups to the application.
 */
#include "clnApp/win/clnStatisticAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnApp/win/clnGameUIAppHost.h"
#include "clnModeConsoles.h"

namespace cln {

bool CStatisticAppHost::SendToServer(const CEvtPointer& p_krMsg)
{
    return m_rxApp.SendToServer(p_krMsg);
}

bool CStatisticAppHost::RunShellCommand(const YStr& p_krCommand)
{
    CClient* pxMode = m_rxApp.GetMode();
    CClientShell* pxShell = pxMode != nullptr ? pxMode->GetConsoles().GetShell() : nullptr;
    // A missing shell gives the same false as a command that Execute refuses.
    return pxShell != nullptr && pxShell->Execute(p_krCommand);
}

uint32_t CStatisticAppHost::GetPlayerSlotColor(int32_t p_iColorIndex)
{
    // Black is returned explicitly when the lookup fails, so whatever a failed call leaves in
    // iColor does not matter.
    uint32_t iColor = CStatisticMgrClient::kiOpaqueBlack;
    // The first row of the party table holds each slot's colour.
    return m_rxColors.GetPlayerColor(p_iColorIndex, 0, iColor) ? iColor : CStatisticMgrClient::kiOpaqueBlack;
}

}  // namespace cln
