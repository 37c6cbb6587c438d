#include "zslc/zslcLexer.h"

#include "zslcMessages.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool IsDigit(char p_cChar)
{
    return p_cChar >= '0' && p_cChar <= '9';
}

bool IsLineBreak(char p_cChar)
{
    return p_cChar == '\r' || p_cChar == '\n';
}

char EscapedChar(char p_cChar)
{
    switch (p_cChar) {
    case 'a':
        return 7;
    case 'b':
        return 8;
    case 'f':
        return 12;
    case 'n':
        return 10;
    case 'r':
        return 13;
    case 't':
        return 9;
    case 'v':
        return 11;
    default:
        return p_cChar;  // "?", quotes, the backslash and any other
    }
}

// A number ending in a digit or the "f" suffix is decimal: only digits may
// precede its last character. Suffixed constants (h, b, d) are checked by
// the expression scanner, which names the offending digit.
bool IsMalformedDecimal(const YStr& p_krText)
{
    const int32_t iLength = p_krText.GetLength();
    const char cLast = p_krText.GetAt(iLength - 1);
    if (!IsDigit(cLast) && cLast != 'f') {
        return false;
    }
    for (int32_t i = 0; i + 1 < iLength; ++i) {
        if (!IsDigit(p_krText.GetAt(i))) {
            return true;
        }
    }
    return false;
}

}  // namespace

CScriptLexer::CScriptLexer()
{
    for (int32_t i = 0; i < kiOperatorNameCount; ++i) {
        m_asOperatorNames[i] = ZslcOperatorName(i);
    }
}

CScriptLexer::~CScriptLexer() = default;

void CScriptLexer::SetFileName(const YStr& p_krName)
{
    m_sFileName = p_krName;
    m_xError.SetFileName(p_krName);
}

bool CScriptLexer::TokenizeSource(const char* p_pkText)
{
    // The list keeps its room from the file before.
    m_vxTokens.clear();
    m_xTexts.Clear();
    if (p_pkText != nullptr) {
        // About one token for every four characters: few regrowths. A file
        // of comments must not claim room for tokens it does not have.
        constexpr size_t kiMaxReserved = 1u << 18;
        m_vxTokens.reserve(std::min(std::strlen(p_pkText) / 4 + 2, kiMaxReserved));
    }
    m_bContinuation = false;
    m_bStringOpen = false;
    m_iScanState = kiTokWhitespace;
    const int32_t iResult = ScanText(p_pkText);
    if (iResult == YLexer::kiTokenizeDone) {
        return true;
    }
    if (iResult != kiStopError) {
        Fail(kiMsgScanner, "token too long", "", -1);
    }
    ClearTokens();
    return false;
}

void CScriptLexer::ClearTokens()
{
    std::vector<CScriptToken>().swap(m_vxTokens);
    m_xTexts.Clear();
}

const CScriptToken* CScriptLexer::GetToken(int32_t p_iPos) const
{
    return p_iPos >= 0 && p_iPos < GetTokenCount() ? &m_vxTokens[p_iPos] : nullptr;
}

int32_t CScriptLexer::PeekToken(CScriptToken& po_rxToken, int32_t& p_riPos, bool p_bAdvance, uint32_t p_iSkipMask) const
{
    int32_t iSteps = 0;
    po_rxToken = FindToken(p_riPos, p_bAdvance, p_iSkipMask, iSteps);
    return iSteps;
}

const CScriptToken& CScriptLexer::FindToken(int32_t& p_riPos, bool p_bAdvance, uint32_t p_iSkipMask,
                                            int32_t& po_riSteps) const
{
    po_riSteps = 0;
    const CScriptToken* pkCurrent = GetToken(p_riPos);
    if (pkCurrent != nullptr && pkCurrent->m_iKind != kiTokEOF) {
        for (int32_t i = p_riPos + 1; i < GetTokenCount(); ++i) {
            const CScriptToken& rkToken = m_vxTokens[i];
            if ((rkToken.m_iKind & p_iSkipMask) == 0 || rkToken.m_iKind == kiTokEOF) {
                po_riSteps = i - p_riPos;
                if (p_bAdvance) {
                    p_riPos = i;
                }
                return rkToken;
            }
        }
    }
    if (pkCurrent != nullptr && pkCurrent->m_iKind == kiTokEOF) {
        return *pkCurrent;
    }
    // Outside the list: an end of file on the last line there is.
    m_xOutside.m_iLine = GetTokenCount() > 0 ? m_vxTokens[GetTokenCount() - 1].m_iLine : 0;
    return m_xOutside;
}

bool CScriptLexer::ExpectIdentifier(YStr& po_rsName, int32_t& p_riPos)
{
    CScriptToken xToken;
    PeekToken(xToken, p_riPos, true);
    if (xToken.m_iKind == kiTokIdent && !ZslcIsKeyword(xToken.m_iCode)) {
        po_rsName = xToken.m_sText;
        return true;
    }
    Fail(kiMsgIdentExpected, "", "", xToken.m_iLine);
    return false;
}

const YStr& CScriptLexer::GetOperatorName(int32_t p_iName) const
{
    static const YStr s_sNone;
    return p_iName >= 0 && p_iName < kiOperatorNameCount ? m_asOperatorNames[p_iName] : s_sNone;
}

void CScriptLexer::Fail(uint32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine)
{
    m_xError.Set(CCompileError::kiStageParser, static_cast<int32_t>(p_iCode), p_pkText1, p_pkText2, p_iLine);
}

bool CScriptLexer::ResolveEscapes(YStr& p_rsText, uint32_t p_iKind, int32_t p_iLine)
{
    const char* pkText = p_rsText.c_str();
    const int32_t iLength = p_rsText.GetLength();
    if (p_rsText.Find('\\') < 0 && p_rsText.FindOneOf("\r\n") < 0) {
        return true;
    }
    std::string sOut;
    sOut.reserve(static_cast<size_t>(iLength));
    for (int32_t i = 0; i < iLength; ++i) {
        const char cChar = pkText[i];
        if (IsLineBreak(cChar)) {
            // A line break that no backslash escapes: the literal was left
            // open at the end of its line.
            Fail(kiMsgNewlineInConstant, "", "", p_iLine);
            return false;
        }
        if (cChar != '\\' || i + 1 >= iLength) {
            sOut += cChar;
            continue;
        }
        const char cNext = pkText[++i];
        if (!IsLineBreak(cNext)) {
            sOut += EscapedChar(cNext);
            continue;
        }
        // A backslash before the line end (CR LF or LF) continues a
        // double-quoted string on the next line; only there may it stand.
        if (cNext == '\r' && i + 1 < iLength && pkText[i + 1] == '\n') {
            ++i;
        }
        if (p_iKind != kiTokQString || i + 1 != iLength) {
            Fail(kiMsgNewlineInConstant, "", "", p_iLine);
            return false;
        }
        m_bContinuation = true;
    }
    p_rsText = sOut.c_str();
    return true;
}

bool CScriptLexer::CheckLiteral(const YStr& p_krText, uint32_t p_iKind, int32_t p_iLine)
{
    if (p_iKind == kiTokNumber && IsMalformedDecimal(p_krText)) {
        Fail(kiMsgInvalidConstant, p_krText.c_str(), "(letter inside a number)", p_iLine);
        return false;
    }
    // A closed character literal with nothing between its quotes.
    if (p_iKind == kiTokTString && p_krText.GetLength() <= 2) {
        Fail(kiMsgInvalidConstant, p_krText.c_str(), "(empty character literal)", p_iLine);
        return false;
    }
    return true;
}

bool CScriptLexer::JoinString(const YStr& p_krText, uint32_t p_iKind)
{
    const int32_t iCount = GetTokenCount();
    if (iCount == 0 || m_vxTokens[iCount - 1].m_iKind != kiTokQString) {
        return false;
    }
    CScriptToken& rxLast = m_vxTokens[iCount - 1];
    if (m_bStringOpen) {
        // The next line's piece of a continued string: every character stays.
        if (p_iKind == kiTokQString) {
            rxLast.m_sText += p_krText;
            m_bStringOpen = m_bContinuation;
        }
        return true;
    }
    if (p_iKind == kiTokQString) {
        // "a" "b" -> "ab": the closing and the opening quote go.
        rxLast.m_sText.Delete(rxLast.m_sText.GetLength() - 1, 1);
        rxLast.m_sText.Append(p_krText.c_str() + 1);
        m_bStringOpen = m_bContinuation;
        return true;
    }
    return p_iKind == kiTokWhitespace || p_iKind == kiTokEOL;
}

void CScriptLexer::Append(uint32_t p_iKind, const YStr& p_krText, int32_t p_iLine)
{
    // The first parse position is a whitespace token.
    if (GetTokenCount() == 0 && p_iKind != kiTokWhitespace) {
        Append(kiTokWhitespace, m_sSpace, 0);
    }
    CScriptToken& rxToken = m_vxTokens.emplace_back();
    rxToken.m_iKind = p_iKind;
    rxToken.m_sText = p_iKind == kiTokWhitespace ? m_sSpace : p_krText;
    rxToken.m_iLine = p_iLine;
    rxToken.m_iCode = ZslcKeywordCode(p_iKind, rxToken.m_sText.c_str());
    if (p_iKind == kiTokQString) {
        m_bStringOpen = m_bContinuation;
    }
}

int32_t CScriptLexer::AddScanned(uint32_t p_iKind, const char* p_pkText, size_t p_iLength, int32_t p_iLine)
{
    m_iQuoteBackslashes = 0;
    if (p_iKind == kiTokComment || p_iKind == kiTokEolComment) {
        return 0;
    }
    if (p_iKind == kiTokEOL && m_bContinuation) {
        m_bContinuation = false;
        return 0;
    }
    if (p_iKind == kiTokEOF && (m_bStringOpen || m_iScanState == kiTokQString || m_iScanState == kiTokTString)) {
        // The text ended inside a string.
        const int32_t iCount = GetTokenCount();
        Fail(kiMsgNewlineInConstant, "", "", m_bStringOpen ? m_vxTokens[iCount - 1].m_iLine : p_iLine);
        return kiStopError;
    }
    if (p_iKind == kiTokQString || p_iKind == kiTokTString) {
        YStr sText = YStr::OfChars(p_pkText, p_iLength);
        return ResolveEscapes(sText, p_iKind, p_iLine) ? AddChecked(p_iKind, sText, p_iLine) : kiStopError;
    }
    // Whitespace is stored as one space; its text is never read.
    return AddChecked(p_iKind, p_iKind == kiTokWhitespace ? m_sSpace : m_xTexts.Get(p_pkText, p_iLength), p_iLine);
}

int32_t CScriptLexer::AddChecked(uint32_t p_iKind, const YStr& p_krText, int32_t p_iLine)
{
    if (!CheckLiteral(p_krText, p_iKind, p_iLine)) {
        return kiStopError;
    }
    if (!JoinString(p_krText, p_iKind)) {
        Append(p_iKind, p_krText, p_iLine);
    }
    return 0;
}
