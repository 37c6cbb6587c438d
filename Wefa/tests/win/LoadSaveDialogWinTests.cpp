// The file dialog over the real folders: a confirmed deletion removes a
// folder with its files and sub-folder, new folders are made once, and
// saving over a real file asks first.
#include "../ControlTestSupport.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaLoadSaveDialog.h"
#include "wefa/wefaMessageBox.h"
#include "yem/yFileScan.h"

#include <filesystem>
#include <memory>
#include <string>

using namespace Weve;
using namespace wefatest;

namespace {

class LoadSaveWin : public CControlTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first; after that only the folder operations and the listing are
        // switched to the real ones, while m_xPlatform stays the fixture's platform.
        CControlTest::SetUp();
        m_pxHost.reset(WefaMakeHostPlatform());
        m_xPlatform.m_pxFolders = m_pxHost.get();
        m_xPlatform.m_pxScan = &GetFileScanSystem();
    }
    void TearDown() override
    {
        // m_xPlatform still points to the host platform through m_pxFolders, so the base fixture
        // is taken down before the host is destroyed.
        CControlTest::TearDown();
        m_pxHost.reset();
    }
    CLoadSaveDialog* Open(const std::filesystem::path& p_krFolder)
    {
        auto* pxDialog = Add<CLoadSaveDialog>();
        pxDialog->SetSize(600, 400);
        pxDialog->SetPath(p_krFolder.string().c_str());
        Mgr().Tick();
        return pxDialog;
    }
    // Delivers a message as if p_iSender had sent it. The tick afterwards gives the manager a turn
    // before the test looks at the result.
    void Send(CWindow* p_pxTo, const CEvtClass& p_krId, CWindowHandle p_iSender)
    {
        Mgr().SendMessage(WefaMakeSenderMessage(p_krId, p_iSender, 0, 0), p_pxTo->GetHandle());
        Mgr().Tick();
    }
    // Returns the modal window if it is a message box, otherwise null. The dialog opens the box
    // itself rather than through Add, so its handle is entered in m_aiControls here.
    CMessageBox* TopBox()
    {
        Mgr().Tick();
        auto* pxBox = dynamic_cast<CMessageBox*>(Mgr().GetModalWindow());
        if (pxBox != nullptr) {
            m_aiControls.push_back(pxBox->GetHandle());
        }
        return pxBox;
    }

    std::unique_ptr<CUIPlatform> m_pxHost;
};

}  // namespace

TEST_F(LoadSaveWin, AConfirmedDeletionRemovesTheWholeFolder)
{
    const tltest::CTempDir xDir("lsdwin");
    ASSERT_TRUE(xDir.Write("victim/a.txt", "a"));
    ASSERT_TRUE(xDir.Write("victim/sub/b.txt", "b"));
    ASSERT_TRUE(xDir.Write("keep.sav", "k"));
    CLoadSaveDialog* pxDialog = Open(xDir.Path());
    CDirList* pxList = pxDialog->GetFolderList();
    const int32_t iRow = pxList->FindItem("victim");
    ASSERT_GE(iRow, 0);
    pxList->Select(iRow, true);
    // The selection is reported to the dialog by hand, with the list as sender, before the delete
    // button is pressed.
    Send(pxDialog, UIMsg::sListChn, pxList->GetHandle());
    Send(pxDialog, UIMsg::sBtnClik, pxDialog->GetToolBar()->GetButtonHandle(CFolderButtonBar::TB_Delete));
    CMessageBox* pxBox = TopBox();
    ASSERT_NE(pxBox, nullptr);
    EXPECT_TRUE(std::filesystem::exists(xDir.Path() / "victim")) << "kept until the answer";
    // Button 0 confirms: the folder is still there before this click and gone after it.
    Send(pxBox, UIMsg::sBtnClik, pxBox->GetButton(0)->GetHandle());
    EXPECT_FALSE(std::filesystem::exists(xDir.Path() / "victim"));
    EXPECT_TRUE(std::filesystem::exists(xDir.Path() / "keep.sav"));
    EXPECT_LT(pxList->FindItem("victim"), 0) << "the list was read again";
}

TEST_F(LoadSaveWin, NewFoldersAndOverwritesOnRealFolders)
{
    const tltest::CTempDir xDir("lsdwin2");
    ASSERT_TRUE(xDir.Write("keep.sav", "k"));
    CLoadSaveDialog* pxDialog = Open(xDir.Path());
    const YStr sStart = pxDialog->GetPath();
    EXPECT_TRUE(pxDialog->CreateNewDir("made"));
    EXPECT_TRUE(std::filesystem::is_directory(xDir.Path() / "made"));
    EXPECT_EQ(pxDialog->GetPath(), sStart + "made/");
    // CreateNewDir has moved the dialog into the new folder. Without going back, the second call
    // would ask for "made/made", which does not exist yet, and would not meet the existing folder.
    pxDialog->SetPath(sStart);
    EXPECT_FALSE(pxDialog->CreateNewDir("made"));
    CMessageBox* pxBox = TopBox();
    ASSERT_NE(pxBox, nullptr);
    EXPECT_EQ(pxBox->GetTextCtrl()->GetText(), "Folder already exists!");
    Send(pxBox, UIMsg::sBtnClik, pxBox->GetButton(0)->GetHandle());

    pxDialog->SetType(CLoadSaveDialog::DT_Save);
    pxDialog->SetFilter(pxDialog->AddFilter("Spielstand", "*.sav"));
    // The name is given without an extension, while the folder holds "keep.sav". The question
    // about overwriting therefore appears only if the "*.sav" filter completes the name before the
    // dialog looks for the file.
    pxDialog->SetFilename("keep");
    Send(pxDialog, UIMsg::sBtnClik, pxDialog->GetOkButton()->GetHandle());
    pxBox = TopBox();
    ASSERT_NE(pxBox, nullptr);
    EXPECT_EQ(pxBox->GetText(), "Confirm overwrite");
    Send(pxBox, UIMsg::sBtnClik, pxBox->GetButton(1)->GetHandle());
}
