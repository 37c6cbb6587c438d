/*
 * Scans a folder into a tree of nodes with sizes, times and attributes, and can flatten that tree
 * into a list of file paths. ScanDirectory resolves the start folder and calls FileScanFolder,
 * which adds the files and then lets FileScanSubFolders add the folders and recurse into them.
 * Both levels share one CFileScanJob with the settings of the scan. Sizes are summed upwards as
 * each folder is finished.
 */
#include "yem/yFileScan.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <deque>

namespace {

constexpr const char* kpkFileScanChannel = "Yem.FileScan";
constexpr uint32_t kiFileScanProgressMs = 100;

// Lives on the stack of ScanDirectory and refers to the caller's patterns without copying them, so
// it must not outlive that call.
struct CFileScanJob
{
    IFileScanSystem& m_rxSystem;
    bool m_bRecurse;
    const YStr& m_krFilePattern;
    const YStr& m_krFolderPattern;
    void* m_pWindow;
    uint32_t m_iStartTick;
    YScanProgressFunc m_pfProgress;
};

YFileTreeNode* FileScanNewChild(YFileTreeNode& p_rxParent, const CFileScanEntry& p_krEntry, const YStr& p_krPath)
{
    YFileTreeNode* pxChild = new YFileTreeNode;
    pxChild->m_iKind = p_krEntry.m_bFolder ? YFileTreeNode::kiFolder : YFileTreeNode::kiFile;
    pxChild->m_sName = p_krEntry.m_sName;
    // The path is that of the containing folder, with its trailing backslash and without the
    // entry's own name. FindFiles joins the two.
    pxChild->m_sPath = p_krPath;
    // A folder starts at 0 whatever the listing says; its total grows while its contents are
    // scanned and is added to the parent afterwards.
    pxChild->m_iSize = p_krEntry.m_bFolder ? 0 : p_krEntry.m_iSize;
    pxChild->m_iAttributes = p_krEntry.m_iAttributes;
    pxChild->m_iCreated = p_krEntry.m_iCreated;
    pxChild->m_iAccessed = p_krEntry.m_iAccessed;
    pxChild->m_iWritten = p_krEntry.m_iWritten;
    p_rxParent.m_apxChildren.AddEntry(pxChild);
    p_rxParent.m_iSize += pxChild->m_iSize;
    return pxChild;
}

void FileScanReport(CFileScanJob& p_rxJob, const YStr& p_krPath)
{
    // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x60 it is
    // 112. The start tick is not moved, so once 100 ms have passed each further folder is
    // reported.
    if (p_rxJob.m_rxSystem.GetTickCount() - p_rxJob.m_iStartTick <= kiFileScanProgressMs) {
        return;
    }
    if (p_rxJob.m_pWindow != nullptr) {
        p_rxJob.m_rxSystem.ShowTitle(p_rxJob.m_pWindow, p_krPath);
    }
    if (p_rxJob.m_pfProgress != nullptr) {
        p_rxJob.m_pfProgress(p_krPath.c_str());
    }
}

bool FileScanFolder(CFileScanJob& p_rxJob, YFileTreeNode& p_rxNode, const YStr& p_krPath, int32_t p_iDepth);

void FileScanSubFolders(CFileScanJob& p_rxJob, YFileTreeNode& p_rxNode, const YStr& p_krPath, int32_t p_iDepth)
{
    DynArray<CFileScanEntry> axEntries;
    p_rxJob.m_rxSystem.List(p_krPath, p_rxJob.m_krFolderPattern, axEntries);
    for (const CFileScanEntry& krEntry : axEntries) {
        if (!krEntry.m_bFolder) {
            continue;
        }
        YFileTreeNode* pxChild = FileScanNewChild(p_rxNode, krEntry, p_krPath);
        // The folder keeps its node but is not entered. Following reparse points could lead back
        // to a folder above and repeat it.
        if (!p_rxJob.m_bRecurse || krEntry.m_bReparse) {
            continue;
        }
        if (p_iDepth + 1 >= kiFileScanMaxDepth) {
            YLogHook::Log(kpkFileScanChannel, kiLogWarn, "folder %s%s too deep, not entered", p_krPath.c_str(),
                          krEntry.m_sName.c_str());
            continue;
        }
        YStr sChildPath = p_krPath + krEntry.m_sName + "\\";
        // On failure the child is still the last entry, since the recursion adds only to the
        // child's own list, and its size is still 0, so no total needs correcting.
        if (!FileScanFolder(p_rxJob, *pxChild, sChildPath, p_iDepth + 1)) {
            // Gone or unreadable since the listing: left out.
            p_rxNode.m_apxChildren.RemoveLastEntries(1);
            delete pxChild;
            continue;
        }
        p_rxNode.m_iSize += pxChild->m_iSize;
    }
}

bool FileScanFolder(CFileScanJob& p_rxJob, YFileTreeNode& p_rxNode, const YStr& p_krPath, int32_t p_iDepth)
{
    FileScanReport(p_rxJob, p_krPath);
    DynArray<CFileScanEntry> axFiles;
    if (!p_rxJob.m_rxSystem.List(p_krPath, p_rxJob.m_krFilePattern, axFiles)) {
        return false;
    }
    for (const CFileScanEntry& krEntry : axFiles) {
        if (!krEntry.m_bFolder) {
            FileScanNewChild(p_rxNode, krEntry, p_krPath);
        }
    }
    FileScanSubFolders(p_rxJob, p_rxNode, p_krPath, p_iDepth);
    return true;
}

}  // namespace

YFileTreeNode::~YFileTreeNode()
{
    for (YFileTreeNode* pxChild : m_apxChildren) {
        delete pxChild;
    }
}

// The caller owns the returned tree and deletes its top node. Null means that the folder could not
// be resolved or listed.
YFileTreeNode* ScanDirectory(IFileScanSystem& p_rxSystem, const YStr& p_krFolder, bool p_bRecurse,
                             const YStr& p_krFilePattern, const YStr& p_krFolderPattern, void* p_pProgressWindow,
                             uint32_t p_iStartTick, YScanProgressFunc p_pfProgress)
{
    YStr sPath;
    if (!p_rxSystem.GetFullFolderPath(p_krFolder, sPath) || sPath.IsEmpty()) {
        return nullptr;
    }
    // Names are appended to the path directly, so it has to end in a backslash.
    if (sPath.c_str()[sPath.GetLength() - 1] != '\\') {
        sPath += '\\';
    }
    CFileScanJob xJob{p_rxSystem,        p_bRecurse,   p_krFilePattern, p_krFolderPattern,
                      p_pProgressWindow, p_iStartTick, p_pfProgress};
    YFileTreeNode* pxTop = new YFileTreeNode;
    pxTop->m_iKind = YFileTreeNode::kiFolder;
    pxTop->m_sName = p_krFolder;
    if (!FileScanFolder(xJob, *pxTop, sPath, 0)) {
        delete pxTop;
        return nullptr;
    }
    return pxTop;
}

int32_t FindFiles(IFileScanSystem& p_rxSystem, DynArray<YStr>& po_rasFiles, const char* p_pkFolder, bool p_bRecurse,
                  const char* p_pkFilePattern, const char* p_pkFolderPattern)
{
    po_rasFiles.Clear();
    YFileTreeNode* pxTop =
        ScanDirectory(p_rxSystem, YStr(p_pkFolder), p_bRecurse, YStr(p_pkFilePattern ? p_pkFilePattern : "*"),
                      YStr(p_pkFolderPattern ? p_pkFolderPattern : "*"), nullptr, 0, nullptr);
    if (pxTop == nullptr) {
        return 0;
    }
    // Walks level by level, so files nearer the start folder come first: with a.txt, c.txt and
    // sub\b.txt the list holds a.txt, c.txt, b.txt.
    std::deque<const YFileTreeNode*> xQueue{pxTop};
    while (!xQueue.empty()) {
        const YFileTreeNode* pkNode = xQueue.front();
        xQueue.pop_front();
        for (const YFileTreeNode* pkChild : pkNode->m_apxChildren) {
            if (pkChild->m_iKind == YFileTreeNode::kiFolder) {
                xQueue.push_back(pkChild);
            } else {
                po_rasFiles.AddEntry(pkChild->m_sPath + pkChild->m_sName);
            }
        }
    }
    delete pxTop;
    return po_rasFiles.NumEntries();
}
