#pragma once
// Native classes seen by scripts ("wrapper" classes): the program-wide
// registry of global wrapper class ids, the base of a generated class
// descriptor and the base of a generated instance class.
//
// What a binding generates for native class T:
//   - a descriptor derived from CWrapperClassDesc, constructed with the
//     process and T's static `ms_iGWrpCID` (initially -1), overriding
//     CallStatic, NewInstance and NewReference (through Stamp), and
//     NewStaticMember, IsPrecompiled, IsHandledByReference where they apply;
//   - an instance class derived from CWrapperInst<T>, overriding CallMethod
//     (its cases numbered exactly as the registration record numbers the
//     method slots, base slots passed on to the base class's dispatcher)
//     and Clone, plus the member-holder, native-base-part and value-text
//     hooks where the class has them.
// Dispatchers read their arguments from the context's operand stack, the
// first on top, leave them there and write a result into the cell below.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"

#include <cstdint>
#include <typeinfo>

// Hands out global wrapper class ids in the order in which the classes'
// descriptors are first constructed, the same for every script process.
// Shared by all processes and not locked: creating and destroying script
// systems and registering classes run on one thread.
class CWrapperClassRegistry
{
public:
    CWrapperClassRegistry(const CWrapperClassRegistry&) = delete;
    CWrapperClassRegistry& operator=(const CWrapperClassRegistry&) = delete;

    // The registry, created on first call.
    static CWrapperClassRegistry& Get();
    // Each script system counts itself in while it lives; when the last
    // one leaves, every id handed out returns to -1 and the registry goes.
    static void AddUser();
    static void RemoveUser();

    // Stores the next id into the variable and remembers it.
    void AssignID(int32_t* p_piGlobalId);
    int32_t GetNextID() const { return m_iNextId; }
    int32_t GetUserCount() const { return m_iUsers; }

private:
    CWrapperClassRegistry() = default;
    ~CWrapperClassRegistry();

    static CWrapperClassRegistry* ms_pxInstance;

    int32_t m_iNextId = 0;
    int32_t m_iUsers = 0;
    DynArray<int32_t*> m_vpiAssigned;
};

// The common part of a generated native-class descriptor.
class CWrapperClassDesc : public CClassDesc
{
public:
    // Takes a global id for the class when it has none yet.
    CWrapperClassDesc(CZSLProcess* p_pxProcess, int32_t& p_riGlobalId);
    // Static holders still there go without a context.
    ~CWrapperClassDesc() override;

    // The holder of static member p_iIndex (a member index along the
    // chain), made on first request; null for a member without one.
    CClassInstance* GetStaticMember(int32_t p_iIndex) override;
    void ReleaseStaticMembers(CVMContext* p_pxContext) override;
    int32_t GetGlobalWrapperID() const override { return m_riGlobalId; }

protected:
    // A holder over the static member's storage; null when the class has
    // no static member p_iIndex.
    virtual CClassInstance* NewStaticMember(int32_t p_iIndex);
    // Gives a new instance this descriptor's process and type id.
    CClassInstance* Stamp(CClassInstance* p_pxInstance) const;

private:
    int32_t& m_riGlobalId;
    DynArray<CClassInstance*> m_vpxStatics;
};

// The common part of a generated instance class: introspection, member
// holders over fields of the native object, and the native base part.
class CWrapperInstBase : public CClassInstance
{
public:
    // The type stays "not yet known" until a descriptor stamps it.
    CWrapperInstBase(CZSLProcess* p_pxProcess, uint32_t p_iFlags)
        : CClassInstance(p_pxProcess, kiTypeUnknownWrapper, p_iFlags)
    {
    }
    ~CWrapperInstBase() override;

    // Child 0 is the native base part when there is one, then the members.
    CIntrospectionNode* GetChild(int32_t p_iIndex) override;
    bool HasValue() const override { return HasValueText(); }
    YStr GetValueText() const override { return GetNativeValueText(); }
    // 0 without process or native object.
    int32_t NumChildren() const override;
    // "Wrapper" for the base part, else the member name; "<?>".
    YStr GetChildName(int32_t p_iIndex) const override;

    // Member holders go first, except for a reference.
    void Delete(CVMContext* p_pxContext) override;
    CClassInstance* GetBasePart() const override { return nullptr; }
    // A reference asks its target; otherwise the holder of member p_iIndex,
    // made on first request and kept; null for a member not exposed.
    CClassInstance* GetMemberHolder(int32_t p_iIndex, CZSLProcess* p_pxProcess) override;
    bool IsNativeInstance() const override { return false; }
    bool CarriesNativeObject() const override { return true; }
    // A borrowed object may go away: its member holders go first.
    void OnReleaseData() override;

    virtual bool HasNativeBasePart() const { return false; }
    // Made on first request; null when the class has none.
    virtual CClassInstance* GetNativeBasePart();
    virtual bool HasValueText() const { return false; }
    virtual YStr GetNativeValueText() const { return YStr(); }

    // Each holder forgets its storage and is deleted with the context.
    void ReleaseMemberHolders(CVMContext* p_pxContext);

protected:
    CWrapperInstBase(const CWrapperInstBase& p_krSource) : CClassInstance(p_krSource) {}

    // Member indices 0..n-1 may have holders.
    virtual int32_t NumMemberHolders() const { return 0; }
    // A holder borrowing (flag bit 1) the member's storage inside the
    // native object; null for a member the class does not expose.
    virtual CClassInstance* NewMemberHolder(int32_t) { return nullptr; }
    virtual CClassInstance* NewNativeBasePart() { return nullptr; }

private:
    DynArray<CClassInstance*> m_vpxMembers;
    CClassInstance* m_pxNativeBase = nullptr;
};

// Destroys an object a wrapper owns; a class that may be in use when its
// owner lets go (an event source while it broadcasts) defers that itself
// through DeleteSelf.
template <class T>
void ZslDestroyNative(T* p_pxObject)
{
    if constexpr (requires { p_pxObject->DeleteSelf(); }) {
        if (p_pxObject != nullptr) {
            p_pxObject->DeleteSelf();
        }
    } else {
        delete p_pxObject;
    }
}

// The instance class of native class T: it destroys the object it owns.
template <class T>
class CWrapperInst : public CWrapperInstBase
{
public:
    using NativeType = T;

    explicit CWrapperInst(CZSLProcess* p_pxProcess, uint32_t p_iFlags = 0) : CWrapperInstBase(p_pxProcess, p_iFlags) {}
    ~CWrapperInst() override
    {
        ReleaseMemberHolders(nullptr);
        if ((m_iFlags & kiInstOwnsStorage) != 0) {
            ZslDestroyNative(static_cast<T*>(GetData()));
            SetData(nullptr);
        }
    }

    const std::type_info* GetWrappedType() const final { return &typeid(T); }

    // The object; null when there is none or its owner has gone.
    T* GetNativeObject() const { return static_cast<T*>(GetLiveData()); }
    // The instance owns p_pxObject from here (a constructor's new object).
    void AdoptNativeObject(T* p_pxObject)
    {
        ReleaseMemberHolders(nullptr);
        if ((m_iFlags & kiInstOwnsStorage) != 0) {
            ZslDestroyNative(static_cast<T*>(GetData()));
        }
        SetData(p_pxObject);
        m_iFlags = (m_iFlags & ~kiInstBorrowed) | kiInstOwnsStorage;
    }
    // Deletes an owned object; the instance then holds none.
    void ReleaseNativeObject()
    {
        if ((m_iFlags & kiInstOwnsStorage) != 0 && GetData() != nullptr) {
            ReleaseMemberHolders(nullptr);
            ZslDestroyNative(static_cast<T*>(GetData()));
            SetData(nullptr);
        }
    }

protected:
    CWrapperInst(const CWrapperInst& p_krSource) : CWrapperInstBase(p_krSource) {}
};

// The instance as a wrapper of native type T; null for null and for any
// other holder. A holder has one wrapper base at most, so the native type
// names it.
template <class T>
CWrapperInst<T>* ZslAsWrapper(CClassInstance* p_pxInstance)
{
    const std::type_info* pkType = p_pxInstance != nullptr ? p_pxInstance->GetWrappedType() : nullptr;
    return pkType != nullptr && *pkType == typeid(T) ? static_cast<CWrapperInst<T>*>(p_pxInstance) : nullptr;
}
