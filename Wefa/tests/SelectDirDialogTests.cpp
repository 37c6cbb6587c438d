// The directory selection dialog over the drive and folder doubles: its
// layout, OK enabled by a selection, the path OnOK receives, Cancel, and
// closing by the caption, which fires neither event.
#include "ControlTestSupport.h"
#include "DirScanDouble.h"
#include "wefa/wefaSelectDirDialog.h"

using namespace Weve;
using namespace wefatest;

namespace {

// Records into the test's list: the dialog is gone after its event.
class CRecSelectDir : public CSelectDirDialog
{
public:
    // The list is borrowed, not copied, so it has to outlive the dialog that writes to it.
    explicit CRecSelectDir(std::vector<std::string>* p_pxEvents) : m_pxEvents(p_pxEvents) {}
    bool OnOK(const YStr& p_krPath) override
    {
        // The path is put into the entry as text, so nothing in the list refers to the dialog once
        // it is destroyed.
        m_pxEvents->push_back(std::string("ok ") + p_krPath.c_str());
        return true;
    }
    bool OnCancel() override
    {
        m_pxEvents->push_back("cancel");
        return true;
    }
    std::vector<std::string>* m_pxEvents;
};

// Puts a small file system behind the dialog and drives it with mouse input. Open gives a fresh
// dialog and an empty event list, so a test can open several in turn.
class SelectDirDialog : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        AddFloppyAndSystemDrives(m_xPlatform);
        // The trailing slash marks a folder; notes.txt has none and is a file.
        m_xScan.m_xFolders["C:\\"] = {"Games/", "notes.txt"};
        m_xScan.m_xFolders["C:\\Games\\"] = {};
        // The platform keeps a pointer to the fixture's own double, which has to be filled and in
        // place before a dialog reads the drives.
        m_xPlatform.m_pxScan = &m_xScan;
    }
    CRecSelectDir* Open()
    {
        // Events of an earlier dialog are dropped, so the comparisons see only what the new one
        // fires.
        m_asEvents.clear();
        CRecSelectDir* pxDialog = Add<CRecSelectDir>(&m_asEvents);
        pxDialog->SetPos(0, 0);
        Mgr().Tick();
        return pxDialog;
    }
    void Click(const CWindow* p_pkWindow)
    {
        const YRct xRect = p_pkWindow->GetAbsRect();
        // The middle of the window: edges at 10 and 70 give 40. The mouse is moved there before
        // the button goes down and up.
        const int32_t iX = (xRect.left + xRect.right) / 2;
        const int32_t iY = (xRect.top + xRect.bottom) / 2;
        Feed({{kiInMove, iX, iY, 400}, {kiInLDown, iX, iY}, {kiInLUp, iX, iY}});
    }

    CScanDouble m_xScan;
    std::vector<std::string> m_asEvents;
};

}  // namespace

TEST_F(SelectDirDialog, ButtonsSitBottomRightAndOkWaitsForAFolder)
{
    {
        // Alone, before a parent of 240 pixels holds it to its height.
        const CSelectDirDialog xLone;
        EXPECT_EQ(xLone.GetWidth(), 300);
        EXPECT_EQ(xLone.GetHeight(), 300);
    }
    CRecSelectDir* pxDialog = Open();
    EXPECT_EQ(pxDialog->GetText(), "select directory");
    EXPECT_EQ(pxDialog->GetStyle(), CFrameWindow::WS_Caption | CFrameWindow::WS_CloseButton | CFrameWindow::WS_Border);
    EXPECT_TRUE(pxDialog->GetSizable());
    EXPECT_TRUE(pxDialog->GetTree()->GetShowOnlyDir());
    const CButton* pkOk = pxDialog->GetOkButton();
    const CButton* pkCancel = pxDialog->GetCancelButton();
    EXPECT_EQ(pkOk->GetCaption(), "OK");
    EXPECT_EQ(pkCancel->GetCaption(), "Cancel");
    const YRct xOk = pkOk->GetAbsRect();
    const YRct xCancel = pkCancel->GetAbsRect();
    const YRct xTree = pxDialog->GetTree()->GetAbsRect();
    // Less than left + 1 means at most left, so the two buttons may touch but not overlap. The
    // check against the tree below works the same way.
    EXPECT_LT(xCancel.right, xOk.left + 1) << "Cancel left of OK";
    EXPECT_EQ(xOk.top, xCancel.top);
    EXPECT_GT(xOk.top, xTree.bottom - 1) << "below the tree";
    EXPECT_GE(xOk.right, pxDialog->GetAbsRect().right - 12) << "at the right edge";
    EXPECT_LE(xOk.bottom - xOk.top, 25);
    EXPECT_LE(xOk.right - xOk.left, 60);
    EXPECT_FALSE(pkOk->IsEnabled());

    // Clicking the disabled OK does nothing.
    Click(pkOk);
    EXPECT_TRUE(m_asEvents.empty());

    CDirTree* pxTree = pxDialog->GetTree();
    // The second item at the top level, after the floppy drive.
    const int32_t iDriveC = pxTree->GetChildItem(0, 1);
    pxTree->Select(iDriveC);
    // The button is looked at after a tick, both here and after the selection is taken back.
    Mgr().Tick();
    EXPECT_TRUE(pkOk->IsEnabled());
    pxTree->UnSelect(iDriveC);
    Mgr().Tick();
    EXPECT_FALSE(pkOk->IsEnabled()) << "no folder selected again";
}

TEST_F(SelectDirDialog, OkDeliversThePathCancelAndTheCaptionCloseAsTheyShould)
{
    CRecSelectDir* pxDialog = Open();
    // The handle is kept because the dialog is destroyed later; looking it up tells so without
    // touching the old pointer.
    CWindowHandle iDialog = pxDialog->GetHandle();
    CDirTree* pxTree = pxDialog->GetTree();
    ASSERT_TRUE(pxTree->SetBasePath("C:\\Games"));
    // With the base path set, the first top-level item is the Games folder itself.
    pxTree->Select(pxTree->GetChildItem(0, 0));
    Mgr().Tick();
    ASSERT_TRUE(pxDialog->GetOkButton()->IsEnabled());
    Click(pxDialog->GetOkButton());
    // The path arrives with forward slashes and no slash at its end. The event is there right
    // after the click, while the dialog's end is checked after the tick.
    EXPECT_EQ(m_asEvents, std::vector<std::string>({"ok C:/Games"}));
    Mgr().Tick();
    EXPECT_EQ(Mgr().GetWindow(iDialog), nullptr) << "destroyed after OK";

    pxDialog = Open();
    iDialog = pxDialog->GetHandle();
    Click(pxDialog->GetCancelButton());
    EXPECT_EQ(m_asEvents, std::vector<std::string>({"cancel"}));
    Mgr().Tick();
    EXPECT_EQ(Mgr().GetWindow(iDialog), nullptr) << "destroyed after Cancel";

    pxDialog = Open();
    iDialog = pxDialog->GetHandle();
    pxDialog->SetStyle(CFrameWindow::WS_Caption | CFrameWindow::WS_CloseButton | CFrameWindow::WS_Border);
    const YRct xClose = pxDialog->GetCaptionButtonRect(CFrameWindow::CB_Close);
    const YPnt xAbs = pxDialog->GetAbsPos();
    // The button's rectangle is relative to the dialog, so the dialog's absolute position is added
    // to get screen coordinates.
    const int32_t iX = xAbs.x + (xClose.left + xClose.right) / 2;
    const int32_t iY = xAbs.y + (xClose.top + xClose.bottom) / 2;
    Feed({{kiInMove, iX, iY, 400}, {kiInLDown, iX, iY}, {kiInLUp, iX, iY}});
    Mgr().Tick();
    EXPECT_EQ(Mgr().GetWindow(iDialog), nullptr) << "closed by the caption";
    // Open emptied the list, so any entry here would come from this closing.
    EXPECT_TRUE(m_asEvents.empty()) << "firing neither event";
}
