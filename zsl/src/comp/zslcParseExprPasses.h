#pragma once
// The item passes of the expression parser (internal to zslcParseExpr*).
#include "zslc/zslcTree.h"

#include <cstdint>

class CParseCursor;

class CExprPasses
{
public:
    explicit CExprPasses(CParseCursor& p_rxCursor) : m_rxCursor(p_rxCursor) {}

    // Rewrites the items under the root into the expression tree in two
    // shared walks. Builds exactly what RunInOrder builds; on failure it
    // stores no message (its first error may be another than RunInOrder's),
    // so the caller reads the expression again and runs RunInOrder.
    bool Run(CExprToken& p_rxRoot);
    // The steps one after another, each over the whole tree: the order that
    // decides which error is reported first.
    bool RunInOrder(CExprToken& p_rxRoot);

private:
    using Pass = bool (CExprPasses::*)(CExprToken& p_rxGroup);
    using Walk = bool (CExprPasses::*)(CExprToken& p_rxGroup, int32_t p_iDepth);

    // Runs a pass on a list, then on the lists of all its items (and their
    // template groups); refuses trees deeper than kiMaxExprDepth.
    bool Apply(Pass p_pfnPass, CExprToken& p_rxGroup, int32_t p_iDepth);
    // Runs a walk on every item of the list that has a list of its own (or a
    // template group); items without one are only held to the depth limit.
    bool WalkItems(Walk p_pfnWalk, CExprToken& p_rxGroup, int32_t p_iDepth);
    bool Fail(uint32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine);

    // The shared walks: each list gets the steps of a walk before its items
    // do. A step on a list reads only that list and what earlier walks left
    // below it, which makes both orders build the same tree.
    bool Shapes(CExprToken& p_rxGroup, int32_t p_iDepth);
    bool Finish(CExprToken& p_rxGroup, int32_t p_iDepth);

    // zslcParseExprPasses.cpp: literals, names and groups.
    bool Reals(CExprToken& p_rxGroup);
    bool Braces(CExprToken& p_rxGroup);
    bool MakeBraceLiteral(CExprToken& p_rxGroup, int32_t p_iOpen, int32_t p_iClose, bool p_bDouble);
    bool Names(CExprToken& p_rxGroup);
    bool Templates(CExprToken& p_rxGroup);
    bool Parens(CExprToken& p_rxGroup);
    bool Brackets(CExprToken& p_rxGroup);
    bool Groups(CExprToken& p_rxGroup, uint32_t p_iOpen, uint32_t p_iClose, uint32_t p_iGroupType);
    // The three below in one walk: none fails, and each changes only the
    // list it is given, so their order across levels does not matter.
    bool Joins(CExprToken& p_rxGroup);
    bool ThreeCharOps(CExprToken& p_rxGroup);
    bool TwoCharOps(CExprToken& p_rxGroup);
    bool Whitespace(CExprToken& p_rxGroup);

    // zslcParseExprUnary.cpp: postfix, member access, prefix.
    bool Postfix(CExprToken& p_rxGroup);
    bool PostfixAt(CExprToken& p_rxGroup, int32_t& p_riIndex);
    bool Members(CExprToken& p_rxGroup);
    bool Prefix(CExprToken& p_rxGroup);
    bool PrefixAt(CExprToken& p_rxGroup, int32_t& p_riIndex);
    bool PrefixNew(CExprToken& p_rxGroup, int32_t p_iIndex);
    bool PrefixDelete(CExprToken& p_rxGroup, int32_t p_iIndex);

    // zslcParseExprOps.cpp: two-operand levels, arguments, folding.
    bool Levels(CExprToken& p_rxGroup);
    bool Combine(CExprToken& p_rxGroup, int32_t p_iOp);
    bool CallArgs(CExprToken& p_rxGroup);
    bool Carets(CExprToken& p_rxGroup);
    bool Leftovers(CExprToken& p_rxGroup);
    bool FoldOnce(CExprToken& p_rxGroup, int32_t p_iDepth, bool& po_rbChanged);
    bool FoldAt(CExprToken& p_rxGroup, int32_t p_iIndex, bool& po_rbChanged);
    // Folds the items of a list whose items are folded already.
    bool FoldItems(CExprToken& p_rxGroup);

    CParseCursor& m_rxCursor;
    CExprToken* m_pxRoot = nullptr;
    bool m_bShared = false;
};

// The shared texts of the items the passes make most often, kept at hand: the
// pool's look-up hashes the text each time.
const YStr& OwnText();
// p_pkMethod as the operator name table gives it (ZslcOperatorName).
const YStr& OperatorMethodText(const char* p_pkMethod);

// Items that may stand as an operand of postfix, prefix and member access.
bool IsNameOrCall(const CExprToken* p_pkToken);
bool IsOpText(const CExprToken* p_pkToken, const char* p_pkText);
// Wraps the item at p_iIndex + 1 into a new call of p_pkName that replaces
// the item at p_iIndex (an operator item).
void WrapNextItem(CExprToken& p_rxGroup, int32_t p_iIndex, const char* p_pkName);
