#pragma once
// The expression parser: reads one expression from the token list into the
// tree of an expression holder. The tokens become a flat list of items, which
// a fixed sequence of passes rewrites into the tree (literals, names, groups,
// postfix, prefix and two-operand operators, then constant folding).
#include "zslc/zslcTree.h"

#include <cstdint>

class CParseCursor;

// Which text a stray operand after a blank reports.
constexpr int32_t kiExprInConstruct = 0;
constexpr int32_t kiExprStatement = 1;

// Longest expression (items, blanks counted once per run) and deepest tree
// the parser accepts; beyond them code 24 is reported.
constexpr int32_t kiMaxExprItems = 1024;
constexpr int32_t kiMaxExprDepth = 128;

// Reads the expression after the cursor's position into the holder's root.
// On success the position is on the expression's last token (unchanged for an
// empty expression) and the root holds at most one child. On failure the
// message is in the lexer's error record; the caller deletes the holder.
bool ParseExpression(CExprStmt& p_rxHolder, CParseCursor& p_rxCursor, int32_t p_iContext);

// How the passes are run: in two shared walks, each list taking all steps of
// a walk before its items do (on failure no message is stored), or each step
// over the whole tree before the next (this order decides the message).
// ParseExpression runs the shared walks and, when they fail, reads the
// expression again in order; both ways build the same tree.
enum class EExprWalks
{
    kiShared,
    kiInOrder
};
bool ParseExpressionBy(EExprWalks p_eWalks, CExprStmt& p_rxHolder, CParseCursor& p_rxCursor, int32_t p_iContext);

// A one-line picture of an expression tree, for logs and tests: calls and
// operators as name(children), names with their owner ("x.y"; a name of
// the implicit owner alone), literals as type'text', groups in parentheses,
// carets before (reference) or after (dereference), template groups <...>.
YStr DumpExpression(const CExprToken* p_pkToken);
