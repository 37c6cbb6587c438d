/*
 * Reads the running program's own file and looks up each version marker in it, then compares the
 * bytes behind the marker with what CVersionInfo::ReadRawField returns for the same field.
 */
#include "zem/zemVersionInfo.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace ZEM;

namespace {

std::string VersionWinImage()
{
    wchar_t acPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, acPath, MAX_PATH);
    // Binary mode keeps the bytes unchanged; text mode would turn CR LF into LF and stop at a 0x1A
    // byte.
    std::ifstream xIn(acPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>());
}

TEST(VersionInfoWinTest, ProgramFileHoldsEachMarkerOnceWithItsField)
{
    const std::string sImage = VersionWinImage();
    ASSERT_FALSE(sImage.empty());
    const struct
    {
        CVersionInfo::EField m_eField;
        const char* m_pkName;
        size_t m_iLength;
    } kaxCases[] = {
        {CVersionInfo::EField::Name, "NAME", 93},
        {CVersionInfo::EField::Number, "BNUM", 25},
        {CVersionInfo::EField::Date, "DATE", 33},
    };
    for (const auto& krCase : kaxCases) {
        // Made at run time so that the only copy in the file is the block.
        const std::string sMarker = std::string("$$$") + "YVERSIONINFO_" + krCase.m_pkName + "$$$";
        const size_t iAt = sImage.find(sMarker);
        ASSERT_NE(iAt, std::string::npos) << krCase.m_pkName;
        EXPECT_EQ(sImage.find(sMarker, iAt + 1), std::string::npos) << krCase.m_pkName;
        const std::string sField = sImage.substr(iAt + sMarker.size(), krCase.m_iLength);
        EXPECT_EQ(sField, CVersionInfo::ReadRawField(krCase.m_eField).c_str()) << krCase.m_pkName;
        // The length includes the closing "$$$": NAME's 93 bytes are 90 of content and 3 of
        // terminator, and no earlier "$$$" may cut the content short.
        EXPECT_EQ(sField.substr(sField.size() - 3), "$$$") << krCase.m_pkName;
        EXPECT_EQ(sField.find("$$$"), sField.size() - 3) << krCase.m_pkName;
    }
}

}  // namespace
