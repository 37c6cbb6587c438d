/*
 * Packs bytes into run and literal packets and unpacks them again. A head byte with its top bit
 * set is followed by one byte to repeat; otherwise the head counts the plain bytes after it. The
 * encoder walks forward, chooses a packet at the current position and hands it to a sink that
 * knows the room left. Encoder and decoder both take the room through a reference and give back
 * the bytes produced through it.
 */
#include "yem/yRle.h"

#include <cstring>

namespace {

// The low seven bits of a head byte hold the count, so 127 is the limit; the decoder uses the same
// constant as its mask.
const int32_t kiMaxPacket = 127;
const int32_t kiMinRun = 3;
const uint8_t kiRunFlag = 0x80;

// Destination of the encoder; refuses packets that would pass its room.
struct RleSink
{
    uint8_t* m_pDest;
    int32_t m_iRoom;
    int32_t m_iUsed;

    // A run of 5 gets the head 0x85; a count above 127 would spill out of the byte.
    bool PutRun(int32_t p_iCount, uint8_t p_iByte)
    {
        if (m_iRoom - m_iUsed < 2) {
            return false;
        }
        m_pDest[m_iUsed] = static_cast<uint8_t>(kiRunFlag + p_iCount);
        m_pDest[m_iUsed + 1] = p_iByte;
        m_iUsed += 2;
        return true;
    }

    bool PutLiteral(const uint8_t* p_pkBytes, int32_t p_iCount)
    {
        if (m_iRoom - m_iUsed < p_iCount + 1) {
            return false;
        }
        m_pDest[m_iUsed] = static_cast<uint8_t>(p_iCount);
        std::memcpy(m_pDest + m_iUsed + 1, p_pkBytes, static_cast<size_t>(p_iCount));
        m_iUsed += p_iCount + 1;
        return true;
    }
};

// Length of the literal stretch at p_pkAt: it ends at the first byte that
// equals one of the three after it, so that a run there can start.
int32_t LiteralLength(const uint8_t* p_pkAt, int32_t p_iMax)
{
    // With 1 2 2 2 2 the test hits at j = 1, so the literal is 1 2 and the three 2s left form a
    // run.
    int32_t j = 1;
    while (j < p_iMax - 3) {
        const uint8_t iByte = p_pkAt[j];
        if (iByte == p_pkAt[j + 1] || iByte == p_pkAt[j + 2] || iByte == p_pkAt[j + 3]) {
            break;
        }
        ++j;
    }
    return j + 1;
}

// The first three bytes must already be equal, which EncodePackets has tested.
int32_t RunLength(const uint8_t* p_pkAt, int32_t p_iMax)
{
    int32_t iRun = kiMinRun;
    while (iRun < p_iMax && p_pkAt[iRun] == p_pkAt[0]) {
        ++iRun;
    }
    return iRun;
}

bool EncodePackets(const uint8_t* p_pkSource, int32_t p_iLength, RleSink& p_rxSink)
{
    int32_t iPos = 0;
    while (p_iLength - iPos >= kiMinRun) {
        const uint8_t* pkAt = p_pkSource + iPos;
        const int32_t iMax = p_iLength - iPos < kiMaxPacket ? p_iLength - iPos : kiMaxPacket;
        if (pkAt[0] == pkAt[1] && pkAt[0] == pkAt[2]) {
            const int32_t iRun = RunLength(pkAt, iMax);
            if (!p_rxSink.PutRun(iRun, pkAt[0])) {
                return false;
            }
            iPos += iRun;
        } else {
            const int32_t iLiteral = LiteralLength(pkAt, iMax);
            if (!p_rxSink.PutLiteral(pkAt, iLiteral)) {
                return false;
            }
            iPos += iLiteral;
        }
    }
    // One or two bytes left over are too short for a run and go out as a last literal.
    return iPos == p_iLength || p_rxSink.PutLiteral(p_pkSource + iPos, p_iLength - iPos);
}

// Writes one packet's bytes, cut to the room left.
int32_t PutDecoded(uint8_t* p_pDest, int32_t p_iRoom, bool p_bRun, const uint8_t* p_pkData, int32_t p_iCount)
{
    const int32_t iFit = p_iRoom < p_iCount ? p_iRoom : p_iCount;
    if (iFit > 0 && p_bRun) {
        std::memset(p_pDest, *p_pkData, static_cast<size_t>(iFit));
    } else if (iFit > 0) {
        std::memcpy(p_pDest, p_pkData, static_cast<size_t>(iFit));
    }
    return iFit;
}

}  // namespace

int32_t RleEncodeBound(int32_t p_iLength)
{
    if (p_iLength <= 0) {
        return 0;
    }
    // The worst case is two-byte literals costing three bytes each, plus two bytes for a single
    // last one: 3 bytes can become 5.
    const int64_t iBound = (3 * static_cast<int64_t>(p_iLength) + 1) / 2;
    return iBound > INT32_MAX ? INT32_MAX : static_cast<int32_t>(iBound);
}

bool RleEncode(const void* p_pkSource, int32_t p_iLength, void* po_pDest, int32_t& p_riCapacity)
{
    // Input that passes here can still fail when the sink runs full; p_riCapacity then keeps its
    // old value.
    if (p_pkSource == nullptr || po_pDest == nullptr || p_iLength < 1 ||
        p_riCapacity < static_cast<int64_t>(p_iLength) * 5 / 4) {
        return false;
    }
    RleSink xSink{static_cast<uint8_t*>(po_pDest), p_riCapacity, 0};
    if (!EncodePackets(static_cast<const uint8_t*>(p_pkSource), p_iLength, xSink)) {
        return false;
    }
    p_riCapacity = xSink.m_iUsed;
    return true;
}

bool RleDecode(const void* p_pkSource, int32_t p_iLength, void* po_pDest, int32_t& p_riSize)
{
    const int32_t iRoom = po_pDest != nullptr && p_riSize > 0 ? p_riSize : 0;
    p_riSize = 0;
    if (p_iLength < 0 || (p_pkSource == nullptr && p_iLength > 0)) {
        return false;
    }
    const uint8_t* pkSource = static_cast<const uint8_t*>(p_pkSource);
    uint8_t* pDest = static_cast<uint8_t*>(po_pDest);
    int32_t iIn = 0;
    while (iIn < p_iLength) {
        const uint8_t iHead = pkSource[iIn++];
        const bool bRun = (iHead & kiRunFlag) != 0;
        const int32_t iCount = iHead & kiMaxPacket;
        const int32_t iNeed = bRun ? 1 : iCount;
        if (p_iLength - iIn < iNeed) {
            return false;
        }
        const int32_t iFit = PutDecoded(pDest + p_riSize, iRoom - p_riSize, bRun, pkSource + iIn, iCount);
        p_riSize += iFit;
        // What fitted stays written and counted in p_riSize, although the call fails.
        if (iFit < iCount) {
            return false;
        }
        iIn += iNeed;
    }
    return true;
}
