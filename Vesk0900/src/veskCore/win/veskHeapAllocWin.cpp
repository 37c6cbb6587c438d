/*
 * Passes a heap page's lock and unlock calls to the one device buffer that holds both its vertices
 * and its indices. A lock returns null without a buffer or for a negative range, and the caller
 * must then write nothing.
 */
#include "veskCore/win/veskHeapAllocWin.h"

namespace Vesk {

namespace {

// Negative ranges never reach the buffer, whose own check then refuses them.
bool IsRange(int32_t p_iFirst, int32_t p_iCount)
{
    return p_iFirst >= 0 && p_iCount >= 0;
}

}  // namespace

void* CDXGHeapPageBuffer::LockVertices(int32_t p_iFirst, int32_t p_iCount)
{
    // Tested before the casts, which would turn -1 into 4294967295.
    if (!m_xBuffer || !IsRange(p_iFirst, p_iCount)) {
        return nullptr;
    }
    return m_xBuffer->LockVertices(static_cast<uint32_t>(p_iFirst), static_cast<uint32_t>(p_iCount), false);
}

void CDXGHeapPageBuffer::UnlockVertices()
{
    if (m_xBuffer) {
        m_xBuffer->UnlockVertices();
    }
}

uint16_t* CDXGHeapPageBuffer::LockIndices(int32_t p_iFirst, int32_t p_iCount)
{
    if (!m_xBuffer || !IsRange(p_iFirst, p_iCount)) {
        return nullptr;
    }
    return m_xBuffer->LockIndices(static_cast<uint32_t>(p_iFirst), static_cast<uint32_t>(p_iCount), false);
}

void CDXGHeapPageBuffer::UnlockIndices()
{
    if (m_xBuffer) {
        m_xBuffer->UnlockIndices();
    }
}

}  // namespace Vesk
