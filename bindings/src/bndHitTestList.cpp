// The hit-test list scripts sort or make: pick records of objects under the
// cursor. Indices outside the list give VM error 6 and change nothing; an
// entry's object shows only while it is a live object of the manager.
#include "bndClient.zslbind.h"
#include "clnObjects/clnObj.h"
#include "zsl/zslInstNativPtr.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslVMError.h"

#include <utility>

namespace {

bool BndHitIndexOk(CBindCall& p_rxCall, const bnd::CHitTestList& p_krList, int32_t p_iIndex)
{
    if (p_iIndex < 0 || static_cast<size_t>(p_iIndex) >= p_krList.m_vxEntries.size()) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        return false;
    }
    return true;
}

// A record keeps a plain pointer, which may have outlived its object: it is
// trusted only when the manager still lists it.
CObj* BndLiveRecordObj(CObj* p_pxObj)
{
    const CObjMgr* pkMgr = CObjMgr::Get();
    if (p_pxObj == nullptr || pkMgr == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < pkMgr->NumObjects(); ++i) {
        if (pkMgr->GetObjByID(i) == p_pxObj) {
            return p_pxObj;
        }
    }
    return nullptr;
}

}  // namespace

CClassInstance* ZslMemberHolder_CHitTestObj(CZSLProcess* p_pxProcess, cln::TObjPickRecord* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    switch (p_iIndex) {
    case 0:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_fFarSq, kiTypeReal);
    case 1:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_fNearSq, kiTypeReal);
    case 2: {
        ZEM::CObjBase* pxObj = BndLiveRecordObj(p_pxSelf->m_pxObj);
        CClassInstance* pxHolder =
            ZslNewBorrowingWrapper(p_pxProcess, ZslTypeOfGlobalId(p_pxProcess, ZslGwid_CObj), pxObj);
        if (pxHolder != nullptr && pxObj != nullptr) {
            pxHolder->TieDataLife(pxObj->GetScriptLife());
        }
        return pxHolder;
    }
    default:
        return nullptr;
    }
}

bnd::CHitTestList* ZslNative_CHitTestList_constructor(CClassInstance*)
{
    return new bnd::CHitTestList();
}

int32_t ZslNative_CHitTestList_AddEntry(bnd::CHitTestList* p_pxSelf, const cln::TObjPickRecord& p_kxrEntry)
{
    p_pxSelf->m_xEntryLife.End();
    p_pxSelf->m_vxEntries.push_back(p_kxrEntry);
    return static_cast<int32_t>(p_pxSelf->m_vxEntries.size()) - 1;
}

void ZslNative_CHitTestList_DeleteEntry(bnd::CHitTestList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    if (BndHitIndexOk(p_rxCall, *p_pxSelf, p_iIndex)) {
        p_pxSelf->m_xEntryLife.End();
        p_pxSelf->m_vxEntries.erase(p_pxSelf->m_vxEntries.begin() + p_iIndex);
    }
}

int32_t ZslNative_CHitTestList_NumEntries(bnd::CHitTestList* p_pxSelf)
{
    return static_cast<int32_t>(p_pxSelf->m_vxEntries.size());
}

// A reference keeps its place, so it sees the other entry after a swap.
void ZslNative_CHitTestList_Swap(bnd::CHitTestList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx1, int32_t p_iIdx2)
{
    if (BndHitIndexOk(p_rxCall, *p_pxSelf, p_iIdx1) && BndHitIndexOk(p_rxCall, *p_pxSelf, p_iIdx2)) {
        std::swap(p_pxSelf->m_vxEntries[static_cast<size_t>(p_iIdx1)],
                  p_pxSelf->m_vxEntries[static_cast<size_t>(p_iIdx2)]);
    }
}

cln::TObjPickRecord* ZslNative_CHitTestList_op_Index(bnd::CHitTestList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    if (!BndHitIndexOk(p_rxCall, *p_pxSelf, p_iIndex)) {
        return nullptr;
    }
    p_rxCall.TieResult(p_pxSelf->m_xEntryLife.Get());
    return &p_pxSelf->m_vxEntries[static_cast<size_t>(p_iIndex)];
}
