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
bool ControlLineIsSpace(char p_cChar)
{
    return p_cChar == '\t' || p_cChar == '\n' || p_cChar == '\r' || p_cChar == ' ';
}

// The end of the line from p_iStart with line break on; p_iStart when not
// even one character fits.
int32_t ControlBreakLine(const YStr& p_krText, int32_t p_iStart, int32_t p_iAvail, const FControlTextWidth& p_krWidth)
{
    const int32_t iLength = p_krText.GetLength();
    const char* pkText = p_krText.c_str();
    const auto fnMeasure = [&](int32_t p_iEnd) { return p_krWidth(p_krText.Mid(p_iStart, p_iEnd - p_iStart)); };
    int32_t iEnd = p_iStart;
    while (iEnd < iLength) {
        int32_t iNext = iEnd;
        while (iNext < iLength && !ControlLineIsSpace(pkText[iNext])) {
            ++iNext;
        }
        while (iNext < iLength && ControlLineIsSpace(pkText[iNext])) {
            ++iNext;
        }
        if (fnMeasure(iNext) >= p_iAvail) {
            break;
        }
        iEnd = iNext;
    }
    if (iEnd > p_iStart) {
        return iEnd;
    }
    while (iEnd < iLength && fnMeasure(iEnd + 1) < p_iAvail) {
        ++iEnd;
    }
    return iEnd;
}
}  // namespace

std::vector<int32_t> ControlLineStarts(const YStr& p_krText, bool p_bLineBreak, int32_t p_iAvail,
                                       const FControlTextWidth& p_krWidth)
{
    const int32_t iLength = p_krText.GetLength();
    std::vector<int32_t> aiLines(1, 0);
    int32_t iStart = 0;
    bool bStopped = false;
    while (iStart < iLength) {
        int32_t iEnd = p_bLineBreak ? ControlBreakLine(p_krText, iStart, p_iAvail, p_krWidth) : iLength;
        const int32_t iFeed = p_krText.Find('\n', iStart);
        if (iFeed >= 0 && iFeed < iEnd) {
            iEnd = iFeed + 1;
        }
        if (iEnd <= iStart) {
            // Nothing fits: the rest of the text is not shown.
            bStopped = true;
            break;
        }
        aiLines.push_back(iEnd);
        iStart = iEnd;
    }
    if (!bStopped && aiLines.size() > 1 && p_krText.c_str()[iLength - 1] == '\n') {
        aiLines.push_back(iLength);
    }
    if (aiLines.size() == 1) {
        aiLines.push_back(iStart);
    }
    if (!bStopped) {
        aiLines.back() = iLength;
    }
    return aiLines;
}

namespace {
// Break positions of one piece, found as far as the search asks for them.
class CControlWrapBreaks
{
public:
    CControlWrapBreaks(const YStr& p_krLine, int32_t p_iBegin, int32_t p_iEnd, int32_t p_iTailKept)
        : m_pkText(p_krLine.c_str()), m_iScan(p_iBegin), m_iLast(p_iEnd - 1 - p_iTailKept)
    {
    }
    // Whether the piece has a break position of that index.
    bool Has(size_t p_iIndex)
    {
        while (m_aiBreaks.size() <= p_iIndex && m_iScan <= m_iLast) {
            if (ControlWrapIsBreak(m_pkText[m_iScan])) {
                m_aiBreaks.push_back(m_iScan);
            }
            ++m_iScan;
        }
        return m_aiBreaks.size() > p_iIndex;
    }
    int32_t operator[](size_t p_iIndex) const { return m_aiBreaks[p_iIndex]; }
    size_t Found() const { return m_aiBreaks.size(); }

private:
    const char* m_pkText;
    int32_t m_iScan;
    int32_t m_iLast;
    std::vector<int32_t> m_aiBreaks;
};

// The index of the last break position whose head fits, -1 when not even
// the first does; po_rbAllFit when every one fits. Heads grow with the
// position, so the search gallops from the hint (the last line's answer)
// to a head that fits and one that does not, then halves between them.
template <class FFits>
int64_t ControlWrapLastFit(CControlWrapBreaks& p_rxBreaks, size_t p_iHint, const FFits& p_fnFits, bool& po_rbAllFit)
{
    po_rbAllFit = false;
    const size_t iStart = p_rxBreaks.Has(p_iHint) ? p_iHint : p_rxBreaks.Found() - 1;
    size_t iFits = 0;
    size_t iFails = 0;
    size_t iStep = 1;
    if (p_fnFits(iStart)) {
        iFits = iStart;
        for (;;) {
            const size_t iProbe = p_rxBreaks.Has(iFits + iStep) ? iFits + iStep : p_rxBreaks.Found() - 1;
            if (iProbe == iFits) {
                po_rbAllFit = true;
                return static_cast<int64_t>(iFits);
            }
            if (!p_fnFits(iProbe)) {
                iFails = iProbe;
                break;
            }
            iFits = iProbe;
            iStep *= 2;
        }
    } else {
        iFails = iStart;
        for (;;) {
            if (iFails == 0) {
                return -1;
            }
            const size_t iProbe = iFails > iStep ? iFails - iStep : 0;
            if (p_fnFits(iProbe)) {
                iFits = iProbe;
                break;
            }
            iFails = iProbe;
            iStep *= 2;
        }
    }
    while (iFails - iFits > 1) {
        const size_t iMid = iFits + (iFails - iFits) / 2;
        (p_fnFits(iMid) ? iFits : iFails) = iMid;
    }
    return static_cast<int64_t>(iFits);
}
}  // namespace

void WrapControlLine(const YStr& p_krLine, int32_t p_iAvail, const FControlTextWidth& p_krWidth,
                     std::vector<YStr>& po_rasOut, int32_t p_iTailKept)
{
    const char* pkText = p_krLine.c_str();
    int32_t iBegin = 0;
    int32_t iEnd = p_krLine.GetLength();
    size_t iHint = 0;
    // The line itself keeps its blanks; only split pieces are trimmed.
    for (;;) {
        CControlWrapBreaks xBreaks(p_krLine, iBegin, iEnd, p_iTailKept);
        const auto fnFits = [&](size_t p_iIndex) {
            return p_krWidth(ControlWrapTrimmed(p_krLine, iBegin, xBreaks[p_iIndex] + 1)) <= p_iAvail;
        };
        bool bAllFit = true;
        const int64_t iLast = xBreaks.Has(0) ? ControlWrapLastFit(xBreaks, iHint, fnFits, bAllFit) : 0;
        if (bAllFit) {
            // No break position, or every head fits: the piece decides.
            YStr sPiece = p_krLine.Mid(iBegin, iEnd - iBegin);
            if (!xBreaks.Has(0) || p_krWidth(sPiece) <= p_iAvail) {
                po_rasOut.push_back(sPiece);
                return;
            }
        }
        // Not even the first head fits: it is taken all the same.
        iHint = iLast < 0 ? 0 : static_cast<size_t>(iLast);
        const int32_t iBreak = xBreaks[iHint];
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
