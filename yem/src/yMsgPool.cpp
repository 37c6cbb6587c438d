#include "yem/yMsgPool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

// ---- chunk ----

CMsgBlockPool::CChunk::~CChunk()
{
    ::operator delete(m_pData);
}

bool CMsgBlockPool::CChunk::IsSlotUsed(int32_t p_iSlot) const
{
    return (m_viOccupied[p_iSlot >> 6] >> (p_iSlot & 63)) & 1u;
}

namespace {

// The 128-bit value (p_iHigh, p_iLow) shifted right by 0..63 bits; the low
// half of the result.
uint64_t ShiftDown(uint64_t p_iLow, uint64_t p_iHigh, int32_t p_iBits)
{
    return p_iBits == 0 ? p_iLow : (p_iLow >> p_iBits) | (p_iHigh << (64 - p_iBits));
}

}  // namespace

// Word by word: bit i of the result is set when the free bits i..i+k-1 of
// this word and the next are all clear. Runs of up to 64 slots starting in
// a word end in it or the next, so the first such bit is the first fit.
int32_t CMsgBlockPool::CChunk::FindFreeRun(int32_t p_iSlots) const
{
    if (p_iSlots < 1 || p_iSlots > 64 || m_iUsed + p_iSlots > kiSlotsPerChunk) {
        return -1;
    }
    for (int32_t iWord = 0; iWord < kiWords; ++iWord) {
        uint64_t iStarts = ~m_viOccupied[iWord];
        if (iStarts == 0) {
            continue;
        }
        // Slots past the chunk's end count as occupied.
        const uint64_t iNextFree = iWord + 1 < kiWords ? ~m_viOccupied[iWord + 1] : 0;
        uint64_t iHigh = iNextFree;
        int32_t iCovered = 1;
        while (iCovered * 2 <= p_iSlots && iStarts != 0) {
            const uint64_t iLow = iStarts & ShiftDown(iStarts, iHigh, iCovered);
            iHigh &= iHigh >> iCovered;
            iStarts = iLow;
            iCovered *= 2;
        }
        if (iCovered < p_iSlots) {
            iStarts &= ShiftDown(iStarts, iHigh, p_iSlots - iCovered);
        }
        if (iStarts != 0) {
            return iWord * 64 + std::countr_zero(iStarts);
        }
    }
    return -1;
}

uint64_t CMsgBlockPool::CChunk::RunMask(int32_t p_iWord, int32_t p_iFirst, int32_t p_iCount)
{
    const int32_t iBegin = std::max(p_iFirst, p_iWord * 64);
    const int32_t iEnd = std::min(p_iFirst + p_iCount, p_iWord * 64 + 64);
    if (iBegin >= iEnd) {
        return 0;
    }
    const int32_t iBits = iEnd - iBegin;
    const uint64_t iOnes = iBits == 64 ? ~uint64_t{0} : (uint64_t{1} << iBits) - 1;
    return iOnes << (iBegin - p_iWord * 64);
}

void* CMsgBlockPool::CChunk::Alloc(uint32_t p_iBytes)
{
    if (p_iBytes == 0 || p_iBytes > kiPooledLimit) {
        return nullptr;
    }
    const int32_t iSlots = static_cast<int32_t>((p_iBytes + kiSlotBytes - 1) / kiSlotBytes);
    const int32_t iFirst = FindFreeRun(iSlots);
    if (iFirst < 0) {
        return nullptr;
    }
    for (int32_t iWord = iFirst >> 6; iWord <= (iFirst + iSlots - 1) >> 6; ++iWord) {
        m_viOccupied[iWord] |= RunMask(iWord, iFirst, iSlots);
    }
    m_iUsed += iSlots;
    return m_pData + static_cast<ptrdiff_t>(iFirst) * kiSlotBytes;
}

bool CMsgBlockPool::CChunk::Free(void* p_pBlock, uint32_t p_iBytes)
{
    if (m_iUsed == 0 || !Holds(p_pBlock)) {
        return false;
    }
    const uintptr_t iOffset = reinterpret_cast<uintptr_t>(p_pBlock) - reinterpret_cast<uintptr_t>(m_pData);
    if (iOffset % kiSlotBytes != 0) {
        return false;
    }
    // Slots past the chunk's end are not cleared; a run of a pooled block
    // spans at most 64 slots.
    const int32_t iFirst = static_cast<int32_t>(iOffset / kiSlotBytes);
    const uint64_t iWanted = (static_cast<uint64_t>(p_iBytes) + kiSlotBytes - 1) / kiSlotBytes;
    const int32_t iSlots = static_cast<int32_t>(std::min<uint64_t>(iWanted, kiSlotsPerChunk - iFirst));
    for (int32_t iDone = 0; iDone < iSlots; iDone += 64) {
        const int32_t iStart = iFirst + iDone;
        const int32_t iCount = std::min(64, iSlots - iDone);
        for (int32_t iWord = iStart >> 6; iWord <= (iStart + iCount - 1) >> 6; ++iWord) {
            const uint64_t iClear = m_viOccupied[iWord] & RunMask(iWord, iStart, iCount);
            m_viOccupied[iWord] &= ~iClear;
            m_iUsed -= std::popcount(iClear);
        }
    }
    return true;
}

// ---- pool ----

CMsgBlockPool::CMsgBlockPool()
{
    AppendChunk();
}

CMsgBlockPool& CMsgBlockPool::MessagePool()
{
    // Never destroyed: a holder released during exit still finds its pool.
    static CMsgBlockPool& s_rxPool = *new CMsgBlockPool;
    return s_rxPool;
}

CMsgBlockPool& CMsgBlockPool::RecordPool()
{
    static CMsgBlockPool& s_rxPool = *new CMsgBlockPool;
    return s_rxPool;
}

void CMsgBlockPool::AppendChunk()
{
    // The data comes first, so that a failed allocation leaves the array as
    // it was.
    uint8_t* pData = static_cast<uint8_t*>(::operator new(kiChunkBytes));
    try {
        m_vxChunks.NewEntry();
    } catch (...) {
        ::operator delete(pData);
        throw;
    }
    m_vxChunks[m_vxChunks.NumEntries() - 1].m_pData = pData;
}

int32_t CMsgBlockPool::GetUsedSlots() const
{
    int32_t iUsed = 0;
    for (const CChunk& krChunk : m_vxChunks) {
        iUsed += krChunk.GetUsed();
    }
    return iUsed;
}

int32_t CMsgBlockPool::FindChunk(const void* p_pkBlock) const
{
    for (int32_t i = 0; i < m_vxChunks.NumEntries(); ++i) {
        if (m_vxChunks[i].Holds(p_pkBlock)) {
            return i;
        }
    }
    return -1;
}

void* CMsgBlockPool::Alloc(uint32_t p_iBytes)
{
    if (!IsPooledSize(p_iBytes)) {
        return ::operator new(p_iBytes);
    }
    return AllocFromChunks(p_iBytes);
}

// The chunk that took the last release likely has the hole, the current
// chunk likely has room after its last block; only then scan.
void* CMsgBlockPool::AllocFromChunks(uint32_t p_iBytes)
{
    if (m_iLastRelease >= 0) {
        if (void* pBlock = m_vxChunks[m_iLastRelease].Alloc(p_iBytes)) {
            m_iCurrent = m_iLastRelease;
            return pBlock;
        }
    }
    if (m_iCurrent >= 0) {
        if (void* pBlock = m_vxChunks[m_iCurrent].Alloc(p_iBytes)) {
            return pBlock;
        }
    }
    for (int32_t i = 0; i < m_vxChunks.NumEntries(); ++i) {
        if (i == m_iCurrent || i == m_iLastRelease) {
            continue;
        }
        if (void* pBlock = m_vxChunks[i].Alloc(p_iBytes)) {
            m_iCurrent = i;
            return pBlock;
        }
    }
    AppendChunk();
    return m_vxChunks[m_vxChunks.NumEntries() - 1].Alloc(p_iBytes);
}

void CMsgBlockPool::Free(void* p_pBlock, uint32_t p_iBytes)
{
    if (p_pBlock == nullptr) {
        return;
    }
    if (!IsPooledSize(p_iBytes)) {
        ::operator delete(p_pBlock);
        return;
    }
    const int32_t iChunk = FreeToChunks(p_pBlock, p_iBytes);
    if (iChunk >= 0) {
        ReleaseChunkIfIdle(iChunk);
    }
}

// Returns the chunk that took the block, -1 when none holds it. Only one
// chunk can hold it, so the address test picks the chunk before the release
// is tried.
int32_t CMsgBlockPool::FreeToChunks(void* p_pBlock, uint32_t p_iBytes)
{
    if (m_iCurrent >= 0 && m_vxChunks[m_iCurrent].Holds(p_pBlock)) {
        if (!m_vxChunks[m_iCurrent].Free(p_pBlock, p_iBytes)) {
            return -1;
        }
        m_iLastRelease = m_iCurrent;
        return m_iCurrent;
    }
    if (m_iLastRelease >= 0 && m_vxChunks[m_iLastRelease].Holds(p_pBlock)) {
        return m_vxChunks[m_iLastRelease].Free(p_pBlock, p_iBytes) ? m_iLastRelease : -1;
    }
    const int32_t iChunk = FindChunk(p_pBlock);
    if (iChunk < 0 || !m_vxChunks[iChunk].Free(p_pBlock, p_iBytes)) {
        return -1;
    }
    m_iLastRelease = iChunk;
    return iChunk;
}

// An empty chunk stays while the others have fewer than a tenth of a chunk
// free, so that a burst that empties it does not free and rebuild it at once.
void CMsgBlockPool::ReleaseChunkIfIdle(int32_t p_iChunk)
{
    const int32_t iChunks = m_vxChunks.NumEntries();
    if (m_vxChunks[p_iChunk].GetUsed() > 0 || iChunks == 1) {
        return;
    }
    const int32_t iFreeElsewhere = kiSlotsPerChunk * (iChunks - 1) - GetUsedSlots();
    if (iFreeElsewhere * 10 < kiSlotsPerChunk) {
        return;
    }
    RemoveChunk(p_iChunk);
}

void CMsgBlockPool::RemoveChunk(int32_t p_iChunk)
{
    m_vxChunks.DeleteEntry(p_iChunk);
    for (int32_t* piIndex : {&m_iCurrent, &m_iLastRelease}) {
        if (*piIndex == p_iChunk) {
            *piIndex = -1;
        } else if (*piIndex > p_iChunk) {
            --*piIndex;
        }
    }
}
