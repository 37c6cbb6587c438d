/*
 * Checks how build information is found behind its markers, parsed into text and numbers, and
 * joined into version strings. A raw field has a fixed width and ends in "$$$"; ParseField cuts
 * out its value and ParseNumber reads the integer that value starts with. The compatible versions
 * text is kept after its first use, so its data source must be set before that.
 */
#include "zem/zemVersionInfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZEM;

namespace {

TEST(VersionInfoTest, BuiltFieldsHoldTheirValuesAtTheirWidths)
{
    const struct
    {
        CVersionInfo::EField m_eField;
        const char* m_pkName;
        // Width of the raw field, with the closing "$$$" counted in.
        int32_t m_iLength;
    } kaxCases[] = {
        {CVersionInfo::EField::Name, "NAME", 93},
        {CVersionInfo::EField::Number, "BNUM", 25},
        {CVersionInfo::EField::Date, "DATE", 33},
    };
    for (const auto& krCase : kaxCases) {
        // Made at run time so this file holds no second marker of its own.
        const std::string sMarker = std::string("$$$") + "YVERSIONINFO_" + krCase.m_pkName + "$$$";
        EXPECT_EQ(std::string(CVersionInfo::GetMarker(krCase.m_eField).c_str()), sMarker);
        const YStr sField = CVersionInfo::ReadRawField(krCase.m_eField);
        EXPECT_EQ(sField.GetLength(), krCase.m_iLength) << krCase.m_pkName;
        EXPECT_EQ(sField.Right(3), "$$$") << krCase.m_pkName;
    }
    EXPECT_EQ(CVersionInfo::GetBuildName(), "TLClient WIP (Base 119188)");
    EXPECT_EQ(CVersionInfo::GetBuildNumber(), 119188);
    // A repeated call must return the same number as the first.
    EXPECT_EQ(CVersionInfo::GetBuildNumber(), 119188);
    EXPECT_EQ(CVersionInfo::GetBuildDate(), "19.01.2007 14:38");
    EXPECT_EQ(CVersionInfo::GetVersionString(), "1.05 (Jan 19 2007)");
    EXPECT_TRUE(CVersionInfo::IsReleaseBuild());
    EXPECT_FALSE(CVersionInfo::IsDebugBuild());
    EXPECT_FALSE(CVersionInfo::IsCheckedBuild());
}

TEST(VersionInfoTest, FieldsParseAsTheBuildToolWritesThem)
{
    const struct
    {
        const char* m_pkField;
        const char* m_pkValue;
        // Only a leading number counts, so "build 12" gives 0. Values beyond the range of int32_t
        // stop at its limits; the lower one is written as a subtraction because 2147483648 does
        // not fit a 32-bit int.
        int32_t m_iNumber;
    } kaxCases[] = {
        {"119188 ff             $$$", "119188 ff", 119188},
        {"  42 patched by tool  $$$", "42 patched by tool", 42},
        {"                      $$$", "", 0},
        {"$$$", "", 0},
        {"$$", "", 0},
        {"", "", 0},
        {"99999999999999999999  $$$", "99999999999999999999", 2147483647},
        {"-99999999999999999999 $$$", "-99999999999999999999", -2147483647 - 1},
        {"-17 x$$$", "-17 x", -17},
        {"build 12 $$$", "build 12", 0},
    };
    for (const auto& krCase : kaxCases) {
        // The value ends before "$$$" and loses its outer blanks. Without the full terminator, as
        // in "$$", it is empty and its number is 0.
        const YStr sValue = CVersionInfo::ParseField(krCase.m_pkField);
        EXPECT_EQ(sValue, krCase.m_pkValue) << krCase.m_pkField;
        EXPECT_EQ(CVersionInfo::ParseNumber(sValue), krCase.m_iNumber) << krCase.m_pkField;
    }
}

YStr VersionTestDataA()
{
    return YStr("2007.01");
}

YStr VersionTestDataB()
{
    return YStr("2008.02");
}

TEST(VersionInfoTest, CompatibleVersionsAreBuiltOnceAndKept)
{
    CVersionInfo::SetDataVersionSource(&VersionTestDataA);
    const YStr sFirst = CVersionInfo::GetCompatibleVersionsString();
    // The second source returns a different text, so a rebuilt string would differ from the first.
    CVersionInfo::SetDataVersionSource(&VersionTestDataB);
    const YStr sSecond = CVersionInfo::GetCompatibleVersionsString();
    // Removes the test's function as source; the text already kept is not affected by this.
    CVersionInfo::SetDataVersionSource(nullptr);
    EXPECT_EQ(sFirst, "1.05 Data:2007.01");
    EXPECT_EQ(sSecond, sFirst);
}

}  // namespace
