#pragma once
// The object manager's two lookup tables: GUID to handle and server handle
// to handle, each 256 buckets of sorted entries found by bisection. The
// bucket of a GUID is the low byte of the XOR of its four words, that of a
// server handle its low byte. The handles stored are resolved by the caller,
// so a stale entry finds nothing.
#include "clnClntHndl.h"
#include "yem/yGuid.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace cln {

// The first entry not less than the key, by halving without branches on the
// comparison: the buckets are small and their searches unpredictable.
template <class T, class LESS>
const T* ObjBucketLowerBound(const T* p_pkFirst, size_t p_iCount, LESS p_xLess)
{
    if (p_iCount == 0) {
        return p_pkFirst;
    }
    while (p_iCount > 1) {
        const size_t iHalf = p_iCount / 2;
        p_pkFirst = p_xLess(p_pkFirst[iHalf]) ? p_pkFirst + iHalf : p_pkFirst;
        p_iCount -= iHalf;
    }
    return p_pkFirst + (p_xLess(*p_pkFirst) ? 1 : 0);
}

// HashVal's XOR of the four words, here where lookups can inline it.
inline uint32_t ObjGuidHash(const CGuid& p_krGuid)
{
    uint32_t aiWords[4];
    std::memcpy(aiWords, p_krGuid.GetBytes(), sizeof aiWords);
    return aiWords[0] ^ aiWords[1] ^ aiWords[2] ^ aiWords[3];
}

// The bytes of a GUID as two numbers ordered as CGuid::Compare orders them.
inline void ObjGuidKey(const CGuid& p_krGuid, uint64_t& po_riHigh, uint64_t& po_riLow)
{
    uint64_t iHigh;
    uint64_t iLow;
    std::memcpy(&iHigh, p_krGuid.GetBytes(), 8);
    std::memcpy(&iLow, p_krGuid.GetBytes() + 8, 8);
    po_riHigh = __builtin_bswap64(iHigh);
    po_riLow = __builtin_bswap64(iLow);
}

class CGuidBuckets
{
public:
    static constexpr int32_t kiBuckets = 256;

    // Find-or-insert: an equal GUID keeps its entry and takes the handle.
    void Insert(const CGuid& p_krGuid, CClntHndl p_xHandle);
    // Nothing happens when the GUID is absent.
    void Remove(const CGuid& p_krGuid);
    // -1 when absent.
    CClntHndl Find(const CGuid& p_krGuid) const
    {
        const TBucket& krBucket = m_axBuckets[ObjGuidHash(p_krGuid) & 0xFF];
        const TEntry xKey = KeyOf(p_krGuid);
        const TEntry* pkAt = LowerBound(krBucket, xKey);
        return pkAt != krBucket.data() + krBucket.size() && pkAt->m_iHigh == xKey.m_iHigh && pkAt->m_iLow == xKey.m_iLow
                   ? pkAt->m_xHandle
                   : CClntHndl();
    }
    void Clear();
    int32_t NumEntries() const;

private:
    // The GUID kept as its ordered key.
    struct TEntry
    {
        uint64_t m_iHigh;
        uint64_t m_iLow;
        CClntHndl m_xHandle;
    };
    using TBucket = std::vector<TEntry>;

    static TEntry KeyOf(const CGuid& p_krGuid)
    {
        TEntry xKey{0, 0, CClntHndl()};
        ObjGuidKey(p_krGuid, xKey.m_iHigh, xKey.m_iLow);
        return xKey;
    }
    static const TEntry* LowerBound(const TBucket& p_krBucket, const TEntry& p_krKey)
    {
        const TEntry& xKey = p_krKey;
        return ObjBucketLowerBound(p_krBucket.data(), p_krBucket.size(), [&xKey](const TEntry& p_krEntry) {
            return p_krEntry.m_iHigh < xKey.m_iHigh ||
                   (p_krEntry.m_iHigh == xKey.m_iHigh && p_krEntry.m_iLow < xKey.m_iLow);
        });
    }
    TBucket& BucketOf(const CGuid& p_krGuid) { return m_axBuckets[ObjGuidHash(p_krGuid) & 0xFF]; }

    TBucket m_axBuckets[kiBuckets];
};

class CSrvHandleBuckets
{
public:
    static constexpr int32_t kiBuckets = 256;

    void Insert(uint32_t p_iSrvHandle, CClntHndl p_xHandle);
    void Remove(uint32_t p_iSrvHandle);
    CClntHndl Find(uint32_t p_iSrvHandle) const
    {
        const TBucket& krBucket = m_axBuckets[p_iSrvHandle & 0xFF];
        const size_t iAt = LowerBound(krBucket, m_aiScales[p_iSrvHandle & 0xFF], p_iSrvHandle);
        return iAt < krBucket.size() && krBucket[iAt].m_iKey == p_iSrvHandle ? krBucket[iAt].m_xHandle : CClntHndl();
    }
    void Clear();

private:
    // Key and handle side by side: the entry found holds its handle.
    struct TEntry
    {
        uint32_t m_iKey;
        CClntHndl m_xHandle;
    };
    using TBucket = std::vector<TEntry>;

    // Server handles are mostly handed out in order, so the keys of a bucket
    // are close to evenly spaced: the place guessed from where the value
    // lies between the first and last key usually holds it. The guess
    // multiplies by the bucket's kept scale (places per key step, 32.32
    // fixed point, rounded up so even spacing lands exactly) instead of
    // dividing. A miss falls back to bisection.
    static size_t LowerBound(const TBucket& p_krBucket, uint64_t p_iScale, uint32_t p_iSrvHandle)
    {
        const size_t iCount = p_krBucket.size();
        if (iCount == 0 || p_iSrvHandle <= p_krBucket.front().m_iKey) {
            return 0;
        }
        if (p_iSrvHandle > p_krBucket.back().m_iKey) {
            return iCount;
        }
        const uint64_t iOffset = p_iSrvHandle - p_krBucket.front().m_iKey;
        const size_t iGuess = static_cast<size_t>((iOffset * p_iScale) >> 32);
        if (iGuess < iCount && p_krBucket[iGuess].m_iKey == p_iSrvHandle) {
            return iGuess;
        }
        const TEntry* pkFirst = p_krBucket.data();
        return static_cast<size_t>(
            ObjBucketLowerBound(pkFirst, iCount,
                                [p_iSrvHandle](const TEntry& p_krEntry) { return p_krEntry.m_iKey < p_iSrvHandle; }) -
            pkFirst);
    }
    // After the bucket changed: (count - 1) * 2^32 / (last - first), rounded
    // up; at most 2^32 as the keys differ, so the guess's product fits.
    void Rescale(uint32_t p_iBucket);

    TBucket m_axBuckets[kiBuckets];
    uint64_t m_aiScales[kiBuckets] = {};
};

}  // namespace cln
