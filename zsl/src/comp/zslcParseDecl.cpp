/*
 * Builds the tree of class declarations from script source by recursive descent. ParseSource
 * tokenizes the text and lets a CDeclReader walk the tokens through one shared CParseCursor. For
 * each class member the reader looks ahead to the deciding keyword, then calls the matching
 * method, which reads the declaration again from its first modifier. Types, statement bodies and
 * constant values go to the other parsers, which move the same cursor. A node is held by a
 * unique_ptr until it is complete and then appended to its parent; the first false ends the whole
 * parse.
 */
#include "zslc/zslcParseDecl.h"

#include "zslcMessages.h"
#include "zslcParseCursor.h"
#include "zslcParseExpr.h"
#include "zslcParseStmt.h"
#include "zslcParseType.h"

#include <memory>

namespace {

// Keywords arrive as identifier tokens too, so the kind alone does not tell a usable name.
bool IsPlainDeclName(const CScriptToken& p_krToken)
{
    return p_krToken.m_iKind == kiTokIdent && !ZslcIsKeyword(p_krToken.m_iCode);
}

// The methods share only the cursor. Each consumes exactly its own construct when it returns true;
// after false the position is unspecified and the callers just pass the failure up.
class CDeclReader
{
public:
    explicit CDeclReader(CParseCursor& p_rxCursor) : m_rxCursor(p_rxCursor) {}

    bool File(CClassList& p_rxClasses);

private:
    bool Class(CClassDecl* p_pxParent, CClassList& p_rxInto);
    bool ClassHead(CClassDecl& p_rxClass);
    bool Members(CClassDecl& p_rxClass);
    bool Member(CClassDecl& p_rxClass, const CScriptToken& p_krKey);
    // The keyword that decides a member, past its modifiers.
    bool DecidingToken(CScriptToken& po_rxKey);
    bool Proc(CClassDecl& p_rxClass);
    bool ProcName(CProcDecl& p_rxProc);
    bool Structor(CClassDecl& p_rxClass, bool p_bDestructor);
    bool Params(CProcBase& p_rxProc);
    bool Param(CProcBase& p_rxProc);
    bool MemberVars(CClassDecl& p_rxClass);
    bool Const(CClassDecl& p_rxClass);
    bool ConstValue(CConstDecl& p_rxConst, int32_t p_iBeforeName);

    CParseCursor& m_rxCursor;
};

bool CDeclReader::File(CClassList& p_rxClasses)
{
    for (;;) {
        // Only peeked at, because Class needs this token for its line number and for the optional
        // export. Each round either consumes something or returns, so the loop cannot stand still.
        const CScriptToken& xToken = m_rxCursor.Peek();
        if (xToken.m_iKind == kiTokEOF) {
            return true;
        }
        if (xToken.m_iKind == kiTokSemicolon) {
            m_rxCursor.Next();
        } else if (!Class(nullptr, p_rxClasses)) {
            return false;
        }
    }
}

bool CDeclReader::Class(CClassDecl* p_pxParent, CClassList& p_rxInto)
{
    const CScriptToken& xFirst = m_rxCursor.Peek();
    // Class calls itself through Members and Member, so the level is taken before anything is
    // read. The guard gives it back on every return path, but only if Enter succeeded.
    const CNestingGuard xGuard(m_rxCursor, xFirst.m_iLine);
    if (!xGuard.IsEntered()) {
        return false;
    }
    auto pxClass = std::make_unique<CClassDecl>();
    // The line is that of the first token, so for an exported class it is the line of the export
    // keyword.
    pxClass->SetPosition(p_pxParent, xFirst.m_iLine);
    pxClass->m_sFileName = m_rxCursor.GetFileName();
    if (!ClassHead(*pxClass) || !Members(*pxClass)) {
        return false;
    }
    // Released only now: when the head or a member fails, pxClass deletes the partly filled class
    // and the list never sees it.
    p_rxInto.Append(pxClass.release());
    return true;
}

bool CDeclReader::ClassHead(CClassDecl& p_rxClass)
{
    // A copy, not a reference, since the variable is assigned again when export has been skipped.
    // ClassHead accepts no static: DecidingToken lets "static class" through, and the test for the
    // class keyword below then refuses it.
    CScriptToken xToken = m_rxCursor.Next();
    if (xToken.m_iCode == kiKwExport) {
        p_rxClass.m_bExport = true;
        xToken = m_rxCursor.Next();
    }
    if (xToken.m_iCode != kiKwClass) {
        return m_rxCursor.Fail(kiMsgExpected, "", "class", xToken.m_iLine);
    }
    if (!m_rxCursor.ExpectIdentifier(p_rxClass.m_sName)) {
        return false;
    }
    // The base class is optional. The token is only peeked at, because without the inherit keyword
    // it already belongs to the first member.
    if (m_rxCursor.Peek().m_iCode != kiKwInherit) {
        return true;
    }
    m_rxCursor.Next();
    return ReadTypeName(m_rxCursor, p_rxClass.m_sBaseName, nullptr);
}

bool CDeclReader::Members(CClassDecl& p_rxClass)
{
    for (;;) {
        const CScriptToken& xToken = m_rxCursor.Peek();
        // Must come before the member is read; otherwise a missing endclass would be reported as
        // an unknown symbol.
        if (xToken.m_iKind == kiTokEOF) {
            return m_rxCursor.Fail(kiMsgUnexpectedEof, "expected end of class (endclass)", "", xToken.m_iLine);
        }
        if (xToken.m_iCode == kiKwEndClass) {
            m_rxCursor.Next();
            return true;
        }
        if (xToken.m_iKind == kiTokSemicolon) {
            m_rxCursor.Next();
            continue;
        }
        CScriptToken xKey;
        // xKey only selects the method. The cursor still stands before the modifiers, which the
        // chosen method reads itself to set its flags.
        if (!DecidingToken(xKey) || !Member(p_rxClass, xKey)) {
            return false;
        }
    }
}

bool CDeclReader::DecidingToken(CScriptToken& po_rxKey)
{
    // Three tokens are enough: at most two modifiers and the keyword after them.
    CScriptToken axAhead[3];
    // A local position, so the look-ahead does not move the cursor.
    int32_t iPos = m_rxCursor.GetPos();
    for (CScriptToken& rxToken : axAhead) {
        m_rxCursor.GetLexer().PeekToken(rxToken, iPos, true);
    }
    const int32_t iFirst = axAhead[0].m_iCode;
    const int32_t iSecond = axAhead[1].m_iCode;
    // With this order refused here, the member methods only have to accept export before static.
    if (iFirst == kiKwStatic && iSecond == kiKwExport) {
        return m_rxCursor.Fail(kiMsgOrder, "export", "static", axAhead[1].m_iLine);
    }
    if (iFirst == kiKwExport && iSecond == kiKwStatic) {
        po_rxKey = axAhead[2];
    } else {
        // "export static var" was decided above by the third token; here "static proc" gives the
        // second and plain "proc" the first. A repeated modifier, as in "static static var",
        // yields static itself, which Member reports as an unknown symbol.
        po_rxKey = iFirst == kiKwExport || iFirst == kiKwStatic ? axAhead[1] : axAhead[0];
    }
    return true;
}

bool CDeclReader::Member(CClassDecl& p_rxClass, const CScriptToken& p_krKey)
{
    switch (p_krKey.m_iCode) {
    case kiKwClass:
        return Class(&p_rxClass, p_rxClass.m_xClasses);
    case kiKwProc:
        return Proc(p_rxClass);
    case kiKwConstructor:
        return Structor(p_rxClass, false);
    case kiKwDestructor:
        return Structor(p_rxClass, true);
    case kiKwVar:
        return MemberVars(p_rxClass);
    case kiKwConst:
        return Const(p_rxClass);
    default:
        return m_rxCursor.Fail(kiMsgUnknownSymbol, p_krKey.m_sText.c_str(), "", p_krKey.m_iLine);
    }
}

bool CDeclReader::Proc(CClassDecl& p_rxClass)
{
    auto pxProc = std::make_unique<CProcDecl>();
    CScriptToken xToken = m_rxCursor.Next();
    pxProc->SetPosition(&p_rxClass, xToken.m_iLine);
    if (xToken.m_iCode == kiKwExport) {
        pxProc->m_bExport = true;
        xToken = m_rxCursor.Next();
    }
    if (xToken.m_iCode == kiKwStatic) {
        pxProc->m_bStatic = true;
        xToken = m_rxCursor.Next();
    }
    if (xToken.m_iCode != kiKwProc) {
        return m_rxCursor.Fail(kiMsgExpected, "", "proc", xToken.m_iLine);
    }
    // The ref keyword stands before the type, and ReadDeclType is told of it by a flag, so it has
    // to be consumed first.
    const bool bRef = m_rxCursor.Peek().m_iCode == kiKwRef;
    if (bRef) {
        m_rxCursor.Next();
    }
    if (!ReadDeclType(m_rxCursor, ETypeUse::kiReturn, bRef, pxProc->m_xReturnType) || !ProcName(*pxProc)) {
        return false;
    }
    xToken = m_rxCursor.Next();
    if (xToken.m_iKind != kiTokOpenParen) {
        return m_rxCursor.Fail(kiMsgExpected, "", "(", xToken.m_iLine);
    }
    // The parameters are read first, so they already hang on pxProc when it is passed to
    // ParseStatements as the owner of the body. The body runs up to kiKwEndProc.
    if (!Params(*pxProc) || !ParseStatements(pxProc->m_xBody, pxProc.get(), m_rxCursor, kiKwEndProc, true)) {
        return false;
    }
    p_rxClass.m_xProcs.Append(pxProc.release());
    return true;
}

// A name, or an operator symbol of up to three characters (blanks between
// them allowed) that names the operator's method.
bool CDeclReader::ProcName(CProcDecl& p_rxProc)
{
    // Kept for the error below, which names the line where the symbol starts even though the loop
    // has moved on.
    const CScriptToken& xToken = m_rxCursor.Peek();
    if (IsPlainDeclName(xToken)) {
        m_rxCursor.Next();
        p_rxProc.m_sName = xToken.m_sText;
        return true;
    }
    if (xToken.m_iKind != kiTokOp) {
        return m_rxCursor.Fail(kiMsgIdentExpected, "", "in proc-declaration", xToken.m_iLine);
    }
    YStr sSymbol;
    // Joins neighbouring operator tokens, so "=" followed by "=" is looked up as "==". A fourth
    // operator token stays unread and fails in Proc, where "(" is expected.
    for (int32_t i = 0; i < 3 && m_rxCursor.Peek().m_iKind == kiTokOp; ++i) {
        sSymbol += m_rxCursor.Next().m_sText;
    }
    const char* pkMethod = ZslcDeclaredOperatorMethod(sSymbol.c_str());
    if (pkMethod == nullptr) {
        return m_rxCursor.Fail(kiMsgInvalidOperator, "", sSymbol.c_str(), xToken.m_iLine);
    }
    p_rxProc.m_sName = pkMethod;
    return true;
}

// Reads both kinds; the flag selects the keyword, the end keyword, the target list and whether
// parameters are allowed. Only export is skipped as a modifier, so a static one fails at the
// keyword test.
bool CDeclReader::Structor(CClassDecl& p_rxClass, bool p_bDestructor)
{
    auto pxProc = std::make_unique<CStructorDecl>(p_bDestructor);
    CScriptToken xToken = m_rxCursor.Next();
    pxProc->SetPosition(&p_rxClass, xToken.m_iLine);
    if (xToken.m_iCode == kiKwExport) {
        pxProc->m_bExport = true;
        xToken = m_rxCursor.Next();
    }
    const char* pkKeyword = p_bDestructor ? "destructor" : "constructor";
    if (xToken.m_iCode != (p_bDestructor ? kiKwDestructor : kiKwConstructor)) {
        return m_rxCursor.Fail(kiMsgKeywordExpected, pkKeyword, "", xToken.m_iLine);
    }
    xToken = m_rxCursor.Next();
    if (xToken.m_iKind != kiTokOpenParen) {
        return m_rxCursor.Fail(kiMsgExpected, "", "(", xToken.m_iLine);
    }
    // A destructor takes no parameters, so ")" has to follow at once.
    if (p_bDestructor) {
        xToken = m_rxCursor.Next();
        if (xToken.m_iKind != kiTokCloseParen) {
            return m_rxCursor.Fail(kiMsgExpected, ")", "", xToken.m_iLine);
        }
    } else if (!Params(*pxProc)) {
        return false;
    }
    const int32_t iEnd = p_bDestructor ? kiKwEndDestructor : kiKwEndConstructor;
    if (!ParseStatements(pxProc->m_xBody, pxProc.get(), m_rxCursor, iEnd, true)) {
        return false;
    }
    (p_bDestructor ? p_rxClass.m_xDestructors : p_rxClass.m_xConstructors).Append(pxProc.release());
    return true;
}

// After "(": the parameters up to ")".
bool CDeclReader::Params(CProcBase& p_rxProc)
{
    // The empty list is handled apart because Param insists on a type and a name. In the loop a
    // comma leads to another Param, so one cannot end the list.
    if (m_rxCursor.Peek().m_iKind == kiTokCloseParen) {
        m_rxCursor.Next();
        return true;
    }
    for (;;) {
        if (!Param(p_rxProc)) {
            return false;
        }
        const CScriptToken& xToken = m_rxCursor.Next();
        if (xToken.m_iKind == kiTokCloseParen) {
            return true;
        }
        if (xToken.m_iKind != kiTokComma) {
            return m_rxCursor.Fail(kiMsgExpected, ")", "", xToken.m_iLine);
        }
    }
}

bool CDeclReader::Param(CProcBase& p_rxProc)
{
    auto pxParam = std::make_unique<CProcParam>();
    const CScriptToken& xFirst = m_rxCursor.Peek();
    pxParam->SetPosition(&p_rxProc, xFirst.m_iLine);
    const bool bRef = xFirst.m_iCode == kiKwRef;
    if (bRef) {
        m_rxCursor.Next();
    }
    // The type is read before the name. Default values do not exist: after the name Params accepts
    // only a comma or ")".
    if (!ReadDeclType(m_rxCursor, ETypeUse::kiParam, bRef, pxParam->m_xType)) {
        return false;
    }
    if (!m_rxCursor.ExpectIdentifier(pxParam->m_sName)) {
        return m_rxCursor.Fail(kiMsgMissing, "", "parameter type-identifier or parameter-identifier",
                               m_rxCursor.Peek().m_iLine);
    }
    p_rxProc.m_xParams.Append(pxParam.release());
    return true;
}

bool CDeclReader::MemberVars(CClassDecl& p_rxClass)
{
    CScriptToken xToken = m_rxCursor.Next();
    const bool bExport = xToken.m_iCode == kiKwExport;
    if (bExport) {
        xToken = m_rxCursor.Next();
    }
    const bool bStatic = xToken.m_iCode == kiKwStatic;
    if (bStatic) {
        xToken = m_rxCursor.Next();
    }
    if (xToken.m_iCode == kiKwExport || xToken.m_iCode == kiKwStatic) {
        return m_rxCursor.Fail(kiMsgOrder, xToken.m_sText.c_str(), "var", xToken.m_iLine);
    }
    if (xToken.m_iCode != kiKwVar) {
        return m_rxCursor.Fail(kiMsgExpected, "var", "", xToken.m_iLine);
    }
    // Every variable of the declaration gets the line of the var keyword, even when its name
    // stands further down.
    const int32_t iLine = xToken.m_iLine;
    // Read once and assigned to each variable: "var int a, b;" creates two CVarDecl nodes with the
    // same type, flags and line.
    CTypePart xType;
    if (!ReadDeclType(m_rxCursor, ETypeUse::kiVariable, false, xType)) {
        return false;
    }
    for (;;) {
        auto pxVar = std::make_unique<CVarDecl>();
        if (!m_rxCursor.ExpectIdentifier(pxVar->m_sName)) {
            return m_rxCursor.Fail(kiMsgMissing, "type-identifier or variable-identifier of class variable", "",
                                   m_rxCursor.Peek().m_iLine);
        }
        pxVar->SetPosition(&p_rxClass, iLine);
        pxVar->m_bExport = bExport;
        pxVar->m_bStatic = bStatic;
        pxVar->m_xType = xType;
        // Appended before the separator is checked, so a later error leaves this variable in the
        // class. That does no harm, as the failure makes Class discard the whole class.
        p_rxClass.m_xMembers.Append(pxVar.release());
        xToken = m_rxCursor.Next();
        if (xToken.m_iKind == kiTokSemicolon) {
            return true;
        }
        // Tested ahead of the general separator check only to give the more precise message.
        if (xToken.m_iKind == kiTokOp && xToken.IsText("=")) {
            return m_rxCursor.Fail(kiMsgNotAllowed, "initializing", "", xToken.m_iLine);
        }
        if (xToken.m_iKind != kiTokComma) {
            return m_rxCursor.Fail(kiMsgExpected, "semicolon", "", xToken.m_iLine);
        }
    }
}

bool CDeclReader::Const(CClassDecl& p_rxClass)
{
    auto pxConst = std::make_unique<CConstDecl>();
    CScriptToken xToken = m_rxCursor.Next();
    pxConst->SetPosition(&p_rxClass, xToken.m_iLine);
    // The value's parent is the class, not the constant, and it is set before ConstValue parses
    // the expression.
    pxConst->m_xValue.m_pxParent = &p_rxClass;
    if (xToken.m_iCode == kiKwExport) {
        pxConst->m_bExport = true;
        xToken = m_rxCursor.Next();
    }
    if (xToken.m_iCode != kiKwConst) {
        return m_rxCursor.Fail(kiMsgExpected, "const", "", xToken.m_iLine);
    }
    if (!ReadTypeName(m_rxCursor, pxConst->m_sTypeName, nullptr)) {
        return m_rxCursor.Fail(kiMsgInvalidType, pxConst->m_sTypeName.c_str(), "", m_rxCursor.Peek().m_iLine);
    }
    // Remembers the position just before the name, so that ConstValue can return to it and read
    // name, "=" and value as one assignment.
    const int32_t iBeforeName = m_rxCursor.GetPos();
    xToken = m_rxCursor.Next();
    if (!IsPlainDeclName(xToken)) {
        return m_rxCursor.Fail(kiMsgIdentExpected, "", "", xToken.m_iLine);
    }
    pxConst->m_sName = xToken.m_sText;
    if (!ConstValue(*pxConst, iBeforeName)) {
        return false;
    }
    // The expression parser stops in front of the terminator. It also stops at a comma outside
    // parentheses and braces, so a second constant in the same declaration fails here.
    xToken = m_rxCursor.Next();
    if (xToken.m_iKind != kiTokSemicolon) {
        return m_rxCursor.Fail(kiMsgMissing, "", "semicolon ';' after const declaration.", xToken.m_iLine);
    }
    p_rxClass.m_xConstants.Append(pxConst.release());
    return true;
}

// "=" and the value, read as the assignment of the value to the constant's
// name; after folding the value must be a single literal.
bool CDeclReader::ConstValue(CConstDecl& p_rxConst, int32_t p_iBeforeName)
{
    const CScriptToken& xAssign = m_rxCursor.Next();
    if (xAssign.m_iKind != kiTokOp || !xAssign.IsText("=")) {
        return m_rxCursor.Fail(kiMsgMissing, "'='", "initialising value for constant must be assigned.",
                               xAssign.m_iLine);
    }
    // Points into the token list, which stays in place until ParseSource clears it, so it is still
    // valid after the expression has been parsed.
    const char* pkAssign = xAssign.m_sText.c_str();
    // For "const int A = 3 + 4;" the cursor returns to A and the expression read is "A = 3 + 4".
    // Its root is a function with two children, the variable A and the value, which folding has to
    // reduce to the literal 7.
    m_rxCursor.SetPos(p_iBeforeName);
    if (!ParseExpression(p_rxConst.m_xValue, m_rxCursor, kiExprInConstruct)) {
        return m_rxCursor.Fail(kiMsgExpected, "literal on right side of constant declaration", pkAssign,
                               xAssign.m_iLine);
    }
    const CExprToken* pkValue = p_rxConst.m_xValue.GetExpression();
    // Checks the shape before GetChild(1) is used: a function with exactly two children, the first
    // of them a variable. An empty expression gives null and fails here as well.
    const bool bAssign = pkValue != nullptr && pkValue->m_iType == TT_Function && pkValue->GetChildCount() == 2 &&
                         pkValue->GetChild(0)->m_iType == TT_Var;
    if (!bAssign) {
        return m_rxCursor.Fail(kiMsgIdentExpected, "", "", xAssign.m_iLine);
    }
    // A value that is still a call or a variable after folding is refused, because a constant
    // needs its value at compile time.
    if (!IsLiteralType(pkValue->GetChild(1)->m_iType)) {
        return m_rxCursor.Fail(kiMsgExpected, "single literal on right side of constant declaration", pkAssign,
                               xAssign.m_iLine);
    }
    return true;
}

}  // namespace

// Appends to the caller's list, or creates one when the pointer is null. A new list is handed over
// only on success, so the pointer stays null after an error; a list passed in keeps the classes
// read before the error.
bool CScriptParser::ParseSource(CClassList*& p_rpxClasses, const char* p_pkText)
{
    std::unique_ptr<CClassList> pxOwned(p_rpxClasses == nullptr ? new CClassList : nullptr);
    CClassList& rxClasses = pxOwned != nullptr ? *pxOwned : *p_rpxClasses;
    if (!TokenizeSource(p_pkText)) {
        return false;
    }
    CParseCursor xCursor(*this);
    const bool bOk = CDeclReader(xCursor).File(rxClasses);
    // Must follow File, since Peek and Next return references into the token list. The tree keeps
    // its own strings and does not need the tokens any more.
    ClearTokens();
    if (bOk && pxOwned != nullptr) {
        p_rpxClasses = pxOwned.release();
    }
    return bOk;
}
