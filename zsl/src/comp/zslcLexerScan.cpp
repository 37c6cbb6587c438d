// The script lexer's scanner: one pass over the text with the script's
// character classes and transitions inlined. Every token's text is a slice
// of the source, so nothing is copied before the sink keeps it.
#include "zslc/zslcLexer.h"

#include <climits>

namespace {

int32_t ScanSaturated(int32_t p_iValue)
{
    return p_iValue < INT32_MAX ? p_iValue + 1 : p_iValue;
}

bool ScanIsSingleCharKind(uint32_t p_iKind)
{
    constexpr uint32_t kiSingle = kiTokComma | kiTokColon | kiTokSemicolon | kiTokOpenParen | kiTokCloseParen |
                                  kiTokOpenBrace | kiTokCloseBrace | kiTokOpenBracket | kiTokCloseBracket | kiTokOp;
    return (p_iKind & kiSingle) != 0;
}

// Strings and comments keep their closing character (or line feed).
bool ScanEndsWithItsCharacter(uint32_t p_iKind)
{
    return (p_iKind & (kiTokQString | kiTokTString | kiTokComment)) != 0;
}

// The token kind a character class starts; 0 for letters, digits, quotes
// and the rest, which depend on more than the class.
uint32_t ScanPlainKind(uint32_t p_iClass)
{
    switch (p_iClass) {
    case YLexer::kiClassBlank:
        return kiTokWhitespace;
    case YLexer::kiClassSQuote:
        return kiTokTString;
    case YLexer::kiClassComma:
        return kiTokComma;
    case YLexer::kiClassColon:
        return kiTokColon;
    case YLexer::kiClassSemicolon:
        return kiTokSemicolon;
    case YLexer::kiClassOpenParen:
        return kiTokOpenParen;
    case YLexer::kiClassCloseParen:
        return kiTokCloseParen;
    case YLexer::kiClassOpenBrace:
        return kiTokOpenBrace;
    case YLexer::kiClassCloseBrace:
        return kiTokCloseBrace;
    case YLexer::kiClassOpenBracket:
        return kiTokOpenBracket;
    case YLexer::kiClassCloseBracket:
        return kiTokCloseBracket;
    case YLexer::kiClassOperator:
        return kiTokOp;
    case YLexer::kiClassDot:
        return kiTokDot;
    default:
        return kiTokInvalid;
    }
}

constexpr uint32_t kiScanEnded = YLexer::kiEnded;

// The base tokenizer's class of every byte, except that "^" starts a name
// ("^array" names a type), not an operator.
struct CScanCharClasses
{
    CScanCharClasses()
    {
        const YLexer xBase;
        for (int32_t i = 0; i < 256; ++i) {
            m_aiClass[i] = xBase.CharClass(static_cast<char>(i));
        }
        m_aiClass[static_cast<unsigned char>('^')] = YLexer::kiClassLetter;
    }

    uint32_t m_aiClass[256] = {};
};

}  // namespace

const uint32_t* CScriptLexer::CharClasses()
{
    static const CScanCharClasses s_xClasses;
    return s_xClasses.m_aiClass;
}

uint32_t CScriptLexer::ScanQuotedState(uint32_t p_iState, char p_cCur, char p_cPrev, char p_cPrev2)
{
    if (p_iState == kiTokEolComment) {
        return p_cCur == '\n' ? kiScanEnded : kiTokEolComment;
    }
    return YLexer::ScanQuotedStep(p_iState, p_cCur, p_cPrev, p_cPrev2, m_iQuoteBackslashes);
}

uint32_t CScriptLexer::NextState(uint32_t p_iState, char p_cCur, char p_cPrev, char p_cPrev2, char p_cNext)
{
    constexpr uint32_t kiInsideText = kiTokQString | kiTokTString | kiTokComment | kiTokEolComment;
    if ((p_iState & kiInsideText) != 0) {
        return ScanQuotedState(p_iState, p_cCur, p_cPrev, p_cPrev2);
    }
    const uint32_t iClass = m_pkCharClass[static_cast<unsigned char>(p_cCur)];
    if (iClass == YLexer::kiClassLetter) {
        return p_iState == kiTokIdent || p_iState == kiTokNumber ? p_iState : kiTokIdent;
    }
    if (iClass == YLexer::kiClassDigit) {
        return p_iState == kiTokIdent ? kiTokIdent : kiTokNumber;
    }
    if (iClass == YLexer::kiClassDQuote) {
        m_iQuoteBackslashes = 0;
        return kiTokQString;
    }
    if (p_cCur == '/' && (p_cNext == '*' || p_cNext == '/')) {
        return p_cNext == '*' ? kiTokComment : kiTokEolComment;
    }
    return ScanPlainKind(iClass);
}

int32_t CScriptLexer::ScanText(const char* p_pkText)
{
    const char* pkText = p_pkText != nullptr ? p_pkText : "";
    uint32_t iState = kiTokWhitespace;
    char cPrev2 = ' ';
    char cPrev = ' ';
    int32_t iLine = 0;
    // The token being collected: its first character, length and line.
    size_t iBegin = 0;
    int64_t iLength = 0;
    int32_t iTokenLine = 0;
    m_iQuoteBackslashes = 0;
    for (size_t i = 0;; ++i) {
        // The terminating zero is scanned as a blank and ends the last token.
        const bool bLast = pkText[i] == 0;
        const char cCur = bLast ? ' ' : pkText[i];
        const char cNext = bLast ? 0 : pkText[i + 1];
        const uint32_t iNext = NextState(iState, cCur, cPrev, cPrev2, cNext);
        const bool bLineFeed = cCur == '\n';
        if (iNext == iState && !ScanIsSingleCharKind(iNext) && !bLineFeed) {
            if (++iLength > YLexer::kiMaxTokenLength) {
                return YLexer::kiTokenizeTooLong;
            }
        } else {
            if (ScanEndsWithItsCharacter(iState) && ++iLength > YLexer::kiMaxTokenLength) {
                return YLexer::kiTokenizeTooLong;
            }
            int32_t iResult = 0;
            if (iState != kiScanEnded) {
                iResult = AddScanned(iState, pkText + iBegin, static_cast<size_t>(iLength), iTokenLine);
            }
            if (iResult == 0 && bLineFeed) {
                iResult = AddScanned(kiTokEOL, "", 0, iLine);
            }
            if (iResult != 0) {
                return iResult;
            }
            if (bLineFeed) {
                iTokenLine = ScanSaturated(iLine);
                iBegin = i + 1;
                iLength = 0;
            } else {
                iTokenLine = iLine;
                iBegin = i;
                iLength = 1;
            }
        }
        iState = iNext;
        if (bLast) {
            break;
        }
        if (bLineFeed) {
            iLine = ScanSaturated(iLine);
        }
        cPrev2 = cPrev;
        cPrev = cCur;
    }
    m_iScanState = iState;
    return AddScanned(kiTokEOF, "", 0, iLine);
}
