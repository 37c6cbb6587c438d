/*
 * Reads the statements of a body from the token cursor and builds their nodes. ParseStatements
 * peeks at a token, stops at the end keyword its caller named, and hands everything else except
 * separators to CStmtReader, which picks a reader by keyword. Readers of compound statements call
 * ParseStatements again for their bodies, so nesting in the source is recursion here. A node is
 * put into its list before its parts are read, which gives it an owner and a parent from the
 * start. When a statement fails, ParseStatements deletes the nodes it added, and false travels up
 * through the enclosing bodies.
 */
#include "zslcParseStmt.h"

#include "zslcMessages.h"
#include "zslcParseCursor.h"
#include "zslcParseExpr.h"
#include "zslcParseType.h"

#include <memory>

namespace {

bool IsEnd(const CScriptToken& p_krToken, int32_t p_iEndCode)
{
    // One end code stands for three keywords, because a branch of an "if" may be closed by any of
    // them; If then reads which one it was.
    if (p_iEndCode == kiEndAnyIfPart) {
        return p_krToken.m_iCode == kiKwEndIf || p_krToken.m_iCode == kiKwElseIf || p_krToken.m_iCode == kiKwElse;
    }
    return p_krToken.m_iCode == p_iEndCode;
}

bool IsPlainName(const CScriptToken& p_krToken)
{
    return p_krToken.m_iKind == kiTokIdent && !ZslcIsKeyword(p_krToken.m_iCode);
}

// Reads single statements into one list. ParseStatements makes one reader for each body, so the
// list and the parent stay fixed for its lifetime, while the cursor is shared by all levels.
class CStmtReader
{
public:
    CStmtReader(CNodeList& p_rxList, CParseNode* p_pxParent, CParseCursor& p_rxCursor)
        : m_rxList(p_rxList), m_pxParent(p_pxParent), m_rxCursor(p_rxCursor)
    {
    }

    bool Statement(const CScriptToken& p_krFirst);

private:
    // A kind other than 0 is compared with the token's kind; with kind 0 the code decides. The
    // token is consumed whether it matches or not.
    bool Expect(uint32_t p_iKind, int32_t p_iCode, const char* p_pkShouldBe);
    bool ExpectCode(int32_t p_iCode, const char* p_pkShouldBe) { return Expect(0, p_iCode, p_pkShouldBe); }
    bool ExpectKind(uint32_t p_iKind, const char* p_pkShouldBe) { return Expect(p_iKind, 0, p_pkShouldBe); }
    bool Condition(CExprStmt& p_rxHolder, bool p_bOpenIsCode2);

    bool If(const CScriptToken& p_krFirst);
    bool IfBranch(CIfStmt& p_rxIf, int32_t p_iLine);
    bool While(const CScriptToken& p_krFirst);
    bool For(const CScriptToken& p_krFirst);
    bool Repeat(const CScriptToken& p_krFirst);
    bool Switch(const CScriptToken& p_krFirst);
    bool SwitchClauses(CSwitchStmt& p_rxSwitch);
    bool CaseClause(CSwitchStmt& p_rxSwitch, int32_t p_iLine);
    bool IterLoop(const CScriptToken& p_krFirst);
    bool Block(const CScriptToken& p_krFirst);
    bool BlockEnd(const YStr& p_krName);
    bool Return(const CScriptToken& p_krFirst);
    bool EmptyReturnTail();
    bool Jump(const CScriptToken& p_krFirst);
    bool Locals(const CScriptToken& p_krFirst);
    bool LocalInit(const CTypePart& p_krType, int32_t p_iBeforeName, int32_t p_iLine, bool& po_rbEnd);
    bool LocalCtorArgs(CVarDecl& p_rxDecl, int32_t p_iLine, bool& po_rbEnd);
    bool Expression(const CScriptToken& p_krFirst);

    // Position and parent are set before the caller fills the node, since nested bodies and Jump
    // look upwards from it. From here on the list holds the node, so a caller that fails just
    // returns false.
    template <class T>
    T* Add(T* p_pxNode, int32_t p_iLine)
    {
        p_pxNode->SetPosition(m_pxParent, p_iLine);
        m_rxList.Append(p_pxNode);
        return p_pxNode;
    }

    CNodeList& m_rxList;
    CParseNode* m_pxParent;
    CParseCursor& m_rxCursor;
};

bool CStmtReader::Expect(uint32_t p_iKind, int32_t p_iCode, const char* p_pkShouldBe)
{
    const CScriptToken& xToken = m_rxCursor.Next();
    const bool bMatch = p_iKind != 0 ? xToken.m_iKind == p_iKind : xToken.m_iCode == p_iCode;
    return bMatch || m_rxCursor.Fail(kiMsgShouldBe, xToken.m_sText.c_str(), p_pkShouldBe, xToken.m_iLine);
}

// "(" condition ")"; a missing "(" is code 2 where the grammar says so.
bool CStmtReader::Condition(CExprStmt& p_rxHolder, bool p_bOpenIsCode2)
{
    const CScriptToken& xOpen = m_rxCursor.Next();
    if (xOpen.m_iKind != kiTokOpenParen) {
        return p_bOpenIsCode2 ? m_rxCursor.Fail(kiMsgExpected, "(", "", xOpen.m_iLine)
                              : m_rxCursor.Fail(kiMsgShouldBe, xOpen.m_sText.c_str(), "(", xOpen.m_iLine);
    }
    // The expression reader must leave the closing parenthesis unread, as it is checked and
    // consumed here.
    return ParseExpression(p_rxHolder, m_rxCursor, kiExprInConstruct) && ExpectKind(kiTokCloseParen, ")");
}

// p_krFirst has only been peeked at. Readers of keyword statements consume it themselves;
// Expression leaves it, because it is the first token of the expression.
bool CStmtReader::Statement(const CScriptToken& p_krFirst)
{
    switch (p_krFirst.m_iCode) {
    case kiKwIf:
        return If(p_krFirst);
    case kiKwWhile:
        return While(p_krFirst);
    case kiKwFor:
        return For(p_krFirst);
    case kiKwRepeat:
        return Repeat(p_krFirst);
    case kiKwSwitch:
        return Switch(p_krFirst);
    case kiKwIterLoop:
        return IterLoop(p_krFirst);
    case kiKwBegin:
        return Block(p_krFirst);
    case kiKwReturn:
        return Return(p_krFirst);
    case kiKwBreak:
    case kiKwContinue:
        return Jump(p_krFirst);
    case kiKwVar:
    case kiKwStatic:
        return Locals(p_krFirst);
    default:
        return Expression(p_krFirst);
    }
}

// Each round reads one condition with its body, and the keyword that ended the body decides what
// follows. "if, elseif, else, endif" gives two entries in m_xBranches and fills m_xElseBody.
bool CStmtReader::If(const CScriptToken& p_krFirst)
{
    CIfStmt* pxIf = Add(new CIfStmt, p_krFirst.m_iLine);
    m_rxCursor.Next();
    for (int32_t iLine = p_krFirst.m_iLine;;) {
        if (!IfBranch(*pxIf, iLine)) {
            return false;
        }
        const CScriptToken& xToken = m_rxCursor.Next();
        if (xToken.m_iCode == kiKwElse) {
            // After "else" just "endif" ends the body, and ParseStatements consumes it, so nothing
            // is left to read here.
            return ParseStatements(pxIf->m_xElseBody, pxIf, m_rxCursor, kiKwEndIf, true);
        }
        if (xToken.m_iCode != kiKwElseIf) {
            return true;  // endif
        }
        // The next branch carries the line of its own "elseif", not that of the "if".
        iLine = xToken.m_iLine;
    }
}

bool CStmtReader::IfBranch(CIfStmt& p_rxIf, int32_t p_iLine)
{
    CIfBranch* pxBranch = new CIfBranch;
    pxBranch->SetPosition(&p_rxIf, p_iLine);
    p_rxIf.m_xBranches.Append(pxBranch);
    // The body ends at "elseif", "else" or "endif" and leaves that keyword unread, because If has
    // to look at it.
    return Condition(pxBranch->m_xCondition, true) && ExpectCode(kiKwThen, "then") &&
           ParseStatements(pxBranch->m_xBody, pxBranch, m_rxCursor, kiEndAnyIfPart, false);
}

bool CStmtReader::While(const CScriptToken& p_krFirst)
{
    CWhileStmt* pxWhile = Add(new CWhileStmt, p_krFirst.m_iLine);
    m_rxCursor.Next();
    // The parts are read in source order, and the && chain stops at the first one that fails;
    // reordering the operands would change what is read.
    return Condition(pxWhile->m_xCondition, false) && ExpectCode(kiKwDo, "do") &&
           ParseStatements(pxWhile->m_xBody, pxWhile, m_rxCursor, kiKwEndWhile, true);
}

bool CStmtReader::For(const CScriptToken& p_krFirst)
{
    CForStmt* pxFor = Add(new CForStmt, p_krFirst.m_iLine);
    m_rxCursor.Next();
    // Reads "for (init) cond (condition) iter (iteration) do". The iteration part stands before
    // the body in the source and is therefore read before it.
    return Condition(pxFor->m_xInit, false) && ExpectCode(kiKwCond, "cond") && Condition(pxFor->m_xCondition, false) &&
           ExpectCode(kiKwIter, "iter") && Condition(pxFor->m_xIteration, true) && ExpectCode(kiKwDo, "do") &&
           ParseStatements(pxFor->m_xBody, pxFor, m_rxCursor, kiKwEndFor, true);
}

bool CStmtReader::Repeat(const CScriptToken& p_krFirst)
{
    CRepeatStmt* pxRepeat = Add(new CRepeatStmt, p_krFirst.m_iLine);
    m_rxCursor.Next();
    // The body comes first: ParseStatements consumes "until", which leaves the cursor at the "("
    // of the condition.
    return ParseStatements(pxRepeat->m_xBody, pxRepeat, m_rxCursor, kiKwUntil, true) &&
           Condition(pxRepeat->m_xCondition, true) && ExpectCode(kiKwEndRepeat, "endrepeat");
}

bool CStmtReader::Switch(const CScriptToken& p_krFirst)
{
    CSwitchStmt* pxSwitch = Add(new CSwitchStmt, p_krFirst.m_iLine);
    m_rxCursor.Next();
    // The first "case" is consumed here, because SwitchClauses starts each round behind a "case".
    return Condition(pxSwitch->m_xSelector, false) && ExpectCode(kiKwCase, "case") && SwitchClauses(*pxSwitch);
}

// The clauses after the first "case", up to "endswitch".
bool CStmtReader::SwitchClauses(CSwitchStmt& p_rxSwitch)
{
    bool bHasDefault = false;
    // Each round starts behind "case", reads one clause with its "endcase", and then needs another
    // "case" or "endswitch". The default clause may stand at any place among the others, but not
    // twice.
    for (;;) {
        const CScriptToken& xToken = m_rxCursor.Next();
        if (xToken.m_iCode == kiKwDefault) {
            if (bHasDefault) {
                return m_rxCursor.Fail(kiMsgRedefinition, "case default", "", xToken.m_iLine);
            }
            bHasDefault = true;
            if (!ExpectCode(kiKwDo, "do") ||
                !ParseStatements(p_rxSwitch.m_xDefaultBody, &p_rxSwitch, m_rxCursor, kiKwEndCase, true)) {
                return false;
            }
        } else if (xToken.m_iKind == kiTokOpenParen) {
            if (!CaseClause(p_rxSwitch, xToken.m_iLine)) {
                return false;
            }
        } else {
            return m_rxCursor.Fail(kiMsgShouldBe, xToken.m_sText.c_str(), "look like this: case ( expression ) do",
                                   xToken.m_iLine);
        }
        // Semicolons are skipped here as well, so "endcase;" may be followed by the next clause.
        const CScriptToken& xNext = m_rxCursor.Next(kiSkipStandard | kiTokSemicolon);
        if (xNext.m_iCode == kiKwCase) {
            continue;
        }
        if (xNext.m_iCode == kiKwEndSwitch) {
            // A switch without a default clause is refused, which can't be known before
            // "endswitch".
            return bHasDefault || m_rxCursor.Fail(kiMsgExpected, "case default", "", xNext.m_iLine);
        }
        if (xNext.m_iKind == kiTokEOF) {
            return m_rxCursor.Fail(kiMsgUnexpectedEof, "expected end of switch (endswitch)", "", xNext.m_iLine);
        }
        return m_rxCursor.Fail(kiMsgExpected, "case", "", xNext.m_iLine);
    }
}

// After "case" "(": the value, ")" "do" and the body up to "endcase".
bool CStmtReader::CaseClause(CSwitchStmt& p_rxSwitch, int32_t p_iLine)
{
    CCaseClause* pxCase = new CCaseClause;
    pxCase->SetPosition(&p_rxSwitch, p_iLine);
    p_rxSwitch.m_xCases.Append(pxCase);
    if (!ParseExpression(pxCase->m_xValue, m_rxCursor, kiExprInConstruct)) {
        return false;
    }
    // Values are single literals of int up to color; "-1" arrives folded.
    const CExprToken* pkValue = pxCase->m_xValue.GetExpression();
    // The type test needs the literal types to be numbered without a gap from TT_Int to TT_Color.
    // An item with children is refused, so a call or an expression that did not fold to one
    // literal is no case value.
    const bool bLiteral = pkValue != nullptr && pkValue->GetChildCount() == 0 && pkValue->m_iType >= TT_Int &&
                          pkValue->m_iType <= TT_Color;
    if (!bLiteral) {
        return m_rxCursor.Fail(kiMsgInvalidConstant, pkValue != nullptr ? pkValue->m_sText.c_str() : "", "",
                               pxCase->m_xValue.m_iLine);
    }
    return ExpectKind(kiTokCloseParen, ")") && ExpectCode(kiKwDo, "do") &&
           ParseStatements(pxCase->m_xBody, pxCase, m_rxCursor, kiKwEndCase, true);
}

bool CStmtReader::IterLoop(const CScriptToken& p_krFirst)
{
    CIterLoopStmt* pxLoop = Add(new CIterLoopStmt, p_krFirst.m_iLine);
    m_rxCursor.Next();
    if (!ExpectKind(kiTokOpenParen, "(") || !ParseExpression(pxLoop->m_xCollection, m_rxCursor, kiExprInConstruct)) {
        return false;
    }
    // The collection must be a plain (possibly owned) variable.
    const CExprToken* pkAt = &pxLoop->m_xCollection.m_xRoot;
    // The root must hold exactly one item, so an empty expression fails at once.
    bool bPlain = pkAt->GetChildCount() == 1;
    // Follows the chain of first children and wants a single child of an allowed type at each
    // level. "a.b" passes as root, b, a, implicit owner; "a[1]" fails at the first step, because
    // op_Index is a call.
    for (; bPlain && pkAt->GetChildCount() > 0; pkAt = pkAt->GetChild(0)) {
        const uint32_t iType = pkAt->GetChild(0)->m_iType;
        bPlain = pkAt->GetChildCount() == 1 &&
                 (iType == TT_Sub || iType == TT_Var || iType == TT_Own || iType == TT_This || iType == TT_Super);
    }
    if (!bPlain) {
        return m_rxCursor.Fail(kiMsgExpected, "", "Variable", pxLoop->m_xCollection.m_iLine);
    }
    if (!ExpectKind(kiTokComma, ",")) {
        return false;
    }
    const CScriptToken& xName = m_rxCursor.Next();
    if (!IsPlainName(xName)) {
        return m_rxCursor.Fail(kiMsgIdentExpected, "", "", xName.m_iLine);
    }
    // Just the text of the loop variable is kept; no declaration node is made for it here.
    pxLoop->m_sVarName = xName.m_sText;
    return ExpectKind(kiTokCloseParen, ")") && ExpectCode(kiKwDo, "do") &&
           ParseStatements(pxLoop->m_xBody, pxLoop, m_rxCursor, kiKwEndIterLoop, true);
}

bool CStmtReader::Block(const CScriptToken& p_krFirst)
{
    CBlockStmt* pxBlock = Add(new CBlockStmt, p_krFirst.m_iLine);
    m_rxCursor.Next();
    CScriptToken xToken = m_rxCursor.Next();
    // The name is optional. When there is one, the token after it takes its place in xToken, so
    // the semicolon test below serves both forms.
    if (IsPlainName(xToken)) {
        pxBlock->m_sName = xToken.m_sText;
        xToken = m_rxCursor.Next();
    }
    if (xToken.m_iKind != kiTokSemicolon) {
        return m_rxCursor.Fail(kiMsgExpected, "begin", ";", xToken.m_iLine);
    }
    return ParseStatements(pxBlock->m_xBody, pxBlock, m_rxCursor, kiKwEnd, true) && BlockEnd(pxBlock->m_sName);
}

// After "end": the repeated name, if the block has one, then ";" (left for
// the list).
bool CStmtReader::BlockEnd(const YStr& p_krName)
{
    // Works on peeked tokens, so the semicolon stays for ParseStatements. "begin L; ... end L;"
    // passes; a missing or different name fails, and so does a name after "end" when the block has
    // none, since it can't equal the empty name.
    CScriptToken xToken = m_rxCursor.Peek();
    if (IsPlainName(xToken)) {
        if (xToken.m_sText != p_krName) {
            return m_rxCursor.Fail(kiMsgExpected, "end", p_krName.c_str(), xToken.m_iLine);
        }
        m_rxCursor.Next();
        xToken = m_rxCursor.Peek();
    } else if (!p_krName.IsEmpty()) {
        return m_rxCursor.Fail(kiMsgExpected, "end", p_krName.c_str(), xToken.m_iLine);
    }
    return xToken.m_iKind == kiTokSemicolon || m_rxCursor.Fail(kiMsgExpected, "end", ";", xToken.m_iLine);
}

bool CStmtReader::Return(const CScriptToken& p_krFirst)
{
    CReturnStmt* pxReturn = Add(new CReturnStmt, p_krFirst.m_iLine);
    m_rxCursor.Next();
    const CScriptToken& xToken = m_rxCursor.Peek();
    // The value gets a line even when no expression follows, as in "return;".
    pxReturn->m_xValue.m_iLine = xToken.m_iLine;
    if (xToken.m_iKind == kiTokSemicolon) {
        while (m_rxCursor.Peek().m_iKind == kiTokSemicolon) {
            m_rxCursor.Next();
        }
        return true;
    }
    if (xToken.m_iKind == kiTokOpenParen) {
        // One token behind "(" tells an empty return from a value. For "return (a) + b" the cursor
        // goes back to the "(", because the parenthesis is just the start of the whole expression.
        const int32_t iBefore = m_rxCursor.GetPos();
        m_rxCursor.Next();
        const uint32_t iInside = m_rxCursor.Peek().m_iKind;
        if (iInside == kiTokCloseParen || iInside == kiTokSemicolon) {
            return EmptyReturnTail();
        }
        m_rxCursor.SetPos(iBefore);
    }
    return ParseExpression(pxReturn->m_xValue, m_rxCursor, kiExprInConstruct);
}

// "return (" followed by ")" or semicolons: nothing is returned.
bool CStmtReader::EmptyReturnTail()
{
    // Semicolons inside the parentheses are passed over, so "return (;);" counts as empty like
    // "return ();".
    while (m_rxCursor.Peek().m_iKind == kiTokSemicolon) {
        m_rxCursor.Next();
    }
    const CScriptToken& xClose = m_rxCursor.Next();
    if (xClose.m_iKind != kiTokCloseParen) {
        return m_rxCursor.Fail(kiMsgUnexpectedSymbol, xClose.m_sText.c_str(),
                               ". Check weether parenthesis around return-expression are set correctly.",
                               xClose.m_iLine);
    }
    const CScriptToken& xEnd = m_rxCursor.Peek();
    if (xEnd.m_iKind != kiTokSemicolon) {
        // The message names two lines: that of the ")" in its text and that of the token found
        // instead of the semicolon as its position.
        const YStr sText = YStr::Create("or %d", xClose.m_iLine);
        return m_rxCursor.Fail(kiMsgMissing, sText.c_str(), ";", xEnd.m_iLine);
    }
    return true;
}

bool CStmtReader::Jump(const CScriptToken& p_krFirst)
{
    const bool bContinue = p_krFirst.m_iCode == kiKwContinue;
    m_rxCursor.Next();
    CJumpStmt* pxJump = Add(new CJumpStmt(bContinue), p_krFirst.m_iLine);
    // The search needs the parent that Add has just set. "continue" and "break" look for different
    // kinds of enclosing statements, so the mask depends on the keyword.
    pxJump->m_pxTarget = pxJump->FindEnclosing(bContinue ? kiLoopKindMask : kiBreakKindMask);
    if (pxJump->m_pxTarget == nullptr) {
        // The node is already in the list at this point; returning false makes ParseStatements
        // remove it again.
        return m_rxCursor.Fail(kiMsgIllegal, bContinue ? "continue" : "break", "", p_krFirst.m_iLine);
    }
    return true;
}

// Reads one type and then a name for each variable. "var int a, b = 2, c(3);" gives a declaration
// of a, one of b, the statement "b = 2", and a declaration of c with one constructor argument.
// "static" is refused both in place of "var" and right after it.
bool CStmtReader::Locals(const CScriptToken& p_krFirst)
{
    if (p_krFirst.m_iCode == kiKwStatic) {
        return m_rxCursor.Fail(kiMsgUnexpectedSymbol, "static", "", p_krFirst.m_iLine);
    }
    m_rxCursor.Next();
    const CScriptToken& xAfter = m_rxCursor.Peek();
    if (xAfter.m_iCode == kiKwStatic) {
        return m_rxCursor.Fail(kiMsgOrder, "static", "var", xAfter.m_iLine);
    }
    CTypePart xType;
    if (!ReadDeclType(m_rxCursor, ETypeUse::kiVariable, false, xType)) {
        return false;
    }
    for (;;) {
        // Kept for LocalInit, which reads the name a second time as the left side of an
        // assignment.
        const int32_t iBeforeName = m_rxCursor.GetPos();
        CVarDecl* pxDecl = new CVarDecl;
        pxDecl->m_xType = xType;
        Add(pxDecl, p_krFirst.m_iLine);
        if (!m_rxCursor.ExpectIdentifier(pxDecl->m_sName)) {
            return false;
        }
        const CScriptToken& xToken = m_rxCursor.Next();
        // A plain ";" ends the statement here; after a value or constructor arguments the helpers
        // set bEnd from the separator they consumed. A comma leaves it false and starts the next
        // name.
        bool bEnd = xToken.m_iKind == kiTokSemicolon;
        if (xToken.m_iKind == kiTokOp && xToken.IsText("=")) {
            if (!LocalInit(xType, iBeforeName, xToken.m_iLine, bEnd)) {
                return false;
            }
        } else if (xToken.m_iKind == kiTokOpenParen) {
            if (!LocalCtorArgs(*pxDecl, xToken.m_iLine, bEnd)) {
                return false;
            }
        } else if (!bEnd && xToken.m_iKind != kiTokComma) {
            return m_rxCursor.Fail(kiMsgShouldBe, xToken.m_sText.c_str(), "'=' or '('", xToken.m_iLine);
        }
        if (bEnd) {
            return true;
        }
    }
}

// After "=": the assignment of the value to the variable, read from the
// name on, as a statement of its own after the declaration; then "," or ";".
bool CStmtReader::LocalInit(const CTypePart& p_krType, int32_t p_iBeforeName, int32_t p_iLine, bool& po_rbEnd)
{
    const CScriptToken& xValue = m_rxCursor.Peek();
    // A second "=" right behind the first arrives as a token of its own, so "==" is caught here
    // and gets its own message.
    if (xValue.m_iKind == kiTokOp && xValue.IsText("=")) {
        return m_rxCursor.Fail(kiMsgShouldBe, "==", "'='", xValue.m_iLine);
    }
    if (IsArrayType(p_krType)) {
        return m_rxCursor.Fail(kiMsgNotAllowed, "initialisation of array", "", p_iLine);
    }
    // Back to the name, so that the expression reader sees "b = 2" as a whole. The declaration is
    // already in the list, which puts the assignment after it.
    m_rxCursor.SetPos(p_iBeforeName);
    CExprStmt* pxInit = Add(new CExprStmt, m_rxCursor.Peek().m_iLine);
    if (!ParseExpression(*pxInit, m_rxCursor, kiExprStatement)) {
        return false;
    }
    const CScriptToken& xToken = m_rxCursor.Next();
    // The separator is consumed, and the caller learns through po_rbEnd whether it was the ";"
    // that ends the statement.
    po_rbEnd = xToken.m_iKind == kiTokSemicolon;
    return po_rbEnd || xToken.m_iKind == kiTokComma ||
           m_rxCursor.Fail(kiMsgShouldBe, xToken.m_sText.c_str(), ",", xToken.m_iLine);
}

// After "(": the constructor arguments up to ")", then "," or ";".
bool CStmtReader::LocalCtorArgs(CVarDecl& p_rxDecl, int32_t p_iLine, bool& po_rbEnd)
{
    const int32_t iLine = p_iLine;
    if (IsArrayType(p_rxDecl.m_xType)) {
        return m_rxCursor.Fail(kiMsgNotAllowed, "initialisation of array", "", iLine);
    }
    // Constructor arguments are accepted just for variables held by value; other qualifiers are
    // refused before any argument is read.
    if (p_rxDecl.m_xType.m_iQualifier != kiQualValue) {
        return m_rxCursor.Fail(kiMsgNotAllowed, "call of constructor from pointer", "", iLine);
    }
    CScriptToken xToken = m_rxCursor.Peek();
    // For "()" the parenthesis is consumed, but xToken still holds it, so the loop below does not
    // run and the argument list stays empty.
    if (xToken.m_iKind == kiTokCloseParen) {
        m_rxCursor.Next();
    }
    while (xToken.m_iKind != kiTokCloseParen) {
        // The argument is appended to the declaration before it is parsed, so a failed one is held
        // by the declaration and goes with it.
        CExprStmt* pxArg = new CExprStmt(&p_rxDecl);
        p_rxDecl.m_xCtorArgs.Append(pxArg);
        if (!ParseExpression(*pxArg, m_rxCursor, kiExprInConstruct)) {
            return false;
        }
        // Each argument is followed by "," or ")", and the token read here also ends the loop.
        // "(1, 2)" takes two rounds, with "," and then ")" in xToken.
        xToken = m_rxCursor.Next();
        if (xToken.m_iKind != kiTokCloseParen && xToken.m_iKind != kiTokComma) {
            return m_rxCursor.Fail(kiMsgShouldBe, xToken.m_sText.c_str(), ")", xToken.m_iLine);
        }
    }
    xToken = m_rxCursor.Next();
    po_rbEnd = xToken.m_iKind == kiTokSemicolon;
    return po_rbEnd || xToken.m_iKind == kiTokComma || m_rxCursor.Fail(kiMsgInvalidExpression, "", "", xToken.m_iLine);
}

bool CStmtReader::Expression(const CScriptToken& p_krFirst)
{
    CExprStmt* pxStmt = Add(new CExprStmt, p_krFirst.m_iLine);
    return ParseExpression(*pxStmt, m_rxCursor, kiExprStatement);
}

}  // namespace

// Reads statements into p_rxList up to p_iEndCode. With p_bConsume false the end keyword stays
// unread, for callers that must see which one it was. On failure the statements read whole before
// stay in the list.
bool ParseStatements(CNodeList& p_rxList, CParseNode* p_pxParent, CParseCursor& p_rxCursor, int32_t p_iEndCode,
                     bool p_bConsume)
{
    // The guard lives as long as this call, so each body inside another adds one level; past the
    // limit the body is refused before any token is consumed.
    const CNestingGuard xGuard(p_rxCursor, p_rxCursor.Peek().m_iLine);
    if (!xGuard.IsEntered()) {
        return false;
    }
    CStmtReader xReader(p_rxList, p_pxParent, p_rxCursor);
    for (;;) {
        const CScriptToken& xToken = p_rxCursor.Peek();
        // Taken before each statement, because one statement can add several nodes, as a
        // declaration with a value does.
        const int32_t iBefore = p_rxList.Count();
        // The end of the input is an error for every list, since each one has to be closed by its
        // end keyword.
        if (xToken.m_iKind == kiTokEOF) {
            return p_rxCursor.Fail(kiMsgUnexpectedEof, "expected end of a syntactic construct", "", xToken.m_iLine);
        }
        if (IsEnd(xToken, p_iEndCode)) {
            if (p_bConsume) {
                p_rxCursor.Next();
            }
            return true;
        }
        if (xToken.m_iKind == kiTokSemicolon) {
            // Takes the semicolons that the statement readers leave behind; an empty statement
            // adds no node.
            p_rxCursor.Next();
        } else if (xToken.m_iKind == kiTokComma || xToken.m_iKind == kiTokCloseParen) {
            // Neither token can start a statement, so it is refused here with its own text and
            // does not reach the expression reader.
            return p_rxCursor.Fail(kiMsgUnexpectedSymbol, xToken.m_sText.c_str(), "", xToken.m_iLine);
        } else if (!xReader.Statement(xToken)) {
            // The statement's nodes go with it, so the list holds only
            // statements that were read whole.
            while (p_rxList.Count() > iBefore) {
                delete p_rxList.DetachLast();
            }
            return false;
        }
    }
}
