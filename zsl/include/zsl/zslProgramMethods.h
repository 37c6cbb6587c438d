#pragma once
// The method table of a class: one slot per method index (0 constructor,
// 1 destructor, 2 op_Assign, then the class's methods). A derived class's
// table is at least as long as its base's and keeps the base's indices; a
// slot holds nothing, an inherited marker, or an entry the table owns.
//
// A class descriptor keeps its table in its public field `m_xMethods`,
// built with the descriptor's process and the descriptor itself; inherited
// slots are resolved through the descriptor's base type id.
#include "yem/DynArray.h"
#include "zsl/zslMethodSig.h"
#include "zsl/zslType.h"

#include <cstdint>

class CClassDesc;
class CTypeMgr;
class CZSLProcess;
class YArc;

// Slot kinds; the markers are the values compiled code and archives know.
constexpr int32_t kiSlotEmpty = 0;
constexpr int32_t kiSlotInherited = -1;
// Inherited, but the class has an own method of the same name: name and
// signature lookups pass it by unless asked to include it.
constexpr int32_t kiSlotHidden = -2;
constexpr int32_t kiSlotEntry = 1;

// Method entry flags.
constexpr int32_t kiMethodStatic = 0x01;
constexpr int32_t kiMethodExported = 0x02;
// NewInstance passes this level and constructs on the next one down.
constexpr int32_t kiMethodSkipLevelCtor = 0x04;
constexpr int32_t kiMethodTakesContext = 0x10;
// Set while a usage report runs; never archived.
constexpr int32_t kiMethodUsed = 0x20;

// Procedure numbers: none, and a body-less method that succeeds at once.
constexpr int32_t kiProcNone = -1;
constexpr int32_t kiProcEmptyBody = -2;

class CMethodEntry
{
public:
    bool IsStatic() const { return (m_iFlags & kiMethodStatic) != 0; }
    bool IsExported() const { return (m_iFlags & kiMethodExported) != 0; }
    bool TakesContext() const { return (m_iFlags & kiMethodTakesContext) != 0; }

    // int32 flags (the usage mark written as 0), int32 procedure number,
    // signature, return type in the long form. Returns whether the archive
    // is still open.
    bool DoArc(YArc& p_rxArc);

    int32_t m_iProcId = kiProcNone;
    CMethodSignature m_xSignature;
    CTypeRef m_xReturnType{kiTypeVoid, kiQualValue};
    int32_t m_iFlags = 0;
};

class CMethodTable
{
public:
    CMethodTable(CZSLProcess* p_pxProcess, const CClassDesc* p_pkOwner) : m_pxProcess(p_pxProcess), m_pkOwner(p_pkOwner)
    {
    }
    CMethodTable(const CMethodTable&) = delete;
    CMethodTable& operator=(const CMethodTable&) = delete;
    ~CMethodTable() { SetSlotCount(0); }

    // Changing the slots.
    int32_t GetSlotCount() const { return m_vxSlots.NumEntries(); }
    // New slots are empty; entries of removed slots are deleted.
    void SetSlotCount(int32_t p_iCount);
    // Puts a fresh entry into slot p_iSlot (deleting an old one); null for
    // a slot outside the table.
    CMethodEntry* NewEntry(int32_t p_iSlot);
    // Appends a slot holding a fresh entry; returns its index.
    int32_t AppendEntry();
    // Empty or one of the inherited markers; deletes an entry held there.
    void SetMarker(int32_t p_iSlot, int32_t p_iMarker);
    // The base's shape: as many slots as the base table; each slot where
    // the base has anything becomes inherited (an own entry there goes).
    void InheritLayout(const CMethodTable& p_krBase);

    // Reading one level.
    // kiSlotEmpty for a slot outside the table.
    int32_t GetSlotKind(int32_t p_iSlot) const;
    // The own entry; null for empty and inherited slots.
    CMethodEntry* GetOwnEntry(int32_t p_iSlot) const;

    // Queries resolving inherited slots through the bases.
    const CMethodEntry* GetEntry(int32_t p_iSlot) const;
    // -1 for empty and inherited slots (these are not resolved).
    int32_t GetProcID(int32_t p_iSlot) const;
    // Empty slots give a shared empty signature and a shared void type.
    const CMethodSignature& GetSignature(int32_t p_iSlot) const;
    const CTypeRef& GetReturnType(int32_t p_iSlot) const;
    bool IsStatic(int32_t p_iSlot) const;
    bool IsExported(int32_t p_iSlot) const;
    bool TakesContext(int32_t p_iSlot) const;
    // Slot 2 of the class or the nearest base that has an own entry there.
    bool HasAssignOperator(bool p_bExportedOnly) const;

    // Lookups by name or signature; -1 when nothing matches.
    int32_t FindBySignature(const CMethodSignature& p_krSignature, bool p_bIncludeHidden) const;
    // A name that matches only when case is ignored: the spelling mistake
    // the compiler wants to point out.
    int32_t FindMethodIgnoreCase(const YStr& p_krName) const;
    int32_t FindMethod(const YStr& p_krName) const;
    int32_t FindOwnMethod(const YStr& p_krName) const;
    bool HasMethod(const YStr& p_krName) const { return FindMethod(p_krName) >= 0; }
    bool IsOverloaded(const YStr& p_krName) const;
    // Appends every visible slot callable with the call's argument types.
    void FindCompatible(const CMethodSignature& p_krCall, DynArray<int32_t>& po_rviSlots) const;
    // The exact match alone when there is one, else the compatible slots.
    void FindCandidates(const CMethodSignature& p_krCall, DynArray<int32_t>& po_rviSlots) const;
    // The only candidate; -1 for none or several.
    int32_t FindExactOverload(const CMethodSignature& p_krCall) const;

    // int32 slot count, then per slot a tag byte (0 empty, 1 inherited,
    // 2 hidden, 3 entry) and for an entry its record. A damaged count or
    // tag drops the archive; returns whether it is still open.
    bool DoArc(YArc& p_rxArc);

    CZSLProcess* GetProcess() const { return m_pxProcess; }
    const CClassDesc* GetOwner() const { return m_pkOwner; }

private:
    // The table a -1/-2 slot defers to; null when the base is missing.
    const CMethodTable* GetBaseTable() const;
    // The table whose own entry a slot resolves to, and that entry.
    const CMethodEntry* ResolveEntry(int32_t p_iSlot) const;
    // The name a slot answers to (resolved); null for an empty slot.
    const YStr* GetSlotName(int32_t p_iSlot) const;
    const CTypeMgr* GetTypeMgr() const;
    bool DoArcSlot(YArc& p_rxArc, int32_t p_iSlot);

    // A slot: a marker (empty, -1, -2) or an owned entry.
    struct CSlot
    {
        int32_t m_iKind = kiSlotEmpty;
        CMethodEntry* m_pxEntry = nullptr;
    };

    CZSLProcess* m_pxProcess;
    const CClassDesc* m_pkOwner;
    DynArray<CSlot> m_vxSlots;
};

class CProcCode;
// Sets the used mark of the methods the procedure calls statically, on its
// own object or on its base: what the code itself names. The compiler and
// the loader both call it, so a loaded program has the compiled marks.
void MarkCalledMethodsUsed(CTypeMgr& p_rxTypes, const CProcCode& p_krProc);
