/*
 * Counts or copies payload bytes for the archive above and returns how many it took, with 0 as the
 * only sign of refusal. The counter adds up sizes without touching the data. The cursor copies,
 * then moves its pointer and its remaining count by the same amount, and the two must stay in
 * step.
 */
#include "zemCmdStreams.h"

#include <cstring>

namespace ZEM {

int32_t CMsgSizeCounter::Read(void*, int32_t)
{
    return 0;
}

int32_t CMsgSizeCounter::Write(const void*, int32_t p_iCount)
{
    if (p_iCount <= 0) {
        return 0;
    }
    m_iByteCount += static_cast<uint64_t>(p_iCount);
    return p_iCount;
}

CMsgPayloadCursor CMsgPayloadCursor::ForReading(const uint8_t* p_pkBytes, uint32_t p_iCount)
{
    CMsgPayloadCursor xCursor;
    xCursor.m_pkRead = p_pkBytes;
    xCursor.m_iRemaining = p_pkBytes != nullptr ? p_iCount : 0;
    return xCursor;
}

CMsgPayloadCursor CMsgPayloadCursor::ForWriting(uint8_t* p_pBytes, uint32_t p_iCount)
{
    CMsgPayloadCursor xCursor;
    xCursor.m_pWrite = p_pBytes;
    xCursor.m_iRemaining = p_pBytes != nullptr ? p_iCount : 0;
    return xCursor;
}

// Zero and negative counts fail first, so the cast to unsigned never sees a negative number. With
// 5 bytes left, a request for 8 is refused whole and the 5 stay available.
bool CMsgPayloadCursor::Fits(int32_t p_iCount) const
{
    return p_iCount > 0 && static_cast<uint32_t>(p_iCount) <= m_iRemaining;
}

int32_t CMsgPayloadCursor::Read(void* po_pTarget, int32_t p_iCount)
{
    if (m_pkRead == nullptr || !Fits(p_iCount)) {
        return 0;
    }
    std::memcpy(po_pTarget, m_pkRead, static_cast<size_t>(p_iCount));
    m_pkRead += p_iCount;
    m_iRemaining -= static_cast<uint32_t>(p_iCount);
    return p_iCount;
}

int32_t CMsgPayloadCursor::Write(const void* p_pkSource, int32_t p_iCount)
{
    if (m_pWrite == nullptr || !Fits(p_iCount)) {
        return 0;
    }
    std::memcpy(m_pWrite, p_pkSource, static_cast<size_t>(p_iCount));
    m_pWrite += p_iCount;
    m_iRemaining -= static_cast<uint32_t>(p_iCount);
    return p_iCount;
}

}  // namespace ZEM
