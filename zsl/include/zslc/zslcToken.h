#pragma once
// The lexical vocabulary of script source: token kinds, keyword codes, the
// token record of the parser's token list and the operator method names.
#include "yem/yLexer.h"
#include "yem/yStr.h"

#include <cstdint>

// Token kinds: the tokenizer's scanner states.
constexpr uint32_t kiTokWhitespace = YLexer::kiWhitespace;
constexpr uint32_t kiTokIdent = YLexer::kiIdent;
constexpr uint32_t kiTokNumber = YLexer::kiNumber;
constexpr uint32_t kiTokComma = YLexer::kiComma;
constexpr uint32_t kiTokColon = YLexer::kiColon;
constexpr uint32_t kiTokSemicolon = YLexer::kiSemicolon;
constexpr uint32_t kiTokQString = YLexer::kiQString;  // "..."
constexpr uint32_t kiTokTString = YLexer::kiTString;  // '...'
constexpr uint32_t kiTokOpenParen = YLexer::kiOpenParen;
constexpr uint32_t kiTokCloseParen = YLexer::kiCloseParen;
constexpr uint32_t kiTokOpenBrace = YLexer::kiOpenBrace;
constexpr uint32_t kiTokCloseBrace = YLexer::kiCloseBrace;
constexpr uint32_t kiTokOpenBracket = YLexer::kiOpenBracket;
constexpr uint32_t kiTokCloseBracket = YLexer::kiCloseBracket;
constexpr uint32_t kiTokComment = YLexer::kiComment;
constexpr uint32_t kiTokEolComment = YLexer::kiEolComment;
constexpr uint32_t kiTokOp = YLexer::kiOp;
constexpr uint32_t kiTokEOL = YLexer::kiEOL;
constexpr uint32_t kiTokEOF = YLexer::kiEOF;
constexpr uint32_t kiTokDot = YLexer::kiDot;
constexpr uint32_t kiTokInvalid = YLexer::kiUnknown;

// Skip masks of CScriptLexer::PeekToken: the parser's usual view, and the
// expression scanner's, which must see whitespace and line ends.
constexpr uint32_t kiSkipStandard = kiTokWhitespace | kiTokEOL | kiTokComment | kiTokEolComment;
constexpr uint32_t kiSkipComments = kiTokComment | kiTokEolComment;

// Keyword codes. Every token carries one; 0 for a plain token.
constexpr int32_t kiKwNone = 0;
constexpr int32_t kiKwClass = 1;
constexpr int32_t kiKwEndClass = 2;
constexpr int32_t kiKwProc = 3;
constexpr int32_t kiKwEndProc = 4;
constexpr int32_t kiKwArray = 5;
constexpr int32_t kiKwPtrArray = 6;  // "^array"
constexpr int32_t kiKwConstructor = 7;
constexpr int32_t kiKwDestructor = 8;
constexpr int32_t kiKwEndConstructor = 9;
constexpr int32_t kiKwEndDestructor = 10;
constexpr int32_t kiKwExport = 11;
constexpr int32_t kiKwWhile = 12;
constexpr int32_t kiKwEndWhile = 13;
constexpr int32_t kiKwFor = 14;
constexpr int32_t kiKwEndFor = 15;
constexpr int32_t kiKwCase = 16;
constexpr int32_t kiKwEndCase = 17;
constexpr int32_t kiKwRepeat = 18;
constexpr int32_t kiKwEndRepeat = 19;
constexpr int32_t kiKwSwitch = 20;
constexpr int32_t kiKwEndSwitch = 21;
constexpr int32_t kiKwDefault = 22;
constexpr int32_t kiKwDo = 23;
constexpr int32_t kiKwThen = 24;
constexpr int32_t kiKwIter = 25;
constexpr int32_t kiKwIterLoop = 26;
constexpr int32_t kiKwEndIterLoop = 27;
constexpr int32_t kiKwCond = 28;
constexpr int32_t kiKwUntil = 29;
constexpr int32_t kiKwBreak = 30;
constexpr int32_t kiKwContinue = 31;
constexpr int32_t kiKwReturn = 32;
constexpr int32_t kiKwVar = 33;
constexpr int32_t kiKwInherit = 34;
constexpr int32_t kiKwCloseParen = 35;
constexpr int32_t kiKwOpenParen = 36;
constexpr int32_t kiKwOpenBracket = 37;
constexpr int32_t kiKwCloseBracket = 38;
constexpr int32_t kiKwEOF = 39;
constexpr int32_t kiKwEOL = 40;
constexpr int32_t kiKwIf = 41;
constexpr int32_t kiKwStatic = 42;
constexpr int32_t kiKwNew = 43;
constexpr int32_t kiKwDelete = 44;
constexpr int32_t kiKwDeleteArray = 45;
constexpr int32_t kiKwTrue = 46;
constexpr int32_t kiKwFalse = 47;
constexpr int32_t kiKwRef = 48;
constexpr int32_t kiKwBegin = 49;
constexpr int32_t kiKwEnd = 50;
constexpr int32_t kiKwConst = 51;
constexpr int32_t kiKwNull = 52;
constexpr int32_t kiKwThis = 53;
constexpr int32_t kiKwSuper = 54;
constexpr int32_t kiKwCast = 55;
// The words that may end an if branch share the top bit, so a statement
// list can test for any of them at once.
constexpr int32_t kiKwIfEndMask = INT32_MIN;
constexpr int32_t kiKwEndIf = INT32_MIN | 1;
constexpr int32_t kiKwElseIf = INT32_MIN | 2;
constexpr int32_t kiKwElse = INT32_MIN | 3;
constexpr int32_t kiKwSemicolon = 0x40000001;
constexpr int32_t kiKwComma = 0x40000002;

// The code of a token: by kind for separators, brackets and line ends,
// otherwise by its exact (case-sensitive) text.
int32_t ZslcKeywordCode(uint32_t p_iKind, const char* p_pkText);
// A keyword proper: not 0, not a bracket or line-end code, not a separator.
bool ZslcIsKeyword(int32_t p_iCode);

// One token of the list, line 0-based.
struct CScriptToken
{
    uint32_t m_iKind = kiTokEOF;
    YStr m_sText;
    int32_t m_iLine = 0;
    int32_t m_iCode = kiKwEOF;

    bool Is(uint32_t p_iKind) const { return m_iKind == p_iKind; }
    bool IsText(const char* p_pkText) const { return m_sText == p_pkText; }
};

// Operator method names, in the order of the lexer's name table.
enum EOperatorName : int32_t
{
    kiOpnAdd,
    kiOpnSub,
    kiOpnMul,
    kiOpnDiv,
    kiOpnMod,
    kiOpnShiftLeft,
    kiOpnShiftRight,
    kiOpnLess,
    kiOpnLessEqual,
    kiOpnGreater,
    kiOpnGreaterEqual,
    kiOpnEqual,
    kiOpnNotEqual,
    kiOpnBitAnd,
    kiOpnBitInclOr,
    kiOpnBitExclOr,
    kiOpnLogicalAnd,
    kiOpnLogicalOr,
    kiOpnAssign,
    kiOpnMulAssign,
    kiOpnDivAssign,
    kiOpnModAssign,
    kiOpnAddAssign,
    kiOpnSubAssign,
    kiOpnLeftShiftAssign,
    kiOpnRightShiftAssign,
    kiOpnBitAndAssign,
    kiOpnBitInclOrAssign,
    kiOpnBitExclOrAssign,
    kiOpnLogicalNot,
    kiOpnComplement,
    kiOpnNegation,
    kiOpnPreIncr,
    kiOpnPostIncr,
    kiOpnPreDecr,
    kiOpnPostDecr,
    kiOpnIndex,
    kiOpnNew,
    kiOpnDelete,
    kiOperatorNameCount
};

// "op_Add" ...; "" outside the table.
const char* ZslcOperatorName(int32_t p_iName);
// The method of a two-operand operator symbol ("+" -> "op_Add", "<<=" ->
// "op_LeftShiftAssign"); null when the symbol is none.
const char* ZslcBinaryOperatorMethod(const char* p_pkSymbol);
// The method a procedure declares when named by an operator symbol: the
// two-operand ones, "!" and "~", and "++"/"--" as the postfix forms; null
// for any other symbol.
const char* ZslcDeclaredOperatorMethod(const char* p_pkSymbol);
