/*
 * Keeps two pairs of player bitmasks, one for the local player's opinions and one for the opinions
 * held about that player. A local change edits the first pair and sends both of its masks to the
 * server as command 30. An incoming command 30 is decoded and overwrites one whole pair, chosen by
 * its flag, and the host is then notified.
 */
#include "clnWorld/clnDiplomacyClnMgr.h"

#include "clnWorldLog.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemCmdGame.h"

namespace cln {

// The enemy bit is tested first, so a player set in both masks counts as hostile, as does an index
// out of range. Player 3 has bit 0x08: allies 0x08 with enemies 0x00 gives kiAllied.
int32_t CDiplomacyClnMgr::Opinion(uint8_t p_byAllies, uint8_t p_byEnemies, int32_t p_iPlayer)
{
    if (p_iPlayer < 0 || p_iPlayer >= kiPlayers) {
        return kiHostile;
    }
    const uint8_t kbyBit = static_cast<uint8_t>(1u << p_iPlayer);
    if ((p_byEnemies & kbyBit) != 0) {
        return kiHostile;
    }
    return (p_byAllies & kbyBit) != 0 ? kiAllied : kiNeutral;
}

void CDiplomacyClnMgr::SetMyOpinion(int32_t p_iOwnerId, int32_t p_iOpinion)
{
    if (p_iOwnerId < 0 || p_iOwnerId >= kiPlayers) {
        return;
    }
    const uint8_t kbyBit = static_cast<uint8_t>(1u << p_iOwnerId);
    switch (p_iOpinion) {
    // Each case clears the opposite bit too, so a player never ends up in both masks through this
    // method.
    case kiHostile:
        m_byMyEnemies |= kbyBit;
        m_byMyAllies &= static_cast<uint8_t>(~kbyBit);
        break;
    case kiNeutral:
        m_byMyEnemies &= static_cast<uint8_t>(~kbyBit);
        m_byMyAllies &= static_cast<uint8_t>(~kbyBit);
        break;
    case kiAllied:
        m_byMyAllies |= kbyBit;
        m_byMyEnemies &= static_cast<uint8_t>(~kbyBit);
        break;
    default:
        YLogHook::Log(kpkDiplomacyChannel, kiLogWarn, "SetMyOpinion: illegal relation: %i",
                      static_cast<int>(p_iOpinion));
        break;
    }
    CEvtPointer xMsg;
    if (ZEM::BuildSGameCmd30(xMsg, static_cast<int8_t>(m_rxHost.GetLocalPlayer()), 1, m_byMyAllies, m_byMyEnemies)) {
        m_rxHost.SendToServer(xMsg);
    }
}

void CDiplomacyClnMgr::OnDiplomacyUpdate(uint8_t p_byFlag, uint8_t p_byAllies, uint8_t p_byEnemies)
{
    if (p_byFlag != 0) {
        m_byMyAllies = p_byAllies;
        m_byMyEnemies = p_byEnemies;
    } else {
        m_byTheirAllies = p_byAllies;
        m_byTheirEnemies = p_byEnemies;
    }
    m_rxHost.OnDiplomacyUpdated(m_xOnUpdate);
}

bool CDiplomacyClnMgr::ReceiveUpdate(const CMsgBlock& p_krBlock)
{
    int8_t iPlayer = 0;
    uint8_t byFlag = 0;
    uint8_t byAllies = 0;
    uint8_t byEnemies = 0;
    // A refused payload returns before either pair is touched, and the host hears nothing.
    if (!ZEM::ReadSGameCmd30(p_krBlock, iPlayer, byFlag, byAllies, byEnemies)) {
        YLogHook::Log(kpkDiplomacyChannel, kiLogWarn, "SGameCmd 30: payload refused");
        return false;
    }
    OnDiplomacyUpdate(byFlag, byAllies, byEnemies);
    return true;
}

void CDiplomacyClnMgr::Reset()
{
    m_byMyAllies = 0;
    m_byMyEnemies = 0;
    m_byTheirAllies = 0;
    m_byTheirEnemies = 0;
}

}  // namespace cln
