#pragma once
// CGameCmdHandler: the game server's "SGameCmd" messages that carry the
// game-wide state (processes, loading progress, game start, chat, script
// events, pause and speed). It keeps the state the frame tick reads and
// raises the client script events; the managers of later subsystems are
// absent, so the rows that need them only take their sample and return.
#include "clnApp/clnClientMode.h"
#include "clnObjects/clnEvtInterface.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace ZEM {
class CLevelInfo;
class CTimeMgrBase;
}  // namespace ZEM

class CSpiritMgrClient;
class CStatisticMgrClient;

namespace cln {

class CDiplomacyClnMgr;
class CMiniMap;

// What the handler needs of the application it lives in.
class IGameCmdHost
{
public:
    virtual ~IGameCmdHost() = default;

    virtual CClient* GetMode() const = 0;
    // Null while no mode has bound its script instance.
    virtual IEvtInterface* GetEvtInterface() = 0;
    virtual bool SendToServer(const CEvtPointer& p_krMsg) = 0;
    // A float of the engine's "Rendering" section.
    virtual float GetRenderingSetting(const char* p_pkKey, float p_fDefault) = 0;
    virtual void SetTargetFrameRate(float p_fRate) = 0;
    virtual void OnGameStarted() = 0;
    // Game end: the router's test command sender goes.
    virtual void DeleteUTCmdSender() {}
    // Game end: every client object goes.
    virtual void DeleteAllObjs() {}
    // Command 48: the benchmark flight and its log start.
    virtual void StartDemoLog() {}
    // The level's camera (command 6, type 0) for the application camera.
    virtual void SetLevelCamera(const Vec3& p_krvEye, const Vec3& p_krvLookAt) = 0;
    // The graphic-set manager's material pre-cache, once the level runs.
    virtual void TouchAllMaterials() = 0;
    // The browsed servers (command 64), 17 texts each, for the lobby natives.
    virtual void SetServerTable(std::vector<YStr> p_vsTable) = 0;
    // The client's time manager, which takes the server's time state
    // (command 9); null without one.
    virtual ZEM::CTimeMgrBase* GetTimeMgr() { return nullptr; }
    // The spirits of commands 59 and 60; null without them.
    virtual CSpiritMgrClient* GetSpiritMgr() { return nullptr; }
    // The diplomacy of command 30; null without it.
    virtual CDiplomacyClnMgr* GetDiplomacyMgr() { return nullptr; }
    // The game statistics that command 57 empties; null without them.
    virtual CStatisticMgrClient* GetStatisticMgr() { return nullptr; }
    // The UI manager's minimap; null while there is none.
    virtual cln::CMiniMap* GetMiniMap() { return nullptr; }
};

// The level camera from the texts of "ClientSettings/0/Camera/Eye" and
// ".../LookAt": taken only when every component is finite and the sums of
// the absolute components of both exceed 0.1.
bool ReadLevelCamera(const YStr& p_krEye, const YStr& p_krLookAt, Vec3& po_rvEye, Vec3& po_rvLookAt);

// The application fields the handler writes and the frame tick reads.
struct CGameCmdState
{
    uint32_t m_iProcessMask = 0;
    YStr m_sProgressText;
    float m_fProgressStart = 0.0f;
    float m_fProgressTarget = 0.0f;
    float m_fProgressShown = 0.0f;
    bool m_bLevelRunning = false;
    bool m_bBlackStartPending = false;
    bool m_bFirstVisibleFrame = false;
    double m_fFirstVisibleFrameTime = -1.0;  // -1: no full view seen yet
    uint32_t m_iChangedPlayerMask = 0;
};

class CGameCmdHandler
{
public:
    static constexpr int32_t kiPlayerCount = 8;

    explicit CGameCmdHandler(IGameCmdHost& p_rxHost) : m_rxHost(p_rxHost) {}

    // True when the message is an "SGameCmd" of a command this handler knows.
    bool HandleGameCmd(const CEvtPointer& p_krMsg);

    CGameCmdState& GetState() { return m_xState; }
    const CGameCmdState& GetState() const { return m_xState; }

private:
    bool Dispatch(const CMsgBlock& p_krBlock, int16_t p_iCommand);
    bool OnProcessBegin(const CMsgBlock& p_krBlock);
    bool OnTimeState(const CMsgBlock& p_krBlock);
    // 32 starts the automatic sequence player, 33 fades the screen back in.
    bool OnSequenceRequest(const CMsgBlock& p_krBlock);
    void OnSequenceFadeIn();
    bool OnProcessEnd(const CMsgBlock& p_krBlock);
    bool OnProgress(const CMsgBlock& p_krBlock);
    bool OnLocalSlot(const CMsgBlock& p_krBlock);
    bool OnLevelInfo(const CMsgBlock& p_krBlock);
    // 13, 16, 17, 35, 44 and 47: one part of a level information; the
    // flagged ones go to the game's in the game mode.
    bool OnLevelInfoPart(const CMsgBlock& p_krBlock, int16_t p_iCommand);
    // 16, 17 and 44 into the chosen level information.
    static bool ReadLevelPart(const CMsgBlock& p_krBlock, int16_t p_iCommand, ZEM::CLevelInfo& p_rxInfo);
    bool OnChat(const CMsgBlock& p_krBlock);
    // 10: an error, 26: a result, both shown in the server console.
    bool OnServerText(const CMsgBlock& p_krBlock, int16_t p_iCommand);
    bool OnTextEvent(const CMsgBlock& p_krBlock, int16_t p_iCommand);
    bool OnValueEvent(const CMsgBlock& p_krBlock, int16_t p_iCommand);
    bool OnPlayerIndex(const CMsgBlock& p_krBlock, int16_t p_iCommand);
    bool OnServerTable(const CMsgBlock& p_krBlock);
    // 53 a quest's data, 54 no quests; the mode's quest manager takes them.
    bool OnQuests(const CMsgBlock& p_krBlock, int16_t p_iCommand);
    bool OnStatistics(const CMsgBlock& p_krBlock);
    // The wall class names reach the object manager's wall map.
    bool OnWallPieceTable(const CMsgBlock& p_krBlock);
    bool AnswerSyncRequest();
    bool OnGameEnd();
    void SetProgress(float p_fValue);
    void TakeLevelCamera();

    IGameCmdHost& m_rxHost;
    CGameCmdState m_xState;
};

}  // namespace cln
