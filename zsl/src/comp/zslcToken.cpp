#include "zslc/zslcToken.h"

#include <bitset>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

struct CKeyword
{
    const char* m_pkText;
    int32_t m_iCode;
};

const CKeyword kaxKeywords[] = {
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

}  // namespace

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
    // Every token of every file comes here: one hash look-up, not a scan,
    // and none for a text no keyword starts like (names, numbers, spaces).
    static const std::unordered_map<std::string_view, int32_t> s_xCodes = [] {
        std::unordered_map<std::string_view, int32_t> xCodes;
        for (const CKeyword& rkKeyword : kaxKeywords) {
            xCodes.emplace(rkKeyword.m_pkText, rkKeyword.m_iCode);
        }
        return xCodes;
    }();
    static const std::bitset<256> s_xFirstChars = [] {
        std::bitset<256> xFirst;
        for (const CKeyword& rkKeyword : kaxKeywords) {
            xFirst.set(static_cast<unsigned char>(rkKeyword.m_pkText[0]));
        }
        return xFirst;
    }();
    if (!s_xFirstChars.test(static_cast<unsigned char>(p_pkText[0]))) {
        return kiKwNone;
    }
    const auto it = s_xCodes.find(p_pkText);
    return it != s_xCodes.end() ? it->second : kiKwNone;
}

bool ZslcIsKeyword(int32_t p_iCode)
{
    if (p_iCode == kiKwNone || p_iCode == kiKwSemicolon || p_iCode == kiKwComma) {
        return false;
    }
    return p_iCode < kiKwCloseParen || p_iCode > kiKwEOL;
}

const char* ZslcOperatorName(int32_t p_iName)
{
    return p_iName >= 0 && p_iName < kiOperatorNameCount ? kapkOperatorNames[p_iName] : "";
}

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
