/*
 * Moves through the lexer's token list and records parser errors, with a depth counter that bounds
 * recursion.
 */
#include "zslcParseCursor.h"

#include "zslcMessages.h"

const CScriptToken& CParseCursor::Peek(uint32_t p_iSkipMask) const
{
    // FindToken gets a copy, so looking ahead leaves m_iPos alone.
    int32_t iPos = m_iPos;
    int32_t iSteps = 0;
    return m_rxLexer.FindToken(iPos, false, p_iSkipMask, iSteps);
}

const CScriptToken& CParseCursor::Next(uint32_t p_iSkipMask)
{
    int32_t iSteps = 0;
    return m_rxLexer.FindToken(m_iPos, true, p_iSkipMask, iSteps);
}

bool CParseCursor::Fail(uint32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine)
{
    m_rxLexer.GetError().Set(CCompileError::kiStageParser, static_cast<int32_t>(p_iCode), p_pkText1, p_pkText2,
                             p_iLine);
    return false;
}

bool CParseCursor::Enter(int32_t p_iLine)
{
    // Tested before counting: level 64 is granted, the 65th refused with the depth unchanged.
    if (m_iDepth >= kiMaxNesting) {
        return Fail(kiMsgTooMany, "nesting levels", "", p_iLine);
    }
    ++m_iDepth;
    return true;
}
