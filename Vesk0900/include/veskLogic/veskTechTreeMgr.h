#pragma once
// Turns the filter files ("*.ttree") below the settings folder into tech
// trees: their "StartTT" blocks make the shared start tree, their "Filters"
// blocks the named, prioritised filters that a definition switches on.
#include "veskLogic/veskTechTree.h"
#include "yem/DynArray.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "yem/yStrHash.h"

#include <cstdint>

namespace Vesk {

class CTechTreeDef;

class CTechTreeMgr
{
public:
    // One filter of the table.
    struct CFilterEntry
    {
        YStr m_sName;                        // "/Filters/Group/Name"
        CPropDB::CNode* m_pxNode = nullptr;  // in the filter database
        DynArray<YStr> m_vsPaths;            // distinct "path" values
    };

    // Lists the files below a folder (subfolders included) that match the
    // wildcard; returns their number.
    using FileListFunc = int32_t (*)(const char* p_pkFolder, const char* p_pkPattern, DynArray<YStr>& po_rvsFiles);
    // Receives the validation report of a refused file.
    using DebugOutputFunc = void (*)(const char* p_pkText);

    // The single instance, made on first use.
    static CTechTreeMgr& Get();
    // Deletes the instance (client shutdown); the next Get makes a new one.
    static void Destroy();

    // Both default to what needs no platform: the standard file-system
    // listing and no debug output.
    static void SetFileLister(FileListFunc p_pfList);
    static void SetDebugOutput(DebugOutputFunc p_pfOutput);
    // Reports go to the debugger output. (Windows)
    static void UseProcessOutputs();

    CTechTreeMgr();
    CTechTreeMgr(const CTechTreeMgr&) = delete;
    CTechTreeMgr& operator=(const CTechTreeMgr&) = delete;

    void SetSettingsFolder(const YStr& p_krFolder) { m_sFolder = p_krFolder; }
    const YStr& GetSettingsFolder() const { return m_sFolder; }

    // Empties everything, then loads every filter file below the folder;
    // returns the number of files whose filters were accepted.
    int32_t Load(const YStr& p_krFolder);
    // True when the file's filters were accepted or it had none.
    bool LoadFilterFile(const char* p_pkPath);

    int32_t GetFilterIdx(const YStr& p_krName) const;
    YStr GetFilterPath(int32_t p_iIndex) const;
    int32_t NumEntries() const { return m_xNameIndex.NumEntries(); }
    // Size of the filter table: valid indices are 0..NumFilters() - 1.
    int32_t NumFilters() const { return m_vxFilters.NumEntries(); }
    // The entry; an empty one for -1 and any index outside the table.
    const CFilterEntry& GetEntry(int32_t p_iIndex) const;

    CTechTree BuildTechTree(const CTechTreeDef& p_krDef, const CTechTree& p_krStart) const;
    CTechTree GetTechTree(const CTechTreeDef& p_krDef) const;
    CTechTree GetTechTree(const CTechTreeDef& p_krDef, const CTechTree& p_krStart) const;

    // Appends the paths of the enabled, then the disabled entries.
    void CollectFilterPaths(const DynArray<int32_t>& p_krviEnabled, const DynArray<int32_t>& p_krviDisabled,
                            DynArray<YStr>& po_rvsPaths) const;
    void CollectFilterPaths(const CTechTreeDef& p_krDef, DynArray<YStr>& po_rvsPaths) const;

    // Game-model code extends the start tree with derived branches.
    CTechTree& GetStartTree() { return m_xStartTree; }
    const CTechTree& GetStartTree() const { return m_xStartTree; }
    const CPropDB& GetFilterDB() const { return m_xFilterDB; }

private:
    void Reset();
    void AddFilters(const YStr& p_krPrefix, CPropDB::CNode* p_pxNode, int32_t p_iDepth);
    void ResolveFileOperands(CPropDB::CNode* p_pxNode, int32_t p_iDepth) const;
    // Loads a file named by a filter, confined to the settings folder.
    bool LoadOperandFile(const YStr& p_krName, CPropDB& po_rxDB) const;
    void BuildInto(const CTechTreeDef& p_krDef, const CTechTree& p_krStart, CTechTree& po_rxTree,
                   int32_t p_iDepth) const;
    void SortByPriority(DynArray<int32_t>& p_rviFilters) const;
    double PriorityOf(int32_t p_iIndex) const;
    void ApplyModificator(const CPropDB::CNode& p_krMod, CTechTree& p_rxTree) const;
    void ApplyFileOperand(const YStr& p_krPath, const CPropDB::CNode& p_krValue, bool p_bReplace,
                          CTechTree& p_rxTree) const;

    YStr m_sFolder;
    DynArray<CFilterEntry> m_vxFilters;
    YStrHash<int32_t> m_xNameIndex;
    CPropDB m_xFilterDB;
    CTechTree m_xStartTree;
};

}  // namespace Vesk
