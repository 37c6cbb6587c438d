// Static path operations of the Filesystem module. Reads reach the data
// root, the per-user product folder, the documents folder and temp;
// writes, renames, copy targets and deletions only the last three, and
// never a root itself.
#include "zslFilesystemLib.h"
#include "zslFilesystemLib.zslbind.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <string>

namespace {

// The first entry matching the path (wildcards in its last component).
bool FsFirstMatch(const YStr& p_krPath, bool p_bMap, CZslFileAttr& po_rxRecord)
{
    YStr sPath;
    // Opened for reading with wildcards allowed in the last component, so a plain name and a
    // pattern take the same route.
    if (!FsResolve(p_krPath, false, p_bMap, true, sPath)) {
        return false;
    }
    const std::string sFull = sPath.c_str();
    const size_t iSep = sFull.find_last_of('/');
    bool bFound = false;
    FilesystemHostEnum(sFull.substr(0, iSep + 1).c_str(), sFull.substr(iSep + 1).c_str(),
                       [&](const SZslDirEntry& p_krEntry) {
                           po_rxRecord = FsListRecord(p_krEntry, std::string());
                           bFound = true;
                           return false;
                       });
    // The answer comes from the callback having run, not from the enumeration's own result, so a
    // readable folder without a match still gives false.
    return bFound;
}

// Packs the three script switches into the flag word FsReadListEx takes; with all of them false
// the word is 0.
uint32_t FsListFlags(bool p_bRecurse, bool p_bAddFilePath, bool p_bIgnoreDirs)
{
    return (p_bRecurse ? kiFsListRecurse : 0) | (p_bAddFilePath ? kiFsListAddPath : 0) |
           (p_bIgnoreDirs ? kiFsListIgnoreDirs : 0);
}

// Resolves a path that is about to be changed. Wildcards are refused here, so "*.tmp" can't reach
// a delete or rename. The natives below pass p_bMap as true for something that should exist
// already and false for a name about to be created.
bool FsWritePath(const YStr& p_krName, bool p_bMap, YStr& po_rsPath)
{
    return FsResolve(p_krName, true, p_bMap, false, po_rsPath);
}

}  // namespace

bool RegisterFilesystemModule(CZSLProcess& p_rxProcess)
{
    return ZslRegister_zslFilesystemLib(&p_rxProcess);
}

YStr ZslNative_Filesystem_GetCwd()
{
    YStr sCwd = FsCurrentFolder();
    // Without the final separator, as the system gives a current folder.
    if (sCwd.GetLength() > 1 && sCwd.c_str()[sCwd.GetLength() - 1] == '/' &&
        sCwd.c_str()[sCwd.GetLength() - 2] != ':') {
        // "/data/" becomes "/data", while "/" is kept by the length test and "C:/" by the colon
        // test, since "C:" alone would no longer name the root folder.
        sCwd = YStr(std::string(sCwd.c_str(), static_cast<size_t>(sCwd.GetLength() - 1)).c_str());
    }
    return sCwd;
}
bool ZslNative_Filesystem_ChDir(const YStr& p_ksrNewPath)
{
    YStr sFolder;
    // The name is taken unmapped, and relative names start from the folder that is current now, so
    // successive calls can step down through a tree.
    if (!FsResolveFolder(p_ksrNewPath, false, sFolder)) {
        return false;
    }
    // Only a folder that can be read becomes current.
    if (!FilesystemHostEnum(sFolder.c_str(), "*", [](const SZslDirEntry&) { return false; })) {
        return false;
    }
    // Stored only after both checks have passed; a failed call leaves the previous current folder
    // in force.
    FsSetCurrentFolder(sFolder);
    return true;
}
bool ZslNative_Filesystem_MkDir(const YStr& p_ksrNewPath)
{
    // The host is asked only once the path has resolved; a refused name ends here with the refusal
    // code as last error.
    YStr sPath;
    return FsWritePath(p_ksrNewPath, false, sPath) && FilesystemHostMkDir(sPath.c_str());
}
// Accepts a pattern, but judges only the first match: if that entry is a folder the answer is
// false, even when files would follow it.
bool ZslNative_Filesystem_FileExists(const YStr& p_ksrFilePath)
{
    CZslFileAttr xRecord;
    return FsFirstMatch(p_ksrFilePath, true, xRecord) && xRecord.m_iDir == 0;
}
// The counterpart of FileExists with the same first-match rule; an entry that is missing
// altogether makes both return false.
bool ZslNative_Filesystem_DirExists(const YStr& p_ksrDirPath)
{
    CZslFileAttr xRecord;
    return FsFirstMatch(p_ksrDirPath, true, xRecord) && xRecord.m_iDir != 0;
}
bool ZslNative_Filesystem_Rename(const YStr& p_ksrOldPath, const YStr& p_ksrNewPath)
{
    YStr sOld;
    YStr sNew;
    // Both ends need write access, because a rename also removes the old name. The && order means
    // nothing is renamed unless both paths resolve.
    return FsWritePath(p_ksrOldPath, true, sOld) && FsWritePath(p_ksrNewPath, false, sNew) &&
           FilesystemHostRename(sOld.c_str(), sNew.c_str());
}
// Goes to the host's file deletion; folders go through DeleteDir, which uses the tree deletion
// instead.
bool ZslNative_Filesystem_Delete(const YStr& p_ksrFileOrDirPath)
{
    YStr sPath;
    return FsWritePath(p_ksrFileOrDirPath, true, sPath) && FilesystemHostDeleteFile(sPath.c_str());
}
bool ZslNative_Filesystem_DeleteDir(const YStr& p_ksrDirPath)
{
    YStr sPath;
    return FsWritePath(p_ksrDirPath, true, sPath) && FilesystemHostDeleteTree(sPath.c_str());
}
bool ZslNative_Filesystem_CopyFile(const YStr& p_ksrSourcePath, const YStr& p_ksrTargetPath, bool p_bFailIfExists)
{
    YStr sSource;
    YStr sTarget;
    // The source needs only read access, so files can be copied out of the data root, while the
    // target must lie where writing is allowed.
    return FsResolve(p_ksrSourcePath, false, true, false, sSource) && FsWritePath(p_ksrTargetPath, false, sTarget) &&
           FilesystemHostCopyFile(sSource.c_str(), sTarget.c_str(), p_bFailIfExists);
}
YStr ZslNative_Filesystem_GetLastErrorDesc()
{
    const YStr sText = FilesystemHostErrorText(FsLastError());
    // The fallback covers codes for which the host has no text, so the script doesn't get an empty
    // description.
    return sText.IsEmpty() ? YStr("Unkown error") : sText;
}
int32_t ZslNative_Filesystem_GetLastErrorCode()
{
    // Reading does not clear the code, and FsResolve does not reset it on success, so it means
    // something only right after a call that failed.
    return FsLastError();
}

bool ZslNative_Filesystem_CFileAttributes_GetFromFile(CZslFileAttr* p_pxSelf, const YStr& p_ksrFilePath)
{
    // Filled in a local record first, so the script's object keeps its old contents when nothing
    // matches. Unlike FileExists, the name is not mapped here.
    CZslFileAttr xRecord;
    if (!FsFirstMatch(p_ksrFilePath, false, xRecord)) {
        return false;
    }
    *p_pxSelf = xRecord;
    return true;
}

int32_t ZslNative_Filesystem_CFileList_ReadList(CZslFileList* p_pxSelf, const YStr& p_ksrPathOrPattern)
{
    return FsReadList(*p_pxSelf, p_ksrPathOrPattern);
}
int32_t ZslNative_Filesystem_CFileList_ReadListEx(CZslFileList* p_pxSelf, const YStr& p_ksrBasePath,
                                                  const YStr& p_ksrPattern, bool p_bRecurse, bool p_bAddFilePath,
                                                  bool p_bIgnoreDirs)
{
    // The literal true is the sole difference from ReadListExNoMod, which passes false in the same
    // place.
    return FsReadListEx(*p_pxSelf, p_ksrBasePath, p_ksrPattern, true,
                        FsListFlags(p_bRecurse, p_bAddFilePath, p_bIgnoreDirs));
}
int32_t ZslNative_Filesystem_CFileList_ReadListEx_2(CZslFileList* p_pxSelf, const YStr& p_ksrBasePath,
                                                    const YStr& p_ksrPattern, bool p_bRecurse, bool p_bAddFilePath)
{
    // The shorter script overload leaves folders out of the list; callers who want them use the
    // form with p_bIgnoreDirs.
    return ZslNative_Filesystem_CFileList_ReadListEx(p_pxSelf, p_ksrBasePath, p_ksrPattern, p_bRecurse, p_bAddFilePath,
                                                     true);
}
int32_t ZslNative_Filesystem_CFileList_ReadListExNoMod(CZslFileList* p_pxSelf, const YStr& p_ksrBasePath,
                                                       const YStr& p_ksrPattern, bool p_bRecurse, bool p_bAddFilePath,
                                                       bool p_bIgnoreDirs)
{
    return FsReadListEx(*p_pxSelf, p_ksrBasePath, p_ksrPattern, false,
                        FsListFlags(p_bRecurse, p_bAddFilePath, p_bIgnoreDirs));
}
