#include "zslcParseCursor.h"

#include "zslcMessages.h"

CScriptToken CParseCursor::Peek(uint32_t p_iSkipMask) const
{
    CScriptToken xToken;
    int32_t iPos = m_iPos;
    m_rxLexer.PeekToken(xToken, iPos, false, p_iSkipMask);
    return xToken;
}

CScriptToken CParseCursor::Next(uint32_t p_iSkipMask)
{
    CScriptToken xToken;
    m_rxLexer.PeekToken(xToken, m_iPos, true, p_iSkipMask);
    return xToken;
}

bool CParseCursor::Fail(uint32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine)
{
    m_rxLexer.GetError().Set(CCompileError::kiStageParser, static_cast<int32_t>(p_iCode), p_pkText1, p_pkText2, p_iLine);
    return false;
}

bool CParseCursor::Enter(int32_t p_iLine)
{
    if (m_iDepth >= kiMaxNesting) {
        return Fail(kiMsgTooMany, "nesting levels", "", p_iLine);
    }
    ++m_iDepth;
    return true;
}
