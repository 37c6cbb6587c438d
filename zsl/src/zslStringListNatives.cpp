// Natives of the script classes CStringArray and CNamedValueList. Index
// arguments outside the list, and counts below 0 or above the script array
// limit, raise VM error 6 and change nothing.
#include "zsl/zslPtrMember.h"
#include "zsl/zslStringArrayRead.h"
#include "zsl/zslVMError.h"
#include "zslBaseLib.zslbind.h"

namespace {

// Hands the verdict back after raising the error, so a native can check and branch in one step.
// The raise does not leave the native, which must skip its work itself.
bool StrListIndexOk(CBindCall& p_rxCall, bool p_bValid)
{
    if (!p_bValid) {
        p_rxCall.Raise(kiVMErrArrayBounds);
    }
    return p_bValid;
}

// The entry is a shared pointer, and the call gets it along with the bare pointer, because the
// list may drop the entry while the result is still in use.
YStr* StrListRef(CBindCall& p_rxCall, const CZslStrEntry& p_krEntry)
{
    p_rxCall.KeepWithResult(p_krEntry);
    return p_krEntry.get();
}

}  // namespace

// Copies the texts into a native array first, so the script object does not depend on the caller's
// list.
CClassInstance* ZslNewStringArray(CZSLProcess* p_pxProcess, const DynArray<YStr>& p_krvsTexts)
{
    CZslStringArray xTexts;
    xTexts.CopyFrom(p_krvsTexts);
    return ZslNewOwningWrapper(p_pxProcess, ZslTypeOfGlobalId(p_pxProcess, ZslGwid_CStringArray), xTexts);
}

namespace {

// Gives the native array behind a script object, or null for a null object, one without a process
// or one of another type. The type id is looked up in the object's own process. The cast is valid
// only after this comparison.
CZslStringArray* ZslStringArrayOf(CClassInstance* p_pxArray)
{
    return p_pxArray != nullptr && p_pxArray->m_pxProcess != nullptr &&
                   p_pxArray->m_iTypeId == ZslTypeOfGlobalId(p_pxArray->m_pxProcess, ZslGwid_CStringArray)
               ? static_cast<CZslStringArray*>(p_pxArray->GetNativePtr())
               : nullptr;
}

}  // namespace

// The output is cleared before the check, so it is empty after a failure and holds no texts of an
// earlier call.
bool ZslReadStringArray(CClassInstance* p_pxArray, DynArray<YStr>& po_rvsTexts)
{
    po_rvsTexts.Clear();
    const CZslStringArray* pkTexts = ZslStringArrayOf(p_pxArray);
    if (pkTexts == nullptr) {
        return false;
    }
    pkTexts->CopyTo(po_rvsTexts);
    return true;
}

// Returns the number of entries afterwards, or -1 when the object is no string array. Texts beyond
// the limit are left out: with one place free and three texts to append, the first goes in and the
// result is kiMaxEntries.
int32_t ZslFillStringArray(CClassInstance* p_pxArray, const DynArray<YStr>& p_krvsTexts, bool p_bAppend)
{
    CZslStringArray* pxTexts = ZslStringArrayOf(p_pxArray);
    if (pxTexts == nullptr) {
        return -1;
    }
    if (!p_bAppend) {
        *pxTexts = CZslStringArray();
    }
    for (const YStr& krText : p_krvsTexts) {
        if (pxTexts->NumEntries() >= CZslStringArray::kiMaxEntries) {
            break;
        }
        pxTexts->AddEntry(krText);
    }
    return pxTexts->NumEntries();
}

// CStringArray
CZslStringArray* ZslNative_CStringArray_constructor(CClassInstance*)
{
    return new CZslStringArray();
}
// The result is the index of the new entry, which equals the count before the call.
int32_t ZslNative_CStringArray_AddEntry(CZslStringArray* p_pxSelf, const YStr& p_ksrEntry)
{
    return p_pxSelf->AddEntry(p_ksrEntry);
}
void ZslNative_CStringArray_DeleteEntry(CZslStringArray* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    if (StrListIndexOk(p_rxCall, p_pxSelf->IsIndex(p_iIndex))) {
        p_pxSelf->DeleteEntry(p_iIndex);
    }
}
// Removes the first match by moving the last entry into its place, so the order can change: a, b,
// c, d without b becomes a, d, c. RemEntry is the variant that keeps the order.
bool ZslNative_CStringArray_Exclude(CZslStringArray* p_pxSelf, const YStr& p_ksrEntry)
{
    const int32_t iFound = p_pxSelf->FindEntry(p_ksrEntry);
    if (iFound < 0) {
        return false;
    }
    p_pxSelf->DeleteEntryUS(iFound);
    return true;
}
int32_t ZslNative_CStringArray_FindEntry(CZslStringArray* p_pxSelf, const YStr& p_ksrEntry)
{
    return p_pxSelf->FindEntry(p_ksrEntry);
}
// Adds the text only when no equal one is there; either way the result is the index where it
// stands.
int32_t ZslNative_CStringArray_Include(CZslStringArray* p_pxSelf, const YStr& p_ksrEntry)
{
    const int32_t iFound = p_pxSelf->FindEntry(p_ksrEntry);
    return iFound >= 0 ? iFound : p_pxSelf->AddEntry(p_ksrEntry);
}
int32_t ZslNative_CStringArray_NewEntry(CZslStringArray* p_pxSelf)
{
    return p_pxSelf->AddEntry(YStr());
}
YStr* ZslNative_CStringArray_NewEntryRef(CZslStringArray* p_pxSelf, CBindCall& p_rxCall)
{
    // The index comes straight from AddEntry, so it needs no bounds check.
    return StrListRef(p_rxCall, p_pxSelf->EntryAt(p_pxSelf->AddEntry(YStr())));
}
int32_t ZslNative_CStringArray_NumEntries(CZslStringArray* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
// Removes the first match and closes the gap: a, b, c, d without b becomes a, c, d. Later
// duplicates stay.
bool ZslNative_CStringArray_RemEntry(CZslStringArray* p_pxSelf, const YStr& p_ksrEntry)
{
    const int32_t iFound = p_pxSelf->FindEntry(p_ksrEntry);
    if (iFound < 0) {
        return false;
    }
    p_pxSelf->DeleteEntry(iFound);
    return true;
}
// Assigning a number sets the length: growing adds empty strings, shrinking cuts entries off the
// end. The result is the actual length, so a refused count returns the old one.
int32_t ZslNative_CStringArray_op_Assign(CZslStringArray* p_pxSelf, CBindCall& p_rxCall, int32_t p_iCount)
{
    if (StrListIndexOk(p_rxCall, p_iCount >= 0 && p_iCount <= CZslStringArray::kiMaxEntries)) {
        p_pxSelf->SetCount(p_iCount);
    }
    return p_pxSelf->NumEntries();
}
YStr* ZslNative_CStringArray_op_Index(CZslStringArray* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    if (!StrListIndexOk(p_rxCall, p_pxSelf->IsIndex(p_iIndex))) {
        // The error is already raised here; null just ends the native without a result.
        return nullptr;
    }
    return StrListRef(p_rxCall, p_pxSelf->EntryAt(p_iIndex));
}

// CNamedValueList
CNamedValueList* ZslNative_CNamedValueList_constructor(CClassInstance*)
{
    return new CNamedValueList();
}
// Goes through the list's own assignment, which makes new strings, so later changes to one list's
// values don't show in the other.
CNamedValueList* ZslNative_CNamedValueList_op_Assign(CNamedValueList* p_pxSelf, const CNamedValueList& p_kxrA)
{
    *p_pxSelf = p_kxrA;
    return p_pxSelf;
}
// Overwrites the value of the first entry with this key, or appends a new pair. The result is the
// entry's index in both cases.
int32_t ZslNative_CNamedValueList_AddUniqueValue(CNamedValueList* p_pxSelf, const YStr& p_ksrKey,
                                                 const YStr& p_ksrValue)
{
    return p_pxSelf->AddUniqueValue(p_ksrKey, p_ksrValue);
}
// Appends even when the key is already present. Lookups by key then still find the earlier entry.
int32_t ZslNative_CNamedValueList_AddValue(CNamedValueList* p_pxSelf, const YStr& p_ksrKey, const YStr& p_ksrValue)
{
    return p_pxSelf->AddValue(p_ksrKey, p_ksrValue);
}
CNamedValueList* ZslNative_CNamedValueList_constructor_2(CClassInstance*, const CNamedValueList& p_kxrA)
{
    return new CNamedValueList(p_kxrA);
}
// Removes the first entry with the key. An unknown key is no error here, unlike a bad index in the
// overload below.
void ZslNative_CNamedValueList_DeleteValue(CNamedValueList* p_pxSelf, const YStr& p_ksrKey)
{
    const int32_t iFound = p_pxSelf->FindValue(p_ksrKey);
    if (iFound >= 0) {
        p_pxSelf->DeleteValue(iFound);
    }
}
void ZslNative_CNamedValueList_DeleteValue_2(CNamedValueList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    if (StrListIndexOk(p_rxCall, p_pxSelf->IsIndex(p_iIndex))) {
        p_pxSelf->DeleteValue(p_iIndex);
    }
}
int32_t ZslNative_CNamedValueList_FindValue(CNamedValueList* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->FindValue(p_ksrKey);
}
// An index outside the list gives false without a VM error and leaves both outputs alone, so a
// script can loop until it fails. Either output may be null.
bool ZslNative_CNamedValueList_GetNameAndValue(CNamedValueList* p_pxSelf, int32_t p_iIndex, YStr* po_srKey,
                                               YStr* po_srValue)
{
    if (!p_pxSelf->IsIndex(p_iIndex)) {
        return false;
    }
    // Copies first: an output may be an entry's own value.
    const YStr sKey = p_pxSelf->KeyAt(p_iIndex);
    const YStr sValue = *p_pxSelf->ValueAt(p_iIndex);
    if (po_srKey != nullptr) {
        *po_srKey = sKey;
    }
    if (po_srValue != nullptr) {
        *po_srValue = sValue;
    }
    return true;
}
bool ZslNative_CNamedValueList_HasValue(CNamedValueList* p_pxSelf, const YStr& p_ksrKey)
{
    return p_pxSelf->FindValue(p_ksrKey) >= 0;
}
int32_t ZslNative_CNamedValueList_NumValues(CNamedValueList* p_pxSelf)
{
    return p_pxSelf->NumValues();
}
YStr* ZslNative_CNamedValueList_op_Index(CNamedValueList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    if (!StrListIndexOk(p_rxCall, p_pxSelf->IsIndex(p_iIndex))) {
        return nullptr;
    }
    return StrListRef(p_rxCall, p_pxSelf->ValueAt(p_iIndex));
}
// An unknown key is added with an empty value, so even a read through this operator can lengthen
// the list. HasValue or FindValue test for a key without that effect.
YStr* ZslNative_CNamedValueList_op_Index_2(CNamedValueList* p_pxSelf, CBindCall& p_rxCall, const YStr& p_ksrKey)
{
    return StrListRef(p_rxCall, p_pxSelf->ValueOf(p_ksrKey));
}
