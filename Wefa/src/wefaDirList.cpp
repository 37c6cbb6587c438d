/*
 * Shows one folder as a flat list: folders first, then files, then drives. Every change of path or
 * filter ends in Update, which rebuilds all rows and counts them per kind. Those counts have to
 * match the rows, because OpenSelected and GetSelectedItemPath tell a drive from a folder or file
 * by its row number. Opening a folder or drive sets a new path and updates again, while opening a
 * file only posts an event.
 */
#include "wefa/wefaDirList.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "yem/yFileScan.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>

namespace Weve {

namespace {
// The Win32 drive kinds the pictures follow.
constexpr int32_t kiDirListRemovable = 2;
constexpr int32_t kiDirListRemote = 4;
constexpr int32_t kiDirListCdRom = 5;
constexpr int32_t kiDirListLetters = 26;
constexpr int32_t kiDirListKeyReturn = 260;

// Indexed by DL_ value, so the order must follow that enum.
const char* const kapkDirListImages[] = {"folder.tga",      "drive.tga",        "drivecd.tga",
                                         "drivefloppy.tga", "drivenetwork.tga", "treedefaultimg.tga"};

void DirListSortNoCase(std::vector<YStr>& p_rasNames)
{
    std::sort(p_rasNames.begin(), p_rasNames.end(),
              [](const YStr& p_krA, const YStr& p_krB) { return p_krA.CompareNoCase(p_krB.c_str()) < 0; });
}
}  // namespace

CDirList::CDirList()
{
    // The images come first because Update attaches them to the rows it adds.
    LoadImages();
    Update();
}

CDirList::CDirList(const YPnt& p_krPos, const YStr& p_krPath) : CList(p_krPos)
{
    LoadImages();
    m_sPath = NormalizePath(p_krPath);
    Update();
}

CDirList::~CDirList() = default;

void CDirList::LoadImages()
{
    for (int32_t i = 0; i < DL_Count; ++i) {
        ControlLoadBitmap(m_axImages[i], kapkDirListImages[i]);
    }
}

// Brings a path to the one form used here, forward slashes and a final slash: "C:\Temp" becomes
// "C:/Temp/". An empty path becomes "/".
YStr CDirList::NormalizePath(const YStr& p_krPath)
{
    YStr sPath = p_krPath;
    sPath.Replace('\\', '/');
    if (sPath.IsEmpty() || sPath.GetAt(sPath.GetLength() - 1) != '/') {
        sPath += '/';
    }
    return sPath;
}

void CDirList::SetPath(const YStr& p_krPath)
{
    m_sPath = NormalizePath(p_krPath);
    Update();
}

bool CDirList::SetBasePath(const YStr& p_krPath)
{
    // Normalised like m_sPath, since Update compares the two as plain strings to find out whether
    // the top has been reached.
    m_sBasePath = NormalizePath(p_krPath);
    m_sPath = m_sBasePath;
    Update();
    return true;
}

// Splits the filter at semicolons into a list of extensions; the first parameter is ignored. Once
// stars and dots are gone, "tga;png" gives the entries tga and png.
void CDirList::SetFilterRule(const YStr&, const YStr& p_krFilter)
{
    m_asExtensions.clear();
    m_sFilter = p_krFilter;
    YStr sRest = p_krFilter;
    sRest.Remove('*');
    sRest.Remove('.');
    // The bound includes the length itself, so a filter ending in a semicolon adds one empty
    // extension.
    for (int32_t iStart = 0; !p_krFilter.IsEmpty() && iStart <= sRest.GetLength();) {
        const int32_t iEnd = sRest.Find(';', iStart) < 0 ? sRest.GetLength() : sRest.Find(';', iStart);
        m_asExtensions.push_back(sRest.Mid(iStart, iEnd - iStart));
        iStart = iEnd + 1;
    }
    Update();
}

// Cuts the last component but keeps the slash before it: "C:/A/B/" becomes "C:/A/". The base path
// is not checked here; Update guards it by leaving out the ".." row there.
void CDirList::ChangeToParentDir()
{
    while (!m_sPath.IsEmpty() && m_sPath.GetAt(m_sPath.GetLength() - 1) == '/') {
        m_sPath = m_sPath.Left(m_sPath.GetLength() - 1);
    }
    const int32_t iSlash = m_sPath.FindRev('/');
    if (iSlash >= 0) {
        m_sPath = m_sPath.Left(iSlash + 1);
    }
    Update();
}

YStr CDirList::GetSelectedItemPath() const
{
    const int32_t iRow = GetSelectedItem();
    if (!IsRow(iRow)) {
        return YStr();
    }
    const YStr sText = GetItem(iRow);
    // A drive row reads like "C: label", so its first two characters are the path; other rows are
    // names within the current folder.
    return iRow >= m_iFolderRows + m_iFileRows ? sText.Left(2) : m_sPath + sText;
}

bool CDirList::KeepsFile(const YStr& p_krName) const
{
    if (m_sFilter.IsEmpty()) {
        return true;
    }
    const int32_t iDot = p_krName.FindRev('.');
    // The name's extension is lower-cased, so filter entries match in lower case. A name without a
    // dot is compared as a whole.
    const YStr sExtension = (iDot >= 0 ? p_krName.Mid(iDot + 1) : p_krName).ToLower();
    return std::find(m_asExtensions.begin(), m_asExtensions.end(), sExtension) != m_asExtensions.end();
}

void CDirList::Update()
{
    Clear();
    std::vector<YStr> asFolders;
    std::vector<YStr> asFiles;
    IFileScanSystem* pxScan = CWindowMgr::Get().GetPlatform().GetFolderScan();
    DynArray<CFileScanEntry> axEntries;
    YStr sFolder = m_sPath;
    // The scan gets backslashes, while m_sPath keeps its forward slashes.
    sFolder.Replace('/', '\\');
    // The listing leaves out "." and ".."; the way up is the list's own row.
    if (pxScan != nullptr && pxScan->List(sFolder, "*.*", axEntries)) {
        const bool bRoot = YPathRootLength(m_sPath.c_str()) >= m_sPath.GetLength();
        // At a root or at the base path there is no way up. A failed listing also gives no ".."
        // row.
        if (!bRoot && (m_sBasePath.IsEmpty() || m_sPath != m_sBasePath)) {
            asFolders.push_back("..");
        }
        for (int32_t i = 0; i < axEntries.NumEntries(); ++i) {
            const CFileScanEntry& krEntry = axEntries[i];
            if (krEntry.m_bFolder && krEntry.m_sName != "." && krEntry.m_sName != "..") {
                asFolders.push_back(krEntry.m_sName);
            } else if (!krEntry.m_bFolder && KeepsFile(krEntry.m_sName)) {
                asFiles.push_back(krEntry.m_sName);
            }
        }
    }
    DirListSortNoCase(asFolders);
    DirListSortNoCase(asFiles);
    for (const YStr& krFolder : asFolders) {
        AddItem(krFolder, m_axImages[DL_Folder]);
    }
    for (const YStr& krFile : asFiles) {
        AddItem(krFile, m_axImages[DL_File]);
    }
    // The folder count includes the ".." row, as it takes up a list position too.
    m_iFolderRows = static_cast<int32_t>(asFolders.size());
    m_iFileRows = static_cast<int32_t>(asFiles.size());
    m_iDriveRows = 0;
    // "C:/" has three characters, so drives are listed at a drive root and for shorter paths, but
    // not deeper down.
    if (m_sPath.GetLength() <= 3) {
        AddDrives();
    }
}

const CBitmapPtr& CDirList::DriveImage(int32_t p_iKind) const
{
    switch (p_iKind) {
    case kiDirListRemovable:
        return m_axImages[DL_FloppyDrive];
    case kiDirListRemote:
        return m_axImages[DL_NetworkDrive];
    case kiDirListCdRom:
        return m_axImages[DL_CdDrive];
    default:
        return m_axImages[DL_Drive];
    }
}

void CDirList::AddDrives()
{
    CUIPlatform& rxPlatform = CWindowMgr::Get().GetPlatform();
    const uint32_t iBits = rxPlatform.GetDriveBits();
    for (int32_t i = 0; i < kiDirListLetters; ++i) {
        // Bit 0 stands for A, so bit 2 gives "C:".
        if ((iBits & (1u << i)) == 0) {
            continue;
        }
        const YStr sLetter = YStr::Create("%c:", 'A' + i);
        const YStr sRoot = sLetter + "\\";
        const int32_t iKind = rxPlatform.GetDriveKind(sRoot);
        // Removable drives are not asked for a volume name and show just their letter.
        const YStr sLabel = iKind == kiDirListRemovable ? YStr() : rxPlatform.GetVolumeName(sRoot);
        AddItem(sLetter + " " + sLabel, DriveImage(iKind));
        ++m_iDriveRows;
    }
}

// Acts on the selected row by kind. Drives are tested first, by row number, because their text
// holds a label and is not a file name.
void CDirList::OpenSelected()
{
    const int32_t iRow = GetSelectedItem();
    if (!IsRow(iRow)) {
        return;
    }
    const YStr sText = GetItem(iRow);
    if (iRow >= m_iFolderRows + m_iFileRows) {
        // "C: label" becomes "C:/", which already has the normalised form.
        m_sPath = sText.Left(2) + "/";
        Update();
    } else if (sText == "..") {
        ChangeToParentDir();
    } else if (sText == ".") {
        Update();
    } else if (iRow < m_iFolderRows) {
        // A listed name joins the folder only as one plain component.
        YStr sJoined;
        if (!YConfinePath(m_sPath.c_str(), sText.c_str(), sJoined)) {
            YLogHook::Log(kpkControlsLogChannel, kiLogWarn, "CDirList: folder name '%s' refused", sText.c_str());
            return;
        }
        m_sPath = NormalizePath(sJoined);
        Update();
    } else {
        PostControlEvent(*this, UIMsg::sFDC);
    }
}

bool CDirList::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // Double clicks are fully handled here and do not reach CList.
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sMLDbl) {
        const int32_t iWord = WefaWordA(p_krMsg);
        OnLButtonDblClick(YPnt(WefaPosX(iWord), WefaPosY(iWord)));
        return true;
    }
    return CList::DispatchMessage(p_krMsg);
}

bool CDirList::OnLButtonDblClick(const YPnt& p_krAbs)
{
    // A disabled list still reports the click as handled, so it goes no further.
    if (LooksDisabled()) {
        return true;
    }
    const YPnt xLocal = ScreenToWindow(p_krAbs);
    if (xLocal.y >= 0 && xLocal.y < GetHeight()) {
        const int32_t iRow = RowAt(xLocal.y);
        // A click that hits no row leaves the selection alone, and the row already selected is
        // opened.
        if (iRow >= 0) {
            Select(iRow, true);
        }
    }
    PlayClickSound();
    OpenSelected();
    return true;
}

bool CDirList::OnControlKey(int32_t p_iKey, uint8_t p_iMods)
{
    if (LooksDisabled()) {
        return true;
    }
    if (p_iKey == kiDirListKeyReturn) {
        OpenSelected();
        return true;
    }
    return CList::OnControlKey(p_iKey, p_iMods);
}

bool CDirList::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "path") {
        // Setting the attribute reads the folder at once; reading it back returns the normalised
        // path.
        SetPath(p_krValue);
        return true;
    }
    return CList::SetAttrib(p_krKey, p_krValue);
}

bool CDirList::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "path") {
        po_rsValue = m_sPath;
        return true;
    }
    return CList::GetAttrib(p_krKey, po_rsValue);
}

}  // namespace Weve
