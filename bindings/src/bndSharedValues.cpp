// Natives of the attribute sets, handles, handle and GUID lists and change
// trackers. An index outside a list or a size a list refuses raises VM
// error 6 and changes nothing (a reference result is then null). A reference
// to an entry is tied to the list's entry life: once the list grows, shrinks
// or is replaced, a kept reference reports VM error 4.
#include "bndShared.zslbind.h"
#include "zsl/zslVMError.h"

namespace {

// Gate shared by the natives that read an entry by position. Valid indexes run from 0 to p_iCount
// - 1: with three entries 2 passes, while 3 and -1 raise the error. An empty list refuses every
// index. Raising does not leave the caller, so a caller must test the result and return its own
// neutral value.
bool BndSharedIndexOk(CBindCall& p_rxCall, int32_t p_iIndex, int32_t p_iCount)
{
    // The index is signed, so both ends need a test; without the first one a negative index would
    // pass as smaller than the count.
    if (p_iIndex < 0 || p_iIndex >= p_iCount) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        return false;
    }
    return true;
}

// The new count, or the old one with error 6 when the list refused the size.
template <class T>
int32_t BndSharedResize(T* p_pxList, CBindCall& p_rxCall, int32_t p_iNewSize)
{
    // A refusal is turned into the VM error but does not return early, so both outcomes go on to
    // the count below.
    if (!p_pxList->Resize(p_iNewSize)) {
        p_rxCall.Raise(kiVMErrArrayBounds);
    }
    // Read back from the list instead of echoing p_iNewSize, so the script gets the count that
    // really holds after a refusal too.
    return p_pxList->NumEntries();
}

}  // namespace

// CSimpleAttribs
ZEM::CSimpleAttribs* ZslNative_CSimpleAttribs_constructor(CClassInstance*)
{
    // Nothing here keeps the pointer, so whoever receives the new object has to own it. The same
    // goes for the other constructor natives below.
    return new ZEM::CSimpleAttribs();
}
int32_t ZslNative_CSimpleAttribs_FindValue(ZEM::CSimpleAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    // The key's position is handed on as the set reports it; a key that is not found raises no VM
    // error here.
    return p_pxSelf->FindValue(p_ksrKey);
}
YStr ZslNative_CSimpleAttribs_GetNameByIndex(ZEM::CSimpleAttribs* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    // The count is read anew on each call, so the check fits the set as it is now. The conditional
    // calls GetNameByIndex only after the check has passed; a refused index yields a default
    // string beside the error.
    return BndSharedIndexOk(p_rxCall, p_iIndex, p_pxSelf->NumEntries()) ? p_pxSelf->GetNameByIndex(p_iIndex) : YStr();
}
YStr ZslNative_CSimpleAttribs_GetValue(ZEM::CSimpleAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->GetValue(p_ksrKey);
}
YStr ZslNative_CSimpleAttribs_GetValueByIndex(ZEM::CSimpleAttribs* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    // Uses the same bound as GetNameByIndex, so one loop from 0 to NumEntries() - 1 can read name
    // and value pairs, as long as the set does not shrink meanwhile.
    return BndSharedIndexOk(p_rxCall, p_iIndex, p_pxSelf->NumEntries()) ? p_pxSelf->GetValueByIndex(p_iIndex) : YStr();
}
int32_t ZslNative_CSimpleAttribs_NumEntries(ZEM::CSimpleAttribs* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
// The three SetValue natives differ only in the type of the value, and that type picks the C++
// overload. Keep the parameter types exact: sending whole numbers through this float version would
// round large ones, for example 16777217 to 16777216.
void ZslNative_CSimpleAttribs_SetValue(ZEM::CSimpleAttribs* p_pxSelf, const YStr& p_ksrKey, float p_fVal)
{
    p_pxSelf->SetValue(p_ksrKey, p_fVal);
}
void ZslNative_CSimpleAttribs_SetValue_2(ZEM::CSimpleAttribs* p_pxSelf, const YStr& p_ksrKey, int32_t p_iVal)
{
    p_pxSelf->SetValue(p_ksrKey, p_iVal);
}
void ZslNative_CSimpleAttribs_SetValue_3(ZEM::CSimpleAttribs* p_pxSelf, const YStr& p_ksrKey, const YStr& p_ksrValue)
{
    p_pxSelf->SetValue(p_ksrKey, p_ksrValue);
}

// CAttribs
bool ZslNative_CAttribs_ClearValue(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    // The set's own answer goes back to the script; no VM error is raised here, whatever the
    // answer is.
    return p_pxSelf->ClearValue(p_ksrKey);
}
bool ZslNative_CAttribs_ContainsKey(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->ContainsKey(p_ksrKey);
}
void ZslNative_CAttribs_Dump(ZEM::CAttribs* p_pxSelf)
{
    p_pxSelf->Dump();
}
int32_t ZslNative_CAttribs_FindEntry(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->FindEntry(p_ksrKey);
}
// Reads one entry by position into two optional outputs. Neither output is touched until the index
// has passed and the set has delivered both strings, so after a false result the script's
// variables hold what they held before.
bool ZslNative_CAttribs_GetEntry(ZEM::CAttribs* p_pxSelf, CBindCall& p_rxCall, int32_t i, YStr* po_srKey,
                                 YStr* po_srValue)
{
    // The two ways to fail differ for the script: a bad index gives false with a VM error, while a
    // refusal by GetEntry further down gives false and raises nothing here.
    if (!BndSharedIndexOk(p_rxCall, i, p_pxSelf->NumEntries())) {
        return false;
    }
    // GetEntry fills references and needs two real strings, but the script may pass null for
    // either output, so locals take the result first.
    YStr sKey;
    YStr sValue;
    if (!p_pxSelf->GetEntry(i, sKey, sValue)) {
        return false;
    }
    // Each output is tested by itself, so a script can ask for the key alone or the value alone.
    if (po_srKey != nullptr) {
        *po_srKey = sKey;
    }
    // Written after the key, so if both pointers name the same variable it ends up holding the
    // value.
    if (po_srValue != nullptr) {
        *po_srValue = sValue;
    }
    return true;
}
uint32_t ZslNative_CAttribs_GetGroupMask(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrGroups)
{
    return p_pxSelf->GetGroupMask(p_ksrGroups);
}
YStr ZslNative_CAttribs_GetValue(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->GetValue(p_ksrKey);
}
bool ZslNative_CAttribs_GetValueBool(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->GetValueBool(p_ksrKey);
}
float ZslNative_CAttribs_GetValueFloat(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->GetValueFloat(p_ksrKey);
}
Vesk::CGameTime ZslNative_CAttribs_GetValueGameTime(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->GetValueGameTime(p_ksrKey);
}
// The typed getters leave conversion, and the result for an unknown key, to the attribute set; no
// default is added in this layer.
int32_t ZslNative_CAttribs_GetValueInt(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->GetValueInt(p_ksrKey);
}
YStr ZslNative_CAttribs_GetValueType(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->GetValueType(p_ksrKey);
}
void ZslNative_CAttribs_Invalidate(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey)
{
    p_pxSelf->Invalidate(p_ksrKey);
}
int32_t ZslNative_CAttribs_NumEntries(ZEM::CAttribs* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
// First of five overloads, for int, bool, game time, float and string. The declared type of the
// value selects the set's overload, and the set's bool result goes back to the script unchanged.
bool ZslNative_CAttribs_SetValue(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey, int32_t p_iValue)
{
    return p_pxSelf->SetValue(p_ksrKey, p_iValue);
}
bool ZslNative_CAttribs_SetValue_2(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey, bool p_bValue)
{
    // The value must stay a bool up to this call. Declared as int32_t it would select the integer
    // overload instead.
    return p_pxSelf->SetValue(p_ksrKey, p_bValue);
}
bool ZslNative_CAttribs_SetValue_3(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey, const Vesk::CGameTime& p_kxrTime)
{
    return p_pxSelf->SetValue(p_ksrKey, p_kxrTime);
}
bool ZslNative_CAttribs_SetValue_4(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey, float p_fValue)
{
    return p_pxSelf->SetValue(p_ksrKey, p_fValue);
}
bool ZslNative_CAttribs_SetValue_5(ZEM::CAttribs* p_pxSelf, const YStr& p_ksrKey, const YStr& p_ksrValue)
{
    return p_pxSelf->SetValue(p_ksrKey, p_ksrValue);
}

// CGameAttribs
void ZslNative_CGameAttribs_Dump(ZEM::CGameAttribs*) {}
YStr ZslNative_CGameAttribs_GetNameByIndex(ZEM::CGameAttribs* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    // Guarded like the lookups of CSimpleAttribs: the set is asked only for an index below its
    // current count.
    return BndSharedIndexOk(p_rxCall, p_iIndex, p_pxSelf->NumEntries()) ? p_pxSelf->GetNameByIndex(p_iIndex) : YStr();
}
YStr ZslNative_CGameAttribs_GetValue(ZEM::CGameAttribs* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->GetValue(p_ksrName);
}
bool ZslNative_CGameAttribs_GetValueBool(ZEM::CGameAttribs* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->GetValueBool(p_ksrName);
}
YStr ZslNative_CGameAttribs_GetValueByIndex(ZEM::CGameAttribs* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    return BndSharedIndexOk(p_rxCall, p_iIndex, p_pxSelf->NumEntries()) ? p_pxSelf->GetValueByIndex(p_iIndex) : YStr();
}
int32_t ZslNative_CGameAttribs_GetValueInt(ZEM::CGameAttribs* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->GetValueInt(p_ksrName);
}
int32_t ZslNative_CGameAttribs_NumEntries(ZEM::CGameAttribs* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
// Removal works by name and reports nothing. Positions a script remembered from GetNameByIndex
// should be read again after it, since the count may have changed.
void ZslNative_CGameAttribs_RemoveValue(ZEM::CGameAttribs* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->RemoveValue(p_ksrName);
}
void ZslNative_CGameAttribs_SetValue(ZEM::CGameAttribs* p_pxSelf, const YStr& p_ksrName, int32_t p_iValue)
{
    p_pxSelf->SetValue(p_ksrName, p_iValue);
}
void ZslNative_CGameAttribs_SetValue_2(ZEM::CGameAttribs* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrValue)
{
    p_pxSelf->SetValue(p_ksrName, p_ksrValue);
}
void ZslNative_CGameAttribs_SetValue_3(ZEM::CGameAttribs* p_pxSelf, const YStr& p_ksrName, bool p_bValue)
{
    p_pxSelf->SetValue(p_ksrName, p_bValue);
}

// CHndl
ZEM::CHndl* ZslNative_CHndl_constructor(CClassInstance*)
{
    return new ZEM::CHndl();
}
ZEM::CHndl* ZslNative_CHndl_op_Assign(ZEM::CHndl* p_pxSelf, const ZEM::CHndl& p_krxOther)
{
    *p_pxSelf = p_krxOther;
    // The left-hand object itself is returned, not a copy, so a chained assignment goes on with
    // the same handle.
    return p_pxSelf;
}
int32_t ZslNative_CHndl_AsInt(ZEM::CHndl* p_pxSelf)
{
    return p_pxSelf->AsInt();
}
void ZslNative_CHndl_Invalidate(ZEM::CHndl* p_pxSelf)
{
    p_pxSelf->Invalidate();
}
bool ZslNative_CHndl_op_NotEqual(ZEM::CHndl* p_pxSelf, const ZEM::CHndl& p_krxObjHndl)
{
    // Calls the handle's own operator rather than negating op_Equal, so the two operators of the
    // type have to stay consistent with each other.
    return *p_pxSelf != p_krxObjHndl;
}
// Assignment from a plain integer. It changes the existing handle through Set and returns that
// same handle, as the handle-to-handle assignment does.
ZEM::CHndl* ZslNative_CHndl_op_Assign_2(ZEM::CHndl* p_pxSelf, int32_t p_iData)
{
    p_pxSelf->Set(p_iData);
    return p_pxSelf;
}
bool ZslNative_CHndl_op_Equal(ZEM::CHndl* p_pxSelf, const ZEM::CHndl& p_krxObjHndl)
{
    return *p_pxSelf == p_krxObjHndl;
}

// CHndlList
ZEM::CHndlList* ZslNative_CHndlList_constructor(CClassInstance*)
{
    return new ZEM::CHndlList();
}
void ZslNative_CHndlList_Clear(ZEM::CHndlList* p_pxSelf)
{
    p_pxSelf->Clear();
}
// Deletes by position and leaves the bounds check to the list, whose false becomes the VM error.
// RemEntry below deletes by handle instead and returns its false to the script without raising.
void ZslNative_CHndlList_DeleteEntry(ZEM::CHndlList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    if (!p_pxSelf->DeleteEntry(p_iIdx)) {
        p_rxCall.Raise(kiVMErrArrayBounds);
    }
}
int32_t ZslNative_CHndlList_FindEntry(ZEM::CHndlList* p_pxSelf, const ZEM::CHndl& p_hObj)
{
    return p_pxSelf->FindEntry(p_hObj);
}
int32_t ZslNative_CHndlList_Include(ZEM::CHndlList* p_pxSelf, const ZEM::CHndl& p_hNew)
{
    return p_pxSelf->Include(p_hNew);
}
int32_t ZslNative_CHndlList_NumEntries(ZEM::CHndlList* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
bool ZslNative_CHndlList_RemEntry(ZEM::CHndlList* p_pxSelf, const ZEM::CHndl& p_hHndl)
{
    return p_pxSelf->RemEntry(p_hHndl);
}
// Assigning an integer to a list sets its size. With three entries, assigning 5 returns 5 if the
// list accepts it; if the list refuses, the result is 3 and the VM error is raised.
int32_t ZslNative_CHndlList_op_Assign(ZEM::CHndlList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iNewSize)
{
    return BndSharedResize(p_pxSelf, p_rxCall, p_iNewSize);
}
ZEM::CHndl* ZslNative_CHndlList_op_Index(ZEM::CHndlList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // Must come before the tie and the access: a refused index leaves at once with null, and no
    // life is attached to that result.
    if (!BndSharedIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumEntries())) {
        return nullptr;
    }
    // The result points into the list's own storage. The tie lets the VM notice when that storage
    // no longer holds the entry; without it a script could keep using a stale pointer after a
    // resize.
    p_rxCall.TieResult(p_pxSelf->GetEntryLife());
    // This is the entry itself, not a copy, so a script that assigns to the result changes the
    // list.
    return p_pxSelf->EntryAt(p_iIdx);
}

// CGuidList
ZEM::CGuidList* ZslNative_CGuidList_constructor(CClassInstance*)
{
    return new ZEM::CGuidList();
}
// Copies a whole list into the existing one and returns the left side. The integer form,
// op_Assign_2, resizes instead.
ZEM::CGuidList* ZslNative_CGuidList_op_Assign(ZEM::CGuidList* p_pxSelf, const ZEM::CGuidList& p_kxrA)
{
    *p_pxSelf = p_kxrA;
    return p_pxSelf;
}
int32_t ZslNative_CGuidList_AddEntry(ZEM::CGuidList* p_pxSelf, const CGuid& p_kxrID)
{
    return p_pxSelf->AddEntry(p_kxrID);
}
ZEM::CGuidList* ZslNative_CGuidList_constructor_2(CClassInstance*, const ZEM::CGuidList& p_kxrA)
{
    // Builds a separate list from p_kxrA through the copy constructor; the source is const and
    // stays as it is.
    return new ZEM::CGuidList(p_kxrA);
}
void ZslNative_CGuidList_Clear(ZEM::CGuidList* p_pxSelf)
{
    p_pxSelf->Clear();
}
void ZslNative_CGuidList_DeleteEntry(ZEM::CGuidList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The list does the bounds check itself; its false means that no entry was deleted and becomes
    // the VM error.
    if (!p_pxSelf->DeleteEntry(p_iIdx)) {
        p_rxCall.Raise(kiVMErrArrayBounds);
    }
}
int32_t ZslNative_CGuidList_FindEntry(ZEM::CGuidList* p_pxSelf, const CGuid& p_kxrID)
{
    return p_pxSelf->FindEntry(p_kxrID);
}
int32_t ZslNative_CGuidList_Include(ZEM::CGuidList* p_pxSelf, const CGuid& p_kxrNew)
{
    return p_pxSelf->Include(p_kxrNew);
}
int32_t ZslNative_CGuidList_NumEntries(ZEM::CGuidList* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
bool ZslNative_CGuidList_RemEntry(ZEM::CGuidList* p_pxSelf, const CGuid& p_kxrID)
{
    return p_pxSelf->RemEntry(p_kxrID);
}
// Sorts the list itself, not a copy, so an index obtained earlier from FindEntry may name another
// GUID afterwards.
void ZslNative_CGuidList_Sort(ZEM::CGuidList* p_pxSelf)
{
    p_pxSelf->Sort();
}
int32_t ZslNative_CGuidList_op_Assign_2(ZEM::CGuidList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iNewSize)
{
    // Goes through the same helper as the handle list, so both lists report a refused size alike:
    // the VM error together with the unchanged count.
    return BndSharedResize(p_pxSelf, p_rxCall, p_iNewSize);
}
bool ZslNative_CGuidList_op_Equal(ZEM::CGuidList* p_pxSelf, const ZEM::CGuidList& p_krxOther)
{
    return *p_pxSelf == p_krxOther;
}
CGuid* ZslNative_CGuidList_op_Index(ZEM::CGuidList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    if (!BndSharedIndexOk(p_rxCall, p_iIdx, p_pxSelf->NumEntries())) {
        return nullptr;
    }
    // Same order as in the handle list: check, tie, then hand out the entry's address. The life
    // has to come from the list that owns the entry.
    p_rxCall.TieResult(p_pxSelf->GetEntryLife());
    return p_pxSelf->EntryAt(p_iIdx);
}

// CChangeTracker
ZEM::CChangeTracker* ZslNative_CChangeTracker_constructor(CClassInstance*)
{
    return new ZEM::CChangeTracker();
}
ZEM::CChangeTracker* ZslNative_CChangeTracker_op_Assign(ZEM::CChangeTracker* p_pxSelf,
                                                        const ZEM::CChangeTracker& p_kxrA)
{
    *p_pxSelf = p_kxrA;
    // Returns the assigned tracker itself, so later calls on the result act on the left side and
    // not on p_kxrA.
    return p_pxSelf;
}
ZEM::CChangeTracker* ZslNative_CChangeTracker_constructor_2(CClassInstance*, const ZEM::CChangeTracker& p_kxrA)
{
    return new ZEM::CChangeTracker(p_kxrA);
}
bool ZslNative_CChangeTracker_Changed(ZEM::CChangeTracker* p_pxSelf)
{
    return p_pxSelf->Changed();
}
int32_t ZslNative_CChangeTracker_Get(ZEM::CChangeTracker* p_pxSelf)
{
    // Script names and C++ names differ here: Get reads GetValue, and Set further down writes
    // through SetValue.
    return p_pxSelf->GetValue();
}
int32_t ZslNative_CChangeTracker_GetOrg(ZEM::CChangeTracker* p_pxSelf)
{
    return p_pxSelf->GetOrg();
}
YStr ZslNative_CChangeTracker_GetParam(ZEM::CChangeTracker* p_pxSelf)
{
    return p_pxSelf->GetParam();
}
void ZslNative_CChangeTracker_Init(ZEM::CChangeTracker* p_pxSelf, int32_t p_iValue)
{
    p_pxSelf->Init(p_iValue);
}
void ZslNative_CChangeTracker_Set(ZEM::CChangeTracker* p_pxSelf, int32_t p_iValue)
{
    p_pxSelf->SetValue(p_iValue);
}
// Hands value and parameter over in a single call, so the tracker receives them together and not
// as two separate changes.
void ZslNative_CChangeTracker_Set_2(ZEM::CChangeTracker* p_pxSelf, int32_t p_iValue, const YStr& p_ksrParam)
{
    p_pxSelf->SetValueAndParam(p_iValue, p_ksrParam);
}

// CChangeTrackerList
ZEM::CChangeTrackerList* ZslNative_CChangeTrackerList_constructor(CClassInstance*)
{
    return new ZEM::CChangeTrackerList();
}
bool ZslNative_CChangeTrackerList_Changed(ZEM::CChangeTrackerList* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->Changed(p_ksrKey);
}
int32_t ZslNative_CChangeTrackerList_FindEntry(ZEM::CChangeTrackerList* p_pxSelf, const YStr& p_ksrKey)
{
    // The script's FindEntry is the list's Find; the result is passed on as it is, with no VM
    // error for an unknown key.
    return p_pxSelf->Find(p_ksrKey);
}
int32_t ZslNative_CChangeTrackerList_Get(ZEM::CChangeTrackerList* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->GetValue(p_ksrKey);
}
int32_t ZslNative_CChangeTrackerList_GetOrg(ZEM::CChangeTrackerList* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->GetOrg(p_ksrKey);
}
YStr ZslNative_CChangeTrackerList_GetParam(ZEM::CChangeTrackerList* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->GetParam(p_ksrKey);
}
// The names cross over here: the script's Init calls the list's Reset for one key, while the
// script's Reset calls Clear on the whole list. Mixing them up would drop every tracker instead of
// restarting one.
void ZslNative_CChangeTrackerList_Init(ZEM::CChangeTrackerList* p_pxSelf, const YStr& p_ksrKey, int32_t p_iOldValue)
{
    p_pxSelf->Reset(p_ksrKey, p_iOldValue);
}
int32_t ZslNative_CChangeTrackerList_NumEntries(ZEM::CChangeTrackerList* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
void ZslNative_CChangeTrackerList_RemoveEntry(ZEM::CChangeTrackerList* p_pxSelf, const YStr& p_ksrKey)
{
    p_pxSelf->RemoveEntry(p_ksrKey);
}
void ZslNative_CChangeTrackerList_Reset(ZEM::CChangeTrackerList* p_pxSelf)
{
    // Takes no key and empties the whole list; to drop a single tracker a script uses RemoveEntry.
    p_pxSelf->Clear();
}
void ZslNative_CChangeTrackerList_Set(ZEM::CChangeTrackerList* p_pxSelf, const YStr& p_ksrKey, int32_t p_iNewValue)
{
    p_pxSelf->SetValue(p_ksrKey, p_iNewValue);
}
void ZslNative_CChangeTrackerList_Set_2(ZEM::CChangeTrackerList* p_pxSelf, const YStr& p_ksrKey, int32_t p_iNewValue,
                                        const YStr& p_ksrParam)
{
    p_pxSelf->SetValueAndParam(p_ksrKey, p_iNewValue, p_ksrParam);
}
namespace {

// The record, tied to the list's entry life; the placeholder for a miss
// lives as long as the process.
ZEM::CChangeTracker* BndSharedTrackerRef(ZEM::CChangeTrackerList* p_pxList, CBindCall& p_rxCall,
                                         ZEM::CChangeTracker* p_pxEntry)
{
    // Reached for an unknown index or key alike. No VM error is raised here, and the script gets a
    // usable object instead of null. The placeholder is not an entry of the list, so it is
    // returned without a tie; tied, it would be reported dead as soon as the list changed.
    if (p_pxEntry == nullptr) {
        return &ZEM::CChangeTrackerList::Placeholder();
    }
    // Only a real entry gets here, and it needs the tie because its address is good only while the
    // list keeps its entries in place.
    p_rxCall.TieResult(p_pxList->GetEntryLife());
    return p_pxEntry;
}

}  // namespace

// The index goes to EntryAt unchecked, because a null entry is the sign of a miss here and the
// helper deals with it. The check used by the handle and GUID lists is not involved.
ZEM::CChangeTracker* ZslNative_CChangeTrackerList_op_Index(ZEM::CChangeTrackerList* p_pxSelf, CBindCall& p_rxCall,
                                                           int32_t p_iIdx)
{
    return BndSharedTrackerRef(p_pxSelf, p_rxCall, p_pxSelf->EntryAt(p_iIdx));
}
ZEM::CChangeTracker* ZslNative_CChangeTrackerList_op_Index_2(ZEM::CChangeTrackerList* p_pxSelf, CBindCall& p_rxCall,
                                                             const YStr& p_ksrKey)
{
    // The lookup by key ends in the same helper, so a found tracker is tied and a miss gives the
    // placeholder, just as with an index.
    return BndSharedTrackerRef(p_pxSelf, p_rxCall, p_pxSelf->EntryByKey(p_ksrKey));
}
