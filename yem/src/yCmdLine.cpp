/*
 * Splits a command line into arguments at blanks and lets callers search them or fetch them by
 * index. A quote of either kind opens a quoted argument only at its start, and the enclosing
 * quotes are not kept. Parse keeps the whole text beside the split list and replaces both on each
 * call.
 */
#include "yem/yCmdLine.h"

namespace {

int32_t SkipBlanks(const YStr& p_krText, int32_t p_iPos)
{
    while (p_krText.GetAt(p_iPos) == ' ') {
        ++p_iPos;
    }
    return p_iPos;
}

}  // namespace

YCmdLine::YCmdLine(const char* p_pkCommandLine)
{
    Parse(p_pkCommandLine);
}

void YCmdLine::Tokenise(const char* p_pkText, DynArray<YStr>& po_rxArgs)
{
    po_rxArgs.Clear();
    const YStr sText(p_pkText);
    const int32_t iLen = sText.GetLength();
    int32_t iPos = SkipBlanks(sText, 0);
    while (iPos < iLen) {
        const char cFirst = sText.GetAt(iPos);
        const bool bQuoted = cFirst == '"' || cFirst == '\'';
        const char cEnd = bQuoted ? cFirst : ' ';
        const int32_t iStart = bQuoted ? iPos + 1 : iPos;
        iPos = iStart;
        while (iPos < iLen && sText.GetAt(iPos) != cEnd) {
            ++iPos;
        }
        po_rxArgs.AddEntry(sText.Mid(iStart, iPos - iStart));
        // Text stuck to a closing quote is dropped: "a b"c d gives a b and d.
        while (bQuoted && iPos < iLen && sText.GetAt(iPos) != ' ') {
            ++iPos;
        }
        iPos = SkipBlanks(sText, iPos);
    }
}

void YCmdLine::Parse(const char* p_pkText)
{
    m_sCmdLine = p_pkText;
    Tokenise(p_pkText, m_vsArgs);
}

int32_t YCmdLine::FindArg(const char* p_pkText, bool p_bCaseSensitive) const
{
    for (int32_t i = 0; i < m_vsArgs.NumEntries(); ++i) {
        const YStr& krArg = m_vsArgs[i];
        if ((p_bCaseSensitive ? krArg.Compare(p_pkText) : krArg.CompareNoCase(p_pkText)) == 0) {
            return i;
        }
    }
    return -1;
}

YStr YCmdLine::GetArg(int32_t p_iIndex) const
{
    // An index out of range gives an empty string, not an error.
    return p_iIndex >= 0 && p_iIndex < m_vsArgs.NumEntries() ? m_vsArgs[p_iIndex] : YStr();
}
