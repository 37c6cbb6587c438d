// The directory tree over a drive and folder double: the drive list, folders
// read once on first expansion, byte order with folders first, base paths,
// item paths, and switching to folders only.
#include "DirScanDouble.h"
#include "TreeTestSupport.h"
#include "wefa/wefaDirTree.h"
#include "yem/yFileScan.h"

#include <map>

using namespace Weve;
using namespace wefatest;

namespace {

// Exercises CDirTree over in-memory drives and folders, from the drive list down to item paths,
// pictures and base paths. SetUp links the scan double to the platform before a test adds the
// tree, since the drives are expected right after that. Tests then walk the tree by item number
// from root item 0, with Expand standing in for the mouse and Texts and Picture reading the
// result. The double counts its listings, which shows whether a folder was read again.
class DirTreeTest : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        CTreeTestSkin::EnsureRegistered(&m_xDevice);
        AddFloppyAndSystemDrives(m_xPlatform);
        m_xScan.m_xFolders["C:\\"] = {"Games/", "zeta.txt", "Alpha.txt", "beta/"};
        m_xScan.m_xFolders["C:\\Games\\"] = {"Data/", "readme", "Music/"};
        // Present but empty, so listing it succeeds with no entries; a folder missing from the map
        // fails to list.
        m_xScan.m_xFolders["C:\\Games\\Data\\"] = {};
        m_xPlatform.m_pxScan = &m_xScan;
    }
    static std::string Texts(const CTreeCtrl* p_pkTree, int32_t p_iItem)
    {
        std::string sTexts;
        for (int32_t i = 0; i < p_pkTree->ItemNumChildren(p_iItem); ++i) {
            sTexts +=
                (i == 0 ? "" : "|") + std::string(p_pkTree->GetItemText(p_pkTree->GetChildItem(p_iItem, i)).c_str());
        }
        return sTexts;
    }
    static std::string Picture(const CTreeCtrl* p_pkTree, int32_t p_iItem)
    {
        const CBitmapPtr xBitmap = p_pkTree->GetItemBitmap(p_iItem);
        return xBitmap.IsNull() ? "" : xBitmap->GetName().c_str();
    }
    // Expands the item as a click on its box would.
    static void Expand(CDirTree* p_pxTree, int32_t p_iItem, bool p_bOpen = true)
    {
        CBasicTreeCtrl* pxBasic = p_pxTree->GetBasicTree();
        // Item numbers belong to CDirTree, so the number is mapped to a node of the inner tree,
        // which holds the expanded state.
        pxBasic->SetExpanded(p_pxTree->NodeOf(p_iItem, false), p_bOpen);
        pxBasic->RecalcLayout();
    }

    CScanDouble m_xScan;
};

}  // namespace

TEST_F(DirTreeTest, TheDriveListAndFoldersReadOnFirstExpansion)
{
    auto* pxTree = Add<CDirTree>();
    EXPECT_EQ(Texts(pxTree, 0), "A: |C: System");
    const int32_t iC = pxTree->GetChildItem(0, 1);
    EXPECT_EQ(Picture(pxTree, pxTree->GetChildItem(0, 0)), "drivefloppy.tga");
    EXPECT_EQ(Picture(pxTree, iC), "drive.tga");
    // An unread folder carries a "..." child as a placeholder, which gives it something to expand;
    // reading the folder replaces it.
    EXPECT_EQ(Texts(pxTree, iC), "...");
    Expand(pxTree, iC);
    // Folders first, each group in byte order.
    EXPECT_EQ(Texts(pxTree, iC), "Games|beta|Alpha.txt|zeta.txt");
    const int32_t iGames = pxTree->GetChildItem(iC, 0);
    EXPECT_EQ(Texts(pxTree, iGames), "...");
    // Child 2 is the file Alpha.txt, and it gets no placeholder.
    EXPECT_EQ(Texts(pxTree, pxTree->GetChildItem(iC, 2)), "");
    EXPECT_EQ(Picture(pxTree, pxTree->GetChildItem(iC, 2)), "file.tga");
    EXPECT_EQ(Picture(pxTree, iGames), "folder.tga");
    Expand(pxTree, iGames);
    EXPECT_EQ(Picture(pxTree, iGames), "folderopen.tga");
    Expand(pxTree, iGames, false);
    EXPECT_EQ(Picture(pxTree, iGames), "folder.tga");
    Expand(pxTree, iGames);
    // Opened, closed and opened again, yet listed once: the children are kept while collapsed.
    EXPECT_EQ(m_xScan.m_xLists["C:\\Games\\"], 1);
    EXPECT_EQ(Texts(pxTree, iGames), "Data|Music|readme");
    const int32_t iData = pxTree->GetChildItem(iGames, 0);
    EXPECT_EQ(pxTree->GetItemPath(iData), YStr("C:/Games/Data"));
    // An empty folder is left without children; the open picture follows expansion.
    Expand(pxTree, iData);
    EXPECT_EQ(pxTree->ItemNumChildren(iData), 0);
    pxTree->Select(iData);
    EXPECT_EQ(pxTree->GetSelectedItemPath(), YStr("C:/Games/Data"));
}

TEST_F(DirTreeTest, BasePathsAndFoldersOnly)
{
    auto* pxTree = Add<CDirTree>();
    EXPECT_FALSE(pxTree->SetBasePath(""));
    EXPECT_TRUE(pxTree->SetBasePath("C:\\Games\\"));
    EXPECT_EQ(pxTree->GetBasePath(), YStr("C:/Games"));
    // The base path becomes the one top item, labelled with the whole path instead of a drive.
    EXPECT_EQ(Texts(pxTree, 0), "C:/Games");
    const int32_t iTop = pxTree->GetChildItem(0, 0);
    EXPECT_EQ(Picture(pxTree, iTop), "drive.tga");
    EXPECT_FALSE(pxTree->SetBasePath("C:\\Nowhere"));
    EXPECT_EQ(pxTree->GetBasePath(), YStr("C:/Games"));
    // A refused base path leaves the tree untouched: the top item even keeps its number.
    EXPECT_EQ(pxTree->GetChildItem(0, 0), iTop);
    Expand(pxTree, iTop);
    EXPECT_EQ(Texts(pxTree, iTop), "Data|Music|readme");
    EXPECT_EQ(pxTree->GetItemPath(pxTree->GetChildItem(iTop, 1)), YStr("C:/Games/Music"));
    // Folders only: rebuilt collapsed, files gone.
    pxTree->SetShowOnlyDir(true);
    const int32_t iNewTop = pxTree->GetChildItem(0, 0);
    EXPECT_FALSE(pxTree->IsItemExpanded(iNewTop));
    // The rebuild made new items, and the old number now yields an empty text rather than another
    // item's.
    EXPECT_EQ(pxTree->GetItemText(iTop), YStr());
    Expand(pxTree, iNewTop);
    EXPECT_EQ(Texts(pxTree, iNewTop), "Data|Music");
    // A drive as base path takes its drive's picture.
    EXPECT_TRUE(pxTree->SetBasePath("C:"));
    EXPECT_FALSE(pxTree->SetBasePath("Q:"));
    // Still "C:", since the unlisted drive Q: was refused.
    EXPECT_EQ(Texts(pxTree, 0), "C:");
    EXPECT_TRUE(pxTree->SetBasePath("A:"));
    EXPECT_EQ(Picture(pxTree, pxTree->GetChildItem(0, 0)), "drivefloppy.tga");
}
