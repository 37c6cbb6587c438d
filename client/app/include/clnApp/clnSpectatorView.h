#pragma once
// The player a spectator watches: the player id of each of the 16 slot
// records and the viewed record, whose id is -2 while no player is viewed.
#include <cstdint>

namespace cln {

class CSpectatorView
{
public:
    static constexpr int32_t kiSlots = 16;
    static constexpr int32_t kiNoPlayer = -2;

    // Ids for slots outside 0..15 are ignored.
    void SetSlotPlayer(int32_t p_iSlot, int32_t p_iPlayerID);
    int32_t GetViewedPlayer() const { return m_iViewed; }
    // Negative: stop viewing (true when a player was viewed). Else view the
    // player of that slot record (true when it differs from the viewed
    // one); a slot outside the records gives false.
    bool Switch(int32_t p_iSlot);

private:
    int32_t m_aiSlotPlayers[kiSlots] = {-2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2};
    int32_t m_iViewed = kiNoPlayer;
};

}  // namespace cln
