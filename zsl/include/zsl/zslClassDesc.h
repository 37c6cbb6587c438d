#pragma once
// The descriptor of one script-visible class in one process: name, ids,
// base class, member fields, constants and method table, with the virtual
// operations that create instances, run static methods and archive the
// class. Descriptors are owned by the process's type manager.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslProgram.h"
#include "zsl/zslType.h"

#include <cstdint>

class CClassInstance;
class CScriptClassDesc;
class CVMContext;
class CZSLProcess;
class YArc;

// One member field of a class.
class CClassMember
{
public:
    CClassMember() = default;
    explicit CClassMember(const CParamDecl& p_krDecl) : m_sName(p_krDecl.m_sName), m_xType(p_krDecl.m_xType) {}

    bool operator==(const CClassMember& p_krOther) const;
    bool operator!=(const CClassMember& p_krOther) const { return !(*this == p_krOther); }
    // Name, short type form, exported byte, static byte.
    bool DoArc(YArc& p_rxArc);

    YStr m_sName;
    CTypePart m_xType;
    uint8_t m_iExported = 0;
    uint8_t m_iStatic = 0;
};

class CClassMemberList : public DynArray<CClassMember>
{
public:
    // The first member of that name (case-sensitive); -1.
    int32_t FindByName(const YStr& p_krName) const;
    bool operator==(const CClassMemberList& p_krOther) const;
    // int32 count, then each member; a damaged count drops the archive.
    bool DoArc(YArc& p_rxArc);
};

class CClassDesc
{
public:
    explicit CClassDesc(CZSLProcess* p_pxProcess);
    CClassDesc(const CClassDesc&) = delete;
    CClassDesc& operator=(const CClassDesc&) = delete;
    virtual ~CClassDesc();

    // Runs static method p_iIndex on the context's operand stack; false
    // when the class does not serve it.
    virtual bool CallStatic(int32_t p_iIndex, CVMContext* p_pxContext);
    // The holder of static member p_iIndex; null when there is none.
    virtual CClassInstance* GetStaticMember(int32_t p_iIndex);
    // A new instance, or one in reference mode; null for a class that has
    // no instances.
    virtual CClassInstance* NewInstance();
    virtual CClassInstance* NewReference();
    // Name, generation, base id, type id, members, constants, method table,
    // inherited member and slot counts. Counts and ids that cannot be
    // right drop the archive with a log line; returns whether it is open.
    virtual bool DoArc(YArc& p_rxArc);
    virtual void ReleaseStaticMembers(CVMContext* p_pxContext);
    virtual int32_t GetGlobalWrapperID() const { return -1; }
    // A native class that is the exported form of a script class.
    virtual bool IsPrecompiled() const { return false; }
    virtual bool IsHandledByReference() const { return false; }
    // False for a native class recorded before its natives are written: its
    // methods fail, so the program makes none of its objects.
    virtual bool IsBound() const { return true; }
    // Script classes, without a dynamic_cast on the call path.
    virtual CScriptClassDesc* AsScriptClass() { return nullptr; }
    // Bytes of a value type whose instances hold a fixed-size, trivially
    // copied value (0 for any other class), and that value's default written
    // to po_pValue: arrays keep such values in one block.
    virtual int32_t GetInlineValueSize() const { return 0; }
    virtual void WriteDefaultValue(void* /*po_pValue*/) const {}

    // Base chain lookups. A damaged program may chain its bases into a
    // loop: every walk ends after kiMaxBaseDepth steps.
    static constexpr int32_t kiMaxBaseDepth = 1024;
    // True when this class is p_pkOther or one of its bases.
    bool IsBaseOf(const CClassDesc* p_pkOther) const;
    // The descriptor p_iSteps up the base chain; null when a step has no
    // valid base.
    CClassDesc* GetBaseClass(int32_t p_iSteps) const;
    // Whether the base chain ends without a loop within kiMaxBaseDepth.
    bool HasSoundBaseChain() const;
    // The class whose own entry serves slot p_iSlot; null when the slot
    // ends empty.
    const CClassDesc* GetSlotOwner(int32_t p_iSlot) const;

    // Members of the bases first, then the class's own.
    int32_t GetMemberCount() const { return m_iInheritedMembers + m_vxMembers.NumEntries(); }
    // "<?>" for an index that no class of the chain has.
    YStr GetMemberName(int32_t p_iIndex) const;
    bool FindMemberInHierarchy(const YStr& p_krName, bool p_bSearchBases) const;
    // The index within the owner's own members or constants; -1 when no
    // class of the chain has the name.
    int32_t FindMemberOrConst(const YStr& p_krName, const CClassDesc** po_ppkOwner, bool* po_pbConst) const;

    // Removes the procedures of the method table from the process.
    void RemoveProcedures();

    CZSLProcess* GetProcess() const { return m_pxProcess; }

    YStr m_sName;
    int32_t m_iGeneration = 0;
    int32_t m_iBaseTypeId = kiTypeNone;
    int32_t m_iTypeId = kiTypeNone;
    CClassMemberList m_vxMembers;
    CClassConstList m_vxConsts;
    CMethodTable m_xMethods;
    int32_t m_iInheritedMembers = 0;
    int32_t m_iInheritedSlots = 0;

protected:
    // Logs on channel "Zsl" at level error when the process has a log.
    void LogError(const char* p_pkFormat, ...) const;

private:
    CClassDesc* GetDirectBase() const;
    bool CheckArchivedFields(YArc& p_rxArc) const;

    CZSLProcess* m_pxProcess;
};

// True when p_pkClass is p_pkBase or derives from it.
bool IsDerivedFrom(const CClassDesc* p_pkClass, const CClassDesc* p_pkBase);

// Whether assigning values of a type may use its op_Assign: always with
// p_bOverride; else the element type of p_pkElement (when given) or
// p_iTypeId must not have a slot 2 that is there but not exported.
bool HasAccessibleAssign(CZSLProcess* p_pxProcess, bool p_bOverride, const CTypeRefExt* p_pkElement, int32_t p_iTypeId);
