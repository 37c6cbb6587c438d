// The application's messages as bytes on the wire and the channel tags.
#include "clnAppMessages.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text length and the length byte expected for it.
struct CConsoleCase
{
    int32_t m_iChars;
    uint8_t m_iLengthByte;
};

TEST(AppMessages, ConsoleLineCarriesLengthByteTextAndZero)
{
    // One byte can count to 255, so longer texts are cut. With 300 characters the payload holds
    // 255, then 255 letters, then a zero at offset 256.
    const CConsoleCase vxCases[] = {{0, 0}, {1, 1}, {255, 255}, {256, 255}, {300, 255}};
    for (const CConsoleCase& krCase : vxCases) {
        const std::string sText(static_cast<size_t>(krCase.m_iChars), 'q');
        CEvtPointer xMsg;
        ASSERT_TRUE(cln::BuildSGameCmd31(xMsg, YStr(sText.c_str()))) << krCase.m_iChars;
        EXPECT_EQ(ZEM::GetCmdNumber(*xMsg.Get()), 31);
        EXPECT_EQ(ZEM::GetCmdClientId(*xMsg.Get()), 0);
        const uint8_t* pkPayload = ZEM::GetCmdPayload(*xMsg.Get());
        // The 2 covers the length byte and the closing zero, so an empty text still needs two
        // bytes. The payload may be larger than that.
        ASSERT_GE(ZEM::GetCmdPayloadSize(*xMsg.Get()), krCase.m_iLengthByte + 2u);
        EXPECT_EQ(pkPayload[0], krCase.m_iLengthByte) << krCase.m_iChars;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pkPayload + 1), krCase.m_iLengthByte),
                  sText.substr(0, krCase.m_iLengthByte));
        EXPECT_EQ(pkPayload[1 + krCase.m_iLengthByte], 0) << "terminated at " << krCase.m_iChars;
        EXPECT_EQ(xMsg->GetClass(), ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd));
    }
}

TEST(AppMessages, CommandsWithoutArgumentsAreZeroFilled32ByteBlocks)
{
    struct CCase
    {
        bool (*m_pfBuild)(CEvtPointer&);
        const char* m_pkTag;
        int16_t m_iCmd;
    };
    // Commands 4 and 3 of LLaunch share a tag, so the number alone tells them apart.
    const CCase vxCases[] = {
        {&cln::BuildLSetting1, "LSetting", 1},   {&cln::BuildLLaunch4, "LLaunch", 4},
        {&cln::BuildLLaunch3, "LLaunch", 3},     {&cln::BuildLConnect4, "LConnect", 4},
        {&cln::BuildSGameCmd29, "SGameCmd", 29},
    };
    for (const CCase& krCase : vxCases) {
        CEvtPointer xMsg;
        ASSERT_TRUE(krCase.m_pfBuild(xMsg)) << krCase.m_pkTag;
        EXPECT_EQ(xMsg->m_iSize, 32u) << krCase.m_pkTag;
        EXPECT_EQ(xMsg->GetClass(), CEvtClass::MakeChannelTag(krCase.m_pkTag));
        EXPECT_EQ(ZEM::GetCmdNumber(*xMsg.Get()), krCase.m_iCmd);
        const uint8_t* pkPayload = ZEM::GetCmdPayload(*xMsg.Get());
        // The OR is zero only if the four bytes are all zero.
        EXPECT_EQ(pkPayload[0] | pkPayload[1] | pkPayload[2] | pkPayload[3], 0);
    }
}

TEST(AppMessages, TagsAreTheirTextsAndDifferInAnyByte)
{
    struct CCase
    {
        CEvtClass (*m_pfTag)();
        const char* m_pkText;
    };
    // Names shorter than eight characters, such as SFOW, must read back without padding.
    const CCase vxCases[] = {
        {&cln::GetTagSScapCmd, "SScapCmd"}, {&cln::GetTagSFrstCmd, "SFrstCmd"}, {&cln::GetTagSSound, "SSound"},
        {&cln::GetTagSFOW, "SFOW"},         {&cln::GetTagSSeqEd, "SSeqEd"},     {&cln::GetTagSUnTT, "SUnTT"},
        {&cln::GetTagLLaunch, "LLaunch"},   {&cln::GetTagLSetting, "LSetting"},
    };
    for (const CCase& krCase : vxCases) {
        EXPECT_EQ(std::string(krCase.m_pfTag().ChannelTagToYStr().c_str()), krCase.m_pkText);
        // Two separate calls must give equal tags, so a tag does not depend on when it was made.
        EXPECT_EQ(krCase.m_pfTag(), krCase.m_pfTag());
    }
    // Only the eighth byte differs: both words are compared.
    EXPECT_FALSE(cln::GetTagSScapCmd() == CEvtClass::MakeChannelTag("SScapCmX"));
    // A second tag that matches in its first seven characters, to show that the comparison reaches
    // the last one.
    EXPECT_FALSE(cln::GetTagLSetting() == CEvtClass::MakeChannelTag("LSettinX"));
}

}  // namespace
