#include "wefaControlWrap.h"

namespace Weve {

namespace {
bool ControlWrapIsBreak(char p_cChar)
{
    return p_cChar == '.' || p_cChar == ',' || p_cChar == '\t' || p_cChar == ' ';
}

bool ControlWrapIsSpace(char p_cChar)
{
    return p_cChar == ' ' || p_cChar == '\t' || p_cChar == '\n' || p_cChar == '\r' || p_cChar == '\v' ||
           p_cChar == '\f';
}

// The range without white space at either end.
YStr ControlWrapTrimmed(const YStr& p_krLine, int32_t p_iBegin, int32_t p_iEnd)
{
    const char* pkText = p_krLine.c_str();
    while (p_iBegin < p_iEnd && ControlWrapIsSpace(pkText[p_iBegin])) {
        ++p_iBegin;
    }
    while (p_iEnd > p_iBegin && ControlWrapIsSpace(pkText[p_iEnd - 1])) {
        --p_iEnd;
    }
    return p_krLine.Mid(p_iBegin, p_iEnd - p_iBegin);
}
}  // namespace

void WrapControlLine(const YStr& p_krLine, int32_t p_iAvail, const FControlTextWidth& p_krWidth,
                     std::vector<YStr>& po_rasOut)
{
    const char* pkText = p_krLine.c_str();
    int32_t iBegin = 0;
    int32_t iEnd = p_krLine.GetLength();
    // The line itself keeps its blanks; only split pieces are trimmed. A
    // piece is copied out only when it is measured whole or kept.
    for (;;) {
        int32_t iBreak = -1;
        bool bTooWide = false;
        for (int32_t n = iBegin; n <= iEnd - 2 && !bTooWide; ++n) {
            if (!ControlWrapIsBreak(pkText[n])) {
                continue;
            }
            const bool bFits = p_krWidth(ControlWrapTrimmed(p_krLine, iBegin, n + 1)) <= p_iAvail;
            if (bFits || iBreak < 0) {
                iBreak = n;
            }
            bTooWide = !bFits;
        }
        if (iBreak < 0 || !bTooWide) {
            YStr sPiece = p_krLine.Mid(iBegin, iEnd - iBegin);
            if (iBreak < 0 || p_krWidth(sPiece) <= p_iAvail) {
                po_rasOut.push_back(sPiece);
                return;
            }
        }
        po_rasOut.push_back(ControlWrapTrimmed(p_krLine, iBegin, iBreak + 1));
        iBegin = iBreak + 1;
        while (iBegin < iEnd && ControlWrapIsSpace(pkText[iBegin])) {
            ++iBegin;
        }
        while (iEnd > iBegin && ControlWrapIsSpace(pkText[iEnd - 1])) {
            --iEnd;
        }
    }
}

}  // namespace Weve
