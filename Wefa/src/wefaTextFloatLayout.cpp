// Line layout of a formatted text: one pass over the items, and one pass per
// finished line over that line's items for heights and alignment.
#include "wefa/wefaTextFloatDoc.h"

#include <algorithm>
#include <deque>

namespace Weve {

// Working state of a single layout run. It holds references to the document's style and items, not
// copies, so parameter items met on the way change the document's own style and positions are
// written straight into its items.
class CTextFloatLayoutPass
{
public:
    explicit CTextFloatLayoutPass(CTextFloatDocument& p_rxDoc)
        : m_rxDoc(p_rxDoc), m_rxState(p_rxDoc.m_xState), m_axItems(p_rxDoc.m_axItems)
    {
    }
    void Run();

private:
    CTextFloatItem& At(int32_t p_iIndex) { return m_axItems[static_cast<size_t>(p_iIndex)]; }
    void ApplyParameter(const CTextFloatItem& p_krItem);
    void FinishLine(int32_t p_iEnd, bool p_bParagraph);
    void LineHeights(int32_t p_iFirst, int32_t p_iLast);
    void AlignLine(int32_t p_iFirst, int32_t p_iLast, int32_t p_iEnd);
    void PlaceFloat();
    void PlaceItem(CTextFloatItem& p_rxItem);
    void EndFloat();
    void Finish();

    CTextFloatDocument& m_rxDoc;
    CTextFloatStyle& m_rxState;
    std::vector<CTextFloatItem>& m_axItems;
    // Where the next line item starts, without the document origin; Finish adds that at the end.
    double m_fPenX = 0.0;
    double m_fLineTop = 0.0;
    // Extent above and below the baseline of the last measured line. A line without items keeps
    // these values, so a blank line is as high as the one before it.
    double m_fAbove = 0.0;
    double m_fBelow = 0.0;
    bool m_bFloatActive = false;
    double m_fFloatEnd = 0.0;
    // Width the active float takes from the line on either side. PlaceFloat sets one and zeroes
    // the other.
    double m_fLeftReserve = 0.0;
    double m_fRightReserve = 0.0;
    std::deque<int32_t> m_aiFloatQueue;
    // Index of the float taken from the queue and about to be placed, -1 for none.
    int32_t m_iPending = -1;
    // How many of the next placed items leave the pen where it is, so that what follows lands on
    // top of them.
    int64_t m_iNoStep = 0;
    int32_t m_iLineStart = 0;
    bool m_bFirstOnLine = true;
};

namespace {
bool TextFloatIsPunct(char p_cByte)
{
    return p_cByte == '.' || p_cByte == ';' || p_cByte == ':' || p_cByte == ',' || p_cByte == '\'';
}

// Parameter items carry 32-bit values; anything else reads as 0.
int32_t TextFloatParamValue(const CTextFloatItem& p_krItem)
{
    // For command items m_fX carries the parameter; for visible ones it is the x position. NaN
    // fails both comparisons and gives 0.
    const double fValue = p_krItem.m_fX;
    return fValue >= INT32_MIN && fValue <= INT32_MAX ? static_cast<int32_t>(fValue) : 0;
}

// Floats are visible but stand beside the lines, so they take no part in breaking, line heights or
// alignment.
bool TextFloatIsLineItem(const CTextFloatItem& p_krItem)
{
    return p_krItem.IsVisible() && !p_krItem.IsFloat();
}
}  // namespace

void CTextFloatDocument::Layout()
{
    if (!m_bDirty) {
        return;
    }
    CTextFloatLayoutPass(*this).Run();
    m_bDirty = false;
}

void CTextFloatLayoutPass::Run()
{
    m_fPenX = m_rxState.m_iMl + m_rxState.m_iIf;
    const double fWidth = m_rxDoc.m_iWidth;
    const int32_t iCount = m_rxDoc.NumItems();
    for (int32_t j = 0; j < iCount; ++j) {
        CTextFloatItem& rxItem = At(j);
        // A parameter counts from the moment it is reached. FinishLine reads the style when a line
        // ends, so a line spacing or alignment set halfway also governs the line still open.
        ApplyParameter(rxItem);
        if (rxItem.IsFloat()) {
            m_aiFloatQueue.push_back(j);
        }
        // The open line's height is unknown until it is finished, so the last measured height
        // stands in when testing whether the line reaches below the float.
        if (m_bFloatActive && m_fLineTop + m_fAbove + m_fBelow >= m_fFloatEnd) {
            EndFloat();
        } else if (m_iPending < 0 && !m_aiFloatQueue.empty() && m_fLeftReserve + m_fRightReserve == 0.0) {
            m_iPending = m_aiFloatQueue.front();
            m_aiFloatQueue.pop_front();
        }
        rxItem.m_fRaise = m_rxState.m_iBo;
        // With width 400, right margin 10 and a right float reserving 110 the limit is 280: an
        // item 40 wide at pen 250 would end at 290 and moves to the next line.
        const double fLimit = fWidth - m_rxState.m_iMr - m_fRightReserve;
        // A line breaks before an item only when it already holds one, so an
        // item wider than the line stands alone instead of leaving an empty line.
        if (TextFloatIsLineItem(rxItem) && !m_bFirstOnLine && m_fPenX + rxItem.m_fWidth > fLimit) {
            FinishLine(j, false);
        } else if (rxItem.m_iType == TFT_Para || rxItem.m_iType == TFT_Break) {
            FinishLine(j, rxItem.m_iType == TFT_Para);
        }
        // Placed after a possible line break and before the item: the float then starts at the top
        // of the new line, and the item already uses the pen moved past it.
        if (m_iPending >= 0) {
            PlaceFloat();
        }
        if (TextFloatIsLineItem(rxItem)) {
            PlaceItem(rxItem);
        }
    }
    // A line still open at the end is finished even when invisible items
    // (a colour pop, say) follow its last word.
    if (!m_bFirstOnLine) {
        FinishLine(iCount, false);
    }
    Finish();
}

void CTextFloatLayoutPass::ApplyParameter(const CTextFloatItem& p_krItem)
{
    const int32_t iValue = TextFloatParamValue(p_krItem);
    const double fWidth = m_rxDoc.m_iWidth;
    // clang-format off
    switch (p_krItem.m_iType) {
    case TFT_NoStep:      m_iNoStep = iValue; break;
    case TFT_AlignLeft:   m_rxState.m_iAlign = 0; break;
    case TFT_AlignRight:  m_rxState.m_iAlign = 1; break;
    case TFT_AlignCenter: m_rxState.m_iAlign = 2; break;
    case TFT_AlignBlock:  m_rxState.m_iAlign = 3; break;
    case TFT_MarginLeft:  m_rxState.m_iMl = iValue; break;
    case TFT_MarginRight: m_rxState.m_iMr = iValue; break;
    case TFT_LineSpacing: m_rxState.m_iLs = iValue; break;
    case TFT_ParaSpacing: m_rxState.m_iPs = iValue; break;
    case TFT_Indent:      m_rxState.m_iIn = iValue; break;
    case TFT_FirstIndent: m_rxState.m_iIf = iValue; break;
    case TFT_HangPunct:   m_rxState.m_iHp = iValue; break;
    case TFT_ImgOffset:   m_rxState.m_iIo = iValue; break;
    case TFT_ImgSpacing:  m_rxState.m_iIs = iValue; break;
    case TFT_BaseOffset:  m_rxState.m_iBo = iValue; break;
    case TFT_WordSpacing: m_rxState.m_iWs = iValue; break;
    // Tabs move the pen at once, unlike margins and indents, which show when the next line starts.
    case TFT_TabAbs:      m_fPenX = p_krItem.m_fX; break;
    case TFT_TabPercent:
        // The percentage is of the width left between margins and indent. With width 400, both
        // margins 10 and no indent, 50 gives 380 * 0.5 + 10 = 200.
        m_fPenX = (fWidth - m_rxState.m_iIn - m_rxState.m_iMl - m_rxState.m_iMr) * p_krItem.m_fX * 0.01 +
                  m_rxState.m_iMl;
        break;
    default: break;
    }
    // clang-format on
}

// Finishes the line from the line start to the item before p_iEnd.
void CTextFloatLayoutPass::FinishLine(int32_t p_iEnd, bool p_bParagraph)
{
    // With left margin 10, first indent 20 and indent 5, a new paragraph starts at 30 and a
    // wrapped or broken line at 15, each shifted by a left float.
    double fNextStart = (p_bParagraph ? m_rxState.m_iMl + m_rxState.m_iIf : m_rxState.m_iMl + m_rxState.m_iIn);
    fNextStart += m_fLeftReserve;
    int32_t iFirst = -1;
    int32_t iLast = -1;
    for (int32_t k = m_iLineStart; k < p_iEnd; ++k) {
        if (TextFloatIsLineItem(At(k))) {
            iFirst = iFirst < 0 ? k : iFirst;
            iLast = k;
        }
    }
    // LineHeights reads m_fLineTop as the top of this line, so it has to run before the line top
    // moves on below.
    if (iFirst >= 0) {
        LineHeights(iFirst, iLast);
    }
    m_fLineTop += m_rxState.m_iLs + m_fAbove + m_fBelow;
    if (m_bFloatActive && m_fFloatEnd <= m_fLineTop) {
        // The next line starts below the float, so the reserve added above is taken out again,
        // before EndFloat sets it to zero.
        fNextStart -= m_fLeftReserve;
        EndFloat();
    }
    if (p_bParagraph) {
        m_fLineTop += m_rxState.m_iPs;
    }
    if (iFirst >= 0) {
        AlignLine(iFirst, iLast, p_iEnd);
    }
    m_iLineStart = p_iEnd;
    m_fPenX = fNextStart;
    m_bFirstOnLine = true;
}

// Puts the line's items on a common baseline. Ascents 10 and 8, the second raised by 5, give an
// extent above of max(10, 13) = 13; the tops then lie 3 and 0 below the line top. The second loop
// needs the maximum over the whole line, hence two loops.
void CTextFloatLayoutPass::LineHeights(int32_t p_iFirst, int32_t p_iLast)
{
    double fBelow = 0.0;
    double fAbove = 0.0;
    for (int32_t k = p_iFirst; k <= p_iLast; ++k) {
        const CTextFloatItem& krItem = At(k);
        if (TextFloatIsLineItem(krItem)) {
            fBelow = std::max(fBelow, krItem.m_fDescent - krItem.m_fRaise);
            fAbove = std::max(fAbove, krItem.m_fRaise + krItem.m_fAscent);
        }
    }
    // A line whose items all measure zero keeps the height of the line before.
    if (fBelow > 0.0 || fAbove > 0.0) {
        m_fBelow = fBelow;
        m_fAbove = fAbove;
    }
    for (int32_t k = p_iFirst; k <= p_iLast; ++k) {
        CTextFloatItem& rxItem = At(k);
        if (TextFloatIsLineItem(rxItem)) {
            rxItem.m_fY = m_fLineTop + m_fAbove - rxItem.m_fAscent - rxItem.m_fRaise;
        }
    }
}

void CTextFloatLayoutPass::AlignLine(int32_t p_iFirst, int32_t p_iLast, int32_t p_iEnd)
{
    const int32_t iAlign = m_rxState.m_iAlign;
    // The last line of a block paragraph is not stretched. It is recognised by a paragraph item
    // standing directly after its last visible item.
    const bool bParaFollows = p_iLast + 1 < m_rxDoc.NumItems() && At(p_iLast + 1).m_iType == TFT_Para;
    if (iAlign == 0 || (bParaFollows && iAlign == 3) || iAlign < 0 || iAlign > 3) {
        return;
    }
    const CTextFloatItem& krLast = At(p_iLast);
    // Free space right of the last item. With width 400, right margin 10 and a last item of width
    // 60 at x 300 it is 30: right alignment shifts items by 30, centring by 15.
    double fSlack = m_rxDoc.m_iWidth - krLast.m_fWidth - krLast.m_fX - m_rxState.m_iMr - m_fRightReserve;
    const int32_t iLength = krLast.m_sText.GetLength();
    if (iLength > 0 && TextFloatIsPunct(krLast.m_sText.GetAt(iLength - 1))) {
        // Closing punctuation may stick out past the right edge by the hanging amount.
        fSlack += m_rxState.m_iHp;
    }
    int32_t iVisible = 0;
    for (int32_t k = p_iFirst; k <= p_iLast; ++k) {
        iVisible += TextFloatIsLineItem(At(k)) ? 1 : 0;
    }
    // A block line of one item has nothing to spread the slack over: it stays left.
    const int32_t iGaps = iVisible - 1;
    int32_t iRank = 0;
    for (int32_t k = p_iFirst; k <= p_iLast && k < p_iEnd; ++k) {
        CTextFloatItem& rxItem = At(k);
        if (!TextFloatIsLineItem(rxItem)) {
            continue;
        }
        if (iAlign == 1) {
            rxItem.m_fX += fSlack;
        } else if (iAlign == 2) {
            rxItem.m_fX += fSlack / 2.0;
        } else if (iGaps > 0) {
            // The first item stays and the last takes the whole slack: 30 over four items shifts
            // them by 0, 10, 20 and 30.
            rxItem.m_fX += iRank * fSlack / iGaps;
        }
        ++iRank;
    }
}

void CTextFloatLayoutPass::PlaceFloat()
{
    CTextFloatItem& rxFloat = At(m_iPending);
    // Cleared at once so that the same float is not placed again for the next item.
    m_iPending = -1;
    m_bFloatActive = true;
    if (rxFloat.m_iType == TFT_FloatLeft) {
        // A picture's height is held in m_fAscent, so this is the lower edge that ends the float.
        m_fFloatEnd = m_fLineTop + rxFloat.m_fAscent;
        m_fLeftReserve = m_rxState.m_iIs + rxFloat.m_fWidth + m_rxState.m_iIo;
        m_fRightReserve = 0.0;
        rxFloat.m_fX = m_rxState.m_iMl;
        rxFloat.m_fY = m_fLineTop;
        if (m_iNoStep > 0) {
            --m_iNoStep;
        } else {
            m_fPenX += m_fLeftReserve;
        }
        return;
    }
    m_fFloatEnd = m_fLineTop + 2.0 * m_rxState.m_iIs + rxFloat.m_fAscent;
    m_fLeftReserve = 0.0;
    m_fRightReserve = m_rxState.m_iIs + rxFloat.m_fWidth - m_rxState.m_iIo;
    // The reserve includes the spacing, which is added back here. With width 400, margin 10,
    // spacing 4, offset 0 and a picture 100 wide, the reserve is 104 and x is 290, so the picture
    // ends at 390, on the margin.
    rxFloat.m_fX = m_rxDoc.m_iWidth - m_rxState.m_iMr - m_fRightReserve + m_rxState.m_iIs;
    rxFloat.m_fY = m_fLineTop + m_rxState.m_iIs;
    // A right float leaves the pen alone but still uses up one no-step count.
    if (m_iNoStep > 0) {
        --m_iNoStep;
    }
}

void CTextFloatLayoutPass::PlaceItem(CTextFloatItem& p_rxItem)
{
    // Punctuation opening a line hangs out to the left by the same amount as closing punctuation
    // does on the right.
    if (m_bFirstOnLine && !p_rxItem.m_sText.IsEmpty() && TextFloatIsPunct(p_rxItem.m_sText.GetAt(0))) {
        m_fPenX -= m_rxState.m_iHp;
    }
    m_bFirstOnLine = false;
    p_rxItem.m_fX = m_fPenX;
    if (m_iNoStep > 0) {
        --m_iNoStep;
    } else {
        m_fPenX += m_rxState.m_iWs + p_rxItem.m_fWidth;
    }
}

void CTextFloatLayoutPass::EndFloat()
{
    m_bFloatActive = false;
    m_fFloatEnd = 0.0;
    m_fLeftReserve = 0.0;
    m_fRightReserve = 0.0;
    m_iPending = -1;
}

void CTextFloatLayoutPass::Finish()
{
    // The minima start high so that the first visible item replaces them. Without visible items
    // they stay above the maxima, which start at 0 and never go below it.
    m_rxDoc.m_fMinX = 3.4028234663852886e38;
    m_rxDoc.m_fMinY = 3.4028234663852886e38;
    m_rxDoc.m_fMaxRight = 0.0;
    m_rxDoc.m_fMaxBottom = 0.0;
    for (CTextFloatItem& rxItem : m_axItems) {
        if (!rxItem.IsVisible()) {
            continue;
        }
        // The origin is added only now; the whole pass before this counts from 0, and the bounds
        // below include it.
        rxItem.m_fX += m_rxDoc.m_iOriginX;
        rxItem.m_fY += m_rxDoc.m_iOriginY;
        m_rxDoc.m_fMinX = std::min(m_rxDoc.m_fMinX, rxItem.m_fX);
        m_rxDoc.m_fMinY = std::min(m_rxDoc.m_fMinY, rxItem.m_fY);
        m_rxDoc.m_fMaxRight = std::max(m_rxDoc.m_fMaxRight, rxItem.m_fX + rxItem.m_fWidth);
        m_rxDoc.m_fMaxBottom = std::max(m_rxDoc.m_fMaxBottom, rxItem.m_fY + rxItem.m_fAscent + rxItem.m_fDescent);
    }
}

}  // namespace Weve
