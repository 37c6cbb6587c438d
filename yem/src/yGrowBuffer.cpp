/*
 * Grows and releases a heap block whose capacity is a multiple of 8.
 */
#include "yGrowBuffer.h"

#include <cstdlib>
#include <new>

uint8_t* YGrowBuffer::Reserve(int32_t p_iBytes)
{
    if (p_iBytes <= m_iCapacity) {
        return m_piData;
    }
    // Rounds up, 13 to 16 for example. In 64 bits a request near INT32_MAX cannot overflow and is
    // caught by the next test.
    int64_t iRounded = (static_cast<int64_t>(p_iBytes) + 7) & ~static_cast<int64_t>(7);
    if (iRounded > INT32_MAX) {
        throw std::bad_alloc();
    }
    // The old block stays owned until the new one exists.
    void* pBlock = std::realloc(m_piData, static_cast<size_t>(iRounded));
    if (pBlock == nullptr) {
        throw std::bad_alloc();
    }
    m_piData = static_cast<uint8_t*>(pBlock);
    m_iCapacity = static_cast<int32_t>(iRounded);
    return m_piData;
}

void YGrowBuffer::Free()
{
    std::free(m_piData);
    m_piData = nullptr;
    m_iSize = 0;
    m_iCapacity = 0;
}
