#pragma once
// The type table of one script process: every type id with its name and
// class descriptor, the names in a hash of 1024 sorted buckets, the
// variable-name prefixes of some types and the map from global wrapper
// class ids to this process's type ids.
#include "DynArray.h"
#include "yStr.h"
#include "zslType.h"

#include <cstdint>

class CClassDesc;
class CVMContext;
class CZSLProcess;

// One type: its name and its descriptor (none for the simple types).
class CTypeEntry
{
public:
    CTypeEntry(const YStr& p_rkName, CClassDesc* p_pxDesc) : m_sName(p_rkName), m_pxDesc(p_pxDesc) {}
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
    int32_t RegisterBuiltinType(const YStr& p_rkName, int32_t p_iTypeId);
    // -1, with an internal error on the process, for an id outside 256..8191.
    int32_t RegisterWrapperType(const YStr& p_rkName, int32_t p_iTypeId);
    // The next script id from 8192; the type manager owns the descriptor.
    int32_t AddScriptType(const YStr& p_rkName, CClassDesc* p_pxDesc);
    // Puts the descriptor into the entry of a registered id, deleting the
    // one there; false (and the descriptor is not taken) for an id without
    // entry.
    bool SetClassDesc(int32_t p_iTypeId, CClassDesc* p_pxDesc);
    // Inserted before older prefixes of the same id.
    void SetTypePrefix(int32_t p_iTypeId, const YStr& p_rkPrefix);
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
    int32_t FindTypeByName(const YStr& p_rkName) const;
    // "A.B" and "C" try "A.B.C", then "A.C", then "C"; -1 when none is a
    // valid type.
    int32_t FindTypeInScope(const YStr& p_rkScope, const YStr& p_rkName) const;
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
    static uint32_t HashName(const YStr& p_rkName);

private:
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
    int32_t AddEntry(const YStr& p_rkName, int32_t p_iTypeId, CClassDesc* p_pxDesc);
    CNameBucket& BucketOf(const YStr& p_rkName) { return m_axNames[HashName(p_rkName) & (kiNameBuckets - 1)]; }
    const CNameBucket& BucketOf(const YStr& p_rkName) const
    {
        return m_axNames[HashName(p_rkName) & (kiNameBuckets - 1)];
    }
    void InsertName(const YStr& p_rkName, int32_t p_iTypeId);
    void RemoveName(const YStr& p_rkName, int32_t p_iTypeId);
    void ReleaseStaticMembers();
    void RemoveAll(CEntryTable& p_rxTable, int32_t p_iFirstId);

    CEntryTable m_vpxBuiltin;
    CEntryTable m_vpxWrapper;
    CEntryTable m_vpxScript;
    DynArray<CPrefixEntry> m_vxPrefixes;
    CNameBucket m_axNames[kiNameBuckets];
    DynArray<int32_t> m_viGlobalIds;
    CZSLProcess* m_pxProcess;
};
