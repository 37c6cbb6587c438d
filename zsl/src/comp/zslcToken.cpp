/*
 * Turns token texts into keyword codes and operator symbols into operator method names. A keyword
 * lookup first settles punctuation and end marks by token kind, then searches a small index of the
 * keyword table that is built on first use. The operator lookups walk symbol tables whose entries
 * lead into one shared name table, so the order of these tables is part of their meaning. All of
 * the data is constant once built.
 */
#include "zslc/zslcToken.h"

#include <cstring>
#include <string>

namespace {

struct CKeyword
{
    const char* m_pkText;
    int32_t m_iCode;
};

// Codes are found by position through SKeywordIndex, whose chains store positions as int8_t. A new
// keyword must therefore keep the table under 128 entries and be at most kiMaxLength characters
// long, or the static_assert below stops the build.
constexpr CKeyword kaxKeywords[] = {
    {"class", kiKwClass},
    {"endclass", kiKwEndClass},
    {"proc", kiKwProc},
    {"endproc", kiKwEndProc},
    {"array", kiKwArray},
    {"^array", kiKwPtrArray},
    {"constructor", kiKwConstructor},
    {"destructor", kiKwDestructor},
    {"endconstructor", kiKwEndConstructor},
    {"enddestructor", kiKwEndDestructor},
    {"export", kiKwExport},
    {"while", kiKwWhile},
    {"endwhile", kiKwEndWhile},
    {"for", kiKwFor},
    {"endfor", kiKwEndFor},
    {"case", kiKwCase},
    {"endcase", kiKwEndCase},
    {"repeat", kiKwRepeat},
    {"endrepeat", kiKwEndRepeat},
    {"switch", kiKwSwitch},
    {"endswitch", kiKwEndSwitch},
    {"default", kiKwDefault},
    {"do", kiKwDo},
    {"then", kiKwThen},
    {"iter", kiKwIter},
    {"iterloop", kiKwIterLoop},
    {"enditerloop", kiKwEndIterLoop},
    {"cond", kiKwCond},
    {"until", kiKwUntil},
    {"break", kiKwBreak},
    {"continue", kiKwContinue},
    {"return", kiKwReturn},
    {"var", kiKwVar},
    {"inherit", kiKwInherit},
    {"if", kiKwIf},
    {"static", kiKwStatic},
    {"new", kiKwNew},
    {"delete", kiKwDelete},
    {"delete_array", kiKwDeleteArray},
    {"true", kiKwTrue},
    {"false", kiKwFalse},
    {"ref", kiKwRef},
    {"begin", kiKwBegin},
    {"end", kiKwEnd},
    {"const", kiKwConst},
    {"null", kiKwNull},
    {"this", kiKwThis},
    {"super", kiKwSuper},
    {"cast", kiKwCast},
    {"endif", kiKwEndIf},
    {"elseif", kiKwElseIf},
    {"else", kiKwElse},
};

// The first 29 entries must stay in the order of kapkBinarySymbols, because
// ZslcBinaryOperatorMethod uses a symbol's position there as the index here. The entries after
// them are reached through the kiOpn constants or ZslcOperatorName.
const char* const kapkOperatorNames[kiOperatorNameCount] = {
    "op_Add",
    "op_Sub",
    "op_Mul",
    "op_Div",
    "op_Mod",
    "op_ShiftLeft",
    "op_ShiftRight",
    "op_Less",
    "op_LessEqual",
    "op_Greater",
    "op_GreaterEqual",
    "op_Equal",
    "op_NotEqual",
    "op_BitAnd",
    "op_BitInclOr",
    "op_BitExclOr",
    "op_LogicalAnd",
    "op_LogicalOr",
    "op_Assign",
    "op_MulAssign",
    "op_DivAssign",
    "op_ModAssign",
    "op_AddAssign",
    "op_SubAssign",
    "op_LeftShiftAssign",
    "op_RightShiftAssign",
    "op_BitAndAssign",
    "op_BitInclOrAssign",
    "op_BitExclOrAssign",
    "op_LogicalNot",
    "op_Complement",
    "op_Negation",
    "op_PreIncr",
    "op_PostIncr",
    "op_PreDecr",
    "op_PostDecr",
    "op_Index",
    "op_New",
    "op_Delete",
};

// Pairs a symbol with an explicit index into kapkOperatorNames, for symbols whose position says
// nothing about their name.
struct CSymbol
{
    const char* m_pkSymbol;
    int32_t m_iName;
};

// The two-operand symbols, each naming the entry of the same position in
// the name table.
const char* const kapkBinarySymbols[] = {
    "+", "-",  "*",  "/", "%",  "<<", ">>", "<",  "<=", ">",   ">=",  "==", "!=", "&",  "|",
    "$", "&&", "||", "=", "*=", "/=", "%=", "+=", "-=", "<<=", ">>=", "&=", "|=", "$=",
};

const CSymbol kaxPrefixSymbols[] = {
    {"!", kiOpnLogicalNot},
    {"~", kiOpnComplement},
    {"++", kiOpnPostIncr},
    {"--", kiOpnPostDecr},
};

// Every token of every file looks its text up: the keywords chained by
// length and first character, so that a name meets one or two keywords of
// its length and no hashing of its text.
struct SKeywordIndex
{
    static constexpr size_t kiMaxLength = 15;
    static constexpr size_t kiNumKeywords = sizeof kaxKeywords / sizeof kaxKeywords[0];

    // The length must not exceed kiMaxLength, since it is used as a row unchecked. Masking with 31
    // folds letter case, so 'e' (101) and 'E' (69) both land in column 5; the full text comparison
    // in ZslcKeywordCode tells them apart.
    int32_t First(size_t p_iLength, char p_cFirst) const
    {
        return m_aiHeads[p_iLength][static_cast<unsigned char>(p_cFirst) & 31u];
    }

    // Position of the first keyword in a chain, or -1 when no keyword has that length and first
    // character.
    int8_t m_aiHeads[kiMaxLength + 1][32];
    // Position of the following keyword in the same chain, or -1 at its end.
    int8_t m_aiNext[kiNumKeywords];
};

constexpr bool KeywordsFitTheIndex()
{
    for (const CKeyword& rkKeyword : kaxKeywords) {
        if (std::char_traits<char>::length(rkKeyword.m_pkText) > SKeywordIndex::kiMaxLength) {
            return false;
        }
    }
    return SKeywordIndex::kiNumKeywords < 128;
}
static_assert(KeywordsFitTheIndex());

const SKeywordIndex& KeywordIndex()
{
    static const SKeywordIndex s_xIndex = [] {
        SKeywordIndex xIndex;
        // Filling every byte with 0xFF makes every int8_t entry -1, the mark of an empty chain.
        std::memset(xIndex.m_aiHeads, -1, sizeof xIndex.m_aiHeads);
        // Each keyword is pushed on the front of its chain, so going backwards leaves the chains
        // in table order: for length 6 and 'e' the chain runs "export", "endfor", "elseif".
        for (size_t i = SKeywordIndex::kiNumKeywords; i-- > 0;) {
            const char* pkText = kaxKeywords[i].m_pkText;
            int8_t& riHead = xIndex.m_aiHeads[std::strlen(pkText)][static_cast<unsigned char>(pkText[0]) & 31u];
            xIndex.m_aiNext[i] = riHead;
            riHead = static_cast<int8_t>(i);
        }
        return xIndex;
    }();
    return s_xIndex;
}

}  // namespace

// The kind decides first, so for punctuation and end marks the text is not looked at and may be
// null. For other kinds, a null, empty or unknown text gives kiKwNone.
int32_t ZslcKeywordCode(uint32_t p_iKind, const char* p_pkText)
{
    switch (p_iKind) {
    case kiTokComma:
        return kiKwComma;
    case kiTokSemicolon:
        return kiKwSemicolon;
    case kiTokOpenParen:
        return kiKwOpenParen;
    case kiTokCloseParen:
        return kiKwCloseParen;
    case kiTokOpenBracket:
        return kiKwOpenBracket;
    case kiTokCloseBracket:
        return kiKwCloseBracket;
    case kiTokEOF:
        return kiKwEOF;
    case kiTokEOL:
        return kiKwEOL;
    default:
        break;
    }
    if (p_pkText == nullptr) {
        return kiKwNone;
    }
    const SKeywordIndex& krIndex = KeywordIndex();
    size_t iLength = 0;
    while (p_pkText[iLength] != '\0') {
        // Stops at the sixteenth character, which keeps the row index in range and cuts short the
        // scan of long names.
        if (++iLength > SKeywordIndex::kiMaxLength) {
            return kiKwNone;
        }
    }
    for (int32_t i = krIndex.First(iLength, p_pkText[0]); i >= 0; i = krIndex.m_aiNext[static_cast<size_t>(i)]) {
        // The chain guarantees equal lengths, so comparing one byte more covers both terminators
        // and stays inside both texts.
        if (std::memcmp(kaxKeywords[i].m_pkText, p_pkText, iLength + 1) == 0) {
            return kaxKeywords[i].m_iCode;
        }
    }
    return kiKwNone;
}

bool ZslcIsKeyword(int32_t p_iCode)
{
    if (p_iCode == kiKwNone || p_iCode == kiKwSemicolon || p_iCode == kiKwComma) {
        return false;
    }
    // Relies on the numeric order of the codes: everything from kiKwCloseParen to kiKwEOL
    // inclusive is not a keyword.
    return p_iCode < kiKwCloseParen || p_iCode > kiKwEOL;
}

// An index out of range gives an empty text, not null as the symbol lookups below do.
const char* ZslcOperatorName(int32_t p_iName)
{
    return p_iName >= 0 && p_iName < kiOperatorNameCount ? kapkOperatorNames[p_iName] : "";
}

// Matches the whole symbol and returns the name at the same position: "<<" is at position 5, which
// gives "op_ShiftLeft". An unknown symbol gives null.
const char* ZslcBinaryOperatorMethod(const char* p_pkSymbol)
{
    if (p_pkSymbol == nullptr) {
        return nullptr;
    }
    int32_t iName = 0;
    for (const char* pkSymbol : kapkBinarySymbols) {
        if (std::strcmp(pkSymbol, p_pkSymbol) == 0) {
            return kapkOperatorNames[iName];
        }
        ++iName;
    }
    return nullptr;
}

// Two-operand symbols win, so "-" gives "op_Sub" and not the negation; only symbols missing there,
// such as "!", reach the prefix table.
const char* ZslcDeclaredOperatorMethod(const char* p_pkSymbol)
{
    const char* pkMethod = ZslcBinaryOperatorMethod(p_pkSymbol);
    if (pkMethod != nullptr || p_pkSymbol == nullptr) {
        return pkMethod;
    }
    for (const CSymbol& rkSymbol : kaxPrefixSymbols) {
        if (std::strcmp(rkSymbol.m_pkSymbol, p_pkSymbol) == 0) {
            return kapkOperatorNames[rkSymbol.m_iName];
        }
    }
    return nullptr;
}
