/*
 * Tests the file helpers with and without an installed name mapper: existence checks, pattern
 * matching, creating a file only if its name is free, and YFileWatch, which compares a file's
 * write time with the one it remembered. MapVirtualInto points names under "virtual/" at the
 * test's folder and installs the mapper, which stays in force until the fixture removes it.
 */
#include "yem/yFileWatch.h"
#include "yem/yPathFuncs.h"

#include "../FileTestDir.h"
#include "yem/yFileMap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

// Names the test maps onto files of its folder.
class MappedFileTest : public testing::Test
{
protected:
    void TearDown() override { YSetFileNameMapper(nullptr); }

    static YStr MapVirtual(const char* p_pkPath)
    {
        const std::string sPath(p_pkPath);
        // The prefix is 8 characters long, so "virtual/present.txt" becomes ms_sRoot plus
        // "present.txt". Other names pass through unchanged.
        return sPath.rfind("virtual/", 0) == 0 ? YStr((ms_sRoot + sPath.substr(8)).c_str()) : YStr(p_pkPath);
    }
    void MapVirtualInto(const CTestDir& p_krDir)
    {
        // Appending an empty component gives the root a trailing separator, which MapVirtual
        // relies on when it joins the strings.
        ms_sRoot = (p_krDir.Path() / "").string();
        YSetFileNameMapper(&MapVirtual);
    }

    // Static because the mapper is a plain function pointer and has no fixture object to read
    // from.
    static inline std::string ms_sRoot;
    CTestDir m_xDir;
};

TEST_F(MappedFileTest, FileExistsAndMatchPathSpecUseTheMappedName)
{
    CTestDir::WriteFile(m_xDir / "present.txt", "x");
    MapVirtualInto(m_xDir);
    EXPECT_TRUE(FileExists("virtual/present.txt"));
    EXPECT_FALSE(FileExists("virtual/absent.txt"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(MatchPathSpec("virtual/present.txt", (ms_sRoot + "*.txt").c_str()));
    // Only the path is mapped, not the pattern, so the mapped name no longer begins with
    // "virtual/" and cannot match.
    EXPECT_FALSE(MatchPathSpec("virtual/present.txt", "virtual/*"));
}

TEST_F(MappedFileTest, CreateNewFileNeverTakesAnExistingName)
{
    const std::string sPath = m_xDir / "temp_1.tmp";
    EXPECT_TRUE(YCreateNewFile(sPath.c_str()));
    CTestDir::WriteFile(sPath, "someone else's");
    EXPECT_FALSE(YCreateNewFile(sPath.c_str()));
    EXPECT_EQ("someone else's", CTestDir::ReadFile(sPath));
    // Missing parent folders are not created; the call simply fails.
    EXPECT_FALSE(YCreateNewFile((m_xDir / "no/such/folder.tmp").c_str()));
    EXPECT_FALSE(YCreateNewFile(nullptr));
}

// Moves the file's write time by p_iSeconds, as a later write would.
void Touch(const std::string& p_krPath, int p_iSeconds)
{
    // Shifting the stored time, rather than writing again, gives a change that does not depend on
    // the clock's resolution.
    const auto xTime = std::filesystem::last_write_time(p_krPath);
    std::filesystem::last_write_time(p_krPath, xTime + std::chrono::seconds(p_iSeconds));
}

TEST_F(MappedFileTest, FileWatchSeesWritesAfterRemember)
{
    const std::string sPath = m_xDir / "template.cfg";
    CTestDir::WriteFile(sPath, "v1");
    YFileWatch xWatch;
    // A file that was never remembered counts as changed.
    EXPECT_TRUE(xWatch.HasChanged(sPath.c_str()));
    EXPECT_TRUE(xWatch.HasChanged(sPath.c_str())) << "asking must not remember";
    xWatch.Remember(sPath.c_str());
    EXPECT_FALSE(xWatch.HasChanged(sPath.c_str()));

    Touch(sPath, 10);
    EXPECT_TRUE(xWatch.HasChanged(sPath.c_str()));
    xWatch.Remember(sPath.c_str());
    EXPECT_FALSE(xWatch.HasChanged(sPath.c_str()));
    // Another spelling of the same file is the same entry.
    EXPECT_FALSE(xWatch.HasChanged((m_xDir / "./template.cfg").c_str()));

    std::filesystem::remove(sPath);
    EXPECT_TRUE(xWatch.HasChanged(sPath.c_str()));
}

TEST_F(MappedFileTest, FileWatchTreatsAMissingFileAsOneWriteTime)
{
    const std::string sPath = m_xDir / "later.cfg";
    YFileWatch xWatch;
    // Not remembered yet, so even a missing file counts as changed. After Remember, its absence is
    // the known state and only its appearance is a change.
    EXPECT_TRUE(xWatch.HasChanged(sPath.c_str()));
    xWatch.Remember(sPath.c_str());
    EXPECT_FALSE(xWatch.HasChanged(sPath.c_str()));
    CTestDir::WriteFile(sPath, "now here");
    EXPECT_TRUE(xWatch.HasChanged(sPath.c_str()));
}

TEST_F(MappedFileTest, FileWatchFollowsTheAddOnMapping)
{
    const std::string sPath = m_xDir / "mapped.cfg";
    CTestDir::WriteFile(sPath, "x");
    MapVirtualInto(m_xDir);
    YFileWatch xWatch;
    xWatch.Remember("virtual/mapped.cfg");
    // Remembered under the virtual name and asked for under the real one: entries are kept by the
    // mapped path.
    EXPECT_FALSE(xWatch.HasChanged(sPath.c_str()));
    // The time moves backwards here, so any difference must count as a change, not just a newer
    // time.
    Touch(sPath, -20);
    EXPECT_TRUE(xWatch.HasChanged("virtual/mapped.cfg"));
}

}  // namespace
