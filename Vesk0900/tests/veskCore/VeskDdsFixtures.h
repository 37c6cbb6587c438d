#pragma once
// DDS files whose header says what a test wants, true or not: the 128-byte
// header followed by as many data bytes as the test gives.
#include "yem/yByteOrder.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vesktest {

struct SDdsClaim
{
    uint32_t m_iWidth = 4;
    uint32_t m_iHeight = 4;
    uint32_t m_iDepth = 0;  // a volume texture when not 0
    uint32_t m_iLevels = 1;
    const char* m_pkFourCC = "DXT1";  // null: 32-bit A8R8G8B8
    uint32_t m_iFaces = 0;            // a cube map with that many faces when not 0
};

inline std::vector<uint8_t> MakeClaimingDds(const SDdsClaim& p_krClaim, size_t p_iDataBytes)
{
    std::vector<uint8_t> viFile(128 + p_iDataBytes, 0);
    uint8_t* pHead = viFile.data();
    std::memcpy(pHead, "DDS ", 4);
    YWriteLE32(pHead + 4, 124);
    YWriteLE32(pHead + 8,
               0x1007 | (p_krClaim.m_iLevels > 1 ? 0x20000u : 0u) | (p_krClaim.m_iDepth != 0 ? 0x800000u : 0u));
    YWriteLE32(pHead + 12, p_krClaim.m_iHeight);
    YWriteLE32(pHead + 16, p_krClaim.m_iWidth);
    YWriteLE32(pHead + 24, p_krClaim.m_iDepth);
    YWriteLE32(pHead + 28, p_krClaim.m_iLevels);
    YWriteLE32(pHead + 76, 32);
    if (p_krClaim.m_pkFourCC != nullptr) {
        YWriteLE32(pHead + 80, 0x4);
        std::memcpy(pHead + 84, p_krClaim.m_pkFourCC, 4);
    } else {
        YWriteLE32(pHead + 80, 0x41);
        YWriteLE32(pHead + 88, 32);
        YWriteLE32(pHead + 92, 0x00FF0000);
        YWriteLE32(pHead + 96, 0x0000FF00);
        YWriteLE32(pHead + 100, 0x000000FF);
        YWriteLE32(pHead + 104, 0xFF000000);
    }
    YWriteLE32(pHead + 108, 0x1000 | (p_krClaim.m_iLevels > 1 ? 0x400008u : 0u));
    uint32_t iCaps2 = p_krClaim.m_iDepth != 0 ? 0x200000u : 0u;
    if (p_krClaim.m_iFaces != 0) {
        iCaps2 |= 0x200;
        for (uint32_t i = 0; i < p_krClaim.m_iFaces && i < 6; ++i) {
            iCaps2 |= 0x400u << i;
        }
    }
    YWriteLE32(pHead + 112, iCaps2);
    return viFile;
}

}  // namespace vesktest
