#include "zslcGenObject.h"

#include "zslCompileError.h"
#include "zslOpcodes.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

namespace {

enum EArrayResult : uint8_t { kElemRef, kVoid, kBool, kInt, kArray };
// Which comparisons the runtime needs after the call, in word order.
enum ECompare : uint8_t { kNone, kEqual, kOrder, kEqualOrder };

// '$' stands for the element type, '%' for the element type or "null".
struct CArrayRow
{
    const char* m_pkPattern;
    int32_t m_iNumber;
    EArrayResult m_eResult;
    ECompare m_eCompare;
};

// clang-format off
const CArrayRow kaxArrayRows[] = {
    {"op_Index@int", 4, kElemRef, kNone},
    {"StartIterate@int", 17, kVoid, kNone},
    {"Iterate@int", 18, kBool, kNone},
    {"Iterate@$@int", 19, kBool, kNone},
    {"NewEntryRef", 13, kElemRef, kNone},
    {"DeleteEntry@int", 7, kVoid, kNone},
    {"DeleteEntries@int@int", 10, kVoid, kNone},
    {"DeleteEntryUS@int", 8, kVoid, kNone},
    {"NumEntries", 5, kInt, kNone},
    {"AddEntry@$", 6, kInt, kNone},
    {"op_Assign@int", 3, kInt, kNone}, {"SetArraySize@int", 3, kInt, kNone},
    {"op_PostIncr", 12, kInt, kNone}, {"NewEntry", 12, kInt, kNone},
    {"op_PostDecr", 20, kInt, kNone},
    {"op_AddAssign@int", 21, kInt, kNone},
    {"op_SubAssign@int", 22, kInt, kNone},
    {"InsertEntry@int", 27, kInt, kNone},
    {"FindEntry@%", 14, kInt, kEqual},
    {"BinarySearch@%", 25, kInt, kEqualOrder},
    {"BinaryInsert@%", 26, kInt, kEqualOrder},
    {"op_Equal@array", 23, kBool, kEqual}, {"op_NotEqual@array", 24, kBool, kEqual},
    {"Include@%", 15, kInt, kEqual},
    {"Exclude@%", 16, kBool, kEqual}, {"RemEntryUS@%", 16, kBool, kEqual},
    {"RemEntry@%", 11, kBool, kEqual},
    {"QSort", 9, kVoid, kOrder},
    {"op_Assign@array", 2, kArray, kNone},
};
// clang-format on

YStr Expand(const char* p_pkPattern, const char* p_pkElem)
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

const CArrayRow* FindArrayRow(const YStr& p_rkSignature, const CArrayElem& p_krElem)
{
    for (const CArrayRow& rkRow : kaxArrayRows) {
        if (Expand(rkRow.m_pkPattern, p_krElem.m_sName.c_str()) == p_rkSignature) {
            return &rkRow;
        }
        const bool bTakesNull = YStr(rkRow.m_pkPattern).Find('%') >= 0;
        if (bTakesNull && Expand(rkRow.m_pkPattern, "null") == p_rkSignature) {
            return &rkRow;
        }
    }
    return nullptr;
}

void SetArrayResult(const CArrayRow& p_krRow, const CArrayElem& p_krElem, CObjCallResult& po_rxResult)
{
    static const int32_t kaiTypes[] = {0, kiTypeVoid, kiTypeBool, kiTypeInt, kiTypeArray};
    po_rxResult = CObjCallResult();
    po_rxResult.m_iType = p_krRow.m_eResult == kElemRef ? p_krElem.m_iType : kaiTypes[p_krRow.m_eResult];
    if (p_krRow.m_eResult == kElemRef) {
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
bool CheckCompare(const CObjCall& p_krCall, const CArrayElem& p_krElem, ECompare p_eCompare, CCompileError& p_rxErrors)
{
    if ((p_eCompare == kEqual || p_eCompare == kEqualOrder) && p_krElem.m_iEqualOp < 0) {
        return Undeclared(p_krCall, p_krElem, "op_Equal", p_rxErrors);
    }
    if ((p_eCompare == kOrder || p_eCompare == kEqualOrder) && p_krElem.m_iOrderOp < 0) {
        return Undeclared(p_krCall, p_krElem, "op_Greater", p_rxErrors);
    }
    return true;
}

bool EmitArray(const CObjCall& p_krCall, const CArrayRow& p_krRow, const CArrayElem& p_krElem,
               CProcCodeEmitter& p_rxEmit)
{
    const int32_t iLine = p_krCall.m_iLine;
    bool bOk = p_rxEmit.Emit(iLine, p_krCall.m_bReceiverTemp ? OP_CALLV : OP_CALL, p_krRow.m_iNumber);
    if (p_krRow.m_eCompare == kEqual || p_krRow.m_eCompare == kEqualOrder) {
        bOk = p_rxEmit.EmitCompareParam(iLine, p_krElem.m_iEqualOp) && bOk;
    }
    if (p_krRow.m_eCompare == kOrder || p_krRow.m_eCompare == kEqualOrder) {
        bOk = p_rxEmit.EmitCompareParam(iLine, p_krElem.m_iOrderOp) && bOk;
    }
    return bOk;
}

} // namespace

bool GenArrayCall(const CObjCall& p_krCall, const CArrayElem& p_krElem, CObjCallResult& po_rxResult,
                  CProcCodeEmitter* p_pxEmit, CCompileError& p_rxErrors)
{
    YStr sName = p_krCall.m_sSignature;
    const int32_t iAt = sName.Find('@');
    if (iAt >= 0) {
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
    if (pkRow == nullptr) {
        p_rxErrors.Set(CCompileError::kiStageCodeGen, kiMsgOperatorUndefined, p_krCall.m_sSignature.c_str(), "array",
                       p_krCall.m_iLine);
        return false;
    }
    if (!CheckCompare(p_krCall, p_krElem, pkRow->m_eCompare, p_rxErrors)) {
        return false;
    }
    SetArrayResult(*pkRow, p_krElem, po_rxResult);
    return p_pxEmit == nullptr || EmitArray(p_krCall, *pkRow, p_krElem, *p_pxEmit);
}
