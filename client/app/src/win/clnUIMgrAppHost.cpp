#include "clnApp/win/clnUIMgrAppHost.h"

#include "clnApp/win/clnClientApp.h"
#include "clnSeq/clnSeqFilters.h"
#include "macro/clnMakroGlobal.h"

namespace cln {

Weve::CWindow* CUIMgrAppHost::GetModeDesktop()
{
    CClient* pxMode = m_rxApp.GetMode();
    return pxMode != nullptr ? pxMode->GetDesktopWindow() : nullptr;
}

int32_t CUIMgrAppHost::GetFadeLevel()
{
    const CFXSeqFilterFade* pkFade = m_rxApp.GetSeqHost().GetScreenFilters()->GetFade();
    return pkFade->IsEnabled() ? pkFade->GetValue() : 0;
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
