/*
 * Writes values of odd bit widths through YBitStream into a YArc over a byte stream, compares the
 * bytes, and reads them back with the same calls. The archive's mode decides the direction.
 * Neither minimum nor width is stored, so the reader must repeat the writer's sequence exactly.
 * Bits gather into bytes, and Flush pads out the last one, so it has to come before the bytes are
 * inspected or other data follows.
 */
#include "testing/tlByteStream.h"
#include "yem/yBitStream.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using tltest::ByteStream;

// One value of a packed record: the value, its minimum and its bit count.
struct Field
{
    int32_t m_iValue;
    int32_t m_iMinimum;
    int32_t m_iBits;
};

Bytes WriteFields(const std::vector<Field>& p_krFields)
{
    ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    YBitStream xBits(&xArc);
    // Works on a copy, since DoBits takes a pointer to a value it may change.
    for (Field xField : p_krFields) {
        EXPECT_TRUE(xBits.DoBits(&xField.m_iValue, xField.m_iMinimum, xField.m_iBits));
    }
    xBits.Flush();
    return xStream.m_viBytes;
}

std::vector<int32_t> ReadFields(const Bytes& p_krBytes, const std::vector<Field>& p_krFields)
{
    ByteStream xStream(p_krBytes);
    YArc xArc;
    xArc.OpenRead(&xStream);
    YBitStream xBits(&xArc);
    std::vector<int32_t> viValues;
    for (const Field& krField : p_krFields) {
        int32_t iValue = 0;
        EXPECT_TRUE(xBits.DoBits(&iValue, krField.m_iMinimum, krField.m_iBits));
        viValues.push_back(iValue);
    }
    xBits.Flush();
    EXPECT_TRUE(xArc.IsOpen()) << "a reader takes no byte beyond the record";
    // The reader must have used up the whole record, no less and no more.
    EXPECT_EQ(p_krBytes.size(), xStream.m_iPos);
    return viValues;
}

TEST(BitStream, PacksMostSignificantBitFirstAndReadsBack)
{
    // 5 is 101 and 0x3F is 111111. Joined they give 10111111 1, and seven padding zeros make the
    // second byte 0x80.
    const std::vector<Field> vxFields = {{5, 0, 3}, {0x3F, 0, 6}};
    const Bytes viBytes = WriteFields(vxFields);
    EXPECT_EQ((Bytes{0xBF, 0x80}), viBytes);
    EXPECT_EQ((std::vector<int32_t>{5, 0x3F}), ReadFields(viBytes, vxFields));
}

TEST(BitStream, WritesTheDifferenceToTheMinimum)
{
    // -3 less the minimum -5 is 2, stored as 10 and padded to 10000000.
    EXPECT_EQ((Bytes{0x80}), WriteFields({{-3, -5, 2}})) << "the bits 10";
}

TEST(BitStream, RecordsRoundTripAcrossByteBoundaries)
{
    // The second record spans the full range: INT32_MAX less INT32_MIN is 0xFFFFFFFF, which just
    // fits 32 bits. The third has fields that cross byte boundaries yet fills exactly 7 bytes, and
    // the fourth stays aligned throughout.
    const std::vector<std::vector<Field>> vvxRecords = {
        {{0x12345678, 0, 32}, {1, 0, 1}, {-1, -1, 1}},
        {{INT32_MIN, INT32_MIN, 32}, {INT32_MAX, INT32_MIN, 32}},
        {{-1, 0, 32}, {7, 0, 3}, {200, 0, 8}, {0x1FFF, 0, 13}},
        {{0xAB, 0, 8}, {0xCD, 0, 8}},
    };
    for (const std::vector<Field>& krRecord : vvxRecords) {
        std::vector<int32_t> viExpected;
        for (const Field& krField : krRecord) {
            viExpected.push_back(krField.m_iValue);
        }
        EXPECT_EQ(viExpected, ReadFields(WriteFields(krRecord), krRecord));
    }
}

TEST(BitStream, RefusesBadBitCountsAndValuesThatDoNotFit)
{
    ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    YBitStream xBits(&xArc);
    int32_t iValue = 1;
    EXPECT_FALSE(xBits.DoBits(&iValue, 0, 33));
    EXPECT_FALSE(xBits.DoBits(&iValue, 0, 0));
    // Three bits hold at most 7.
    iValue = 8;
    EXPECT_FALSE(xBits.DoBits(&iValue, 0, 3));
    // -6 less -5 is -1, which is 0xFFFFFFFF when taken as unsigned and far too large for two bits.
    iValue = -6;
    EXPECT_FALSE(xBits.DoBits(&iValue, -5, 2)) << "below the minimum wraps to a large value";
    EXPECT_EQ(0, xBits.Flush());
    EXPECT_TRUE(xStream.m_viBytes.empty()) << "a refused value writes nothing";
}

TEST(BitStream, FlushAlignsBothSidesForDataThatFollows)
{
    ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    YBitStream xWriter(&xArc);
    int32_t iValue = 0x5A;
    xWriter.DoBits(&iValue, 0, 8);
    EXPECT_EQ(0, xWriter.Flush()) << "a full byte has gone out already";
    iValue = 1;
    xWriter.DoBits(&iValue, 0, 1);
    EXPECT_EQ(1, xWriter.Flush());
    uint8_t iRaw = 0x77;
    // Goes straight to the archive, past the bit stream. Without the Flush before it, 0x77 would
    // land ahead of the byte that holds the pending bit.
    xArc.DoData(&iRaw, 1);
    ASSERT_EQ((Bytes{0x5A, 0x80, 0x77}), xStream.m_viBytes);

    ByteStream xIn(xStream.m_viBytes);
    YArc xReadArc;
    xReadArc.OpenRead(&xIn);
    YBitStream xReader(&xReadArc);
    xReader.DoBits(&iValue, 0, 8);
    EXPECT_EQ(0x5A, iValue);
    // Mirrors the writer's first Flush. The reader stands on a byte boundary, so nothing may be
    // skipped, or the bit in 0x80 would be lost.
    xReader.Flush();
    xReader.DoBits(&iValue, 0, 1);
    EXPECT_EQ(1, iValue);
    xReader.Flush();
    iRaw = 0;
    xReadArc.DoData(&iRaw, 1);
    EXPECT_EQ(0x77, iRaw);
    EXPECT_TRUE(xReadArc.IsOpen());
}

TEST(BitStream, FloatsTravelAsRoundedStepCounts)
{
    ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    YBitStream xBits(&xArc);
    // 1.26 / 0.1 is 12.6, which rounds to 13 steps; 13 is what the stream stores.
    float fValue = 1.26f;
    EXPECT_TRUE(xBits.DoFloat(&fValue, 0, 8, 0.1f));
    EXPECT_FLOAT_EQ(13 * 0.1f, fValue) << "the caller's float becomes the quantised value";
    // Ties go to the even step count.
    float fTieDown = 0.25f;
    float fTieUp = 0.75f;
    // 0.25 / 0.5 is 0.5 steps and goes to 0, while 0.75 / 0.5 is 1.5 steps and goes to 2, giving
    // 1.0.
    xBits.DoFloat(&fTieDown, 0, 8, 0.5f);
    xBits.DoFloat(&fTieUp, 0, 8, 0.5f);
    EXPECT_EQ(0.0f, fTieDown);
    EXPECT_EQ(1.0f, fTieUp);
    float fTooLarge = 100.0f;
    // 100 / 0.3 rounds to 333 steps, but four bits end at 15. The refused value adds nothing to
    // the three bytes expected below.
    EXPECT_FALSE(xBits.DoFloat(&fTooLarge, 0, 4, 0.3f));
    EXPECT_FLOAT_EQ(333 * 0.3f, fTooLarge) << "quantised even when refused";
    xBits.Flush();
    EXPECT_EQ((Bytes{13, 0, 2}), xStream.m_viBytes);

    ByteStream xIn(xStream.m_viBytes);
    YArc xReadArc;
    xReadArc.OpenRead(&xIn);
    YBitStream xReader(&xReadArc);
    float fRead = 0;
    EXPECT_TRUE(xReader.DoFloat(&fRead, 0, 8, 0.1f));
    EXPECT_FLOAT_EQ(13 * 0.1f, fRead);
}

TEST(BitStream, BoolsAndByteRunsUseExactlyTheirBits)
{
    ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    YBitStream xBits(&xArc);
    bool bFlag = true;
    xBits.DoBool(&bFlag);
    uint8_t viData[2] = {0xC3, 0x0A};
    // Twelve bits are the whole first byte and the low four bits of the second, 1010.
    EXPECT_TRUE(xBits.DoBytes(viData, 12));
    uint8_t viTooWide[1] = {0x10};
    EXPECT_FALSE(xBits.DoBytes(viTooWide, 4)) << "the last byte must fit its remaining bits";
    xBits.Flush();
    // 1, 11000011, 1010 -> 1110 0001 1101 0000
    EXPECT_EQ((Bytes{0xE1, 0xD0}), xStream.m_viBytes);

    ByteStream xIn(xStream.m_viBytes);
    YArc xReadArc;
    xReadArc.OpenRead(&xIn);
    YBitStream xReader(&xReadArc);
    bFlag = false;
    uint8_t viRead[2] = {};
    xReader.DoBool(&bFlag);
    xReader.DoBytes(viRead, 12);
    EXPECT_TRUE(bFlag);
    EXPECT_EQ(0xC3, viRead[0]);
    EXPECT_EQ(0x0A, viRead[1]);
}

TEST(BitStream, ReadingPastTheDataClosesTheArchiveButStillAnswers)
{
    ByteStream xIn(Bytes{0xFF});
    YArc xArc;
    xArc.OpenRead(&xIn);
    YBitStream xBits(&xArc);
    // Starts with all bits set, so the zeros in the result can't be left over from before.
    int32_t iValue = -1;
    // Eight of the twelve bits exist. The call still returns true, so the end of the data shows
    // only in the archive being closed.
    EXPECT_TRUE(xBits.DoBits(&iValue, 0, 12));
    EXPECT_EQ(0xFF0, iValue) << "missing bits read as 0";
    EXPECT_FALSE(xArc.IsOpen());
}

}  // namespace
