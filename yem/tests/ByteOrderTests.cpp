/*
 * Checks YWriteLE32 and YReadLE32 against a fixed table of low-byte-first bytes, in each direction
 * on its own rather than as a round trip.
 */
#include "yem/yByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>

// The bytes are fixed whatever the host: low byte first, high bits without
// sign extension.
TEST(ByteOrder, WordsAreStoredLowByteFirst)
{
    struct CCase
    {
        uint32_t m_iValue;
        uint8_t m_viBytes[4];
    };
    const CCase kxCases[] = {
        {0x00000000u, {0x00, 0x00, 0x00, 0x00}},
        {0x12345678u, {0x78, 0x56, 0x34, 0x12}},
        {0x80000001u, {0x01, 0x00, 0x00, 0x80}},
        {0xFFFFFFFEu, {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const CCase& krCase : kxCases) {
        // Guard bytes of 0xEE on both sides show a write that leaves its four bytes at offsets 1
        // to 4.
        uint8_t viBuffer[6] = {0xEE, 0, 0, 0, 0, 0xEE};
        YWriteLE32(viBuffer + 1, krCase.m_iValue);
        EXPECT_EQ(std::memcmp(viBuffer + 1, krCase.m_viBytes, 4), 0) << std::hex << krCase.m_iValue;
        EXPECT_EQ(viBuffer[0], 0xEE);
        EXPECT_EQ(viBuffer[5], 0xEE);
        EXPECT_EQ(YReadLE32(krCase.m_viBytes), krCase.m_iValue);
    }
}
