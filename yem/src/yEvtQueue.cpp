#include "yem/yEvtQueue.h"

#include <cstdlib>
#include <cstring>
#include <new>

const char* CEvtSink::GetName() const
{
    return "unnamed";
}

CEvtQueue::CEvtQueue()
{
    Reallocate(kiInitialCapacity);
}

CEvtQueue::~CEvtQueue()
{
    DropQueued();
    std::free(m_ppxSlots);
}

bool CEvtQueue::Accept(const CEvtPointer&)
{
    return true;
}

bool CEvtQueue::OnPush(const CEvtPointer& p_krEvent)
{
    if (!Accept(p_krEvent)) {
        return false;
    }
    Push(p_krEvent);
    return true;
}

void CEvtQueue::Push(const CEvtPointer& p_krEvent)
{
    CMsgBlock* pxBlock = p_krEvent.Get();
    if (pxBlock != nullptr) {
        pxBlock->AddRef();
    }
    m_ppxSlots[m_iWrite] = pxBlock;
    const int32_t iNext = m_iWrite + 1 == m_iCapacity ? 0 : m_iWrite + 1;
    if (iNext != m_iRead) {
        m_iWrite = iNext;
        return;
    }
    // The slot just filled stays where it is: either below the read position
    // of a wrapped ring or at the old end of an unwrapped one.
    Grow();
    ++m_iWrite;
}

int32_t CEvtQueue::NumEvents() const
{
    return m_iWrite >= m_iRead ? m_iWrite - m_iRead : m_iCapacity - m_iRead + m_iWrite;
}

CEvtPointer CEvtQueue::PeekEvent(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumEvents()) {
        return CEvtPointer();
    }
    int32_t iSlot = m_iRead + p_iIndex;
    if (iSlot >= m_iCapacity) {
        iSlot -= m_iCapacity;
    }
    return CEvtPointer(m_ppxSlots[iSlot]);
}

// Hands out the queue's reference to the oldest message; the queue must not
// be empty.
CMsgBlock* CEvtQueue::TakeOldest()
{
    CMsgBlock* pxBlock = m_ppxSlots[m_iRead];
    m_iRead = m_iRead + 1 == m_iCapacity ? 0 : m_iRead + 1;
    ShrinkIfSparse();
    return pxBlock;
}

bool CEvtQueue::PopEvent(CEvtPointer& po_rxEvent)
{
    if (!HasEvents()) {
        return false;
    }
    po_rxEvent.Attach(TakeOldest());
    return true;
}

bool CEvtQueue::DropEvent()
{
    if (!HasEvents()) {
        return false;
    }
    CEvtPointer xDropped;
    xDropped.Attach(TakeOldest());
    return true;
}

void CEvtQueue::Grow()
{
    const int32_t iOld = m_iCapacity;
    Reallocate(RoundUp16(iOld + (iOld + 1) / 2));
    if (m_iWrite < m_iRead) {
        const int32_t iAdded = m_iCapacity - iOld;
        std::memmove(m_ppxSlots + m_iRead + iAdded, m_ppxSlots + m_iRead,
                     static_cast<size_t>(iOld - m_iRead) * sizeof(CMsgBlock*));
        m_iRead += iAdded;
    }
}

// Only an unwrapped ring shrinks, so every queued slot lies below the new
// capacity; a position at the new end wraps to 0.
void CEvtQueue::ShrinkIfSparse()
{
    if (m_iCapacity <= 8 || NumEvents() >= m_iCapacity / 3 || m_iWrite < m_iRead) {
        return;
    }
    const int32_t iHalf = m_iCapacity / 2;
    const int32_t iNew = RoundUp16(iHalf > m_iWrite ? iHalf : m_iWrite);
    if (iNew == m_iCapacity) {
        return;
    }
    Reallocate(iNew);
    if (m_iWrite >= m_iCapacity) {
        m_iWrite = 0;
    }
    if (m_iRead >= m_iCapacity) {
        m_iRead = 0;
    }
}

void CEvtQueue::Reallocate(int32_t p_iCapacity)
{
    void* pSlots = std::realloc(m_ppxSlots, static_cast<size_t>(p_iCapacity) * sizeof(CMsgBlock*));
    if (pSlots == nullptr) {
        // A failed shrink keeps the larger array, which still serves.
        if (p_iCapacity < m_iCapacity) {
            return;
        }
        throw std::bad_alloc();
    }
    m_ppxSlots = static_cast<CMsgBlock**>(pSlots);
    m_iCapacity = p_iCapacity;
}

// Oldest first, without the shrinking of DropEvent: the ring is going away.
void CEvtQueue::DropQueued()
{
    while (m_iRead != m_iWrite) {
        CMsgBlock* pxBlock = m_ppxSlots[m_iRead];
        m_iRead = m_iRead + 1 == m_iCapacity ? 0 : m_iRead + 1;
        if (pxBlock != nullptr) {
            pxBlock->Release();
        }
    }
}
