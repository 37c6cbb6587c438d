#pragma once
// The directory tree: the drives (or one base folder) with their folders
// and, unless only folders are shown, their files. A folder is read when it
// is first expanded; until then it holds one placeholder item.
#include "wefa/wefaTreeCtrl.h"

namespace Weve {

class CDirTree : public CTreeCtrl
{
public:
    static constexpr const char* kpkPlaceholder = "...";

    CDirTree();
    explicit CDirTree(const YPnt& p_krPos);
    ~CDirTree() override;
    YStr GetClassDescription() const override { return "CDirTree"; }
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    virtual void LoadChildren(int32_t p_iItem);

    void Reset();
    // Backslashes become slashes, trailing slashes go; false (and nothing
    // changes) when no drive or entry of that name exists.
    bool SetBasePath(const YStr& p_krPath);
    const YStr& GetBasePath() const { return m_sBasePath; }
    void SetShowOnlyDir(bool p_bOnly);
    bool GetShowOnlyDir() const { return m_bShowOnlyDir; }
    YStr GetItemPath(int32_t p_iItem) const;
    YStr GetSelectedItemPath() const;

private:
    enum EDirImage : int32_t
    {
        DI_Folder,
        DI_OpenFolder,
        DI_Drive,
        DI_CdDrive,
        DI_RemovableDrive,
        DI_NetworkDrive,
        DI_File,
        DI_Count
    };

    void LoadImages();
    void AddDrives();
    int32_t AddWithPlaceholder(int32_t p_iParent, const YStr& p_krText, const CBitmapPtr& p_krImage);
    const CBitmapPtr& DriveImage(int32_t p_iKind) const;
    bool HasOnlyPlaceholder(const CTreeNode& p_krNode) const;

    CBitmapPtr m_axImages[DI_Count];
    YStr m_sBasePath;
    bool m_bShowOnlyDir = false;
};

}  // namespace Weve
