#pragma once
// The descriptor of a class written in script source: its constant pool,
// the numbering of its member fields, its static members, its source-file
// record, the script classes it refers to and those that refer to it, and
// the rebuild mark of incremental compilation. A script class may stand on
// a precompiled native class, which then makes its instances and serves
// its static calls. The part that makes instances and static holders is in
// zslScriptInstMake.cpp, with the instances.
#include "yem/DynArray.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProgram.h"

#include <cstdint>
#include <utility>

class CScriptClassDesc : public CClassDesc
{
public:
    explicit CScriptClassDesc(CZSLProcess* p_pxProcess);
    // Static holders still there are deleted without running script code.
    ~CScriptClassDesc() override;
    CScriptClassDesc* AsScriptClass() override { return this; }

    // Forwarded to the native implementation or, for an inherited slot, to
    // the base; otherwise opens a frame for the slot's procedure. False for
    // a slot without procedure.
    bool CallStatic(int32_t p_iIndex, CVMContext* p_pxContext) override;
    // p_iIndex counts members along the chain; null for anything but an
    // own static member that has a holder.
    CClassInstance* GetStaticMember(int32_t p_iIndex) override;
    // A script object's holder (members made on the process's default
    // context), or the native implementation's instance; null for a class
    // whose bases loop.
    CClassInstance* NewInstance() override;
    CClassInstance* NewReference() override;
    // The common part, constant pool, member slot map, source record index
    // and referenced types. A slot map or reference list that cannot be
    // right drops the archive with a log line.
    bool DoArc(YArc& p_rxArc) override;
    void ReleaseStaticMembers(CVMContext* p_pxContext) override;

    // Appends one slot map entry per own member (nothing with a native
    // implementation).
    void LayoutMembers();
    // One holder per static member, once; class-typed values have their
    // constructor run on the process's default context.
    void CreateStaticMembers();
    // The previous descriptor of a rebuilt class hands its statics over.
    void ExchangeStaticMembers(CScriptClassDesc& p_rxOther);

    // Marks this class and, transitively, every class that depends on it.
    void MarkForRebuild();
    // Marked, or derived from a marked script class (the mark is then
    // stored along the chain).
    bool NeedsRebuild();
    // Enters this class in the dependants of every class it refers to.
    void RegisterAsDependant();
    // The position of another script class in the referenced types
    // (inserted when new); other ids come back unchanged.
    int32_t ResolveTypeID(int32_t p_iTypeId);

    CConstPool m_xConstPool;
    DynArray<CClassInstance*> m_vpxStatics;
    // Per own member: its instance member index, or its static holder index
    // with bit 31 set.
    DynArray<int32_t> m_viMemberSlots;
    int32_t m_iSourceRecord = -1;
    bool m_bRebuild = false;
    bool m_bStaticsCreated = false;
    // Not owned: the native class's descriptor lives in the type table.
    CClassDesc* m_pxNativeImpl = nullptr;
    // Sorted, without duplicates.
    DynArray<int32_t> m_viReferencedTypes;
    DynArray<int32_t> m_viDependants;

private:
    CScriptClassDesc* GetScriptClass(int32_t p_iTypeId) const;
    CClassInstance* NewStaticHolder(const CClassMember& p_krMember);
    void DeleteStaticHolder(const CClassMember& p_krMember, CClassInstance* p_pxHolder, CVMContext& p_rxContext);
    bool CheckMemberSlots() const;
    bool CheckReferencedTypes() const;
};

// Adds p_iValue at its sorted position unless it is there; returns its
// index.
int32_t InsertSortedUnique(DynArray<int32_t>& p_rviValues, int32_t p_iValue);
