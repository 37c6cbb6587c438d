/*
 * Looks up and archives a hash from YStr keys to 32-bit integers. Writing sends each bucket in
 * index order; reading empties the hash, takes the buckets back in that order and puts their
 * entries in again through Set.
 */
#include "yem/yStrHash.h"

#include "yem/DynArrayArc.h"
#include "yem/yArc.h"

int32_t YStrHashBucketOf(const YStr& p_krKey)
{
    return static_cast<int32_t>(p_krKey.Hash() & 0xFF);
}

// On a hit the caller's key is replaced by the stored one; a miss returns before either argument
// is assigned.
bool YStrIntHash::Find(YStr& p_rsKey, int32_t& po_riValue) const
{
    const Entry* pkEntry = FindEntry(p_rsKey);
    if (pkEntry == nullptr) {
        return false;
    }
    po_riValue = pkEntry->m_xValue;
    p_rsKey = pkEntry->m_sKey;
    return true;
}

YArc& DoYArc(YArc& p_rxArc, YStrHashEntry<int32_t>& p_rxEntry)
{
    DoYArc(p_rxArc, p_rxEntry.m_sKey);
    return DoYArc(p_rxArc, p_rxEntry.m_xValue);
}

namespace {

void ReadBuckets(YArc& p_rxArc, YStrHash<int32_t>& po_rxHash)
{
    po_rxHash.Clear();
    YStrHash<int32_t>::Bucket axRead;
    for (int32_t i = 0; i < YStrHash<int32_t>::kiBuckets && p_rxArc.Reading(); ++i) {
        DoYArc(p_rxArc, axRead);
        // A bucket cut short holds entries that never arrived.
        if (!p_rxArc.Reading()) {
            break;
        }
        for (YStrHashEntry<int32_t>& rxEntry : axRead) {
            po_rxHash.Set(rxEntry.m_sKey, rxEntry.m_xValue);
        }
        // The same bucket object receives the next read, so it must start empty.
        axRead.Clear();
    }
}

}  // namespace

YArc& DoYArc(YArc& p_rxArc, YStrHash<int32_t>& p_rxHash)
{
    if (p_rxArc.Writing()) {
        for (int32_t i = 0; i < YStrHash<int32_t>::kiBuckets; ++i) {
            DoYArc(p_rxArc, p_rxHash.GetBucket(i));
        }
    } else if (p_rxArc.Reading()) {
        ReadBuckets(p_rxArc, p_rxHash);
    }
    return p_rxArc;
}
