#pragma once
// String-keyed hash table of 256 buckets. The bucket of a key is the low byte
// of YStr::Hash; each bucket keeps its keys unique and sorted in
// YStr::Compare order, so a look-up is one binary search.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;

template <class T>
struct YStrHashEntry
{
    YStr m_sKey;
    T m_xValue{};
};

// Iteration position: bucket, then index in the bucket. Starts at (0, 0).
struct YStrHashPos
{
    int32_t m_iBucket = 0;
    int32_t m_iIndex = 0;
};

// The bucket of a key, 0..255.
int32_t YStrHashBucketOf(const YStr& p_krKey);

// T is a 32-bit value or a pointer that the owner manages.
template <class T>
class YStrHash
{
public:
    static constexpr int32_t kiBuckets = 256;
    using Entry = YStrHashEntry<T>;
    using Bucket = DynArray<Entry, 16, YStdHeap>;

    // Index of the key in its bucket; an absent key is inserted at its
    // sorted place with the value T{} for the caller to set.
    int32_t InsertKey(const YStr& p_krKey)
    {
        Bucket& rxBucket = m_axBuckets[YStrHashBucketOf(p_krKey)];
        int32_t iIndex = rxBucket.SortedPosition(p_krKey, &CompareKey);
        if (iIndex == rxBucket.NumEntries() || rxBucket[iIndex].m_sKey.Compare(p_krKey.c_str()) != 0) {
            rxBucket.InsertEntry(iIndex);
            rxBucket[iIndex].m_sKey = p_krKey;
        }
        return iIndex;
    }

    // Stores the value; true when the key was there already (value replaced).
    bool Set(const YStr& p_krKey, const T& p_krValue)
    {
        Bucket& rxBucket = m_axBuckets[YStrHashBucketOf(p_krKey)];
        int32_t iOldCount = rxBucket.NumEntries();
        rxBucket[InsertKey(p_krKey)].m_xValue = p_krValue;
        return rxBucket.NumEntries() == iOldCount;
    }

    bool Find(const YStr& p_krKey, T& po_rxValue) const
    {
        const Entry* pkEntry = FindEntry(p_krKey);
        if (pkEntry == nullptr) {
            return false;
        }
        po_rxValue = pkEntry->m_xValue;
        return true;
    }

    // The stored entry of the key, null when absent.
    const Entry* FindEntry(const YStr& p_krKey) const
    {
        const Bucket& rkBucket = m_axBuckets[YStrHashBucketOf(p_krKey)];
        int32_t iIndex = rkBucket.BinarySearch(p_krKey, &CompareKey);
        return iIndex >= 0 ? &rkBucket[iIndex] : nullptr;
    }

    bool Remove(const YStr& p_krKey)
    {
        Bucket& rxBucket = m_axBuckets[YStrHashBucketOf(p_krKey)];
        int32_t iIndex = rxBucket.BinarySearch(p_krKey, &CompareKey);
        if (iIndex < 0) {
            return false;
        }
        rxBucket.DeleteEntry(iIndex);
        return true;
    }

    void Clear()
    {
        for (Bucket& rxBucket : m_axBuckets) {
            rxBucket.Clear();
        }
    }

    // The next entry, bucket by bucket and each bucket in key order; false at
    // the end. The entry stays valid until the table changes.
    bool NextEntry(YStrHashPos& p_rxPos, const Entry*& po_rpkEntry) const
    {
        while (p_rxPos.m_iBucket >= 0 && p_rxPos.m_iBucket < kiBuckets) {
            const Bucket& rkBucket = m_axBuckets[p_rxPos.m_iBucket];
            if (p_rxPos.m_iIndex >= 0 && p_rxPos.m_iIndex < rkBucket.NumEntries()) {
                po_rpkEntry = &rkBucket[p_rxPos.m_iIndex++];
                return true;
            }
            ++p_rxPos.m_iBucket;
            p_rxPos.m_iIndex = 0;
        }
        return false;
    }

    int32_t NumEntries() const
    {
        int32_t iCount = 0;
        for (const Bucket& rkBucket : m_axBuckets) {
            iCount += rkBucket.NumEntries();
        }
        return iCount;
    }

    Bucket& GetBucket(int32_t p_iBucket) { return m_axBuckets[p_iBucket & (kiBuckets - 1)]; }
    const Bucket& GetBucket(int32_t p_iBucket) const { return m_axBuckets[p_iBucket & (kiBuckets - 1)]; }

private:
    static int CompareKey(const Entry& p_krEntry, const YStr& p_krKey)
    {
        return p_krEntry.m_sKey.Compare(p_krKey.c_str());
    }

    Bucket m_axBuckets[kiBuckets];
};

// Integer values. Its Find also hands back the stored key, so the caller's
// string then shares the table's buffer.
class YStrIntHash : public YStrHash<int32_t>
{
public:
    using YStrHash<int32_t>::Find;
    bool Find(YStr& p_rsKey, int32_t& po_riValue) const;
};

// Archive form of tables with 32-bit values: the 256 buckets in order, each a
// 32-bit count, then per entry the key string and the value. Reading replaces
// the entries and files each one by its own key, so a damaged or foreign
// layout cannot leave a bucket unsorted or a key where look-ups miss it.
YArc& DoYArc(YArc& p_rxArc, YStrHash<int32_t>& p_rxHash);

// One bucket entry: the key string, then the value.
YArc& DoYArc(YArc& p_rxArc, YStrHashEntry<int32_t>& p_rxEntry);
