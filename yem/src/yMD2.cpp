/*
 * Computes the MD2 digest of data that may arrive in pieces. Update gathers bytes in a 16-byte
 * buffer and runs Transform on each full block, which advances both the state and a running
 * checksum. Final feeds the padding and then the checksum through the same path and leaves the
 * digest in the buffer. An object takes no more data after that until Reset; Compute does the
 * whole sequence in one call.
 */
#include "yem/yMD2.h"

#include <cstring>

namespace {

// Permutation of 0..255 built from the digits of pi.
const uint8_t kviPiSubst[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,   243, 192, 199,
    115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212, 224, 22,  103, 66,  111, 24,
    138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160, 251, 245, 142, 187, 47,  238, 122, 169, 104,
    121, 145, 21,  178, 7,   63,  148, 194, 16,  137, 11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,
    53,  62,  204, 231, 191, 247, 151, 3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,
    170, 198, 79,  184, 56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,
    100, 113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246, 28,  70,
    97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249, 206, 186, 197, 234, 38,
    44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129, 77,  82,  106, 220, 55,  200, 108, 193,
    171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120, 136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254,
    59,  0,   29,  57,  242, 239, 183, 14,  102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,
    80,  180, 143, 237, 31,  26,  219, 153, 141, 51,  159, 17,  131, 20,
};

const int32_t kiBlock = 16;
const int32_t kiRounds = 18;

}  // namespace

void YMD2::Reset()
{
    std::memset(m_viState, 0, sizeof(m_viState));
    std::memset(m_viChecksum, 0, sizeof(m_viChecksum));
    std::memset(m_viBuffer, 0, sizeof(m_viBuffer));
    m_iCount = 0;
    m_bFinal = false;
}

void YMD2::Transform(const uint8_t* p_pkBlock)
{
    // Three parts of 16 bytes: the old state, the block, and the XOR of the two. Only the first
    // part survives as the new state.
    uint8_t viX[3 * kiBlock];
    for (int32_t i = 0; i < kiBlock; ++i) {
        viX[i] = m_viState[i];
        viX[kiBlock + i] = p_pkBlock[i];
        viX[2 * kiBlock + i] = static_cast<uint8_t>(p_pkBlock[i] ^ m_viState[i]);
    }
    uint32_t iT = 0;
    for (int32_t j = 0; j < kiRounds; ++j) {
        for (uint8_t& rX : viX) {
            // Each byte is changed by the table entry that the previous result selects, so a
            // change in one byte spreads to those after it and, through iT, into the next round.
            rX = static_cast<uint8_t>(rX ^ kviPiSubst[iT]);
            iT = rX;
        }
        // The mask keeps iT a valid table index: 250 in round 10 gives 260, which becomes 4.
        iT = (iT + static_cast<uint32_t>(j)) & 0xFF;
    }
    std::memcpy(m_viState, viX, kiBlock);

    // The checksum chains through its own previous byte, as the reference
    // code of the RFC does.
    uint8_t iL = m_viChecksum[kiBlock - 1];
    for (int32_t i = 0; i < kiBlock; ++i) {
        m_viChecksum[i] = static_cast<uint8_t>(m_viChecksum[i] ^ kviPiSubst[p_pkBlock[i] ^ iL]);
        iL = m_viChecksum[i];
    }
}

void YMD2::Update(const void* p_pkData, int32_t p_iLength)
{
    if (m_bFinal || p_pkData == nullptr || p_iLength <= 0) {
        return;
    }
    const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkData);
    while (p_iLength > 0) {
        // Takes what still fits in the block. With an empty buffer, 20 bytes make one transformed
        // block and leave 4 waiting.
        const int32_t iTake = p_iLength < kiBlock - m_iCount ? p_iLength : kiBlock - m_iCount;
        std::memcpy(m_viBuffer + m_iCount, pkBytes, static_cast<size_t>(iTake));
        m_iCount += iTake;
        pkBytes += iTake;
        p_iLength -= iTake;
        if (m_iCount == kiBlock) {
            Transform(m_viBuffer);
            m_iCount = 0;
        }
    }
}

void YMD2::Final()
{
    if (m_bFinal) {
        return;
    }
    uint8_t viPad[kiBlock];
    // Ranges from 1 to 16, because Update never leaves a full buffer. After 5 leftover bytes come
    // 11 bytes of value 11; after a whole number of blocks come 16 bytes of value 16.
    const int32_t iPad = kiBlock - m_iCount;
    std::memset(viPad, iPad, sizeof(viPad));
    Update(viPad, iPad);
    // The checksum changes while its own block is transformed.
    uint8_t viChecksum[kiBlock];
    std::memcpy(viChecksum, m_viChecksum, kiBlock);
    Update(viChecksum, kiBlock);
    std::memcpy(m_viBuffer, m_viState, kiBlock);
    // Set last, since Update ignores its input once the flag is on and the padding and checksum
    // still had to pass through it.
    m_bFinal = true;
}

void YMD2::Compute(const void* p_pkData, int32_t p_iLength, uint8_t* po_pDigest)
{
    Reset();
    // Null data or a length of zero or less adds nothing, so the result is the digest of an empty
    // message.
    Update(p_pkData, p_iLength);
    Final();
    std::memcpy(po_pDigest, GetDigest(), kiDigestSize);
}

void MD2Digest(const void* p_pkData, int32_t p_iLength, uint8_t* po_pDigest)
{
    YMD2 xDigest;
    xDigest.Compute(p_pkData, p_iLength, po_pDigest);
}
