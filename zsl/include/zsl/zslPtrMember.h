#pragma once
// Pointer members of native objects that scripts assign. The native object
// keeps the pointer together with the life of whoever owns what it points
// to, so neither native code nor a script follows it once that owner died.
// The member's holder is a reference of the pointee's class: an assignment
// or reset through it is written into the storage, and the storage's
// current target is taken over whenever the holder is fetched.
#include "zsl/zslInstance.h"

#include <cstdint>
#include <utility>

class CZSLProcess;

class CZslPtrSlot
{
public:
    // The target; null when there is none or its owner has died.
    void* GetRaw() const { return m_pxLife == nullptr || m_pxLife->m_bAlive ? m_pTarget : nullptr; }
    // The target as stored, dead or alive.
    void* GetStored() const { return m_pTarget; }
    const CClassInstance::CLifePtr& GetLife() const { return m_pxLife; }
    // A null life: the target lives at least as long as the slot.
    void SetRaw(void* p_pTarget, CClassInstance::CLifePtr p_pxLife)
    {
        m_pTarget = p_pTarget;
        m_pxLife = p_pTarget != nullptr ? std::move(p_pxLife) : nullptr;
    }

private:
    void* m_pTarget = nullptr;
    CClassInstance::CLifePtr m_pxLife;
};

template <class T>
class CZslPtrMember : public CZslPtrSlot
{
public:
    T* Get() const { return static_cast<T*>(GetRaw()); }
    void Set(T* p_pxTarget, CClassInstance::CLifePtr p_pxLife) { SetRaw(p_pxTarget, std::move(p_pxLife)); }
};

// The holder's target into the slot, and the slot's target into the holder
// when they differ.
void ZslStorePtrSlot(const CClassInstance& p_krHolder, CZslPtrSlot& p_rxSlot);
void ZslPullPtrSlot(CClassInstance& p_rxHolder, const CZslPtrSlot& p_krSlot);
// Gives the new holder the type (deleting it and giving null when the
// process has none) and the slot's current target.
CClassInstance* ZslSetUpPtrMember(CClassInstance* p_pxHolder, int32_t p_iTypeId, const CZslPtrSlot& p_krSlot);
int32_t ZslTypeOfGlobalId(CZSLProcess* p_pxProcess, int32_t p_iGlobalId);
// The holder of a pointer member to a simple value of that type id.
CClassInstance* ZslNewScalarPtrMember(CZSLProcess* p_pxProcess, CZslPtrSlot* p_pxSlot, int32_t p_iTypeId);

template <class TInst>
class CZslPtrMemberHolder final : public TInst
{
public:
    CZslPtrMemberHolder(CZSLProcess* p_pxProcess, CZslPtrSlot* p_pxSlot)
        : TInst(p_pxProcess, kiInstReference), m_pxSlot(p_pxSlot)
    {
    }
    void OnTargetChanged() override { ZslStorePtrSlot(*this, *m_pxSlot); }
    void OnMemberFetch() override { ZslPullPtrSlot(*this, *m_pxSlot); }

private:
    CZslPtrSlot* m_pxSlot;
};

// The holder of a pointer member to an object of the generated instance
// class TInst, whose class has that global wrapper id; null without slot.
template <class TInst>
CClassInstance* ZslNewPtrMemberHolder(CZSLProcess* p_pxProcess, int32_t p_iGlobalId, CZslPtrSlot* p_pxSlot)
{
    if (p_pxSlot == nullptr) {
        return nullptr;
    }
    return ZslSetUpPtrMember(new CZslPtrMemberHolder<TInst>(p_pxProcess, p_pxSlot),
                             ZslTypeOfGlobalId(p_pxProcess, p_iGlobalId), *p_pxSlot);
}
