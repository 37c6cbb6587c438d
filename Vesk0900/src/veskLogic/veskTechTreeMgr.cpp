// Loading of the filter files and the filter table.
#include "veskLogic/veskTechTreeMgr.h"
#include "veskLogic/veskTechTreeDef.h"
#include "veskLogic/veskTechTreeFilter.h"
#include "veskLogic/veskTechTreeLog.h"

#include "yem/yLog.h"
#include "yem/yPathFuncs.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace Vesk {

namespace {

// Settles the order in which files load (later files win on the start
// tree), so it must not depend on how the file system enumerates.
int CompareNoCase(const YStr& p_krA, const YStr& p_krB)
{
    return p_krA.CompareNoCase(p_krB.c_str());
}

// The folder is walked with all its subfolders. A folder that can't be opened gives an empty list,
// and a failing step ends the walk with the files found so far.
int32_t ListFiles(const char* p_pkFolder, const char* p_pkPattern, DynArray<YStr>& po_rvsFiles)
{
    namespace fs = std::filesystem;
    po_rvsFiles.Clear();
    std::error_code xError;
    fs::recursive_directory_iterator xIt(p_pkFolder, fs::directory_options::skip_permission_denied, xError);
    for (; !xError && xIt != fs::recursive_directory_iterator(); xIt.increment(xError)) {
        if (xIt->is_regular_file(xError) && YMatchWildcard(xIt->path().filename().string().c_str(), p_pkPattern)) {
            // The generic form has '/' between folders on every platform, so the sort order does
            // not depend on the separator.
            po_rvsFiles.AddEntry(YStr(xIt->path().generic_string().c_str()));
        }
    }
    po_rvsFiles.QSort(0, po_rvsFiles.NumEntries() - 1,
                      [](const YStr& p_krA, const YStr& p_krB) { return CompareNoCase(p_krA, p_krB) < 0; });
    return po_rvsFiles.NumEntries();
}

// These live outside the manager, so a lister or debug output that was set stays in force after
// Destroy().
CTechTreeMgr* g_pxInstance = nullptr;
CTechTreeMgr::FileListFunc g_pfListFiles = &ListFiles;
CTechTreeMgr::DebugOutputFunc g_pfTechDebugOutput = nullptr;

}  // namespace

// The manager is created at the first call and has an empty filter table until Load() has run.
CTechTreeMgr& CTechTreeMgr::Get()
{
    if (g_pxInstance == nullptr) {
        g_pxInstance = new CTechTreeMgr();
    }
    return *g_pxInstance;
}

// References from Get() end here. The next Get() makes a new, empty manager, so filter indices
// held by definitions find nothing until filters are loaded again.
void CTechTreeMgr::Destroy()
{
    delete g_pxInstance;
    g_pxInstance = nullptr;
}

// Null brings the built-in lister back. The pointer is thus never null, and Load() calls it
// without a check.
void CTechTreeMgr::SetFileLister(FileListFunc p_pfList)
{
    g_pfListFiles = p_pfList != nullptr ? p_pfList : &ListFiles;
}

void CTechTreeMgr::SetDebugOutput(DebugOutputFunc p_pfOutput)
{
    g_pfTechDebugOutput = p_pfOutput;
}

CTechTreeMgr::CTechTreeMgr() = default;

// The filter entries point into m_xFilterDB, so the table and the name index must be emptied
// together with it.
void CTechTreeMgr::Reset()
{
    m_xStartTree.Clear();
    m_xFilterDB.Clear();
    m_vxFilters.Clear();
    m_xNameIndex.Clear();
    ClearTechTreePaths();
}

// Reads all files first and builds the filter table once at the end, because the entries keep
// pointers to nodes of the joined database. Returns the number of files accepted. Loading again
// numbers the filters anew, so indices from an earlier load may then mean other filters.
int32_t CTechTreeMgr::Load(const YStr& p_krFolder)
{
    m_sFolder = p_krFolder;
    Reset();
    DynArray<YStr> vsFiles;
    g_pfListFiles(m_sFolder.c_str(), "*.ttree", vsFiles);
    int32_t iAccepted = 0;
    for (const YStr& krFile : vsFiles) {
        iAccepted += LoadFilterFile(krFile.c_str()) ? 1 : 0;
    }
    AddFilters(YStr(), m_xFilterDB.FindNode("Filters", true), 0);
    return iAccepted;
}

// The start tree part is merged before the filters are checked, so it stays in even if the file is
// then refused. A file without filters is accepted.
bool CTechTreeMgr::LoadFilterFile(const char* p_pkPath)
{
    CPropDB xFile;
    if (xFile.Load(p_pkPath).IsFailed()) {
        TechTreeLog(kiLogError, "can't load filter file (%s)", p_pkPath);
        return false;
    }
    const CPropDB::CNode* pkRoot = xFile.GetRoot();
    if (const CPropDB::CNode* pkStart = pkRoot->Find("StartTT")) {
        // Merges in append mode: a non-empty value of a later file overrides an earlier one, and
        // an empty value leaves it alone.
        m_xStartTree.GetRootNode()->Merge(*pkStart, false);
        // The merge worked on the nodes directly and may have put copies in place of shared ones,
        // so remembered paths could lead to the old nodes.
        m_xStartTree.ForgetPathCache();
    }
    CPropDB::CNode* pxFilters = pkRoot->Find("Filters");
    if (pxFilters == nullptr) {
        return true;
    }
    // One report per file: messages of earlier files do not belong to it.
    YOK xErrors;
    if (!ValidateTechTreeFilter(pxFilters, xErrors)) {
        if (g_pfTechDebugOutput != nullptr) {
            g_pfTechDebugOutput(YStr::Create("YOK:Dump: %s", xErrors.ToString().c_str()).c_str());
        }
        TechTreeLog(kiLogError, "file (%s) is not a valid techtree filter file", p_pkPath);
        return false;
    }
    // Done before the join, so the operand files are read once at load and not again for each tree
    // built.
    ResolveFileOperands(pxFilters, 0);
    m_xFilterDB.FindNode("Filters", true)->Join(*pxFilters);
    return true;
}

// The name is taken relative to the settings folder, and a path leading out of it is refused.
// Needs m_sFolder, which Load() sets before it reads any file.
bool CTechTreeMgr::LoadOperandFile(const YStr& p_krName, CPropDB& po_rxDB) const
{
    YStr sPath;
    if (!YConfinePath(m_sFolder.c_str(), p_krName.c_str(), sPath)) {
        TechTreeLog(kiLogError, "filter operand file (%s) lies outside the settings folder", p_krName.c_str());
        return false;
    }
    return po_rxDB.Load(sPath.c_str()).IsOk();
}

// A node with op, value and path together is taken as a modificator; any other is just walked
// through. The walk does not enter a modificator, so file ops inside loaded operand contents are
// not resolved.
void CTechTreeMgr::ResolveFileOperands(CPropDB::CNode* p_pxNode, int32_t p_iDepth) const
{
    CPropDB::CNode* pxOp = p_pxNode->Find("op");
    CPropDB::CNode* pxValue = p_pxNode->Find("value");
    if (pxOp == nullptr || pxValue == nullptr || p_pxNode->Find("path") == nullptr) {
        if (p_iDepth < CPropDB::kiMaxDepth) {
            for (int32_t i = 0; i < p_pxNode->NumChildren(); ++i) {
                ResolveFileOperands(p_pxNode->GetChild(i), p_iDepth + 1);
            }
        }
        return;
    }
    const YStr sOp = pxOp->Value().ToLower();
    if (!IsTechTreeFileOp(sOp) || pxValue->Value().IsEmpty()) {
        return;
    }
    CPropDB xOperand;
    if (LoadOperandFile(pxValue->Value(), xOperand)) {
        // The file name gives way to the value of the operand's root, and the root's children join
        // those of the value node.
        pxValue->SetValueS(YStr(), xOperand.GetRoot()->Value());
        pxValue->Join(*xOperand.GetRoot());
    } else {
        pxValue->SetValueS(YStr(), YStr());
    }
    // Cuts the four letters of "file": "appendfile" becomes "append" and "replacefile" becomes
    // "replace".
    pxOp->SetValueS(YStr(), sOp.Left(sOp.GetLength() - 4));
}

// Goes through the groups depth first and numbers the filters in that order, so the indices follow
// from the joined files. A filter "Speed" in group "Race" is named "/Filters/Race/Speed". As in
// the validation, a "priority" child makes a node a filter.
void CTechTreeMgr::AddFilters(const YStr& p_krPrefix, CPropDB::CNode* p_pxNode, int32_t p_iDepth)
{
    const YStr sName = p_krPrefix + "/" + p_pxNode->Name();
    if (p_pxNode->Find("priority") == nullptr) {
        if (p_iDepth < CPropDB::kiMaxDepth) {
            for (int32_t i = 0; i < p_pxNode->NumChildren(); ++i) {
                AddFilters(sName, p_pxNode->GetChild(i), p_iDepth + 1);
            }
        }
        return;
    }
    const int32_t iIndex = m_vxFilters.NewEntry();
    CFilterEntry& rxEntry = m_vxFilters[iIndex];
    rxEntry.m_sName = sName;
    rxEntry.m_pxNode = p_pxNode;
    m_xNameIndex.Set(sName, iIndex);
    const CPropDB::CNode* pkMods = p_pxNode->Find("Modificators");
    for (int32_t i = 0; pkMods != nullptr && i < pkMods->NumChildren(); ++i) {
        const CPropDB::CNode* pkPath = pkMods->GetChild(i)->Find("path");
        // A path changed by several modificators of one filter is listed once, where it first
        // appears.
        if (pkPath != nullptr && rxEntry.m_vsPaths.FindEntry(pkPath->Value()) < 0) {
            rxEntry.m_vsPaths.AddEntry(pkPath->Value());
        }
    }
}

// Adjusts the start of the name only: "Filters/Race" and "\Filters/Race" both become
// "/Filters/Race", the form AddFilters() stores. Separators further in are left as they are.
// Returns -1 if there is no such filter.
int32_t CTechTreeMgr::GetFilterIdx(const YStr& p_krName) const
{
    YStr sName = p_krName;
    if (sName.GetAt(0) == '\\') {
        sName.SetAt(0, '/');
    }
    if (sName.GetAt(0) != '/') {
        sName.Insert(0, '/');
    }
    int32_t iIndex = -1;
    return m_xNameIndex.Find(sName, iIndex) ? iIndex : -1;
}

// An index outside the table gives a shared empty entry instead of a failure, so callers can read
// its name or paths without a check. Code that uses the node must test it for null.
const CTechTreeMgr::CFilterEntry& CTechTreeMgr::GetEntry(int32_t p_iIndex) const
{
    static const CFilterEntry s_xEmpty;
    if (p_iIndex < 0 || p_iIndex >= m_vxFilters.NumEntries()) {
        return s_xEmpty;
    }
    return m_vxFilters[p_iIndex];
}

YStr CTechTreeMgr::GetFilterPath(int32_t p_iIndex) const
{
    return GetEntry(p_iIndex).m_sName;
}

// Adds to the list without emptying it, and a path that two filters touch appears twice.
void CTechTreeMgr::CollectFilterPaths(const DynArray<int32_t>& p_krviEnabled, const DynArray<int32_t>& p_krviDisabled,
                                      DynArray<YStr>& po_rvsPaths) const
{
    for (const DynArray<int32_t>* pkList : {&p_krviEnabled, &p_krviDisabled}) {
        for (int32_t iIndex : *pkList) {
            for (const YStr& krPath : GetEntry(iIndex).m_vsPaths) {
                po_rvsPaths.AddEntry(krPath);
            }
        }
    }
}

// Works on the enabled and disabled lists, so it gives the paths that recent switches may have
// changed, not those of every active filter.
void CTechTreeMgr::CollectFilterPaths(const CTechTreeDef& p_krDef, DynArray<YStr>& po_rvsPaths) const
{
    CollectFilterPaths(p_krDef.GetEnabled(), p_krDef.GetDisabled(), po_rvsPaths);
}

}  // namespace Vesk
