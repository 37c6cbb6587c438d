// The client object handle and the handle list as scripts hold them.
#include "bndClient.zslbind.h"
#include "clnObjects/clnObj.h"
#include "zsl/zslVMError.h"

namespace {

// An index outside the list: error 6, nothing done.
bool BndListIndexOk(CBindCall& p_rxCall, const CObjList& p_krList, int32_t p_iIndex)
{
    // Valid indexes run from 0 to NumEntries() - 1: with three entries 2 passes, while 3 and -1
    // are refused. An empty list refuses every index, 0 included.
    if (p_iIndex < 0 || p_iIndex >= p_krList.NumEntries()) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        // Raising the error does not leave this function, so the callers have to branch on the
        // false and skip their own access to the list.
        return false;
    }
    return true;
}

}  // namespace

CClntHndl* ZslNative_CClntHndl_constructor(CClassInstance*)
{
    // Each call allocates a separate handle and keeps no pointer to it here, so its lifetime is in
    // the hands of whoever receives it.
    return new CClntHndl();
}

CClntHndl* ZslNative_CClntHndl_op_Assign(CClntHndl* p_pxSelf, const CClntHndl& p_krxOther)
{
    *p_pxSelf = p_krxOther;
    // The answer is the assigned object itself, not a copy, so a further call on the result acts
    // on the same handle.
    return p_pxSelf;
}

int32_t ZslNative_CClntHndl_AsInt(CClntHndl* p_pxSelf)
{
    return p_pxSelf->AsInt();
}

ZEM::CObjBase* ZslNative_CClntHndl_GetObj(CClntHndl* p_pxSelf)
{
    return p_pxSelf->GetObj();
}

void ZslNative_CClntHndl_Invalidate(CClntHndl* p_pxSelf)
{
    p_pxSelf->Invalidate();
}

bool ZslNative_CClntHndl_IsValid(CClntHndl* p_pxSelf)
{
    return p_pxSelf->IsValid();
}

bool ZslNative_CClntHndl_op_NotEqual(CClntHndl* p_pxSelf, const CClntHndl& p_krxObjHndl)
{
    return *p_pxSelf != p_krxObjHndl;
}

CClntHndl* ZslNative_CClntHndl_op_Assign_2(CClntHndl* p_pxSelf, int32_t p_iData)
{
    *p_pxSelf = p_iData;
    return p_pxSelf;
}

bool ZslNative_CClntHndl_op_Equal(CClntHndl* p_pxSelf, const CClntHndl& p_krxObjHndl)
{
    return *p_pxSelf == p_krxObjHndl;
}

CObjList* ZslNative_CObjList_constructor(CClassInstance*)
{
    return new CObjList();
}

CObjList* ZslNative_CObjList_op_Assign(CObjList* p_pxSelf, const CObjList& p_kxrOther)
{
    *p_pxSelf = p_kxrOther;
    return p_pxSelf;
}

int32_t ZslNative_CObjList_AddEntry(CObjList* p_pxSelf, const CClntHndl& p_kxrObj)
{
    p_pxSelf->AddEntry(p_kxrObj);
    // The last index after the call: a list that has grown from three entries to four gives 3.
    return p_pxSelf->NumEntries() - 1;
}

CObjList* ZslNative_CObjList_constructor_2(CClassInstance*, const CObjList& p_kxrOther)
{
    return new CObjList(p_kxrOther);
}

void ZslNative_CObjList_Clear(CObjList* p_pxSelf)
{
    p_pxSelf->Clear();
}

int32_t ZslNative_CObjList_FindEntry(CObjList* p_pxSelf, const CClntHndl& p_kxrObj)
{
    return p_pxSelf->FindEntry(p_kxrObj);
}

int32_t ZslNative_CObjList_NumEntries(CObjList* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}

void ZslNative_CObjList_CopyToGuidList(CObjList* p_pxSelf, ZEM::CGuidList& po_axrList)
{
    // The object list fills a DynArray, not a CGuidList, so the ids pass through this local array
    // and are copied over one by one.
    DynArray<CGuid> axGuids;
    p_pxSelf->CopyToGuidList(axGuids);
    // The result replaces what the caller's list held. An object list that yields no ids leaves it
    // empty.
    po_axrList.Clear();
    for (int32_t i = 0; i < axGuids.NumEntries(); ++i) {
        po_axrList.AddEntry(axGuids[i]);
    }
}

void ZslNative_CObjList_DeleteEntry(CObjList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The check has to come before the deletion, which gets the index as the script gave it. A
    // refused index leaves the list as it was and the error on the call.
    if (BndListIndexOk(p_rxCall, *p_pxSelf, p_iIdx)) {
        p_pxSelf->DeleteEntry(p_iIdx);
    }
}

void ZslNative_CObjList_DeleteEntryUS(CObjList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    if (BndListIndexOk(p_rxCall, *p_pxSelf, p_iIdx)) {
        p_pxSelf->DeleteEntryUS(p_iIdx);
    }
}

void ZslNative_CObjList_Exclude(CObjList* p_pxSelf, const CObjList& p_kxrOther)
{
    p_pxSelf->Exclude(p_kxrOther);
}

int32_t ZslNative_CObjList_Exclude_2(CObjList* p_pxSelf, const CClntHndl& p_kxrObj)
{
    // The same removal as in RemEntry below, with its bool turned into 1 or 0 because this
    // overload answers with an integer.
    return p_pxSelf->RemEntry(p_kxrObj) ? 1 : 0;
}

float ZslNative_CObjList_GetMaxRadius(CObjList* p_pxSelf)
{
    return p_pxSelf->GetMaxRadius();
}

bool ZslNative_CObjList_HaveObjOfType(CObjList* p_pxSelf, const CFourCC& p_kxrObjType)
{
    // The four-character type is unpacked to its plain value here; the overload below hands on the
    // text instead.
    return p_pxSelf->HaveObjOfType(p_kxrObjType.GetValue());
}

bool ZslNative_CObjList_HaveObjOfType_2(CObjList* p_pxSelf, const YStr& p_ksrObjType)
{
    return p_pxSelf->HaveObjOfType(p_ksrObjType);
}

int32_t ZslNative_CObjList_Include(CObjList* p_pxSelf, const CClntHndl& p_kxrObj)
{
    p_pxSelf->Include(p_kxrObj);
    // The index is looked up by value, not taken as the last one as in AddEntry, so the answer is
    // right wherever the handle stands in the list.
    return p_pxSelf->FindEntry(p_kxrObj);
}

void ZslNative_CObjList_Include_2(CObjList* p_pxSelf, const CObjList& p_kxrOther)
{
    p_pxSelf->Include(p_kxrOther);
}

bool ZslNative_CObjList_IsEqual(CObjList* p_pxSelf, const CObjList& p_kxrOther)
{
    return p_pxSelf->IsEqual(p_kxrOther);
}

bool ZslNative_CObjList_IsEqualEx(CObjList* p_pxSelf, const CObjList& p_kxrOther)
{
    return p_pxSelf->IsEqualEx(p_kxrOther);
}

bool ZslNative_CObjList_RemEntry(CObjList* p_pxSelf, const CClntHndl& p_kxrObj)
{
    return p_pxSelf->RemEntry(p_kxrObj);
}

void ZslNative_CObjList_Validate(CObjList* p_pxSelf)
{
    p_pxSelf->Validate();
}

int32_t ZslNative_CObjList_op_Assign_2(CObjList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iNewSize)
{
    // A size that the list refuses is reported with the same error as an index outside it.
    if (!p_pxSelf->Resize(p_iNewSize)) {
        p_rxCall.Raise(kiVMErrArrayBounds);
    }
    // Read back from the list and not taken from the argument, so after a refused resize the
    // script still gets the count that really holds.
    return p_pxSelf->NumEntries();
}

CClntHndl* ZslNative_CObjList_op_Index(CObjList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    if (!BndListIndexOk(p_rxCall, *p_pxSelf, p_iIdx)) {
        return nullptr;
    }
    // A reference kept past a change of the entries reports error 4.
    p_rxCall.TieResult(p_pxSelf->GetEntryLife());
    // The pointer leads to the entry in the list and not to a copy, so an assignment through it
    // changes the list. That is why the result is tied to the life of the entries first.
    return p_pxSelf->EntryAt(p_iIdx);
}
