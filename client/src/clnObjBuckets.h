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

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The number of keys below the value in a sorted run: halving down to a
// window of 16, then counting the window's keys four at a time, so that the
// last steps are independent loads instead of a chain.
inline size_t ObjBucketCountBelow(const uint32_t* p_pkKeys, size_t p_iCount, uint32_t p_iValue)
{
    constexpr size_t kiWindow = 16;
    size_t iBase = 0;
    while (p_iCount > kiWindow) {
        const size_t iHalf = p_iCount / 2;
        iBase = p_pkKeys[iBase + iHalf] < p_iValue ? iBase + iHalf : iBase;
        p_iCount -= iHalf;
    }
    const uint32_t* pkWindow = p_pkKeys + iBase;
    size_t iBelow = 0;
    size_t i = 0;
#ifdef __SSE2__
    // Unsigned order through the signed compare: both sides biased.
    const __m128i kxBias = _mm_set1_epi32(INT32_MIN);
    const __m128i kxValue = _mm_xor_si128(_mm_set1_epi32(static_cast<int32_t>(p_iValue)), kxBias);
    __m128i xBelow = _mm_setzero_si128();
    for (; i + 4 <= p_iCount; i += 4) {
        const __m128i xKeys = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pkWindow + i)), kxBias);
        xBelow = _mm_sub_epi32(xBelow, _mm_cmplt_epi32(xKeys, kxValue));
    }
    xBelow = _mm_add_epi32(xBelow, _mm_shuffle_epi32(xBelow, 0x4E));
    xBelow = _mm_add_epi32(xBelow, _mm_shuffle_epi32(xBelow, 0xB1));
    iBelow = static_cast<size_t>(_mm_cvtsi128_si32(xBelow));
#endif
    for (; i < p_iCount; ++i) {
        iBelow += pkWindow[i] < p_iValue ? 1 : 0;
    }
    return iBase + iBelow;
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
        const size_t iAt = LowerBound(krBucket, p_iSrvHandle);
        return iAt < krBucket.m_viKeys.size() && krBucket.m_viKeys[iAt] == p_iSrvHandle ? krBucket.m_vxHandles[iAt]
                                                                                        : CClntHndl();
    }
    void Clear();

private:
    // The keys apart from the handles: a search touches only keys.
    struct TBucket
    {
        std::vector<uint32_t> m_viKeys;
        std::vector<CClntHndl> m_vxHandles;
    };

    static size_t LowerBound(const TBucket& p_krBucket, uint32_t p_iSrvHandle)
    {
        return ObjBucketCountBelow(p_krBucket.m_viKeys.data(), p_krBucket.m_viKeys.size(), p_iSrvHandle);
    }

    TBucket m_axBuckets[kiBuckets];
};

}  // namespace cln
