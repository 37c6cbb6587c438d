/*
 * Runs the folder scan against the real Windows file system, through FindFiles, which fills a flat
 * list of paths, and ScanDirectory, which returns a tree the caller deletes. The fixture lays out
 * two files at the top and two in folder s, and most checks compare counts, sizes and paths with
 * that layout. A wrapper around the machine's scan system deletes a folder between its listing and
 * the descent into it, which makes that race repeatable.
 */
#include "../FileTestDir.h"
#include "yem/yFileScan.h"
#include "yem/yPathFuncs.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string FileScanCurrentDir()
{
    char acDir[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, acDir);
    return acDir;
}

std::vector<std::string> FileScanWinFound(const std::string& p_krFolder, bool p_bRecurse, const char* p_pkPattern)
{
    DynArray<YStr> asFiles;
    FindFiles(asFiles, p_krFolder.c_str(), p_bRecurse, p_pkPattern, nullptr);
    std::vector<std::string> vsFound;
    for (const YStr& krFile : asFiles) {
        vsFound.push_back(krFile.c_str());
    }
    return vsFound;
}

// The machine's file system, removing one folder right after the listing
// that found it, as another program might.
class CRemovingScanSystem : public IFileScanSystem
{
public:
    explicit CRemovingScanSystem(std::string p_sVictim) : m_sVictim(std::move(p_sVictim)) {}
    bool GetFullFolderPath(const YStr& p_krFolder, YStr& po_rsPath) override
    {
        return GetFileScanSystem().GetFullFolderPath(p_krFolder, po_rsPath);
    }
    bool List(const YStr& p_krPath, const YStr& p_krPattern, DynArray<CFileScanEntry>& po_raxEntries) override
    {
        // The real listing has to come first, so that the entries handed back still name the
        // folder that is about to vanish.
        const bool bRead = GetFileScanSystem().List(p_krPath, p_krPattern, po_raxEntries);
        std::error_code xError;
        // The error_code form does not throw, and removing a path that is already gone is no
        // error, so further List calls do no harm.
        std::filesystem::remove_all(m_sVictim, xError);
        return bRead;
    }
    uint32_t GetTickCount() override { return 0; }
    void ShowTitle(void*, const YStr&) override {}

private:
    std::string m_sVictim;
};

class FileScanWin : public testing::Test
{
protected:
    void SetUp() override
    {
        // The files hold 3, 5, 7 and 1 bytes, so a tree total of 16 accounts for all four.
        std::filesystem::create_directory(m_xDir / "s");
        CTestDir::WriteFile(m_xDir / "a", "aaa");
        CTestDir::WriteFile(m_xDir / "b", "bbbbb");
        CTestDir::WriteFile(m_xDir / "s\\c", "ccccccc");
        CTestDir::WriteFile(m_xDir / "s\\d.txt", "d");
        m_sRoot = m_xDir.Path().string();
    }
    CTestDir m_xDir;
    std::string m_sRoot;
};

TEST_F(FileScanWin, FindsFilesBreadthFirstAndLeavesTheCurrentDirectory)
{
    const std::string sBefore = FileScanCurrentDir();
    const std::vector<std::string> vsAll = FileScanWinFound(m_sRoot, true, nullptr);
    ASSERT_EQ(vsAll.size(), 4u);
    EXPECT_EQ(vsAll[0].substr(vsAll[0].size() - 2), "\\a");
    EXPECT_EQ(vsAll[1].substr(vsAll[1].size() - 2), "\\b");
    // Searching back from position 0 makes this a prefix test. It leaves open which of the two
    // files in s comes first.
    EXPECT_EQ(vsAll[2].rfind(m_sRoot + "\\s\\", 0), 0u) << vsAll[2];
    EXPECT_EQ(FileScanWinFound(m_sRoot, false, nullptr).size(), 2u);
    EXPECT_EQ(FileScanWinFound(m_sRoot, true, "*.txt"), (std::vector<std::string>{m_sRoot + "\\s\\d.txt"}));
    EXPECT_EQ(FileScanCurrentDir(), sBefore);
}

TEST_F(FileScanWin, TreeSumsSizesAndPlainFilesHaveNoAttributes)
{
    YFileTreeNode* pxTop = ScanDirectory(YStr(m_sRoot.c_str()), true, "*", "*", nullptr, 0, nullptr);
    ASSERT_NE(pxTop, nullptr);
    EXPECT_EQ(pxTop->m_iSize, 3 + 5 + 7 + 1);
    ASSERT_EQ(pxTop->m_apxChildren.NumEntries(), 3);
    const YFileTreeNode* pkFile = pxTop->m_apxChildren[0];
    EXPECT_EQ(pkFile->m_sPath, YStr((m_sRoot + "\\").c_str()));
    // Windows normally sets the archive bit on new files, so it is masked out before the rest is
    // compared with zero.
    EXPECT_EQ(pkFile->m_iAttributes & ~FILE_ATTRIBUTE_ARCHIVE, 0);
    EXPECT_GT(pkFile->m_iWritten, 1000000000);
    EXPECT_EQ(pxTop->m_apxChildren[2]->m_iKind, YFileTreeNode::kiFolder);
    EXPECT_NE(pxTop->m_apxChildren[2]->m_iAttributes & FILE_ATTRIBUTE_DIRECTORY, 0);
    delete pxTop;
    EXPECT_EQ(ScanDirectory(YStr((m_sRoot + "\\none").c_str()), true, "*", "*", nullptr, 0, nullptr), nullptr);
}

TEST_F(FileScanWin, FolderRemovedBeforeDescentIsDropped)
{
    CRemovingScanSystem xSystem(m_sRoot + "\\s");
    DynArray<YStr> asFiles;
    // Only a and b are counted: s was listed but is gone before its turn, and its two files must
    // not turn the scan into a failure.
    EXPECT_EQ(FindFiles(xSystem, asFiles, m_sRoot.c_str(), true, nullptr, nullptr), 2);
}

TEST_F(FileScanWin, DriveRootGetsNoSecondSeparator)
{
    // No file matches the first pattern, so the only child is the folder matched by the second.
    // The root already ends in a separator, and its child's path must not gain another.
    YFileTreeNode* pxTop = ScanDirectory("C:\\", false, "*.no-such-ext", "windows", nullptr, 0, nullptr);
    ASSERT_NE(pxTop, nullptr);
    ASSERT_EQ(pxTop->m_apxChildren.NumEntries(), 1);
    EXPECT_EQ(pxTop->m_apxChildren[0]->m_sPath, "C:\\");
    delete pxTop;
}

TEST_F(FileScanWin, PathsBeyond260CharactersWork)
{
    // Six nested names of 50 characters, each with a separator, add 6 * 51 = 306 characters to the
    // root, which passes MAX_PATH (260).
    std::filesystem::path xDeep = m_xDir.Path();
    for (int32_t i = 0; i < 6; ++i) {
        xDeep /= std::string(50, static_cast<char>('k' + i));
    }
    std::filesystem::create_directories(xDeep);
    CTestDir::WriteFile((xDeep / "far").string(), "x");
    ASSERT_GT(xDeep.string().size(), 300u);
    const std::vector<std::string> vsAll = FileScanWinFound(m_sRoot, true, "far");
    ASSERT_EQ(vsAll.size(), 1u);
    EXPECT_EQ(vsAll[0], (xDeep / "far").string());
}

}  // namespace
