/*
 * Finds and recycles mesh instances by key. A key is hashed to one of 256 buckets, and bisection
 * in that sorted bucket gives the index of a slot. Add takes a slot from the free list and files
 * its key, Lookup finds it again and stamps it, and Remove drops the key and puts the slot back on
 * the free list. The matrix is stored with the instance but takes no part in hashing or comparing,
 * so callers detect a moved object through IsMatrixChanged.
 */
#include "veskCore/veskMeshInstanceTable.h"

#include "yem/yCrc32.h"

#include <cstring>

namespace Vesk {

int32_t CMeshInstanceTable::BucketOf(const CMeshInstanceDesc& p_krKey)
{
    // Words in little-endian order, the pointer-sized ones whole.
    uint8_t acBytes[3 * sizeof(uintptr_t) + 8];
    size_t iAt = 0;
    for (uintptr_t iWord : p_krKey.m_aiKey) {
        for (size_t b = 0; b < sizeof(uintptr_t); ++b) {
            acBytes[iAt++] = uint8_t(iWord >> (8 * b));
        }
    }
    // The hash must cover the same five values that CompareKeys looks at, or equal keys could land
    // in different buckets. The order of the words may differ between the two.
    const uint32_t aiTail[2] = {uint32_t(p_krKey.m_iFormat), p_krKey.m_iKey3};
    for (uint32_t iWord : aiTail) {
        for (size_t b = 0; b < 4; ++b) {
            acBytes[iAt++] = uint8_t(iWord >> (8 * b));
        }
    }
    return int32_t(YCrc32(acBytes, int32_t(iAt), 0) & 0xFFu);
}

// Widening to 64 bits lets one loop compare pointer-sized and 32-bit words alike. The format is
// compared unsigned, so -1 sorts after 32.
int32_t CMeshInstanceTable::CompareKeys(const CMeshInstanceDesc& p_krA, const CMeshInstanceDesc& p_krB)
{
    const uint64_t aiA[5] = {p_krA.m_iKey3, p_krA.m_aiKey[1], p_krA.m_aiKey[0], p_krA.m_aiKey[2],
                             uint32_t(p_krA.m_iFormat)};
    const uint64_t aiB[5] = {p_krB.m_iKey3, p_krB.m_aiKey[1], p_krB.m_aiKey[0], p_krB.m_aiKey[2],
                             uint32_t(p_krB.m_iFormat)};
    for (int32_t i = 0; i < 5; ++i) {
        if (aiA[i] != aiB[i]) {
            return aiA[i] < aiB[i] ? -1 : 1;
        }
    }
    return 0;
}

// Lower-bound search. With three keys A < B < C and a key between B and C, the middle goes to 1,
// then 2, and the result is 2, where an insert keeps the order.
size_t CMeshInstanceTable::FindInBucket(const std::vector<SKeyEntry>& p_krBucket, const CMeshInstanceDesc& p_krKey,
                                        bool& po_rbFound)
{
    size_t iLo = 0;
    size_t iHi = p_krBucket.size();
    while (iLo < iHi) {
        const size_t iMid = (iLo + iHi) / 2;
        const int32_t iCmp = CompareKeys(p_krBucket[iMid].m_xKey, p_krKey);
        if (iCmp == 0) {
            po_rbFound = true;
            return iMid;
        }
        if (iCmp < 0) {
            iLo = iMid + 1;
        } else {
            iHi = iMid;
        }
    }
    po_rbFound = false;
    return iLo;
}

int32_t CMeshInstanceTable::Lookup(const CMeshInstanceDesc& p_krKey, int32_t p_iPassStamp)
{
    const std::vector<SKeyEntry>& rkBucket = m_avxBuckets[BucketOf(p_krKey)];
    bool bFound = false;
    const size_t iAt = FindInBucket(rkBucket, p_krKey, bFound);
    if (!bFound) {
        return kiUnknown;
    }
    const int32_t iIndex = rkBucket[iAt].m_iIndex;
    CMeshInstance& rxInst = m_vxSlots[size_t(iIndex)];
    // A key whose word 0 is null may be returned repeatedly in one pass. New instances carry stamp
    // 0, so pass stamp 0 would count them as already returned.
    if (rxInst.m_iLookupStamp == p_iPassStamp && p_krKey.m_aiKey[0] != 0) {
        return kiAlreadyReturned;
    }
    rxInst.m_iLookupStamp = p_iPassStamp;
    return iIndex;
}

// The touch frame stays 0 here, so the caller must set it before RemoveUntouched runs for another
// frame.
int32_t CMeshInstanceTable::Add(const CMeshInstanceDesc& p_krDesc, int32_t p_iFrame)
{
    if (m_viFree.empty()) {
        const int32_t iFirst = NumSlots();
        // Growing may move the slots, which invalidates pointers obtained from Get; indices stay
        // valid.
        m_vxSlots.resize(m_vxSlots.size() + kiSlotStep);
        // Pushed ascending, so the highest new index is handed out first.
        for (int32_t i = 0; i < kiSlotStep; ++i) {
            m_viFree.push_back(iFirst + i);
        }
    }
    const int32_t iIndex = m_viFree.back();
    m_viFree.pop_back();
    CMeshInstance& rxInst = m_vxSlots[size_t(iIndex)];
    rxInst = CMeshInstance();
    rxInst.m_xDesc = p_krDesc;
    rxInst.m_bInUse = true;
    rxInst.m_iReleaseFrame = p_iFrame;
    std::vector<SKeyEntry>& rxBucket = m_avxBuckets[BucketOf(p_krDesc)];
    bool bFound = false;
    const size_t iAt = FindInBucket(rxBucket, p_krDesc, bFound);
    // On a duplicate key the entry moves to the new slot. The older instance stays in use, though
    // Lookup no longer reaches it.
    if (bFound) {
        rxBucket[iAt].m_iIndex = iIndex;
    } else {
        rxBucket.insert(rxBucket.begin() + ptrdiff_t(iAt), SKeyEntry{p_krDesc, uint32_t(BucketOf(p_krDesc)), iIndex});
    }
    return iIndex;
}

bool CMeshInstanceTable::IsValid(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumSlots() && m_vxSlots[size_t(p_iIndex)].m_bInUse;
}

CMeshInstance* CMeshInstanceTable::Get(int32_t p_iIndex)
{
    return IsValid(p_iIndex) ? &m_vxSlots[size_t(p_iIndex)] : nullptr;
}

bool CMeshInstanceTable::IsMatrixChanged(const float p_afStored[16], const float p_afGiven[16])
{
    for (int32_t i = 0; i < 16; ++i) {
        // A tolerance of 0.001 per element: a difference of 0.0005 scales to 0.5 and is ignored,
        // 0.002 scales to 2 and counts. The negated test below also reports NaN as a change.
        const float fScaled = (p_afStored[i] - p_afGiven[i]) * 1000.0f;
        // Truncated toward zero; a difference beyond int range is a change too.
        if (!(fScaled < 1.0f && fScaled > -1.0f)) {
            return true;
        }
    }
    return false;
}

// The index must be that of a slot in use; nothing is checked here.
void CMeshInstanceTable::Remove(int32_t p_iIndex)
{
    CMeshInstance& rxInst = m_vxSlots[size_t(p_iIndex)];
    std::vector<SKeyEntry>& rxBucket = m_avxBuckets[BucketOf(rxInst.m_xDesc)];
    bool bFound = false;
    const size_t iAt = FindInBucket(rxBucket, rxInst.m_xDesc, bFound);
    // A newer instance of the same key owns the entry now: leave it.
    if (bFound && rxBucket[iAt].m_iIndex == p_iIndex) {
        rxBucket.erase(rxBucket.begin() + ptrdiff_t(iAt));
    }
    rxInst.m_bInUse = false;
    // Only the pointer is dropped, so the buffer has to be released beforehand, as the callback of
    // RemoveUntouched can do.
    rxInst.m_pxBuffer = nullptr;
    m_viFree.push_back(p_iIndex);
}

void CMeshInstanceTable::Clear()
{
    m_vxSlots.clear();
    m_viFree.clear();
    for (std::vector<SKeyEntry>& rxBucket : m_avxBuckets) {
        rxBucket.clear();
    }
}

int32_t CMeshInstanceTable::NumInUse() const
{
    int32_t iCount = 0;
    for (const CMeshInstance& rkInst : m_vxSlots) {
        iCount += rkInst.m_bInUse ? 1 : 0;
    }
    return iCount;
}

}  // namespace Vesk
