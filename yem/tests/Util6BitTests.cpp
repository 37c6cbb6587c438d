#include "yem/y6Bit.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const uint8_t kiSixBitGuard = 0xA5;
const int32_t kiSixBitGuardBytes = 8;

using Bytes = std::vector<uint8_t>;

Bytes Random(int32_t p_iCount, uint32_t p_iSeed)
{
    std::mt19937 xRandom(p_iSeed);
    Bytes viData(static_cast<size_t>(p_iCount));
    for (uint8_t& rByte : viData) {
        rByte = static_cast<uint8_t>(xRandom());
    }
    return viData;
}

std::string Encode(const Bytes& p_krData)
{
    const YStr sText = Encode6Bit(p_krData.data(), static_cast<int32_t>(p_krData.size()));
    return sText.c_str();
}

// Decodes into exactly p_iRoom bytes followed by guard bytes; the text sits
// in a buffer of its own size so that the sanitizer build sees any read
// past its end.
struct DecodeResult
{
    int32_t iResult;
    Bytes viData;
    bool bGuardIntact;
};

DecodeResult Decode(const std::string& p_krText, int32_t p_iRoom)
{
    const std::vector<char> vcText(p_krText.c_str(), p_krText.c_str() + p_krText.size() + 1);
    Bytes viOut(static_cast<size_t>(p_iRoom + kiSixBitGuardBytes), kiSixBitGuard);
    DecodeResult xResult;
    xResult.iResult = Decode6Bit(vcText.data(), viOut.data(), p_iRoom);
    xResult.bGuardIntact = true;
    for (int32_t i = p_iRoom; i < p_iRoom + kiSixBitGuardBytes; ++i) {
        xResult.bGuardIntact = xResult.bGuardIntact && viOut[static_cast<size_t>(i)] == kiSixBitGuard;
    }
    const int32_t iKept = xResult.iResult > 0 ? xResult.iResult : 0;
    xResult.viData.assign(viOut.begin(), viOut.begin() + iKept);
    return xResult;
}

// The character that stands for a 6-bit value, found through the encoder:
// a one-byte text carries the value in the first character of its data
// group.
char Symbol(uint8_t p_iValue)
{
    return Encode(Bytes{p_iValue})[4];
}

TEST(SixBit, TextLayout)
{
    struct Case
    {
        int32_t iLength;
        std::string sShape;  // 'x' for a code character
    };
    const std::string sLine(72, 'x');
    const Case vxCases[] = {
        {0, "xxxx"},
        {1, "xxxxxxxx"},
        {3, "xxxxxxxx"},
        {4, "xxxxxxxxxxxx"},
        {51, sLine + "\n"},
        {52, sLine + "\nxxxx"},
        {52 + 54, sLine + "\n" + sLine + "\nxxxx"},
    };
    for (const Case& krCase : vxCases) {
        std::string sShape = Encode(Random(krCase.iLength, 1));
        for (char& rChar : sShape) {
            rChar = rChar == '\n' ? '\n' : 'x';
        }
        EXPECT_EQ(krCase.sShape, sShape) << krCase.iLength;
    }
}

TEST(SixBit, AlphabetHasSixtyFourPrintableCharacters)
{
    std::set<char> xChars;
    for (int32_t i = 0; i < 256; ++i) {
        for (char cChar : Encode(Bytes{uint8_t(i), uint8_t(i), uint8_t(i)}).substr(4)) {
            xChars.insert(cChar);
        }
    }
    EXPECT_EQ(64u, xChars.size());
    for (char cChar : xChars) {
        EXPECT_GE(static_cast<unsigned char>(cChar), 32u);
        EXPECT_LT(static_cast<unsigned char>(cChar), 127u);
    }
}

// v = b0 + 256 b1 + 65536 b2, written lowest six bits first; the header is
// the same group over the length's three low bytes.
TEST(SixBit, GroupsCarryTheLowestBitsFirst)
{
    const char c0 = Symbol(0);
    EXPECT_EQ(std::string({Symbol(63), c0, c0, c0}), Encode(Bytes{0x3F, 0, 0}).substr(4));
    EXPECT_EQ(std::string({c0, Symbol(1), c0, c0}), Encode(Bytes{0x40, 0, 0}).substr(4));
    EXPECT_EQ(std::string({c0, c0, c0, Symbol(1)}), Encode(Bytes{0, 0, 0x04}).substr(4));

    const Bytes viLong(0x030201, 0);
    EXPECT_EQ(Encode(Bytes{1, 2, 3}).substr(4, 4), Encode(viLong).substr(0, 4));
    EXPECT_EQ(0x030201, Decode6BitHeader(Encode(viLong).c_str()));
}

TEST(SixBit, RoundTripsIntoExactRoom)
{
    for (int32_t iLength : {0, 1, 2, 3, 4, 5, 50, 51, 52, 53, 54, 1000}) {
        const Bytes viData = Random(iLength, static_cast<uint32_t>(iLength) + 5);
        const std::string sText = Encode(viData);
        EXPECT_EQ(iLength, Decode6BitHeader(sText.c_str()));
        // No room for the padding of the last group: it must not be written.
        const DecodeResult xResult = Decode(sText, iLength);
        EXPECT_EQ(iLength, xResult.iResult);
        EXPECT_EQ(viData, xResult.viData) << iLength;
        EXPECT_TRUE(xResult.bGuardIntact) << iLength;
    }
}

TEST(SixBit, AcceptsCarriageReturnLineFeeds)
{
    const Bytes viData = Random(200, 3);
    std::string sText;
    for (char cChar : Encode(viData)) {
        sText += cChar == '\n' ? std::string("\r\n") : std::string(1, cChar);
    }
    ASSERT_NE(std::string::npos, sText.find("\r\n"));
    const DecodeResult xResult = Decode(sText, 200);
    EXPECT_EQ(200, xResult.iResult);
    EXPECT_EQ(viData, xResult.viData);
}

TEST(SixBit, RefusesRoomBelowTheLength)
{
    const std::string sText = Encode(Random(30, 4));
    const DecodeResult xResult = Decode(sText, 29);
    EXPECT_EQ(-1, xResult.iResult);
    EXPECT_TRUE(xResult.bGuardIntact);

    // The largest length a header can hold, given no data at all.
    const std::string sHeader(4, Symbol(63));
    EXPECT_EQ(ki6BitMaxLength, Decode6BitHeader(sHeader.c_str()));
    EXPECT_EQ(-1, Decode(sHeader, 16).iResult);
}

TEST(SixBit, TruncatedTextFails)
{
    const Bytes viData = Random(100, 6);
    const std::string sText = Encode(viData);
    // The last group ends where the text does; no line feed follows it.
    ASSERT_NE('\n', sText.back());
    for (size_t iCut = 0; iCut < sText.size(); ++iCut) {
        const DecodeResult xResult = Decode(sText.substr(0, iCut), 100);
        EXPECT_EQ(-1, xResult.iResult) << iCut;
        EXPECT_TRUE(xResult.bGuardIntact) << iCut;
    }
}

TEST(SixBit, ForeignCharactersFail)
{
    const std::string sText = Encode(Random(40, 7));
    for (size_t iAt : {size_t(0), size_t(3), size_t(4), size_t(20), sText.size() - 1}) {
        for (char cBad : {'!', '\x01', '\x7F', '\xC3', ' '}) {
            std::string sBad = sText;
            sBad[iAt] = cBad;
            EXPECT_EQ(-1, Decode(sBad, 40).iResult) << iAt << " " << int(cBad);
        }
    }
    EXPECT_EQ(-1, Decode6BitHeader(nullptr));
    EXPECT_EQ(-1, Decode6Bit(nullptr, nullptr, 0));
}

TEST(SixBit, LengthsOutsideTheHeaderGiveNoText)
{
    const uint8_t viByte[1] = {0};
    EXPECT_TRUE(Encode6Bit(viByte, ki6BitMaxLength + 1).IsEmpty());
    EXPECT_TRUE(Encode6Bit(viByte, -1).IsEmpty());
    EXPECT_TRUE(Encode6Bit(nullptr, 5).IsEmpty());
    EXPECT_EQ(4, Encode6Bit(nullptr, 0).GetLength());
}

}  // namespace
