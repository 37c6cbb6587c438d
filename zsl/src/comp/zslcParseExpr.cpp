/*
 * Reads one expression from the token list and turns it into a tree. CExprScanner first checks the
 * tokens and appends them as a flat row of items below the holder's root; CExprPasses then
 * rebuilds that row into the tree. ParseExpression tries the shared walks first and, if they fail,
 * rewinds and repeats everything with the walks in order. The terminator is left unread for the
 * caller. DumpExpression goes the other way and writes a tree as text.
 */
#include "zslcParseExpr.h"

#include "zslcMessages.h"
#include "zslcParseCursor.h"
#include "zslcParseExprPasses.h"
#include "zslc/zslcTokenTextPool.h"

namespace {

// Keywords such as new or true have the identifier kind and therefore count as operands too.
bool IsOperandToken(const CScriptToken& p_krToken)
{
    return p_krToken.m_iKind == kiTokIdent || p_krToken.m_iKind == kiTokNumber || p_krToken.m_iKind == kiTokQString ||
           p_krToken.m_iKind == kiTokTString;
}

// These two may be followed by a name after a blank, as in "new Foo", so the adjacency checks
// exempt them.
bool IsNewOrDelete(const CScriptToken& p_krToken)
{
    return p_krToken.m_iKind == kiTokIdent && (p_krToken.m_iCode == kiKwNew || p_krToken.m_iCode == kiKwDelete);
}

// The item of a keyword that stands in expressions; TT_None for others.
uint32_t ExpressionWordType(int32_t p_iCode)
{
    switch (p_iCode) {
    case kiKwNew:
        return TT_New;
    case kiKwDelete:
        return TT_Delete;
    case kiKwTrue:
        return TT_True;
    case kiKwFalse:
        return TT_False;
    case kiKwNull:
        return TT_Null;
    case kiKwThis:
        return TT_This;
    case kiKwSuper:
        return TT_Super;
    default:
        return TT_None;
    }
}

// Also admits cast, for which ExpressionWordType has no item of its own; AddIdentifier therefore
// adds it as an ordinary identifier.
bool IsExpressionKeyword(int32_t p_iCode)
{
    switch (p_iCode) {
    case kiKwNew:
    case kiKwDelete:
    case kiKwTrue:
    case kiKwFalse:
    case kiKwNull:
    case kiKwThis:
    case kiKwSuper:
    case kiKwCast:
        return true;
    default:
        return false;
    }
}

bool IsDigitChar(char p_cChar)
{
    return p_cChar >= '0' && p_cChar <= '9';
}

bool IsHexDigit(char p_cChar)
{
    return IsDigitChar(p_cChar) || (p_cChar >= 'a' && p_cChar <= 'f') || (p_cChar >= 'A' && p_cChar <= 'F');
}

// Takes the tokens of one expression and turns each into an item of the root.
class CExprScanner
{
public:
    CExprScanner(CParseCursor& p_rxCursor, int32_t p_iContext, CExprToken& p_rxRoot)
        : m_rxCursor(p_rxCursor), m_iContext(p_iContext), m_rxRoot(p_rxRoot)
    {
    }

    bool Scan();

private:
    bool IsEnd(const CScriptToken& p_krToken) const;
    bool Check(const CScriptToken& p_krToken) const;
    bool CheckAdjacent(const CScriptToken& p_krToken) const;
    void Track(const CScriptToken& p_krToken);
    bool AddItem(const CScriptToken& p_krToken);
    bool AddIdentifier(const CScriptToken& p_krToken);
    bool AddNumber(const CScriptToken& p_krToken);
    bool AddCharacter(const CScriptToken& p_krToken);
    void Add(uint32_t p_iType, const YStr& p_krText, int32_t p_iLine);

    CParseCursor& m_rxCursor;
    // Changes only the wording of one message in CheckAdjacent.
    int32_t m_iContext;
    CExprToken& m_rxRoot;
    CScriptToken m_xPrev;  // the last token that was no blank
    bool m_bHasPrev = false;
    // True once a blank or line end follows m_xPrev; the next real token resets it.
    bool m_bBlankAfterPrev = false;
    int32_t m_iParenDepth = 0;
    int32_t m_iBraceDepth = 0;
};

bool CExprScanner::Scan()
{
    for (;;) {
        // Skips comments but not blanks, because CheckAdjacent has to tell "a b" from "ab" and the
        // blanks become items as well.
        const CScriptToken& xToken = m_rxCursor.Peek(kiSkipComments);
        if (xToken.m_iKind == kiTokEOF) {
            return m_rxCursor.Fail(kiMsgUnexpectedEof, "expected end of an expression", "", xToken.m_iLine);
        }
        // Asked before the token is consumed, so the terminator stays for the caller.
        if (IsEnd(xToken)) {
            return true;
        }
        if (!Check(xToken)) {
            return false;
        }
        m_rxCursor.Next(kiSkipComments);
        if (!AddItem(xToken)) {
            return false;
        }
        // Comes last, so that Check still compares the token with its predecessor and not with
        // itself.
        Track(xToken);
    }
}

// In "f(a, b), c" the first comma stands at depth 1 and belongs to the call, the second at depth 0
// ends the expression. A ")" at depth 0 closes something outside, such as a parameter list. A
// semicolon ends the expression at any depth, so an unclosed parenthesis is left to the passes.
bool CExprScanner::IsEnd(const CScriptToken& p_krToken) const
{
    switch (p_krToken.m_iKind) {
    case kiTokSemicolon:
        return true;
    case kiTokComma:
        return m_iParenDepth == 0 && m_iBraceDepth == 0;
    case kiTokCloseParen:
        return m_iParenDepth == 0;
    default:
        return false;
    }
}

bool CExprScanner::Check(const CScriptToken& p_krToken) const
{
    const int32_t iLine = p_krToken.m_iLine;
    if (p_krToken.m_iKind == kiTokInvalid) {
        const YStr sText = YStr("containing invalid symbol: ") + p_krToken.m_sText;
        return m_rxCursor.Fail(kiMsgInvalidExpression, sText.c_str(), "", iLine);
    }
    // A statement keyword inside an expression mostly means that the previous statement was not
    // finished, hence the hint in the message.
    if (ZslcIsKeyword(p_krToken.m_iCode) && !IsExpressionKeyword(p_krToken.m_iCode)) {
        return m_rxCursor.Fail(
            kiMsgUnexpectedKeyword, p_krToken.m_sText.c_str(),
            "error occured during parsing an expression. Possible error: missing ';', endif, endfor, ...", iLine);
    }
    return m_bHasPrev ? CheckAdjacent(p_krToken) : true;
}

bool CExprScanner::CheckAdjacent(const CScriptToken& p_krToken) const
{
    const int32_t iLine = p_krToken.m_iLine;
    // Two operands with only a blank between them, as in "Foo x", look like a declaration without
    // var or a forgotten comma. "new Foo" passes.
    if (IsOperandToken(p_krToken) && m_bBlankAfterPrev) {
        if (IsOperandToken(m_xPrev) && !IsNewOrDelete(m_xPrev)) {
            const char* pkText = m_iContext == kiExprStatement
                                     ? "keyword 'var in proc body"
                                     : "','(comma) in paramlist or keyword 'var' in a proc body";
            return m_rxCursor.Fail(kiMsgMissing, "", pkText, iLine);
        }
        if (m_xPrev.m_iKind == kiTokCloseParen) {
            return m_rxCursor.Fail(kiMsgMissing, "", ",", iLine);
        }
    }
    // The checks below concern only tokens that touch, so ")(" is refused while ") (" gets past
    // this method.
    if (m_bBlankAfterPrev) {
        return true;
    }
    if (p_krToken.m_iKind == kiTokOpenParen && m_xPrev.m_iKind == kiTokCloseParen) {
        return m_rxCursor.Fail(kiMsgShouldBe, "(", " operator, ) or ;", iLine);
    }
    // Two names can touch although the lexer split them, because a comment between them is skipped
    // and leaves no blank.
    const bool bAfterName = m_xPrev.m_iKind == kiTokIdent && !IsNewOrDelete(m_xPrev);
    const bool bAfterClose = m_xPrev.m_iKind == kiTokCloseParen || m_xPrev.m_iKind == kiTokCloseBracket;
    // A caret of identifier kind is exempt, as it may stand directly behind a name or a closing
    // bracket.
    if (p_krToken.m_iKind == kiTokIdent && !p_krToken.IsText("^") && (bAfterName || bAfterClose)) {
        return m_rxCursor.Fail(kiMsgShouldBe, p_krToken.m_sText.c_str(), " operator, ) or ;", iLine);
    }
    return true;
}

void CExprScanner::Track(const CScriptToken& p_krToken)
{
    switch (p_krToken.m_iKind) {
    case kiTokWhitespace:
    case kiTokEOL:
        // Returns without touching m_xPrev, so it remains the last real token. In "a b" the blank
        // sets the flag and b is then compared with a.
        m_bBlankAfterPrev = true;
        return;
    case kiTokOpenParen:
        ++m_iParenDepth;
        break;
    case kiTokCloseParen:
        // Cannot drop below 0: at depth 0 IsEnd stops the scan before a ")" gets here.
        --m_iParenDepth;
        break;
    case kiTokOpenBrace:
        ++m_iBraceDepth;
        break;
    case kiTokCloseBrace:
        // A stray "}" must not hide the commas after it; the passes report it.
        m_iBraceDepth = m_iBraceDepth > 0 ? m_iBraceDepth - 1 : 0;
        break;
    default:
        break;
    }
    m_xPrev = p_krToken;
    m_bHasPrev = true;
    m_bBlankAfterPrev = false;
}

bool CExprScanner::AddItem(const CScriptToken& p_krToken)
{
    const int32_t iLine = p_krToken.m_iLine;
    // Limits the row of items the passes have to work on; blanks that were added count as well.
    if (m_rxRoot.GetChildCount() >= kiMaxExprItems) {
        return m_rxCursor.Fail(kiMsgTooMany, "items in expression", "", iLine);
    }
    switch (p_krToken.m_iKind) {
    case kiTokWhitespace:
    case kiTokEOL: {
        // A run of blanks separates like one blank.
        const CExprToken* pkLast = m_rxRoot.GetChild(m_rxRoot.GetChildCount() - 1);
        // With no item yet the index is -1 and pkLast is expected to be null, so a leading blank
        // is added too.
        if (pkLast == nullptr || pkLast->m_iType != TT_Whitespace) {
            Add(TT_Whitespace, ZslcSharedText(" "), iLine);
        }
        return true;
    }
    case kiTokIdent:
        return AddIdentifier(p_krToken);
    case kiTokNumber:
        return AddNumber(p_krToken);
    case kiTokQString:
        Add(TT_String, p_krToken.m_sText, iLine);
        return true;
    case kiTokTString:
        return AddCharacter(p_krToken);
    case kiTokComma:
        Add(TT_Comma, p_krToken.m_sText, iLine);
        return true;
    case kiTokOpenParen:
        Add(TT_ParOpen, p_krToken.m_sText, iLine);
        return true;
    case kiTokCloseParen:
        Add(TT_ParClose, p_krToken.m_sText, iLine);
        return true;
    case kiTokOpenBrace:
        Add(TT_BraceOpen, p_krToken.m_sText, iLine);
        return true;
    case kiTokCloseBrace:
        Add(TT_BraceClose, p_krToken.m_sText, iLine);
        return true;
    case kiTokOpenBracket:
        Add(TT_BrackOpen, p_krToken.m_sText, iLine);
        return true;
    case kiTokCloseBracket:
        Add(TT_BrackClose, p_krToken.m_sText, iLine);
        return true;
    case kiTokOp:
        Add(TT_Op, p_krToken.m_sText, iLine);
        return true;
    case kiTokDot:
        Add(TT_Dot, p_krToken.m_sText, iLine);
        return true;
    default:
        // A colon has no meaning in an expression.
        return m_rxCursor.Fail(kiMsgUnexpectedSymbol, p_krToken.m_sText.c_str(), "", iLine);
    }
}

bool CExprScanner::AddIdentifier(const CScriptToken& p_krToken)
{
    const int32_t iLine = p_krToken.m_iLine;
    const uint32_t iWord = ExpressionWordType(p_krToken.m_iCode);
    if (iWord != TT_None) {
        Add(iWord, p_krToken.m_sText, iLine);
        return true;
    }
    if (p_krToken.IsText("__DBGPOS__")) {
        Add(TT_String, YStr(), iLine);
        // Replaces the text of the item just added, which is the last child. Token lines count
        // from 0 here: m_iLine 9 is written as "Line: 10".
        m_rxRoot.GetChild(m_rxRoot.GetChildCount() - 1)->m_sText =
            YStr::Create("File: %s Line: %d", m_rxCursor.GetFileName().c_str(), iLine + 1);
        return true;
    }
    Add(TT_Ident, p_krToken.m_sText, iLine);
    return true;
}

bool CExprScanner::AddNumber(const CScriptToken& p_krToken)
{
    const YStr& rkText = p_krToken.m_sText;
    const int32_t iLine = p_krToken.m_iLine;
    const int32_t iLength = rkText.GetLength();
    const char cLast = rkText.GetAt(iLength - 1);
    // The last character decides the kind: "12" and "2f" both become TT_Int, while other endings
    // must be a bitset suffix.
    if (IsDigitChar(cLast) || cLast == 'f') {
        Add(TT_Int, rkText, iLine);
        return true;
    }
    if (rkText.GetAt(0) != '0') {
        return m_rxCursor.Fail(kiMsgInvalidConstant, rkText.c_str(), " should be: 0...h or 0...b or 0...d", iLine);
    }
    // Skips the leading 0 and the suffix: for "01Fh" it tests '1' and 'F'. "0102b" fails at the
    // '2'.
    for (int32_t i = 1; i + 1 < iLength; ++i) {
        // A one-character C string, because Fail takes its texts as char pointers.
        const char acChar[2] = {rkText.GetAt(i), 0};
        if (cLast == 'd' && !IsDigitChar(acChar[0])) {
            return m_rxCursor.Fail(kiMsgUnexpectedSymbol, acChar, "0-9", iLine);
        }
        if (cLast == 'h' && !IsHexDigit(acChar[0])) {
            return m_rxCursor.Fail(kiMsgShouldBe, acChar, "0-9 or a-f", iLine);
        }
        if (cLast == 'b' && acChar[0] != '0' && acChar[0] != '1') {
            return m_rxCursor.Fail(kiMsgShouldBe, acChar, "0 or 1", iLine);
        }
    }
    // An unknown suffix passes the loop untested, since each test there is tied to one suffix, and
    // is refused here.
    if (cLast != 'd' && cLast != 'h' && cLast != 'b') {
        const YStr sText = rkText + YStr(" ,should be: 0...h or 0...b or 0...d");
        return m_rxCursor.Fail(kiMsgInvalidConstant, sText.c_str(), "", iLine);
    }
    Add(TT_Bitset, rkText, iLine);
    return true;
}

bool CExprScanner::AddCharacter(const CScriptToken& p_krToken)
{
    const YStr& rkText = p_krToken.m_sText;
    const int32_t iLength = rkText.GetLength();
    // The lengths include the quotes: 'a' has length 3 with its character at index 1. Length 4 is
    // accepted only when a backslash follows the opening quote.
    if (iLength > 4 || (iLength == 4 && rkText.GetAt(1) != '\\')) {
        return m_rxCursor.Fail(kiMsgTooMany, "characters in constant", "", p_krToken.m_iLine);
    }
    Add(TT_Char, iLength >= 2 ? YStr(rkText.GetAt(1)) : YStr(), p_krToken.m_iLine);
    return true;
}

void CExprScanner::Add(uint32_t p_iType, const YStr& p_krText, int32_t p_iLine)
{
    // The new item is handed to the root and starts without a caret.
    m_rxRoot.AppendChild(new CExprToken(p_iType, p_krText, p_iLine, kiCaretNone));
}

// Declared ahead because DumpChildren and DumpInto call each other.
void DumpInto(YStr& po_rsOut, const CExprToken* p_pkToken);

void DumpChildren(YStr& po_rsOut, const CExprToken* p_pkToken, int32_t p_iFirst)
{
    for (int32_t i = p_iFirst; i < p_pkToken->GetChildCount(); ++i) {
        if (i > p_iFirst) {
            po_rsOut += ',';
        }
        DumpInto(po_rsOut, p_pkToken->GetChild(i));
    }
}

void DumpBody(YStr& po_rsOut, const CExprToken* p_pkToken)
{
    const uint32_t iType = p_pkToken->m_iType;
    if (IsLiteralType(iType)) {
        po_rsOut.Append(LiteralTypeName(iType));
        po_rsOut += '\'';
        po_rsOut += p_pkToken->m_sText;
        po_rsOut += '\'';
        return;
    }
    if (iType == TT_Var || iType == TT_This) {
        // The first child of a variable or this is its owner: x owned by a prints as "a.x", while
        // a TT_Own owner is left out.
        const CExprToken* pkOwner = p_pkToken->GetChild(0);
        if (pkOwner != nullptr && pkOwner->m_iType != TT_Own) {
            DumpInto(po_rsOut, pkOwner);
            po_rsOut += '.';
        }
        po_rsOut += p_pkToken->m_sText;
    } else if (iType == TT_Sub) {
        po_rsOut += '(';
        DumpChildren(po_rsOut, p_pkToken, 0);
        po_rsOut += ')';
        return;
    } else {
        po_rsOut += p_pkToken->m_sText;
    }
    // Template arguments go between name and parameters, giving a form like "Name<T>(a,b)".
    if (p_pkToken->GetTemplate() != nullptr) {
        po_rsOut += '<';
        DumpChildren(po_rsOut, p_pkToken->GetTemplate(), 0);
        po_rsOut += '>';
    }
    if (iType == TT_Function) {
        po_rsOut += '(';
        DumpChildren(po_rsOut, p_pkToken, 0);
        po_rsOut += ')';
    }
}

void DumpInto(YStr& po_rsOut, const CExprToken* p_pkToken)
{
    // Null prints nothing, so the dump of an empty expression is an empty string.
    if (p_pkToken == nullptr) {
        return;
    }
    // Compared for equality, not masked, so at most one of the two carets is printed.
    if (p_pkToken->m_iFlags == kiCaretRef) {
        po_rsOut += '^';
    }
    DumpBody(po_rsOut, p_pkToken);
    if (p_pkToken->m_iFlags == kiCaretDeref) {
        po_rsOut += '^';
    }
}

}  // namespace

bool ParseExpressionBy(EExprWalks p_eWalks, CExprStmt& p_rxHolder, CParseCursor& p_rxCursor, int32_t p_iContext)
{
    const CScriptToken& xFirst = p_rxCursor.Peek();
    // Set before anything can return, so that an empty expression has a line as well.
    p_rxHolder.m_iLine = xFirst.m_iLine;
    p_rxHolder.m_xRoot.m_iLine = xFirst.m_iLine;
    // A ")" right at the start means an empty expression, which is valid: the root gets no
    // children and the ")" stays unread.
    if (xFirst.m_iKind == kiTokCloseParen) {
        return true;
    }
    CExprScanner xScanner(p_rxCursor, p_iContext, p_rxHolder.m_xRoot);
    if (!xScanner.Scan()) {
        return false;
    }
    CExprPasses xPasses(p_rxCursor);
    return p_eWalks == EExprWalks::kiShared ? xPasses.Run(p_rxHolder.m_xRoot) : xPasses.RunInOrder(p_rxHolder.m_xRoot);
}

bool ParseExpression(CExprStmt& p_rxHolder, CParseCursor& p_rxCursor, int32_t p_iContext)
{
    // The first attempt moves the cursor, so the start is saved for the second.
    const int32_t iStart = p_rxCursor.GetPos();
    if (ParseExpressionBy(EExprWalks::kiShared, p_rxHolder, p_rxCursor, p_iContext)) {
        return true;
    }
    // The shared walks may meet another error first and store none: read the
    // expression again in order for the message the steps in order give.
    p_rxHolder.m_xRoot.Clear();
    // Position and root must be reset together, or the second reading would append its items
    // behind those of the first. Its result is final: if the walks in order succeed, the
    // expression counts as parsed.
    p_rxCursor.SetPos(iStart);
    return ParseExpressionBy(EExprWalks::kiInOrder, p_rxHolder, p_rxCursor, p_iContext);
}

YStr DumpExpression(const CExprToken* p_pkToken)
{
    YStr sOut;
    DumpInto(sOut, p_pkToken);
    return sOut;
}
