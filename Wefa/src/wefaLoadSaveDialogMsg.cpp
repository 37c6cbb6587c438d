// The file dialog's messages: path and type changes, the folder list's
// selection and double click, the buttons, new folders, deletion and the
// open and save events.
#include "wefa/wefaLoadSaveDialog.h"
#include "wefa/wefaMessageBox.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <cstring>

namespace Weve {

namespace {
constexpr const char* kpkLsdNewDirCaption = "CreateNewDir()";

// Trailing slashes go first so that a folder path still yields a name: "maps/old/" becomes
// "maps/old" and then "old". A path of slashes alone ends up empty.
YStr LsdAfterLastSlash(const YStr& p_krPath)
{
    YStr sPath = p_krPath;
    while (!sPath.IsEmpty() && sPath.GetAt(sPath.GetLength() - 1) == '/') {
        sPath = sPath.Left(sPath.GetLength() - 1);
    }
    return sPath.Mid(sPath.FindRev('/') + 1);
}

// The item goes in as text, cut so that the whole stays within the limit.
YStr LsdConfirmText(const char* p_pkBefore, const YStr& p_krItem, const char* p_pkAfter)
{
    YStr sText = p_pkBefore;
    // The item gets what the limit leaves after both fixed texts. If the limit were 100, with 51
    // characters before and 1 after, the item would be cut to its first 48.
    const int32_t iRoom =
        CLoadSaveDialog::kiMaxConfirmText - sText.GetLength() - static_cast<int32_t>(std::strlen(p_pkAfter));
    sText += p_krItem.GetLength() > iRoom ? p_krItem.Left(iRoom) : p_krItem;
    sText += p_pkAfter;
    return sText;
}

void LsdDeleteConfirmed(CLoadSaveDialog& p_rxDialog)
{
    p_rxDialog.DeleteItem(p_rxDialog.GetPendingDelete(), true);
}

// The Yes handler for the overwrite question in OnOk. It finishes what OnOk left undone: the save
// event first, then the end of the dialog.
void LsdSaveConfirmed(CLoadSaveDialog& p_rxDialog)
{
    p_rxDialog.FireOnSave();
    p_rxDialog.Destroy();
}
}  // namespace

// The event is posted in either case. The C++ OnOpen runs only when the script has no such method,
// so a script handler replaces it; FireOnSave works the same way and posts the same event.
void CLoadSaveDialog::FireOnOpen()
{
    PostControlEvent(*this, UIMsg::sLSDOpSa);
    if (CallControlCallback(m_xOnOpen) == kiScriptNoMethod) {
        OnOpen();
    }
}

void CLoadSaveDialog::FireOnSave()
{
    PostControlEvent(*this, UIMsg::sLSDOpSa);
    if (CallControlCallback(m_xOnSave) == kiScriptNoMethod) {
        OnSave();
    }
}

// Returns without waiting for the answer; p_pfOnYes runs later, from the box's callback, and only
// for Yes. Callers must leave whatever the handler needs in the dialog and then return.
void CLoadSaveDialog::AskYesNo(const YStr& p_krCaption, const YStr& p_krText, void (*p_pfOnYes)(CLoadSaveDialog&))
{
    auto* pxBox = new CMessageBox(static_cast<void*>(this), p_krCaption, p_krText,
                                  CMessageBox::SMB_YESNO | CMessageBox::SMB_ICONWARNING);
    // The lambda keeps the handle, not the pointer, because the dialog may be gone by the time the
    // box is answered. The lookup then gives no CLoadSaveDialog and the answer is dropped.
    const CWindowHandle iSelf = GetHandle();
    pxBox->SetNativeCallback([iSelf, p_pfOnYes](void*, int32_t p_iResult) {
        auto* pxDialog = dynamic_cast<CLoadSaveDialog*>(CWindowMgr::Get().GetWindow(iSelf));
        if (p_iResult == CMessageBox::SID_YES && pxDialog != nullptr) {
            p_pfOnYes(*pxDialog);
        }
    });
}

// Returns true only when the folder was made, and the dialog has then already been moved into it.
bool CLoadSaveDialog::CreateNewDir(const YStr& p_krName)
{
    if (p_krName.IsEmpty()) {
        new CMessageBox(kpkLsdNewDirCaption, "No folder name specified!", CMessageBox::SMB_OK);
        return false;
    }
    // A separator, a drive or a way up names no folder inside the current path.
    if (!LsdIsPlainName(p_krName)) {
        new CMessageBox(kpkLsdNewDirCaption, "Path not found!", CMessageBox::SMB_OK);
        return false;
    }
    YStr sFolder;
    if (!YConfinePath(GetPath().c_str(), p_krName.c_str(), sFolder)) {
        YLogHook::Log(kpkControlsLogChannel, kiLogWarn, "CLoadSaveDialog: folder name '%s' refused", p_krName.c_str());
        return false;
    }
    switch (CWindowMgr::Get().GetPlatform().MakeFolder(sFolder)) {
    case CUIPlatform::MF_Made:
        SetPath(sFolder);
        return true;
    case CUIPlatform::MF_NoPath:
        new CMessageBox(kpkLsdNewDirCaption, "Path not found!", CMessageBox::SMB_OK);
        return false;
    case CUIPlatform::MF_Exists:
        new CMessageBox(kpkLsdNewDirCaption, "Folder already exists!", CMessageBox::SMB_OK);
        return false;
    default:
        YLogHook::Log(kpkControlsLogChannel, kiLogWarn, "CLoadSaveDialog: folder '%s' could not be made",
                      sFolder.c_str());
        return false;
    }
}

// Runs twice for one deletion. The unconfirmed call stores the path and asks; on Yes,
// LsdDeleteConfirmed calls again with the stored path and true. Passing true directly deletes
// without a question.
void CLoadSaveDialog::DeleteItem(const YStr& p_krPath, bool p_bConfirmed)
{
    if (!p_bConfirmed) {
        m_sPendingDelete = p_krPath;
        AskYesNo(
            "Confirm delete",
            LsdConfirmText("Are you sure you want to delete the selected item '", LsdAfterLastSlash(p_krPath), "'"),
            LsdDeleteConfirmed);
        return;
    }
    // The copy must come before the clearing: p_krPath may refer to m_sPendingDelete itself, and
    // the path to delete would then be emptied.
    const YStr sPath = p_krPath;
    m_sPendingDelete = YStr();
    CUIPlatform& rxPlatform = CWindowMgr::Get().GetPlatform();
    YStr sTarget = sPath;
    // The length check keeps the last character, so "/" does not shrink to an empty string.
    while (sTarget.GetLength() > 1 && sTarget.GetAt(sTarget.GetLength() - 1) == '/') {
        sTarget = sTarget.Left(sTarget.GetLength() - 1);
    }
    // Whatever is not a folder goes to RemoveFile, even a path that no longer exists. A failure is
    // only logged; the list is refreshed and the file name cleared either way.
    const int32_t iKind = rxPlatform.GetPathKind(sTarget);
    const bool bRemoved =
        iKind == CUIPlatform::PK_Folder ? rxPlatform.RemoveFolderTree(sTarget) : rxPlatform.RemoveFile(sTarget);
    if (!bRemoved) {
        YLogHook::Log(kpkControlsLogChannel, kiLogWarn, "CLoadSaveDialog: '%s' could not be removed", sTarget.c_str());
    }
    if (CDirList* pxFolders = GetFolderList(); pxFolders != nullptr) {
        pxFolders->Update();
    }
    SetFilename(YStr());
}

void CLoadSaveDialog::OnPathListChange()
{
    const CDropDirList* pkPaths = GetPathList();
    if (pkPaths != nullptr && pkPaths->GetPath() != GetPath()) {
        SetPath(pkPaths->GetPath());
    }
}

void CLoadSaveDialog::OnTypeListChange()
{
    const CDropList* pkType = GetTypeField();
    CDirList* pxFolders = GetFolderList();
    if (pkType == nullptr || pxFolders == nullptr) {
        return;
    }
    // The same entry again keeps the listing and its selection.
    const YStr sEntry = pkType->GetEdit().GetText();
    if (sEntry == m_sFilterEntry) {
        return;
    }
    m_sFilterEntry = sEntry;
    // In "Text files (*.txt)" the brackets stand at 11 and 17, so Mid(12, 5) gives "*.txt", and
    // the description is trimmed to "Text files". Without a closed pair of brackets the pattern is
    // empty, which is also what "*.*" is turned into.
    const int32_t iOpen = sEntry.Find('(');
    const int32_t iClose = iOpen >= 0 ? sEntry.Find(')', iOpen) : -1;
    const YStr sPattern = iClose > iOpen ? sEntry.Mid(iOpen + 1, iClose - iOpen - 1) : YStr();
    YStr sDescription = iOpen >= 0 ? sEntry.Left(iOpen) : sEntry;
    while (!sDescription.IsEmpty() && sDescription.GetAt(sDescription.GetLength() - 1) == ' ') {
        sDescription = sDescription.Left(sDescription.GetLength() - 1);
    }
    pxFolders->SetFilterRule(sDescription, sPattern == "*.*" ? YStr() : sPattern);
}

void CLoadSaveDialog::OnFolderSelect()
{
    CDirList* pxFolders = GetFolderList();
    if (pxFolders == nullptr) {
        return;
    }
    const YStr sPath = pxFolders->GetPath();
    if (CDropDirList* pxPaths = GetPathList(); pxPaths != nullptr) {
        pxPaths->SetPath(sPath);
    }
    if (CStaticCtrl* pxLabel = GetPathLabel(); pxLabel != nullptr) {
        pxLabel->SetText(sPath);
    }
    m_sSelectedFile = GetSelectedFile();
    // A selection that names no file leaves the name field alone, so a name already entered there
    // is kept.
    if (!m_sSelectedFile.IsEmpty()) {
        SetFilename(LsdAfterLastSlash(m_sSelectedFile));
    }
    const int32_t iRow = pxFolders->GetSelectedItem();
    const YStr sEntry = iRow >= 0 && iRow < pxFolders->NumItems() ? pxFolders->GetItem(iRow) : YStr();
    // An entry such as "C:" counts as a drive because its second character is a colon. Without a
    // valid row the entry is empty and the button stays enabled; OnButton ignores the click in
    // that case.
    const bool bNoDelete = sEntry == "." || sEntry == ".." || (sEntry.GetLength() >= 2 && sEntry.GetAt(1) == ':');
    if (CFolderButtonBar* pxTools = GetToolBar();
        pxTools != nullptr && pxTools->GetButton(CFolderButtonBar::TB_Delete) != nullptr) {
        pxTools->GetButton(CFolderButtonBar::TB_Delete)->SetDisabled(bNoDelete);
    }
}

void CLoadSaveDialog::OpenNewFolderDialog()
{
    auto* pxNew = new CNewFolderDialog(GetHandle());
    m_iNewFolder = pxNew->GetHandle();
    CWindowMgr& rxMgr = CWindowMgr::Get();
    rxMgr.SetModal(pxNew);
    rxMgr.AddTopLevelWindow(m_iNewFolder);
    if (CEdit* pxName = pxNew->GetNameEdit(); pxName != nullptr) {
        rxMgr.BringWindowToTop(pxName->GetHandle(), true);
    }
}

// The dialog stays open after the missing name message and while the overwrite question is
// pending, so answering No leads back to it. The other paths fire their event before Destroy.
void CLoadSaveDialog::OnOk()
{
    const YStr sFile = GetSelectedFile();
    const bool bSave = m_iType == DT_Save;
    if (sFile.IsEmpty()) {
        new CMessageBox(bSave ? "Datei Speichern" : "Datei Laden", "Kein Dateiname angegeben!", CMessageBox::SMB_OK);
        return;
    }
    // Whatever kind is found at the path counts as existing, so a folder of that name brings up
    // the question too.
    if (bSave && m_bCheckFileExists && CWindowMgr::Get().GetPlatform().GetPathKind(sFile) != CUIPlatform::PK_None) {
        AskYesNo("Confirm overwrite", LsdConfirmText("The file ", sFile, " already exists. Overwrite?"),
                 LsdSaveConfirmed);
        return;
    }
    if (bSave) {
        FireOnSave();
    } else {
        FireOnOpen();
    }
    Destroy();
}

// True means the click is used up, as after Ok and Cancel, when the dialog may already be
// destroyed. Toolbar and places clicks return false and so reach the base class as well.
bool CLoadSaveDialog::OnButton(uint32_t p_iSender)
{
    CDirList* pxFolders = GetFolderList();
    const CFolderButtonBar* pkTools = GetToolBar();
    const CFolderButtonBar* pkPlaces = GetPlacesBar();
    if (IsPart(p_iSender, LP_Ok)) {
        OnOk();
        return true;
    }
    if (IsPart(p_iSender, LP_Cancel)) {
        FireOnClose();
        return true;
    }
    if (pkTools != nullptr && pxFolders != nullptr) {
        if (p_iSender == pkTools->GetButtonHandle(CFolderButtonBar::TB_Up)) {
            pxFolders->ChangeToParentDir();
        } else if (p_iSender == pkTools->GetButtonHandle(CFolderButtonBar::TB_NewFolder)) {
            OpenNewFolderDialog();
        } else if (p_iSender == pkTools->GetButtonHandle(CFolderButtonBar::TB_Delete)) {
            const int32_t iRow = pxFolders->GetSelectedItem();
            const YStr sEntry = iRow >= 0 && iRow < pxFolders->NumItems() ? pxFolders->GetItem(iRow) : YStr();
            const bool bDrive = sEntry.GetLength() >= 2 && sEntry.GetAt(1) == ':';
            if (!sEntry.IsEmpty() && sEntry != "." && sEntry != ".." && !bDrive) {
                // No separator is added here, so this relies on the list's path ending in one.
                DeleteItem(pxFolders->GetPath() + sEntry, false);
            }
        }
    }
    for (int32_t i = 0; pkPlaces != nullptr && pxFolders != nullptr && i < pkPlaces->NumButtons(); ++i) {
        // m_asPlaces runs parallel to the buttons; a place without a path does nothing.
        if (p_iSender == pkPlaces->GetButtonHandle(i) && !m_asPlaces[i].IsEmpty()) {
            pxFolders->SetPath(m_asPlaces[i]);
        }
    }
    return false;
}

bool CLoadSaveDialog::DispatchMessage(const CEvtPointer& p_krMsg)
{
    const CEvtClass xId = p_krMsg ? p_krMsg->GetClass() : CEvtClass();
    const uint32_t iSender = p_krMsg ? WefaSender(p_krMsg) : 0;
    if (xId == UIMsg::sDLChn && IsPart(iSender, LP_PathList)) {
        OnPathListChange();
    } else if (xId == UIMsg::sDLChn && IsPart(iSender, LP_Type)) {
        OnTypeListChange();
    } else if (xId == UIMsg::sListChn && IsPart(iSender, LP_Folders)) {
        OnFolderSelect();
    } else if (xId == UIMsg::sBtnClik && iSender != 0) {
        if (OnButton(iSender)) {
            return true;
        }
    } else if (xId == UIMsg::sFDC && IsPart(iSender, LP_Folders)) {
        // Only an open dialog takes this shortcut past OnOk; in a save dialog it would skip the
        // overwrite question. Returning true keeps the base class from handling a message for a
        // dialog that has just been destroyed.
        if (m_iType == DT_Open && !GetSelectedFile().IsEmpty()) {
            FireOnOpen();
            Destroy();
            return true;
        }
    }
    return CFrameWindow::DispatchMessage(p_krMsg);
}

}  // namespace Weve
