#pragma once
// The type table of one script process: every type id with its name and
// class descriptor, and the names in a hash of 1024 sorted buckets.
#include "DynArray.h"
#include "yStr.h"
#include "zslType.h"

#include <cstdint>

class CClassDesc;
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

    explicit CTypeMgr(CZSLProcess* p_pxProcess) : m_pxProcess(p_pxProcess) {}
    CTypeMgr(const CTypeMgr&) = delete;
    CTypeMgr& operator=(const CTypeMgr&) = delete;
    ~CTypeMgr();

    // The names of the built-in types 0..17.
    void RegisterBuiltinTypes();
    int32_t RegisterBuiltinType(const YStr& p_rkName, int32_t p_iTypeId);
    // -1, with an internal error on the process, for an id outside 256..8191.
    int32_t RegisterWrapperType(const YStr& p_rkName, int32_t p_iTypeId);
    // The next script id from 8192; the type manager owns the descriptor.
    int32_t AddScriptType(const YStr& p_rkName, CClassDesc* p_pxDesc);
    // Removes the entry and its descriptor; false when the slot is empty.
    // Ids are not handed out again.
    bool RemoveType(int32_t p_iTypeId);
    void Clear();

    bool IsTypeIDValid(int32_t p_iTypeId) const { return GetType(p_iTypeId) != nullptr; }
    const CTypeEntry* GetType(int32_t p_iTypeId) const;
    const CClassDesc* GetClassDesc(int32_t p_iTypeId) const;
    int32_t FindTypeByName(const YStr& p_rkName) const;

    // "null", "<unknown wrapper type>", the name, or "<unknown type>".
    YStr GetTypeName(int32_t p_iTypeId) const;
    // "^" for a pointer, the name, and with p_bWithSignatures a callable's
    // "<ret@param...>".
    YStr GetSignatureTypeText(const CTypePart& p_krType, bool p_bWithSignatures) const;

private:
    struct CNameEntry
    {
        YStr m_sName;
        int32_t m_iTypeId = kiTypeNone;
    };
    using CEntryTable = DynArray<CTypeEntry*>;
    using CNameBucket = DynArray<CNameEntry>;

    static int32_t CompareName(const CNameEntry& p_krEntry, const YStr& p_krName);
    // The table holding p_iTypeId and the index in it; null for ids below 0.
    CEntryTable* TableOf(int32_t p_iTypeId, int32_t& po_riIndex);
    const CEntryTable* TableOf(int32_t p_iTypeId, int32_t& po_riIndex) const;
    int32_t AddEntry(const YStr& p_rkName, int32_t p_iTypeId, CClassDesc* p_pxDesc);
    CNameBucket& BucketOf(const YStr& p_rkName) { return m_axNames[p_rkName.Hash() & (kiNameBuckets - 1)]; }
    const CNameBucket& BucketOf(const YStr& p_rkName) const
    {
        return m_axNames[p_rkName.Hash() & (kiNameBuckets - 1)];
    }
    void InsertName(const YStr& p_rkName, int32_t p_iTypeId);
    void RemoveName(const YStr& p_rkName);

    CEntryTable m_vpxBuiltin;
    CEntryTable m_vpxWrapper;
    CEntryTable m_vpxScript;
    CNameBucket m_axNames[kiNameBuckets];
    CZSLProcess* m_pxProcess;
};
