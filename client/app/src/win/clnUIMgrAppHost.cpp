/*
 * Gives the UI manager access to the mode's desktop, the sequence fade, the macro state and the
 * minimap's creation and removal.
 */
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
    // A disabled fade reads as 0 whatever value it still holds, so a finished fade does not go on
    // darkening the interface.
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

void CUIMgrAppHost::SetMiniMapEditorMode(int32_t p_iMode)
{
    CMiniMap* pxMiniMap = m_rxApp.GetUIMgr().GetMiniMap();
    if (pxMiniMap == nullptr) {
        return;
    }
    pxMiniMap->SetEditorMode(p_iMode);
    // Mode 1 also stops the map from following the camera. Leaving mode 1 does not switch
    // following back on here, so the caller has to do that.
    if (p_iMode == 1) {
        pxMiniMap->SetFollowCamera(false);
    }
}

}  // namespace cln
