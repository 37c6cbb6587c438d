/*
 * Maps file names to entry numbers through hash buckets, each kept sorted by name for a position
 * search.
 */
#include "yem/yFileWatch.h"

int32_t YFileTimeTable::FindOrAdd(const YStr& p_krName, int64_t p_iTime)
{
    DynArray<Key>& rxBucket = m_vxBuckets[p_krName.Hash() & (kiBuckets - 1)];
    const auto Order = [](const Key& p_krKey, const YStr& p_krSought) {
        return p_krKey.m_sName.Compare(p_krSought.c_str());
    };
    const int32_t iPos = rxBucket.SortedPosition(p_krName, Order);
    // A name already known keeps its stored time; p_iTime is used only for a new entry.
    if (iPos < rxBucket.NumEntries() && rxBucket[iPos].m_sName == p_krName) {
        return rxBucket[iPos].m_iEntry;
    }
    const int32_t iEntry = m_vxEntries.NewEntry();
    m_vxEntries[iEntry].m_sName = p_krName;
    m_vxEntries[iEntry].m_iTime = p_iTime;
    rxBucket.InsertEntry(iPos);
    rxBucket[iPos].m_sName = p_krName;
    rxBucket[iPos].m_iEntry = iEntry;
    return iEntry;
}
