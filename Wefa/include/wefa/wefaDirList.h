#pragma once
// A list box showing one folder: its sub-folders, then the files that pass
// an extension filter, and at a drive root the machine's drives. Opening a
// row enters a folder, goes up, switches drive or reports a file with
// "sFDC"; a base path keeps the user inside one folder tree.
#include "wefa/wefaList.h"

#include <vector>

namespace Weve {

class CDirList : public CList
{
public:
    // Row pictures.
    enum EDirImage : int32_t
    {
        DL_Folder = 0,
        DL_Drive,
        DL_CdDrive,
        DL_FloppyDrive,
        DL_NetworkDrive,
        DL_File,
        DL_Count
    };

    CDirList();
    CDirList(const YPnt& p_krPos, const YStr& p_krPath);
    ~CDirList() override;
    YStr GetClassDescription() const override { return "CDirList"; }
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    bool OnControlKey(int32_t p_iKey, uint8_t p_iMods) override;
    virtual bool OnLButtonDblClick(const YPnt& p_krAbs);

    void SetPath(const YStr& p_krPath);
    const YStr& GetPath() const { return m_sPath; }
    bool SetBasePath(const YStr& p_krPath);
    const YStr& GetBasePath() const { return m_sBasePath; }
    void SetFilterRule(const YStr& p_krDescription, const YStr& p_krFilter);
    void ChangeToParentDir();
    YStr GetSelectedItemPath() const;
    void Update();
    void OpenSelected();
    int32_t NumFolderRows() const { return m_iFolderRows; }
    int32_t NumFileRows() const { return m_iFileRows; }
    int32_t NumDriveRows() const { return m_iDriveRows; }
    const CBitmapPtr& GetImage(int32_t p_iImage) const { return m_axImages[p_iImage]; }
    // Backslashes become "/", and the path ends in one.
    static YStr NormalizePath(const YStr& p_krPath);

private:
    void LoadImages();
    bool KeepsFile(const YStr& p_krName) const;
    void AddDrives();
    const CBitmapPtr& DriveImage(int32_t p_iKind) const;

    CBitmapPtr m_axImages[DL_Count];
    int32_t m_iDriveRows = 0;
    int32_t m_iFolderRows = 0;
    int32_t m_iFileRows = 0;
    YStr m_sPath = "/";
    YStr m_sBasePath;
    YStr m_sFilter;
    std::vector<YStr> m_asExtensions;
};

}  // namespace Weve
