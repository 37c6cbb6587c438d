#pragma once
// The object manager's two lookup tables: GUID to handle, 256 buckets of
// sorted entries found by bisection (the bucket of a GUID is the low byte of
// the XOR of its four words), and server handle to handle, a flat hash table.
// The handles stored are resolved by the caller, so a stale entry finds
// nothing.
#include "clnObjects/clnClntHndl.h"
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

// Server handle to handle as one open-addressing table: power-of-two
// capacity at most half full, linear probing, removal by shifting the
// following run back so no tombstones build up. The keys come off the wire,
// so their place comes from a multiplicative hash of all 32 bits: keys that
// share their low bits still spread. A slot holding no object is empty.
class CSrvHandleBuckets
{
public:
    // An invalid handle stores nothing: the key is then absent.
    void Insert(uint32_t p_iSrvHandle, CClntHndl p_xHandle);
    void Remove(uint32_t p_iSrvHandle);
    CClntHndl Find(uint32_t p_iSrvHandle) const
    {
        if (m_vxSlots.empty()) {
            return CClntHndl();
        }
        for (uint32_t i = HomeOf(p_iSrvHandle);; i = (i + 1) & m_iMask) {
            const TEntry& krEntry = m_vxSlots[i];
            if (krEntry.m_iKey == p_iSrvHandle || krEntry.m_xHandle.AsInt() == CClntHndl::kiNone) {
                return krEntry.m_xHandle;
            }
        }
    }
    void Clear();
    int32_t NumEntries() const { return static_cast<int32_t>(m_iCount); }

private:
    struct TEntry
    {
        uint32_t m_iKey;
        CClntHndl m_xHandle;
    };
    static constexpr uint32_t kiMinSlots = 16;

    uint32_t HomeOf(uint32_t p_iSrvHandle) const { return (p_iSrvHandle * 0x9E3779B1u) >> m_iShift; }
    // The slot holding the key, or the empty slot ending its run.
    uint32_t SlotOf(uint32_t p_iSrvHandle) const;
    void Grow();

    std::vector<TEntry> m_vxSlots;
    uint32_t m_iMask = 0;
    uint32_t m_iShift = 32;
    uint32_t m_iCount = 0;
};

}  // namespace cln
