#pragma once
// The script hash tables: 256 buckets of entries kept sorted and unique by
// key. Int keys go to bucket key & 0xff in signed order; string keys to the
// low byte of YStr::Hash in strcmp order. The bucket layout is the archive
// form, so it stays fixed.
#include "yem/DynArray.h"
#include "yem/yArc.h"
#include "yem/yStr.h"

#include <cstdint>

// Walk position: bucket, position in the bucket, entries returned minus one.
struct CZslHashIter
{
    int32_t m_iBucket = 0;
    int32_t m_iPos = 0;
    int32_t m_iIndex = -1;

    void Reset() { *this = CZslHashIter(); }
};

// Key traits: bucket and order.
struct CZslHashIntKey
{
    using Key = int32_t;
    // Buckets searched no further than this many entries are counted, not
    // halved (see LowerBound).
    static constexpr int32_t kiCountBelow = 16;
    static int32_t BucketOf(int32_t p_iKey) { return p_iKey & 0xff; }
    static int Compare(int32_t p_iA, int32_t p_iB) { return p_iA < p_iB ? -1 : (p_iA > p_iB ? 1 : 0); }
};

struct CZslHashStrKey
{
    using Key = YStr;
    // A text comparison costs too much to count a run of them.
    static constexpr int32_t kiCountBelow = 1;
    static int32_t BucketOf(const YStr& p_krKey) { return static_cast<int32_t>(p_krKey.Hash() & 0xffu); }
    static int Compare(const YStr& p_krA, const YStr& p_krB) { return p_krA.Compare(p_krB.c_str()); }
};

template <class KT, class V>
class CZslHashTable
{
public:
    using Key = typename KT::Key;
    static constexpr int32_t kiBuckets = 256;

    struct Entry
    {
        Key m_xKey{};
        V m_xValue{};
    };
    using Bucket = DynArray<Entry, 16, YStdHeap>;

    // True when the key was there already and its value got replaced.
    bool Set(const Key& p_krKey, const V& p_krValue)
    {
        Bucket& rxBucket = m_axBuckets[KT::BucketOf(p_krKey)];
        int32_t iPos = LowerBound(rxBucket, p_krKey);
        bool bFound = iPos < rxBucket.NumEntries() && KT::Compare(rxBucket[iPos].m_xKey, p_krKey) == 0;
        if (!bFound) {
            rxBucket.InsertEntry(iPos);
            rxBucket[iPos].m_xKey = p_krKey;
        }
        rxBucket[iPos].m_xValue = p_krValue;
        return bFound;
    }

    // The stored entry, null when absent.
    const Entry* FindEntry(const Key& p_krKey) const
    {
        const Bucket& rkBucket = m_axBuckets[KT::BucketOf(p_krKey)];
        int32_t iPos = LowerBound(rkBucket, p_krKey);
        return iPos < rkBucket.NumEntries() && KT::Compare(rkBucket[iPos].m_xKey, p_krKey) == 0 ? &rkBucket[iPos]
                                                                                                : nullptr;
    }

    bool Remove(const Key& p_krKey)
    {
        Bucket& rxBucket = m_axBuckets[KT::BucketOf(p_krKey)];
        int32_t iPos = LowerBound(rxBucket, p_krKey);
        if (iPos >= rxBucket.NumEntries() || KT::Compare(rxBucket[iPos].m_xKey, p_krKey) != 0) {
            return false;
        }
        rxBucket.DeleteEntry(iPos);
        return true;
    }

    void Clear()
    {
        for (Bucket& rxBucket : m_axBuckets) {
            rxBucket.Clear();
        }
    }

    // One walk step; an exhausted walk stays on bucket 255 and keeps failing.
    const Entry* Next(CZslHashIter& p_rxIter) const
    {
        if (p_rxIter.m_iBucket < 0 || p_rxIter.m_iBucket >= kiBuckets || p_rxIter.m_iPos < 0) {
            return nullptr;
        }
        while (p_rxIter.m_iPos >= m_axBuckets[p_rxIter.m_iBucket].NumEntries()) {
            if (p_rxIter.m_iBucket >= kiBuckets - 1) {
                return nullptr;
            }
            p_rxIter.m_iPos = 0;
            ++p_rxIter.m_iBucket;
        }
        const Entry* pkEntry = &m_axBuckets[p_rxIter.m_iBucket][p_rxIter.m_iPos];
        ++p_rxIter.m_iPos;
        ++p_rxIter.m_iIndex;
        return pkEntry;
    }

    const Bucket& GetBucket(int32_t p_iBucket) const { return m_axBuckets[p_iBucket & (kiBuckets - 1)]; }

    // 256 buckets of a 32-bit count and the entries. Reading files every
    // entry by its own key into a fresh table, growing only as entries really
    // arrive; the table is replaced only when the whole form was read.
    bool DoYArc(YArc& p_rxArc)
    {
        if (!p_rxArc.Reading()) {
            for (Bucket& rxBucket : m_axBuckets) {
                int32_t iCount = rxBucket.NumEntries();
                ::DoYArc(p_rxArc, iCount);
                for (Entry& rxEntry : rxBucket) {
                    ::DoYArc(p_rxArc, rxEntry.m_xKey);
                    ::DoYArc(p_rxArc, rxEntry.m_xValue);
                }
            }
            return p_rxArc.IsOpen();
        }
        CZslHashTable xRead;
        for (int32_t iBucket = 0; iBucket < kiBuckets; ++iBucket) {
            uint32_t iCount = 0;
            ::DoYArc(p_rxArc, iCount);
            for (uint32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
                Entry xEntry;
                ::DoYArc(p_rxArc, xEntry.m_xKey);
                ::DoYArc(p_rxArc, xEntry.m_xValue);
                if (p_rxArc.IsOpen()) {
                    xRead.Set(xEntry.m_xKey, xEntry.m_xValue);
                }
            }
            if (!p_rxArc.IsOpen()) {
                return false;
            }
        }
        TakeFrom(xRead);
        return true;
    }

private:
    // The first entry not below the key. Written so the steps compile to
    // conditional moves: random int look-ups otherwise pay a mispredicted
    // branch per step. The last few entries are counted instead: their
    // comparisons do not wait on each other as halving steps do.
    static int32_t LowerBound(const Bucket& p_krBucket, const Key& p_krKey)
    {
        const Entry* pkFirst = p_krBucket.GetData();
        const Entry* pkAt = pkFirst;
        int32_t iLeft = p_krBucket.NumEntries();
        while (iLeft > KT::kiCountBelow) {
            const int32_t iHalf = iLeft / 2;
            const bool bBelow = KT::Compare(pkAt[iHalf].m_xKey, p_krKey) < 0;
            pkAt = bBelow ? pkAt + iHalf + 1 : pkAt;
            iLeft = bBelow ? iLeft - iHalf - 1 : iHalf;
        }
        int32_t iBelow = 0;
        for (int32_t i = 0; i < iLeft; ++i) {
            iBelow += KT::Compare(pkAt[i].m_xKey, p_krKey) < 0 ? 1 : 0;
        }
        return static_cast<int32_t>(pkAt - pkFirst) + iBelow;
    }

    void TakeFrom(const CZslHashTable& p_krOther)
    {
        for (int32_t i = 0; i < kiBuckets; ++i) {
            m_axBuckets[i] = p_krOther.m_axBuckets[i];
        }
    }

    Bucket m_axBuckets[kiBuckets];
};

using CZslHashIntString = CZslHashTable<CZslHashIntKey, YStr>;
using CZslHashIntFloat = CZslHashTable<CZslHashIntKey, float>;
using CZslHashIntInt = CZslHashTable<CZslHashIntKey, int32_t>;
using CZslHashStringInt = CZslHashTable<CZslHashStrKey, int32_t>;
using CZslHashStringFloat = CZslHashTable<CZslHashStrKey, float>;
using CZslHashStringString = CZslHashTable<CZslHashStrKey, YStr>;
