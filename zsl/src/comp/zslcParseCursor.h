#pragma once
// The parse position of the script parsers: an index into the lexer's token
// list, the error record all parser messages go to, and the nesting depth of
// the constructs being read (bounded, so hostile sources cannot exhaust the
// stack of the recursive readers).
#include "zslc/zslcLexer.h"

#include <cstdint>

class CParseCursor
{
public:
    // Deeper statement, class or type nesting than this is refused.
    static constexpr int32_t kiMaxNesting = 64;

    explicit CParseCursor(CScriptLexer& p_rxLexer, int32_t p_iPos = 0) : m_rxLexer(p_rxLexer), m_iPos(p_iPos) {}

    // The next token after the position, passing over the kinds in the mask.
    // It stays valid while the lexer's list does (the whole parse).
    const CScriptToken& Peek(uint32_t p_iSkipMask = kiSkipStandard) const;
    // The same, moving the position onto it.
    const CScriptToken& Next(uint32_t p_iSkipMask = kiSkipStandard);
    // Advances to an identifier that is no keyword (code 3 otherwise).
    bool ExpectIdentifier(YStr& po_rsName) { return m_rxLexer.ExpectIdentifier(po_rsName, m_iPos); }

    int32_t GetPos() const { return m_iPos; }
    void SetPos(int32_t p_iPos) { m_iPos = p_iPos; }

    // Stores a parser-stage message; always false, so callers return it.
    bool Fail(uint32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine);
    const YStr& GetFileName() const { return m_rxLexer.GetFileName(); }
    CScriptLexer& GetLexer() { return m_rxLexer; }

    // One level deeper; false (reported) beyond kiMaxNesting. Every
    // successful Enter is paired with a Leave.
    bool Enter(int32_t p_iLine);
    void Leave() { --m_iDepth; }

private:
    CScriptLexer& m_rxLexer;
    int32_t m_iPos;
    int32_t m_iDepth = 0;
};

// Holds one nesting level for a scope.
class CNestingGuard
{
public:
    CNestingGuard(CParseCursor& p_rxCursor, int32_t p_iLine)
        : m_rxCursor(p_rxCursor), m_bEntered(p_rxCursor.Enter(p_iLine))
    {
    }
    ~CNestingGuard()
    {
        if (m_bEntered) {
            m_rxCursor.Leave();
        }
    }
    CNestingGuard(const CNestingGuard&) = delete;
    CNestingGuard& operator=(const CNestingGuard&) = delete;

    bool IsEntered() const { return m_bEntered; }

private:
    CParseCursor& m_rxCursor;
    bool m_bEntered;
};
