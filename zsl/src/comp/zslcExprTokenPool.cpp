#include "zslcExprTokenPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A slot on the free list is poisoned: a token used after its deletion
// still fails under the address sanitizer.
#define TL_POOL_POISON(p_pSlot) ASAN_POISON_MEMORY_REGION((p_pSlot), CExprTokenPool::kiSlotBytes)
#define TL_POOL_UNPOISON(p_pSlot) ASAN_UNPOISON_MEMORY_REGION((p_pSlot), CExprTokenPool::kiSlotBytes)
#define TL_POOL_POISON_BLOCK(p_pBlock) ASAN_POISON_MEMORY_REGION((p_pBlock), kiPoolBlockBytes)
#define TL_POOL_UNPOISON_BLOCK(p_pBlock) ASAN_UNPOISON_MEMORY_REGION((p_pBlock), kiPoolBlockBytes)
#else
#define TL_POOL_POISON(p_pSlot) static_cast<void>(p_pSlot)
#define TL_POOL_UNPOISON(p_pSlot) static_cast<void>(p_pSlot)
#define TL_POOL_POISON_BLOCK(p_pBlock) static_cast<void>(p_pBlock)
#define TL_POOL_UNPOISON_BLOCK(p_pBlock) static_cast<void>(p_pBlock)
#endif

namespace {

constexpr size_t kiPoolBlockBytes = CExprTokenPool::kiSlotBytes * CExprTokenPool::kiSlotsPerBlock;

// The pool of the thread, made by its first token and deleted with its
// last. A plain pointer: tokens held by static objects may go after the
// thread's own objects have been destroyed.
thread_local CExprTokenPool* s_pxExprTokenPool = nullptr;

}  // namespace

CExprTokenPool::~CExprTokenPool()
{
    ReleaseBlocks();
}

void* CExprTokenPool::Take()
{
    ++m_iLive;
    if (m_pxFree != nullptr) {
        SFreeSlot* pxSlot = m_pxFree;
        TL_POOL_UNPOISON(pxSlot);
        m_pxFree = pxSlot->m_pxNext;
        return pxSlot;
    }
    if (m_pcNext == m_pcEnd) {
        m_vpBlocks.reserve(m_vpBlocks.size() + 1);
        char* pcBlock = static_cast<char*>(::operator new(kiPoolBlockBytes));
        TL_POOL_POISON_BLOCK(pcBlock);
        m_vpBlocks.push_back(pcBlock);
        m_pcNext = pcBlock;
        m_pcEnd = pcBlock + kiPoolBlockBytes;
    }
    void* pSlot = m_pcNext;
    m_pcNext += kiSlotBytes;
    TL_POOL_UNPOISON(pSlot);
    return pSlot;
}

void CExprTokenPool::Give(void* p_pSlot)
{
    SFreeSlot* pxSlot = static_cast<SFreeSlot*>(p_pSlot);
    pxSlot->m_pxNext = m_pxFree;
    m_pxFree = pxSlot;
    TL_POOL_POISON(pxSlot);
    --m_iLive;
}

void CExprTokenPool::ReleaseBlocks()
{
    for (void* pBlock : m_vpBlocks) {
        TL_POOL_UNPOISON_BLOCK(pBlock);
        ::operator delete(pBlock);
    }
    m_vpBlocks.clear();
    m_pxFree = nullptr;
    m_pcNext = nullptr;
    m_pcEnd = nullptr;
}

void* CExprTokenPool::TakeSlot()
{
    if (s_pxExprTokenPool == nullptr) {
        s_pxExprTokenPool = new CExprTokenPool;
    }
    return s_pxExprTokenPool->Take();
}

void CExprTokenPool::GiveSlot(void* p_pSlot)
{
    CExprTokenPool* pxPool = s_pxExprTokenPool;
    pxPool->Give(p_pSlot);
    if (pxPool->m_iLive == 0) {
        delete pxPool;
        s_pxExprTokenPool = nullptr;
    }
}
