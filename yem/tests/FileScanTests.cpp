/*
 * Checks FindFiles and ScanDirectory against a folder tree held in memory, so no test touches the
 * real disk. Each test builds a CFakeScanSystem, hands it to the scan as an IFileScanSystem and
 * compares the names, sizes and paths that come back. The fake also records the folders it was
 * asked to list and the titles it was asked to show, so a test can see what the scan did as well
 * as what it returned. Its tick count stands still, which makes the elapsed time in the progress
 * test exact.
 */
#include "yem/yFileScan.h"
#include "yem/yPathFuncs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A file system in memory: folders by full path (ending in '\').
class CFakeScanSystem : public IFileScanSystem
{
public:
    // The map creates the folder's listing on first use, but no entry for it in the parent: a scan
    // from above finds the file only if AddFolder has linked the folder too.
    void AddFile(const std::string& p_krFolder, const char* p_pkName, int64_t p_iSize)
    {
        CFileScanEntry xEntry;
        xEntry.m_sName = p_pkName;
        xEntry.m_iSize = p_iSize;
        m_xFolders[p_krFolder].push_back(xEntry);
    }
    void AddFolder(const std::string& p_krFolder, const char* p_pkName, bool p_bReparse = false)
    {
        CFileScanEntry xEntry;
        xEntry.m_sName = p_pkName;
        xEntry.m_bFolder = true;
        xEntry.m_bReparse = p_bReparse;
        m_xFolders[p_krFolder].push_back(xEntry);
        // The bare index creates an empty listing, so List succeeds on a folder that nothing was
        // added to. Without it an empty folder would look like a vanished one.
        m_xFolders[p_krFolder + p_pkName + "\\"];
    }

    bool GetFullFolderPath(const YStr& p_krFolder, YStr& po_rsPath) override
    {
        po_rsPath = p_krFolder.IsEmpty() ? YStr(m_sCurrent.c_str()) : p_krFolder;
        // Callers may leave off the closing separator that the keys carry, so "D:\t" is found as
        // "D:\t\". The path goes back as given, with no separator added.
        return m_xFolders.count(std::string(po_rsPath.c_str())) != 0 ||
               m_xFolders.count(std::string(po_rsPath.c_str()) + "\\") != 0;
    }
    bool List(const YStr& p_krPath, const YStr& p_krPattern, DynArray<CFileScanEntry>& po_raxEntries) override
    {
        m_vsListed.push_back(p_krPath.c_str());
        // The path must match a key exactly, closing separator included; no second spelling is
        // tried here.
        auto xIt = m_xFolders.find(p_krPath.c_str());
        if (xIt == m_xFolders.end()) {
            return false;
        }
        for (const CFileScanEntry& krEntry : xIt->second) {
            // The pattern is applied to folders and files alike, so a scan for "*.txt" has to ask
            // for the folders with a pattern of their own.
            if (YMatchWildcard(krEntry.m_sName.c_str(), p_krPattern.c_str())) {
                po_raxEntries.AddEntry(krEntry);
            }
        }
        return true;
    }
    uint32_t GetTickCount() override { return m_iTicks; }
    void ShowTitle(void*, const YStr& p_krText) override { m_vsTitles.push_back(p_krText.c_str()); }

    std::map<std::string, std::vector<CFileScanEntry>> m_xFolders;
    std::string m_sCurrent = "D:\\work\\";
    uint32_t m_iTicks = 1000;
    std::vector<std::string> m_vsListed;
    std::vector<std::string> m_vsTitles;
};

// Returns the paths in the order FindFiles stored them, so tests check the order too. The array
// starts empty, hence the returned count must equal its length.
std::vector<std::string> FileScanFound(CFakeScanSystem& p_rxSystem, const char* p_pkFolder, bool p_bRecurse,
                                       const char* p_pkPattern = nullptr)
{
    DynArray<YStr> asFiles;
    const int32_t iCount = FindFiles(p_rxSystem, asFiles, p_pkFolder, p_bRecurse, p_pkPattern, nullptr);
    std::vector<std::string> vsFound;
    for (const YStr& krFile : asFiles) {
        vsFound.push_back(krFile.c_str());
    }
    EXPECT_EQ(iCount, static_cast<int32_t>(vsFound.size()));
    return vsFound;
}

// a, b and s\c below D:\t, with a text file and a deeper folder beside them.
CFakeScanSystem MakeSmallTree()
{
    CFakeScanSystem xSystem;
    // The folder is added before the files, so a test that expects files first proves the scan
    // doesn't just follow the listing.
    xSystem.AddFolder("D:\\t\\", "s");
    xSystem.AddFile("D:\\t\\", "a", 3);
    xSystem.AddFile("D:\\t\\", "b", 5);
    xSystem.AddFile("D:\\t\\s\\", "c", 7);
    return xSystem;
}

TEST(FileScan, FindFilesListsFilesBreadthFirstAsFullPaths)
{
    CFakeScanSystem xSystem = MakeSmallTree();
    EXPECT_EQ(FileScanFound(xSystem, "D:\\t", true), (std::vector<std::string>{"D:\\t\\a", "D:\\t\\b", "D:\\t\\s\\c"}));
    EXPECT_EQ(FileScanFound(xSystem, "D:\\t", false), (std::vector<std::string>{"D:\\t\\a", "D:\\t\\b"}));
    EXPECT_TRUE(FileScanFound(xSystem, "D:\\missing", true).empty());
}

TEST(FileScan, FilePatternLimitsFilesWhileFoldersStillDescend)
{
    CFakeScanSystem xSystem = MakeSmallTree();
    xSystem.AddFile("D:\\t\\", "notes.txt", 1);
    xSystem.AddFile("D:\\t\\s\\", "deep.txt", 2);
    EXPECT_EQ(FileScanFound(xSystem, "D:\\t", true, "*.txt"),
              (std::vector<std::string>{"D:\\t\\notes.txt", "D:\\t\\s\\deep.txt"}));
}

TEST(FileScan, TreeHoldsSizesKindsAndPaths)
{
    CFakeScanSystem xSystem = MakeSmallTree();
    xSystem.AddFolder("D:\\t\\s\\", "empty");
    YFileTreeNode* pxTop = ScanDirectory(xSystem, "D:\\t", true, "*", "*", nullptr, 0, nullptr);
    ASSERT_NE(pxTop, nullptr);
    EXPECT_EQ(pxTop->m_iKind, YFileTreeNode::kiFolder);
    EXPECT_EQ(pxTop->m_sName, "D:\\t");
    EXPECT_TRUE(pxTop->m_sPath.IsEmpty());
    // 3 + 5 + 7: a folder's size includes the files of the levels below it.
    EXPECT_EQ(pxTop->m_iSize, 15);
    ASSERT_EQ(pxTop->m_apxChildren.NumEntries(), 3);
    // Files first, then the folder, whatever order the listing had.
    EXPECT_EQ(pxTop->m_apxChildren[0]->m_sName, "a");
    EXPECT_EQ(pxTop->m_apxChildren[1]->m_sName, "b");
    const YFileTreeNode* pkSub = pxTop->m_apxChildren[2];
    EXPECT_EQ(pkSub->m_iKind, YFileTreeNode::kiFolder);
    // Below the top, m_sPath is the parent folder with its separator and m_sName the bare entry;
    // the top node has its full path as name and no path.
    EXPECT_EQ(pkSub->m_sPath, "D:\\t\\");
    EXPECT_EQ(pkSub->m_iSize, 7);
    ASSERT_EQ(pkSub->m_apxChildren.NumEntries(), 2);
    EXPECT_EQ(pkSub->m_apxChildren[0]->m_sPath, "D:\\t\\s\\");
    EXPECT_EQ(pkSub->m_apxChildren[1]->m_iSize, 0);
    delete pxTop;

    // Without recursion folders are listed but not read.
    pxTop = ScanDirectory(xSystem, "D:\\t", false, "*", "*", nullptr, 0, nullptr);
    ASSERT_NE(pxTop, nullptr);
    // 3 + 5 only: s is still a child, but the 7 bytes inside it were not read.
    EXPECT_EQ(pxTop->m_iSize, 8);
    EXPECT_EQ(pxTop->m_apxChildren[2]->m_apxChildren.NumEntries(), 0);
    delete pxTop;
}

TEST(FileScan, RootPathGetsNoSecondSeparator)
{
    CFakeScanSystem xSystem;
    xSystem.AddFile("C:\\", "boot.ini", 1);
    // The empty folder name in the loop resolves to this current folder, so both spellings reach
    // the same root.
    xSystem.m_sCurrent = "C:\\";
    for (const char* pkFolder : {"C:\\", ""}) {
        EXPECT_EQ(FileScanFound(xSystem, pkFolder, false), (std::vector<std::string>{"C:\\boot.ini"})) << pkFolder;
    }
}

TEST(FileScan, VanishedFolderIsDroppedAndLinksAreNotEntered)
{
    CFakeScanSystem xSystem = MakeSmallTree();
    xSystem.AddFolder("D:\\t\\", "gone");
    // Only the listing goes, the entry in D:\t stays: the scan meets a folder whose List call
    // fails, as if it were deleted in mid-scan.
    xSystem.m_xFolders.erase("D:\\t\\gone\\");
    xSystem.AddFolder("D:\\t\\", "link", true);
    // Had the link been entered, these 100 bytes would make the total 115.
    xSystem.AddFile("D:\\t\\link\\", "x", 100);
    YFileTreeNode* pxTop = ScanDirectory(xSystem, "D:\\t", true, "*", "*", nullptr, 0, nullptr);
    ASSERT_NE(pxTop, nullptr);
    std::vector<std::string> vsNames;
    for (const YFileTreeNode* pkChild : pxTop->m_apxChildren) {
        vsNames.push_back(pkChild->m_sName.c_str());
    }
    EXPECT_EQ(vsNames, (std::vector<std::string>{"a", "b", "s", "link"}));
    EXPECT_EQ(pxTop->m_iSize, 15) << "the link's file is not counted";
    for (const std::string& krListed : xSystem.m_vsListed) {
        EXPECT_EQ(krListed.find("link"), std::string::npos) << krListed;
    }
    delete pxTop;
}

TEST(FileScan, DepthIsBounded)
{
    CFakeScanSystem xSystem;
    std::string sPath = "D:\\deep\\";
    xSystem.m_xFolders[sPath];
    // The chain runs ten folders past the limit, so the file at its end must stay out of reach.
    for (int32_t i = 0; i < kiFileScanMaxDepth + 10; ++i) {
        xSystem.AddFolder(sPath, "d");
        sPath += "d\\";
    }
    xSystem.AddFile(sPath, "bottom", 1);
    EXPECT_TRUE(FileScanFound(xSystem, "D:\\deep", true).empty());
    EXPECT_EQ(static_cast<int32_t>(xSystem.m_vsListed.size()), 2 * kiFileScanMaxDepth)
        << "64 levels read, files and folders";
}

TEST(FileScan, ProgressReportsOnlyAfter100Ms)
{
    // A lambda without captures converts to a plain function pointer, so the list it fills has to
    // be static. Clearing it keeps repeated runs independent.
    static std::vector<std::string> s_vsReported;
    s_vsReported.clear();
    CFakeScanSystem xSystem = MakeSmallTree();
    int32_t iWindow = 0;
    auto pfReport = [](const char* p_pkText) { s_vsReported.push_back(p_pkText); };
    // The start time is 900 and the clock says 1000: exactly 100 ms is not yet enough.
    delete ScanDirectory(xSystem, "D:\\t", true, "*", "*", &iWindow, xSystem.m_iTicks - 100, pfReport);
    EXPECT_TRUE(s_vsReported.empty());
    // Counted from 0, 1000 ms have passed, so both folders are reported, the upper one first.
    delete ScanDirectory(xSystem, "D:\\t", true, "*", "*", &iWindow, 0, pfReport);
    EXPECT_EQ(s_vsReported, (std::vector<std::string>{"D:\\t\\", "D:\\t\\s\\"}));
    EXPECT_EQ(xSystem.m_vsTitles, s_vsReported);
}

}  // namespace
