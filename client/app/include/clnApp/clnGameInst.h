#pragma once
// CGameInst: the client mode in which a game is played. It owns the game's
// players, the game object and the mode's level information; its Init
// starts the game scripts and announces the mode to the game server. Its
// terrain front, the scape manager, is given by the application.
#include "clnApp/clnClientMode.h"
#include "clnApp/clnLevelInfoClient.h"
#include "clnObjects/clnClntHndl.h"
#include "clnApp/clnGame.h"
#include "clnObjects/clnObjSelection.h"
#include "clnObjects/clnPlayer.h"
#include "zem/zemLevelInfo.h"

#include <cstdint>
#include <memory>
#include <utility>

class CClientConMgr;

namespace cln {
class CObjInfoOverlay;
class IInfoOverlayDraw;
}  // namespace cln

namespace Vesk {
class IDebrisScene;
}

class CGameInst : public CClient
{
public:
    static constexpr int32_t kiPlayers = 8;

    // p_krDataRoot: the application's data root, below which the game
    // scripts lie; p_pxConMgr: the game server's link (null: nothing sent).
    CGameInst(const YStr& p_krDataRoot, CClientConMgr* p_pxConMgr);
    ~CGameInst() override;

    bool Init() override;
    cln::IScapeMgr* GetScapeMgr() const override { return m_pxScapeMgr.get(); }
    int32_t GetModeKind() const override { return kiKindGame; }
    void Update() override;
    void ResetGame() override;
    // The object overlays of the game mode, after the world objects.
    void RenderObjects() override;
    void OnServerStarted(bool p_bRemote) override;
    // The game command handler's game end is the one caller: the game is
    // over, so the pause and speed commands stop with it.
    void RequestReset() override;
    int32_t GetLocalPlayerID() const override { return m_xLocalPlayer.GetID(); }
    ZEM::CPlayerSlotID GetPlayerSlotID() const override { return m_xLocalPlayer.GetPlayerSlotID(); }
    ZEM::CLevelInfo* FindGameLevelInfo() override { return &m_xGame.GetLevelInfo(); }
    // The mode's level information first, then the game object's, which
    // the server's generic level data ("SGameCmd" 47) fills.
    YStr GetLevelDataText(const char* p_pkPath) const override;
    // Through the game server's link; false without one.
    bool SendToServer(const CEvtPointer& p_krMsg) override;
    // The object manager validates and steps it every frame.
    cln::IObjSelection* GetObjSelection() override { return &m_xSelection; }

    // The current game mode, null without one.
    static CGameInst* GetGameInst() { return ms_pxGameInst; }
    // The level has loaded and the game runs: the current game mode's game
    // object may send its pause and speed commands.
    static void OnGameStarted();

    // The drag box's outline, once per frame in red, through the after-scene
    // debris renderer (null: not drawn).
    void RenderDragBox() override;
    void SetDragBoxDebris(Vesk::IDebrisScene* p_pxDebris) { m_pxDragDebris = p_pxDebris; }
    // The object info overlay draws itself in the before-UI hook; nothing is
    // drawn until both are given.
    void RenderFormPreview() override;
    void SetInfoOverlay(cln::CObjInfoOverlay* p_pxOverlay, cln::IInfoOverlayDraw* p_pxDraw)
    {
        m_pxInfoOverlay = p_pxOverlay;
        m_pxInfoOverlayDraw = p_pxDraw;
    }

    // The mode's terrain manager, kept until the mode goes.
    void SetScapeMgr(std::unique_ptr<cln::IScapeMgr> p_pxScapeMgr) { m_pxScapeMgr = std::move(p_pxScapeMgr); }

    bool HasValidPlayerSlot() const;
    bool GetShowRegions() const { return m_bShowRegions; }
    void SetShowRegions(bool p_bShow) { m_bShowRegions = p_bShow; }
    CPlayer& GetPlayer() { return m_xLocalPlayer; }
    // Null outside 0..7.
    CPlayer* GetPlayerByIndex(int32_t p_iIndex);
    CGame& GetGame() { return m_xGame; }
    ZEM::CLevelInfo& GetLevelInfo() { return GetClientLevelInfo(); }
    CClntHndl& GetCurUntileBldg() { return m_hCurUntileBldg; }
    CObjSelection& GetSelection() { return m_xSelection; }

private:
    // The client player's reset: attributes anew, no objects, no tech tree.
    static void ResetPlayer(CPlayer& p_rxPlayer);
    void SendModeToServer();

    static CGameInst* ms_pxGameInst;

    YStr m_sDataRoot;
    CClientConMgr* m_pxConMgr;
    CClntHndl m_hCurUntileBldg;
    // Destroyed in reverse: the game object, the players from the last to
    // the first, the local player, then the terrain front.
    std::unique_ptr<cln::IScapeMgr> m_pxScapeMgr;
    Vesk::IDebrisScene* m_pxDragDebris = nullptr;
    cln::CObjInfoOverlay* m_pxInfoOverlay = nullptr;
    cln::IInfoOverlayDraw* m_pxInfoOverlayDraw = nullptr;
    CPlayer m_xLocalPlayer;
    CPlayer m_axPlayers[kiPlayers];
    CGame m_xGame;
    bool m_bShowRegions = false;
};
