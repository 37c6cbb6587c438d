#pragma once
// CGame: the game mode's game object. It holds the running game's level
// information, the game-wide attributes exchanged with the game server and
// the global tech-tree definition, and sends the pause and speed commands
// of the local player while a game is loaded.
#include "veskLogic/veskTechTreeDef.h"
#include "yem/yMsgBlock.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemGameAttribs.h"
#include "clnApp/clnLevelInfoClient.h"
#include "zem/zemLevelInfo.h"

#include <cstdint>
#include <memory>

class CClientConMgr;
class CGameInst;

class CGame
{
public:
    // Null p_pxConMgr: the commands are built but go nowhere (logged).
    CGame(CGameInst& p_rxMode, CClientConMgr* p_pxConMgr);
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;
    virtual ~CGame();
    // Sets the attribute only while the local player has slot 0.
    virtual void SetAttrib(const YStr& p_krName, const YStr& p_krValue);

    // The level information's pending changes are sent by the client level
    // information, not built yet; then "SGameCmd" 24 with the attributes'
    // changes when there are any.
    void SendChanges();

    void TacticalPause();
    void Unpause();
    // Only a game with exactly one human player pauses this way.
    void Pause();
    void TogglePause();
    void GameSpeedIncr();
    void GameSpeedDecr();
    void GameSpeedReset();
    void GameSpeedSet(float p_fSpeed);

    bool IsMultiplayer() const;
    int32_t GetNumHumanPlayers();

    bool IsInGame() const { return m_bInGame; }
    void SetInGame(bool p_bInGame) { m_bInGame = p_bInGame; }
    int32_t GetPauseCount() const { return m_iPauseCount; }
    ZEM::CLevelInfo& GetLevelInfo() { return *m_pxLevelInfo; }
    const ZEM::CLevelInfo& GetLevelInfo() const { return *m_pxLevelInfo; }
    // The same record as the scripts' preview: a client level information
    // without a mode, so it never uploads.
    cln::CLevelInfoClient& GetLevelPreview() { return *m_pxLevelInfo; }
    ZEM::CGameAttribs& GetAttribs() { return m_xAttribs; }
    Vesk::CTechTreeDef& GetGlobalTechTreeDef() { return m_xTechTreeDef; }
    bool IsTechTreeChanged() const { return m_bTechTreeChanged; }
    void SetTechTreeChanged(bool p_bChanged) { m_bTechTreeChanged = p_bChanged; }

private:
    class CGameTechTreeWatch : public Vesk::CTechTreeListener
    {
    public:
        explicit CGameTechTreeWatch(CGame& p_rxGame) : m_rxGame(p_rxGame) {}
        void OnTechTreeDefChanged() override { m_rxGame.SetTechTreeChanged(true); }

    private:
        CGame& m_rxGame;
    };

    // "SGameCmd" p_iCmd with the local player's id, while in game.
    void SendPlayerCmd(int16_t p_iCmd);
    void Send(const CEvtPointer& p_krMsg, int16_t p_iCmd);

    std::unique_ptr<cln::CLevelInfoClient> m_pxLevelInfo;
    ZEM::CTypedFixKeyMgr m_xKeyMgr;
    ZEM::CGameAttribs m_xAttribs;
    CGameTechTreeWatch m_xTechTreeWatch;
    Vesk::CTechTreeDef m_xTechTreeDef;
    bool m_bTechTreeChanged = false;
    CGameInst& m_rxMode;
    CClientConMgr* m_pxConMgr;
    bool m_bInGame = false;
    int32_t m_iPauseCount = 0;
};
