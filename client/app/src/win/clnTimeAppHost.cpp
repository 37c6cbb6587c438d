#include "win/clnTimeAppHost.h"

#include "win/clnClientApp.h"

namespace cln {

CClient* CTimeAppHost::GetMode()
{
    return m_rxApp.GetMode();
}

bool CTimeAppHost::SendToServer(const CEvtPointer& p_krMsg)
{
    return m_rxApp.SendToServer(p_krMsg);
}

}  // namespace cln
