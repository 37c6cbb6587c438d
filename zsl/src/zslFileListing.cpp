// Folder listings into attribute lists. Folders are walked by full path
// (the process's current folder never changes), deepest last-found folder
// first as the listing has always done; links are listed but never
// entered; depth and record count are bounded.
#include "zslFilesystemLib.h"

#include "yem/yFileMap.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>
#include <string>

namespace {

// Fills attribute lists from folders in two ways. FsReadList lists one folder by one wildcard
// name, while FsReadListEx hands a resolved base folder and a checked pattern to CFsListWalk,
// which keeps the folders still to visit on a stack. Both turn entries into records through
// FsListRecord, and both empty the list before any check, so a refused call leaves it empty.
// Reaching a limit goes through FsListFail, which empties the list again, so a limit never leaves
// a half-filled one.
struct CFsListFolder
{
    std::string m_sPath;  // "/" form, final "/"
    int32_t m_iDepth = 0;
};

bool FsListDotName(const char* p_pkName)
{
    return std::strcmp(p_pkName, ".") == 0 || std::strcmp(p_pkName, "..") == 0;
}

// One component: wildcards allowed, nothing that leaves the folder or that
// Windows reads as something else.
bool FsListPatternValid(const YStr& p_krPattern)
{
    const char* pkText = p_krPattern.c_str();
    if (p_krPattern.IsEmpty() || std::strcmp(pkText, "..") == 0) {
        return false;
    }
    for (; *pkText != '\0'; ++pkText) {
        // The cast keeps bytes from 0x80 up out of the control range where char is signed. The
        // wildcards "*" and "?" pass.
        if (static_cast<unsigned char>(*pkText) < 0x20 || std::strchr("/\\:<>\"|", *pkText) != nullptr) {
            return false;
        }
    }
    return true;
}

// The path must not point into the records, which are cleared before the log line reads it.
// Callers pass a folder path or the name of a record not yet in the list.
bool FsListFail(std::vector<CZslFileAttr>& p_rvxRecords, const char* p_pkWhy, const char* p_pkPath)
{
    p_rvxRecords.clear();
    YLogHook::Log("Zsl.SystemLib", kiLogWarn, "Filesystem listing stopped: %s (%s)", p_pkWhy, p_pkPath);
    return false;
}

class CFsListWalk
{
public:
    CFsListWalk(std::vector<CZslFileAttr>& p_rvxRecords, const char* p_pkPattern, uint32_t p_iFlags)
        : m_rvxRecords(p_rvxRecords),
          m_pkPattern(p_pkPattern),
          m_iFlags(p_iFlags),
          m_bAllNames(std::strcmp(p_pkPattern, "*") == 0 || std::strcmp(p_pkPattern, "*.*") == 0)
    {
    }

    // Last in, first out: with a and b found in the base and c inside b, the visits go base, b, c,
    // a. The base must end in "/", because Visit appends entry names directly to the path.
    bool Run(const std::string& p_krBase)
    {
        m_vxStack.push_back({p_krBase, 0});
        bool bFirst = true;
        while (!m_vxStack.empty()) {
            // A copy, since Visit pushes onto the same stack and may move its storage.
            const CFsListFolder xFolder = m_vxStack.back();
            m_vxStack.pop_back();
            if (!Visit(xFolder, bFirst)) {
                return false;
            }
            bFirst = false;
        }
        return true;
    }

private:
    bool Visit(const CFsListFolder& p_krFolder, bool p_bBase)
    {
        const std::string sPrefix = (m_iFlags & kiFsListAddPath) != 0 ? p_krFolder.m_sPath : std::string();
        // A pattern that takes every name needs no second enumeration: the
        // folder's files wait until its sub-folders are listed.
        std::vector<CZslFileAttr> vxFiles;
        // A callback's false only stops the enumeration, which can still report success, so bOk
        // carries the failure out.
        bool bOk = true;
        // Asks for "*" whatever the pattern is: sub-folders are recorded and entered even when
        // their names do not match, and the pattern selects files only.
        const bool bEntered = FilesystemHostEnum(p_krFolder.m_sPath.c_str(), "*", [&](const SZslDirEntry& p_krEntry) {
            if (FsListDotName(p_krEntry.m_pkName)) {
                return true;
            }
            if (!p_krEntry.m_bDir) {
                if (m_bAllNames) {
                    vxFiles.push_back(FsListRecord(p_krEntry, sPrefix));
                }
                return true;
            }
            if ((m_iFlags & kiFsListRecurse) != 0 && !p_krEntry.m_bReparse) {
                // The base has depth 0, so a folder at depth 64 is still entered and one at 65
                // ends the whole listing.
                if (p_krFolder.m_iDepth + 1 > kiFsMaxDepth) {
                    bOk = FsListFail(m_rvxRecords, "folders deeper than 64", p_krFolder.m_sPath.c_str());
                    return false;
                }
                m_vxStack.push_back({p_krFolder.m_sPath + p_krEntry.m_pkName + "/", p_krFolder.m_iDepth + 1});
            }
            return (m_iFlags & kiFsListIgnoreDirs) != 0 || Append(FsListRecord(p_krEntry, sPrefix), bOk);
        });
        if (!bOk) {
            return false;
        }
        // Only the base must be readable. A sub-folder that cannot be read adds nothing and the
        // walk goes on.
        if (!bEntered && p_bBase) {
            return FsListFail(m_rvxRecords, "base folder unreadable", p_krFolder.m_sPath.c_str());
        }
        if (m_bAllNames) {
            for (CZslFileAttr& rxFile : vxFiles) {
                if (!Append(std::move(rxFile), bOk)) {
                    break;
                }
            }
            return bOk;
        }
        // The result is ignored because false may only mean that no file matched, which is no
        // failure here.
        FilesystemHostEnum(p_krFolder.m_sPath.c_str(), m_pkPattern, [&](const SZslDirEntry& p_krEntry) {
            return p_krEntry.m_bDir || FsListDotName(p_krEntry.m_pkName) ||
                   Append(FsListRecord(p_krEntry, sPrefix), bOk);
        });
        return bOk;
    }

    bool Append(CZslFileAttr&& p_rxRecord, bool& po_rbOk)
    {
        // Tested before the push: record 100000 is kept, the next one fails the listing.
        if (static_cast<int32_t>(m_rvxRecords.size()) >= kiFsMaxRecords) {
            po_rbOk = FsListFail(m_rvxRecords, "more than 100000 records", p_rxRecord.NameText());
            return false;
        }
        m_rvxRecords.push_back(std::move(p_rxRecord));
        return true;
    }

    std::vector<CZslFileAttr>& m_rvxRecords;
    const char* m_pkPattern;
    uint32_t m_iFlags;
    bool m_bAllNames;
    std::vector<CFsListFolder> m_vxStack;
};

}  // namespace

CZslFileAttr FsListRecord(const SZslDirEntry& p_krEntry, const std::string& p_krPrefix)
{
    CZslFileAttr xRecord;
    xRecord.m_sName = (p_krPrefix + p_krEntry.m_pkName).c_str();
    xRecord.m_iDir = p_krEntry.m_bDir ? 1 : 0;
    xRecord.m_iReadOnly = p_krEntry.m_bReadOnly ? 1 : 0;
    // Keeps the low 32 bits for the script's int: 3 GiB (3221225472) becomes -1073741824.
    xRecord.m_iSize = static_cast<int32_t>(static_cast<uint32_t>(p_krEntry.m_iSize & 0xFFFFFFFF));
    xRecord.m_xTimeCreate = CTime(p_krEntry.m_iTimeCreate);
    xRecord.m_xTimeAccess = CTime(p_krEntry.m_iTimeAccess);
    xRecord.m_xTimeWrite = CTime(p_krEntry.m_iTimeWrite);
    return xRecord;
}

// Folders matching the name are listed too. No match gives -1 rather than 0, as the enumeration
// then returns false.
int32_t FsReadList(CZslFileList& p_rxList, const YStr& p_krPattern)
{
    std::vector<CZslFileAttr>& rvxRecords = p_rxList.Records();
    rvxRecords.clear();
    YStr sPath;
    if (!FsResolve(p_krPattern, false, true, true, sPath)) {
        return -1;
    }
    const std::string sFull = sPath.c_str();
    const size_t iSep = sFull.find_last_of('/');
    const std::string sFolder = sFull.substr(0, iSep + 1);
    const std::string sName = sFull.substr(iSep + 1);
    bool bOk = true;
    const bool bFound = FilesystemHostEnum(sFolder.c_str(), sName.c_str(), [&](const SZslDirEntry& p_krEntry) {
        if (FsListDotName(p_krEntry.m_pkName)) {
            return true;
        }
        if (static_cast<int32_t>(rvxRecords.size()) >= kiFsMaxRecords) {
            bOk = FsListFail(rvxRecords, "more than 100000 records", sFolder.c_str());
            return false;
        }
        rvxRecords.push_back(FsListRecord(p_krEntry, std::string()));
        return true;
    });
    return bFound && bOk ? p_rxList.NumEntries() : -1;
}

int32_t FsReadListEx(CZslFileList& p_rxList, const YStr& p_krBase, const YStr& p_krPattern, bool p_bMap,
                     uint32_t p_iFlags)
{
    std::vector<CZslFileAttr>& rvxRecords = p_rxList.Records();
    rvxRecords.clear();
    YStr sBase;
    if (!FsResolveFolder(p_krBase, p_bMap, sBase)) {
        return -1;
    }
    if (!FsListPatternValid(p_krPattern)) {
        FsRefuse("listing pattern", p_krPattern.c_str());
        return -1;
    }
    // The walk holds a reference to the records and the pattern's bare pointer, so it must not
    // outlive this call.
    CFsListWalk xWalk(rvxRecords, p_krPattern.c_str(), p_iFlags);
    return xWalk.Run(sBase.c_str()) ? p_rxList.NumEntries() : -1;
}
