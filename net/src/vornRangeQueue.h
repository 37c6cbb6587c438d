#pragma once
// The receive queue of a window-message link: a circular queue of
// (offset, length) pairs naming data in the own shared memory. It refuses
// a pair that does not fit the memory or that would make the queued
// lengths exceed it, so a flooding peer cannot grow it without bound.
#include <cstdint>
#include <vector>

class CRangeQueue
{
public:
    static constexpr int32_t kiInitialCapacity = 32;

    struct Entry
    {
        uint32_t m_iOffset;
        uint32_t m_iLength;
    };

    // p_iSpace: the size of the memory the pairs point into.
    explicit CRangeQueue(uint32_t p_iSpace);

    // False (nothing queued) unless 0 < length, offset + length <= space
    // and the queued lengths stay within the space.
    bool Push(uint64_t p_iOffset, uint64_t p_iLength);
    bool IsEmpty() const { return m_iRead == m_iWrite; }
    // Null when empty.
    const Entry* Front() const;
    // Takes p_iCount bytes off the front entry; pops it when none are left.
    // False when empty or p_iCount is not within 1..front length.
    bool Consume(uint32_t p_iCount);

    int32_t Count() const;
    int32_t Capacity() const { return static_cast<int32_t>(m_vxSlots.size()); }
    uint64_t QueuedBytes() const { return m_iQueuedBytes; }

private:
    void Grow();
    void ShrinkIfSparse();

    std::vector<Entry> m_vxSlots;
    int32_t m_iRead = 0;
    int32_t m_iWrite = 0;
    uint64_t m_iQueuedBytes = 0;
    uint32_t m_iSpace;
};
