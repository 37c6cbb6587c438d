/*
 * Tests two byte channels: CMemChannel, whose buffer grows as it is written, and CCrcChannel,
 * which turns written bytes into a checksum. The direct tests drive a channel and check return
 * values, size, position and capacity. Two others put a YArc on top, so that archive values travel
 * through the channel's Write and, for the memory channel, come back through Read after a seek to
 * 0.
 */
#include "qor/qorMemChannel.h"
#include "qorCrcChannel.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Copies the whole buffer whatever the position is, so comparing contents does not disturb a later
// Read. A closed channel gives an empty vector.
std::vector<uint8_t> Contents(const CMemChannel& p_krChannel)
{
    const uint8_t* pkData = p_krChannel.GetData();
    return std::vector<uint8_t>(pkData, pkData + p_krChannel.GetSize());
}

TEST(MemChannel, FirstWriteCreatesTheBufferInOneKilobyteStep)
{
    CMemChannel xChannel;
    EXPECT_FALSE(xChannel.IsOpen());
    EXPECT_FALSE(xChannel.CanRead());
    EXPECT_EQ(0u, xChannel.GetFlags());
    EXPECT_EQ(0, xChannel.GetSize());

    EXPECT_EQ(3, xChannel.Write("abc", 3));
    EXPECT_TRUE(xChannel.IsOpen());
    EXPECT_TRUE(xChannel.CanRead());
    EXPECT_TRUE(xChannel.CanWrite());
    EXPECT_EQ(255u, xChannel.GetFlags());
    EXPECT_EQ(3, xChannel.GetSize());
    EXPECT_EQ(3, xChannel.Tell());
    EXPECT_EQ(1024u, xChannel.GetCapacity());
}

TEST(MemChannel, ReadsDeliverWhatIsLeftAndMinusOneBeyondTheEnd)
{
    CMemChannel xChannel;
    xChannel.Write("abcde", 5);
    xChannel.Seek(1);
    char acBuf[8] = {};
    // Position 1 of 5 leaves four bytes, so a request for 8 is cut to 4. That puts the position
    // exactly at the end, where reads give 0; -1 is kept for positions past it.
    EXPECT_EQ(4, xChannel.Read(acBuf, 8));
    EXPECT_EQ(0, std::memcmp(acBuf, "bcde", 4));
    EXPECT_EQ(0, xChannel.Read(acBuf, 1));
    EXPECT_EQ(0, xChannel.Read(acBuf, 0));

    xChannel.Seek(10);
    EXPECT_EQ(-1, xChannel.Read(acBuf, 1));
    // A negative position is far beyond the end, not before the buffer.
    xChannel.Seek(-4);
    EXPECT_EQ(-1, xChannel.Read(acBuf, 1));
}

TEST(MemChannel, WritingBeyondTheEndGrowsAndTheGapReadsAsZeros)
{
    CMemChannel xChannel;
    xChannel.Write("abc", 3);
    // The seek alone leaves the size at 3. The write makes it 10 + 1 = 11, and bytes 3 to 9 have
    // to be cleared.
    EXPECT_EQ(10, xChannel.Seek(10));
    EXPECT_EQ(1, xChannel.Write("z", 1));
    EXPECT_EQ(11, xChannel.GetSize());
    const std::vector<uint8_t> viExpected = {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 'z'};
    EXPECT_EQ(viExpected, Contents(xChannel));
}

TEST(MemChannel, CapacityFollowsTheSizeInOneKilobyteSteps)
{
    struct Case
    {
        int32_t m_iSize;
        uint32_t m_iCapacity;
    };
    const Case axCases[] = {{1, 1024}, {1024, 1024}, {1025, 2048}, {3000, 3072}, {2048, 2048}, {0, 0}};
    CMemChannel xChannel;
    // The cases run on one channel in this order, so the step from 3000 to 2048 gives room back
    // and the final 0 frees the buffer, which closes the channel.
    for (const Case& rkCase : axCases) {
        EXPECT_EQ(rkCase.m_iSize, xChannel.SetSize(rkCase.m_iSize));
        EXPECT_EQ(rkCase.m_iCapacity, xChannel.GetCapacity()) << "size " << rkCase.m_iSize;
    }
    EXPECT_FALSE(xChannel.IsOpen());
}

TEST(MemChannel, BytesCutOffBySetSizeDoNotReturnWhenItGrowsAgain)
{
    CMemChannel xChannel;
    xChannel.Write("abcdef", 6);
    xChannel.SetSize(2);
    EXPECT_EQ(1024u, xChannel.GetCapacity());
    EXPECT_EQ(6, xChannel.Tell());
    // The capacity is still 1024, so the old bytes would show through here unless the cut or the
    // regrowth cleared them.
    xChannel.SetSize(6);
    const std::vector<uint8_t> viExpected = {'a', 'b', 0, 0, 0, 0};
    EXPECT_EQ(viExpected, Contents(xChannel));
}

TEST(MemChannel, SetDataReplacesTheContentsAndRewinds)
{
    std::vector<uint8_t> viSource(2000);
    for (size_t i = 0; i < viSource.size(); ++i) {
        viSource[i] = static_cast<uint8_t>(i * 7);
    }
    CMemChannel xChannel;
    // Leaves the position at 3, so that the rewind by SetData can be seen.
    xChannel.Write("xyz", 3);
    ASSERT_TRUE(xChannel.SetData(2000, viSource.data()));
    EXPECT_EQ(2048u, xChannel.GetCapacity());
    EXPECT_EQ(2000, xChannel.GetSize());
    EXPECT_EQ(0, xChannel.Tell());
    EXPECT_EQ(viSource, Contents(xChannel));

    ASSERT_TRUE(xChannel.SetData(5, nullptr));
    EXPECT_EQ(std::vector<uint8_t>(5, 0), Contents(xChannel));
}

TEST(MemChannel, CloseFreesEverything)
{
    CMemChannel xChannel;
    xChannel.Write("abc", 3);
    EXPECT_TRUE(xChannel.Close());
    EXPECT_FALSE(xChannel.IsOpen());
    EXPECT_EQ(0, xChannel.GetSize());
    EXPECT_EQ(0, xChannel.Tell());
    EXPECT_EQ(0u, xChannel.GetCapacity());
    EXPECT_EQ(nullptr, xChannel.GetData());
}

TEST(MemChannel, WritesThatWouldPassTwoGigabytesTakeNothing)
{
    CMemChannel xChannel;
    // INT32_MAX - 2 plus 4 bytes would end at INT32_MAX + 2. The write is refused as a whole: not
    // even the bytes that would fit are stored, and no buffer is made.
    xChannel.Seek(INT32_MAX - 2);
    EXPECT_EQ(0, xChannel.Write("abcd", 4));
    EXPECT_EQ(0, xChannel.GetSize());
    EXPECT_EQ(0u, xChannel.GetCapacity());
    xChannel.Seek(-1);
    EXPECT_EQ(0, xChannel.Write("a", 1));
}

TEST(MemChannel, SkipMovesRelativeToThePosition)
{
    CMemChannel xChannel;
    xChannel.Write("abcdef", 6);
    xChannel.Seek(1);
    // Skip returns the new position, 1 + 3 = 4, which holds 'e'.
    EXPECT_EQ(4, xChannel.Skip(3));
    char cByte = 0;
    EXPECT_EQ(1, xChannel.Read(&cByte, 1));
    EXPECT_EQ('e', cByte);
}

TEST(MemChannel, CarriesAnArchiveRoundTrip)
{
    CMemChannel xChannel;
    YArc xOut;
    ASSERT_TRUE(xOut.OpenWrite(&xChannel));
    int32_t iValue = 0x1234567;
    YStr sText("level");
    DoYArc(xOut, iValue);
    DoYArc(xOut, sText);
    // Closing the archive leaves the channel open with its bytes, which the reading half relies
    // on.
    xOut.Close();

    xChannel.Seek(0);
    YArc xIn;
    ASSERT_TRUE(xIn.OpenRead(&xChannel));
    int32_t iRead = 0;
    YStr sRead;
    DoYArc(xIn, iRead);
    DoYArc(xIn, sRead);
    EXPECT_TRUE(xIn.IsOpen());
    EXPECT_EQ(iValue, iRead);
    EXPECT_EQ(sText, sRead);
    // Past the end the channel answers -1 and the archive drops.
    DoYArc(xIn, iRead);
    EXPECT_FALSE(xIn.IsOpen());
}

TEST(CrcChannel, ArchiveValuesGiveTheCrcOfTheirStoredBytes)
{
    CCrcChannel xCrc;
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(&xCrc));
    // Three values of four bytes make the twelve bytes below; the 2 shows that the low byte goes
    // first.
    for (uint32_t iValue : {2u, 0u, 0u}) {
        DoYArc(xArc, iValue);
    }
    xArc.Close();
    const uint8_t aiBytes[12] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(static_cast<uint32_t>(crc32(0, aiBytes, sizeof aiBytes)), xCrc.GetCrc());
}

TEST(CrcChannel, IsAWriteOnlyStreamContinuingItsStartValue)
{
    // A zlib CRC can be continued: the value for "ab" carried on over "c" equals the value for
    // "abc".
    CCrcChannel xCrc(crc32(0, reinterpret_cast<const Bytef*>("ab"), 2));
    EXPECT_TRUE(xCrc.IsOpen());
    EXPECT_FALSE(xCrc.CanRead());
    EXPECT_TRUE(xCrc.CanWrite());
    char cByte = 0;
    EXPECT_EQ(0, xCrc.Read(&cByte, 1));
    EXPECT_EQ(1, xCrc.Write("c", 1));
    EXPECT_EQ(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("abc"), 3)), xCrc.GetCrc());
}

}  // namespace
