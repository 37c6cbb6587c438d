/*
 * Wraps the index in its own type and stores whatever value it is given unclamped, so IsValid
 * decides whether Get lies in the slot range.
 */
#pragma once
// The index of a player slot: 0 to 15, -1 for none.
#include <compare>
#include <cstdint>

namespace ZEM {

class CPlayerSlotID
{
public:
    static constexpr int32_t kiFirst = 0;
    static constexpr int32_t kiLast = 15;
    static constexpr int32_t kiInvalid = -1;

    CPlayerSlotID() = default;
    explicit CPlayerSlotID(int32_t p_iValue) : m_iValue(p_iValue) {}

    static CPlayerSlotID First() { return CPlayerSlotID(kiFirst); }
    static CPlayerSlotID Last() { return CPlayerSlotID(kiLast); }
    static CPlayerSlotID Invalid() { return CPlayerSlotID(); }

    int32_t Get() const { return m_iValue; }
    bool IsValid() const { return m_iValue >= kiFirst && m_iValue <= kiLast; }
    // Stepping past 15 gives 16, where IsValid turns false and can end a loop begun at First; from
    // -1 it gives slot 0.
    void Incr() { ++m_iValue; }
    void SetInvalid() { m_iValue = kiInvalid; }
    // "PlayerSlot: %d" to the dump output.
    void Dump() const;

    // Also supplies ==; the invalid -1 orders before slot 0.
    auto operator<=>(const CPlayerSlotID&) const = default;

private:
    int32_t m_iValue = kiInvalid;
};

}  // namespace ZEM
