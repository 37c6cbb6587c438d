/*
 * Checks YZip, which packs and unpacks buffers and answers with zlib result codes, and compares
 * the checksum YCrc32 with zlib's own. Compress and Uncompress take the output room through a
 * length that comes back as the size written, or as 0 on failure. A fixture swaps in a failure
 * hook for each YZip test and collects the codes that Compress reports. The checksum tests need no
 * fixture, since each call gets its running value as an argument.
 */
#include "yem/yCrc32.h"
#include "yem/yZip.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const uint8_t kiZipGuard = 0xA5;
const int32_t kiZipGuardBytes = 16;

std::vector<uint8_t> MakeData(int32_t p_iSize, int32_t p_iSymbols, uint32_t p_iSeed)
{
    // The seed fixes the bytes. p_iSymbols sets how well they pack: a handful of values shrinks a
    // lot, all 256 hardly at all.
    std::mt19937 xRandom(p_iSeed);
    std::vector<uint8_t> viData(static_cast<size_t>(p_iSize));
    for (uint8_t& rByte : viData) {
        rByte = static_cast<uint8_t>(xRandom() % static_cast<uint32_t>(p_iSymbols));
    }
    return viData;
}

bool GuardIntact(const std::vector<uint8_t>& p_krBuffer, int32_t p_iRoom)
{
    for (size_t i = static_cast<size_t>(p_iRoom); i < p_krBuffer.size(); ++i) {
        if (p_krBuffer[i] != kiZipGuard) {
            return false;
        }
    }
    return true;
}

// Records compression failures in place of the message boxes, which would
// stop an unattended run.
class YZipTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The list is static and outlives a test, so entries of an earlier one have to go first.
        ms_viFailures.clear();
        m_pfOldHook = YZip::SetFailureHook(&Record);
    }
    // The hook belongs to the class and not to m_xZip, so without this it would stay set after the
    // test.
    void TearDown() override { YZip::SetFailureHook(m_pfOldHook); }

    // Static, because the hook is a plain function without an object; the codes therefore go to a
    // static list.
    static void Record(int32_t p_iResult) { ms_viFailures.push_back(p_iResult); }

    static std::vector<int32_t> ms_viFailures;
    YZip::FailureHook m_pfOldHook = nullptr;
    YZip m_xZip;
};

std::vector<int32_t> YZipTest::ms_viFailures;

TEST_F(YZipTest, LevelStartsAtNineAndIsClamped)
{
    EXPECT_EQ(9, m_xZip.GetLevel());
    const int32_t viCases[][2] = {{12, 9}, {-1, 0}, {0, 0}, {5, 5}, {9, 9}, {INT32_MIN, 0}};
    for (const auto& krCase : viCases) {
        m_xZip.SetLevel(krCase[0]);
        EXPECT_EQ(krCase[1], m_xZip.GetLevel()) << krCase[0];
    }
}

TEST_F(YZipTest, RoundTripsAtEveryLevel)
{
    const std::vector<uint8_t> viData = MakeData(5000, 4, 7);
    for (int32_t iLevel = 0; iLevel <= 9; ++iLevel) {
        m_xZip.SetLevel(iLevel);
        // compressBound gives room for the worst case. Level 0 needs it, since zlib then stores
        // the data unpacked and adds its framing.
        std::vector<uint8_t> viPacked(static_cast<size_t>(compressBound(viData.size())));
        int32_t iPacked = static_cast<int32_t>(viPacked.size());
        ASSERT_EQ(Z_OK, m_xZip.Compress(viData.data(), 5000, viPacked.data(), iPacked)) << iLevel;
        ASSERT_GT(iPacked, 0);

        std::vector<uint8_t> viOut(5000 + kiZipGuardBytes, kiZipGuard);
        int32_t iOut = 5000;
        ASSERT_EQ(Z_OK, m_xZip.Uncompress(viPacked.data(), iPacked, viOut.data(), iOut)) << iLevel;
        EXPECT_EQ(5000, iOut);
        EXPECT_EQ(0, std::memcmp(viData.data(), viOut.data(), viData.size()));
    }
    EXPECT_TRUE(ms_viFailures.empty());
}

TEST_F(YZipTest, EmptyInputRoundTrips)
{
    uint8_t viPacked[64];
    int32_t iPacked = sizeof(viPacked);
    // A null source is accepted when the length is 0. The result is still a stream, which the next
    // call unpacks to nothing.
    ASSERT_EQ(Z_OK, m_xZip.Compress(nullptr, 0, viPacked, iPacked));
    uint8_t iOut = 0;
    int32_t iOutLen = 1;
    EXPECT_EQ(Z_OK, m_xZip.Uncompress(viPacked, iPacked, &iOut, iOutLen));
    EXPECT_EQ(0, iOutLen);
}

TEST_F(YZipTest, CompressIntoTooSmallOutputFailsWithLengthZero)
{
    // 4000 bytes of noise over all 256 values can't be packed into 100.
    const std::vector<uint8_t> viData = MakeData(4000, 256, 3);
    const int32_t iRoom = 100;
    std::vector<uint8_t> viPacked(iRoom + kiZipGuardBytes, kiZipGuard);
    int32_t iPacked = iRoom;
    EXPECT_EQ(Z_BUF_ERROR, m_xZip.Compress(viData.data(), 4000, viPacked.data(), iPacked));
    // A cut stream must not look like a result.
    EXPECT_EQ(0, iPacked);
    EXPECT_TRUE(GuardIntact(viPacked, iRoom));
    EXPECT_EQ(std::vector<int32_t>{Z_BUF_ERROR}, ms_viFailures);
}

TEST_F(YZipTest, CompressRejectsInvalidArguments)
{
    uint8_t viBuf[32] = {};
    int32_t iLen = sizeof(viBuf);
    EXPECT_EQ(Z_STREAM_ERROR, m_xZip.Compress(viBuf, -1, viBuf, iLen));
    EXPECT_EQ(0, iLen);
    // The first call set the length to 0, so it needs a new value: otherwise the null output
    // wouldn't be the only thing wrong.
    iLen = 8;
    EXPECT_EQ(Z_STREAM_ERROR, m_xZip.Compress(viBuf, 4, nullptr, iLen));
    EXPECT_EQ(2u, ms_viFailures.size());
}

// The stored stream claims more than the room: only the room is written.
TEST_F(YZipTest, UncompressNeverPassesTheGivenRoom)
{
    const std::vector<uint8_t> viData = MakeData(3000, 3, 11);
    std::vector<uint8_t> viPacked(static_cast<size_t>(compressBound(viData.size())));
    int32_t iPacked = static_cast<int32_t>(viPacked.size());
    ASSERT_EQ(Z_OK, m_xZip.Compress(viData.data(), 3000, viPacked.data(), iPacked));

    const int32_t iRoom = 1000;
    std::vector<uint8_t> viOut(iRoom + kiZipGuardBytes, kiZipGuard);
    int32_t iOut = iRoom;
    EXPECT_EQ(Z_BUF_ERROR, m_xZip.Uncompress(viPacked.data(), iPacked, viOut.data(), iOut));
    EXPECT_EQ(0, iOut);
    EXPECT_TRUE(GuardIntact(viOut, iRoom));
}

TEST_F(YZipTest, UncompressOfDamagedInputFails)
{
    const std::vector<uint8_t> viData = MakeData(2000, 5, 13);
    std::vector<uint8_t> viPacked(static_cast<size_t>(compressBound(viData.size())));
    int32_t iPacked = static_cast<int32_t>(viPacked.size());
    ASSERT_EQ(Z_OK, m_xZip.Compress(viData.data(), 2000, viPacked.data(), iPacked));

    std::vector<uint8_t> viGarbled(viPacked.begin(), viPacked.begin() + iPacked);
    viGarbled[iPacked / 2] ^= 0xFF;
    // The second flip hits the end, where a zlib stream keeps its Adler-32 checksum, so the damage
    // doesn't rest on the changed middle alone.
    viGarbled[iPacked - 1] ^= 0xFF;
    struct Case
    {
        const char* pkName;
        const uint8_t* pkSource;
        int32_t iLength;
    };
    const uint8_t viNoise[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const Case vxCases[] = {
        {"truncated", viPacked.data(), iPacked / 2},
        {"garbled", viGarbled.data(), iPacked},
        {"noise", viNoise, sizeof(viNoise)},
        {"empty", viPacked.data(), 0},
    };
    for (const Case& krCase : vxCases) {
        std::vector<uint8_t> viOut(2000 + kiZipGuardBytes, kiZipGuard);
        int32_t iOut = 2000;
        EXPECT_NE(Z_OK, m_xZip.Uncompress(krCase.pkSource, krCase.iLength, viOut.data(), iOut)) << krCase.pkName;
        EXPECT_EQ(0, iOut) << krCase.pkName;
        EXPECT_TRUE(GuardIntact(viOut, 2000)) << krCase.pkName;
    }
}

TEST(YCrc32, GivesTheStandardCheckValue)
{
    // This is the well-known CRC-32 check value for the nine digits; the length leaves out the
    // closing zero of the string.
    EXPECT_EQ(0xCBF43926u, YCrc32("123456789", 9, 0));
}

TEST(YCrc32, MatchesZlib)
{
    for (int32_t iSize : {1, 3, 64, 1000, 65537}) {
        const std::vector<uint8_t> viData = MakeData(iSize, 256, static_cast<uint32_t>(iSize));
        const uLong iExpected = crc32(0, viData.data(), static_cast<uInt>(iSize));
        EXPECT_EQ(static_cast<uint32_t>(iExpected), YCrc32(viData.data(), iSize, 0)) << iSize;
        // A start value other than 0 shows that the third argument follows zlib's convention: it
        // is the finished CRC of the bytes before, so a fresh sum starts at 0 and not at
        // 0xFFFFFFFF.
        const uLong iContinued = crc32(0x12345678u, viData.data(), static_cast<uInt>(iSize));
        EXPECT_EQ(static_cast<uint32_t>(iContinued), YCrc32(viData.data(), iSize, 0x12345678u)) << iSize;
    }
}

TEST(YCrc32, ContinuesAcrossPieces)
{
    const std::vector<uint8_t> viData = MakeData(777, 256, 5);
    const uint32_t iWhole = YCrc32(viData.data(), 777, 0);
    // Splits at 0 and 777 leave one piece empty, which must hand the running value through
    // unchanged.
    for (int32_t iSplit : {0, 1, 16, 400, 776, 777}) {
        const uint32_t iFirst = YCrc32(viData.data(), iSplit, 0);
        EXPECT_EQ(iWhole, YCrc32(viData.data() + iSplit, 777 - iSplit, iFirst)) << iSplit;
    }
}

TEST(YCrc32, WithoutBytesKeepsTheRunningValue)
{
    EXPECT_EQ(0xDEADBEEFu, YCrc32(nullptr, 0, 0xDEADBEEFu));
    // A null pointer gives back the running value even with a positive length, whereas zlib's
    // crc32 returns 0 for a null buffer.
    EXPECT_EQ(0xDEADBEEFu, YCrc32(nullptr, 10, 0xDEADBEEFu));
    EXPECT_EQ(0xDEADBEEFu, YCrc32("abc", -1, 0xDEADBEEFu));
    EXPECT_EQ(0xDEADBEEFu, YCrc32("abc", 0, 0xDEADBEEFu));
}

}  // namespace
