#pragma once
// A drop list of the machine's drives that keeps a path: it shows the drive
// the path lies on, and choosing another drive sets the path to its root.
#include "wefa/wefaDropList.h"

namespace Weve {

class CDropDirList : public CDropList
{
public:
    // Entry pictures.
    enum EDropDirImage : int32_t
    {
        DDI_Folder = 0,
        DDI_Drive,
        DDI_CdDrive,
        DDI_FloppyDrive,
        DDI_NetworkDrive,
        DDI_Default,
        DDI_Count
    };

    CDropDirList();
    CDropDirList(const YPnt& p_krPos, const YStr& p_krPath);
    ~CDropDirList() override;
    YStr GetClassDescription() const override { return "CDropDirList"; }
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool FireOnChange() override;

    void SetPath(const YStr& p_krPath);
    const YStr& GetPath() const { return m_sPath; }
    // The path while an entry is selected, else "".
    YStr GetSelectedItemPath() const;
    const CBitmapPtr& GetImage(int32_t p_iImage) const { return m_axImages[p_iImage]; }

private:
    void LoadImages();
    // Empties the list first, so no drive appears twice.
    void FillDrives();
    void SelectPathDrive();
    const CBitmapPtr& DriveImage(int32_t p_iKind) const;

    CBitmapPtr m_axImages[DDI_Count];
    YStr m_sPath = "/";
};

}  // namespace Weve
