#include "clnModeConsoles.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

void CModeConsoles::Create(CZSLSystem& p_rxSystem, const char* p_pkFolder)
{
    Destroy();
    m_pxClient = std::make_unique<CClientConsole>();
    m_pxShell = std::make_unique<CClientShell>(*m_pxClient);
    m_pxClient->SetTarget(m_pxShell.get());
    if (!m_pxShell->Init(&p_rxSystem, "CClientShell", p_pkFolder)) {
        ZEM::LogPrint("Zem.Client", kiLogError, "client shell: no file in %s", p_pkFolder);
    }
    // The application sets the server console's connection manager; the
    // desktop that would take both consoles as children is not here yet.
    m_pxServer = std::make_unique<CServerConsole>();
}

void CModeConsoles::Destroy()
{
    if (m_pxClient != nullptr) {
        m_pxClient->SetTarget(nullptr);
    }
    m_pxClient.reset();
    m_pxShell.reset();
    m_pxServer.reset();
}

}  // namespace cln
