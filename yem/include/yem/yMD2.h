#pragma once
#include <cstdint>

// The MD2 message digest (RFC 1319).
class YMD2
{
public:
    static const int32_t kiDigestSize = 16;

    YMD2() { Reset(); }

    // Back to the empty message.
    void Reset();
    // Feeds bytes; ignored after Final until Reset.
    void Update(const void* p_pkData, int32_t p_iLength);
    // Pads and adds the checksum block; further calls change nothing.
    void Final();
    // The 16 digest bytes; valid after Final.
    const uint8_t* GetDigest() const { return m_viBuffer; }
    // Digests a whole buffer from the empty message on; the object holds the
    // digest afterwards as after Final.
    void Compute(const void* p_pkData, int32_t p_iLength, uint8_t* po_pDigest);

private:
    void Transform(const uint8_t* p_pkBlock);

    uint8_t m_viState[16];
    uint8_t m_viChecksum[16];
    uint8_t m_viBuffer[16];  // pending bytes; the digest after Final
    int32_t m_iCount;
    bool m_bFinal;
};

// Digests a buffer into 16 bytes at po_pDigest.
void MD2Digest(const void* p_pkData, int32_t p_iLength, uint8_t* po_pDigest);
