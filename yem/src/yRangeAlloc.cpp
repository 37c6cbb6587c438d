/*
 * Hands out ranges of [0, total) from a list of used and free entries, sorted by start and
 * covering the interval without gaps. Alloc, Free and SetRange pick one entry, SplitEntry carves
 * the range out of it, and MergeAround joins neighbours with equal flags, so used and free entries
 * alternate. Init comes first and drops whatever was there.
 */
#include "yem/yRangeAlloc.h"

#include <algorithm>

template <class T>
bool YRangeAllocBase<T>::Init(T p_iTotal)
{
    // Cleared before the check, so a refused negative total also leaves an empty list. Zero
    // succeeds, but nothing can then be allocated.
    m_axEntry.Clear();
    if (!(p_iTotal > 0)) {
        return p_iTotal == 0;
    }
    m_axEntry.AddEntry(Entry{0, p_iTotal, false});
    return true;
}

template <class T>
T YRangeAllocBase<T>::Alloc(T p_iSize, int32_t p_iStrategy)
{
    if (!(p_iSize > 0) || p_iStrategy < kiFirstFit || p_iStrategy > kiBestOfFive) {
        return kNone;
    }
    int32_t iIndex = ChooseEntry(p_iSize, p_iStrategy);
    if (iIndex < 0) {
        return kNone;
    }
    T iStart = m_axEntry[iIndex].m_iStart;
    SplitEntry(iIndex, iStart, p_iSize, true);
    return iStart;
}

// Part of a used entry may be freed: with 0 to 100 used, Free(20, 30) leaves 20 used, 30 free, 50
// used. Merging forgets allocation borders, so the caller must supply the size.
template <class T>
bool YRangeAllocBase<T>::Free(T p_iStart, T p_iSize)
{
    if (p_iStart == kNone) {
        return true;
    }
    int32_t iIndex = EntryHolding(p_iStart, p_iSize);
    if (iIndex < 0 || !m_axEntry[iIndex].m_bUsed) {
        return false;
    }
    SplitEntry(iIndex, p_iStart, p_iSize, false);
    return true;
}

// A range that crosses an entry border is refused, even if part of it already has the wanted
// state.
template <class T>
bool YRangeAllocBase<T>::SetRange(T p_iStart, T p_iSize, bool p_bUsed)
{
    int32_t iIndex = EntryHolding(p_iStart, p_iSize);
    if (iIndex < 0) {
        return false;
    }
    if (m_axEntry[iIndex].m_bUsed != p_bUsed) {
        SplitEntry(iIndex, p_iStart, p_iSize, p_bUsed);
    }
    return true;
}

// Returns -1 before the first start or on an empty list. A position past the end yields the last
// entry, so callers must check the size.
template <class T>
int32_t YRangeAllocBase<T>::FindIndex(T p_iPos) const
{
    // Entries are sorted by start: binary search for the last start <= pos.
    int32_t iLo = 0;
    int32_t iHi = m_axEntry.NumEntries() - 1;
    int32_t iFound = -1;
    while (iLo <= iHi) {
        int32_t iMid = iLo + (iHi - iLo) / 2;
        if (m_axEntry[iMid].m_iStart <= p_iPos) {
            iFound = iMid;
            iLo = iMid + 1;
        } else {
            iHi = iMid - 1;
        }
    }
    return iFound;
}

template <class T>
const typename YRangeAllocBase<T>::Entry* YRangeAllocBase<T>::GetEntry(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= m_axEntry.NumEntries()) {
        return nullptr;
    }
    return &m_axEntry[p_iIndex];
}

template <class T>
int32_t YRangeAllocBase<T>::ChooseEntry(T p_iSize, int32_t p_iStrategy) const
{
    int32_t iBest = -1;
    T iBestWaste = 0;
    int32_t iFits = 0;
    for (int32_t i = 0; i < m_axEntry.NumEntries(); ++i) {
        const Entry& krEntry = m_axEntry[i];
        if (krEntry.m_bUsed || krEntry.m_iSize < p_iSize) {
            continue;
        }
        if (p_iStrategy == kiFirstFit) {
            return i;
        }
        T iWaste = krEntry.m_iSize - p_iSize;
        // Strict comparison keeps the lowest index on ties. For size 25 and free entries of 50, 30
        // and 40, first fit takes 50, best fit takes 30.
        if (iBest < 0 || iWaste < iBestWaste) {
            iBest = i;
            iBestWaste = iWaste;
            if (iWaste == 0) {
                break;
            }
        }
        if (p_iStrategy == kiBestOfFive && ++iFits == 5) {
            break;
        }
    }
    return iBest;
}

template <class T>
int32_t YRangeAllocBase<T>::EntryHolding(T p_iStart, T p_iSize) const
{
    if (!(p_iSize > 0)) {
        return -1;
    }
    int32_t iIndex = FindIndex(p_iStart);
    if (iIndex < 0) {
        return -1;
    }
    // Differences only: start + size may not be representable.
    const Entry& krEntry = m_axEntry[iIndex];
    T iOffset = p_iStart - krEntry.m_iStart;
    // The first test keeps the subtraction in the second from going below zero. Entry 10 with size
    // 20 refuses start 25, size 10: offset 15 leaves only 5.
    if (iOffset >= krEntry.m_iSize || p_iSize > krEntry.m_iSize - iOffset) {
        return -1;
    }
    return iIndex;
}

// The range lies inside entry p_iIndex, whose flag differs from p_bUsed.
template <class T>
void YRangeAllocBase<T>::SplitEntry(int32_t p_iIndex, T p_iStart, T p_iSize, bool p_bUsed)
{
    // Copied because the entry's slot is overwritten before its old flag is needed for the tail.
    const Entry xOld = m_axEntry[p_iIndex];
    T iBefore = p_iStart - xOld.m_iStart;
    T iAfter = xOld.m_iSize - iBefore - p_iSize;
    int32_t iAt = p_iIndex;
    if (iBefore > 0) {
        m_axEntry[iAt].m_iSize = iBefore;
        m_axEntry.InsertEntry(++iAt);
    }
    m_axEntry[iAt] = Entry{p_iStart, p_iSize, p_bUsed};
    if (iAfter > 0) {
        m_axEntry.InsertEntry(iAt + 1);
        m_axEntry[iAt + 1] = Entry{p_iStart + p_iSize, iAfter, xOld.m_bUsed};
    }
    MergeAround(p_iIndex);
}

// Joins equal neighbours within two entries of the change, which is as far
// as a split reaches.
template <class T>
void YRangeAllocBase<T>::MergeAround(int32_t p_iIndex)
{
    int32_t iEnd = std::min(p_iIndex + 3, m_axEntry.NumEntries() - 1);
    int32_t j = std::max(p_iIndex - 2, 0);
    while (j < iEnd) {
        if (m_axEntry[j].m_bUsed == m_axEntry[j + 1].m_bUsed) {
            // j stays put after a join, so the grown entry is compared with its next neighbour
            // too; filling a gap between two used entries leaves one.
            m_axEntry[j].m_iSize += m_axEntry[j + 1].m_iSize;
            m_axEntry.DeleteEntry(j + 1);
            --iEnd;
        } else {
            ++j;
        }
    }
}

// The member bodies live here, so another position type needs its own instantiation.
template class YRangeAllocBase<int32_t>;
template class YRangeAllocBase<uint64_t>;
