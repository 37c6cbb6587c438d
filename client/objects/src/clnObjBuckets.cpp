/*
 * Two lookup tables that lead to client handles. The first is keyed by GUID and keeps each bucket
 * sorted, so LowerBound finds both an entry and the place for a new one. The second is keyed by
 * server handle and is an open-addressing hash table with linear probing, in which a slot is free
 * exactly when its handle is kiNone. Insertion keeps that table at most half full, and removal
 * closes gaps, because a probe stops at the first free slot.
 */
#include "clnObjects/clnObjBuckets.h"

#include <cstddef>

namespace cln {

void CGuidBuckets::Insert(const CGuid& p_krGuid, CClntHndl p_xHandle)
{
    TBucket& rxBucket = BucketOf(p_krGuid);
    TEntry xEntry = KeyOf(p_krGuid);
    const size_t iAt = static_cast<size_t>(LowerBound(rxBucket, xEntry) - rxBucket.data());
    xEntry.m_xHandle = p_xHandle;
    // A GUID already present gets the new handle in place, so the bucket never holds a key twice.
    if (iAt < rxBucket.size() && rxBucket[iAt].m_iHigh == xEntry.m_iHigh && rxBucket[iAt].m_iLow == xEntry.m_iLow) {
        rxBucket[iAt].m_xHandle = p_xHandle;
        return;
    }
    rxBucket.insert(rxBucket.begin() + static_cast<std::ptrdiff_t>(iAt), xEntry);
}

void CGuidBuckets::Remove(const CGuid& p_krGuid)
{
    TBucket& rxBucket = BucketOf(p_krGuid);
    const TEntry xKey = KeyOf(p_krGuid);
    const size_t iAt = static_cast<size_t>(LowerBound(rxBucket, xKey) - rxBucket.data());
    if (iAt < rxBucket.size() && rxBucket[iAt].m_iHigh == xKey.m_iHigh && rxBucket[iAt].m_iLow == xKey.m_iLow) {
        rxBucket.erase(rxBucket.begin() + static_cast<std::ptrdiff_t>(iAt));
    }
}

void CGuidBuckets::Clear()
{
    for (TBucket& rxBucket : m_axBuckets) {
        // Swapping with an empty bucket gives the memory back, which clear() need not do.
        TBucket().swap(rxBucket);
    }
}

int32_t CGuidBuckets::NumEntries() const
{
    size_t iCount = 0;
    for (const TBucket& krBucket : m_axBuckets) {
        iCount += krBucket.size();
    }
    return static_cast<int32_t>(iCount);
}

void CSrvHandleBuckets::Insert(uint32_t p_iSrvHandle, CClntHndl p_xHandle)
{
    // A kiNone handle marks a free slot, so storing one would break probe runs; it is treated as a
    // removal.
    if (p_xHandle.AsInt() == CClntHndl::kiNone) {
        Remove(p_iSrvHandle);
        return;
    }
    // Replacing comes before the load check, so a known key never makes the table grow.
    if (!m_vxSlots.empty()) {
        TEntry& rxAt = m_vxSlots[SlotOf(p_iSrvHandle)];
        if (rxAt.m_xHandle.AsInt() != CClntHndl::kiNone) {
            rxAt.m_xHandle = p_xHandle;
            return;
        }
    }
    // With 16 slots the ninth entry grows the table, as (8 + 1) * 2 = 18 exceeds 16. An empty
    // table grows here too, before SlotOf indexes it.
    if ((m_iCount + 1) * 2 > m_vxSlots.size()) {
        Grow();
    }
    m_vxSlots[SlotOf(p_iSrvHandle)] = TEntry{p_iSrvHandle, p_xHandle};
    ++m_iCount;
}

void CSrvHandleBuckets::Remove(uint32_t p_iSrvHandle)
{
    if (m_vxSlots.empty()) {
        return;
    }
    uint32_t iHole = SlotOf(p_iSrvHandle);
    if (m_vxSlots[iHole].m_xHandle.AsInt() == CClntHndl::kiNone) {
        return;
    }
    // Each later entry of the run moves into the hole unless its home lies
    // after the hole (cyclically), where a probe would no longer reach it.
    for (uint32_t iNext = (iHole + 1) & m_iMask;; iNext = (iNext + 1) & m_iMask) {
        const TEntry& krNext = m_vxSlots[iNext];
        if (krNext.m_xHandle.AsInt() == CClntHndl::kiNone) {
            break;
        }
        // With 8 slots, the hole at 2 and an entry at 4: home 1 gives distance 3, not below 2, so
        // it moves; home 3 gives distance 1, so it stays.
        const uint32_t iHomeDistance = (iNext - HomeOf(krNext.m_iKey)) & m_iMask;
        if (iHomeDistance >= ((iNext - iHole) & m_iMask)) {
            m_vxSlots[iHole] = krNext;
            iHole = iNext;
        }
    }
    m_vxSlots[iHole] = TEntry{0, CClntHndl()};
    --m_iCount;
}

void CSrvHandleBuckets::Clear()
{
    std::vector<TEntry>().swap(m_vxSlots);
    m_iMask = 0;
    m_iShift = 32;
    m_iCount = 0;
}

// Returns the key's slot, or the free slot where it would go. The table must not be empty, and the
// loop ends only because a free slot exists.
uint32_t CSrvHandleBuckets::SlotOf(uint32_t p_iSrvHandle) const
{
    uint32_t i = HomeOf(p_iSrvHandle);
    while (m_vxSlots[i].m_xHandle.AsInt() != CClntHndl::kiNone && m_vxSlots[i].m_iKey != p_iSrvHandle) {
        i = (i + 1) & m_iMask;
    }
    return i;
}

void CSrvHandleBuckets::Grow()
{
    std::vector<TEntry> vxOld;
    vxOld.swap(m_vxSlots);
    // The size must stay a power of two for the mask to work, so kiMinSlots has to be one as well.
    // For 16 slots the mask is 15 and the shift 32 - 4 = 28.
    const uint32_t iSlots = vxOld.empty() ? kiMinSlots : static_cast<uint32_t>(vxOld.size()) * 2;
    m_vxSlots.assign(iSlots, TEntry{0, CClntHndl()});
    m_iMask = iSlots - 1;
    m_iShift = 32 - static_cast<uint32_t>(__builtin_ctz(iSlots));
    // Entries are placed anew because their homes change with the table size. m_iCount stays as it
    // is, since the same entries return.
    for (const TEntry& krEntry : vxOld) {
        if (krEntry.m_xHandle.AsInt() != CClntHndl::kiNone) {
            m_vxSlots[SlotOf(krEntry.m_iKey)] = krEntry;
        }
    }
}

}  // namespace cln
