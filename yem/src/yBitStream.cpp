/*
 * Packs integers, floats, flags and byte runs into a stream of bits over a YArc, highest bit
 * first. The same Do call writes or reads depending on the archive's mode, so one routine can
 * serve both directions. Values pass through DoBits and a one-byte buffer, where m_iBitCount
 * counts free bits when writing and unread bits when reading. Flush has to follow the last write,
 * or a part-filled byte is lost.
 */
#include "yem/yBitStream.h"

#include "yem/yArc.h"

#include <cmath>

namespace {

uint32_t LowMask(int32_t p_iBits)
{
    return p_iBits >= 32 ? 0xFFFFFFFFu : (1u << p_iBits) - 1;
}

}  // namespace

bool YBitStream::Writing() const
{
    return m_pxArc != nullptr && m_pxArc->Writing();
}

bool YBitStream::DoBits(int32_t* p_piValue, int32_t p_iMinimum, int32_t p_iBits)
{
    if (p_iBits < 1 || p_iBits > 32) {
        return false;
    }
    // Unsigned arithmetic: the difference of any two 32-bit values is defined.
    const uint32_t iMinimum = static_cast<uint32_t>(p_iMinimum);
    if (Writing()) {
        // Stored relative to the minimum: with minimum 5 and 3 bits, 5 to 12 fit and 12 is sent as
        // 7.
        const uint32_t iValue = static_cast<uint32_t>(*p_piValue) - iMinimum;
        if (iValue > LowMask(p_iBits)) {
            return false;
        }
        WriteBits(iValue, p_iBits);
        return true;
    }
    *p_piValue = static_cast<int32_t>(iMinimum + ReadBits(p_iBits));
    return true;
}

void YBitStream::WriteBits(uint32_t p_iValue, int32_t p_iBits)
{
    if (m_iBitCount == 0) {
        m_iBitCount = 8;
    }
    int32_t iLeft = p_iBits;
    while (iLeft >= m_iBitCount) {
        iLeft -= m_iBitCount;
        m_iBuffer = static_cast<uint8_t>(m_iBuffer | ((p_iValue >> iLeft) & LowMask(m_iBitCount)));
        m_pxArc->DoData(&m_iBuffer, 1);
        m_iBuffer = 0;
        m_iBitCount = 8;
    }
    if (iLeft > 0) {
        m_iBitCount -= iLeft;
        m_iBuffer = static_cast<uint8_t>(m_iBuffer | ((p_iValue & LowMask(iLeft)) << m_iBitCount));
    }
}

uint32_t YBitStream::ReadBits(int32_t p_iBits)
{
    uint64_t iResult = 0;
    int32_t iNeed = p_iBits;
    // A byte is fetched only when more bits are needed than the buffer
    // holds, so a record ending on a byte boundary reads no byte beyond it.
    while (iNeed > m_iBitCount) {
        iResult = iResult << m_iBitCount | (m_iBuffer & LowMask(m_iBitCount));
        iNeed -= m_iBitCount;
        m_iBuffer = 0;
        if (m_pxArc != nullptr) {
            m_pxArc->DoData(&m_iBuffer, 1);
        }
        m_iBitCount = 8;
    }
    m_iBitCount -= iNeed;
    iResult = iResult << iNeed | ((m_iBuffer >> m_iBitCount) & LowMask(iNeed));
    return static_cast<uint32_t>(iResult);
}

bool YBitStream::DoFloat(float* p_pfValue, int32_t p_iMinimum, int32_t p_iBits, float p_fStep)
{
    int32_t iSteps = 0;
    if (Writing()) {
        // A zero step or a NaN gives infinity or NaN here, and the negated test below refuses
        // both.
        const float fSteps = std::nearbyint(*p_pfValue / p_fStep);
        // Beyond the 32-bit range no bit count could carry the value.
        if (!(std::fabs(fSteps) < 2147483648.0f)) {
            return false;
        }
        iSteps = static_cast<int32_t>(fSteps);
    }
    // When writing, the caller's value is rounded too: 0.3 in steps of 0.25 becomes 0.25, just as
    // the reader gets it.
    const bool bDone = DoBits(&iSteps, p_iMinimum, p_iBits);
    *p_pfValue = static_cast<float>(iSteps) * p_fStep;
    return bDone;
}

bool YBitStream::DoBool(bool* p_pbValue)
{
    int32_t iBit = *p_pbValue ? 1 : 0;
    const bool bDone = DoBits(&iBit, 0, 1);
    *p_pbValue = iBit == 1;
    return bDone;
}

bool YBitStream::DoBytes(uint8_t* p_pBytes, int32_t p_iBits)
{
    if (p_iBits < 0) {
        return false;
    }
    for (int32_t iDone = 0; iDone < p_iBits; iDone += 8) {
        // 12 bits go as 8 and then 4; that second byte must be below 16 to be written.
        const int32_t iBits = p_iBits - iDone < 8 ? p_iBits - iDone : 8;
        int32_t iByte = *p_pBytes;
        if (!DoBits(&iByte, 0, iBits)) {
            return false;
        }
        *p_pBytes++ = static_cast<uint8_t>(iByte);
    }
    return true;
}

int32_t YBitStream::Flush()
{
    int32_t iMoved = 0;
    // A count of 8 means nothing is pending. When reading, the rest of the current byte is just
    // dropped.
    if (Writing() && m_iBitCount > 0 && m_iBitCount < 8) {
        iMoved = m_pxArc->DoData(&m_iBuffer, 1);
    }
    m_iBuffer = 0;
    m_iBitCount = 0;
    return iMoved;
}
