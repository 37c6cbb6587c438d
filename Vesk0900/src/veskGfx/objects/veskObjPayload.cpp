/*
 * Reads a chunk's data from the archive within a budget of bytes. Each read is checked against
 * what is left, and the first failure sticks, so a caller can take several values and test for
 * failure once.
 */
#include "veskGfx/veskObjReaders.h"

#include "qor/qorUOFReader.h"
#include "yem/yArc.h"

namespace Vesk {

CObjPayload::CObjPayload(YArc& p_rxArc, uint32_t p_iBytes, int32_t p_iVersion)
    : m_pxArc(&p_rxArc), m_iLeft(p_iBytes), m_iVersion(p_iVersion)
{
    m_pxArc->SetVersion(p_iVersion);
}

CObjPayload CObjPayload::ForChunk(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk)
{
    // A chunk whose data cannot be reached gives an empty payload, on which any read of one byte
    // or more fails.
    const bool bData = p_rxChunk.SeekToData();
    CObjPayload xIn(p_rxReader.GetArc(), bData ? p_rxChunk.GetDataSize() : 0, p_rxChunk.GetVersion());
    return xIn;
}

bool CObjPayload::Has(uint64_t p_iCount, uint64_t p_iBytes) const
{
    if (m_bFailed) {
        return false;
    }
    // Dividing keeps a huge count from overflowing the product below.
    if (p_iBytes != 0 && p_iCount > m_iLeft / p_iBytes) {
        return false;
    }
    return p_iCount * p_iBytes <= m_iLeft;
}

bool CObjPayload::Read(void* p_pData, uint64_t p_iBytes)
{
    if (!Has(1, p_iBytes)) {
        m_bFailed = true;
        return false;
    }
    // The archive moves at most 32 bits at a time.
    auto* pOut = static_cast<uint8_t*>(p_pData);
    uint64_t iLeft = p_iBytes;
    while (iLeft > 0) {
        const uint32_t iStep = iLeft > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(iLeft);
        // A short transfer or a closed archive fails the whole read, though part of the output may
        // already be written.
        if (m_pxArc->DoData(pOut, iStep) != static_cast<int32_t>(iStep) || !m_pxArc->IsOpen()) {
            m_bFailed = true;
            return false;
        }
        pOut += iStep;
        iLeft -= iStep;
    }
    m_iLeft -= p_iBytes;
    return true;
}

uint32_t CObjPayload::U32()
{
    uint32_t iValue = 0;
    Get(iValue);
    return iValue;
}

uint16_t CObjPayload::U16()
{
    uint16_t iValue = 0;
    Get(iValue);
    return iValue;
}

float CObjPayload::F32()
{
    float fValue = 0.0f;
    Get(fValue);
    return fValue;
}

uint8_t CObjPayload::U8()
{
    uint8_t iValue = 0;
    Get(iValue);
    return iValue;
}

}  // namespace Vesk
