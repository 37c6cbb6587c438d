#include "clnObjBuckets.h"

#include <algorithm>

namespace cln {

CGuidBuckets::TBucket& CGuidBuckets::BucketOf(const CGuid& p_krGuid)
{
    return m_axBuckets[HashVal(p_krGuid) & 0xFF];
}

const CGuidBuckets::TBucket& CGuidBuckets::BucketOf(const CGuid& p_krGuid) const
{
    return m_axBuckets[HashVal(p_krGuid) & 0xFF];
}

CGuidBuckets::TBucket::const_iterator CGuidBuckets::LowerBound(const TBucket& p_krBucket, const CGuid& p_krGuid)
{
    return std::lower_bound(p_krBucket.begin(), p_krBucket.end(), p_krGuid,
                            [](const TEntry& p_krEntry, const CGuid& p_krKey) {
                                return p_krEntry.m_xGuid.Compare(p_krKey) < 0;
                            });
}

void CGuidBuckets::Insert(const CGuid& p_krGuid, CClntHndl p_xHandle)
{
    TBucket& rxBucket = BucketOf(p_krGuid);
    const auto xAt = LowerBound(rxBucket, p_krGuid);
    if (xAt != rxBucket.end() && xAt->m_xGuid == p_krGuid) {
        rxBucket[static_cast<size_t>(xAt - rxBucket.begin())].m_xHandle = p_xHandle;
        return;
    }
    rxBucket.insert(xAt, TEntry{p_krGuid, p_xHandle});
}

void CGuidBuckets::Remove(const CGuid& p_krGuid)
{
    TBucket& rxBucket = BucketOf(p_krGuid);
    const auto xAt = LowerBound(rxBucket, p_krGuid);
    if (xAt != rxBucket.end() && xAt->m_xGuid == p_krGuid) {
        rxBucket.erase(xAt);
    }
}

CClntHndl CGuidBuckets::Find(const CGuid& p_krGuid) const
{
    const TBucket& krBucket = BucketOf(p_krGuid);
    const auto xAt = LowerBound(krBucket, p_krGuid);
    return xAt != krBucket.end() && xAt->m_xGuid == p_krGuid ? xAt->m_xHandle : CClntHndl();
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

CSrvHandleBuckets::TBucket::const_iterator CSrvHandleBuckets::LowerBound(const TBucket& p_krBucket,
                                                                        uint32_t p_iSrvHandle)
{
    return std::lower_bound(
        p_krBucket.begin(), p_krBucket.end(), p_iSrvHandle,
        [](const TEntry& p_krEntry, uint32_t p_iKey) { return p_krEntry.m_iSrvHandle < p_iKey; });
}

void CSrvHandleBuckets::Insert(uint32_t p_iSrvHandle, CClntHndl p_xHandle)
{
    TBucket& rxBucket = m_axBuckets[p_iSrvHandle & 0xFF];
    const auto xAt = LowerBound(rxBucket, p_iSrvHandle);
    if (xAt != rxBucket.end() && xAt->m_iSrvHandle == p_iSrvHandle) {
        rxBucket[static_cast<size_t>(xAt - rxBucket.begin())].m_xHandle = p_xHandle;
        return;
    }
    rxBucket.insert(xAt, TEntry{p_iSrvHandle, p_xHandle});
}

void CSrvHandleBuckets::Remove(uint32_t p_iSrvHandle)
{
    TBucket& rxBucket = m_axBuckets[p_iSrvHandle & 0xFF];
    const auto xAt = LowerBound(rxBucket, p_iSrvHandle);
    if (xAt != rxBucket.end() && xAt->m_iSrvHandle == p_iSrvHandle) {
        rxBucket.erase(xAt);
    }
}

CClntHndl CSrvHandleBuckets::Find(uint32_t p_iSrvHandle) const
{
    const TBucket& krBucket = m_axBuckets[p_iSrvHandle & 0xFF];
    const auto xAt = LowerBound(krBucket, p_iSrvHandle);
    return xAt != krBucket.end() && xAt->m_iSrvHandle == p_iSrvHandle ? xAt->m_xHandle : CClntHndl();
}

void CSrvHandleBuckets::Clear()
{
    for (TBucket& rxBucket : m_axBuckets) {
        TBucket().swap(rxBucket);
    }
}

}  // namespace cln
