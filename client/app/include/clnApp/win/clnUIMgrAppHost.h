#pragma once
// The UI manager's neighbours as the application has them: the current
// mode's desktop, the sequencer's fade, the macro player; and the modes'
// UI steps (native desktop, minimap) answered by the UI manager.
#include "clnApp/clnClientMode.h"
#include "clnGui/clnUIMgrHost.h"

class CClientApp;

namespace cln {

class CUIMgrAppHost : public IUIMgrHost, public IModeUIHooks
{
public:
    explicit CUIMgrAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    Weve::CWindow* GetModeDesktop() override;
    int32_t GetFadeLevel() override;
    bool IsMakroRunning() override;
    ZEM::IDesktopHost& GetDesktopHost() override;
    void CreateMiniMap() override;
    void DestroyMiniMap() override;
    void SetMiniMapEditorMode(int32_t p_iMode) override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
