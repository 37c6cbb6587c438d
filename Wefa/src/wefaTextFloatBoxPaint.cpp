// Painting a formatted text: colour items push and pop the text colour, the
// other visible items inside the clip are drawn.
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTextFloatBox.h"

#include <cmath>

namespace Weve {

namespace {
// Drops the fraction towards zero, so 7.9 gives 7 and -7.9 gives -7. Values beyond 32 bits are
// held at the nearer end, because casting them directly would be undefined.
int32_t TextFloatBoxTrunc(double p_fValue)
{
    // Written as a negated test so that NaN, which fails every ordered comparison, also ends up
    // here.
    if (!(p_fValue > INT32_MIN)) {
        return INT32_MIN;
    }
    return p_fValue < INT32_MAX ? static_cast<int32_t>(p_fValue) : INT32_MAX;
}
}  // namespace

void CTextFloatBox::Paint(CPaintContext& p_rxContext)
{
    CScrollWindow2::Paint(p_rxContext);
    YRct xOldLocal;
    ClipToInside(p_rxContext, xOldLocal);
    // PaintItems draws at the positions stored in the items, so a pending layout has to run first.
    RelayoutIfDirty();
    PaintItems(p_rxContext);
    RestoreClip(p_rxContext, xOldLocal);
}

// A colour left pushed by unbalanced items does not outlive the paint.
void CTextFloatBox::PaintItems(CPaintContext& p_rxContext)
{
    // DrawTextItem reads the member, so colour items overwrite m_xTextColor itself; this copy puts
    // the box's own colour back at the end.
    const YColor xTextColor = m_xTextColor;
    m_axColorStack.clear();
    const YRct xClip = p_rxContext.GetClipRect();
    for (int32_t i = 0; i < m_xDoc.NumItems(); ++i) {
        const CTextFloatItem& krItem = m_xDoc.GetItem(i);
        if (krItem.m_iType == TFT_Color) {
            m_axColorStack.push_back(m_xTextColor);
            // "\{co red}" names " red": the name is looked up without blanks.
            YStr sName = krItem.m_sText;
            sName.TrimLeft();
            sName.TrimRight();
            m_xTextColor = GetColor(sName);
        } else if (krItem.m_iType == TFT_ColorPop) {
            if (!m_axColorStack.empty()) {
                m_xTextColor = m_axColorStack.back();
                m_axColorStack.pop_back();
            }
        } else if (krItem.IsVisible()) {
            const int32_t iX = TextFloatBoxTrunc(krItem.m_fX);
            const int32_t iY = TextFloatBoxTrunc(krItem.m_fY);
            // The width is added to the truncated left edge: x 10.6 with width 20.7 covers 10 to
            // 30, not 31.
            const YRct xRect(iX, iY, TextFloatBoxTrunc(iX + krItem.m_fWidth),
                             TextFloatBoxTrunc(iY + krItem.m_fRaise + krItem.m_fAscent));
            YRct xMeet;
            xRect.Intersect(xMeet, xClip);
            // Skipping affects drawing only. Colour items outside the clip are still handled
            // above, so a word inside it gets the right colour.
            if (xMeet.IsEmpty()) {
                continue;
            }
            if (krItem.IsPicture()) {
                DrawImageItem(krItem, p_rxContext, xRect);
            } else {
                DrawTextItem(krItem, p_rxContext, xRect);
            }
        }
    }
    m_axColorStack.clear();
    m_xTextColor = xTextColor;
}

void CTextFloatBox::DrawTextItem(const CTextFloatItem& p_krItem, CPaintContext& p_rxContext, const YRct&)
{
    YColor xColor = m_xTextColor;
    // A linked item ignores the colour stack and takes one of the two link colours.
    if (p_krItem.m_iLink != 0) {
        xColor = p_krItem.m_iLink == m_iHighlightLink ? m_xHighlightColor : m_xLinkColor;
    }
    // The item's top plus its ascent is the baseline, which items of different heights on one line
    // share unless raised.
    p_rxContext.DrawText(GetFont(p_krItem.m_iFont), TextFloatBoxTrunc(p_krItem.m_fX),
                         TextFloatBoxTrunc(p_krItem.m_fY + p_krItem.m_fAscent), p_krItem.m_sText, xColor);
}

}  // namespace Weve
