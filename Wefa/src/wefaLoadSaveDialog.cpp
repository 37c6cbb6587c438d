// The file dialog's parts and layout, its settings, filters, paths and the
// file it reports.
#include "wefa/wefaLoadSaveDialog.h"

#include "wefa/wefaWindowMgr.h"

#include <initializer_list>

namespace Weve {

namespace {
// One row of the dialog's layout table: the box it lies in, how its size is meant, that size, and
// its own name.
struct SLsdBox
{
    // Names the layout's root "1" or a box from a row further up. BuildLayout adds the rows in
    // table order, so a new box belongs below its parent.
    const char* m_pkParent;
    int32_t m_iStyle;
    float m_fScale;
    const char* m_pkName;
};
// clang-format off
constexpr SLsdBox kaxLsdBoxes[] = {
    {"1",          BT_Fixed, 28.0f,  "top"},
    {"top",        BT_Fixed, 96.0f,  "top-left"},
    {"top",        BT_Prop,  0.6f,   "top-mid"},
    {"top",        BT_Prop,  0.4f,   "top-right"},
    {"1",          BT_Prop,  0.96f,  "mid"},
    {"mid",        BT_Fixed, 96.0f,  "mid-left"},
    {"mid",        BT_Fill,  1.0f,   "mid-right"},
    {"mid-right",  BT_Prop,  1.0f,   "mr-top"},
    {"mid-right",  BT_Fixed, 26.0f,  "mr-bot1"},
    {"mr-bot1",    BT_Fixed, 80.0f,  "bot1-left"},
    {"mr-bot1",    BT_Fill,  1.0f,   "bot1-mid"},
    {"mr-bot1",    BT_Fixed, 16.0f,  "bot1-mid_space"},
    {"mr-bot1",    BT_Fixed, 140.0f, "bot1-right"},
    {"mid-right",  BT_Fixed, 26.0f,  "mr-bot2"},
    {"mr-bot2",    BT_Fixed, 80.0f,  "bot2-left"},
    {"mr-bot2",    BT_Fill,  1.0f,   "bot2-mid"},
    {"mr-bot2",    BT_Fixed, 16.0f,  "bot2-mid_space"},
    {"mr-bot2",    BT_Fixed, 140.0f, "bot2-right"},
    {"1",          BT_Fixed, 24.0f,  "info"},
};
// The box of each part, in EPart order.
constexpr const char* kapkLsdPartBoxes[] = {
    "mid-left", "top-right", "top-mid", "mr-top", "bot1-right", "bot2-right",
    "bot1-mid", "bot2-mid", "top-left", "bot1-left", "bot2-left", "info",
};
// clang-format on
constexpr int32_t kiLsdLayoutVertical = 1;
// Serves both as the first entry of the type field and as the remembered filter entry, so the two
// start out equal.
constexpr const char* kpkLsdAllFiles = "Alle Dateien (*.*)";
// "Öffnen" in UTF-8.
constexpr const char* kpkLsdOpen = "\303\226ffnen";

// The extension a save name without one gets: from the '*' of the entry's
// pattern to its ')' (or ';'), nothing for "*.*".
YStr LsdFilterExtension(const YStr& p_krEntry)
{
    // In "Text (*.txt;*.doc)" the star is at 6 and the semicolon at 11, so the four characters
    // from 7 on are taken: ".txt". Only the first pattern counts.
    const int32_t iStar = p_krEntry.Find('*');
    if (iStar < 0) {
        return YStr();
    }
    int32_t iEnd = p_krEntry.Find(')', iStar);
    const int32_t iSemicolon = p_krEntry.Find(';', iStar);
    // Whichever of the two ends comes first closes the pattern; with neither, it runs to the end
    // of the entry.
    if (iSemicolon >= 0 && (iEnd < 0 || iSemicolon < iEnd)) {
        iEnd = iSemicolon;
    }
    const YStr sExtension = p_krEntry.Mid(iStar + 1, (iEnd < 0 ? p_krEntry.GetLength() : iEnd) - iStar - 1);
    return sExtension == ".*" ? YStr() : sExtension;
}
}  // namespace

// True for a name that cannot lead out of its folder by itself: not empty, not "." or "..", and
// without slash, backslash or colon. GetSelectedFile uses it to keep saved files within a base
// path.
bool LsdIsPlainName(const YStr& p_krName)
{
    return !p_krName.IsEmpty() && p_krName != "." && p_krName != ".." && p_krName.Find('/') < 0 &&
           p_krName.Find('\\') < 0 && p_krName.Find(':') < 0;
}

// Builds the dialog in an order that matters: the places give the start folder, the parts must
// exist before SetType can label them, and the layout takes the finished parts.
CLoadSaveDialog::CLoadSaveDialog()
{
    CWindowMgr::Get().SetModal(this);
    ReadPlaces();
    BuildParts();
    SetType(DT_Open);
    if (CStaticCtrl* pxLabel = GetPathLabel(); pxLabel != nullptr) {
        pxLabel->SetText(GetPath());
    }
    SetMinSize(YPnt(kiMinWidth, kiMinHeight));
    BuildLayout();
    SetStyle(WS_Border | WS_CloseButton | WS_Resize | WS_Caption);
    // Restores the last folder.
    SetUniqueSettingName(kpkFrameName);
}

CLoadSaveDialog::~CLoadSaveDialog()
{
    // The new-folder dialog is found by its handle, so one that has already gone gives null and is
    // not destroyed again.
    if (CNewFolderDialog* pxNew = GetNewFolderDialog(); pxNew != nullptr) {
        pxNew->Destroy();
    }
    // Undoes the SetModal of the constructor.
    CWindowMgr::Get().ReleaseModal(this);
    m_sSelectedFile = YStr();
    m_sPendingDelete = YStr();
    m_xOnOpen.Clear();
    m_xOnSave.Clear();
}

void CLoadSaveDialog::ReadPlaces()
{
    // The order here is the index order of the stored places, which BuildParts and GetPlace use;
    // an entry moved would change which folder a place leads to.
    const int32_t aiIds[] = {kiCsidlPersonal, kiCsidlDesktopDirectory, kiCsidlDrives, kiCsidlNetHood};
    CUIPlatform& rxPlatform = CWindowMgr::Get().GetPlatform();
    for (int32_t i = 0; i < 4; ++i) {
        YStr sPath;
        // A folder the platform cannot name leaves its place empty.
        if (rxPlatform.GetSpecialFolder(aiIds[i], sPath)) {
            m_asPlaces[i] = CDirList::NormalizePath(sPath);
        }
    }
}

void CLoadSaveDialog::BuildParts()
{
    const YStr& krStart = m_asPlaces[CFolderButtonBar::PB_MyFiles];
    const YPnt xAt(0, 0);
    CWindow* apxParts[LP_Count] = {};
    apxParts[LP_Places] = new CFolderButtonBar(CFolderButtonBar::kiPlaces);
    apxParts[LP_Tools] = new CFolderButtonBar(CFolderButtonBar::kiTools);
    // With no start folder the two directory controls are made without a path, so their own
    // default applies.
    apxParts[LP_PathList] = krStart.IsEmpty() ? new CDropDirList() : new CDropDirList(xAt, krStart);
    apxParts[LP_Folders] = krStart.IsEmpty() ? new CDirList() : new CDirList(xAt, krStart);
    apxParts[LP_Location] = new CStaticCtrl(xAt, YStr(), CStaticCtrl::TA_Center);
    apxParts[LP_NameLabel] = new CStaticCtrl(xAt, "Dateiname:", CStaticCtrl::TA_Left);
    apxParts[LP_TypeLabel] = new CStaticCtrl(xAt, "Dateityp:", CStaticCtrl::TA_Left);
    apxParts[LP_PathLabel] = new CStaticCtrl(xAt, YStr(), CStaticCtrl::TA_Center);
    auto* pxOk = new CButton();
    pxOk->SetCaption(kpkLsdOpen);
    apxParts[LP_Ok] = pxOk;
    auto* pxCancel = new CButton();
    pxCancel->SetCaption("Abbrechen");
    apxParts[LP_Cancel] = pxCancel;
    auto* pxName = new CDropList();
    // Lets the user type a name that is not in the list.
    pxName->SetAllowAnyText(true);
    apxParts[LP_Name] = pxName;
    auto* pxType = new CDropList();
    pxType->SetAllowAnyText(true);
    pxType->Select(pxType->AddItem(kpkLsdAllFiles));
    m_sFilterEntry = kpkLsdAllFiles;
    apxParts[LP_Type] = pxType;
    for (int32_t i = 0; i < LP_Count; ++i) {
        // Only handles are kept. Each use looks the window up again, so the dialog holds no
        // pointer to a part that may have been destroyed.
        m_aiParts[i] = apxParts[i]->GetHandle();
    }
}

void CLoadSaveDialog::BuildLayout()
{
    auto* pxLayout = new CBoxLayout("1", kiLsdLayoutVertical);
    pxLayout->SetCellPadding(4, 2);
    for (const SLsdBox& krBox : kaxLsdBoxes) {
        pxLayout->AddBox(krBox.m_pkParent, krBox.m_iStyle, krBox.m_fScale, krBox.m_pkName);
    }
    SetLayoutMgr(pxLayout);
    for (int32_t i = 0; i < LP_Count; ++i) {
        // Part and box are matched by index, so the box names must stay in the order of the parts.
        AddChildWithLayout(m_aiParts[i], kapkLsdPartBoxes[i], kapkLsdPartBoxes[i]);
    }
}

// Looks a part up by its handle, and users test the result for null. The index is not checked and
// must lie below LP_Count.
CWindow* CLoadSaveDialog::Part(int32_t p_iPart) const
{
    return CWindowMgr::Get().GetWindow(m_aiParts[p_iPart]);
}

bool CLoadSaveDialog::IsPart(uint32_t p_iSender, int32_t p_iPart) const
{
    // A sender of 0 matches no part, not even one whose own handle is 0.
    return p_iSender != 0 && p_iSender == m_aiParts[p_iPart];
}

// clang-format off
CFolderButtonBar* CLoadSaveDialog::GetPlacesBar() const { return dynamic_cast<CFolderButtonBar*>(Part(LP_Places)); }
// This and the other typed getters give null both when the part is gone and when the window is of
// another class, so callers need just one test.
CFolderButtonBar* CLoadSaveDialog::GetToolBar() const { return dynamic_cast<CFolderButtonBar*>(Part(LP_Tools)); }
CDropDirList* CLoadSaveDialog::GetPathList() const { return dynamic_cast<CDropDirList*>(Part(LP_PathList)); }
CDirList* CLoadSaveDialog::GetFolderList() const { return dynamic_cast<CDirList*>(Part(LP_Folders)); }
CButton* CLoadSaveDialog::GetOkButton() const { return dynamic_cast<CButton*>(Part(LP_Ok)); }
CButton* CLoadSaveDialog::GetCancelButton() const { return dynamic_cast<CButton*>(Part(LP_Cancel)); }
CDropList* CLoadSaveDialog::GetNameField() const { return dynamic_cast<CDropList*>(Part(LP_Name)); }
CDropList* CLoadSaveDialog::GetTypeField() const { return dynamic_cast<CDropList*>(Part(LP_Type)); }
CStaticCtrl* CLoadSaveDialog::GetLocationLabel() const { return dynamic_cast<CStaticCtrl*>(Part(LP_Location)); }
CStaticCtrl* CLoadSaveDialog::GetPathLabel() const { return dynamic_cast<CStaticCtrl*>(Part(LP_PathLabel)); }
// clang-format on

CNewFolderDialog* CLoadSaveDialog::GetNewFolderDialog() const
{
    return dynamic_cast<CNewFolderDialog*>(CWindowMgr::Get().GetWindow(m_iNewFolder));
}

const YStr& CLoadSaveDialog::GetPlace(int32_t p_iPlace) const
{
    // The result is a reference, so an index out of range needs an empty string that outlives the
    // call.
    static const YStr s_sNone;
    return p_iPlace >= 0 && p_iPlace < 4 ? m_asPlaces[p_iPlace] : s_sNone;
}

void CLoadSaveDialog::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CFrameWindow::AttachScriptObject(p_pxObject);
    // Each callback is tied to its fixed slot in the script object.
    m_xOnOpen.BindSlot(p_pxObject, kiSlotOnOpen);
    m_xOnSave.BindSlot(p_pxObject, kiSlotOnSave);
}

bool CLoadSaveDialog::UpdateVisualization()
{
    CentreInParent(*this);
    const bool bDone = CFrameWindow::UpdateVisualization();
    // The frame window sets its own smaller minimum.
    SetMinSize(YPnt(kiMinWidth, kiMinHeight));
    return bDone;
}

void CLoadSaveDialog::SetType(int32_t p_iType)
{
    // Any value other than DT_Save counts as opening, so the stored type is one of the two.
    m_iType = p_iType == DT_Save ? DT_Save : DT_Open;
    const bool bSave = m_iType == DT_Save;
    if (CStaticCtrl* pxLabel = GetLocationLabel(); pxLabel != nullptr) {
        pxLabel->SetText(bSave ? "Speichern in:" : "Suchen in:");
    }
    if (CButton* pxOk = GetOkButton(); pxOk != nullptr) {
        pxOk->SetCaption(bSave ? "Speichern" : kpkLsdOpen);
    }
    // The title, the button and the location label change together, so the dialog always speaks of
    // one action.
    SetText(bSave ? "Datei Speichern" : YStr("Datei ") + kpkLsdOpen);
}

// Answers the index of the entry, or -1 without a type field. A filter that is already there is
// not added again; its existing index is returned.
int32_t CLoadSaveDialog::AddFilter(const YStr& p_krDescription, const YStr& p_krPattern)
{
    CDropList* pxType = GetTypeField();
    if (pxType == nullptr) {
        return -1;
    }
    // "Text" with "*.TXT" becomes "Text (*.txt)". LsdFilterExtension later reads the extension out
    // of this form, so the star and the closing bracket matter.
    const YStr sEntry = p_krDescription + " (" + p_krPattern.ToLower() + ")";
    const int32_t iFound = pxType->FindItem(sEntry);
    return iFound >= 0 ? iFound : pxType->AddItem(sEntry);
}

void CLoadSaveDialog::ClearFilters()
{
    if (CDropList* pxType = GetTypeField(); pxType != nullptr) {
        pxType->Clear();
    }
}

void CLoadSaveDialog::SetFilter(int32_t p_iIndex)
{
    if (CDropList* pxType = GetTypeField(); pxType != nullptr) {
        pxType->Select(p_iIndex);
    }
}

void CLoadSaveDialog::SetPath(const YStr& p_krPath)
{
    // The dialog keeps no path of its own: the folder list holds it, and GetPath asks there.
    if (CDirList* pxFolders = GetFolderList(); pxFolders != nullptr) {
        pxFolders->SetPath(p_krPath);
    }
}

YStr CLoadSaveDialog::GetPath() const
{
    const CDirList* pkFolders = GetFolderList();
    return pkFolders != nullptr ? pkFolders->GetPath() : YStr();
}

void CLoadSaveDialog::SetFilename(const YStr& p_krName)
{
    if (CDropList* pxName = GetNameField(); pxName != nullptr) {
        pxName->SetText(p_krName);
    }
}

bool CLoadSaveDialog::SetBasePath(const YStr& p_krPath)
{
    // With a base path the path list and both button bars are disabled, as they could lead to
    // other folders. An empty path enables them again.
    const bool bInside = !p_krPath.IsEmpty();
    for (int32_t iPart : {LP_PathList, LP_Places, LP_Tools}) {
        if (CWindow* pxPart = Part(iPart); pxPart != nullptr) {
            pxPart->SetDisabled(bInside);
        }
    }
    CDirList* pxFolders = GetFolderList();
    return pxFolders != nullptr && bInside ? pxFolders->SetBasePath(p_krPath) : pxFolders != nullptr;
}

YStr CLoadSaveDialog::GetSelectedFile() const
{
    const CDirList* pkFolders = GetFolderList();
    if (pkFolders == nullptr) {
        return YStr();
    }
    if (m_iType == DT_Open) {
        const int32_t iRow = pkFolders->GetSelectedItem();
        // The list shows folders first and files after them: with 3 folders and 5 files, rows 3 to
        // 7 are files. A selected folder, a later row or no selection gives an empty answer.
        const bool bFile =
            iRow >= pkFolders->NumFolderRows() && iRow < pkFolders->NumFolderRows() + pkFolders->NumFileRows();
        // Folder and name are joined without a separator in between, so the folder's path has to
        // end with one.
        return bFile ? pkFolders->GetPath() + pkFolders->GetItem(iRow) : YStr();
    }
    const CDropList* pkName = GetNameField();
    // Taken from the edit field, so a typed name counts as well as one picked from the list.
    YStr sName = pkName != nullptr ? pkName->GetEdit().GetText() : YStr();
    // Inside a base path only a plain name stays inside it.
    if (sName.IsEmpty() || (!pkFolders->GetBasePath().IsEmpty() && !LsdIsPlainName(sName))) {
        return YStr();
    }
    // A dot anywhere counts as an extension: "notes" with "Text (*.txt)" becomes "notes.txt",
    // while "notes.old" stays as typed.
    if (sName.Find('.') < 0) {
        const CDropList* pkType = GetTypeField();
        sName += pkType != nullptr ? LsdFilterExtension(pkType->GetEdit().GetText()) : YStr();
    }
    return pkFolders->GetPath() + sName;
}

void CLoadSaveDialog::LoadSettings()
{
    CFrameWindow::LoadSettings();
    const CPropDB::CNode* pkNode = CWindowMgr::Get().GetWindowSettings(GetUniqueSettingName(), false);
    YStr sPath;
    // A missing or empty entry leaves the folder as it is.
    if (pkNode != nullptr && pkNode->GetValue("path", sPath) && !sPath.IsEmpty()) {
        SetPath(sPath);
    }
}

void CLoadSaveDialog::SaveSettings()
{
    CFrameWindow::SaveSettings();
    CPropDB::CNode* pxNode = CWindowMgr::Get().GetWindowSettings(GetUniqueSettingName(), true);
    const YStr sPath = GetPath();
    // An empty path is not stored, so the last usable folder stays in the settings.
    if (pxNode != nullptr && !sPath.IsEmpty()) {
        pxNode->SetValueS("path", sPath);
    }
    // Comes after the value is set, so that the new path is among the settings saved.
    CWindowMgr::Get().SaveSettings();
}

}  // namespace Weve
