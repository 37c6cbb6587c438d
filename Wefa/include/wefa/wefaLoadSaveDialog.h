#pragma once
// The toolkit's own modal file dialog in the game's skin: places bar, folder
// tool bar, drive/path list, folder list, file name and file type; it
// reports the chosen file through OnOpen or OnSave and keeps its last folder
// in the window settings.
#include "wefa/wefaDirList.h"
#include "wefa/wefaDropDirList.h"
#include "wefa/wefaFolderBar.h"
#include "wefa/wefaNewFolderDialog.h"
#include "wefa/wefaStaticCtrl.h"

#include <cstdint>

namespace Weve {

class CLoadSaveDialog : public CFrameWindow, public INewFolderOwner
{
public:
    enum EDialogType : int32_t
    {
        DT_Open = 0,
        DT_Save = 1
    };
    // The script class's OnOpen and OnSave, which the callbacks bind to.
    static constexpr int32_t kiSlotOnOpen = 151;
    static constexpr int32_t kiSlotOnSave = 152;
    static constexpr int32_t kiMinWidth = 590;
    static constexpr int32_t kiMinHeight = 400;
    // The longest confirmation text.
    static constexpr int32_t kiMaxConfirmText = 1040;
    static constexpr const char* kpkFrameName = "LoadSaveDlg";
    // Win32 CSIDL numbers of the places.
    static constexpr int32_t kiCsidlPersonal = 5;
    static constexpr int32_t kiCsidlDesktopDirectory = 16;
    static constexpr int32_t kiCsidlDrives = 17;
    static constexpr int32_t kiCsidlNetHood = 19;

    CLoadSaveDialog();
    ~CLoadSaveDialog() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CLoadSaveDialog"; }
    void LoadSettings() override;
    void SaveSettings() override;
    virtual bool OnOpen() { return true; }
    virtual bool OnSave() { return true; }
    virtual void FireOnOpen();
    virtual void FireOnSave();
    // Makes the folder in the current path; false (after a box or a log
    // line) keeps the new-folder dialog open.
    bool CreateNewDir(const YStr& p_krName) override;

    void SetType(int32_t p_iType);
    int32_t GetType() const { return m_iType; }
    int32_t AddFilter(const YStr& p_krDescription, const YStr& p_krPattern);
    void ClearFilters();
    void SetFilter(int32_t p_iIndex);
    void SetPath(const YStr& p_krPath);
    YStr GetPath() const;
    void SetFilename(const YStr& p_krName);
    bool SetBasePath(const YStr& p_krPath);
    YStr GetSelectedFile() const;
    void SetCheckFileExest(bool p_bCheck) { m_bCheckFileExists = p_bCheck; }
    bool GetCheckFileExest() const { return m_bCheckFileExists; }
    // Unconfirmed, asks with a box first; confirmed, removes the file or
    // the folder with everything in it.
    void DeleteItem(const YStr& p_krPath, bool p_bConfirmed);
    const YStr& GetPendingDelete() const { return m_sPendingDelete; }
    // By CFolderButtonBar::EPlace.
    const YStr& GetPlace(int32_t p_iPlace) const;

    CFolderButtonBar* GetPlacesBar() const;
    CFolderButtonBar* GetToolBar() const;
    CDropDirList* GetPathList() const;
    CDirList* GetFolderList() const;
    CButton* GetOkButton() const;
    CButton* GetCancelButton() const;
    CDropList* GetNameField() const;
    CDropList* GetTypeField() const;
    CStaticCtrl* GetLocationLabel() const;
    CStaticCtrl* GetPathLabel() const;
    CNewFolderDialog* GetNewFolderDialog() const;

    CCallbackMember m_xOnOpen;
    CCallbackMember m_xOnSave;

private:
    enum EPart : int32_t
    {
        LP_Places,
        LP_Tools,
        LP_PathList,
        LP_Folders,
        LP_Ok,
        LP_Cancel,
        LP_Name,
        LP_Type,
        LP_Location,
        LP_NameLabel,
        LP_TypeLabel,
        LP_PathLabel,
        LP_Count
    };
    void BuildParts();
    void BuildLayout();
    void ReadPlaces();
    CWindow* Part(int32_t p_iPart) const;
    bool IsPart(uint32_t p_iSender, int32_t p_iPart) const;
    void OnPathListChange();
    void OnTypeListChange();
    void OnFolderSelect();
    bool OnButton(uint32_t p_iSender);
    void OnOk();
    void OpenNewFolderDialog();
    void SaveAndClose();
    // A message box whose Yes runs the handler on this dialog, if it still lives.
    void AskYesNo(const YStr& p_krCaption, const YStr& p_krText, void (*p_pfOnYes)(CLoadSaveDialog&));

    CWindowHandle m_aiParts[LP_Count] = {};
    CWindowHandle m_iNewFolder = 0;
    int32_t m_iType = DT_Open;
    YStr m_asPlaces[4];
    YStr m_sPendingDelete;
    YStr m_sSelectedFile;
    // The file-type entry the folder list filters by.
    YStr m_sFilterEntry;
    bool m_bCheckFileExists = true;
};

// A name of one folder entry: no separator, no ':', not "." or "..".
bool LsdIsPlainName(const YStr& p_krName);

}  // namespace Weve
