#pragma once
// The holder of one class level of an object of a script class. The most
// derived level's holder owns the member values of its class and the
// holder of its base class, which may be another script level or a native
// class's holder. Member indices count along the chain: the bases' members
// first, then the class's own.
#include "yem/DynArray.h"
#include "zsl/zslInstance.h"

#include <cstdint>

class CClassMember;
class CScriptClassDesc;

class CScriptInstance : public CClassInstance
{
public:
    // The base part from the base class's descriptor, then the members
    // (class-typed ones with their constructors run on the context).
    CScriptInstance(CVMContext* p_pxContext, int32_t p_iTypeId);
    // An empty reference: no data, base part or members.
    CScriptInstance(CZSLProcess* p_pxProcess, int32_t p_iTypeId, CReferenceMode);
    // Empties the member list; Delete frees members and base part.
    ~CScriptInstance() override;

    // Introspection: the base part first ("Base"), then the members by
    // global index.
    CIntrospectionNode* GetChild(int32_t p_iIndex) override;
    int32_t NumChildren() const override;
    YStr GetChildName(int32_t p_iIndex) const override;

    // Opens a frame for the slot's procedure; an inherited slot runs on the
    // base part; slot 2 without procedure is the member-wise assignment.
    // False for a slot without procedure.
    bool CallMethod(int32_t p_iIndex, CVMContext* p_pxContext) override;
    // Members through the context (destructors run), then the base part,
    // then the holder; a reference frees only itself.
    void Delete(CVMContext* p_pxContext) override;
    CClassInstance* Clone() const override;
    CClassInstance* GetBasePart() const override;
    // Instance members only; statics are the descriptor's.
    CClassInstance* GetMemberHolder(int32_t p_iIndex, CZSLProcess* p_pxProcess) override;
    bool IsNativeInstance() const override { return false; }
    CScriptInstance* AsScriptInstance() override { return this; }
    bool CarriesNativeObject() const override { return false; }

    // The default op_Assign: the source on the stack top, own members copied
    // in list order, a reference to this holder in the result slot below.
    bool AssignMembers(CVMContext* p_pxContext);

    int32_t GetMemberValueCount() const { return m_vpxMembers.NumEntries(); }
    // Member value p_iSlot of this level; null outside.
    CClassInstance* GetMemberValue(int32_t p_iSlot) const
    {
        return p_iSlot >= 0 && p_iSlot < m_vpxMembers.NumEntries() ? m_vpxMembers[p_iSlot] : nullptr;
    }
    CScriptClassDesc* GetClass() const;

private:
    CScriptInstance(const CScriptInstance& p_krSource);

    void CreateMembers(CVMContext* p_pxContext);
    void DeleteMembers(CVMContext* p_pxContext);
    // Whether a frame of the context runs a method on one of its levels.
    bool RunsMethod(CVMContext* p_pxContext) const;
    // Deletes the members and native base part of every level and ends the
    // object's life; the level holders stay.
    void Hollow(CVMContext* p_pxContext);
    CClassInstance* NewMember(const CClassMember& p_krMember, CVMContext* p_pxContext) const;
    // The level of a source object that has this level's class.
    const CScriptInstance* FindSameLevel(CClassInstance* p_pxSource) const;
    bool AssignMember(int32_t p_iMember, CClassInstance* p_pxSource, CVMContext* p_pxContext);

    CClassInstance* m_pxBase = nullptr;
    DynArray<CClassInstance*> m_vpxMembers;
};
