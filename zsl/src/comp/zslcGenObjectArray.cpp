/*
 * Turns a call on an array into a description of its result and, when an emitter is given, into
 * code words. GenArrayCall first matches the signature against a table of patterns filled in with
 * the element's type name; two forms whose argument is judged by its class are tried only when the
 * table has no match. The method's number then decides which comparisons the element type must
 * supply and, by the same lookup, which parameter words follow the call.
 */
#include "zslcGenObject.h"

#include "zsl/zslArrayMethods.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslOpcodes.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

namespace {

// The order matters: SetArrayResult uses these values as indexes into its type table, so a new
// kind needs an entry at the same place there.
enum EArrayResult : uint8_t
{
    kElemRef,
    kArrVoid,
    kArrBool,
    kArrInt,
    kArray
};

// '$' stands for the element type, '%' for the element type or "null".
struct CArrayRow
{
    const char* m_pkPattern;
    EArrayMethod m_iNumber;
    EArrayResult m_eResult;
};

// clang-format off
const CArrayRow kaxArrayRows[] = {
    {"op_Index@int", kiArrIndex, kElemRef},
    {"StartIterate@int", kiArrStartIterate, kArrVoid},
    {"Iterate@int", kiArrIterate, kArrBool},
    {"Iterate@$@int", kiArrIterateElem, kArrBool},
    {"NewEntryRef", kiArrNewEntryRef, kElemRef},
    {"DeleteEntry@int", kiArrDeleteEntry, kArrVoid},
    {"DeleteEntries@int@int", kiArrDeleteEntries, kArrVoid},
    {"DeleteEntryUS@int", kiArrDeleteEntryUS, kArrVoid},
    {"NumEntries", kiArrNumEntries, kArrInt},
    {"AddEntry@$", kiArrAddEntry, kArrInt},
    {"op_Assign@int", kiArrSetSize, kArrInt}, {"SetArraySize@int", kiArrSetSize, kArrInt},
    {"op_PostIncr", kiArrNewEntry, kArrInt}, {"NewEntry", kiArrNewEntry, kArrInt},
    {"op_PostDecr", kiArrPostDecr, kArrInt},
    {"op_AddAssign@int", kiArrAddAssign, kArrInt},
    {"op_SubAssign@int", kiArrSubAssign, kArrInt},
    {"InsertEntry@int", kiArrInsertEntry, kArrInt},
    {"FindEntry@%", kiArrFindEntry, kArrInt},
    {"BinarySearch@%", kiArrBinarySearch, kArrInt},
    {"BinaryInsert@%", kiArrBinaryInsert, kArrInt},
    {"op_Equal@array", kiArrEqual, kArrBool}, {"op_NotEqual@array", kiArrNotEqual, kArrBool},
    {"Include@%", kiArrInclude, kArrInt},
    {"Exclude@%", kiArrExclude, kArrBool}, {"RemEntryUS@%", kiArrExclude, kArrBool},
    {"RemEntry@%", kiArrRemEntry, kArrBool},
    {"QSort", kiArrQSort, kArrVoid},
    {"op_Assign@array", kiArrAssign, kArray},
};
// clang-format on

// Rows whose argument is not the element type: the call compiler decides
// whether the argument fits (see CArrayElem).
const CArrayRow kxAddEntryRow = {"AddEntry", kiArrAddEntry, kArrInt};
const CArrayRow kxDoYArcRow = {"DoYArc", kiArrDoYArc, kArrVoid};

// With the element name "real", "Iterate@$@int" becomes "Iterate@real@int".
YStr ExpandElem(const char* p_pkPattern, const char* p_pkElem)
{
    YStr sText;
    for (const char* pkAt = p_pkPattern; *pkAt != '\0'; ++pkAt) {
        if (*pkAt == '$' || *pkAt == '%') {
            sText += p_pkElem;
        } else {
            sText += *pkAt;
        }
    }
    return sText;
}

// Takes the first row whose filled-in text equals the signature. For int elements "FindEntry@int"
// matches by the element name and "FindEntry@null" by the second try, while "AddEntry@null"
// matches no row, since its pattern has '$'.
const CArrayRow* FindArrayRow(const YStr& p_krSignature, const CArrayElem& p_krElem)
{
    for (const CArrayRow& rkRow : kaxArrayRows) {
        if (ExpandElem(rkRow.m_pkPattern, p_krElem.m_sName.c_str()) == p_krSignature) {
            return &rkRow;
        }
        const bool bTakesNull = YStr(rkRow.m_pkPattern).Find('%') >= 0;
        if (bTakesNull && ExpandElem(rkRow.m_pkPattern, "null") == p_krSignature) {
            return &rkRow;
        }
    }
    return nullptr;
}

void SetArrayResult(const CArrayRow& p_krRow, const CArrayElem& p_krElem, CObjCallResult& po_rxResult)
{
    // The first entry is a filler: kElemRef takes the element's own type and never reads it.
    static const int32_t kaiTypes[] = {0, kiTypeVoid, kiTypeBool, kiTypeInt, kiTypeArray};
    po_rxResult = CObjCallResult();
    po_rxResult.m_iType = p_krRow.m_eResult == kElemRef ? p_krElem.m_iType : kaiTypes[p_krRow.m_eResult];
    if (p_krRow.m_eResult == kElemRef) {
        // An entry result has qualifier 1 for pointer elements and 2 for the others; the remaining
        // kinds keep the default 0.
        po_rxResult.m_iQualifier = p_krElem.m_bPointer ? 1 : 2;
    }
    po_rxResult.m_iObjectCall = po_rxResult.m_iType == kiTypeVoid ? 0 : 1;
}

bool Undeclared(const CObjCall& p_krCall, const CArrayElem& p_krElem, const char* p_pkMethod, CCompileError& p_rxErrors)
{
    p_rxErrors.Set(CCompileError::kiStageCodeGen, kiMsgUndeclaredFunction, p_pkMethod, p_krElem.m_sName.c_str(),
                   p_krCall.m_iLine);
    return false;
}

// The element type must offer every comparison the method needs.
bool CheckCompare(const CObjCall& p_krCall, const CArrayElem& p_krElem, EArrayCompare p_eCompare,
                  CCompileError& p_rxErrors)
{
    // Equality is tested first, so an element type that lacks both comparisons is reported for
    // op_Equal.
    if ((p_eCompare == kiArrCmpEqual || p_eCompare == kiArrCmpEqualOrder) && p_krElem.m_iEqualOp < 0) {
        return Undeclared(p_krCall, p_krElem, "op_Equal", p_rxErrors);
    }
    if ((p_eCompare == kiArrCmpOrder || p_eCompare == kiArrCmpEqualOrder) && p_krElem.m_iOrderOp < 0) {
        return Undeclared(p_krCall, p_krElem, "op_Greater", p_rxErrors);
    }
    return true;
}

// Element types the array writes and reads itself.
bool ArchivesItself(const CArrayElem& p_krElem)
{
    // Both ends are included, so this depends on the order of the type ids: a type numbered
    // between the two would count as plain.
    return p_krElem.m_iType >= kiTypeInt && p_krElem.m_iType <= kiTypeString;
}

// The single argument's type name of "Name@Arg"; empty when the call has
// another shape.
YStr SingleArgument(const YStr& p_krSignature, const char* p_pkName)
{
    // For the name "AddEntry" the prefix "AddEntry@" has 9 characters, so "AddEntry@CUnit" yields
    // "CUnit". A bare "AddEntry" lacks the prefix, and a second '@' means two arguments; both
    // yield the empty string.
    const YStr sPrefix = YStr(p_pkName) + "@";
    const int32_t iLength = sPrefix.GetLength();
    if (p_krSignature.Compare(sPrefix.c_str(), iLength) != 0) {
        return YStr();
    }
    const YStr sArg = p_krSignature.Mid(iLength);
    return sArg.Find('@') >= 0 ? YStr() : sArg;
}

// AddEntry on class elements held by pointer takes a pointer to E's class
// or to a class derived from it; the element then refers to that object.
const CArrayRow* CheckPointerAddEntry(const CObjCall& p_krCall, const CArrayElem& p_krElem, bool& po_rbFailed,
                                      CCompileError& p_rxErrors)
{
    // An argument of exactly the element's class has matched the table already. Null with
    // po_rbFailed unset means that the call is not of this form and the search may go on; with it
    // set, the message is recorded and the search must stop.
    const YStr sArg = SingleArgument(p_krCall.m_sSignature, "AddEntry");
    if (!p_krElem.m_bPointer || p_krElem.m_iType < kiFirstWrapperType || sArg.IsEmpty() || sArg == "null") {
        return nullptr;
    }
    if (p_krElem.m_bArgDerived) {
        return &kxAddEntryRow;
    }
    p_rxErrors.Set(CCompileError::kiStageCodeGen, kiMsgCannotConvert, (YStr("^") + sArg).c_str(),
                   (YStr("^") + p_krElem.m_sName).c_str(), p_krCall.m_iLine);
    po_rbFailed = true;
    return nullptr;
}

// DoYArc(x) with x an archive: plain element types are written by the
// array, class elements by their own DoYArc taking x.
const CArrayRow* CheckDoYArc(const CObjCall& p_krCall, const CArrayElem& p_krElem, bool& po_rbFailed,
                             CCompileError& p_rxErrors)
{
    if (SingleArgument(p_krCall.m_sSignature, "DoYArc").IsEmpty() || !p_krElem.m_bArgIsArc) {
        return nullptr;
    }
    // Pointer elements are refused even when their class has a slot. Elements held by value need a
    // plain type or a slot.
    if (p_krElem.m_bPointer || (!ArchivesItself(p_krElem) && p_krElem.m_iArcSlot < 0)) {
        po_rbFailed = true;
        Undeclared(p_krCall, p_krElem, "DoYArc", p_rxErrors);
        return nullptr;
    }
    return &kxDoYArcRow;
}

bool EmitArray(const CObjCall& p_krCall, const CArrayRow& p_krRow, const CArrayElem& p_krElem,
               CProcCodeEmitter& p_rxEmit)
{
    const int32_t iLine = p_krCall.m_iLine;
    const EArrayCompare eCompare = ArrayMethodCompare(p_krRow.m_iNumber);
    bool bOk = p_rxEmit.Emit(iLine, p_krCall.m_bReceiverTemp ? OP_CALLV : OP_CALL, p_krRow.m_iNumber);
    // A method that needs both comparisons gets the equality word before the order word. The later
    // words are emitted even after a failure, and bOk keeps that failure.
    if (eCompare == kiArrCmpEqual || eCompare == kiArrCmpEqualOrder) {
        bOk = p_rxEmit.EmitCompareParam(iLine, p_krElem.m_iEqualOp) && bOk;
    }
    if (eCompare == kiArrCmpOrder || eCompare == kiArrCmpEqualOrder) {
        bOk = p_rxEmit.EmitCompareParam(iLine, p_krElem.m_iOrderOp) && bOk;
    }
    if (eCompare == kiArrCmpArchive) {
        // Here -1 stands for elements that the array archives itself; CheckDoYArc has already
        // refused other element types without a slot.
        bOk = p_rxEmit.EmitCompareParam(iLine, ArchivesItself(p_krElem) ? -1 : p_krElem.m_iArcSlot) && bOk;
    }
    return bOk;
}

}  // namespace

bool GenArrayCall(const CObjCall& p_krCall, const CArrayElem& p_krElem, CObjCallResult& po_rxResult,
                  CProcCodeEmitter* p_pxEmit, CCompileError& p_rxErrors)
{
    YStr sName = p_krCall.m_sSignature;
    const int32_t iAt = sName.Find('@');
    if (iAt >= 0) {
        // Cut at '@' so that a parameter type with Assign in its name does not make this an
        // assigning call.
        sName = sName.Left(iAt);
    }
    if (p_krCall.m_bStatic) {
        p_rxErrors.Set(CCompileError::kiStageCodeGen, kiMsgStaticFunctionUndefined, p_krCall.m_sSignature.c_str(),
                       "array", p_krCall.m_iLine);
        return false;
    }
    if (sName.Find("Assign") >= 0 && !p_krCall.m_bReceiverIsVar && !p_krCall.m_bReceiverByRef) {
        p_rxErrors.Set(CCompileError::kiStageCodeGen, kiMsgNotLvalue, nullptr, nullptr, p_krCall.m_iLine);
        return false;
    }
    const CArrayRow* pkRow = FindArrayRow(p_krCall.m_sSignature, p_krElem);
    bool bFailed = false;
    if (pkRow == nullptr) {
        pkRow = CheckPointerAddEntry(p_krCall, p_krElem, bFailed, p_rxErrors);
    }
    if (pkRow == nullptr && !bFailed) {
        pkRow = CheckDoYArc(p_krCall, p_krElem, bFailed, p_rxErrors);
    }
    // The message is already recorded; going on would report the general one below as well.
    if (bFailed) {
        return false;
    }
    if (pkRow == nullptr) {
        p_rxErrors.Set(CCompileError::kiStageCodeGen, kiMsgOperatorUndefined, p_krCall.m_sSignature.c_str(), "array",
                       p_krCall.m_iLine);
        return false;
    }
    // Has to come before the emission, which passes the slots on unchecked: a missing one would go
    // out as -1.
    if (!CheckCompare(p_krCall, p_krElem, ArrayMethodCompare(pkRow->m_iNumber), p_rxErrors)) {
        return false;
    }
    SetArrayResult(*pkRow, p_krElem, po_rxResult);
    return p_pxEmit == nullptr || EmitArray(p_krCall, *pkRow, p_krElem, *p_pxEmit);
}
