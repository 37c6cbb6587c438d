#pragma once
// A procedure reference value: a method index on a target object. The
// target is a reference instance owned by the value.
#include "zsl/zslInstance.h"

#include <cstdint>

class CProcRef
{
public:
    CClassInstance* m_pxTarget = nullptr;  // owned reference
    int32_t m_iMethod = -1;
};

class CInstProcRef : public CClassInstance
{
public:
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

    // Only the constructor and destructor slots, which have nothing to do.
    bool CallMethod(int32_t p_iIndex, CVMContext*) override { return p_iIndex == 0 || p_iIndex == 1; }
    CClassInstance* Clone() const override { return new CInstProcRef(*this); }
    CClassInstance* GetBasePart() const override { return nullptr; }
    CClassInstance* GetMemberHolder(int32_t, CZSLProcess*) override { return nullptr; }
    bool IsNativeInstance() const override { return true; }
    bool CarriesNativeObject() const override { return true; }

private:
    CInstProcRef(const CInstProcRef& p_krSource) : CClassInstance(p_krSource) {}
};
