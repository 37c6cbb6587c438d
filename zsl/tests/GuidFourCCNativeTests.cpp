// The CGuid and CFourCC natives: text forms, comparison and codes of texts.
#include "zslBaseLib.zslbind.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ZslGuidNatives, TextRoundTripCompareAndHash)
{
    // The constructor native returns a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<CGuid> pxGuid(ZslNative_CGuid_constructor(nullptr));
    EXPECT_TRUE(ZslNative_CGuid_IsNull(pxGuid.get()));
    EXPECT_EQ(ZslNative_CGuid_HashVal(pxGuid.get()), 0u);
    uint8_t aiBytes[CGuid::kiBytes] = {0x12, 0xff, 3};
    pxGuid->SetBytes(aiBytes);
    YStr sText = ZslNative_CGuid_ToString(pxGuid.get());
    // Each byte becomes two letters from a to p, low half first. 0x12 gives c for 2 and b for 1,
    // and 0xff gives pp.
    EXPECT_EQ(std::string(sText.c_str()).substr(0, 4), "cbpp");

    std::unique_ptr<CGuid> pxBack(ZslNative_CGuid_constructor(nullptr));
    ZslNative_CGuid_FromString(pxBack.get(), sText);
    EXPECT_EQ(ZslNative_CGuid_Compare(pxBack.get(), *pxGuid), 0);
    EXPECT_TRUE(ZslNative_CGuid_op_Equal(pxBack.get(), *pxGuid));
    CGuid xNull;
    // The null id sorts before a set one, and swapping the operands flips the sign.
    EXPECT_EQ(ZslNative_CGuid_Compare(&xNull, *pxGuid), -1);
    EXPECT_EQ(ZslNative_CGuid_Compare(pxGuid.get(), xNull), 1);
    EXPECT_TRUE(ZslNative_CGuid_op_NotEqual(&xNull, *pxGuid));
}

TEST(ZslFourCCNatives, CodesOfTexts)
{
    struct SCase
    {
        const char* m_pkText;
        uint32_t m_iCode;
    };
    // The first character lands in the lowest byte: A is 0x41 and B is 0x42, so "AB" is 0x4241.
    // Characters after the fourth are dropped, so "ABCDE" equals the code of "ABCD".
    const SCase akCases[] = {{"AB", 0x4241u}, {"ABCDE", 0x44434241u}, {"", 0u}};
    for (const SCase& rkCase : akCases) {
        SCOPED_TRACE(rkCase.m_pkText);
        std::unique_ptr<CFourCC> pxCode(ZslNative_CFourCC_constructor_3(nullptr, YStr(rkCase.m_pkText)));
        EXPECT_EQ(pxCode->GetValue(), rkCase.m_iCode);
        CFourCC xAssigned;
        // The assignment returns its target, which script code needs for chained assignments.
        EXPECT_EQ(ZslNative_CFourCC_op_Assign_2(&xAssigned, YStr(rkCase.m_pkText)), &xAssigned);
        EXPECT_EQ(xAssigned.GetValue(), rkCase.m_iCode);
        EXPECT_TRUE(ZslNative_CFourCC_op_Equal(pxCode.get(), YStr(rkCase.m_pkText)));
    }
    std::unique_ptr<CFourCC> pxInt(ZslNative_CFourCC_constructor_2(nullptr, 0x44434241));
    EXPECT_STREQ(ZslNative_CFourCC_AsString(pxInt.get()).c_str(), "ABCD");
    // Differs only in the fourth character, so the highest byte must take part in the comparison.
    EXPECT_TRUE(ZslNative_CFourCC_op_NotEqual(pxInt.get(), YStr("ABCX")));
}

}  // namespace
