#pragma once
// The game windows' neighbours as the application has them: the current
// mode's desktop and its skin, the material renderer's player colours, the
// mode's slot mapping and level, the card-bitmap manager, the current
// profile and the time manager.
#include "clnGui/clnGameUIHost.h"

class CClientApp;

namespace cln {

class CGameUIAppHost : public IGameUIHost
{
public:
    explicit CGameUIAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    const Weve::CVisualization* GetDesktopSkin() override;
    bool GetPlayerColor(int32_t p_iColorIndex, int32_t p_iWord, uint32_t& po_riColor) override;
    int32_t GetSlotPlayer(int32_t p_iSlot) override;
    Weve::CBitmapPtr ComposeCard(const YStr& p_krSpec) override;
    ZEM::CLevelInfo* GetLevelInfo() override;
    // The game instance keeps no variables yet: logged once as absent.
    CPropDB* GetGamePropDB() override;
    CPropDB* GetProfilePropDB() override;
    double GetGameTime() override;
    double GetGameTimeFactor() override;

private:
    CClientApp& m_rxApp;
    bool m_bGameDBLogged = false;
};

}  // namespace cln
