#pragma once
// The object manager's two lookup tables: GUID to handle and server handle
// to handle, each 256 buckets of sorted entries found by bisection. The
// bucket of a GUID is the low byte of the XOR of its four words, that of a
// server handle its low byte. The handles stored are resolved by the caller,
// so a stale entry finds nothing.
#include "clnClntHndl.h"
#include "yem/yGuid.h"

#include <cstdint>
#include <vector>

namespace cln {

class CGuidBuckets
{
public:
    static constexpr int32_t kiBuckets = 256;

    // Find-or-insert: an equal GUID keeps its entry and takes the handle.
    void Insert(const CGuid& p_krGuid, CClntHndl p_xHandle);
    // Nothing happens when the GUID is absent.
    void Remove(const CGuid& p_krGuid);
    // -1 when absent.
    CClntHndl Find(const CGuid& p_krGuid) const;
    void Clear();
    int32_t NumEntries() const;

private:
    struct TEntry
    {
        CGuid m_xGuid;
        CClntHndl m_xHandle;
    };
    using TBucket = std::vector<TEntry>;

    static TBucket::const_iterator LowerBound(const TBucket& p_krBucket, const CGuid& p_krGuid);
    TBucket& BucketOf(const CGuid& p_krGuid);
    const TBucket& BucketOf(const CGuid& p_krGuid) const;

    TBucket m_axBuckets[kiBuckets];
};

class CSrvHandleBuckets
{
public:
    static constexpr int32_t kiBuckets = 256;

    void Insert(uint32_t p_iSrvHandle, CClntHndl p_xHandle);
    void Remove(uint32_t p_iSrvHandle);
    CClntHndl Find(uint32_t p_iSrvHandle) const;
    void Clear();

private:
    struct TEntry
    {
        uint32_t m_iSrvHandle;
        CClntHndl m_xHandle;
    };
    using TBucket = std::vector<TEntry>;

    static TBucket::const_iterator LowerBound(const TBucket& p_krBucket, uint32_t p_iSrvHandle);

    TBucket m_axBuckets[kiBuckets];
};

}  // namespace cln
