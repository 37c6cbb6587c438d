// The file dialog over a folder listing double and a recording folder
// platform: the saved name and its extension, overwrite questions, open by
// double click, the base path, captions, filters, the folder list's
// selection, new folders, deletion, places and the remembered folder.
#include "ControlTestSupport.h"
#include "DirScanDouble.h"
#include "wefa/wefaLoadSaveDialog.h"
#include "wefa/wefaMessageBox.h"

#include <string>
#include <vector>

using namespace Weve;
using namespace wefatest;

namespace {

// Replaces the dialog's two completion hooks with recorders. Each pushes a verb and the path from
// GetSelectedFile() into a list held by the fixture, so a test can read it after the dialog has
// closed and gone. Both hooks return true, and in the tests below a dialog whose hook ran no
// longer exists afterwards.
class CRecLoadSave : public CLoadSaveDialog
{
public:
    explicit CRecLoadSave(std::vector<std::string>* p_pxFired) : m_pxFired(p_pxFired) {}
    bool OnOpen() override
    {
        // The path is copied into a std::string while the dialog still exists, so the entry does
        // not depend on the dialog's own text.
        m_pxFired->push_back("open " + std::string(GetSelectedFile().c_str()));
        return true;
    }
    bool OnSave() override
    {
        m_pxFired->push_back("save " + std::string(GetSelectedFile().c_str()));
        return true;
    }
    // Borrowed, not owned: the list has to outlive each dialog that writes to it, which the
    // fixture's member does.
    std::vector<std::string>* m_pxFired;
};

class LoadSave : public CControlTest
{
protected:
    // Builds a small disk. The listing's keys use backslashes and end in one, while the paths the
    // dialog hands back use forward slashes; entries ending in a slash are the folders, found
    // later as rows without it. Only the personal and desktop folders are registered, so the
    // network place stays unresolved, and the places test relies on that.
    void SetUp() override
    {
        CControlTest::SetUp();
        AddFloppyAndSystemDrives(m_xPlatform);
        m_xScan.m_xFolders["C:\\"] = {"Games/"};
        m_xScan.m_xFolders["C:\\Games\\"] = {"saves/", "a.sav", "b.txt"};
        m_xScan.m_xFolders["C:\\Games\\saves\\"] = {"one.sav"};
        m_xScan.m_xFolders["D:\\Desk\\"] = {"note.txt"};
        // Only the address is stored, so the platform reads the fixture's own listing. It has to
        // be set before Open(), because the dialog lists its start folder.
        m_xPlatform.m_pxScan = &m_xScan;
        m_xPlatform.m_xSpecial[CLoadSaveDialog::kiCsidlPersonal] = "C:\\Games";
        m_xPlatform.m_xSpecial[CLoadSaveDialog::kiCsidlDesktopDirectory] = "D:\\Desk";
    }
    // Makes a dialog just above its minimum size of 590 x 400, with the type set before the first
    // visual update. The pointer returned is good only until the dialog closes, so tests that
    // close it fetch the handle first.
    CRecLoadSave* Open(int32_t p_iType = CLoadSaveDialog::DT_Open)
    {
        auto* pxDialog = Add<CRecLoadSave>(&m_asFired);
        pxDialog->SetSize(600, 400);
        pxDialog->SetType(p_iType);
        pxDialog->UpdateVisualization();
        Mgr().Tick();
        return pxDialog;
    }
    // Looks the window up by handle, so it can be asked about a dialog that has already been
    // deleted, where using the old pointer would be undefined.
    bool Alive(CWindowHandle p_iHandle) { return Mgr().GetWindow(p_iHandle) != nullptr; }
    // Delivers a control's message straight to the receiving window and then ticks the manager.
    // The sender's handle is what tells two controls with the same message apart: sDLChn from the
    // type field filters the listing, while from the path list it changes the folder.
    void Send(CWindow* p_pxTo, const CEvtClass& p_krId, CWindowHandle p_iSender)
    {
        Mgr().SendMessage(WefaMakeSenderMessage(p_krId, p_iSender, 0, 0), p_pxTo->GetHandle());
        Mgr().Tick();
    }
    // Sends the button's click message to the dialog rather than feeding mouse input to the
    // button, so hit testing and the button's enabled state play no part here.
    void Click(CLoadSaveDialog* p_pxDialog, const CWindow* p_pkButton)
    {
        Send(p_pxDialog, UIMsg::sBtnClik, p_pkButton->GetHandle());
    }
    // Selects the folder list's row the way a click does.
    void SelectRow(CLoadSaveDialog* p_pxDialog, const char* p_pkText)
    {
        CDirList* pxList = p_pxDialog->GetFolderList();
        const int32_t iRow = pxList->FindItem(p_pkText);
        // A row that is not listed gives -1. The assertion leaves only this helper, not the
        // calling test, so the test goes on with the old selection and the failure is already
        // recorded.
        ASSERT_GE(iRow, 0) << p_pkText;
        pxList->Select(iRow, true);
        // The dialog fills the name field and switches the Delete button on this message, so it is
        // sent explicitly after the row is selected.
        Send(p_pxDialog, UIMsg::sListChn, pxList->GetHandle());
        // Checked after the message was handled: the dialog's reaction must not move the selection
        // to another row.
        ASSERT_EQ(pxList->GetSelectedItem(), iRow);
    }
    // The box on top of the modal stack, kept for the tear-down.
    CMessageBox* TopBox()
    {
        Mgr().Tick();
        // The cast gives null both when nothing is modal and when the top modal window is
        // something else, such as the file dialog itself. A null result therefore means that no
        // box is showing, not that nothing is modal.
        auto* pxBox = dynamic_cast<CMessageBox*>(Mgr().GetModalWindow());
        if (pxBox != nullptr) {
            m_aiControls.push_back(pxBox->GetHandle());
        }
        return pxBox;
    }
    // Presses a box's button by index. In the yes/no boxes 0 is Yes and 1 is No; the boxes that
    // only report something are closed with 0.
    void Answer(CMessageBox* p_pxBox, int32_t p_iButton)
    {
        Send(p_pxBox, UIMsg::sBtnClik, p_pxBox->GetButton(p_iButton)->GetHandle());
    }
    // The sentence inside the box comes from its text control; GetText() on the box itself gives
    // the caption, and the tests check the two separately.
    static std::string BoxText(const CMessageBox* p_pkBox) { return p_pkBox->GetTextCtrl()->GetText().c_str(); }

    CScanDouble m_xScan;
    // Shared by all dialogs of one test, so a test that opens several has to clear it or account
    // for earlier entries.
    std::vector<std::string> m_asFired;
};

}  // namespace

// GetSelectedFile() is put together from the current folder, the typed name and the extension of
// the chosen type. The test changes type and name on one dialog and reads the result without
// pressing a button.
TEST_F(LoadSave, SavingAddsTheChosenTypesExtensionToANameWithoutOne)
{
    CRecLoadSave* pxDialog = Open(CLoadSaveDialog::DT_Save);
    EXPECT_EQ(pxDialog->GetPath(), "C:/Games/") << "starts in the my files folder";
    EXPECT_EQ(pxDialog->AddFilter("Spielstand", "*.SAV"), 1);
    // Types are matched without regard to case: the second call finds the entry made from "*.SAV"
    // and returns its index 1 instead of adding another. Index 0 is already taken by an entry that
    // adds no extension.
    EXPECT_EQ(pxDialog->AddFilter("Spielstand", "*.sav"), 1) << "the same entry again";
    EXPECT_EQ(pxDialog->GetTypeField()->GetItem(1), "Spielstand (*.sav)");
    struct SCase
    {
        int32_t m_iFilter;
        const char* m_pkName;
        const char* m_pkFile;
    };
    // With type 1, "a" becomes a.sav, but "a.b" already has an extension and stays as typed. Type
    // 0 leaves "a" bare. Without a name the result is no path at all, rather than the folder
    // alone.
    const SCase axCases[] = {
        {1, "a", "C:/Games/a.sav"},
        {1, "a.b", "C:/Games/a.b"},
        {0, "a", "C:/Games/a"},
        {1, "", ""},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        pxDialog->SetFilter(krCase.m_iFilter);
        pxDialog->SetFilename(krCase.m_pkName);
        EXPECT_EQ(pxDialog->GetSelectedFile(), krCase.m_pkFile);
    }
    pxDialog->ClearFilters();
    // Clearing removes the entry at index 0 as well, not just the added ones.
    EXPECT_EQ(pxDialog->GetTypeField()->NumItems(), 0);
}

TEST_F(LoadSave, SavingOverAnExistingFileAsksOnlyWhenChecking)
{
    // The key is written with forward slashes because that is the form in which the dialog builds
    // the path it asks about.
    m_xPlatform.m_xPathKinds["C:/Games/a.sav"] = CUIPlatform::PK_File;
    // Not checking: saved and closed at once.
    CRecLoadSave* pxDialog = Open(CLoadSaveDialog::DT_Save);
    pxDialog->SetCheckFileExest(false);
    pxDialog->SetFilename("a.sav");
    // Taken before the click, since saving destroys the dialog and its pointer must not be used
    // after that.
    const CWindowHandle iFirst = pxDialog->GetHandle();
    Click(pxDialog, pxDialog->GetOkButton());
    EXPECT_EQ(m_asFired, std::vector<std::string>({"save C:/Games/a.sav"}));
    EXPECT_FALSE(Alive(iFirst));
    EXPECT_EQ(TopBox(), nullptr);

    // Checking: "No" keeps the dialog, then "Yes" saves and closes.
    m_asFired.clear();
    pxDialog = Open(CLoadSaveDialog::DT_Save);
    pxDialog->SetFilename("a.sav");
    // A new dialog checks by default; the first half of the test had to switch it off.
    EXPECT_TRUE(pxDialog->GetCheckFileExest());
    const CWindowHandle iDialog = pxDialog->GetHandle();
    // No comes first because it leaves the dialog open for the second round. After Yes there is no
    // dialog left to click.
    for (int32_t iButton : {1, 0}) {
        SCOPED_TRACE(iButton);
        Click(pxDialog, pxDialog->GetOkButton());
        CMessageBox* pxBox = TopBox();
        ASSERT_NE(pxBox, nullptr);
        EXPECT_EQ(pxBox->GetText(), "Confirm overwrite");
        EXPECT_EQ(BoxText(pxBox), "The file C:/Games/a.sav already exists. Overwrite?");
        EXPECT_EQ(pxBox->GetBoxStyle(), CMessageBox::SMB_YESNO | CMessageBox::SMB_ICONWARNING);
        // The save hook must wait for the answer; in the second round this also shows that the
        // earlier No saved nothing.
        EXPECT_TRUE(m_asFired.empty());
        Answer(pxBox, iButton);
        EXPECT_EQ(Alive(iDialog), iButton == 1);
    }
    EXPECT_EQ(m_asFired, std::vector<std::string>({"save C:/Games/a.sav"}));
}

TEST_F(LoadSave, ADoubleClickedFileOpensOnlyInOpenMode)
{
    // Save mode has to run first. The record is not cleared between rounds, so an entry from the
    // open round would spoil the comparison with an empty list in the save round.
    for (int32_t iType : {CLoadSaveDialog::DT_Save, CLoadSaveDialog::DT_Open}) {
        SCOPED_TRACE(iType);
        m_axLog.clear();
        CRecLoadSave* pxDialog = Open(iType);
        SelectRow(pxDialog, "a.sav");
        const CWindowHandle iDialog = pxDialog->GetHandle();
        // Sends the folder list's double-click message with the list as sender, after the row was
        // selected; the file that opens is the selected one.
        Send(pxDialog, UIMsg::sFDC, pxDialog->GetFolderList()->GetHandle());
        const bool bOpen = iType == CLoadSaveDialog::DT_Open;
        EXPECT_EQ(Alive(iDialog), !bOpen);
        EXPECT_EQ(m_asFired, bOpen ? std::vector<std::string>({"open C:/Games/a.sav"}) : std::vector<std::string>());
        bool bPosted = false;
        // Looks for the event among everything the recording windows received, and counts it only
        // if the window named "parent" got it.
        for (const SReceived& krEntry : m_axLog) {
            bPosted = bPosted || (krEntry.m_sWindow == "parent" && krEntry.m_sId == "sLSDOpSa");
        }
        EXPECT_EQ(bPosted, bOpen) << "the event goes to the parent";
        // In save mode the dialog survives the double click, so it is removed by hand before the
        // next round opens its own modal dialog.
        if (!bOpen) {
            pxDialog->Destroy();
            Mgr().Tick();
        }
    }
}

TEST_F(LoadSave, OkWithoutAFileSaysSo)
{
    struct SCase
    {
        int32_t m_iType;
        const char* m_pkCaption;
    };
    // The box's caption follows the mode but is not always the dialog's own: in open mode the box
    // says "Datei Laden", while the dialog is titled with another word.
    for (const SCase& krCase :
         {SCase{CLoadSaveDialog::DT_Open, "Datei Laden"}, SCase{CLoadSaveDialog::DT_Save, "Datei Speichern"}}) {
        CRecLoadSave* pxDialog = Open(krCase.m_iType);
        // A selected folder does not count as a file name, so OK ends in the message instead of
        // calling a hook.
        SelectRow(pxDialog, "saves");
        Click(pxDialog, pxDialog->GetOkButton());
        CMessageBox* pxBox = TopBox();
        ASSERT_NE(pxBox, nullptr);
        EXPECT_EQ(pxBox->GetText(), krCase.m_pkCaption);
        EXPECT_EQ(BoxText(pxBox), "Kein Dateiname angegeben!");
        Answer(pxBox, 0);
        EXPECT_TRUE(Alive(pxDialog->GetHandle()));
        pxDialog->Destroy();
        Mgr().Tick();
    }
    EXPECT_TRUE(m_asFired.empty());
}

// A base path pins the dialog to one folder. The controls that lead elsewhere are disabled, and a
// typed name is accepted only if it is a plain name in that folder.
TEST_F(LoadSave, ABasePathDisablesTheWaysOutAndKeepsTypedNamesInside)
{
    CRecLoadSave* pxDialog = Open(CLoadSaveDialog::DT_Save);
    pxDialog->AddFilter("Spielstand", "*.sav");
    pxDialog->SetFilter(1);
    EXPECT_TRUE(pxDialog->SetBasePath("C:/Games/saves"));
    EXPECT_EQ(pxDialog->GetPath(), "C:/Games/saves/");
    // The casts give the list one common element type, which the braced list needs before the loop
    // can deduce it.
    for (const CWindow* pkPart :
         {static_cast<CWindow*>(pxDialog->GetPlacesBar()), static_cast<CWindow*>(pxDialog->GetPathList()),
          static_cast<CWindow*>(pxDialog->GetToolBar())}) {
        EXPECT_FALSE(pkPart->IsEnabled()) << pkPart->GetClassDescription().c_str();
    }
    EXPECT_TRUE(pxDialog->GetFolderList()->IsEnabled());
    // Any separator, drive colon or parent step voids the name, even in "a/b.sav", which would
    // stay below the base path. The result is no path, not a shortened name.
    for (const char* pkName : {"..\\..\\x.sav", "../x", "a/b.sav", "C:x.sav", "..", "\\x"}) {
        SCOPED_TRACE(pkName);
        pxDialog->SetFilename(pkName);
        EXPECT_EQ(pxDialog->GetSelectedFile(), "");
    }
    pxDialog->SetFilename("..\\..\\x.sav");
    // A refused name is treated on OK just like a missing one: the same box appears and no save
    // hook runs.
    Click(pxDialog, pxDialog->GetOkButton());
    CMessageBox* pxBox = TopBox();
    ASSERT_NE(pxBox, nullptr);
    EXPECT_EQ(BoxText(pxBox), "Kein Dateiname angegeben!");
    Answer(pxBox, 0);
    pxDialog->SetFilename("x");
    // A plain name still goes through the usual steps: the base folder in front and the chosen
    // type's extension behind.
    EXPECT_EQ(pxDialog->GetSelectedFile(), "C:/Games/saves/x.sav");
    EXPECT_TRUE(m_asFired.empty());

    pxDialog->SetBasePath("");
    EXPECT_TRUE(pxDialog->GetPlacesBar()->IsEnabled());
    EXPECT_TRUE(pxDialog->GetPathList()->IsEnabled());
    EXPECT_TRUE(pxDialog->GetToolBar()->IsEnabled());
}

TEST_F(LoadSave, TheTypeSetsTheCaptions)
{
    CRecLoadSave* pxDialog = Open();
    EXPECT_EQ(pxDialog->GetStyle(), 71);
    // The same name is the key under which the window settings hold the last folder, as the test
    // of the remembered folder shows.
    EXPECT_EQ(pxDialog->GetUniqueSettingName(), "LoadSaveDlg");
    EXPECT_EQ(Mgr().GetModalWindow(), pxDialog);
    EXPECT_EQ(pxDialog->GetMinSize().x, 590);
    EXPECT_EQ(pxDialog->GetMinSize().y, 400);
    EXPECT_EQ(pxDialog->GetClassDescription(), "CLoadSaveDialog");
    struct SCase
    {
        int32_t m_iType;
        const char* m_pkLocation;
        const char* m_pkOk;
        const char* m_pkCaption;
    };
    // The umlaut is written as octal escapes because these end after three digits; a hexadecimal
    // escape would take the f's that follow as further digits.
    const SCase axCases[] = {
        {CLoadSaveDialog::DT_Save, "Speichern in:", "Speichern", "Datei Speichern"},
        {CLoadSaveDialog::DT_Open, "Suchen in:", "\303\226ffnen", "Datei \303\226ffnen"},
    };
    // One dialog is switched twice. It was opened in open mode, so starting with save makes each
    // round a real change of the captions.
    for (const SCase& krCase : axCases) {
        pxDialog->SetType(krCase.m_iType);
        EXPECT_EQ(pxDialog->GetLocationLabel()->GetText(), krCase.m_pkLocation);
        EXPECT_EQ(pxDialog->GetOkButton()->GetCaption(), krCase.m_pkOk);
        EXPECT_EQ(pxDialog->GetCaption(), krCase.m_pkCaption);
    }
}

// Selecting a row drives three things at once: the name field, the path shown and whether Delete
// is allowed. Files and real folders can be deleted; the parent row ".." and drive rows cannot.
TEST_F(LoadSave, TheFolderListsSelectionFillsTheNameAndGuardsDelete)
{
    CRecLoadSave* pxDialog = Open();
    const CButton* pkDelete = pxDialog->GetToolBar()->GetButton(CFolderButtonBar::TB_Delete);
    SelectRow(pxDialog, "a.sav");
    EXPECT_EQ(pxDialog->GetNameField()->GetEdit().GetText(), "a.sav");
    EXPECT_TRUE(pkDelete->IsEnabled());
    EXPECT_EQ(pxDialog->GetPathLabel()->GetText(), "C:/Games/");
    SelectRow(pxDialog, "..");
    EXPECT_FALSE(pkDelete->IsEnabled());
    SelectRow(pxDialog, "saves");
    EXPECT_TRUE(pkDelete->IsEnabled());
    // At a drive root the drives are rows too.
    pxDialog->SetPath("C:/");
    SelectRow(pxDialog, "C: System");
    EXPECT_FALSE(pkDelete->IsEnabled());
    // Selecting a drive row also carries the drive's text over to the path list.
    EXPECT_EQ(pxDialog->GetPathList()->GetEdit().GetText(), "C: System");
    // The type list's choice filters the listing.
    pxDialog->SetPath("C:/Games");
    pxDialog->SetFilter(pxDialog->AddFilter("Spielstand", "*.sav"));
    // Sends what a choice in the type field would send. The listing is rebuilt with the type's
    // pattern, so b.txt drops out and a.sav stays.
    Send(pxDialog, UIMsg::sDLChn, pxDialog->GetTypeField()->GetHandle());
    EXPECT_EQ(pxDialog->GetFolderList()->FindItem("b.txt"), -1);
    EXPECT_GE(pxDialog->GetFolderList()->FindItem("a.sav"), 0);
    // Index 0 does not restrict the listing, so b.txt comes back.
    pxDialog->SetFilter(0);
    Send(pxDialog, UIMsg::sDLChn, pxDialog->GetTypeField()->GetHandle());
    EXPECT_GE(pxDialog->GetFolderList()->FindItem("b.txt"), 0);
}

TEST_F(LoadSave, NewFoldersAreMadeOnlyInsideTheCurrentFolder)
{
    CRecLoadSave* pxDialog = Open();
    struct SCase
    {
        const char* m_pkName;
        int32_t m_iMade;
        bool m_bResult;
        const char* m_pkBox;  // "" for none
        bool m_bAsked;
    };
    // The first six names are refused before the platform is asked, although it is set to succeed,
    // so a name that slipped through would show up as a made folder. NUL, a reserved device name
    // on Windows, is only logged. The four "new" rows then walk through the platform's possible
    // answers.
    const SCase axCases[] = {
        {"", CUIPlatform::MF_Made, false, "No folder name specified!", false},
        {"..\\x", CUIPlatform::MF_Made, false, "Path not found!", false},
        {"a/b", CUIPlatform::MF_Made, false, "Path not found!", false},
        {"C:x", CUIPlatform::MF_Made, false, "Path not found!", false},
        {"..", CUIPlatform::MF_Made, false, "Path not found!", false},
        {"NUL", CUIPlatform::MF_Made, false, "", false},
        {"new", CUIPlatform::MF_NoPath, false, "Path not found!", true},
        {"new", CUIPlatform::MF_Exists, false, "Folder already exists!", true},
        {"new", CUIPlatform::MF_Failed, false, "", true},
        {"new", CUIPlatform::MF_Made, true, "", true},
    };
    // All rows share one dialog and expect "make C:/Games/new", so the row that succeeds has to be
    // last: it moves the dialog into the new folder, and later calls would get a different path.
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(std::string(krCase.m_pkName) + " " + std::to_string(krCase.m_iMade));
        // A capture per row keeps an earlier row's log line from satisfying a later check.
        tltest::CLogCapture xLog;
        m_xPlatform.m_asFolderCalls.clear();
        m_xPlatform.m_iMakeResult = krCase.m_iMade;
        EXPECT_EQ(pxDialog->CreateNewDir(krCase.m_pkName), krCase.m_bResult);
        EXPECT_EQ(m_xPlatform.m_asFolderCalls,
                  krCase.m_bAsked ? std::vector<std::string>({"make C:/Games/new"}) : std::vector<std::string>());
        CMessageBox* pxBox = TopBox();
        if (*krCase.m_pkBox == 0) {
            EXPECT_EQ(pxBox, nullptr);
            // Among the rows without a box, NUL and MF_Failed must leave a log line, while the
            // successful one must leave none.
            EXPECT_EQ(xLog.Has("CLoadSaveDialog: folder"), !krCase.m_bResult) << "a failure without a box is logged";
            continue;
        }
        ASSERT_NE(pxBox, nullptr);
        EXPECT_EQ(pxBox->GetText(), "CreateNewDir()");
        EXPECT_EQ(BoxText(pxBox), krCase.m_pkBox);
        Answer(pxBox, 0);
    }
    EXPECT_EQ(pxDialog->GetPath(), "C:/Games/new/") << "moved into the new folder";
}

TEST_F(LoadSave, TheToolBarsNewFolderButtonOpensTheDialogThatMakesIt)
{
    CRecLoadSave* pxDialog = Open();
    Click(pxDialog, pxDialog->GetToolBar()->GetButton(CFolderButtonBar::TB_NewFolder));
    CNewFolderDialog* pxNew = pxDialog->GetNewFolderDialog();
    ASSERT_NE(pxNew, nullptr);
    // Registered for the tear-down in the same way as the boxes in TopBox().
    m_aiControls.push_back(pxNew->GetHandle());
    EXPECT_EQ(Mgr().GetModalWindow(), pxNew);
    EXPECT_EQ(Mgr().GetFocusWindow(), pxNew->GetNameEdit());
    pxNew->GetNameEdit()->SetText("fresh");
    // Sent to the new folder dialog itself, which handles its own OK button and has the file
    // dialog make the folder.
    Send(pxNew, UIMsg::sBtnClik, pxNew->GetOkButton()->GetHandle());
    EXPECT_EQ(m_xPlatform.m_asFolderCalls, std::vector<std::string>({"make C:/Games/fresh"}));
    // Asked through the file dialog, because the pointer pxNew must not be used once that window
    // has closed.
    EXPECT_EQ(pxDialog->GetNewFolderDialog(), nullptr) << "closed once made";
    EXPECT_EQ(pxDialog->GetPath(), "C:/Games/fresh/");
    // The up button goes back.
    Click(pxDialog, pxDialog->GetToolBar()->GetButton(CFolderButtonBar::TB_Up));
    EXPECT_EQ(pxDialog->GetPath(), "C:/Games/");
}

TEST_F(LoadSave, DeletingAsksFirstThenRemovesTheFolderTree)
{
    // The path's kind decides how it is removed: a folder with the call for a whole tree, a file
    // with the call for a single file.
    m_xPlatform.m_xPathKinds["C:/Games/saves"] = CUIPlatform::PK_Folder;
    m_xPlatform.m_xPathKinds["C:/Games/a.sav"] = CUIPlatform::PK_File;
    CRecLoadSave* pxDialog = Open();
    const CButton* pkDelete = pxDialog->GetToolBar()->GetButton(CFolderButtonBar::TB_Delete);
    struct SCase
    {
        const char* m_pkRow;
        int32_t m_iAnswer;  // 0 Yes, 1 No
        bool m_bRemoveOk;
        const char* m_pkCall;  // "" for none
    };
    // The platform double only records the removals and the listing stays as it is, so the same
    // row can be selected again in a later case.
    const SCase axCases[] = {
        {"saves", 1, true, ""},
        {"saves", 0, true, "remove tree C:/Games/saves"},
        {"a.sav", 0, true, "remove file C:/Games/a.sav"},
        {"a.sav", 0, false, "remove file C:/Games/a.sav"},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(std::string(krCase.m_pkRow) + " " + std::to_string(krCase.m_iAnswer));
        m_xPlatform.m_asFolderCalls.clear();
        m_xPlatform.m_bRemoveOk = krCase.m_bRemoveOk;
        SelectRow(pxDialog, krCase.m_pkRow);
        // Typed after the selection, so that the two differ: the question and the removal must go
        // by the selected row. The text also shows later whether the name field was cleared.
        pxDialog->SetFilename("typed");
        Click(pxDialog, pkDelete);
        CMessageBox* pxBox = TopBox();
        ASSERT_NE(pxBox, nullptr);
        EXPECT_EQ(pxBox->GetText(), "Confirm delete");
        EXPECT_EQ(BoxText(pxBox),
                  "Are you sure you want to delete the selected item '" + std::string(krCase.m_pkRow) + "'");
        EXPECT_EQ(pxBox->GetBoxStyle(), CMessageBox::SMB_YESNO | CMessageBox::SMB_ICONWARNING);
        EXPECT_TRUE(m_xPlatform.m_asFolderCalls.empty()) << "nothing removed before the answer";
        // Set up just before the answer, since a failed removal is logged while the answer is
        // handled.
        tltest::CLogCapture xLog;
        Answer(pxBox, krCase.m_iAnswer);
        EXPECT_EQ(m_xPlatform.m_asFolderCalls,
                  *krCase.m_pkCall == 0 ? std::vector<std::string>() : std::vector<std::string>({krCase.m_pkCall}));
        EXPECT_EQ(xLog.Has("could not be removed"), !krCase.m_bRemoveOk);
        // Yes clears the name field even when the removal fails, as in the last case; No leaves
        // the typed text alone.
        EXPECT_EQ(pxDialog->GetNameField()->GetEdit().GetText(), krCase.m_iAnswer == 0 ? "" : "typed");
    }
}

TEST_F(LoadSave, ConfirmationTextsTakeTheItemAsCutText)
{
    CRecLoadSave* pxDialog = Open();
    const std::string sLong(2000, 'n');
    // The first name is far longer than the box takes. The second is made of printf conversions,
    // which would read arguments that do not exist if the name were ever used as the format
    // itself.
    for (const std::string& krName : {sLong, std::string("%s%n%d")}) {
        pxDialog->DeleteItem(YStr(("C:/Games/" + krName).c_str()), false);
        CMessageBox* pxBox = TopBox();
        ASSERT_NE(pxBox, nullptr);
        const std::string sText = BoxText(pxBox);
        EXPECT_LE(sText.size(), 1040u);
        // rfind with position 0 can match only at the start, so this is a prefix test. substr
        // stops at the end of the shorter name by itself.
        EXPECT_EQ(sText.rfind("Are you sure you want to delete the selected item '" + krName.substr(0, 20), 0), 0u);
        // Only the displayed text is cut; the path kept for the deletion is complete, or Yes would
        // act on a different name.
        EXPECT_EQ(pxDialog->GetPendingDelete(), YStr(("C:/Games/" + krName).c_str()));
        Answer(pxBox, 1);
    }
    EXPECT_TRUE(m_xPlatform.m_asFolderCalls.empty());
}

TEST_F(LoadSave, PlacesMoveToTheSpecialFoldersThatExist)
{
    CRecLoadSave* pxDialog = Open();
    EXPECT_EQ(pxDialog->GetPlace(CFolderButtonBar::PB_Desktop), "D:/Desk/");
    EXPECT_EQ(pxDialog->GetPlace(CFolderButtonBar::PB_Network), "") << "not found: the default stays";
    const CFolderButtonBar* pkPlaces = pxDialog->GetPlacesBar();
    Click(pxDialog, pkPlaces->GetButton(CFolderButtonBar::PB_Desktop));
    EXPECT_EQ(pxDialog->GetPath(), "D:/Desk/");
    // A place that was not found has no folder to go to, so the click leaves the dialog where the
    // desktop button had put it.
    Click(pxDialog, pkPlaces->GetButton(CFolderButtonBar::PB_Network));
    EXPECT_EQ(pxDialog->GetPath(), "D:/Desk/");
    Click(pxDialog, pkPlaces->GetButton(CFolderButtonBar::PB_MyFiles));
    EXPECT_EQ(pxDialog->GetPath(), "C:/Games/");
    // The path list's drive choice moves the folder list to its root.
    CDropDirList* pxPaths = pxDialog->GetPathList();
    pxPaths->SetPath("A:/");
    Send(pxDialog, UIMsg::sDLChn, pxPaths->GetHandle());
    EXPECT_EQ(pxDialog->GetPath(), "A:/");
}

TEST_F(LoadSave, TheFrameNameRestoresTheLastFolder)
{
    // Written before the dialog opens, because the stored folder is read on opening. It takes
    // precedence over the my files folder in which the dialog would otherwise start.
    Mgr().GetWindowSettings("LoadSaveDlg", true)->SetValueS("path", "C:/Games/saves/");
    CRecLoadSave* pxDialog = Open();
    EXPECT_EQ(pxDialog->GetPath(), "C:/Games/saves/");
    pxDialog->SetPath("C:/Games");
    // Stores the folder current at this moment, with the closing slash that SetPath() added.
    pxDialog->SaveSettings();
    YStr sPath;
    ASSERT_TRUE(Mgr().GetWindowSettings("LoadSaveDlg", false)->GetValue("path", sPath));
    EXPECT_EQ(sPath, "C:/Games/");
}

TEST_F(LoadSave, CancelFiresTheFrameWindowsClose)
{
    CRecLoadSave* pxDialog = Open();
    const CWindowHandle iDialog = pxDialog->GetHandle();
    // Cancel closes the dialog without passing through either hook, so nothing is recorded and no
    // modal window remains.
    Click(pxDialog, pxDialog->GetCancelButton());
    EXPECT_FALSE(Alive(iDialog));
    EXPECT_EQ(Mgr().GetModalWindow(), nullptr);
    EXPECT_TRUE(m_asFired.empty());
}
