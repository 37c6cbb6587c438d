// The spectator's viewed player.
#include "clnApp/clnSpectatorView.h"

namespace cln {

void CSpectatorView::SetSlotPlayer(int32_t p_iSlot, int32_t p_iPlayerID)
{
    if (p_iSlot >= 0 && p_iSlot < kiSlots) {
        m_aiSlotPlayers[p_iSlot] = p_iPlayerID;
    }
}

// Returns true only when the viewed player changes. A negative slot stops viewing; a slot beyond
// the range, or one with the player already viewed, changes nothing.
bool CSpectatorView::Switch(int32_t p_iSlot)
{
    if (p_iSlot < 0) {
        if (m_iViewed == kiNoPlayer) {
            return false;
        }
        m_iViewed = kiNoPlayer;
        return true;
    }
    if (p_iSlot >= kiSlots || m_aiSlotPlayers[p_iSlot] == m_iViewed) {
        return false;
    }
    m_iViewed = m_aiSlotPlayers[p_iSlot];
    return true;
}

}  // namespace cln
