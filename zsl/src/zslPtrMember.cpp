#include "zsl/zslPtrMember.h"

#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslInstNativPtr.h"

namespace {

// A pointer to a simple value; holders of this kind are empty pointers
// until their storage or an assignment gives them a target.
class CPtrMemberScalarHolder final : public CInstNativPtr
{
public:
    CPtrMemberScalarHolder(CZSLProcess* p_pxProcess, int32_t p_iTypeId, CZslPtrSlot* p_pxSlot)
        : CInstNativPtr(p_pxProcess, p_iTypeId, kiInstReference | kiInstBorrowed), m_pxSlot(p_pxSlot)
    {
    }
    void OnTargetChanged() override { ZslStorePtrSlot(*this, *m_pxSlot); }
    void OnMemberFetch() override { ZslPullPtrSlot(*this, *m_pxSlot); }

private:
    CZslPtrSlot* m_pxSlot;
};

}  // namespace

void ZslStorePtrSlot(const CClassInstance& p_krHolder, CZslPtrSlot& p_rxSlot)
{
    // The data as bound, even when its owner has died: the slot's life
    // then says so, and native code reads null.
    p_rxSlot.SetRaw(p_krHolder.GetData(), p_krHolder.GetLinkedLife());
}

void ZslPullPtrSlot(CClassInstance& p_rxHolder, const CZslPtrSlot& p_krSlot)
{
    if (p_rxHolder.GetData() == p_krSlot.GetStored() && p_rxHolder.GetLinkedLife() == p_krSlot.GetLife()) {
        return;
    }
    p_rxHolder.ShowNative(p_krSlot.GetStored(), p_krSlot.GetLife());
}

CClassInstance* ZslSetUpPtrMember(CClassInstance* p_pxHolder, int32_t p_iTypeId, const CZslPtrSlot& p_krSlot)
{
    if (p_pxHolder == nullptr) {
        return nullptr;
    }
    if (p_iTypeId == kiTypeNone) {
        p_pxHolder->Delete(nullptr);
        return nullptr;
    }
    p_pxHolder->m_iTypeId = p_iTypeId;
    ZslPullPtrSlot(*p_pxHolder, p_krSlot);
    return p_pxHolder;
}

int32_t ZslTypeOfGlobalId(CZSLProcess* p_pxProcess, int32_t p_iGlobalId)
{
    if (p_pxProcess == nullptr || p_iGlobalId < 0) {
        return kiTypeNone;
    }
    return p_pxProcess->GetTypeMgr().GetTypeFromGlobalTypeID(p_iGlobalId);
}

CClassInstance* ZslNewScalarPtrMember(CZSLProcess* p_pxProcess, CZslPtrSlot* p_pxSlot, int32_t p_iTypeId)
{
    if (p_pxSlot == nullptr || p_iTypeId <= kiTypeVoid || p_iTypeId > kiTypeBitset) {
        return nullptr;
    }
    return ZslSetUpPtrMember(new CPtrMemberScalarHolder(p_pxProcess, p_iTypeId, p_pxSlot), p_iTypeId, *p_pxSlot);
}
