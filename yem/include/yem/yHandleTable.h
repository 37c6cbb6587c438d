#pragma once
// Slot lists and handle tables. A handle is 32 bits: the slot index in bits
// 0-15, the slot's generation in bits 16-31; 0xFFFFFFFF is no handle.
// Generations run 0..0xFFFE and wrap to 0, so 0xFFFF never appears and a
// valid handle is never 0xFFFFFFFF.
#include "yem/DynArray.h"

#include <cstdint>
#include <cstring>
#include <new>

// Slots of T that are taken and given back without moving the others. A free
// slot holds the index of the next free one; a taken slot holds its value.
// The most recently freed slot is taken first; new slots are taken in
// ascending order. Values move bytewise when storage grows.
template <class T>
class YFreeList
{
public:
    static constexpr int32_t kiChunk = 16;

    YFreeList() = default;
    YFreeList(const YFreeList&) = delete;
    YFreeList& operator=(const YFreeList&) = delete;
    ~YFreeList() { Clear(); }

    // Takes a slot and value-initialises it (0, null, empty string).
    int32_t Alloc()
    {
        if (m_iHead < 0) {
            Grow();
        }
        int32_t iSlot = m_iHead;
        m_iHead = LinkOf(iSlot);
        m_piUsed[iSlot] = 1;
        ++m_iUsed;
        new (static_cast<void*>(m_pxSlots[iSlot].m_acBytes)) T();
        return iSlot;
    }

    // Destroys the value and chains the slot as the next one to take. A slot
    // that is outside the list or already free is refused: freeing it twice
    // would put it on the chain twice.
    bool Free(int32_t p_iSlot)
    {
        if (!IsUsed(p_iSlot)) {
            return false;
        }
        ValueOf(p_iSlot)->~T();
        SetLink(p_iSlot, m_iHead);
        m_iHead = p_iSlot;
        m_piUsed[p_iSlot] = 0;
        --m_iUsed;
        return true;
    }

    bool IsUsed(int32_t p_iSlot) const { return p_iSlot >= 0 && p_iSlot < m_iCapacity && m_piUsed[p_iSlot] != 0; }

    // The value of a taken slot; null for free or unknown slots.
    T* Get(int32_t p_iSlot) { return IsUsed(p_iSlot) ? ValueOf(p_iSlot) : nullptr; }
    const T* Get(int32_t p_iSlot) const { return IsUsed(p_iSlot) ? ValueOf(p_iSlot) : nullptr; }

    int32_t GetCapacity() const { return m_iCapacity; }
    int32_t GetUsed() const { return m_iUsed; }
    // First slot that Alloc takes without growing, -1 when none.
    int32_t GetHead() const { return m_iHead; }

    // Destroys the values of taken slots and releases the storage.
    void Clear()
    {
        for (int32_t i = 0; i < m_iCapacity; ++i) {
            if (m_piUsed[i] != 0) {
                ValueOf(i)->~T();
            }
        }
        YStdHeap::Free(m_pxSlots);
        YStdHeap::Free(m_piUsed);
        m_pxSlots = nullptr;
        m_piUsed = nullptr;
        m_iCapacity = 0;
        m_iUsed = 0;
        m_iHead = -1;
    }

private:
    // Room for the value or the 32-bit link of a free slot.
    struct alignas(alignof(T) > 4 ? alignof(T) : 4) Slot
    {
        unsigned char m_acBytes[sizeof(T) > 4 ? sizeof(T) : 4];
    };

    T* ValueOf(int32_t p_iSlot) { return std::launder(reinterpret_cast<T*>(m_pxSlots[p_iSlot].m_acBytes)); }
    const T* ValueOf(int32_t p_iSlot) const
    {
        return std::launder(reinterpret_cast<const T*>(m_pxSlots[p_iSlot].m_acBytes));
    }
    int32_t LinkOf(int32_t p_iSlot) const
    {
        int32_t iNext;
        std::memcpy(&iNext, m_pxSlots[p_iSlot].m_acBytes, sizeof(iNext));
        return iNext;
    }
    void SetLink(int32_t p_iSlot, int32_t p_iNext)
    {
        std::memcpy(m_pxSlots[p_iSlot].m_acBytes, &p_iNext, sizeof(p_iNext));
    }

    // Adds kiChunk slots chained lowest first; the last links to the old
    // head, which is -1 whenever the list has to grow.
    void Grow()
    {
        int64_t iNewCap = (static_cast<int64_t>(m_iCapacity) + kiChunk) & ~static_cast<int64_t>(kiChunk - 1);
        if (iNewCap > INT32_MAX || static_cast<uint64_t>(iNewCap) > SIZE_MAX / sizeof(Slot)) {
            throw std::bad_alloc();
        }
        m_pxSlots = static_cast<Slot*>(Reallocated(m_pxSlots, static_cast<size_t>(iNewCap) * sizeof(Slot)));
        m_piUsed = static_cast<uint8_t*>(Reallocated(m_piUsed, static_cast<size_t>(iNewCap)));
        int32_t iFirst = m_iCapacity;
        int32_t iLast = static_cast<int32_t>(iNewCap) - 1;
        for (int32_t i = iFirst; i < iLast; ++i) {
            SetLink(i, i + 1);
        }
        SetLink(iLast, m_iHead);
        std::memset(m_piUsed + iFirst, 0, static_cast<size_t>(iLast - iFirst + 1));
        m_iHead = iFirst;
        m_iCapacity = iLast + 1;
    }

    static void* Reallocated(void* p_pBlock, size_t p_iBytes)
    {
        void* pBlock = YStdHeap::Realloc(p_pBlock, p_iBytes);
        if (pBlock == nullptr) {
            throw std::bad_alloc();
        }
        return pBlock;
    }

    Slot* m_pxSlots = nullptr;
    uint8_t* m_piUsed = nullptr;  // 1 for taken slots, same capacity
    int32_t m_iCapacity = 0;
    int32_t m_iUsed = 0;
    int32_t m_iHead = -1;
};

// The last handle issued for each slot, which carries the slot's generation.
class YIssuedHandles
{
public:
    static constexpr uint32_t kiNoHandle = 0xFFFFFFFF;
    static constexpr int32_t kiMaxSlots = 0x10000;  // what 16 bits of slot index reach

    static int32_t SlotOf(uint32_t p_iHandle) { return static_cast<int32_t>(p_iHandle & 0xFFFF); }
    static uint32_t GenerationOf(uint32_t p_iHandle) { return p_iHandle >> 16; }
    // 0xFFFE is followed by 0; 0xFFFF is skipped.
    static uint32_t NextGeneration(uint32_t p_iGeneration);

    // Advances the slot's generation and returns its new handle. The table
    // grows in steps of 16 zeroed entries until it holds the slot, so the
    // first handle of a slot has generation 1. A slot beyond 16 bits would
    // overflow into the generation: no handle for it.
    uint32_t NewHandle(int32_t p_iSlot);

    // True when the handle carries the current generation of its slot.
    bool IsCurrent(uint32_t p_iHandle) const;

    // Makes every handle issued for the slot stale.
    void Advance(int32_t p_iSlot);

    int32_t NumEntries() const { return m_viHandles.NumEntries(); }

private:
    DynArray<uint32_t> m_viHandles;
};

// Values of T addressed by handles. A released handle, any copy of it, a
// handle of a slot that is not in use, and any value from outside that is
// not a current handle find nothing.
template <class T>
class YHandleTable
{
public:
    static constexpr uint32_t kiNoHandle = YIssuedHandles::kiNoHandle;

    // Stores the value in a new slot; no handle when all 65536 slots are taken.
    uint32_t Add(const T& p_krValue)
    {
        if (m_xSlots.GetHead() < 0 && m_xSlots.GetCapacity() >= YIssuedHandles::kiMaxSlots) {
            return kiNoHandle;
        }
        int32_t iSlot = m_xSlots.Alloc();
        *m_xSlots.Get(iSlot) = p_krValue;
        return m_xIssued.NewHandle(iSlot);
    }

    T* Find(uint32_t p_iHandle)
    {
        return IsValid(p_iHandle) ? m_xSlots.Get(YIssuedHandles::SlotOf(p_iHandle)) : nullptr;
    }
    const T* Find(uint32_t p_iHandle) const
    {
        return IsValid(p_iHandle) ? m_xSlots.Get(YIssuedHandles::SlotOf(p_iHandle)) : nullptr;
    }

    bool IsValid(uint32_t p_iHandle) const
    {
        return m_xIssued.IsCurrent(p_iHandle) && m_xSlots.IsUsed(YIssuedHandles::SlotOf(p_iHandle));
    }

    // Frees the slot (its value destroyed) and makes the handle stale.
    bool Release(uint32_t p_iHandle)
    {
        if (!IsValid(p_iHandle)) {
            return false;
        }
        int32_t iSlot = YIssuedHandles::SlotOf(p_iHandle);
        m_xSlots.Free(iSlot);
        m_xIssued.Advance(iSlot);
        return true;
    }

    int32_t GetUsed() const { return m_xSlots.GetUsed(); }

    // Releases every handle. Generations are kept, so no handle issued before
    // becomes valid again when its slot is reused.
    void Clear()
    {
        for (int32_t i = 0; i < m_xIssued.NumEntries(); ++i) {
            if (m_xSlots.IsUsed(i)) {
                m_xIssued.Advance(i);
            }
        }
        m_xSlots.Clear();
    }

private:
    YFreeList<T> m_xSlots;
    YIssuedHandles m_xIssued;
};
