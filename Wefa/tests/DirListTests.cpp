// The directory list over drive and folder doubles: the ".." row and the
// base path, case-blind sorting with folders first, the extension filter,
// going up to a drive, opening rows by double click and RETURN, drive rows
// and the refusal of listed names that are no plain folder name.
#include "DirScanDouble.h"
#include "TreeTestSupport.h"
#include "wefa/wefaDirList.h"

#include <algorithm>

using namespace Weve;
using namespace wefatest;

namespace {

// Runs CDirList over folder listings held in memory and checks its rows, its path and what it
// tells its parent. SetUp fills the scan double and hands it to the platform before List builds a
// control, because the control reads its folder through that double. The double knows folders by
// backslash paths with a closing backslash, while the control reports forward slashes, so the
// expectations also cover that conversion. List clears the message log, so Count sees what the
// test itself caused.
constexpr uintptr_t kiVkReturn = 13;

class DirListTest : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        CTreeTestSkin::EnsureRegistered(&m_xDevice);
        AddFloppyAndSystemDrives(m_xPlatform);
        m_xScan.m_xFolders["C:\\"] = {"Games/"};
        // The order here is neither sorted nor grouped, so sorted rows must come from the control.
        // "tga" has no dot, "w.Tga.txt" has an inner one and "CON" is a device name reserved by
        // Windows.
        m_xScan.m_xFolders["C:\\Games\\"] = {"b/",     "x.TGA", "A/",  "y.tga", "c/",
                                             "readme", "z.bmp", "tga", "CON/",  "w.Tga.txt"};
        m_xScan.m_xFolders["C:\\Games\\b\\"] = {"deep.tga"};
        m_xPlatform.m_pxScan = &m_xScan;
    }
    CDirList* List(const char* p_pkPath)
    {
        auto* pxList = Add<CDirList>(YPnt(10, 10), YStr(p_pkPath));
        pxList->SetVisualization(kxTreeSkin);
        // The missing frame and the fixed position let a test compute the y of a row as 10 plus
        // row times row height.
        pxList->SetFrame(false);
        pxList->SetSize(200, 200);
        pxList->UpdateVisualization();
        Mgr().Tick();
        m_axLog.clear();
        return pxList;
    }
    static std::string Texts(const CList* p_pkList)
    {
        std::string sTexts;
        for (int32_t i = 0; i < p_pkList->NumItems(); ++i) {
            sTexts += (i == 0 ? "" : "|") + std::string(p_pkList->GetItem(i).c_str());
        }
        return sTexts;
    }
    size_t Count(const char* p_pkId)
    {
        // Ticks first, so that messages waiting for the manager's next pass are in the log before
        // it is read.
        Mgr().Tick();
        const std::vector<std::string> asIds = Ids("parent");
        return static_cast<size_t>(std::count(asIds.begin(), asIds.end(), p_pkId));
    }

    CScanDouble m_xScan;
};

}  // namespace

TEST_F(DirListTest, FoldersSortedWithoutCaseBeforeTheFilesAndTheWayUp)
{
    CDirList* pxList = List("C:\\Games");
    EXPECT_STREQ(pxList->GetPath().c_str(), "C:/Games/");
    EXPECT_EQ(Texts(pxList), "..|A|b|c|CON|readme|tga|w.Tga.txt|x.TGA|y.tga|z.bmp");
    // The way up counts as a folder row: ".." plus A, b, c and CON make 5.
    EXPECT_EQ(pxList->NumFolderRows(), 5);
    EXPECT_EQ(pxList->NumDriveRows(), 0);
    EXPECT_EQ(pxList->GetItemRecord(1)->m_axBitmaps[CList::IB_Normal].Get(),
              pxList->GetImage(CDirList::DL_Folder).Get());
    // A base path equal to the path: no way up; one folder deeper there is one.
    pxList->SetBasePath("C:/Games/");
    EXPECT_EQ(pxList->GetItem(0), "A");
    pxList->SetPath("C:/Games/b");
    EXPECT_EQ(Texts(pxList), "..|deep.tga");
}

TEST_F(DirListTest, TheFilterComparesLowerCasedExtensionsAndWholeNamesWithoutDot)
{
    CDirList* pxList = List("C:/Games/");
    struct SCase
    {
        const char* m_pkFilter;
        const char* m_pkFiles;
    };
    // The file's extension is lower-cased but the filter is not, so "*.tga" finds "x.TGA" while
    // "*.TGA" finds nothing. A name without a dot is compared whole, which is why the file "tga"
    // passes "*.tga". "w.Tga.txt" does not count as tga, and an empty filter lets the files
    // through.
    for (const SCase& krCase :
         {SCase{"*.tga", "tga|x.TGA|y.tga"}, SCase{"*.TGA", ""}, SCase{"*.tga;*.bmp", "tga|x.TGA|y.tga|z.bmp"},
          SCase{"readme", "readme"}, SCase{"", "readme|tga|w.Tga.txt|x.TGA|y.tga|z.bmp"}}) {
        pxList->SetFilterRule("pictures", krCase.m_pkFilter);
        std::string sFiles;
        for (int32_t i = pxList->NumFolderRows(); i < pxList->NumItems(); ++i) {
            sFiles += (sFiles.empty() ? "" : "|") + std::string(pxList->GetItem(i).c_str());
        }
        EXPECT_EQ(sFiles, krCase.m_pkFiles) << krCase.m_pkFilter;
    }
}

TEST_F(DirListTest, GoingUpFromADriveRootListsTheDrives)
{
    CDirList* pxList = List("C:/Games/");
    pxList->ChangeToParentDir();
    EXPECT_STREQ(pxList->GetPath().c_str(), "C:/");
    // A root has no ".." row; the drives follow its folders instead. The floppy's row ends after
    // the colon and a space, without the name the double gives it.
    EXPECT_EQ(Texts(pxList), "Games|A: |C: System");
    EXPECT_EQ(pxList->NumDriveRows(), 2);
    EXPECT_EQ(pxList->GetItemRecord(1)->m_axBitmaps[CList::IB_Normal].Get(),
              pxList->GetImage(CDirList::DL_FloppyDrive).Get());
    pxList->ChangeToParentDir();
    EXPECT_STREQ(pxList->GetPath().c_str(), "C:");
    EXPECT_EQ(pxList->NumDriveRows(), 2);
    // A drive row opens its root; its path is the letter and colon.
    pxList->Select(pxList->FindItem("C: System"));
    EXPECT_STREQ(pxList->GetSelectedItemPath().c_str(), "C:");
    pxList->OpenSelected();
    EXPECT_STREQ(pxList->GetPath().c_str(), "C:/");
}

TEST_F(DirListTest, OpeningRowsByDoubleClickAndReturn)
{
    CDirList* pxList = List("C:/Games/");
    // Row 2 ("b"): a double click enters it.
    const int32_t iY = 10 + 2 * pxList->GetRowHeight() + 2;
    Feed({{kiInLDown, 50, iY, 600}, {kiInLUp, 50, iY, 0}});
    Feed({{kiInLDbl, 50, iY, 10}, {kiInLUp, 50, iY, 0}});
    EXPECT_STREQ(pxList->GetPath().c_str(), "C:/Games/b/");
    // Entering a folder uses up the double click; the parent is not told of it.
    EXPECT_EQ(Count("sLLBDClk"), 0u);
    // A file: one "sFDC", the path stays.
    pxList->Select(pxList->FindItem("deep.tga"));
    EXPECT_STREQ(pxList->GetSelectedItemPath().c_str(), "C:/Games/b/deep.tga");
    // The keys go to the active window, so the list has to be activated before RETURN is fed.
    Mgr().BringWindowToTop(pxList->GetHandle(), true);
    Feed({{kiInKeyDown, 0, 0, 0, kiVkReturn}, {kiInKeyUp, 0, 0, 0, kiVkReturn}});
    EXPECT_EQ(Count("sFDC"), 1u);
    EXPECT_STREQ(pxList->GetPath().c_str(), "C:/Games/b/");
    // Row 0 of a folder below a root is "..", so opening it goes up.
    pxList->Select(0);
    pxList->OpenSelected();
    EXPECT_STREQ(pxList->GetPath().c_str(), "C:/Games/");
}

TEST_F(DirListTest, ListedNamesThatAreNoPlainFolderNameAreRefused)
{
    CDirList* pxList = List("C:/Games/");
    pxList->Select(pxList->FindItem("CON"));
    pxList->OpenSelected();
    EXPECT_STREQ(pxList->GetPath().c_str(), "C:/Games/");
    EXPECT_EQ(tltest::CLogCapture::Texts("Wefa.Controls").size(), 1u);
    // A folder that cannot be read: no rows, the drives still at a root.
    pxList->SetPath("Q:\\");
    EXPECT_EQ(Texts(pxList), "A: |C: System");
    YStr sPath;
    ASSERT_TRUE(pxList->GetAttrib("path", sPath));
    // The path is taken over even though its listing failed.
    EXPECT_STREQ(sPath.c_str(), "Q:/");
    ASSERT_TRUE(pxList->SetAttrib("path", "C:\\Games"));
    EXPECT_EQ(pxList->NumFolderRows(), 5);
}

TEST_F(DirListTest, AHostileFolderOfManyFiles)
{
    std::vector<std::string>& rasBig = m_xScan.m_xFolders["C:\\Big\\"];
    for (int32_t i = 0; i < 20000; ++i) {
        rasBig.push_back("f" + std::to_string(20000 - i) + ".txt");
    }
    CDirList* pxList = List("C:/Big");
    EXPECT_EQ(pxList->NumItems(), 20001);
    // '.' sorts before '0', so "f1.txt" comes ahead of "f10.txt".
    EXPECT_EQ(pxList->GetItem(1), "f1.txt");
}
