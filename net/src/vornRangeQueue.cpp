#include "vornRangeQueue.h"

namespace {

int32_t RangeQueueRound16(int32_t p_iCount)
{
    return (p_iCount + 15) / 16 * 16;
}

}  // namespace

CRangeQueue::CRangeQueue(uint32_t p_iSpace) : m_vxSlots(kiInitialCapacity), m_iSpace(p_iSpace) {}

bool CRangeQueue::Push(uint64_t p_iOffset, uint64_t p_iLength)
{
    // Both come from the peer: checked in 64 bits so no sum wraps.
    if (p_iLength == 0 || p_iLength > m_iSpace || p_iOffset > m_iSpace - p_iLength ||
        m_iQueuedBytes + p_iLength > m_iSpace) {
        return false;
    }
    m_vxSlots[static_cast<size_t>(m_iWrite)] = {static_cast<uint32_t>(p_iOffset), static_cast<uint32_t>(p_iLength)};
    m_iQueuedBytes += p_iLength;
    m_iWrite = (m_iWrite + 1) % Capacity();
    if (m_iWrite == m_iRead) {
        Grow();
    }
    return true;
}

const CRangeQueue::Entry* CRangeQueue::Front() const
{
    return IsEmpty() ? nullptr : &m_vxSlots[static_cast<size_t>(m_iRead)];
}

bool CRangeQueue::Consume(uint32_t p_iCount)
{
    if (IsEmpty()) {
        return false;
    }
    Entry& rxFront = m_vxSlots[static_cast<size_t>(m_iRead)];
    if (p_iCount == 0 || p_iCount > rxFront.m_iLength) {
        return false;
    }
    m_iQueuedBytes -= p_iCount;
    if (p_iCount < rxFront.m_iLength) {
        rxFront.m_iOffset += p_iCount;
        rxFront.m_iLength -= p_iCount;
        return true;
    }
    m_iRead = (m_iRead + 1) % Capacity();
    ShrinkIfSparse();
    return true;
}

int32_t CRangeQueue::Count() const
{
    return (m_iWrite - m_iRead + Capacity()) % Capacity();
}

// Called when the write index has just met the read index: the queue is
// full, so every slot holds an entry, the oldest at the read index.
void CRangeQueue::Grow()
{
    const int32_t iOld = Capacity();
    std::vector<Entry> vxSlots(static_cast<size_t>(RangeQueueRound16((iOld + 1) / 2 + iOld)));
    for (int32_t i = 0; i < iOld; ++i) {
        vxSlots[static_cast<size_t>(i)] = m_vxSlots[static_cast<size_t>((m_iRead + i) % iOld)];
    }
    m_vxSlots.swap(vxSlots);
    m_iRead = 0;
    m_iWrite = iOld;
}

void CRangeQueue::ShrinkIfSparse()
{
    const int32_t iCapacity = Capacity();
    if (iCapacity <= 30 || Count() * 3 >= iCapacity || m_iRead > m_iWrite) {
        return;
    }
    const int32_t iHalf = iCapacity / 2;
    const int32_t iNew = RangeQueueRound16(m_iWrite) > iHalf ? RangeQueueRound16(m_iWrite) : iHalf;
    // A write index at the new end wraps to 0, which must not be the read index.
    if (iNew >= iCapacity || (m_iWrite == iNew && m_iRead == 0)) {
        return;
    }
    m_vxSlots.resize(static_cast<size_t>(iNew));
    m_iWrite %= iNew;
}
