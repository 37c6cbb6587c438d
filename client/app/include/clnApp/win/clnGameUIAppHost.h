#pragma once
// The game windows' neighbours as the application has them: the current
// mode's desktop and its skin, the material renderer's player colours, the
// mode's slot mapping, level and selection, the card-bitmap manager, the
// current profile, the time manager and the camera.
#include "clnGui/clnGameUIHost.h"
#include "clnObjects/clnPlayer.h"

class CClientApp;

namespace cln {

class CGameUIAppHost : public IGameUIHost, public CPlayer::ITable
{
public:
    explicit CGameUIAppHost(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    const Weve::CVisualization* GetDesktopSkin() override;
    bool GetPlayerColor(int32_t p_iColorIndex, int32_t p_iWord, uint32_t& po_riColor) override;
    int32_t GetSlotPlayer(int32_t p_iSlot) override;
    Weve::CBitmapPtr ComposeCard(const YStr& p_krSpec) override;
    ZEM::CLevelInfo* GetLevelInfo() override;
    // The players' table: the level information of a game mode only.
    ZEM::CLevelInfo* GetGameLevelInfo() override;
    // The game instance keeps no variables yet: logged once as absent.
    CPropDB* GetGamePropDB() override;
    CPropDB* GetProfilePropDB() override;
    double GetGameTime() override;
    double GetGameTimeFactor() override;
    // The current mode's object selection (false while empty) and the
    // application camera.
    bool GetSelectionPos(Vec3& po_rvPos) override;
    bool GetCameraLook(Vec3& po_rvEye, Vec3& po_rvLookAt) override;
    void SetCameraLook(const Vec3& p_krvEye, const Vec3& p_krvLookAt) override;

private:
    CClientApp& m_rxApp;
    bool m_bGameDBLogged = false;
};

}  // namespace cln
