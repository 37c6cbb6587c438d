/*
 * Rewrites the root's flat item list into a tree through passes that each change one list in place
 * and return false at the first error. Number, brace, name and template passes come first, while
 * all items still stand in the root's list; grouping then nests the items, and operators are
 * joined and combined list by list. The order is binding, since later passes test for item types
 * that earlier ones create. The run functions set two shared fields before any pass: m_pxRoot,
 * which Carets compares against, and m_bShared, which decides whether Fail stores a message.
 */
#include "zslcParseExprPasses.h"

#include "zslcMessages.h"
#include "zslcParseCursor.h"
#include "zslcParseExpr.h"
#include "zslc/zslcTokenTextPool.h"

#include <vector>

namespace {

bool IsTokenType(const CExprToken* p_pkToken, uint32_t p_iType)
{
    return p_pkToken != nullptr && p_pkToken->m_iType == p_iType;
}

bool IsNumber(const CExprToken* p_pkToken)
{
    return IsTokenType(p_pkToken, TT_Int) || IsTokenType(p_pkToken, TT_Real);
}

// Commas and blanks only separate the numbers in braces, so {1 2} and {1, 2} give the same
// literal.
bool IsBraceFiller(const CExprToken* p_pkToken)
{
    return IsTokenType(p_pkToken, TT_Comma) || IsTokenType(p_pkToken, TT_Whitespace);
}

// Moves the items between p_iOpen and p_iClose into p_pxGroup, which then
// replaces the two bracket items. Items are only ever taken from the end of
// the list, so a group costs time in proportion to the list, not its square.
void Enclose(CExprToken& p_rxList, int32_t p_iOpen, int32_t p_iClose, CExprToken* p_pxGroup)
{
    // For a ( b ) c with p_iOpen 1 and p_iClose 3, c goes to the tail, the closing item is
    // dropped, b goes to the inner list, the group replaces the opening item and c is put back.
    // Both vectors fill from the back, hence the reverse loops.
    std::vector<CExprToken*> vpxTail;
    while (p_rxList.GetChildCount() > p_iClose + 1) {
        vpxTail.push_back(p_rxList.DetachChild(p_rxList.GetChildCount() - 1));
    }
    p_rxList.RemoveChildren(p_iClose, p_iClose, nullptr, true);
    std::vector<CExprToken*> vpxInner;
    while (p_rxList.GetChildCount() > p_iOpen + 1) {
        vpxInner.push_back(p_rxList.DetachChild(p_rxList.GetChildCount() - 1));
    }
    for (auto it = vpxInner.rbegin(); it != vpxInner.rend(); ++it) {
        p_pxGroup->AppendChild(*it);
    }
    p_rxList.RemoveChildren(p_iOpen, p_iOpen, p_pxGroup, true);
    for (auto it = vpxTail.rbegin(); it != vpxTail.rend(); ++it) {
        p_rxList.AppendChild(*it);
    }
}

// What MakeBraceLiteral gathers: the numbers as text, each followed by a space, how many there
// are, and whether at least one is real.
struct CBraceParts
{
    YStr m_sText;
    int32_t m_iCount = 0;
    bool m_bReal = false;
};

// Number count, nesting and the presence of a real choose the type: {1, 2} is a point, {1.0, 2} a
// Vec2, {{1, 2}, {3, 4}} a color, and the same with one real a Mat2. po_rpkError is set in each
// case but counts only when TT_None is returned.
uint32_t BraceLiteralType(const CBraceParts& p_krParts, bool p_bDouble, const char*& po_rpkError)
{
    const int32_t n = p_krParts.m_iCount;
    if (!p_bDouble && p_krParts.m_bReal) {
        po_rpkError = "corrupt vector";
        return n == 2 ? TT_Vec2 : n == 3 ? TT_Vec3 : n == 4 ? TT_Vec4 : TT_None;
    }
    if (!p_bDouble) {
        po_rpkError = "corrupt point or rect";
        return n == 2 ? TT_Point : n == 4 ? TT_Rect : TT_None;
    }
    if (p_krParts.m_bReal) {
        po_rpkError = "corrupt matrix";
        return n == 4 ? TT_Mat2 : n == 9 ? TT_Mat3 : n == 16 ? TT_Mat4 : TT_None;
    }
    po_rpkError = "corrupt color";
    return n == 4 ? TT_Color : TT_None;
}

// ++ and -- are left out because TwoCharOps turns them into item types of their own.
const char* const kapkTwoCharOps[] = {
    "==", "<=", ">=", "!=", "&&", "||", "+=", "-=", "*=", "/=", "%=", "$=", "&=", "|=", "<<", ">>"};

bool IsTwoCharOp(const YStr& p_krText)
{
    for (const char* pkOp : kapkTwoCharOps) {
        if (p_krText == pkOp) {
            return true;
        }
    }
    return false;
}

}  // namespace

const YStr& OwnText()
{
    thread_local const YStr s_sOwn = ZslcSharedText("own");
    return s_sOwn;
}

// Each thread keeps one text per operator name, fetched on first use; an empty slot means not
// fetched yet. Other names are looked up on each call, and null becomes an empty text.
const YStr& OperatorMethodText(const char* p_pkMethod)
{
    thread_local YStr s_asNames[kiOperatorNameCount];
    for (int32_t i = 0; i < kiOperatorNameCount; ++i) {
        if (ZslcOperatorName(i) == p_pkMethod) {
            if (s_asNames[i].IsEmpty()) {
                s_asNames[i] = ZslcSharedText(p_pkMethod);
            }
            return s_asNames[i];
        }
    }
    return ZslcSharedText(p_pkMethod != nullptr ? p_pkMethod : "");
}

bool IsNameOrCall(const CExprToken* p_pkToken)
{
    return IsTokenType(p_pkToken, TT_Function) || IsTokenType(p_pkToken, TT_Var) || IsTokenType(p_pkToken, TT_Sub);
}

bool IsOpText(const CExprToken* p_pkToken, const char* p_pkText)
{
    return IsTokenType(p_pkToken, TT_Op) && p_pkToken->m_sText == p_pkText;
}

// Turns the operator at p_iIndex and the item behind it into a one-argument call that stands at
// p_iIndex. The caller must make sure that the next item exists; detaching it does not move the
// operator.
void WrapNextItem(CExprToken& p_rxGroup, int32_t p_iIndex, const char* p_pkName)
{
    CExprToken* pxCall = new CExprToken(TT_Function, p_pkName, p_rxGroup.GetChild(p_iIndex)->m_iLine, kiCaretNone);
    pxCall->AppendChild(p_rxGroup.DetachChild(p_iIndex + 1));
    p_rxGroup.RemoveChildren(p_iIndex, p_iIndex, pxCall, true);
}

bool CExprPasses::Run(CExprToken& p_rxRoot)
{
    m_pxRoot = &p_rxRoot;
    m_bShared = true;
    // Before the groups are made every item stands in the root's list.
    if (!Reals(p_rxRoot) || !Braces(p_rxRoot) || !Names(p_rxRoot) || !Templates(p_rxRoot) || !Shapes(p_rxRoot, 0) ||
        !Finish(p_rxRoot, 0)) {
        return false;
    }
    // Two items left mean operands with no operator between them, as in a b. An empty root passes.
    if (p_rxRoot.GetChildCount() > 1) {
        return Fail(kiMsgInvalidExpression, "", "", p_rxRoot.m_iLine);
    }
    return Apply(&CExprPasses::Leftovers, p_rxRoot, 0);
}

// Since each pass covers the whole tree before the next begins, an unmatched bracket anywhere is
// reported ahead of a missing operand anywhere.
bool CExprPasses::RunInOrder(CExprToken& p_rxRoot)
{
    static const Pass kapfnPasses[] = {
        &CExprPasses::Reals,   &CExprPasses::Braces,   &CExprPasses::Names,  &CExprPasses::Templates,
        &CExprPasses::Parens,  &CExprPasses::Brackets, &CExprPasses::Joins,  &CExprPasses::Postfix,
        &CExprPasses::Members, &CExprPasses::Prefix,   &CExprPasses::Levels, &CExprPasses::CallArgs,
        &CExprPasses::Carets,
    };
    m_pxRoot = &p_rxRoot;
    m_bShared = false;
    for (Pass pfnPass : kapfnPasses) {
        if (!Apply(pfnPass, p_rxRoot, 0)) {
            return false;
        }
    }
    // Each round makes at most one fold and removes a call by it, so the loop ends.
    for (bool bChanged = true; bChanged;) {
        bChanged = false;
        if (!FoldOnce(p_rxRoot, 0, bChanged)) {
            return false;
        }
    }
    if (p_rxRoot.GetChildCount() > 1) {
        return Fail(kiMsgInvalidExpression, "", "", p_rxRoot.m_iLine);
    }
    return Apply(&CExprPasses::Leftovers, p_rxRoot, 0);
}

// Runs the pass on the list before descending, so groups the pass has just made are visited as
// well. The child count is read anew on each step for the same reason.
bool CExprPasses::Apply(Pass p_pfnPass, CExprToken& p_rxGroup, int32_t p_iDepth)
{
    if (p_iDepth > kiMaxExprDepth) {
        return Fail(kiMsgTooMany, "nesting levels in expression", "", p_rxGroup.m_iLine);
    }
    if (!(this->*p_pfnPass)(p_rxGroup)) {
        return false;
    }
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        CExprToken* pxChild = p_rxGroup.GetChild(i);
        // Every pass leaves an empty list as it is, except that an empty
        // group is an error.
        const bool bLeaf = pxChild->GetChildCount() == 0 && pxChild->m_iType != TT_Sub;
        // At the limit even a leaf is visited, so that the depth check at the top reports an item
        // at depth 129.
        if (bLeaf && p_iDepth < kiMaxExprDepth) {
            // nothing to do below it
        } else if (!Apply(p_pfnPass, *pxChild, p_iDepth + 1)) {
            return false;
        }
        if (pxChild->GetTemplate() != nullptr && !Apply(p_pfnPass, *pxChild->GetTemplate(), p_iDepth + 1)) {
            return false;
        }
    }
    return true;
}

// Descends by the same rules as Apply, including the visit to leaves at the depth limit, so both
// ways of running refuse the same depth. The walk itself checks the depth and recurses.
bool CExprPasses::WalkItems(Walk p_pfnWalk, CExprToken& p_rxGroup, int32_t p_iDepth)
{
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        CExprToken* pxChild = p_rxGroup.GetChild(i);
        const bool bLeaf = pxChild->GetChildCount() == 0 && pxChild->m_iType != TT_Sub;
        if (bLeaf && p_iDepth < kiMaxExprDepth) {
            // nothing to do below it
        } else if (!(this->*p_pfnWalk)(*pxChild, p_iDepth + 1)) {
            return false;
        }
        if (pxChild->GetTemplate() != nullptr && !(this->*p_pfnWalk)(*pxChild->GetTemplate(), p_iDepth + 1)) {
            return false;
        }
    }
    return true;
}

bool CExprPasses::Shapes(CExprToken& p_rxGroup, int32_t p_iDepth)
{
    if (p_iDepth > kiMaxExprDepth) {
        return Fail(kiMsgTooMany, "nesting levels in expression", "", p_rxGroup.m_iLine);
    }
    // Joins needs the groups to exist, because TwoCharOps tells prefix from postfix by the name or
    // TT_Sub that follows. Brackets after Parens makes crossed pairs fail: in (a[1)] the [ moves
    // into the group and the ] outside is left unmatched.
    return Parens(p_rxGroup) && Brackets(p_rxGroup) && Joins(p_rxGroup) && Postfix(p_rxGroup) &&
           WalkItems(&CExprPasses::Shapes, p_rxGroup, p_iDepth);
}

// Needs Shapes to be done with the list, since LevelOf expects joined operators: a <= still split
// into < and = would count as two operators. The operator passes work on the way down, folding on
// the way up.
bool CExprPasses::Finish(CExprToken& p_rxGroup, int32_t p_iDepth)
{
    if (p_iDepth > kiMaxExprDepth) {
        return Fail(kiMsgTooMany, "nesting levels in expression", "", p_rxGroup.m_iLine);
    }
    return Members(p_rxGroup) && Prefix(p_rxGroup) && Levels(p_rxGroup) && CallArgs(p_rxGroup) && Carets(p_rxGroup) &&
           WalkItems(&CExprPasses::Finish, p_rxGroup, p_iDepth) && FoldItems(p_rxGroup);
}

bool CExprPasses::Fail(uint32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine)
{
    // The shared walks' first error need not be the one to report.
    return m_bShared ? false : m_rxCursor.Fail(p_iCode, p_pkText1, p_pkText2, p_iLine);
}

// Joins int, dot, int into one real: 1 . 5f becomes 1.5. Without an int on the left the dot itself
// turns into the real, as in .5. Blanks are still items here and prevent the join. A dot before
// anything else, such as a name, is left for later.
bool CExprPasses::Reals(CExprToken& p_rxGroup)
{
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        CExprToken* pxDot = p_rxGroup.GetChild(i);
        if (pxDot->m_iType != TT_Dot) {
            continue;
        }
        const CExprToken* pkRight = p_rxGroup.GetChild(i + 1);
        if (pkRight == nullptr) {
            return Fail(kiMsgMissing, "", " right side of '.'", pxDot->m_iLine);
        }
        if (pkRight->m_iType != TT_Int) {
            continue;
        }
        CExprToken* pxLeft = p_rxGroup.GetChild(i - 1);
        CExprToken* pxReal = IsTokenType(pxLeft, TT_Int) ? pxLeft : pxDot;
        pxReal->m_sText = (pxReal == pxLeft ? pxLeft->m_sText : YStr()) + "." + pkRight->m_sText;
        pxReal->m_sText.Remove('f');
        pxReal->m_iType = TT_Real;
        p_rxGroup.RemoveChildren(pxReal == pxLeft ? i : i + 1, i + 1, nullptr, true);
    }
    return true;
}

// Removes one level of inner braces and notes it in bDouble, so MakeBraceLiteral sees a flat run
// of numbers. Reals must have run before, because a TT_Dot inside braces is an error.
bool CExprPasses::Braces(CExprToken& p_rxGroup)
{
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        if (!IsTokenType(p_rxGroup.GetChild(i), TT_BraceOpen)) {
            continue;
        }
        bool bDouble = false;
        bool bInner = false;
        int32_t j = i + 1;
        for (; j < p_rxGroup.GetChildCount(); ++j) {
            const CExprToken* pkItem = p_rxGroup.GetChild(j);
            if (pkItem->m_iType == TT_BraceOpen) {
                if (bInner) {
                    return Fail(kiMsgUnexpectedSymbol, "{", "", pkItem->m_iLine);
                }
                bInner = bDouble = true;
            } else if (pkItem->m_iType == TT_BraceClose && bInner) {
                bInner = false;
            } else if (pkItem->m_iType == TT_BraceClose) {
                break;
            } else {
                continue;
            }
            // The next item has moved to index j, so j steps back before the loop advances it.
            p_rxGroup.RemoveChildren(j, j, nullptr, true);
            --j;
        }
        if (j >= p_rxGroup.GetChildCount()) {
            return Fail(kiMsgMissing, "}", "", p_rxGroup.GetChild(i)->m_iLine);
        }
        if (!MakeBraceLiteral(p_rxGroup, i, j, bDouble)) {
            return false;
        }
    }
    return true;
}

// All items are checked before the text is built, so a foreign item is reported ahead of a
// misplaced minus. For {1, -2.5} the opening brace item becomes a Vec2 with the text "1 -2.5 " and
// the rest up to the closing brace is removed.
bool CExprPasses::MakeBraceLiteral(CExprToken& p_rxGroup, int32_t p_iOpen, int32_t p_iClose, bool p_bDouble)
{
    for (int32_t i = p_iOpen + 1; i < p_iClose; ++i) {
        const CExprToken* pkItem = p_rxGroup.GetChild(i);
        if (!IsNumber(pkItem) && !IsOpText(pkItem, "-") && !IsBraceFiller(pkItem)) {
            const YStr sType = YStr("ExprTokenType=") + ExprTokenTypeName(pkItem->m_iType);
            return Fail(kiMsgUnexpectedSymbol, pkItem->m_sText.c_str(), sType.c_str(), pkItem->m_iLine);
        }
    }
    CBraceParts xParts;
    for (int32_t i = p_iOpen + 1; i < p_iClose; ++i) {
        const CExprToken* pkItem = p_rxGroup.GetChild(i);
        if (IsBraceFiller(pkItem)) {
            continue;
        }
        // The sign belongs to the next number, even with fillers in between. A second minus or the
        // closing brace in its place is an error.
        if (IsOpText(pkItem, "-")) {
            int32_t iNext = i + 1;
            while (iNext < p_iClose && IsBraceFiller(p_rxGroup.GetChild(iNext))) {
                ++iNext;
            }
            if (iNext >= p_iClose || !IsNumber(p_rxGroup.GetChild(iNext))) {
                return Fail(kiMsgShouldBe, "-", "constant of realtype", pkItem->m_iLine);
            }
            xParts.m_sText += '-';
            i = iNext;
            pkItem = p_rxGroup.GetChild(i);
        }
        xParts.m_sText += pkItem->m_sText;
        xParts.m_sText += ' ';
        xParts.m_bReal = xParts.m_bReal || pkItem->m_iType == TT_Real;
        ++xParts.m_iCount;
    }
    CExprToken* pxLiteral = p_rxGroup.GetChild(p_iOpen);
    const char* pkError = "";
    const uint32_t iType = BraceLiteralType(xParts, p_bDouble, pkError);
    if (iType == TT_None) {
        return Fail(kiMsgPlain, pkError, "", pxLiteral->m_iLine);
    }
    pxLiteral->m_iType = iType;
    pxLiteral->m_sText = xParts.m_sText;
    p_rxGroup.RemoveChildren(p_iOpen + 1, p_iClose, nullptr, true);
    return true;
}

// Turns identifiers into TT_Var or TT_This with a TT_Own child, and moves a caret from the text to
// the flags: ^x is a reference, x^ a dereference. One caret is stripped per name, so ^x^ still
// holds one and fails.
bool CExprPasses::Names(CExprToken& p_rxGroup)
{
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        CExprToken* pxItem = p_rxGroup.GetChild(i);
        if (pxItem->m_iType == TT_This && pxItem->GetChildCount() == 0) {
            pxItem->AppendChild(new CExprToken(TT_Own, OwnText(), pxItem->m_iLine, kiCaretNone));
        }
        if (pxItem->m_iType != TT_Ident) {
            continue;
        }
        YStr& rsName = pxItem->m_sText;
        if (rsName.GetLength() > 1 && rsName.GetAt(0) == '^') {
            rsName.Delete(0);
            pxItem->m_iFlags = kiCaretRef;
        } else if (rsName == "^") {
            // A lone caret belongs to the bracket next to it, which is still a plain item because
            // grouping comes later. Between a closing and an opening bracket, as in (a)^(b), the
            // second test wins and it is a dereference.
            const CExprToken* pkNext = p_rxGroup.GetChild(i + 1);
            const CExprToken* pkPrev = p_rxGroup.GetChild(i - 1);
            if (IsTokenType(pkNext, TT_ParOpen) || IsTokenType(pkNext, TT_BrackOpen)) {
                pxItem->m_iFlags = kiCaretRef;
            }
            if (IsTokenType(pkPrev, TT_ParClose) || IsTokenType(pkPrev, TT_BrackClose)) {
                pxItem->m_iFlags = kiCaretDeref;
            }
        } else if (rsName.GetLength() > 1 && rsName.GetAt(rsName.GetLength() - 1) == '^') {
            rsName.Delete(rsName.GetLength() - 1);
            pxItem->m_iFlags = kiCaretDeref;
        }
        if (rsName != "^" && rsName.Find('^') >= 0) {
            return Fail(kiMsgUnexpectedSymbol, "^", "(perhaps it is only ambigous)", pxItem->m_iLine);
        }
        pxItem->m_iType = rsName == "this" ? TT_This : TT_Var;
        pxItem->AppendChild(new CExprToken(TT_Own, OwnText(), pxItem->m_iLine, kiCaretNone));
    }
    return true;
}

// Only names, commas and dots may stand between < and >. Blanks are still items, so a<b>c holds a
// template group while a < b > c holds two comparisons. Names must have run before, as the test is
// for TT_Var.
bool CExprPasses::Templates(CExprToken& p_rxGroup)
{
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        if (!IsOpText(p_rxGroup.GetChild(i), "<")) {
            continue;
        }
        int32_t j = i + 1;
        while (IsTokenType(p_rxGroup.GetChild(j), TT_Var) || IsTokenType(p_rxGroup.GetChild(j), TT_Comma) ||
               IsTokenType(p_rxGroup.GetChild(j), TT_Dot)) {
            ++j;
        }
        if (IsOpText(p_rxGroup.GetChild(j), ">")) {
            Enclose(p_rxGroup, i, j, new CExprToken(TT_Template, "<>", p_rxGroup.GetChild(i)->m_iLine, kiCaretNone));
        }
    }
    return true;
}

bool CExprPasses::Parens(CExprToken& p_rxGroup)
{
    return Groups(p_rxGroup, TT_ParOpen, TT_ParClose, TT_Sub);
}

bool CExprPasses::Brackets(CExprToken& p_rxGroup)
{
    return Groups(p_rxGroup, TT_BrackOpen, TT_BrackClose, TT_Index);
}

// Groups only the outermost pairs of this list; inner pairs move into the new group and are
// handled when the walk enters it. For ( a ( b ) ) iDepth goes 1, 2, 1, 0. A closing item met by
// the outer loop has no opening one.
bool CExprPasses::Groups(CExprToken& p_rxGroup, uint32_t p_iOpen, uint32_t p_iClose, uint32_t p_iGroupType)
{
    const bool bParens = p_iGroupType == TT_Sub;
    const char* pkClose = bParens ? ")" : "]";
    for (int32_t i = 0; i < p_rxGroup.GetChildCount(); ++i) {
        const CExprToken* pkItem = p_rxGroup.GetChild(i);
        if (pkItem->m_iType == p_iClose) {
            return Fail(kiMsgUnexpectedSymbol, pkClose, "", pkItem->m_iLine);
        }
        if (pkItem->m_iType != p_iOpen) {
            continue;
        }
        int32_t iDepth = 1;
        int32_t j = i + 1;
        for (; j < p_rxGroup.GetChildCount(); ++j) {
            const uint32_t iType = p_rxGroup.GetChild(j)->m_iType;
            iDepth += iType == p_iOpen ? 1 : (iType == p_iClose ? -1 : 0);
            if (iDepth == 0) {
                break;
            }
        }
        if (iDepth != 0) {
            return Fail(bParens ? kiMsgMissing : kiMsgExpected, pkClose, "", pkItem->m_iLine);
        }
        Enclose(p_rxGroup, i, j, new CExprToken(p_iGroupType, bParens ? "()" : "[]", pkItem->m_iLine, kiCaretNone));
    }
    return true;
}

// Three characters come first, or <<= would end as << and =. Blanks go last because they keep
// operators apart: a - -b must not turn into a decrement.
bool CExprPasses::Joins(CExprToken& p_rxGroup)
{
    return ThreeCharOps(p_rxGroup) && TwoCharOps(p_rxGroup) && Whitespace(p_rxGroup);
}

bool CExprPasses::ThreeCharOps(CExprToken& p_rxGroup)
{
    for (int32_t i = 0; i + 2 < p_rxGroup.GetChildCount(); ++i) {
        for (const char* pkShift : {"<", ">"}) {
            if (IsOpText(p_rxGroup.GetChild(i), pkShift) && IsOpText(p_rxGroup.GetChild(i + 1), pkShift) &&
                IsOpText(p_rxGroup.GetChild(i + 2), "=")) {
                p_rxGroup.GetChild(i)->m_sText = YStr(pkShift) + pkShift + "=";
                p_rxGroup.RemoveChildren(i + 1, i + 2, nullptr, true);
            }
        }
    }
    return true;
}

bool CExprPasses::TwoCharOps(CExprToken& p_rxGroup)
{
    for (int32_t i = 0; i + 1 < p_rxGroup.GetChildCount(); ++i) {
        CExprToken* pxFirst = p_rxGroup.GetChild(i);
        const CExprToken* pkSecond = p_rxGroup.GetChild(i + 1);
        if (!IsTokenType(pxFirst, TT_Op) || !IsTokenType(pkSecond, TT_Op)) {
            continue;
        }
        const YStr sPair = pxFirst->m_sText + pkSecond->m_sText;
        const bool bDecr = sPair == "--";
        if (bDecr || sPair == "++") {
            const CExprToken* pkAfter = p_rxGroup.GetChild(i + 2);
            // Only a name or group directly behind the pair makes it a prefix; a blank or the end
            // of the list makes it a postfix.
            const bool bPrefix = IsTokenType(pkAfter, TT_Var) || IsTokenType(pkAfter, TT_Sub);
            pxFirst->m_iType = bDecr ? (bPrefix ? TT_PreDecr : TT_PostDecr) : (bPrefix ? TT_PreIncr : TT_PostIncr);
        } else if (!IsTwoCharOp(sPair)) {
            continue;
        }
        pxFirst->m_sText = sPair;
        // The loop moves on past the joined item, so a---b becomes a, --, -, b: a postfix
        // decrement followed by a subtraction.
        p_rxGroup.RemoveChildren(i + 1, i + 1, nullptr, true);
    }
    return true;
}

bool CExprPasses::Whitespace(CExprToken& p_rxGroup)
{
    // Backwards, so that a removal does not shift the items still to be checked.
    for (int32_t i = p_rxGroup.GetChildCount() - 1; i >= 0; --i) {
        if (p_rxGroup.GetChild(i)->m_iType == TT_Whitespace) {
            p_rxGroup.RemoveChildren(i, i, nullptr, true);
        }
    }
    return true;
}
