/*
 * Checks the eight-byte event tag from three sides: the raw bytes a name turns into, the two
 * 32-bit words it is compared by, and the text read back from it. The tests share no state, and
 * two of them walk a table of names.
 */
#include "yem/yEvtClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(EvtClass, NamesFillEightBytesZeroPaddedAndCutLongerNames)
{
    struct Case
    {
        const char* m_pkName;
        char m_vcBytes[8];
    };
    const Case vxCases[] = {
        {"SGObjCmd", {'S', 'G', 'O', 'b', 'j', 'C', 'm', 'd'}},
        {"DEVICE", {'D', 'E', 'V', 'I', 'C', 'E', 0, 0}},
        {"TooLongName", {'T', 'o', 'o', 'L', 'o', 'n', 'g', 'N'}},
        {"a", {'a', 0, 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {nullptr, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& krCase : vxCases) {
        const CEvtClass xId = CEvtClass::MakeChannelTag(krCase.m_pkName);
        // Compared as raw bytes because an eight-character name such as SGObjCmd has no terminator
        // among them, and the padding after DEVICE counts too.
        EXPECT_EQ(0, std::memcmp(krCase.m_vcBytes, xId.GetChars(), 8))
            << (krCase.m_pkName ? krCase.m_pkName : "(null)");
    }
}

TEST(EvtClass, ComparesAsTwoWordsOfFourCharactersEach)
{
    const CEvtClass xId("ABCDEFGH");
    // The first character is the lowest byte: A is 0x41 and D is 0x44, so ABCD reads as
    // 0x44434241.
    EXPECT_EQ(0x44434241u, xId.GetWord0());
    EXPECT_EQ(0x48474645u, xId.GetWord1());
    EXPECT_EQ(xId, CEvtClass(0x44434241u, 0x48474645u));

    // Each word decides on its own.
    EXPECT_NE(CEvtClass("TRMapLoa"), CEvtClass("TRMapSav"));
    // These differ in the first word only.
    EXPECT_NE(CEvtClass("TRMapLoa"), CEvtClass("XRMapLoa"));
    EXPECT_EQ(CEvtClass("TRMapLoa"), CEvtClass("TRMapLoadedLong"));
    EXPECT_FALSE(CEvtClass("DEVICE") != CEvtClass::MakeChannelTag("DEVICE"));
}

TEST(EvtClass, AsTextEndsAtTheFirstZeroOrAfterEightCharacters)
{
    struct Case
    {
        const char* m_pkName;
        const char* m_pkText;
    };
    const Case vxCases[] = {{"DEVICE", "DEVICE"}, {"SGObjCmd", "SGObjCmd"}, {"sBtnClik!", "sBtnClik"}, {"", ""}};
    for (const Case& krCase : vxCases) {
        const YStr sText = CEvtClass(krCase.m_pkName).ChannelTagToYStr();
        EXPECT_STREQ(krCase.m_pkText, sText.c_str());
        EXPECT_EQ(static_cast<int32_t>(std::strlen(krCase.m_pkText)), sText.GetLength());
    }
}

}  // namespace
