/*
 * Splits a text into tokens and passes them with their position to AddToken. Tokenize walks the
 * characters; for each, ScanToken decides which state it belongs to, and Step either appends it to
 * the current token or closes that token through EndToken and starts the next. One growing buffer
 * holds the current token's text and is reused, so a sink that wants to keep the text must copy
 * it. A nonzero result from AddToken stops the run and becomes Tokenize's result.
 */
#include "yem/yLexer.h"

#include <climits>
#include <cstdlib>

namespace {

// A reused buffer larger than this is given back between texts.
const int32_t kiKeptBufferBytes = 512;
const int32_t kiBufferStep = 32;

// Line and column numbers stick at the largest value instead of overflowing on huge texts.
int32_t Saturated(int32_t p_iValue)
{
    return p_iValue < INT32_MAX ? p_iValue + 1 : p_iValue;
}

}  // namespace

YLexer::~YLexer()
{
    std::free(m_pcBuffer);
}

uint32_t YLexer::CharClass(char p_cChar) const
{
    const unsigned char iChar = static_cast<unsigned char>(p_cChar);
    // Masking the top bit makes bytes 128 to 160 blank along with 0 to 32: 0xA0 becomes 0x20.
    if ((iChar & 0x7F) <= 32) {
        return kiClassBlank;
    }
    if (iChar >= '0' && iChar <= '9') {
        return kiClassDigit;
    }
    switch (iChar) {
    case '"':
        return kiClassDQuote;
    case '\'':
        return kiClassSQuote;
    case '(':
        return kiClassOpenParen;
    case ')':
        return kiClassCloseParen;
    case ',':
        return kiClassComma;
    case '.':
        return kiClassDot;
    case ':':
        return kiClassColon;
    case ';':
        return kiClassSemicolon;
    case '[':
        return kiClassOpenBracket;
    case ']':
        return kiClassCloseBracket;
    case '{':
        return kiClassOpenBrace;
    case '}':
        return kiClassCloseBrace;
    // These two count as letters, so an identifier may start with them.
    case '#':
    case '_':
        return kiClassLetter;
    default:
        break;
    }
    if ((iChar >= 'a' && iChar <= 'z') || (iChar >= 'A' && iChar <= 'Z')) {
        return kiClassLetter;
    }
    for (const char* pkOp = "<>=/*+-~^%&$?|!"; *pkOp != 0; ++pkOp) {
        if (*pkOp == p_cChar) {
            return kiClassOperator;
        }
    }
    return kiClassOther;
}

// The order of the tests matters: inside strings and comments no character may be taken for
// punctuation or a blank, so those states are dealt with first. The result is the state that
// p_cCur itself belongs to.
uint32_t YLexer::ScanToken(uint32_t p_iState, char p_cCur, char p_cPrev, char p_cPrev2, char p_cNext)
{
    if (p_iState == kiQString || p_iState == kiTString || p_iState == kiComment) {
        return ScanQuotedStep(p_iState, p_cCur, p_cPrev, p_cPrev2, m_iBackslashRun);
    }
    const uint32_t iClass = CharClass(p_cCur);
    if (p_iState == kiEolComment) {
        // The line feed is not part of the comment; Step reports it as kiEOL.
        return p_cCur == '\n' ? kiEnded : kiEolComment;
    }
    if (iClass == kiClassBlank) {
        return kiWhitespace;
    }
    // Needs the look-ahead, since a slash on its own is an operator, and has to come before the
    // operator test at the end.
    if (p_cCur == '/' && (p_cNext == '*' || p_cNext == '/')) {
        return p_cNext == '*' ? kiComment : kiEolComment;
    }
    switch (iClass) {
    case kiClassComma:
        return kiComma;
    case kiClassSemicolon:
        return kiSemicolon;
    case kiClassColon:
        return kiColon;
    case kiClassDQuote:
        // A stale run from a sink that skipped the reset must not escape.
        m_iBackslashRun = 0;
        return kiQString;
    case kiClassSQuote:
        return kiTString;
    case kiClassOpenParen:
        return kiOpenParen;
    case kiClassCloseParen:
        return kiCloseParen;
    case kiClassOpenBrace:
        return kiOpenBrace;
    case kiClassCloseBrace:
        return kiCloseBrace;
    case kiClassOpenBracket:
        return kiOpenBracket;
    case kiClassCloseBracket:
        return kiCloseBracket;
    default:
        break;
    }
    // Digits and dots carry on an identifier, so a.b2 is one token; elsewhere they start or
    // continue a number, as in .5.
    if (p_iState == kiIdent && (iClass & (kiClassLetter | kiClassDigit | kiClassDot)) != 0) {
        return kiIdent;
    }
    if (iClass == kiClassDigit || iClass == kiClassDot) {
        return kiNumber;
    }
    if (iClass == kiClassLetter) {
        // 0x1F, 1e5 and 2.5f stay single numbers.
        return p_iState == kiNumber ? kiNumber : kiIdent;
    }
    return iClass == kiClassOperator ? kiOp : kiUnknown;
}

// Discards the token. A sink that takes its place should also reset the backslash run and return 0
// to go on.
int32_t YLexer::AddToken(uint32_t, const char*, int32_t, int32_t)
{
    m_iBackslashRun = 0;
    return 0;
}

bool YLexer::IsReady()
{
    return true;
}

int32_t YLexer::OnFinished()
{
    return 0;
}

bool YLexer::OnBeginBlock(uint32_t)
{
    return true;
}

bool YLexer::OnEndBlock(uint32_t)
{
    return true;
}

const char* YLexer::TokenKindName(uint32_t p_iKind)
{
    switch (p_iKind) {
    case kiWhitespace:
        return "whitespace";
    case kiIdent:
        return "ident";
    case kiNumber:
        return "number";
    case kiComma:
        return ",";
    case kiColon:
        return ":";
    case kiSemicolon:
        return ";";
    case kiQString:
        return "qstring";
    case kiTString:
        return "tstring";
    case kiOpenParen:
        return "(";
    case kiCloseParen:
        return ")";
    case kiOpenBrace:
        return "{";
    case kiCloseBrace:
        return "}";
    case kiOpenBracket:
        return "[";
    case kiCloseBracket:
        return "]";
    case kiComment:
        return "comment";
    case kiEolComment:
        return "eolcomment";
    case kiOp:
        return "op";
    case kiEOL:
        return "EOL";
    case kiEOF:
        return "EOF";
    case kiDot:
        return "dot";
    default:
        return "???";
    }
}

// Kinds whose repeats stay apart: two commas in a row are two tokens, and <= gives two kiOp
// tokens.
bool YLexer::IsSingleCharKind(uint32_t p_iKind)
{
    switch (p_iKind) {
    case kiComma:
    case kiColon:
    case kiSemicolon:
    case kiOpenParen:
    case kiCloseParen:
    case kiOpenBrace:
    case kiCloseBrace:
    case kiOpenBracket:
    case kiCloseBracket:
    case kiOp:
        return true;
    default:
        return false;
    }
}

// These kinds include their closing character in the text. kiEolComment is left out, as its line
// feed is reported separately.
bool YLexer::EndsWithItsCharacter(uint32_t p_iKind)
{
    return p_iKind == kiQString || p_iKind == kiTString || p_iKind == kiComment;
}

void YLexer::ResetBuffer()
{
    m_iLength = 0;
    if (m_iCapacity > kiKeptBufferBytes) {
        // Pointer and capacity must be cleared together, because Append trusts the capacity when
        // it decides whether to grow.
        std::free(m_pcBuffer);
        m_pcBuffer = nullptr;
        m_iCapacity = 0;
    }
}

bool YLexer::Append(char p_cChar)
{
    if (m_iLength >= kiMaxTokenLength) {
        return false;
    }
    // Room for the character and the terminating zero.
    if (m_iLength + 2 > m_iCapacity) {
        // At least doubles, rounded up to a multiple of 32: an empty buffer gets 32 bytes, and the
        // 32nd character, which needs 33 with its zero, takes it to 64.
        int32_t iWant = m_iCapacity * 2 > m_iLength + 2 ? m_iCapacity * 2 : m_iLength + 2;
        iWant = (iWant + kiBufferStep - 1) / kiBufferStep * kiBufferStep;
        char* pcGrown = static_cast<char*>(std::realloc(m_pcBuffer, static_cast<size_t>(iWant)));
        // A failed realloc leaves the old block intact and still owned, so m_pcBuffer is replaced
        // only on success. Step reports this case as kiTokenizeTooLong too.
        if (pcGrown == nullptr) {
            return false;
        }
        m_pcBuffer = pcGrown;
        m_iCapacity = iWant;
    }
    m_pcBuffer[m_iLength++] = p_cChar;
    return true;
}

int32_t YLexer::EndToken(uint32_t p_iState)
{
    // What is gathered under kiEnded belongs to no token, such as a closing quote that Step has
    // already added to its string.
    if (p_iState == kiEnded) {
        return 0;
    }
    // A run of blanks is delivered as one space. Its text is empty if nothing was gathered, as
    // when a text begins with a letter.
    if (p_iState == kiWhitespace && m_iLength > 0) {
        m_pcBuffer[0] = ' ';
        m_iLength = 1;
    }
    const char* pkText = "";
    if (m_pcBuffer != nullptr) {
        // Fits because Append keeps one byte spare for the zero.
        m_pcBuffer[m_iLength] = 0;
        pkText = m_pcBuffer;
    }
    return AddToken(p_iState, pkText, m_xTokenStart.m_iLine, m_xTokenStart.m_iColumn);
}

int32_t YLexer::Step(uint32_t p_iState, uint32_t p_iNext, char p_cChar, const CPos& p_krPos)
{
    const bool bLineFeed = p_cChar == '\n';
    // A line feed never takes this short way, so a string or comment that spans lines is delivered
    // in pieces, one per line.
    if (p_iNext == p_iState && !IsSingleCharKind(p_iNext) && !bLineFeed) {
        return Append(p_cChar) ? 0 : kiTokenizeTooLong;
    }
    // Strings and comments keep their closing character (or line feed).
    if (EndsWithItsCharacter(p_iState) && !Append(p_cChar)) {
        return kiTokenizeTooLong;
    }
    int32_t iResult = EndToken(p_iState);
    // The line feed gets a token of its own, after the one it closes and at its own position.
    if (iResult == 0 && bLineFeed) {
        iResult = AddToken(kiEOL, "", p_krPos.m_iLine, p_krPos.m_iColumn);
    }
    if (iResult != 0) {
        return iResult;
    }
    // Emptied only now, since the sink was reading the buffer until here.
    m_iLength = 0;
    if (bLineFeed) {
        m_xTokenStart = {Saturated(p_krPos.m_iLine), 0};
        return 0;
    }
    m_xTokenStart = p_krPos;
    return Append(p_cChar) ? 0 : kiTokenizeTooLong;
}

int32_t YLexer::Tokenize(const char* p_pkText)
{
    if (!IsReady()) {
        return kiTokenizeNotReady;
    }
    ResetBuffer();
    const char* pkText = p_pkText != nullptr ? p_pkText : "";
    uint32_t iState = kiWhitespace;
    char cPrev2 = ' ';
    char cPrev = ' ';
    CPos xPos = {0, 0};
    m_xTokenStart = xPos;
    for (size_t i = 0;; ++i) {
        // The terminating zero is scanned as a blank and ends the last token.
        const bool bLast = pkText[i] == 0;
        const char cCur = bLast ? ' ' : pkText[i];
        const char cNext = bLast ? 0 : pkText[i + 1];
        const uint32_t iNext = ScanToken(iState, cCur, cPrev, cPrev2, cNext);
        const int32_t iResult = Step(iState, iNext, cCur, xPos);
        if (iResult != 0) {
            return iResult;
        }
        iState = iNext;
        if (bLast) {
            break;
        }
        // Position and history move on only after Step, which needs the place of the current
        // character. Lines and columns count from zero.
        if (cCur == '\n') {
            xPos = {Saturated(xPos.m_iLine), 0};
        } else {
            xPos.m_iColumn = Saturated(xPos.m_iColumn);
        }
        cPrev2 = cPrev;
        cPrev = cCur;
    }
    const int32_t iResult = AddToken(kiEOF, "", xPos.m_iLine, xPos.m_iColumn);
    // OnFinished runs only if the sink accepted kiEOF.
    return iResult != 0 ? iResult : OnFinished();
}
