#pragma once
// The type table of one script process: every type id with its name and
// class descriptor, the names in a hash of 1024 sorted buckets, the
// variable-name prefixes of some types and the map from global wrapper
// class ids to this process's type ids.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslType.h"

#include <cstdint>

class CClassDesc;
class CVMContext;
class CZSLProcess;
class YArc;

// One type: its name and its descriptor (none for the simple types).
class CTypeEntry
{
public:
    CTypeEntry(const YStr& p_krName, CClassDesc* p_pxDesc) : m_sName(p_krName), m_pxDesc(p_pxDesc) {}
    CTypeEntry(const CTypeEntry&) = delete;
    CTypeEntry& operator=(const CTypeEntry&) = delete;
    ~CTypeEntry();

    bool IsPlain() const { return m_pxDesc == nullptr; }
    bool IsBuiltin() const;

    YStr m_sName;
    CClassDesc* m_pxDesc;  // owned
};

class CTypeMgr
{
public:
    static constexpr int32_t kiNameBuckets = 1024;
    // The global id map grows in these steps; a global id beyond the cap is
    // refused (the registry never hands out that many).
    static constexpr int32_t kiGlobalIdStep = 2048;
    static constexpr int32_t kiMaxGlobalId = 1 << 20;

    explicit CTypeMgr(CZSLProcess* p_pxProcess) : m_pxProcess(p_pxProcess) {}
    CTypeMgr(const CTypeMgr&) = delete;
    CTypeMgr& operator=(const CTypeMgr&) = delete;
    ~CTypeMgr();

    CZSLProcess* GetProcess() const { return m_pxProcess; }

    // Registration.
    void RegisterBuiltinTypes();
    int32_t RegisterBuiltinType(const YStr& p_krName, int32_t p_iTypeId);
    // -1, with an internal error on the process, for an id outside 256..8191.
    int32_t RegisterWrapperType(const YStr& p_krName, int32_t p_iTypeId);
    // The next script id from 8192; the type manager owns the descriptor.
    int32_t AddScriptType(const YStr& p_krName, CClassDesc* p_pxDesc);
    // Puts the descriptor into the entry of a registered id, deleting the
    // one there; false (and the descriptor is not taken) for an id without
    // entry.
    bool SetClassDesc(int32_t p_iTypeId, CClassDesc* p_pxDesc);
    // Inserted before older prefixes of the same id.
    void SetTypePrefix(int32_t p_iTypeId, const YStr& p_krPrefix);
    // The newest prefix of the id; empty when it has none.
    YStr GetTypePrefix(int32_t p_iTypeId) const;

    // Ids that the next wrapper registration starts from: 256 + this.
    int32_t NumWrapperSlots() const { return m_vpxWrapper.NumEntries(); }
    int32_t NumScriptSlots() const { return m_vpxScript.NumEntries(); }

    // Global wrapper class ids.
    // -1 for an id this process has not registered.
    int32_t GetTypeFromGlobalTypeID(int32_t p_iGlobalId) const;
    // False for a negative id or one beyond kiMaxGlobalId.
    bool MapGlobalTypeID(int32_t p_iGlobalId, int32_t p_iTypeId);

    // Lookups.
    bool IsTypeIDValid(int32_t p_iTypeId) const { return GetType(p_iTypeId) != nullptr; }
    // Null for 2147483647, invalid ids and empty slots.
    const CTypeEntry* GetType(int32_t p_iTypeId) const;
    const CClassDesc* GetClassDesc(int32_t p_iTypeId) const;
    CClassDesc* GetClassDesc(int32_t p_iTypeId);
    // Case-sensitive; -1 when absent.
    int32_t FindTypeByName(const YStr& p_krName) const;
    // "A.B" and "C" try "A.B.C", then "A.C", then "C"; -1 when none is a
    // valid type.
    int32_t FindTypeInScope(const YStr& p_krScope, const YStr& p_krName) const;
    // False for the simple types, true for script classes, else the
    // descriptor's answer.
    bool IsHandledByReference(int32_t p_iTypeId) const;

    // Text forms.
    // "null", "<unknown wrapper type>", the name, or "<unknown type>".
    YStr GetTypeName(int32_t p_iTypeId) const;
    // "unknown type", or the name as "^name" for a pointer and "ref name"
    // for a reference.
    YStr FormatTypeRef(const CTypePart& p_krType) const;
    // FormatTypeRef, then a blank and the declared name when there is one.
    YStr FormatDeclaration(const CTypeRef& p_krType) const;
    // "^" for a pointer, the name, and with p_bWithSignatures a callable's
    // "<ret@param...>".
    YStr GetSignatureTypeText(const CTypePart& p_krType, bool p_bWithSignatures) const;

    // Removal and teardown; ids are never handed out again.
    // Only for script classes: their procedures go too.
    bool RemoveScriptType(int32_t p_iTypeId);
    // Removes the entry and its descriptor; false when the slot is empty.
    bool RemoveType(int32_t p_iTypeId);
    // Static members of every class are released on the process's default
    // context first, then every type goes.
    void Clear();

    // Creates the static members of every script class in id order.
    void CreateStaticMembers();

    // The hash of the name hash: h = 9h + c over the signed bytes.
    static uint32_t HashName(const YStr& p_krName);

    // ---- rebuilds: previous descriptors set aside while classes recompile ----
    // Moves the live descriptor of a valid id into a new pending entry; the
    // live entry keeps its name without descriptor. Whether the map gained
    // the id.
    bool AddPendingType(int32_t p_iTypeId);
    bool HasPendingEntry(int32_t p_iTypeId) const;
    // The previous descriptor's entry; null when none.
    const CTypeEntry* GetPendingEntry(int32_t p_iTypeId) const;
    // Every rebuilt class must keep its member list (live instances depend
    // on the layout). False with the first failing live descriptor (null
    // when its entry has none).
    bool ValidatePendingClasses(CClassDesc** po_ppxOffending) const;
    // Drops the previous descriptors with their procedures.
    void CommitPendingClasses();
    // Puts the previous descriptors back and drops the new ones with their
    // procedures; classes new in the failed build stay.
    void RollbackPendingClasses();
    int32_t NumPendingEntries() const { return m_vpxPending.NumEntries(); }

    // ---- source-file records ----
    struct CSourceRecord
    {
        YStr m_sFile;
        // Windows file time in 100 ns steps since 1601; 0: none stored.
        uint64_t m_iTime = 0;
    };
    // The record of the name (exact), appended when new; its time is reset
    // so the file counts as changed until UpdateSourceTimes.
    int32_t GetClassRecordIndex(const YStr& p_krFileName);
    // False for an unknown name and for a file that cannot be opened.
    bool IsSourceFileUnchanged(const YStr& p_krFileName) const;
    // Sorts the list (case-insensitive) and inserts every recorded file not
    // yet in it that is not unchanged (deleted files included).
    void AddChangedSourceFiles(DynArray<YStr>& p_rvsFiles) const;
    // Stores the current times of the records named in the list (0 for a
    // file that cannot be read). Returns the number of records.
    int32_t UpdateSourceTimes(const DynArray<YStr>& p_krFiles);
    int32_t NumSourceRecords() const { return m_vxSources.NumEntries(); }
    const CSourceRecord& GetSourceRecord(int32_t p_iIndex) const { return m_vxSources[p_iIndex]; }
    // The last-write time of a file through the add-on mapping; false when
    // it cannot be read.
    static bool ReadSourceFileTime(const YStr& p_krFileName, uint64_t& po_riTime);

    // ---- archive ----
    static constexpr int32_t kiDigestSize = 16;
    // Bound of a loaded script class table.
    static constexpr int32_t kiMaxScriptClasses = 1 << 20;
    // MD2 over every native class descriptor from id 256 up: an archive
    // compiled against other bindings is refused.
    void ComputeWrapperDigest(uint8_t po_aiDigest[kiDigestSize]);
    // Digest, script classes, source records. Reading replaces the script
    // classes; a digest that differs sets the process's last error and
    // reads nothing more. Returns whether the archive is still open.
    bool DoArc(YArc& p_rxArc);
    // Removes every script class, empties the script table (ids start at
    // 8192 again), the pending entries and the source records.
    void ClearScriptTypes();

private:
    struct CPendingPair
    {
        int32_t m_iTypeId = kiTypeNone;
        int32_t m_iIndex = -1;
    };
    using CPendingBucket = DynArray<CPendingPair>;
    static constexpr int32_t kiPendingBuckets = 1024;

    const CPendingPair* FindPending(int32_t p_iTypeId) const;
    void ClearPending();
    bool DoArcScriptClasses(YArc& p_rxArc);
    bool ReadScriptClass(YArc& p_rxArc, int32_t p_iIndex);
    bool DoArcSourceRecords(YArc& p_rxArc);

    struct CNameEntry
    {
        YStr m_sName;
        int32_t m_iTypeId = kiTypeNone;
    };
    struct CPrefixEntry
    {
        YStr m_sPrefix;
        int32_t m_iTypeId = kiTypeNone;
    };
    using CEntryTable = DynArray<CTypeEntry*>;
    using CNameBucket = DynArray<CNameEntry>;

    static int32_t CompareName(const CNameEntry& p_krEntry, const YStr& p_krName);
    // The table holding p_iTypeId and the index in it; null for ids below 0.
    CEntryTable* TableOf(int32_t p_iTypeId, int32_t& po_riIndex);
    const CEntryTable* TableOf(int32_t p_iTypeId, int32_t& po_riIndex) const;
    CTypeEntry** SlotOf(int32_t p_iTypeId);
    int32_t AddEntry(const YStr& p_krName, int32_t p_iTypeId, CClassDesc* p_pxDesc);
    CNameBucket& BucketOf(const YStr& p_krName) { return m_axNames[HashName(p_krName) & (kiNameBuckets - 1)]; }
    const CNameBucket& BucketOf(const YStr& p_krName) const
    {
        return m_axNames[HashName(p_krName) & (kiNameBuckets - 1)];
    }
    void InsertName(const YStr& p_krName, int32_t p_iTypeId);
    void RemoveName(const YStr& p_krName, int32_t p_iTypeId);
    void ReleaseStaticMembers();
    void RemoveAll(CEntryTable& p_rxTable, int32_t p_iFirstId);

    CEntryTable m_vpxBuiltin;
    CEntryTable m_vpxWrapper;
    CEntryTable m_vpxScript;
    DynArray<CPrefixEntry> m_vxPrefixes;
    CNameBucket m_axNames[kiNameBuckets];
    DynArray<int32_t> m_viGlobalIds;
    DynArray<CTypeEntry*> m_vpxPending;
    CPendingBucket m_axPending[kiPendingBuckets];
    DynArray<CSourceRecord> m_vxSources;
    CZSLProcess* m_pxProcess;
};

// Source file lists are sorted ignoring case, as file names compare on the
// platform.
void SortFileNames(DynArray<YStr>& p_rvsFiles);
// The index of the name in a sorted list, or where it belongs as
// -(position + 1).
int32_t FindSortedFileName(const DynArray<YStr>& p_krFiles, const YStr& p_krName);
