/*
 * Keeps received or outgoing bytes in one growing block. Append writes at m_iEnd, Read and Skip
 * move m_iPos towards it, and DropFront shifts the rest to the start. Positions must keep 0 <=
 * m_iPos <= m_iEnd <= m_iCapacity.
 */
#include "net/vornNetBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

bool CNetBuffer::Reserve(int64_t p_iBytes)
{
    if (p_iBytes <= m_iCapacity) {
        return true;
    }
    if (p_iBytes > kiMaxBytes) {
        return false;
    }
    // Rounds up to whole steps: if the step were 1024, 1500 bytes would give 2048.
    const int64_t iCapacity = (p_iBytes + kiGrowStep - 1) / kiGrowStep * kiGrowStep;
    std::unique_ptr<uint8_t[]> pData(new (std::nothrow) uint8_t[static_cast<size_t>(iCapacity)]);
    // On failure the old block and its contents are still intact.
    if (!pData) {
        return false;
    }
    if (m_iEnd > 0) {
        std::memcpy(pData.get(), m_pData.get(), static_cast<size_t>(m_iEnd));
    }
    m_pData = std::move(pData);
    m_iCapacity = static_cast<int32_t>(iCapacity);
    return true;
}

bool CNetBuffer::Append(const void* p_pkBytes, int32_t p_iCount)
{
    // Zero bytes succeed without touching the pointer; a negative count fails.
    if (p_iCount <= 0) {
        return p_iCount == 0;
    }
    // Added in 64 bits, so the sum cannot overflow before Reserve checks it.
    if (!Reserve(static_cast<int64_t>(m_iEnd) + p_iCount)) {
        return false;
    }
    std::memcpy(m_pData.get() + m_iEnd, p_pkBytes, static_cast<size_t>(p_iCount));
    m_iEnd += p_iCount;
    return true;
}

int32_t CNetBuffer::Read(void* po_pTarget, int32_t p_iCount)
{
    const int32_t iTake = std::clamp(p_iCount, 0, GetUnread());
    if (iTake > 0) {
        std::memcpy(po_pTarget, m_pData.get() + m_iPos, static_cast<size_t>(iTake));
        m_iPos += iTake;
    }
    return iTake;
}

void CNetBuffer::Skip(int32_t p_iCount)
{
    m_iPos += std::clamp(p_iCount, 0, GetUnread());
}

void CNetBuffer::DropFront(int32_t p_iCount)
{
    const int32_t iDrop = std::clamp(p_iCount, 0, m_iEnd);
    if (iDrop == m_iEnd) {
        Clear();
        return;
    }
    std::memmove(m_pData.get(), m_pData.get() + iDrop, static_cast<size_t>(m_iEnd - iDrop));
    m_iEnd -= iDrop;
    // With m_iEnd 10 and m_iPos 6, dropping 4 leaves 6 and 2; dropping 8 leaves 2 and 0.
    m_iPos = std::max(0, m_iPos - iDrop);
}

void CNetBuffer::Clear()
{
    m_iEnd = 0;
    m_iPos = 0;
    if (m_iCapacity > kiKeepBytes) {
        m_pData.reset();
        m_iCapacity = 0;
    }
}
