/*
 * Lists the drives that the platform reports, each with a picture for its kind, and keeps a
 * current path next to the list. The pictures are loaded before the drives are filled in, because
 * each new entry takes its picture from the array. A path set by code selects the entry with the
 * same drive letter, while picking another drive replaces the path with that drive's root.
 */
#include "wefa/wefaDropDirList.h"

#include "wefa/wefaDirList.h"
#include "wefa/wefaWindowMgr.h"
#include "wefaControlAttrib.h"

namespace Weve {

namespace {
// The Win32 drive kinds the pictures follow.
constexpr int32_t kiDropDirRemovable = 2;
constexpr int32_t kiDropDirRemote = 4;
constexpr int32_t kiDropDirCdRom = 5;
constexpr int32_t kiDropDirLetters = 26;

const char* const kapkDropDirImages[] = {"folder.tga",      "drive.tga",        "drivecd.tga",
                                         "drivefloppy.tga", "drivenetwork.tga", "treedefaultimg.tga"};

// The letters must match exactly, case included, and an empty string matches nothing, not even
// another empty one.
bool DropDirSameFirst(const YStr& p_krA, const YStr& p_krB)
{
    return !p_krA.IsEmpty() && !p_krB.IsEmpty() && p_krA.GetAt(0) == p_krB.GetAt(0);
}
}  // namespace

CDropDirList::CDropDirList()
{
    LoadImages();
    FillDrives();
}

CDropDirList::CDropDirList(const YPnt& p_krPos, const YStr& p_krPath) : CDropList(p_krPos)
{
    LoadImages();
    m_sPath = CDirList::NormalizePath(p_krPath);
    FillDrives();
}

CDropDirList::~CDropDirList() = default;

void CDropDirList::LoadImages()
{
    for (int32_t i = 0; i < DDI_Count; ++i) {
        ControlLoadBitmap(m_axImages[i], kapkDropDirImages[i]);
    }
}

const CBitmapPtr& CDropDirList::DriveImage(int32_t p_iKind) const
{
    switch (p_iKind) {
    case kiDropDirRemovable:
        return m_axImages[DDI_FloppyDrive];
    case kiDropDirRemote:
        return m_axImages[DDI_NetworkDrive];
    case kiDropDirCdRom:
        return m_axImages[DDI_CdDrive];
    default:
        return m_axImages[DDI_Drive];
    }
}

void CDropDirList::FillDrives()
{
    Clear();
    CUIPlatform& rxPlatform = CWindowMgr::Get().GetPlatform();
    const uint32_t iBits = rxPlatform.GetDriveBits();
    for (int32_t i = 0; i < kiDropDirLetters; ++i) {
        if ((iBits & (1u << i)) == 0) {
            continue;
        }
        // Bit 0 stands for A, so a set bit 2 gives 'A' + 2 = "C:" and the root "C:\".
        const YStr sLetter = YStr::Create("%c:", 'A' + i);
        const YStr sRoot = sLetter + "\\";
        const int32_t iKind = rxPlatform.GetDriveKind(sRoot);
        // Removable drives are not asked for a volume name; their entry is just the letter, the
        // colon and a space.
        const YStr sLabel = iKind == kiDropDirRemovable ? YStr() : rxPlatform.GetVolumeName(sRoot);
        AddItem(sLetter + " " + sLabel, DriveImage(iKind));
    }
    SelectPathDrive();
}

void CDropDirList::SelectPathDrive()
{
    for (int32_t i = 0; i < NumItems(); ++i) {
        // Entries start with their drive letter, so comparing first characters is enough to find
        // the drive of the path.
        if (DropDirSameFirst(GetItem(i), m_sPath)) {
            Select(i);
            return;
        }
    }
    Select(-1);
}

void CDropDirList::SetPath(const YStr& p_krPath)
{
    // Stored before the selection moves: a change reported for the new entry then finds its letter
    // already in the path and leaves the path whole.
    m_sPath = CDirList::NormalizePath(p_krPath);
    if (!DropDirSameFirst(m_sPath, GetEdit().GetText())) {
        SelectPathDrive();
    }
}

YStr CDropDirList::GetSelectedItemPath() const
{
    // Gives the full path, not the text of the entry.
    return GetSelectedItem() >= 0 ? m_sPath : YStr();
}

bool CDropDirList::FireOnChange()
{
    // Without a chosen drive there is no root: the path stays.
    const YStr sText = GetEdit().GetText();
    if (GetSelectedItem() < 0 || sText.GetLength() < 2) {
        return true;
    }
    // An entry "C: Data" gives the root "C:/".
    const YStr sRoot = sText.Left(2) + "/";
    // Choosing the drive the path is already on keeps a deeper path such as "C:/maps" and reports
    // no change.
    if (DropDirSameFirst(sRoot, m_sPath)) {
        return true;
    }
    m_sPath = sRoot;
    return CDropList::FireOnChange();
}

bool CDropDirList::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "path") {
        m_sPath = CDirList::NormalizePath(p_krValue);
        FillDrives();
        return true;
    }
    return CDropList::SetAttrib(p_krKey, p_krValue);
}

bool CDropDirList::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "path") {
        po_rsValue = m_sPath;
        return true;
    }
    return CDropList::GetAttrib(p_krKey, po_rsValue);
}

}  // namespace Weve
