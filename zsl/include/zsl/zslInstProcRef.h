#pragma once
// A procedure reference value: a method index on a target object. The
// target is a reference instance owned by the value. Native code fires a
// script callback stored this way through CProcRef::Call.
#include "yem/DynArray.h"
#include "zsl/zslInstance.h"

#include <cstdint>

class CScriptValue;
class CZSLSystem;

class CProcRef
{
public:
    CProcRef() = default;
    CProcRef(const CProcRef&) = delete;
    ~CProcRef();
    // Takes a new reference to the other's target and its method index;
    // assigning a procref to itself keeps it.
    CProcRef& operator=(const CProcRef& p_krOther);

    // The same object and method index; two unset procrefs are equal.
    bool IsSameAs(const CProcRef& p_krOther) const;
    // Deletes the target reference; the method index becomes -1.
    void Clear();
    bool IsNull() const { return m_pxTarget == nullptr; }
    // The target while its object lives; null for an unset procref or one
    // whose object was deleted or invalidated.
    CClassInstance* GetLiveTarget() const;

    // Calls the referenced method with the arguments (first to last) on the
    // system's default context; the result gets the method's return type.
    // False, with a log line, for an unset or dead procref or a failed call.
    bool Call(CZSLSystem& p_rxSystem, const DynArray<CScriptValue>& p_krArgs, CScriptValue& po_rxResult) const;

    CClassInstance* m_pxTarget = nullptr;  // owned reference
    int32_t m_iMethod = -1;
};

class CInstProcRef : public CClassInstance
{
public:
    using ValueType = CProcRef;
    static constexpr int32_t kiTypeId = kiTypeProcRef;

    // Owning: no target, method index -1.
    explicit CInstProcRef(CZSLProcess* p_pxProcess);
    CInstProcRef(CZSLProcess* p_pxProcess, CReferenceMode);
    // An owning value frees its target reference first.
    ~CInstProcRef() override;

    // Null for an unbound or dead reference.
    CProcRef* GetValue() const { return static_cast<CProcRef*>(GetLiveData()); }
    // Points the value at method p_iMethod of the object of p_pxObject
    // (null: no target); false without a value.
    bool SetTarget(CClassInstance* p_pxObject, int32_t p_iMethod);

    // Slots 0 and 1 have nothing to do; 2 to 7 are the procref methods.
    bool CallMethod(int32_t p_iIndex, CVMContext* p_pxContext) override;
    CClassInstance* Clone() const override { return new CInstProcRef(*this); }
    CClassInstance* GetBasePart() const override { return nullptr; }
    CClassInstance* GetMemberHolder(int32_t, CZSLProcess*) override { return nullptr; }
    bool IsNativeInstance() const override { return true; }
    bool CarriesNativeObject() const override { return true; }
    int32_t GetValueKind() const final { return kiTypeProcRef; }

private:
    CInstProcRef(const CInstProcRef& p_krSource) : CClassInstance(p_krSource) {}
};
