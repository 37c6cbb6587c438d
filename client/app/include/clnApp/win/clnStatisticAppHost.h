#pragma once
// The statistics manager's neighbours as the application has them: the game
// server's link, the current mode's script shell and the party colours of
// the scene's material renderer.
#include "clnApp/clnStatisticMgr.h"

class CClientApp;

namespace cln {

class CGameUIAppHost;

class CStatisticAppHost : public IStatisticHost
{
public:
    CStatisticAppHost(CClientApp& p_rxApp, CGameUIAppHost& p_rxColors) : m_rxApp(p_rxApp), m_rxColors(p_rxColors) {}

    bool SendToServer(const CEvtPointer& p_krMsg) override;
    bool RunShellCommand(const YStr& p_krCommand) override;
    // Opaque black while the material renderer has no party colours.
    uint32_t GetPlayerSlotColor(int32_t p_iColorIndex) override;

private:
    CClientApp& m_rxApp;
    CGameUIAppHost& m_rxColors;
};

}  // namespace cln
