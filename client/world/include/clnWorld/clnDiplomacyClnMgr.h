#pragma once
// CDiplomacyClnMgr: the relations between the local player and the other
// players of the match: the local player's opinion of each player and each
// player's opinion of the local player, as ally and enemy bit masks (bit p
// for player p; the enemy bit wins). Changes of the local player go to the
// game server ("SGameCmd" 30), the server's updates come back the same way.
#include "yem/yMsgBlock.h"
#include "zsl/zslInstProcRef.h"

#include <cstdint>

namespace cln {

class IDiplomacyHost
{
public:
    virtual ~IDiplomacyHost() = default;
    // The client mode's local player index.
    virtual int32_t GetLocalPlayer() = 0;
    virtual bool SendToServer(const CEvtPointer& p_krMsg) = 0;
    // After every server update: runs the update callback when it is set.
    virtual void OnDiplomacyUpdated(const CProcRef& p_krOnUpdate) = 0;
};

class CDiplomacyClnMgr
{
public:
    static constexpr int32_t kiPlayers = 8;
    static constexpr int32_t kiHostile = 0;
    static constexpr int32_t kiNeutral = 1;
    static constexpr int32_t kiAllied = 2;

    explicit CDiplomacyClnMgr(IDiplomacyHost& p_rxHost) : m_rxHost(p_rxHost) {}

    // 0 hostile, 1 neutral, 2 allied; 0 for a player outside 0..7.
    int32_t GetMyOpinion(int32_t p_iOwnerId) const { return Opinion(m_byMyAllies, m_byMyEnemies, p_iOwnerId); }
    int32_t GetTheirOpinion(int32_t p_iOwnerId) const { return Opinion(m_byTheirAllies, m_byTheirEnemies, p_iOwnerId); }
    // Nothing for a player outside 0..7. An opinion outside 0..2 is logged
    // and changes nothing; the masks are sent in every other case.
    void SetMyOpinion(int32_t p_iOwnerId, int32_t p_iOpinion);
    // The server's masks: a non-zero flag gives mine, else theirs.
    void OnDiplomacyUpdate(uint8_t p_byFlag, uint8_t p_byAllies, uint8_t p_byEnemies);
    // "SGameCmd" 30 from the server; false (nothing changed) for a payload
    // the reader refuses.
    bool ReceiveUpdate(const CMsgBlock& p_krBlock);
    // Everything neutral again, for a new match.
    void Reset();

    CProcRef m_xOnUpdate;

private:
    static int32_t Opinion(uint8_t p_byAllies, uint8_t p_byEnemies, int32_t p_iPlayer);

    IDiplomacyHost& m_rxHost;
    uint8_t m_byMyAllies = 0;
    uint8_t m_byMyEnemies = 0;
    uint8_t m_byTheirAllies = 0;
    uint8_t m_byTheirEnemies = 0;
};

}  // namespace cln
