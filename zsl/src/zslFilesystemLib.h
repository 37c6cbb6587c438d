#pragma once
// Natives of the Filesystem module (library flag 0x80): path operations,
// attribute records and their lists, files, and the version-control client.
// Every path from a script is mapped, then confined to the script roots
// (CZslScriptPaths); the module keeps a current folder of its own, so the
// process's current folder never changes.
#include "zslBaseLibValues.h"
#include "zslMathLib.h"
#include "zslPerforceClient.h"

#include "yem/yStr.h"
#include "yem/yTime.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstValue.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

bool RegisterFilesystemModule(CZSLProcess& p_rxProcess);

// One attributes record. The flags are kept as 32-bit cells, which is how
// scripts read a bool member. A record handed out of a list by reference
// has a life that the list ends before the record can move or go.
struct CZslFileAttr
{
    CZslFileAttr() = default;
    CZslFileAttr(const CZslFileAttr& p_krOther) { CopyFields(p_krOther); }
    CZslFileAttr& operator=(const CZslFileAttr& p_krOther);
    ~CZslFileAttr() { EndLife(); }

    CClassInstance::CLifePtr Life() const;
    void EndLife() const;
    // The name, a null one read as the empty text.
    const char* NameText() const { return m_sName.c_str() != nullptr ? m_sName.c_str() : ""; }

    YStr m_sName;
    int32_t m_iDir = 0;
    int32_t m_iReadOnly = 0;
    int32_t m_iSize = 0;
    CTime m_xTimeCreate;
    CTime m_xTimeAccess;
    CTime m_xTimeWrite;

private:
    void CopyFields(const CZslFileAttr& p_krOther);

    mutable CClassInstance::CLifePtr m_pxLife;
};

template <>
struct CZslNativeLife<CZslFileAttr>
{
    static CClassInstance::CLifePtr Of(const CZslFileAttr* p_pkRecord)
    {
        return p_pkRecord != nullptr ? p_pkRecord->Life() : nullptr;
    }
};

// Records of a list. Every change ends the lives of the records handed
// out, so a kept reference reports VM error 4 instead of reaching freed
// memory.
class CZslFileList
{
public:
    CZslFileList() = default;
    CZslFileList(const CZslFileList& p_krOther) : m_vxRecords(p_krOther.m_vxRecords) {}
    CZslFileList& operator=(const CZslFileList& p_krOther);
    ~CZslFileList() { Changing(); }

    int32_t NumEntries() const { return static_cast<int32_t>(m_vxRecords.size()); }
    bool IsIndex(int32_t p_iIndex) const { return p_iIndex >= 0 && p_iIndex < NumEntries(); }
    const CZslFileAttr& At(int32_t p_iIndex) const { return m_vxRecords[static_cast<size_t>(p_iIndex)]; }
    CZslFileAttr* Handout(int32_t p_iIndex);

    // The records themselves, for a change; their lives end first.
    std::vector<CZslFileAttr>& Records()
    {
        Changing();
        return m_vxRecords;
    }

private:
    void Changing();

    std::vector<CZslFileAttr> m_vxRecords;
    bool m_bHandedOut = false;
};

// An open stream (null when none); always binary.
struct CZslFile
{
    CZslFile() = default;
    CZslFile(const CZslFile&) = delete;
    CZslFile& operator=(const CZslFile&) = delete;
    ~CZslFile() { Close(); }
    void Close();

    FILE* m_pxFile = nullptr;
};

// Listing limits: folder depth below the base and records in one list.
constexpr int32_t kiFsMaxDepth = 64;
constexpr int32_t kiFsMaxRecords = 100000;
// Longest line GetLn(int) gives however large the length asked for.
constexpr int32_t kiFsMaxLine = 16 * 1024 * 1024;
// The error code of a refused path (access denied).
constexpr int32_t kiFsErrRefused = 5;

// Paths. Names are mapped first where p_bMap; a relative name lies below
// the module's current folder. p_bWildLast lets "*" and "?" stand in the
// last component. False (a log line, error code 5) on a refusal.
bool FsResolve(const YStr& p_krName, bool p_bWrite, bool p_bMap, bool p_bWildLast, YStr& po_rsPath);
// A folder to read or enter: the script roots themselves allowed.
bool FsResolveFolder(const YStr& p_krName, bool p_bMap, YStr& po_rsPath);
// The module's current folder in the "/" form with a final "/".
YStr FsCurrentFolder();
void FsSetCurrentFolder(const YStr& p_krFolder);
// The module's record of the last failed call's error code.
int32_t FsLastError();
void FsSetLastError(int32_t p_iCode);
// A log line on "Zsl.SystemLib", error code 5 and false.
bool FsRefuse(const char* p_pkWhat, const char* p_pkDetail);

// Listings into the list (emptied first); the count, or -1.
int32_t FsReadList(CZslFileList& p_rxList, const YStr& p_krPattern);
int32_t FsReadListEx(CZslFileList& p_rxList, const YStr& p_krBase, const YStr& p_krPattern, bool p_bMap,
                     uint32_t p_iFlags);
constexpr uint32_t kiFsListRecurse = 1;
constexpr uint32_t kiFsListAddPath = 2;
constexpr uint32_t kiFsListIgnoreDirs = 4;

// Operating-system side. One directory entry as found.
struct SZslDirEntry
{
    const char* m_pkName = "";
    bool m_bDir = false;
    bool m_bReadOnly = false;
    // A link or junction: listed, never entered.
    bool m_bReparse = false;
    int64_t m_iSize = 0;
    int64_t m_iTimeCreate = -1;
    int64_t m_iTimeAccess = -1;
    int64_t m_iTimeWrite = -1;
};
// Calls p_fnEntry for each entry of the folder whose name matches the
// wildcard pattern, in the file system's order, until it returns false.
// False (error code recorded) when the folder cannot be read or nothing
// matches.
using FsEntryFn = std::function<bool(const SZslDirEntry&)>;
// The attributes record of an entry, its name after p_krPrefix.
CZslFileAttr FsListRecord(const SZslDirEntry& p_krEntry, const std::string& p_krPrefix);
bool FilesystemHostEnum(const char* p_pkFolder, const char* p_pkPattern, const FsEntryFn& p_fnEntry);
bool FilesystemHostMkDir(const char* p_pkPath);
bool FilesystemHostRename(const char* p_pkOld, const char* p_pkNew);
bool FilesystemHostDeleteFile(const char* p_pkPath);
bool FilesystemHostDeleteTree(const char* p_pkPath);
bool FilesystemHostCopyFile(const char* p_pkSource, const char* p_pkTarget, bool p_bFailIfExists);
// The system's text for the code; empty when it has none.
YStr FilesystemHostErrorText(int32_t p_iCode);

// The system's side of ZslStartProcess, and the editor's full path (the
// Windows folder's notepad.exe; empty where there is none).
int32_t FilesystemHostStartProcess(const char* p_pkProgram, const std::vector<std::string>& p_krvsArgs);
YStr FilesystemHostEditorPath();

// Where Filesystem.CPerforce gets its client library from (tests put a
// double here); null: the program's layer. Returns the former one.
using ZslPerforceApiFactory = std::unique_ptr<IPerforceApi> (*)();
ZslPerforceApiFactory ZslSetPerforceApiFactory(ZslPerforceApiFactory p_pfnFactory);
