#pragma once
// Pool of 32-byte slots in 32 KB chunks that serves message blocks and
// transport records. Not locked: it belongs to the main thread.
#include "yem/DynArray.h"

#include <cstdint>

class CMsgBlockPool
{
public:
    static constexpr int32_t kiSlotBytes = 32;
    static constexpr int32_t kiSlotsPerChunk = 1024;
    static constexpr int32_t kiChunkBytes = kiSlotBytes * kiSlotsPerChunk;
    static constexpr uint32_t kiPooledLimit = 2048;

    // One 32 KB heap block seen as 1024 slots, with an occupancy bit per slot.
    class CChunk
    {
    public:
        // The pool hands a chunk its data block once it stands in the array.
        CChunk() = default;
        ~CChunk();
        CChunk(const CChunk&) = delete;
        CChunk& operator=(const CChunk&) = delete;

        // First fit of ceil(n / 32) consecutive slots for 1..2048 bytes; null
        // when no run fits.
        void* Alloc(uint32_t p_iBytes);
        // Clears the occupied slots among ceil(n / 32) from p's slot; false
        // when p is not a slot start of this chunk or nothing is used.
        bool Free(void* p_pBlock, uint32_t p_iBytes);
        // First slot of the first run of p_iSlots (1..64) clear bits, -1 when
        // none.
        int32_t FindFreeRun(int32_t p_iSlots) const;

        int32_t GetUsed() const { return m_iUsed; }
        bool Holds(const void* p_pkBlock) const
        {
            const uintptr_t iAddr = reinterpret_cast<uintptr_t>(p_pkBlock);
            const uintptr_t iBase = reinterpret_cast<uintptr_t>(m_pData);
            return m_pData != nullptr && iAddr >= iBase && iAddr - iBase < static_cast<uintptr_t>(kiChunkBytes);
        }
        bool IsSlotUsed(int32_t p_iSlot) const;

    private:
        static constexpr int32_t kiWords = kiSlotsPerChunk / 64;

        // Occupancy bits of slots p_iFirst..p_iFirst + p_iCount - 1 (at most
        // 64) that fall into word p_iWord.
        static uint64_t RunMask(int32_t p_iWord, int32_t p_iFirst, int32_t p_iCount);

        friend class CMsgBlockPool;
        uint8_t* m_pData = nullptr;
        int32_t m_iUsed = 0;
        uint64_t m_viOccupied[kiWords] = {};
    };

    // One empty chunk, no current or last-release chunk.
    CMsgBlockPool();
    ~CMsgBlockPool() = default;
    CMsgBlockPool(const CMsgBlockPool&) = delete;
    CMsgBlockPool& operator=(const CMsgBlockPool&) = delete;

    // Memory for p_iBytes bytes; requests above the pooled limit, and empty
    // ones, go to the heap. Never fails short of heap exhaustion.
    void* Alloc(uint32_t p_iBytes);
    // Releases memory from Alloc with the same byte count. A pooled-size
    // block that no chunk holds is ignored.
    void Free(void* p_pBlock, uint32_t p_iBytes);

    int32_t NumChunks() const { return m_vxChunks.NumEntries(); }
    const CChunk& GetChunk(int32_t p_iIndex) const { return m_vxChunks[p_iIndex]; }
    int32_t GetCurrentChunk() const { return m_iCurrent; }
    int32_t GetLastReleaseChunk() const { return m_iLastRelease; }
    int32_t GetUsedSlots() const;
    // Index of the chunk whose memory holds p, -1 for heap memory.
    int32_t FindChunk(const void* p_pkBlock) const;

    // The two process-wide pools, built on first use so that static
    // initialisers elsewhere may already allocate.
    static CMsgBlockPool& MessagePool();
    static CMsgBlockPool& RecordPool();

private:
    static bool IsPooledSize(uint32_t p_iBytes) { return p_iBytes != 0 && p_iBytes <= kiPooledLimit; }

    void AppendChunk();
    void* AllocFromChunks(uint32_t p_iBytes);
    int32_t FreeToChunks(void* p_pBlock, uint32_t p_iBytes);
    void ReleaseChunkIfIdle(int32_t p_iChunk);
    void RemoveChunk(int32_t p_iChunk);

    DynArray<CChunk> m_vxChunks;
    int32_t m_iCurrent = -1;
    int32_t m_iLastRelease = -1;
};
