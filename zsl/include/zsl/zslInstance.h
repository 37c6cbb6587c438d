#pragma once
// The run-time holder of every script-visible object: a script object, a
// native object, or a built-in value. A holder owns its storage, borrows a
// native object, or is a reference standing for another holder's object.
//
// A holder that uses storage owned by another holder (a reference, a clone)
// keeps a link to that holder's life, so an access after the owner died is
// detected instead of reading freed memory.
#include "yem/yStr.h"
#include "zsl/zslIntrospection.h"
#include "zsl/zslType.h"
#include "zsl/zslValue.h"

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>

class CInstArray;
class CScriptInstance;
class CVMContext;
class CZSLProcess;

constexpr uint32_t kiInstReference = 0x1;
constexpr uint32_t kiInstBorrowed = 0x2;
constexpr uint32_t kiInstOwnsStorage = 0x4;
constexpr uint32_t kiInstNotReferenceable = 0x8;
constexpr uint32_t kiInstInvalidationMsg = 0x10;
// Deleted while a method of the object was running: members and life are
// gone, the holder stays until the last use of it ends.
constexpr uint32_t kiInstDeleted = 0x40000000u;
constexpr uint32_t kiInstInvalidated = 0x80000000u;

// Selects the reference-mode constructor of an instance class.
struct CReferenceMode
{};
inline constexpr CReferenceMode kxReferenceMode{};

class CClassInstance : public CIntrospectionNode
{
public:
    CClassInstance(CZSLProcess* p_pxProcess, int32_t p_iTypeId, uint32_t p_iFlags)
        : m_pxProcess(p_pxProcess), m_iTypeId(p_iTypeId), m_iFlags(p_iFlags)
    {
    }
    CClassInstance& operator=(const CClassInstance&) = delete;
    // A reference drops its data; the instance frees nothing itself.
    ~CClassInstance() override;

    // Introspection.
    CIntrospectionNode* GetChild(int32_t p_iIndex) override;
    // The type name; "<uninitialized reference>" without a process.
    YStr GetName() const override;
    bool HasValue() const override { return m_iTypeId <= kiTypeBitset; }
    YStr GetValueText() const override;
    int32_t NumChildren() const override;
    YStr GetChildName(int32_t p_iIndex) const override;
    bool IsPointer() const override { return (m_iFlags & kiInstReference) != 0; }

    // Runs method p_iIndex on the context; false when the class has no such
    // method.
    virtual bool CallMethod(int32_t p_iIndex, CVMContext* p_pxContext) = 0;
    virtual void Delete(CVMContext* p_pxContext);
    // A new holder of the same class sharing the data, without referenced
    // instance. It never owns the storage: only its source frees that.
    virtual CClassInstance* Clone() const = 0;
    virtual CClassInstance* GetBasePart() const = 0;
    virtual CClassInstance* GetMemberHolder(int32_t p_iIndex, CZSLProcess* p_pxProcess) = 0;
    virtual bool IsNativeInstance() const = 0;
    virtual bool CarriesNativeObject() const = 0;
    virtual void OnReleaseData() {}
    // A holder standing for native storage (a pointer member of a native
    // object) writes its new target there after an assignment or a reset,
    // and takes the storage's current target when it is fetched for use.
    virtual void OnTargetChanged() {}
    virtual void OnMemberFetch() {}
    // The kinds the VM's hot paths ask for, without a dynamic_cast.
    virtual CScriptInstance* AsScriptInstance() { return nullptr; }
    virtual const CInstArray* AsArray() const { return nullptr; }
    virtual CInstArray* AsArray() { return nullptr; }
    // The built-in value type (vector to procref) whose value the data is,
    // subclasses included; kiTypeNone for any other holder.
    virtual int32_t GetValueKind() const { return kiTypeNone; }
    // The native type of a wrapper instance; null for other holders.
    virtual const std::type_info* GetWrappedType() const { return nullptr; }

    // A new reference to the object of p_pxSource (a plain copy for a
    // holder that is not referenceable); null for null.
    static CClassInstance* CreateReference(CClassInstance* p_pxSource);
    // p_pxHolder becomes a reference to the object of p_pxSource.
    static void RebindReference(CClassInstance* p_pxSource, CClassInstance* p_pxHolder);
    // An empty reference target; the flags stay.
    void Reset();

    CClassInstance* GetLastBasePart();
    // The native object behind the holder; null for an empty or dead
    // reference and for a chain without a native object.
    void* GetNativePtr() const;
    // RaiseIfInvalid, then GetNativePtr; null for null.
    static void* GetNative(CClassInstance* p_pxInstance, CVMContext* p_pxContext);
    // Reports error 4 on the context for an invalidated holder with data or
    // a holder whose storage owner has died; returns whether it did.
    bool RaiseIfInvalid(CVMContext* p_pxContext) const;
    // False, and nothing changes, for a holder that owns its storage.
    bool SetBorrowedPtr(void* p_pNative);

    // Calls method p_iIndex with the arguments (first one on top) on the
    // context and stores the result word in p_pxResult. False when the
    // frame could not be opened or script code could not run.
    bool CallWithArgs(int32_t p_iIndex, const DynArray<CScriptValue>* p_pkArgs, CScriptValue* p_pxResult,
                      CVMContext& p_rxContext);

    CClassInstance* GetReferenced() const { return m_pxRefInst; }
    void* GetData() const { return m_pData; }
    // The data, or null once the holder that owns it has died.
    void* GetLiveData() const { return IsDangling() ? nullptr : m_pData; }
    // New storage of the holder's own, or none.
    void SetData(void* p_pData);
    // The holder that owns the storage this one uses has been destroyed.
    // Inline: every boxed load of the interpreter asks.
    bool IsDangling() const
    {
        if (m_pxLink != nullptr && !m_pxLink->m_bAlive) {
            return true;
        }
        // The link proved the target alive; the target may use storage of
        // yet another holder.
        return m_pxRefInst != nullptr && m_pxRefInst->m_pxLink != nullptr && !m_pxRefInst->m_pxLink->m_bAlive;
    }

    // The life of whoever owns a holder's data; once it ends the holder
    // dangles (no data, error 4 on use).
    struct CLife
    {
        bool m_bAlive = true;
    };
    using CLifePtr = std::shared_ptr<CLife>;
    // Ties borrowed data to an outside owner's life (a native object that
    // can die before the holders that show it).
    void TieDataLife(CLifePtr p_pxLife) { m_pxLink = std::move(p_pxLife); }
    // The life that guards the data of a holder not owning it (null: none).
    const CLifePtr& GetLinkedLife() const { return m_pxLink; }
    // Every holder sharing this one's object dangles from now on, those
    // made later as well.
    void EndLife() { OwnLife()->m_bAlive = false; }
    // Shows p_pNative as a borrowed object that is not referenceable (null:
    // an empty reference), guarded by the life of its owner; no hook runs.
    void ShowNative(void* p_pNative, CLifePtr p_pxLife);
    // No other holder ever took this one's life or stood for it, and it
    // stands for no other: nothing outside knows it.
    bool IsUnshared() const
    {
        return m_pxLife == nullptr && m_pxLink == nullptr && m_pxRefInst == nullptr && m_pxRootHolder == nullptr;
    }

    CZSLProcess* m_pxProcess;
    int32_t m_iTypeId;
    uint32_t m_iFlags;
    CClassInstance* m_pxRootHolder = nullptr;

protected:
    // The field copy of Clone.
    CClassInstance(const CClassInstance& p_krSource);

private:
    CLifePtr OwnLife() const;
    // The life that guards this holder's data for a holder sharing it.
    CLifePtr DataLife() const;
    void DropData();
    void ReferTo(CClassInstance* p_pxTarget);
    void BindTo(CClassInstance* p_pxSource);
    // The instance a reference to this one stands for; null when there is
    // none to refer to.
    CClassInstance* ReferenceTarget() const;

    CClassInstance* m_pxRefInst = nullptr;
    void* m_pData = nullptr;
    mutable CLifePtr m_pxLife;
    CLifePtr m_pxLink;
};

// The live value behind a holder of built-in value class TInst (or one
// derived from it); null for null, another class or a holder without live
// value.
template <class TInst>
typename TInst::ValueType* ZslLiveValue(CClassInstance* p_pxInstance)
{
    if (p_pxInstance == nullptr || p_pxInstance->GetValueKind() != TInst::kiTypeId) {
        return nullptr;
    }
    return static_cast<typename TInst::ValueType*>(p_pxInstance->GetLiveData());
}
