#pragma once
// Folder scans into a tree of file records, and file searches over them.
// Scans read every folder by its full path and never change the current
// directory: network threads run while the main thread scans.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YFileTreeNode
{
public:
    static constexpr int32_t kiFile = 0;
    static constexpr int32_t kiFolder = 1;

    YFileTreeNode() = default;
    ~YFileTreeNode();
    YFileTreeNode(const YFileTreeNode&) = delete;
    YFileTreeNode& operator=(const YFileTreeNode&) = delete;

    int32_t m_iKind = kiFile;
    // Owned; files first in listing order, then folders.
    DynArray<YFileTreeNode*> m_apxChildren;
    // A folder's: the sum of the files read below it.
    int64_t m_iSize = 0;
    YStr m_sName;
    // The full path of the holding folder, ending in '\'; empty for the top.
    YStr m_sPath;
    int32_t m_iAttributes = 0;
    // Seconds since 1970.
    int32_t m_iCreated = 0;
    int32_t m_iAccessed = 0;
    int32_t m_iWritten = 0;
};

// One entry of a folder listing.
class CFileScanEntry
{
public:
    YStr m_sName;
    bool m_bFolder = false;
    // A link to elsewhere (junction, symbolic link): listed, never entered.
    bool m_bReparse = false;
    int32_t m_iAttributes = 0;
    int64_t m_iSize = 0;
    int32_t m_iCreated = 0;
    int32_t m_iAccessed = 0;
    int32_t m_iWritten = 0;
};

using YScanProgressFunc = void (*)(const char* p_pkText);

// What a scan needs of the file system, so that the walk runs over any.
class IFileScanSystem
{
public:
    virtual ~IFileScanSystem() = default;
    // The full path of the folder ("" = the current directory); false when
    // it is no folder.
    virtual bool GetFullFolderPath(const YStr& p_krFolder, YStr& po_rsPath) = 0;
    // The entries of the folder (full path ending in '\') that match the
    // pattern, without "." and ".."; false when the folder can't be read.
    virtual bool List(const YStr& p_krPath, const YStr& p_krPattern, DynArray<CFileScanEntry>& po_raxEntries) = 0;
    virtual uint32_t GetTickCount() = 0;
    // Shows the text as the window's title.
    virtual void ShowTitle(void* p_pWindow, const YStr& p_krText) = 0;
};

// Scans deeper than this are cut off with a log line.
constexpr int32_t kiFileScanMaxDepth = 64;

// Reads the folder (and with p_bRecurse every folder below it) into a tree
// the caller owns; null when the folder can't be read. Progress: after more
// than 100 ms since p_iStartTick each folder's path goes to the window's
// title and to the callback (either may be null).
YFileTreeNode* ScanDirectory(IFileScanSystem& p_rxSystem, const YStr& p_krFolder, bool p_bRecurse,
                             const YStr& p_krFilePattern, const YStr& p_krFolderPattern, void* p_pProgressWindow,
                             uint32_t p_iStartTick, YScanProgressFunc p_pfProgress);

// Empties the array and fills it with the full paths of the files found,
// breadth-first; null patterns mean "*". Returns the number of paths.
int32_t FindFiles(IFileScanSystem& p_rxSystem, DynArray<YStr>& po_rasFiles, const char* p_pkFolder, bool p_bRecurse,
                  const char* p_pkFilePattern, const char* p_pkFolderPattern);

// The same on the machine's file system. (Windows)
IFileScanSystem& GetFileScanSystem();
YFileTreeNode* ScanDirectory(const YStr& p_krFolder, bool p_bRecurse, const YStr& p_krFilePattern,
                             const YStr& p_krFolderPattern, void* p_pProgressWindow, uint32_t p_iStartTick,
                             YScanProgressFunc p_pfProgress);
int32_t FindFiles(DynArray<YStr>& po_rasFiles, const char* p_pkFolder, bool p_bRecurse, const char* p_pkFilePattern,
                  const char* p_pkFolderPattern);
