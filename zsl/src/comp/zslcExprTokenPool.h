#pragma once
// The memory of expression tokens: blocks carved into token slots, with a
// free list, one pool per thread (the trees never leave the thread that
// parsed them). A parse makes and drops tokens by the hundred thousand;
// the general heap spends more time on them than the parser. The pool
// comes with the thread's first token and goes, blocks and all, with its
// last.
#include <cstddef>
#include <cstdint>
#include <vector>

class CExprTokenPool
{
public:
    CExprTokenPool() = default;
    ~CExprTokenPool();
    CExprTokenPool(const CExprTokenPool&) = delete;
    CExprTokenPool& operator=(const CExprTokenPool&) = delete;

    // Room for one object of at most kiSlotBytes bytes from the thread's
    // pool; and back.
    static void* TakeSlot();
    static void GiveSlot(void* p_pSlot);

    // Slot size and alignment: a token with room to spare.
    static constexpr size_t kiSlotBytes = 96;
    static constexpr size_t kiSlotsPerBlock = 512;

private:
    void* Take();
    void Give(void* p_pSlot);

    struct SFreeSlot
    {
        SFreeSlot* m_pxNext;
    };

    void ReleaseBlocks();

    SFreeSlot* m_pxFree = nullptr;
    char* m_pcNext = nullptr;  // the unused rest of the newest block
    char* m_pcEnd = nullptr;
    std::vector<void*> m_vpBlocks;
    int64_t m_iLive = 0;
};
