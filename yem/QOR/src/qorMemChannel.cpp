/*
 * Keeps a byte stream in one heap buffer whose capacity is the size rounded up to kiGrowStep. Read
 * and Write share one position, which Seek and Skip set without a check; the bounds are tested at
 * the next Read or Write. Write grows the stream through SetSize, and SetSize and SetData get
 * their memory from Reserve.
 */
#include "qor/qorMemChannel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The mask works only for a step that is a power of two. With a step of 16, 17 becomes 32 and 0
// stays 0.
uint32_t RoundToStep(uint32_t p_iBytes)
{
    return (p_iBytes + CMemChannel::kiGrowStep - 1) & ~(CMemChannel::kiGrowStep - 1);
}

}  // namespace

CMemChannel::~CMemChannel()
{
    std::free(m_pBuffer);
}

int32_t CMemChannel::Read(void* po_pTarget, int32_t p_iCount)
{
    if (p_iCount <= 0) {
        return 0;
    }
    // Past the end is an error, exactly at the end gives 0. A negative Seek lands here as a huge
    // unsigned position.
    if (m_iPos > m_iSize) {
        return -1;
    }
    const uint32_t iCount = std::min(m_iSize - m_iPos, static_cast<uint32_t>(p_iCount));
    if (iCount == 0) {
        return 0;
    }
    std::memcpy(po_pTarget, m_pBuffer + m_iPos, iCount);
    m_iPos += iCount;
    return static_cast<int32_t>(iCount);
}

int32_t CMemChannel::Write(const void* p_pkSource, int32_t p_iCount)
{
    if (p_iCount <= 0) {
        return 0;
    }
    // Summed in 64 bits, as position 0xFFFFFFFF plus 2 would wrap to 1 in 32.
    const uint64_t iEnd = static_cast<uint64_t>(m_iPos) + static_cast<uint64_t>(p_iCount);
    if (iEnd > static_cast<uint64_t>(INT32_MAX)) {
        return 0;
    }
    // SetSize zeroes any gap: with size 4, writing 2 bytes at position 10 gives size 12 and zeros
    // in bytes 4 to 9.
    if (iEnd > m_iSize && SetSize(static_cast<int32_t>(iEnd)) != static_cast<int32_t>(iEnd)) {
        return 0;
    }
    std::memcpy(m_pBuffer + m_iPos, p_pkSource, static_cast<size_t>(p_iCount));
    m_iPos = static_cast<uint32_t>(iEnd);
    return p_iCount;
}

int32_t CMemChannel::Seek(int32_t p_iPos)
{
    m_iPos = static_cast<uint32_t>(p_iPos);
    return p_iPos;
}

int32_t CMemChannel::Skip(int32_t p_iDelta)
{
    m_iPos += static_cast<uint32_t>(p_iDelta);
    return static_cast<int32_t>(m_iPos);
}

// Returns the size now in force, so a failure shows as a value other than the one asked for. The
// position is not moved.
int32_t CMemChannel::SetSize(int32_t p_iSize)
{
    const uint32_t iSize = static_cast<uint32_t>(p_iSize);
    if (p_iSize < 0 || iSize == m_iSize) {
        return static_cast<int32_t>(m_iSize);
    }
    if (!Reserve(iSize)) {
        return static_cast<int32_t>(m_iSize);
    }
    // Bytes kept from an earlier, larger size must not show through.
    if (iSize > m_iSize) {
        std::memset(m_pBuffer + m_iSize, 0, iSize - m_iSize);
    }
    m_iSize = iSize;
    return p_iSize;
}

bool CMemChannel::Close()
{
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    m_iCapacity = 0;
    m_iSize = 0;
    m_iPos = 0;
    return true;
}

// The source must not lie in this channel's own buffer, which Reserve may move or free. A null
// source gives zeros.
bool CMemChannel::SetData(int32_t p_iLength, const void* p_pkSource)
{
    if (p_iLength < 0 || !Reserve(static_cast<uint32_t>(p_iLength))) {
        return false;
    }
    m_iSize = static_cast<uint32_t>(p_iLength);
    m_iPos = 0;
    if (m_iSize == 0) {
        return true;
    }
    if (p_pkSource != nullptr) {
        std::memcpy(m_pBuffer, p_pkSource, m_iSize);
    } else {
        std::memset(m_pBuffer, 0, m_iSize);
    }
    return true;
}

bool CMemChannel::Reserve(uint32_t p_iBytes)
{
    const uint32_t iCapacity = RoundToStep(p_iBytes);
    // Tests for equality, so a smaller size gives memory back as well.
    if (iCapacity == m_iCapacity) {
        return true;
    }
    if (iCapacity == 0) {
        std::free(m_pBuffer);
        m_pBuffer = nullptr;
        m_iCapacity = 0;
        return true;
    }
    // A failed realloc leaves the old block alive, so m_pBuffer is replaced only after success.
    void* pNew = std::realloc(m_pBuffer, iCapacity);
    if (pNew == nullptr) {
        return false;
    }
    m_pBuffer = static_cast<uint8_t*>(pNew);
    m_iCapacity = iCapacity;
    return true;
}
