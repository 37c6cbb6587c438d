// Two-operand operators, call arguments, caret groups, constant folding and
// the final shape check.
#include "zsl/zslConstParse.h"
#include "zslcMessages.h"
#include "zslcParseCursor.h"
#include "zslcParseExpr.h"
#include "zslcParseExprPasses.h"

#include <cstring>

namespace {

// The two-operand levels, binding tightest first:
//   0 * / %    1 + -    2 << >>    3 < <= > >=    4 == !=    5 &    6 |
//   7 $    8 &&    9 ||    10 = *= /= %= += -= <<= >>= &= |= $=
constexpr int32_t kiLevelCount = 11;
// The level that + and - share in LevelOf. Levels gives it a grouping rule of its own, so the two
// must change together.
constexpr int32_t kiSubtractLevel = 1;

// The level of an operator item (in the list above); -1 for other
// items. Read from the symbol's characters: it runs for every item.
int32_t LevelOf(const CExprToken* p_pkToken)
{
    if (p_pkToken->m_iType != TT_Op) {
        return -1;
    }
    const YStr& rkText = p_pkToken->m_sText;
    const int32_t iLength = rkText.GetLength();
    const char c0 = rkText.GetAt(0);
    if (iLength == 1) {
        switch (c0) {
        case '*':
        case '/':
        case '%':
            return 0;
        case '+':
        case '-':
            return 1;
        case '<':
        case '>':
            return 3;
        case '&':
            return 5;
        case '|':
            return 6;
        case '$':
            return 7;
        case '=':
            return 10;
        default:
            return -1;
        }
    }
    const char c1 = rkText.GetAt(1);
    if (iLength == 3) {
        return (c0 == '<' || c0 == '>') && c1 == c0 && rkText.GetAt(2) == '=' ? 10 : -1;
    }
    if (iLength != 2) {
        return -1;
    }
    if (c1 == '=') {
        switch (c0) {
        case '<':
        case '>':
            return 3;
        case '=':
        case '!':
            return 4;
        case '*':
        case '/':
        case '%':
        case '+':
        case '-':
        case '&':
        case '|':
        case '$':
            return 10;
        default:
            return -1;
        }
    }
    // What is left are doubled characters: <<, >>, && and ||. A joined ++ or -- does not get here,
    // as TwoCharOps gives it a type other than TT_Op.
    if (c1 != c0) {
        return -1;
    }
    return c0 == '<' || c0 == '>' ? 2 : c0 == '&' ? 8 : c0 == '|' ? 9 : -1;
}

// Null is no operand, so Combine rejects an operator at either end of a list. Commas are excluded
// too, which keeps an operator from reaching across two call arguments.
bool IsOperand(const CExprToken* p_pkToken)
{
    return p_pkToken != nullptr && p_pkToken->m_iType != TT_Op && p_pkToken->m_iType != TT_Comma;
}

// Item types that only exist while parsing; none may survive into the tree.
bool IsParseOnly(uint32_t p_iType)
{
    // TT_Sub is absent because parenthesised groups stay in the tree. A template group attached to
    // an item is reached through GetTemplate, not as a child, so only an unattached TT_Template is
    // caught by this list.
    switch (p_iType) {
    case TT_None:
    case TT_Ident:
    case TT_Op:
    case TT_PreDecr:
    case TT_PostDecr:
    case TT_PreIncr:
    case TT_PostIncr:
    case TT_New:
    case TT_Delete:
    case TT_ParOpen:
    case TT_ParClose:
    case TT_BrackOpen:
    case TT_BrackClose:
    case TT_Index:
    case TT_Comma:
    case TT_BraceOpen:
    case TT_BraceClose:
    case TT_Semicolon:
    case TT_Dot:
    case TT_Whitespace:
    case TT_Template:
        return true;
    default:
        return false;
    }
}

// A literal that folds: a plain decimal int, possibly negative.
bool GetFoldValue(const CExprToken* p_pkToken, int64_t& po_riValue)
{
    if (p_pkToken == nullptr || p_pkToken->m_iType != TT_Int) {
        return false;
    }
    const YStr& rkText = p_pkToken->m_sText;
    // Folded results are written back as text, so -6 must be readable as the operand of the next
    // fold. A lone minus fails the length test.
    const int32_t iStart = rkText.GetAt(0) == '-' ? 1 : 0;
    if (rkText.GetLength() <= iStart) {
        return false;
    }
    for (int32_t i = iStart; i < rkText.GetLength(); ++i) {
        if (rkText.GetAt(i) < '0' || rkText.GetAt(i) > '9') {
            return false;  // "1f" keeps its float suffix for the compiler
        }
    }
    po_riValue = ParseIntConstant(rkText.c_str());
    return true;
}

// Script ints are 32-bit and wrap; the operands are within 32 bits, so every
// operation is exact in 64 bits before the wrap.
int32_t Wrap32(int64_t p_iValue)
{
    // For example 2147483647 + 1 is 2147483648 in 64 bits; its low 32 bits are 80000000 hex, which
    // reads back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(p_iValue)));
}

enum class EFold
{
    kiNone,
    kiAdd,
    kiSub,
    kiMul,
    kiDiv,
    kiMod
};

EFold FoldKind(const YStr& p_krName)
{
    static const struct
    {
        const char* m_pkName;
        EFold m_eKind;
    } kaxFolds[] = {{"op_Add", EFold::kiAdd},
                    {"op_Sub", EFold::kiSub},
                    {"op_Mul", EFold::kiMul},
                    {"op_Div", EFold::kiDiv},
                    {"op_Mod", EFold::kiMod}};
    for (const auto& krFold : kaxFolds) {
        if (p_krName == krFold.m_pkName) {
            return krFold.m_eKind;
        }
    }
    return EFold::kiNone;
}

// The caller must rule out a zero right operand for kiDiv and kiMod, since integer division by
// zero is undefined in C++; FoldAt does so.
int64_t Calculate(EFold p_eKind, int64_t p_iLeft, int64_t p_iRight)
{
    switch (p_eKind) {
    case EFold::kiAdd:
        return p_iLeft + p_iRight;
    case EFold::kiSub:
        return p_iLeft - p_iRight;
    case EFold::kiMul:
        return p_iLeft * p_iRight;
    case EFold::kiDiv:
        return p_iLeft / p_iRight;  // toward zero; INT_MIN / -1 is 2^31 here
    case EFold::kiMod:
        return p_iLeft % p_iRight;
    default:
        return 0;
    }
}

}  // namespace

// Rewrites the list in place, tightest level first, so in 1 + 2 * 3 the product is already one
// item when the + looks for its right operand. Prefix must have run before, because a - still in
// the list is taken as a subtraction.
bool CExprPasses::Levels(CExprToken& p_rxGroup)
{
    // Combining leaves the operators that are left in place, so the levels
    // of the items are looked up once and only present levels are walked.
    uint32_t iPresent = 0;
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        const int32_t iLevel = LevelOf(p_rxGroup.GetChild(i));
        iPresent |= iLevel >= 0 ? 1u << iLevel : 0u;
    }
    for (int32_t iLevel = 0; iLevel < kiLevelCount; ++iLevel) {
        if ((iPresent & (1u << iLevel)) == 0) {
            continue;
        }
        const bool bSubtracts = iLevel == kiSubtractLevel;
        // Walking from the right makes a = b = c group as a = (b = c): the last operator combines
        // first and its call becomes the operand of the one before it.
        for (int32_t i = p_rxGroup.GetChildCount() - 1; i >= 0; --i) {
            if (LevelOf(p_rxGroup.GetChild(i)) != iLevel) {
                continue;
            }
            // Subtractions bind their left neighbours first, so a - b - c and
            // a - b + c group as (a - b) - c and (a - b) + c; the other
            // operators of a level group from the right.
            int32_t iFirst = i;
            // In a - b - c the walk meets the second - at index 3 and steps back to the first at
            // 1. Combining there leaves (a - b), -, c, so i drops to 1 too, and the Combine after
            // the loop takes the remaining operator.
            while (bSubtracts && IsOpText(p_rxGroup.GetChild(iFirst - 2), "-")) {
                iFirst -= 2;
            }
            for (; iFirst < i; i -= 2) {
                if (!Combine(p_rxGroup, iFirst)) {
                    return false;
                }
            }
            if (!Combine(p_rxGroup, i)) {
                return false;
            }
            --i;
        }
    }
    return true;
}

// Replaces left operand, operator and right operand by one call, so the list shrinks by two and
// the call ends up at p_iOp - 1. The index steps in Levels depend on both.
bool CExprPasses::Combine(CExprToken& p_rxGroup, int32_t p_iOp)
{
    const CExprToken* pkOp = p_rxGroup.GetChild(p_iOp);
    if (!IsOperand(p_rxGroup.GetChild(p_iOp - 1)) || !IsOperand(p_rxGroup.GetChild(p_iOp + 1))) {
        YStr sText = YStr("near '") + pkOp->m_sText + "' in the expression (converted version): ";
        for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
            sText += p_rxGroup.GetChild(i)->m_sText;
        }
        return Fail(kiMsgInvalidExpression, sText.c_str(), "", p_rxGroup.m_iLine);
    }
    const YStr& rkMethod = OperatorMethodText(ZslcBinaryOperatorMethod(pkOp->m_sText.c_str()));
    CExprToken* pxCall = new CExprToken(TT_Function, rkMethod, pkOp->m_iLine, kiCaretNone);
    // With the operator at 3, detaching child 2 moves the operator to 2 and the right operand to
    // 3. So p_iOp now names the operand, and p_iOp - 1 the operator that the call replaces.
    pxCall->AppendChild(p_rxGroup.DetachChild(p_iOp - 1));
    pxCall->AppendChild(p_rxGroup.DetachChild(p_iOp));
    p_rxGroup.RemoveChildren(p_iOp - 1, p_iOp - 1, pxCall, true);
    return true;
}

// A written call holds its owner as child 0, then argument, comma, argument, so separators stand
// at even indices from 2. That needs Levels to have reduced each argument to one item. Run it once
// per call: with the commas gone, b of f(a, b) would stand at index 2 and be reported.
bool CExprPasses::CallArgs(CExprToken& p_rxCall)
{
    const int32_t iCount = p_rxCall.GetChildCount();
    if (p_rxCall.m_iType != TT_Function || iCount < 2) {
        return true;
    }
    const char* pkName = p_rxCall.m_sText.c_str();
    const int32_t iLine = p_rxCall.m_iLine;
    int32_t n = 1;
    for (int32_t i = 2; i < iCount; i += 2) {
        const CExprToken* pkSeparator = p_rxCall.GetChild(i);
        if (pkSeparator->m_iType == TT_Function) {
            ++n;
        } else if (pkSeparator->m_iType != TT_Comma) {
            const YStr sText = YStr::Create("','(Comma) after %d . parameter is", n);
            const YStr sWhere = YStr("in function call ") + pkName;
            return Fail(kiMsgMissing, sText.c_str(), sWhere.c_str(), pkSeparator->m_iLine);
        }
        if (i + 1 < iCount && p_rxCall.GetChild(i + 1)->m_iType == TT_Comma) {
            const YStr sText = YStr::Create("two commas following %d. parameter in function call of %s", n, pkName);
            return Fail(kiMsgUnexpectedSymbol, sText.c_str(), "", iLine);
        }
    }
    if (p_rxCall.GetChild(iCount - 1)->m_iType == TT_Comma) {
        const YStr sText =
            YStr::Create("in function call %s after comma behind %d. parameter there is a param ", pkName, n - 1);
        return Fail(kiMsgMissing, sText.c_str(), "", iLine);
    }
    for (int32_t i = iCount - 1; i >= 1; --i) {
        if (p_rxCall.GetChild(i)->m_iType == TT_Comma) {
            p_rxCall.RemoveChildren(i, i, nullptr, true);
        }
    }
    return true;
}

// A reference caret on a group moves to the first item inside it, while a dereference caret stays
// on the group. The root is exempt because an empty expression is valid, whereas a group still
// empty here is an error.
bool CExprPasses::Carets(CExprToken& p_rxGroup)
{
    if (p_rxGroup.m_iType != TT_Sub || &p_rxGroup == m_pxRoot) {
        return true;
    }
    if (p_rxGroup.GetChildCount() == 0) {
        return Fail(kiMsgInternal, "Couldn't resolve expression a TT_Sub is still present", "", p_rxGroup.m_iLine);
    }
    if (p_rxGroup.m_iFlags == kiCaretRef) {
        p_rxGroup.GetChild(0)->m_iFlags = kiCaretRef;
        p_rxGroup.m_iFlags = kiCaretNone;
    }
    return true;
}

bool CExprPasses::Leftovers(CExprToken& p_rxGroup)
{
    if (p_rxGroup.m_iType == TT_Template) {
        return true;  // the type names of a template group stay as written
    }
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        const CExprToken* pkItem = p_rxGroup.GetChild(i);
        if (IsParseOnly(pkItem->m_iType)) {
            return Fail(kiMsgUnexpectedSymbol, pkItem->m_sText.c_str(), "", pkItem->m_iLine);
        }
    }
    return true;
}

// Makes at most one fold per call, trying the list itself before the lists below. For 1 + 2 * 3
// the first call yields 1 + 6 and the next 7, so the caller resets po_rbChanged and starts again
// from the root until nothing changes.
bool CExprPasses::FoldOnce(CExprToken& p_rxGroup, int32_t p_iDepth, bool& po_rbChanged)
{
    if (p_iDepth > kiMaxExprDepth) {
        return Fail(kiMsgTooMany, "nesting levels in expression", "", p_rxGroup.m_iLine);
    }
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        if (!FoldAt(p_rxGroup, i, po_rbChanged)) {
            return false;
        }
        if (po_rbChanged) {
            return true;
        }
    }
    for (int32_t i = 0; i < p_rxGroup.GetChildCount() && !po_rbChanged; ++i) {
        if (!FoldOnce(*p_rxGroup.GetChild(i), p_iDepth + 1, po_rbChanged)) {
            return false;
        }
    }
    return true;
}

// One pass is enough because Finish calls this after the lists below are folded: for 1 + 2 * 3 the
// product becomes 6 in the sum's list, then the sum becomes 7 in the list above.
bool CExprPasses::FoldItems(CExprToken& p_rxGroup)
{
    bool bChanged = false;
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        if (!FoldAt(p_rxGroup, i, bChanged)) {
            return false;
        }
    }
    return true;
}

// Replaces the call at p_iIndex by its int result. A call that does not fold is left alone and
// counts as success; only division or remainder by zero fails. po_rbChanged is set but not cleared
// here.
bool CExprPasses::FoldAt(CExprToken& p_rxGroup, int32_t p_iIndex, bool& po_rbChanged)
{
    const CExprToken* pkCall = p_rxGroup.GetChild(p_iIndex);
    if (pkCall->m_iType != TT_Function) {
        return true;
    }
    // The operands first: they are ints far less often than the names match.
    const int32_t iCount = pkCall->GetChildCount();
    // With one child both tests look at the same item. An operand in parentheses is a TT_Sub and
    // stops the fold, even if it holds only a literal.
    if (iCount < 1 || iCount > 2 || pkCall->GetChild(0)->m_iType != TT_Int ||
        pkCall->GetChild(iCount - 1)->m_iType != TT_Int) {
        return true;
    }
    int64_t iLeft = 0;
    int64_t iRight = 0;
    int64_t iResult = 0;
    if (pkCall->m_sText == "op_Negation" && pkCall->GetChildCount() == 1 && GetFoldValue(pkCall->GetChild(0), iLeft)) {
        iResult = -iLeft;
    } else {
        const EFold eKind = FoldKind(pkCall->m_sText);
        if (eKind == EFold::kiNone || pkCall->GetChildCount() != 2 || !GetFoldValue(pkCall->GetChild(0), iLeft) ||
            !GetFoldValue(pkCall->GetChild(1), iRight)) {
            return true;
        }
        if ((eKind == EFold::kiDiv || eKind == EFold::kiMod) && iRight == 0) {
            const YStr sText = YStr("Calculating: ") + pkCall->GetChild(0)->m_sText +
                               (eKind == EFold::kiDiv ? "/" : "%") + pkCall->GetChild(1)->m_sText;
            return Fail(kiMsgDivisionByZero, sText.c_str(), "", pkCall->m_iLine);
        }
        iResult = Calculate(eKind, iLeft, iRight);
    }
    const YStr sValue = YStr::Create("%d", Wrap32(iResult));
    p_rxGroup.RemoveChildren(p_iIndex, p_iIndex, new CExprToken(TT_Int, sValue, pkCall->m_iLine, kiCaretNone), true);
    po_rbChanged = true;
    return true;
}
