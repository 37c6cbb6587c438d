#include "clnObjBuckets.h"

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
    TBucket& rxBucket = m_axBuckets[p_iSrvHandle & 0xFF];
    const size_t iAt = LowerBound(rxBucket, p_iSrvHandle);
    if (iAt < rxBucket.size() && rxBucket[iAt].m_iKey == p_iSrvHandle) {
        rxBucket[iAt].m_xHandle = p_xHandle;
        return;
    }
    rxBucket.insert(rxBucket.begin() + static_cast<std::ptrdiff_t>(iAt), TEntry{p_iSrvHandle, p_xHandle});
}

void CSrvHandleBuckets::Remove(uint32_t p_iSrvHandle)
{
    TBucket& rxBucket = m_axBuckets[p_iSrvHandle & 0xFF];
    const size_t iAt = LowerBound(rxBucket, p_iSrvHandle);
    if (iAt < rxBucket.size() && rxBucket[iAt].m_iKey == p_iSrvHandle) {
        rxBucket.erase(rxBucket.begin() + static_cast<std::ptrdiff_t>(iAt));
    }
}

void CSrvHandleBuckets::Clear()
{
    for (TBucket& rxBucket : m_axBuckets) {
        TBucket().swap(rxBucket);
    }
}

}  // namespace cln
