#pragma once
// Partition of one linear space [0, total) into used and free ranges. Only the
// bookkeeping: the owner keeps whatever the positions stand for (memory of a
// block, vertices of a heap page, offsets of shared memory).
#include "yem/DynArray.h"

#include <cstdint>

template <class T>
class YRangeAllocBase
{
public:
    // Alloc strategies.
    static constexpr int32_t kiFirstFit = 0;
    // Smallest waste; among equal wastes the first.
    static constexpr int32_t kiBestFit = 1;
    // As best fit, but looks at no more than five fitting ranges.
    static constexpr int32_t kiBestOfFive = 2;

    // The start that Alloc gives for "none": -1, all ones for the unsigned form.
    static constexpr T kNone = static_cast<T>(-1);

    struct Entry
    {
        T m_iStart;
        T m_iSize;
        bool m_bUsed;
    };

    // One free range over the whole space. A space of no positions has no
    // entries; false for a negative total.
    bool Init(T p_iTotal);
    void Clear() { m_axEntry.Clear(); }

    // Marks a free range of p_iSize used and returns its start; kNone when
    // nothing fits, the size is not positive or the strategy is unknown.
    T Alloc(T p_iSize, int32_t p_iStrategy);

    // Returns a range to the free space. Freeing kNone does nothing and is
    // no failure. Refused (false, nothing changes) unless the range lies
    // wholly inside one used range: this catches double frees and ranges
    // outside the space.
    bool Free(T p_iStart, T p_iSize);

    // Marks [start, start + size) used or free, splitting its entry and
    // merging equal neighbours. Refused (false) unless the range is not empty
    // and lies inside one entry.
    bool SetRange(T p_iStart, T p_iSize, bool p_bUsed);

    // The last entry whose start is not above the position; -1 before the
    // first entry or in an empty allocator.
    int32_t FindIndex(T p_iPos) const;

    int32_t NumEntries() const { return m_axEntry.NumEntries(); }
    // Null for an index outside the list.
    const Entry* GetEntry(int32_t p_iIndex) const;

private:
    int32_t ChooseEntry(T p_iSize, int32_t p_iStrategy) const;
    // The entry that wholly holds a non-empty range, -1 when none does.
    int32_t EntryHolding(T p_iStart, T p_iSize) const;
    void SplitEntry(int32_t p_iIndex, T p_iStart, T p_iSize, bool p_bUsed);
    void MergeAround(int32_t p_iIndex);

    DynArray<Entry, 16> m_axEntry;
};

extern template class YRangeAllocBase<int32_t>;
extern template class YRangeAllocBase<uint64_t>;

// Classes rather than aliases so that callers can declare them ahead.
class YRangeAlloc : public YRangeAllocBase<int32_t>
{};

class YRangeAlloc64 : public YRangeAllocBase<uint64_t>
{};
