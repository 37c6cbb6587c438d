// Postfix operators, calls, indexing, member access and prefix operators.
#include "zslcMessages.h"
#include "zslcParseCursor.h"
#include "zslcParseExprPasses.h"

namespace {

// Null counts as no match, so the passes can hand in a neighbour at i - 1 or i + 1 without first
// testing whether the list has one.
bool IsType(const CExprToken* p_pkToken, uint32_t p_iType)
{
    return p_pkToken != nullptr && p_pkToken->m_iType == p_iType;
}

// Moves every child of p_rxFrom from p_iFirst on to the end of p_rxTo.
void MoveChildren(CExprToken& p_rxFrom, int32_t p_iFirst, CExprToken& p_rxTo)
{
    // Each detach shifts the rest down, so the same index yields the next child and the order is
    // kept; children before p_iFirst stay where they are.
    while (p_rxFrom.GetChildCount() > p_iFirst) {
        p_rxTo.AppendChild(p_rxFrom.DetachChild(p_iFirst));
    }
}

bool IsMemberOwner(const CExprToken* p_pkToken)
{
    return IsNameOrCall(p_pkToken) || IsType(p_pkToken, TT_This) || IsType(p_pkToken, TT_Super) ||
           (p_pkToken != nullptr && IsLiteralType(p_pkToken->m_iType));
}

// The token whose first child is the implicit owner at the end of the name's
// first-child chain (the name itself, the indexed name of "op_Index", the
// operand of a postfix operator); null when the chain has no such owner.
CExprToken* FindOwnerSlot(CExprToken* p_pxName)
{
    // For "a.b[1]" the name is op_Index(b(own), 1): the walk goes from op_Index to b, whose first
    // child is the implicit owner, and returns b. The real owner thus lands inside the index call,
    // not around it.
    for (CExprToken* pxAt = p_pxName; pxAt != nullptr; pxAt = pxAt->GetChild(0)) {
        if (IsType(pxAt->GetChild(0), TT_Own)) {
            return pxAt;
        }
    }
    return nullptr;
}

// Before member access the first item of a call's list is its owner, and of
// "op_Index" the indexed operand: a group after it is the bracket's first
// item, no call ("a[(b)]" indexes a by b).
bool IsIndexedOperand(const CExprToken& p_krGroup, int32_t p_iIndex)
{
    return p_iIndex == 0 && p_krGroup.m_iType == TT_Function;
}

}  // namespace

// A merge sets i back by one, and ++i then lands on the item that followed the operator. In
// "a[1][2]" the first bracket merges at i = 1 into op_Index(a, 1) at index 0, and the next round
// finds the second bracket at index 1 with that call before it.
bool CExprPasses::Postfix(CExprToken& p_rxGroup)
{
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        if (!PostfixAt(p_rxGroup, i)) {
            return false;
        }
    }
    return true;
}

// Applies the postfix rule of the item at p_riIndex to the item before it;
// when they merge, p_riIndex steps back onto the result.
bool CExprPasses::PostfixAt(CExprToken& p_rxGroup, int32_t& p_riIndex)
{
    const int32_t i = p_riIndex;
    CExprToken* pxItem = p_rxGroup.GetChild(i);
    CExprToken* pxPrev = p_rxGroup.GetChild(i - 1);
    const uint32_t iType = pxItem->m_iType;
    if (iType == TT_PostDecr || iType == TT_PostIncr) {
        const bool bDecr = iType == TT_PostDecr;
        if (!IsNameOrCall(pxPrev)) {
            return Fail(kiMsgUnexpectedSymbol, bDecr ? "PostDecr" : "PostIncr", "", pxItem->m_iLine);
        }
        CExprToken* pxCall =
            new CExprToken(TT_Function, bDecr ? "op_PostDecr" : "op_PostIncr", pxItem->m_iLine, kiCaretNone);
        // Detaching the operand moves the operator down to i - 1, so the new call replaces the
        // operator at that index.
        pxCall->AppendChild(p_rxGroup.DetachChild(i - 1));
        p_rxGroup.RemoveChildren(i - 1, i - 1, pxCall, true);
    } else if (iType == TT_Var && pxItem->m_sText == "^" && pxItem->m_iFlags == kiCaretDeref) {
        if (!IsType(pxPrev, TT_Function) && !IsType(pxPrev, TT_Sub) && !IsType(pxPrev, TT_Index)) {
            return Fail(kiMsgUnexpectedSymbol, "^", "", pxItem->m_iLine);
        }
        // The dereference becomes a flag of the item before it and the caret leaves the list, so a
        // following postfix sees the flagged item as its neighbour.
        pxPrev->m_iFlags = kiCaretDeref;
        p_rxGroup.RemoveChildren(i, i, nullptr, true);
    } else if (iType == TT_Sub && IsType(pxPrev, TT_Var) && !IsIndexedOperand(p_rxGroup, i - 1)) {
        // A reference caret before a group is no function name: the flag passes to the group and
        // the caret item goes away.
        if (pxPrev->m_sText == "^" && pxPrev->m_iFlags == kiCaretRef) {
            pxItem->m_iFlags = kiCaretRef;
            p_rxGroup.RemoveChildren(i - 1, i - 1, nullptr, true);
        } else if (pxPrev->m_iFlags == kiCaretDeref) {
            return Fail(kiMsgInvalidExpression, "", "", pxItem->m_iLine);
        } else {
            // The name turns into the call in place and keeps what it already holds, so its owner
            // stays child 0 and the arguments follow. Members and PrefixNew rely on that position.
            pxPrev->m_iType = TT_Function;
            MoveChildren(*pxItem, 0, *pxPrev);
            p_rxGroup.RemoveChildren(i, i, nullptr, true);
        }
    } else if (iType == TT_Index) {
        if (!IsNameOrCall(pxPrev)) {
            return Fail(kiMsgUnexpectedSymbol, "[]", "", pxItem->m_iLine);
        }
        CExprToken* pxCall = new CExprToken(TT_Function, "op_Index", pxItem->m_iLine, kiCaretNone);
        // A reference flag on the operand moves to op_Index, so it applies to the indexed result.
        // An operand that is itself a call keeps its flag.
        if (pxPrev->m_iType != TT_Function && pxPrev->m_iFlags == kiCaretRef) {
            pxCall->m_iFlags = kiCaretRef;
            pxPrev->m_iFlags = kiCaretNone;
        }
        pxCall->AppendChild(p_rxGroup.DetachChild(i - 1));
        MoveChildren(*pxItem, 0, *pxCall);
        p_rxGroup.RemoveChildren(i - 1, i - 1, pxCall, true);
    } else if (iType == TT_Template && IsType(pxPrev, TT_Var)) {
        // The template group leaves the list and hangs on the name. With the index stepping back,
        // a "(" after it finds the name as its neighbour and can still make it a call.
        pxPrev->SetTemplate(p_rxGroup.DetachChild(i));
    } else {
        return true;
    }
    p_riIndex = i - 1;
    return true;
}

// Dots bind from left to right. For "a.b.c" the first round puts a into b and leaves b . c; i
// steps back, so the next round meets the second dot at index 1 and puts b(a) into c.
bool CExprPasses::Members(CExprToken& p_rxGroup)
{
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        const CExprToken* pkDot = p_rxGroup.GetChild(i);
        if (pkDot->m_iType != TT_Dot) {
            continue;
        }
        CExprToken* pxName = p_rxGroup.GetChild(i + 1);
        const bool bName = IsType(pxName, TT_Var) || IsType(pxName, TT_Function);
        CExprToken* pxSlot = bName ? FindOwnerSlot(pxName) : nullptr;
        if (!IsMemberOwner(p_rxGroup.GetChild(i - 1)) || pxSlot == nullptr) {
            return Fail(kiMsgPlain, "syntax error", ".", pkDot->m_iLine);
        }
        // The owner goes first, which moves the dot down to i - 1, where the next line removes it.
        CExprToken* pxOwner = p_rxGroup.DetachChild(i - 1);
        p_rxGroup.RemoveChildren(i - 1, i - 1, nullptr, true);
        // ReplaceChild hands back the implicit owner that stood in the slot, and it has to be
        // deleted here.
        delete pxSlot->ReplaceChild(0, pxOwner);
        --i;
    }
    return true;
}

bool CExprPasses::Prefix(CExprToken& p_rxGroup)
{
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        if (!PrefixAt(p_rxGroup, i)) {
            return false;
        }
    }
    return true;
}

// Handles the operator at p_riIndex, which must have its operand right behind it. A wrapped
// operand takes the operator's index, so the loop goes on with the item after it.
bool CExprPasses::PrefixAt(CExprToken& p_rxGroup, int32_t& p_riIndex)
{
    const int32_t i = p_riIndex;
    const CExprToken* pkItem = p_rxGroup.GetChild(i);
    const CExprToken* pkNext = p_rxGroup.GetChild(i + 1);
    const bool bInCall = p_rxGroup.m_iType == TT_Function;
    const int32_t iLine = pkItem->m_iLine;
    if (IsOpText(pkItem, "!") || IsOpText(pkItem, "~")) {
        const bool bNot = pkItem->m_sText == "!";
        const bool bOperand = IsNameOrCall(pkNext) || (bNot && (IsType(pkNext, TT_True) || IsType(pkNext, TT_False)));
        if (pkNext == nullptr || (!bOperand && !(bInCall && i == 1))) {
            return Fail(kiMsgUnexpectedSymbol, bNot ? "!" : "~", "unary operator", iLine);
        }
        WrapNextItem(p_rxGroup, i, bNot ? "op_LogicalNot" : "op_Complement");
        return true;
    }
    if (IsOpText(pkItem, "-") || IsOpText(pkItem, "+")) {
        const CExprToken* pkPrev = p_rxGroup.GetChild(i - 1);
        // A sign is unary at the start of a list, after another operator, and in a call behind
        // child 0 or a comma. In "a[-1]" the list is a, -, 1 inside op_Index, so i == 1 keeps it
        // from being read as a minus 1. Other signs stay for the two-operand levels.
        const bool bUnary = i == 0 || IsType(pkPrev, TT_Op) || (bInCall && (i == 1 || IsType(pkPrev, TT_Comma)));
        if (!bUnary) {
            return true;
        }
        const bool bMinus = pkItem->m_sText == "-";
        if (!IsNameOrCall(pkNext) && !(pkNext != nullptr && IsLiteralType(pkNext->m_iType))) {
            return Fail(kiMsgUnexpectedSymbol, bMinus ? "-" : "+", "unary operator", iLine);
        }
        if (bMinus) {
            WrapNextItem(p_rxGroup, i, "op_Negation");
        } else {
            p_rxGroup.RemoveChildren(i, i, nullptr, true);
            // The operand has moved into the place of the dropped "+"; stepping back makes the
            // loop visit it next.
            p_riIndex = i - 1;
        }
        return true;
    }
    if (pkItem->m_iType == TT_PreDecr || pkItem->m_iType == TT_PreIncr) {
        const bool bDecr = pkItem->m_iType == TT_PreDecr;
        if (!IsNameOrCall(pkNext)) {
            return Fail(kiMsgUnexpectedSymbol, bDecr ? "PreDecr" : "PreIncr", "", iLine);
        }
        WrapNextItem(p_rxGroup, i, bDecr ? "op_PreDecr" : "op_PreIncr");
        return true;
    }
    if (pkItem->m_iType == TT_New) {
        return PrefixNew(p_rxGroup, i);
    }
    return pkItem->m_iType == TT_Delete ? PrefixDelete(p_rxGroup, i) : true;
}

// Turns "new T" into op_New(T) and "new T(x)" into op_New(T(owner), x), so the type is child 0 in
// both forms.
bool CExprPasses::PrefixNew(CExprToken& p_rxGroup, int32_t p_iIndex)
{
    const int32_t iLine = p_rxGroup.GetChild(p_iIndex)->m_iLine;
    const CExprToken* pkType = p_rxGroup.GetChild(p_iIndex + 1);
    if (pkType == nullptr) {
        return Fail(kiMsgUnexpectedSymbol, "missing type for new", "", iLine);
    }
    if (!IsType(pkType, TT_Var) && !IsType(pkType, TT_Function)) {
        return Fail(kiMsgUnexpectedSymbol, pkType->m_sText.c_str(), "", pkType->m_iLine);
    }
    // In order, member access is done in the whole tree before any prefix;
    // the shared walk does it here for the arguments that move.
    if (m_bShared && pkType->m_iType == TT_Function && !Members(*p_rxGroup.GetChild(p_iIndex + 1))) {
        return false;
    }
    CExprToken* pxNew = new CExprToken(TT_Function, "op_New", iLine, kiCaretNone);
    // The type is detached while "new" still holds its index; "new" is then replaced by the call.
    CExprToken* pxType = p_rxGroup.DetachChild(p_iIndex + 1);
    p_rxGroup.RemoveChildren(p_iIndex, p_iIndex, pxNew, true);
    if (pxType->m_iType == TT_Var) {
        pxNew->AppendChild(pxType);
        return true;
    }
    // A constructor call: the type keeps its owner, the arguments follow it.
    CExprToken* pxName = new CExprToken(TT_Var, pxType->m_sText, pxType->m_iLine, pxType->m_iFlags);
    pxNew->AppendChild(pxName);
    pxName->AppendChild(pxType->DetachChild(0));
    pxName->SetTemplate(pxType->DetachTemplate());
    // The owner is already gone from child 0, so index 0 is now the first argument.
    MoveChildren(*pxType, 0, *pxNew);
    delete pxType;
    return true;
}

bool CExprPasses::PrefixDelete(CExprToken& p_rxGroup, int32_t p_iIndex)
{
    const int32_t iLine = p_rxGroup.GetChild(p_iIndex)->m_iLine;
    const CExprToken* pkOperand = p_rxGroup.GetChild(p_iIndex + 1);
    if (pkOperand == nullptr) {
        return Fail(kiMsgMissing, "", "operand of delete", iLine);
    }
    const uint32_t iType = pkOperand->m_iType;
    if (!IsNameOrCall(pkOperand) && iType != TT_This && iType != TT_New && iType != TT_Null) {
        return Fail(kiMsgUnexpectedSymbol, pkOperand->m_sText.c_str(), "", pkOperand->m_iLine);
    }
    // Read before wrapping. After "new" or a call the rest of the list belongs to the operand:
    // "delete new T" first gives op_Delete(new) and T, then op_Delete(new, T), whose own list is
    // where "new" finds its type.
    const bool bTakesRest = iType == TT_New || iType == TT_Function;
    WrapNextItem(p_rxGroup, p_iIndex, "op_Delete");
    if (bTakesRest) {
        MoveChildren(p_rxGroup, p_iIndex + 1, *p_rxGroup.GetChild(p_iIndex));
    }
    return true;
}
