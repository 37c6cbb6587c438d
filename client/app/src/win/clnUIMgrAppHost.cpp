#include "clnApp/win/clnUIMgrAppHost.h"

#include "clnAppLog.h"
#include "clnApp/win/clnClientApp.h"
#include "macro/clnMakroGlobal.h"
#include "zem/zemLog.h"

namespace cln {

Weve::CWindow* CUIMgrAppHost::GetModeDesktop()
{
    CClient* pxMode = m_rxApp.GetMode();
    return pxMode != nullptr ? pxMode->GetDesktopWindow() : nullptr;
}

int32_t CUIMgrAppHost::GetFadeLevel()
{
    if (!m_bFadeLogged) {
        m_bFadeLogged = true;
        ZEM::LogPrint(kpkAppChannel, kiLogInfo, "absent: the sequencer's fade filter (UI fade level 0)");
    }
    return 0;
}

bool CUIMgrAppHost::IsMakroRunning()
{
    return MakroIsRunning();
}

ZEM::IDesktopHost& CUIMgrAppHost::GetDesktopHost()
{
    return m_rxApp.GetDesktopHost();
}

void CUIMgrAppHost::CreateMiniMap()
{
    m_rxApp.GetUIMgr().CreateMiniMap(&m_rxApp.GetMiniMapHost());
}

void CUIMgrAppHost::DestroyMiniMap()
{
    m_rxApp.GetUIMgr().DestroyMiniMap();
}

}  // namespace cln
