#pragma once
// A position that can remember its last four recorded values. The rings of
// all such vectors live in one pool of slots, so a vector without history
// costs nothing beyond its own fields.
#include "yem/DynArray.h"
#include "yem/yVec.h"

#include <cstdint>

// Ring entries per vector.
const int32_t kiVecHistoryLength = 4;

// Slots of four vectors each, handed out from a free list. While a slot is
// free its first 32-bit word holds the index of the next free slot.
class YVec3HistoryPool
{
public:
    static constexpr int32_t kiGrowth = 16;

    // The program's pool. Never destroyed, so vectors released by static
    // destructors at exit still find it.
    static YVec3HistoryPool& Global();

    // Takes a slot, growing the pool by 16 when none is free; the most
    // recently released slot is taken first.
    int32_t Alloc();
    // Returns a slot to the free list; false for an index outside the pool.
    bool Release(int32_t p_iSlot);

    // The slot's four entries; null for an index outside the pool. Valid
    // until the pool next grows.
    Vec3* GetRing(int32_t p_iSlot);

    int32_t GetCapacity() const { return m_axSlot.NumEntries(); }
    int32_t GetUsed() const { return m_iUsed; }

private:
    struct Slot
    {
        Vec3 m_avEntry[kiVecHistoryLength];
    };
    static_assert(sizeof(Slot) == 48, "a slot is four packed vectors");

    DynArray<Slot, kiGrowth> m_axSlot;
    int32_t m_iUsed = 0;
    int32_t m_iFreeHead = -1;
};

class YVec3History : public Vec3
{
public:
    static constexpr int32_t kiSlotOff = -2;
    static constexpr int32_t kiSlotNone = -1;

    // (0, 0, 0), history on without a slot.
    YVec3History() = default;
    // The value and whether history is on; never the other's slot, which
    // stays the other's alone.
    YVec3History(const YVec3History& p_krOther);
    // The value only; this vector keeps its own history.
    YVec3History& operator=(const YVec3History& p_krOther);
    YVec3History& operator=(const Vec3& p_krvValue);
    // Releases a held slot, so a vector dropped without Release leaks none.
    ~YVec3History();

    // Switches history on after Release; a vector with history on stays as it is.
    void EnableHistory();
    // Takes a slot if needed and fills all four entries with the current
    // value. Nothing while history is off.
    void Init();
    // Writes the current value into the entry at the ring position, taking
    // and filling a slot first if needed. Nothing while history is off.
    void Record();
    // The value n entries back (n clamped to 0..4); the current value for 0
    // or while the vector has no slot.
    Vec3 GetPast(int32_t p_iBack) const;
    // Returns a held slot to the pool and switches history off.
    void Release();

    int32_t GetSlot() const { return m_iSlot; }

    // The ring entry of the current frame, shared by all vectors (0..3).
    static int32_t GetRingPosition() { return ms_iRingPos; }
    // Moves every vector on to the next ring entry; a frame hook calls this
    // once per frame before the positions are recorded.
    static void AdvanceRingPosition();

private:
    int32_t m_iSlot = kiSlotNone;

    static int32_t ms_iRingPos;
};
