#pragma once
// The client sound manager's view of the application: the application
// camera and the current mode's terrain.
#include "clnSound/clnSoundMgrCln.h"

class CClientApp;

namespace cln {

class CSoundAppHost : public ISoundWorld
{
public:
    explicit CSoundAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    Vec3 GetCameraEye() override;
    // False without a mode, a terrain manager or a loaded map.
    bool GetTerrainHeight(float p_fX, float p_fY, float& po_rfHeight) override;
    bool GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight) override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
