// Links inside the script roots that lead outside them: the system would
// follow them, so names through them are refused for reading and writing,
// and a file opened through one is closed again. Links that stay inside
// the roots keep working.
#include "testing/tlTestLinks.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ScriptPathLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_xDir / "data" / "maps");
        fs::create_directories(m_xDir / "temp");
        fs::create_directories(m_xDir / "outside");
        std::ofstream(m_xDir / "outside" / "secret.txt") << "secret";
        std::ofstream(m_xDir / "data" / "maps" / "a.map") << "map";
        m_bLinks = tltest::MakeTestLink(m_xDir / "outside", m_xDir / "temp" / "out") &&
                   tltest::MakeTestLink(m_xDir / "outside" / "secret.txt", m_xDir / "temp" / "secret.lnk") &&
                   tltest::MakeTestLink(m_xDir / "data" / "maps", m_xDir / "temp" / "maps");
        CZslScriptPaths::SetRoots(Name("data").c_str(), nullptr, nullptr, Name("temp").c_str());
    }
    void TearDown() override { CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr); }

    std::string Name(const char* p_pkBelow) const { return (m_xDir / p_pkBelow).generic_string(); }

    tltest::CTempDir m_xDir{"zsl_links_"};
    bool m_bLinks = false;
};

TEST_F(ScriptPathLinkTest, NamesThroughALinkOutOfTheRootsAreRefused)
{
    if (!m_bLinks) {
        GTEST_SKIP() << "no symbolic links here";
    }
    struct SCase
    {
        const char* m_pkName;
        bool m_bWrite;
        bool m_bAllowed;
    };
    const SCase kaxCases[] = {
        {"temp/out/secret.txt", false, false}, {"temp/out/secret.txt", true, false},
        {"temp/out/new.txt", true, false},  // not there yet: its folder decides
        {"temp/secret.lnk", false, false},     {"temp/secret.lnk", true, false},
        {"temp/maps/a.map", false, true},  // a link from one root into another
        {"temp/maps/a.map", true, false},  // ... which is read-only
        {"temp/new/deeper.txt", true, true},   {"data/maps/a.map", false, true},
    };
    for (const SCase& rkCase : kaxCases) {
        SCOPED_TRACE(std::string(rkCase.m_pkName) + (rkCase.m_bWrite ? " write" : " read"));
        tltest::CLogCapture xLog;
        YStr sPath;
        EXPECT_EQ(CZslScriptPaths::ResolveFile(Name(rkCase.m_pkName).c_str(), rkCase.m_bWrite, sPath),
                  rkCase.m_bAllowed);
        EXPECT_EQ(sPath.IsEmpty(), !rkCase.m_bAllowed);
        EXPECT_EQ(xLog.Texts("Zsl.SystemLib").size(), rkCase.m_bAllowed ? 0u : 1u);
    }
    YStr sFolder;
    EXPECT_FALSE(CZslScriptPaths::ResolveFolder(Name("temp/out").c_str(), sFolder));
    EXPECT_TRUE(CZslScriptPaths::ResolveFolder(Name("temp/maps").c_str(), sFolder));
}

TEST_F(ScriptPathLinkTest, AnOpenedFileIsCheckedWhereItReallyLies)
{
    std::FILE* pxInside = std::fopen(Name("temp/inside.txt").c_str(), "wb");
    ASSERT_NE(pxInside, nullptr);
    EXPECT_TRUE(CZslScriptPaths::CheckOpenedFile(pxInside, true, "inside.txt"));
    std::fclose(pxInside);
    // As if a link had been swapped in after the name was checked.
    std::FILE* pxOutside = std::fopen(Name("outside/secret.txt").c_str(), "rb");
    ASSERT_NE(pxOutside, nullptr);
    const tltest::CLogCapture xLog;
    EXPECT_FALSE(CZslScriptPaths::CheckOpenedFile(pxOutside, false, "swapped.txt"));
    EXPECT_EQ(xLog.Texts("Zsl.SystemLib").size(), 1u);
    std::fclose(pxOutside);
    std::FILE* pxData = std::fopen(Name("data/maps/a.map").c_str(), "rb");
    ASSERT_NE(pxData, nullptr);
    EXPECT_TRUE(CZslScriptPaths::CheckOpenedFile(pxData, false, "a.map"));
    EXPECT_FALSE(CZslScriptPaths::CheckOpenedFile(pxData, true, "a.map"));
    std::fclose(pxData);
}

// The level editor's switch: names below the data root become writable,
// relative ones too; nothing outside the roots does, and the switch off
// gives the read-only data root back.
TEST_F(ScriptPathLinkTest, TheEditorsSwitchMakesOnlyTheDataRootWritable)
{
    struct SCase
    {
        std::string m_sName;
        bool m_bOff;
        bool m_bOn;
    };
    const SCase kaxCases[] = {
        {Name("data/maps/new.map"), false, true},      {"maps/rel.map", false, true},
        {Name("data/../outside/x.txt"), false, false}, {"../outside/x.txt", false, false},
        {Name("outside/x.txt"), false, false},         {Name("temp/t.txt"), true, true},
    };
    for (bool bOn : {false, true, false}) {
        CZslScriptPaths::SetDataWritable(bOn);
        EXPECT_EQ(CZslScriptPaths::IsDataWritable(), bOn);
        for (const SCase& rkCase : kaxCases) {
            SCOPED_TRACE(rkCase.m_sName + (bOn ? " on" : " off"));
            tltest::CLogCapture xLog;
            YStr sPath;
            EXPECT_EQ(CZslScriptPaths::ResolveFile(rkCase.m_sName.c_str(), true, sPath),
                      bOn ? rkCase.m_bOn : rkCase.m_bOff);
        }
    }
}

}  // namespace
