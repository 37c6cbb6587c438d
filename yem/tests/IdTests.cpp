/*
 * Pins down how CFourCC, CGuid and CTime turn into text and numbers and back, and how YBitArray
 * keeps its bits as it grows, shrinks and is copied. Expected values are written out as literals,
 * so a change of byte order, nibble order or clamping shows even where writing and reading still
 * agree with each other. Several tests loop over a table of cases and print the case's input on
 * failure. Targets are often filled with nonzero data before a call, so that stale bytes can't
 * pass for a correct result.
 */
#include "yBitArray.h"
#include "IdTestSupport.h"
#include "yem/yFourCC.h"
#include "yem/yGuid.h"
#include "yem/yTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

// ---- CFourCC ----

TEST(FourCC, FirstCharacterIsTheLowByte)
{
    const CFourCC xCode("abcd");
    EXPECT_EQ(0x64636261u, xCode.GetValue());
    uint8_t viBytes[4];
    // The raw bytes are checked as well as the value: on a little-endian machine the code lies in
    // memory in reading order, 'a' (0x61) first and 'd' (0x64) last.
    std::memcpy(viBytes, &xCode, 4);
    EXPECT_EQ(0x61, viBytes[0]);
    EXPECT_EQ(0x64, viBytes[3]);
    // The compile-time form agrees, high characters unsigned.
    constexpr char kacHigh[5] = {'\xE9', 'b', 'c', '\xFF', 0};
    static_assert(FourCCCode("abcd") == 0x64636261u);
    static_assert(FourCCCode(kacHigh) == 0xFF6362E9u);
    EXPECT_EQ(CFourCC(kacHigh).GetValue(), FourCCCode(kacHigh));
}

TEST(FourCC, TextsGiveTheirFirstFourCharactersAsUnsignedBytes)
{
    struct Case
    {
        const char* m_pkText;
        uint32_t m_iCode;
    };
    // Missing characters count as zero and a fifth is dropped: "ab" gives 0x62 * 256 + 0x61 =
    // 0x6261, "ABCDE" loses its E. A zero byte ends the text, so "a\0cd" is just 0x61. With signed
    // characters, "\xFF\x80" would spill ones into the upper bytes.
    const Case vxCases[] = {
        {"ab", 0x6261}, {"ABCDE", 0x44434241}, {"Cam3", 0x336D6143}, {"", 0}, {"\xFF\x80", 0x80FF}, {"a\0cd", 0x61},
    };
    for (const Case& krCase : vxCases) {
        EXPECT_EQ(krCase.m_iCode, CFourCC(krCase.m_pkText).GetValue()) << krCase.m_pkText;
        EXPECT_EQ(krCase.m_iCode, CFourCC(YStr(krCase.m_pkText)).GetValue()) << krCase.m_pkText;
        // All bits start set, so an assignment that left the unused upper bytes alone would fail
        // for the short texts.
        CFourCC xAssigned(0xFFFFFFFFu);
        xAssigned = YStr(krCase.m_pkText);
        EXPECT_EQ(krCase.m_iCode, xAssigned.GetValue()) << krCase.m_pkText;
    }
    EXPECT_EQ(0u, CFourCC(static_cast<const char*>(nullptr)).GetValue());
    EXPECT_EQ(0u, CFourCC(YStr()).GetValue());
}

TEST(FourCC, ShortTextIsNotReadPastItsEnd)
{
    // A heap block of exactly two bytes: the address checker sees any over-read.
    std::unique_ptr<char[]> pcText(new char[2]{'a', 0});
    EXPECT_EQ(0x61u, CFourCC(pcText.get()).GetValue());
}

TEST(FourCC, AssignsAndComparesAsOneWord)
{
    CFourCC xCode;
    EXPECT_EQ(0u, xCode.GetValue());
    xCode = 0x6261u;
    EXPECT_EQ(CFourCC("ab"), xCode);
    EXPECT_NE(CFourCC("abc"), xCode);
    EXPECT_TRUE(xCode == 0x6261u);
}

TEST(FourCC, TextEndsAtTheFirstZeroByte)
{
    struct Case
    {
        uint32_t m_iCode;
        const char* m_pkText;
    };
    // Bytes are read from the low end up to the first zero, so letters after it are lost:
    // 0x00620061 gives "a" without the 'b', and 0x62610000 gives nothing. Such codes don't survive
    // a trip through text.
    const Case vxCases[] = {
        {0x6261, "ab"}, {0x64636261, "abcd"}, {0x62610000, ""}, {0x00620061, "a"}, {0, ""}, {0x80FF, "\xFF\x80"},
    };
    for (const Case& krCase : vxCases) {
        EXPECT_STREQ(krCase.m_pkText, FourCCToYStr(krCase.m_iCode).c_str()) << std::hex << krCase.m_iCode;
    }
}

// ---- CGuid ----

CGuid GuidOf(std::initializer_list<uint8_t> p_xLeading)
{
    // Bytes not given stay zero. The list may hold at most kiBytes values, since std::copy doesn't
    // check the room in the array.
    uint8_t viBytes[CGuid::kiBytes] = {};
    std::copy(p_xLeading.begin(), p_xLeading.end(), viBytes);
    CGuid xGuid;
    xGuid.SetBytes(viBytes);
    return xGuid;
}

TEST(Guid, NullGuidIsThirtyTwoLettersA)
{
    const CGuid xNull;
    EXPECT_TRUE(xNull.IsNull());
    // Each nibble becomes one letter from 'a' for 0 to 'p' for 15, so sixteen zero bytes give 32
    // times 'a'.
    EXPECT_STREQ("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", xNull.ToString().c_str());
    EXPECT_TRUE(CGuid("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa").IsNull());
}

TEST(Guid, TextPutsTheLowNibbleFirst)
{
    // 0x1F has the low nibble 15, 'p', and the high nibble 1, 'b', hence "pb". Likewise 0x12 gives
    // "cb".
    EXPECT_STREQ("pbaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", GuidOf({0x1F}).ToString().c_str());
    EXPECT_EQ(0, std::strncmp("cb", GuidOf({0x12}).ToString().c_str(), 2));
    EXPECT_STREQ("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaapp",
                 GuidOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}).ToString().c_str());
}

TEST(Guid, TextRoundTripKeepsEveryByteValue)
{
    // Steps of sixteen make sixteen guids that together contain every byte value from 0 to 255
    // once.
    for (int32_t iFirst = 0; iFirst < 256; iFirst += CGuid::kiBytes) {
        const CGuid xGuid = CountingGuid(static_cast<uint8_t>(iFirst));
        const YStr sText = xGuid.ToString();
        EXPECT_EQ(32, sText.GetLength());
        EXPECT_EQ(xGuid, CGuid(sText.c_str())) << sText.c_str();
        CGuid xParsed;
        xParsed.FromYStr(sText);
        EXPECT_EQ(xGuid, xParsed);
    }
}

TEST(Guid, ParsingFillsFromTheFirstByteAndZeroesTheRest)
{
    struct Case
    {
        const char* m_pkText;
        CGuid m_xExpected;
    };
    // Two letters make a byte, low nibble first and in either case. For "zz" both nibbles come out
    // as 25, too large for a nibble: 25 + 25 * 16 = 425, which is 169 modulo 256.
    const Case vxCases[] = {
        {"pb", GuidOf({0x1F})}, {"PB", GuidOf({0x1F})}, {"pbc", GuidOf({0x1F})},  // a lone trailing letter is ignored
        {"", CGuid()},          {"00", GuidOf({191})},  // no validation: ('0'-'a') * 17 modulo 256
        {"zz", GuidOf({169})},
    };
    for (const Case& krCase : vxCases) {
        // The guid starts with nonzero bytes, so the expected zeros show that parsing clears what
        // the text doesn't reach.
        CGuid xGuid = CountingGuid(1);
        xGuid.FromString(krCase.m_pkText);
        EXPECT_EQ(krCase.m_xExpected, xGuid) << krCase.m_pkText;
    }
    CGuid xGuid = CountingGuid(1);
    // A null pointer clears the guid just as an empty text does; the old bytes don't stay.
    xGuid.FromString(nullptr);
    EXPECT_TRUE(xGuid.IsNull());
    xGuid = CountingGuid(1);
    xGuid.FromYStr(YStr());
    EXPECT_TRUE(xGuid.IsNull());
}

TEST(Guid, ParsingStopsAfterSixteenBytes)
{
    const CGuid xGuid = CountingGuid(0x10);
    // The three surplus pairs would be bytes 17 to 19, for which a guid has no room.
    const YStr sLonger = xGuid.ToString() + "pbpbpb";
    EXPECT_EQ(xGuid, CGuid(sLonger.c_str()));
}

TEST(Guid, CompareOrdersByTheFirstDifferingByteInMemoryOrder)
{
    // As little-endian words B would be larger; by bytes A is.
    const CGuid xA = GuidOf({1, 0, 0, 0});
    const CGuid xB = GuidOf({0, 0, 0, 0xFF});
    EXPECT_EQ(1, xA.Compare(xB));
    EXPECT_EQ(-1, xB.Compare(xA));
    EXPECT_TRUE(xA > xB);
    EXPECT_FALSE(xB > xA);
    EXPECT_EQ(1, GuidOf({0x80}).Compare(GuidOf({0x7F})));  // bytes are unsigned
    EXPECT_EQ(0, xA.Compare(GuidOf({1})));
    EXPECT_TRUE(xA == GuidOf({1}));
    EXPECT_TRUE(xA != xB);
}

TEST(Guid, HexTextIsUpperCaseLowNibbleFirstWithSeparators)
{
    const CGuid xGuid = CountingGuid(0x1F);
    struct Case
    {
        int32_t m_iGroup;
        char m_cSeparator;
        const char* m_pkText;
    };
    // The group size counts letters, not bytes, so 5 splits the pair "22" across a separator and
    // leaves a short last group, "E2". No separator follows the last letter, which is why 32 gives
    // none. Zero, a negative size or a zero separator turn grouping off.
    const Case vxCases[] = {
        {8, '-', "F1021222-32425262-728292A2-B2C2D2E2"},    {32, '-', "F102122232425262728292A2B2C2D2E2"},
        {0, '-', "F102122232425262728292A2B2C2D2E2"},       {-4, '-', "F102122232425262728292A2B2C2D2E2"},
        {5, ':', "F1021:22232:42526:27282:92A2B:2C2D2:E2"}, {8, '\0', "F102122232425262728292A2B2C2D2E2"},
    };
    for (const Case& krCase : vxCases) {
        EXPECT_STREQ(krCase.m_pkText, xGuid.ToHexString(krCase.m_iGroup, krCase.m_cSeparator).c_str())
            << krCase.m_iGroup;
    }
    // 32 letters with 31 separators between them.
    EXPECT_EQ(63, xGuid.ToHexString(1, ' ').GetLength());
}

TEST(Guid, HashIsTheXorOfTheLittleEndianWords)
{
    EXPECT_EQ(0u, HashVal(CGuid()));
    // The four words are 0x04030201, 0x10, 0x2000 (0x20 is the second byte of its word) and
    // 0x80000000. No two share a set bit, so a word left out or read in the wrong byte order
    // changes the result.
    const CGuid xGuid = GuidOf({0x01, 0x02, 0x03, 0x04, 0x10, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0x80});
    EXPECT_EQ(0x04030201u ^ 0x10u ^ 0x2000u ^ 0x80000000u, HashVal(xGuid));
}

// ---- CTime ----

// 2006-05-01 00:00:00 UTC.
const int64_t kiMay2006Utc = 1146441600;

TEST(Time, NumberTextIsTheSignedLowWord)
{
    EXPECT_STREQ("1146441600", CTime(kiMay2006Utc).ToNumberString().c_str());
    // The upper half is cut off, so 0x100000005 prints as 5; the next case reads a low word of all
    // ones as -1.
    EXPECT_STREQ("5", CTime(0x100000005LL).ToNumberString().c_str());
    EXPECT_STREQ("-1", CTime(0xFFFFFFFFLL).ToNumberString().c_str());
    EXPECT_STREQ("-5", CTime(-5).ToNumberString().c_str());
}

TEST(Time, DecimalTextIsAThirtyTwoBitNumber)
{
    struct Case
    {
        const char* m_pkText;
        int64_t m_iTime;
    };
    // Leading blanks are skipped and reading stops at the first character that isn't a digit; with
    // no digits the result is 0. Values out of range are clamped, not wrapped: 4294967296 is 2 to
    // the 32nd and would wrap to 0, but gives INT32_MAX.
    const Case vxCases[] = {
        {"12345", 12345},
        {"-5", -5},
        {"  42abc", 42},
        {"", 0},
        {"abc", 0},
        {"2147483647", INT32_MAX},
        {"4294967296", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const Case& krCase : vxCases) {
        EXPECT_EQ(krCase.m_iTime, CTime::FromText(krCase.m_pkText).GetValue()) << krCase.m_pkText;
    }
    EXPECT_TRUE(CTime::FromText(nullptr).IsNull());
}

TEST(Time, OrdersByValue)
{
    EXPECT_LT(CTime(1), CTime(2));
    EXPECT_EQ(CTime(), CTime(0));
    EXPECT_TRUE(CTime().IsNull());
}

// ---- YBitArray ----

TEST(BitArray, GrowthAddsZeroedWords)
{
    YBitArray xBits;
    ASSERT_TRUE(xBits.SetSize(33));
    EXPECT_EQ(33, xBits.GetSize());
    // 33 bits need a second word of 32. This has to be an ASSERT, as the next lines read both
    // words.
    ASSERT_EQ(2, xBits.GetWordCount());
    EXPECT_EQ(0u, xBits.GetWords()[0]);
    EXPECT_EQ(0u, xBits.GetWords()[1]);

    // Bits 0 and 31 are the two ends of the first word, giving 0x80000001, and bit 32 is the
    // lowest of the second. Growing must carry both words over unchanged.
    xBits.SetBit(0);
    xBits.SetBit(31);
    xBits.SetBit(32);
    ASSERT_TRUE(xBits.SetSize(1000));
    EXPECT_EQ(32, xBits.GetWordCount());
    EXPECT_EQ(0x80000001u, xBits.GetWords()[0]);
    EXPECT_EQ(1u, xBits.GetWords()[1]);
    for (int32_t i = 2; i < xBits.GetWordCount(); ++i) {
        EXPECT_EQ(0u, xBits.GetWords()[i]) << i;
    }
}

TEST(BitArray, IndicesOutsideTheCountAreIgnored)
{
    YBitArray xBits;
    ASSERT_TRUE(xBits.SetSize(33));
    // 33, 40 and 63 lie in the second word's storage but past the count of 33, so a check against
    // the word count alone would let them through. 64 lies beyond the storage, and the negative
    // ones before it.
    for (int32_t iIndex : {33, 40, 63, 64, -1, INT32_MIN, INT32_MAX}) {
        xBits.SetBit(iIndex);
        xBits.ClearBit(iIndex);
        EXPECT_FALSE(xBits.IsSet(iIndex)) << iIndex;
    }
    EXPECT_EQ(0u, xBits.GetWords()[1]);
    xBits.SetBit(32);
    EXPECT_TRUE(xBits.IsSet(32));
    xBits.ClearBit(32);
    EXPECT_FALSE(xBits.IsSet(32));
    EXPECT_FALSE(YBitArray().IsSet(0));
}

TEST(BitArray, BitsCutOffByShrinkingDoNotComeBack)
{
    YBitArray xBits;
    ASSERT_TRUE(xBits.SetSize(64));
    xBits.SetBit(3);
    xBits.SetBit(10);
    xBits.SetBit(40);
    // Bits 0 to 4 remain. Bit 40 goes with its word, but bit 10 sits in the word that is kept, so
    // shrinking has to clear it there or growing would bring it back.
    ASSERT_TRUE(xBits.SetSize(5));  // within the first word
    EXPECT_EQ(1, xBits.GetWordCount());
    ASSERT_TRUE(xBits.SetSize(64));
    EXPECT_TRUE(xBits.IsSet(3));
    EXPECT_FALSE(xBits.IsSet(10));
    EXPECT_FALSE(xBits.IsSet(40));
}

TEST(BitArray, SizeZeroFreesAndNegativeSizeIsRefused)
{
    YBitArray xBits;
    ASSERT_TRUE(xBits.SetSize(10));
    xBits.SetBit(9);
    // A refused size leaves the count and the bits as they were.
    EXPECT_FALSE(xBits.SetSize(-1));
    EXPECT_EQ(10, xBits.GetSize());
    EXPECT_TRUE(xBits.IsSet(9));
    ASSERT_TRUE(xBits.SetSize(0));
    EXPECT_EQ(nullptr, xBits.GetWords());
    EXPECT_EQ(0, xBits.GetSize());
    EXPECT_EQ(0, xBits.GetWordCount());
}

TEST(BitArray, CopiesOwnTheirWords)
{
    YBitArray xBits;
    ASSERT_TRUE(xBits.SetSize(40));
    xBits.SetBit(35);
    YBitArray xCopy(xBits);
    xCopy.ClearBit(35);
    xCopy.SetBit(1);
    EXPECT_TRUE(xBits.IsSet(35));
    EXPECT_FALSE(xBits.IsSet(1));

    // Assignment replaces the copy's changed bits, so bit 35, cleared above, is set again.
    xCopy = xBits;
    EXPECT_TRUE(xCopy.IsSet(35));
    YBitArray xMoved(std::move(xCopy));
    EXPECT_TRUE(xMoved.IsSet(35));
    // The moved-from array is left empty, with size 0.
    EXPECT_EQ(0, xCopy.GetSize());
    xMoved = YBitArray();
    EXPECT_EQ(nullptr, xMoved.GetWords());
}

}  // namespace
