// The Filesystem module as scripts see it (library flags 0x90): path
// operations, listings, files and refusals, in temporary roots of the
// test's own, with real files (under Wine on the Windows build).
#include "ZslcCompileRig.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"
#include "zslFilesystemLib.h"
#include "zslScriptPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kiFsTestFlags = 0x90;

std::string FsReadAll(const std::filesystem::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::ostringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

// A data root (read only) and a temp root (writable), both fresh.
class FilesystemLibTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CZslScriptPaths::SetRoots(m_sData.c_str(), nullptr, nullptr, m_sTemp.c_str());
        FsSetCurrentFolder(YStr());
        m_xProcessCwd = std::filesystem::current_path();
    }
    void TearDown() override
    {
        EXPECT_EQ(std::filesystem::current_path(), m_xProcessCwd);
        FsSetCurrentFolder(YStr());
        CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    }
    std::string Run(const std::string& p_krBody) { return RunMainBody(p_krBody, kiFsTestFlags); }
    // The temp root's path in a script literal.
    std::string Temp(const std::string& p_krRest = "") const { return m_sTemp + "/" + p_krRest; }

    tltest::CTempDir m_xData{"zslfsdata"};
    tltest::CTempDir m_xTemp{"zslfstemp"};
    std::string m_sData = m_xData.Path().generic_string();
    std::string m_sTemp = m_xTemp.Path().generic_string();
    std::filesystem::path m_xProcessCwd;
};

TEST_F(FilesystemLibTest, ExistenceDeletionAndCopy)
{
    ASSERT_TRUE(m_xTemp.Write("f.txt", "one"));
    ASSERT_TRUE(m_xTemp.Write("tree/a/b/deep.txt", "x"));
    ASSERT_TRUE(m_xTemp.Write("tree/top.txt", "y"));
    const std::string sBody = "var string sT = \"" + Temp() + R"(";
        BPRINT(Filesystem.FileExists(sT + "tree"));
        BPRINT(Filesystem.DirExists(sT + "tree"));
        BPRINT(Filesystem.DirExists(sT + "f.txt"));
        BPRINT(Filesystem.FileExists(sT + "f.txt"));
        BPRINT(Filesystem.FileExists(sT + "*.txt"));
        BPRINT(Filesystem.FileExists(sT + "*.dat"));
        BPRINT(Filesystem.Delete(sT + "tree"));
        BPRINT(Filesystem.CopyFile(sT + "f.txt", sT + "g.txt", true));
        BPRINT(Filesystem.CopyFile(sT + "f.txt", sT + "g.txt", true));
        IPRINT(Filesystem.GetLastErrorCode());
        BPRINT(Filesystem.GetLastErrorDesc().GetLength() > 0);
        BPRINT(Filesystem.CopyFile(sT + "f.txt", sT + "g.txt", false));
        BPRINT(Filesystem.Rename(sT + "g.txt", sT + "h.txt"));
        BPRINT(Filesystem.MkDir(sT + "m/n/o"));
        BPRINT(Filesystem.DirExists(sT + "m/n/o"));
        BPRINT(Filesystem.DeleteDir(sT + "tree"));
        BPRINT(Filesystem.DirExists(sT + "tree"));
        BPRINT(Filesystem.Delete(sT + "h.txt"));
)";
    EXPECT_EQ(Run(sBody), "false \ntrue \nfalse \ntrue \ntrue \nfalse \nfalse \ntrue \nfalse \n80 \ntrue \n"
                          "true \ntrue \ntrue \ntrue \ntrue \nfalse \ntrue \n");
    EXPECT_FALSE(std::filesystem::exists(m_xTemp / "tree"));
    EXPECT_FALSE(std::filesystem::exists(m_xTemp / "h.txt"));
    EXPECT_EQ(FsReadAll(m_xTemp / "f.txt"), "one");
}

TEST_F(FilesystemLibTest, UnknownCodeHasTheOldText)
{
    FsSetLastError(0x7FFF0001);
    EXPECT_EQ(Run("SPRINT(Filesystem.GetLastErrorDesc());"), "Unkown error");
}

}  // namespace
