#pragma once
// Turns the tokens of a short expression (a trigger condition) into an
// operator tree. Every binary operator is its own precedence level, in the
// order of the pass table in yExprParser.cpp: "*" binds more tightly than
// "/", "+" more tightly than "-", "&&" more tightly than "==", and all of
// them associate to the left, assignments included. Data files rely on this.
#include "yExprNode.h"
#include "yem/DynArray.h"
#include "yem/yLexer.h"

#include <cstdint>
#include <memory>

class YExprParser : public YLexer
{
public:
    // Deepest tree Parse hands out (levels below the root); bracket nesting
    // and operator chains that would go deeper make Parse fail.
    static constexpr int32_t kiMaxDepth = 256;
    // Most tokens kept from one text; longer texts are refused, since no
    // condition comes near it.
    static constexpr int32_t kiMaxTokens = 16384;

    YExprParser() = default;
    ~YExprParser() override = default;

    // Each Tokenize starts with an empty token list.
    bool IsReady() override;
    // Keeps every token except the end token and leading whitespace; stops
    // the scan with kiTokenizeTooLong after kiMaxTokens tokens.
    int32_t AddToken(uint32_t p_iKind, const char* p_pkText, int32_t p_iLine, int32_t p_iColumn) override;

    // The tree of the text under a root group. Syntax errors are not
    // reported: unmatched brackets and operators without operands stay in
    // the tree as nodes for the caller to inspect. Null when the text is
    // beyond the parser's bounds (a token longer than kiMaxTokenLength, more
    // than kiMaxTokens tokens, a tree deeper than kiMaxDepth).
    std::unique_ptr<YExprNode> Parse(const char* p_pkText);

    // Long lists grow in big steps, with few reallocations.
    using TokenList = DynArray<YLexToken, 256>;

    // The tokens of the last Tokenize.
    const TokenList& GetTokens() const { return m_axTokens; }

private:
    bool BuildGroups(YExprNode& p_rxRoot) const;

    TokenList m_axTokens;
};
