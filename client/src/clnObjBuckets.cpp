/*
 * Keeps the entries of both lookup tables sorted as they come and go. Inserting and removing first
 * find the key's place, then compare the key stored there, since the place alone does not say
 * whether the key is present. The server handle table also holds a scale for each bucket, which
 * its search relies on, so adding or erasing an entry is followed by Rescale; replacing a handle
 * moves no key and needs none.
 */
#include "clnObjBuckets.h"

#include <algorithm>
#include <iterator>

namespace cln {

void CGuidBuckets::Insert(const CGuid& p_krGuid, CClntHndl p_xHandle)
{
    TBucket& rxBucket = BucketOf(p_krGuid);
    TEntry xEntry = KeyOf(p_krGuid);
    const size_t iAt = static_cast<size_t>(LowerBound(rxBucket, xEntry) - rxBucket.data());
    xEntry.m_xHandle = p_xHandle;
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
        // The swap with an empty vector also gives the memory back, which clear() would not.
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
    const uint32_t iBucket = p_iSrvHandle & 0xFF;
    TBucket& rxBucket = m_axBuckets[iBucket];
    const size_t iAt = LowerBound(rxBucket, m_aiScales[iBucket], p_iSrvHandle);
    if (iAt < rxBucket.size() && rxBucket[iAt].m_iKey == p_iSrvHandle) {
        rxBucket[iAt].m_xHandle = p_xHandle;
        return;
    }
    rxBucket.insert(rxBucket.begin() + static_cast<std::ptrdiff_t>(iAt), TEntry{p_iSrvHandle, p_xHandle});
    Rescale(iBucket);
}

void CSrvHandleBuckets::Remove(uint32_t p_iSrvHandle)
{
    const uint32_t iBucket = p_iSrvHandle & 0xFF;
    TBucket& rxBucket = m_axBuckets[iBucket];
    const size_t iAt = LowerBound(rxBucket, m_aiScales[iBucket], p_iSrvHandle);
    if (iAt < rxBucket.size() && rxBucket[iAt].m_iKey == p_iSrvHandle) {
        rxBucket.erase(rxBucket.begin() + static_cast<std::ptrdiff_t>(iAt));
        Rescale(iBucket);
    }
}

void CSrvHandleBuckets::Clear()
{
    for (TBucket& rxBucket : m_axBuckets) {
        TBucket().swap(rxBucket);
    }
    std::fill(std::begin(m_aiScales), std::end(m_aiScales), uint64_t{0});
}

void CSrvHandleBuckets::Rescale(uint32_t p_iBucket)
{
    const TBucket& krBucket = m_axBuckets[p_iBucket];
    // One key has a span of 0, which would divide by zero below. LowerBound settles such buckets
    // by comparing with the first and last key alone.
    if (krBucket.size() < 2) {
        m_aiScales[p_iBucket] = 0;
        return;
    }
    const uint64_t iSpan = krBucket.back().m_iKey - krBucket.front().m_iKey;
    const uint64_t iPlaces = static_cast<uint64_t>(krBucket.size() - 1) << 32;
    // Keys 0x05, 0x105 and 0x205 span 512 over 2 places, so the scale is 2^33 / 512 = 2^24; key
    // 0x105 has offset 256, and 256 * 2^24 >> 32 guesses index 1.
    m_aiScales[p_iBucket] = (iPlaces + iSpan - 1) / iSpan;
}

}  // namespace cln
