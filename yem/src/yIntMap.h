#pragma once
// Integer-keyed map: pairs kept sorted by key, keys unique, found by binary
// search. The pairs live on the standard heap.
#include "yem/DynArray.h"

#include <cstdint>

template <class T>
struct YIntMapEntry
{
    int32_t m_iKey = 0;
    T m_xValue{};
};

// Keys sort in signed order. (Ordering by the wrapping difference of two
// keys agrees with it while all keys lie within 2^31 of each other, but is
// not transitive beyond that, where it would lose keys.)
template <class T = int32_t>
class YIntMap
{
public:
    using Entry = YIntMapEntry<T>;

    // Index of the key, -1 when absent.
    int32_t Find(int32_t p_iKey) const { return m_axEntries.BinarySearch(p_iKey, &CompareKey); }

    // Index of the key; an absent key is inserted at its sorted place with
    // the value T{} for the caller to set.
    int32_t Insert(int32_t p_iKey)
    {
        int32_t iIndex = m_axEntries.SortedPosition(p_iKey, &CompareKey);
        if (iIndex == m_axEntries.NumEntries() || m_axEntries[iIndex].m_iKey != p_iKey) {
            m_axEntries.InsertEntry(iIndex);
            m_axEntries[iIndex].m_iKey = p_iKey;
        }
        return iIndex;
    }

    // Removes the key; false when it was absent.
    bool Remove(int32_t p_iKey)
    {
        int32_t iIndex = Find(p_iKey);
        if (iIndex < 0) {
            return false;
        }
        m_axEntries.DeleteEntry(iIndex);
        return true;
    }

    // Removes the entry at an index; an index outside the map does nothing.
    void DeleteEntry(int32_t p_iIndex)
    {
        if (p_iIndex >= 0 && p_iIndex < m_axEntries.NumEntries()) {
            m_axEntries.DeleteEntry(p_iIndex);
        }
    }

    void Clear() { m_axEntries.Clear(); }
    int32_t NumEntries() const { return m_axEntries.NumEntries(); }
    // Entries by index, 0..NumEntries() - 1, in key order.
    Entry& operator[](int32_t p_iIndex) { return m_axEntries[p_iIndex]; }
    const Entry& operator[](int32_t p_iIndex) const { return m_axEntries[p_iIndex]; }

private:
    static int CompareKey(const Entry& p_krEntry, const int32_t& p_krKey)
    {
        return p_krEntry.m_iKey < p_krKey ? -1 : (p_krEntry.m_iKey > p_krKey ? 1 : 0);
    }

    DynArray<Entry, 16, YStdHeap> m_axEntries;
};

extern template class YIntMap<int32_t>;
