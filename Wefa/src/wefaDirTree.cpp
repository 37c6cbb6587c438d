/*
 * Shows the drives, or one base folder, as a tree whose branches are read from disk when first
 * expanded. A folder is added with a single placeholder child, which gives it something to expand;
 * on the expand message DispatchMessage lets LoadChildren replace that child with the real
 * listing. Nodes store no path: GetItemPath rebuilds it from the texts up to the root, so a node's
 * text has to remain its real name. Changing the base path or the file setting starts the tree
 * afresh through Reset.
 */
#include "wefa/wefaDirTree.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "yem/yFileScan.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Weve {

namespace {
// The Win32 drive kinds the pictures follow.
constexpr int32_t kiDirDriveRemovable = 2;
constexpr int32_t kiDirDriveRemote = 4;
constexpr int32_t kiDirDriveCdRom = 5;
constexpr int32_t kiDirDriveLetters = 26;

// Indexed by DI_ value, so the order must follow that enum.
const char* const kapkDirImageNames[] = {"folder.tga",      "folderopen.tga",   "drive.tga", "drivecd.tga",
                                         "drivefloppy.tga", "drivenetwork.tga", "file.tga"};

// The folder as listings want it: backslashes and a final one.
YStr DirListFolder(const YStr& p_krPath)
{
    YStr sFolder = p_krPath;
    sFolder.Replace('/', '\\');
    // An empty path stays empty; a lone backslash would mean the root instead.
    if (!sFolder.IsEmpty()) {
        sFolder += '\\';
    }
    return sFolder;
}

void DirSortBytes(std::vector<YStr>& p_rasNames)
{
    // Compares bytes, so upper case sorts before lower case: "Zoo" comes before "abc".
    std::sort(p_rasNames.begin(), p_rasNames.end(),
              [](const YStr& p_krA, const YStr& p_krB) { return std::strcmp(p_krA.c_str(), p_krB.c_str()) < 0; });
}
}  // namespace

CDirTree::CDirTree()
{
    // Reset adds items with these images, so they have to be loaded before it.
    LoadImages();
    Reset();
}

CDirTree::CDirTree(const YPnt& p_krPos) : CTreeCtrl(p_krPos)
{
    LoadImages();
    Reset();
}

CDirTree::~CDirTree() = default;

void CDirTree::LoadImages()
{
    for (int32_t i = 0; i < DI_Count; ++i) {
        ControlLoadBitmap(m_axImages[i], kapkDirImageNames[i]);
    }
}

const CBitmapPtr& CDirTree::DriveImage(int32_t p_iKind) const
{
    switch (p_iKind) {
    case kiDirDriveRemovable:
        return m_axImages[DI_RemovableDrive];
    case kiDirDriveRemote:
        return m_axImages[DI_NetworkDrive];
    case kiDirDriveCdRom:
        return m_axImages[DI_CdDrive];
    default:
        return m_axImages[DI_Drive];
    }
}

int32_t CDirTree::AddWithPlaceholder(int32_t p_iParent, const YStr& p_krText, const CBitmapPtr& p_krImage)
{
    const int32_t iItem = AddItem(p_iParent, p_krText, nullptr, p_krImage);
    // An id of 0 means nothing was added. It also stands for the top level, so the placeholder
    // must not be added under it.
    if (iItem != 0) {
        AddItem(iItem, kpkPlaceholder);
    }
    return iItem;
}

void CDirTree::Reset()
{
    Clear();
    if (m_sBasePath.IsEmpty()) {
        AddDrives();
        return;
    }
    CUIPlatform& rxPlatform = CWindowMgr::Get().GetPlatform();
    // SetBasePath strips final slashes, so a bare drive such as "C:" has exactly two characters
    // and gets the picture of its kind.
    const bool bDrive = m_sBasePath.GetLength() == 2;
    AddWithPlaceholder(0, m_sBasePath,
                       bDrive ? DriveImage(rxPlatform.GetDriveKind(m_sBasePath + "\\")) : m_axImages[DI_Drive]);
}

void CDirTree::AddDrives()
{
    CUIPlatform& rxPlatform = CWindowMgr::Get().GetPlatform();
    const uint32_t iBits = rxPlatform.GetDriveBits();
    for (int32_t i = 0; i < kiDirDriveLetters; ++i) {
        if ((iBits & (1u << i)) == 0) {
            continue;
        }
        YStr sLetter;
        sLetter += static_cast<char>('A' + i);
        const YStr sRoot = sLetter + ":\\";
        const int32_t iKind = rxPlatform.GetDriveKind(sRoot);
        const YStr sName = iKind == kiDirDriveRemovable ? YStr() : rxPlatform.GetVolumeName(sRoot);
        // The text starts with the letter and a colon; GetItemPath relies on this when it cuts the
        // label off.
        AddWithPlaceholder(0, sLetter + ": " + sName, DriveImage(iKind));
    }
}

// Accepts a path only if it can be found. On failure it returns false and leaves both the old base
// path and the tree as they were.
bool CDirTree::SetBasePath(const YStr& p_krPath)
{
    YStr sPath = p_krPath;
    sPath.Replace('\\', '/');
    sPath.TrimRight('/');
    bool bFound = false;
    if (sPath.GetLength() == 2) {
        bFound = CWindowMgr::Get().GetPlatform().GetDriveKind(sPath + "\\") != 0;
    } else if (IFileScanSystem* pxScan = CWindowMgr::Get().GetPlatform().GetFolderScan();
               pxScan != nullptr && !sPath.IsEmpty()) {
        // Looks for the last component in its parent: "C:/Data/Maps" lists "C:\Data\" for "Maps".
        // Without a slash the index is -1, so Mid(0) takes the whole path as the name.
        const int32_t iSlash = sPath.FindRev('/');
        DynArray<CFileScanEntry> axEntries;
        bFound =
            pxScan->List(DirListFolder(iSlash >= 0 ? sPath.Left(iSlash) : YStr()), sPath.Mid(iSlash + 1), axEntries) &&
            axEntries.NumEntries() > 0;
    }
    if (!bFound) {
        return false;
    }
    m_sBasePath = sPath;
    Reset();
    return true;
}

void CDirTree::SetShowOnlyDir(bool p_bOnly)
{
    // Reset drops all loaded branches, so an unchanged setting must not trigger it.
    if (m_bShowOnlyDir != p_bOnly) {
        m_bShowOnlyDir = p_bOnly;
        Reset();
    }
}

YStr CDirTree::GetItemPath(int32_t p_iItem) const
{
    const CTreeNode* pkNode = NodeOf(p_iItem, false);
    YStr sPath;
    // Climbs to the root, which has no parent and adds no text, putting each name in front. "C:
    // System", "Data", "Maps" gives "C:/Data/Maps".
    for (; pkNode != nullptr && pkNode->m_pxParent != nullptr; pkNode = pkNode->m_pxParent) {
        // Only top-level items without a base path are drives with a label; a base path is kept
        // whole.
        const bool bTop = pkNode->m_pxParent->m_pxParent == nullptr;
        const YStr sPart = bTop && m_sBasePath.IsEmpty() ? pkNode->m_sText.Left(2) : pkNode->m_sText;
        sPath = sPath.IsEmpty() ? sPart : sPart + "/" + sPath;
    }
    if (!sPath.IsEmpty() && sPath.c_str()[sPath.GetLength() - 1] == '/') {
        sPath = sPath.Left(sPath.GetLength() - 1);
    }
    return sPath;
}

YStr CDirTree::GetSelectedItemPath() const
{
    const int32_t iItem = GetSelectedItem();
    return iItem != 0 ? GetItemPath(iItem) : YStr();
}

bool CDirTree::HasOnlyPlaceholder(const CTreeNode& p_krNode) const
{
    // Tells a branch not yet read from one already loaded. A folder found to be empty has no
    // children and so is not read again.
    return p_krNode.NumChildren() == 1 && p_krNode.m_apxChildren[0]->m_sText == kpkPlaceholder;
}

void CDirTree::LoadChildren(int32_t p_iItem)
{
    CTreeNode* pxNode = NodeOf(p_iItem, false);
    if (pxNode == nullptr) {
        return;
    }
    // Clears the children before listing, so if the listing fails the item is left empty and a
    // later expansion does not retry.
    while (pxNode->NumChildren() > 0) {
        DeleteItem(IdOf(pxNode->m_apxChildren.back()), true);
    }
    IFileScanSystem* pxScan = CWindowMgr::Get().GetPlatform().GetFolderScan();
    DynArray<CFileScanEntry> axEntries;
    if (pxScan == nullptr || !pxScan->List(DirListFolder(GetItemPath(p_iItem)), "*.*", axEntries)) {
        return;
    }
    std::vector<YStr> asFolders;
    std::vector<YStr> asFiles;
    for (int32_t i = 0; i < axEntries.NumEntries(); ++i) {
        const CFileScanEntry& krEntry = axEntries[i];
        if (krEntry.m_bFolder && krEntry.m_sName != "." && krEntry.m_sName != "..") {
            asFolders.push_back(krEntry.m_sName);
        } else if (!krEntry.m_bFolder && !m_bShowOnlyDir) {
            asFiles.push_back(krEntry.m_sName);
        }
    }
    // Sorted separately, so folders stay ahead of files.
    DirSortBytes(asFolders);
    DirSortBytes(asFiles);
    for (const YStr& krFolder : asFolders) {
        // Subfolders get their own placeholder, so each expansion reads just one level.
        AddWithPlaceholder(p_iItem, krFolder, m_axImages[DI_Folder]);
    }
    for (const YStr& krFile : asFiles) {
        AddItem(p_iItem, krFile, nullptr, m_axImages[DI_File]);
    }
}

bool CDirTree::DispatchMessage(const CEvtPointer& p_krMsg)
{
    CBasicTreeCtrl* pxTree = GetBasicTree();
    // Only the expand message of the own inner tree counts; the sender is compared to leave out
    // other trees.
    if (p_krMsg && pxTree != nullptr && p_krMsg->GetClass() == UIMsg::sTreeExp &&
        WefaSender(p_krMsg) == pxTree->GetHandle()) {
        CTreeNode* pxNode = pxTree->GetLastExpanded();
        const int32_t iItem = IdOf(pxNode);
        if (iItem != 0 && HasOnlyPlaceholder(*pxNode)) {
            LoadChildren(iItem);
        }
        // Looked up again by id, because LoadChildren may have changed the tree in between.
        pxNode = NodeOf(iItem, false);
        // Top-level items keep their drive picture; only deeper ones switch between the open and
        // closed folder.
        if (pxNode != nullptr && pxNode->m_pxParent != pxTree->GetRoot()) {
            pxTree->SetItemBitmap(pxNode, m_axImages[pxNode->m_bExpanded ? DI_OpenFolder : DI_Folder]);
        }
    }
    // The base class gets the message as well, after the children are in place.
    return CTreeCtrl::DispatchMessage(p_krMsg);
}

}  // namespace Weve
