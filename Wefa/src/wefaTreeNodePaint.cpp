// Painting the rows of a tree: connecting lines, expand boxes, pictures
// and texts, walked in visible order and cut at the clip.
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTreeNode.h"
#include "wefa/wefaVisualization.h"

namespace Weve {

namespace {
constexpr uint32_t kiTreeRowLineColor = 0xFF484848u;  // 72, 72, 72
constexpr int32_t kiTreeTextLeft = 1;

// The line height shared by stubs and vertical lines, rounded down: a row at y 32 with height 17
// gives 40.
int32_t TreeRowMiddle(const CTreeNode& p_krNode)
{
    return p_krNode.m_iY + p_krNode.m_iRowHeight / 2;
}
}  // namespace

// Visits collapsed branches too, so expanding a node needs a new Layout but no new measuring. Run
// it before Layout, which takes the right edge from these widths.
void CTreeRows::MeasureTexts(CDevAbstraction* p_pxDevice, const CVisualization& p_krSkin)
{
    CTreeNodeIterator xWalk(m_pxRoot);
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(false)) {
        pxNode->m_iTextWidth = p_krSkin.GetTextWidth(p_pxDevice, FONT_TextBox, pxNode->m_sText);
    }
}

// Draws a short stub to each child and one vertical line joining them. The node must have
// children, because front and back are taken without a test; Paint checks this before both calls.
void CTreeRows::PaintLines(CPaintContext& p_rxContext, const CTreeNode& p_krNode) const
{
    const YColor xLine(kiTreeRowLineColor);
    for (const CTreeNode* pxChild : p_krNode.m_apxChildren) {
        // The stub starts at the middle of the box and is one box wide: box x 20 and width 9 give
        // 24 to 33, which is where Layout puts the bitmap.
        const int32_t iX = pxChild->m_iBoxX + m_iBoxWidth / 2;
        p_rxContext.DrawLine(YPnt(iX, TreeRowMiddle(*pxChild)), YPnt(iX + m_iBoxWidth, TreeRowMiddle(*pxChild)), xLine);
    }
    const CTreeNode& krFirst = *p_krNode.m_apxChildren.front();
    const CTreeNode& krLast = *p_krNode.m_apxChildren.back();
    // The root has no row of its own, so its vertical line starts at the first child and not at
    // the parent.
    const int32_t iTop = p_krNode.m_pxParent == nullptr ? TreeRowMiddle(krFirst) : TreeRowMiddle(p_krNode);
    // Siblings share one depth and therefore one m_iBoxX, so the last child's value serves for the
    // whole line.
    const int32_t iX = krLast.m_iBoxX + m_iBoxWidth / 2;
    p_rxContext.DrawLine(YPnt(iX, iTop), YPnt(iX, TreeRowMiddle(krLast)), xLine);
}

void CTreeRows::PaintRow(CPaintContext& p_rxContext, const CVisualization& p_krSkin, const CTreeNode& p_krNode,
                         bool p_bDisabled) const
{
    const int32_t iRow = p_krNode.m_iRowHeight;
    if (!p_krNode.m_apxChildren.empty()) {
        // Centres the box in the row: height 20 and box height 9 put it 5 pixels down.
        p_krSkin.DrawTreeExpander(p_rxContext, YPnt(p_krNode.m_iBoxX, p_krNode.m_iY + (iRow - m_iBoxHeight) / 2),
                                  !p_krNode.m_bExpanded);
    }
    if (const CBitmap* pxBitmap = p_krNode.m_xBitmap.GetBitmap(); pxBitmap != nullptr) {
        p_krSkin.DrawBitmap(p_rxContext, YPnt(p_krNode.m_iBitmapX, p_krNode.m_iY + (iRow - pxBitmap->GetHeight()) / 2),
                            pxBitmap, true);
    }
    YStr sText = p_krNode.m_sText;
    if (m_bShowLeafCounts && !p_krNode.m_apxChildren.empty()) {
        sText += YStr::Create(" (%d)", p_krNode.LeafCount());
    }
    int32_t iState = TP_Normal;
    // Selection and drop target win over the disabled look, whether that comes from the node or
    // from the whole control.
    if (p_krNode.m_bSelected || p_krNode.m_bDropTarget) {
        iState = TP_Selected;
    } else if (p_krNode.m_bDisabled || p_bDisabled) {
        iState = TP_Disabled;
    }
    const YRct xRect(p_krNode.m_iTextX, p_krNode.m_iY, p_krNode.m_iTextX + p_krNode.m_iTextWidth, p_krNode.m_iY + iRow);
    p_krSkin.DrawTextAligned(p_rxContext, FONT_TextBox, xRect, kiTreeTextLeft, sText, iState);
}

// Relies on the coordinates left by Layout. Lines of a parent are drawn before its row, so the box
// and bitmap land on top of them.
void CTreeRows::Paint(CPaintContext& p_rxContext, const CVisualization& p_krSkin, bool p_bDisabled) const
{
    const YRct xClip = p_rxContext.GetClipRect();
    // The walk below does not return the root, so the lines of the top level are drawn separately.
    if (m_bDrawLines && !m_pxRoot->m_apxChildren.empty()) {
        PaintLines(p_rxContext, *m_pxRoot);
    }
    CTreeNodeIterator xWalk(m_pxRoot);
    for (CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(!pxNode->m_bExpanded)) {
        // Rows come in rising m_iY, so nothing after this one can reach into the clip.
        if (pxNode->m_iY >= xClip.bottom) {
            break;
        }
        // Not tied to the row being inside the clip: a parent above it can have lines that run
        // down through it.
        if (m_bDrawLines && pxNode->m_bExpanded && !pxNode->m_apxChildren.empty()) {
            PaintLines(p_rxContext, *pxNode);
        }
        if (pxNode->m_iY + pxNode->m_iRowHeight >= xClip.top) {
            PaintRow(p_rxContext, p_krSkin, *pxNode, p_bDisabled);
        }
    }
}

}  // namespace Weve
