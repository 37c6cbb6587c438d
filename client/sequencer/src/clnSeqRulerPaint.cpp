// The ruler's picture: cursor column, key markers, the frame scale, the
// slider band with its box, and the range bar.
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSeqRuler.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"

#include <algorithm>
#include <cmath>

namespace {

// Can be null, for one when the window has no device. The painters then still draw their plain
// rectangles and lines, but no frames, buttons or texts.
const Weve::CVisualization* RulerSkin(const Weve::CWindow& p_krWindow)
{
    Weve::CDevAbstraction* pxDevice = p_krWindow.GetDevice();
    return pxDevice != nullptr
               ? Weve::CVisualizationMgr::Get().GetVisualization(pxDevice, p_krWindow.GetVisualizationId())
               : nullptr;
}

int32_t RulerPaintRound(double p_fValue)
{
    return cln::SeqTrunc(std::floor(p_fValue + 0.5));
}

// A skin button with a centred text; pressed shows it down.
void RulerButton(Weve::CPaintContext& p_rxContext, const Weve::CVisualization* p_pkSkin, const YRct& p_krRect,
                 const char* p_pkText, bool p_bPressed)
{
    if (p_pkSkin == nullptr) {
        return;
    }
    p_pkSkin->DrawFrame(p_rxContext, p_krRect, p_bPressed ? Weve::FT_BtnDown : Weve::FT_BtnUp, 0);
    p_pkSkin->DrawTextAligned(p_rxContext, Weve::FONT_Normal, p_krRect, 0, p_pkText, Weve::TP_Normal);
}

// 1, 2, 5, 10, 20, 50, ...: the first step whose label count fits.
int64_t RulerScaleStep(int32_t p_iFrameCount, int32_t p_iLabels)
{
    for (int64_t iPower = 1;; iPower *= 10) {
        for (const int64_t iFactor : {1, 2, 5}) {
            // With 240 frames and room for 10 labels, step 20 would need 12 and is passed over,
            // while step 50 needs 4 and is taken. The loop ends because the quotient falls to zero
            // at the latest; SeqRulerScale lets only positive label counts through.
            if (p_iFrameCount / (iFactor * iPower) <= p_iLabels) {
                return iFactor * iPower;
            }
        }
    }
}

}  // namespace

namespace cln {

SSeqRulerScale SeqRulerScale(int32_t p_iFrameCount, int32_t p_iWidth)
{
    SSeqRulerScale xScale;
    const int32_t iLabels = p_iWidth / CSeqRuler::kiLabelRoom;
    if (p_iFrameCount <= 0 || iLabels <= 0) {
        return xScale;
    }
    const int64_t iStep = RulerScaleStep(p_iFrameCount, iLabels);
    xScale.m_iStep = static_cast<int32_t>(iStep);
    // Fewer frames than one step (4 frames, step 5) still make one label.
    const int64_t iLabelCount = std::max<int64_t>(p_iFrameCount / iStep, 1);
    xScale.m_iSpacing = RulerPaintRound(static_cast<double>(p_iWidth) / static_cast<double>(iLabelCount));
    const int32_t iSpacing = xScale.m_iSpacing;
    // Takes the finest division that suits the step and leaves at least 6 pixels a part. Step 20
    // at 120 pixels gives 10 parts of 12; step 5 at 40 pixels gives 5 parts of 8. A step of 1 is
    // not divided here.
    if (iStep > 9 && iStep % 2 == 0 && iSpacing / 10 >= 6) {
        xScale.m_iDivisions = 10;
    } else if (iStep > 4 && iStep % 5 == 0 && iSpacing / 5 >= 6) {
        xScale.m_iDivisions = 5;
    } else if (iStep > 1 && iSpacing / 2 >= 6) {
        xScale.m_iDivisions = 2;
    }
    return xScale;
}

}  // namespace cln

// The order decides what lies on top: markers cover the cursor column, and the band and the range
// bar cover whatever they overlap.
void CSeqRuler::Paint(Weve::CPaintContext& p_rxContext)
{
    CWindow::Paint(p_rxContext);
    PaintCursor(p_rxContext);
    PaintMarkers(p_rxContext);
    PaintScale(p_rxContext);
    PaintBand(p_rxContext);
    PaintRangeBar(p_rxContext);
}

void CSeqRuler::PaintCursor(Weve::CPaintContext& p_rxContext) const
{
    if (m_fPixels <= 0.0f) {
        return;
    }
    const double fPixels = static_cast<double>(m_fPixels);
    // Aims at the middle of the frame's cell. At 10 pixels a frame with a start of 100, frame 103
    // gives 30 + 5, so the column runs from 32 to 39.
    const int32_t iX = cln::SeqTrunc((static_cast<double>(m_iCurrent) - m_iStart) * fPixels + fPixels / 2.0);
    p_rxContext.FillRect(YRct(iX - 3, 15, iX + 4, GetHeight()), YColor(kdwCursor), false);
}

void CSeqRuler::PaintMarkers(Weve::CPaintContext& p_rxContext) const
{
    for (int32_t i = 0; i < static_cast<int32_t>(m_vxEntries.size()); ++i) {
        const SeqKeyEntry& krEntry = m_vxEntries[static_cast<size_t>(i)];
        const bool bSelected = i == m_iSelected;
        const int32_t* piMarker = krEntry.m_aiMarker;
        const YRct xMarker(piMarker[0], piMarker[1], piMarker[2], piMarker[3]);
        // Selection replaces the colour only in the picture; the entry keeps the one LayoutKeys
        // gave it.
        p_rxContext.FillRect(xMarker, YColor(bSelected ? kdwSelectedFill : krEntry.m_dwColour), false);
        p_rxContext.DrawRect(xMarker, YColor(bSelected ? kdwSelectedEdge : kdwEdge));
    }
}

void CSeqRuler::PaintScale(Weve::CPaintContext& p_rxContext) const
{
    const int32_t iWidth = GetWidth();
    const cln::SSeqRulerScale xScale = cln::SeqRulerScale(m_iFrameCount, iWidth);
    // Without a spacing the loop below would not advance across the window.
    if (xScale.m_iSpacing <= 0) {
        return;
    }
    const Weve::CVisualization* pkSkin = RulerSkin(*this);
    const YColor xBlack(kdwEdge);
    // The first line stands in the middle of the first frame's cell, in keeping with the cursor
    // column.
    int64_t iX = static_cast<int64_t>(m_fPixels / 2.0f);
    // Ends at the last frame of the range or at the right edge, whichever comes first. The 64 bit
    // counters leave room for the last addition.
    for (int64_t iFrame = 0; iFrame < m_iFrameCount && iX < iWidth; iFrame += xScale.m_iStep) {
        const auto iAt = static_cast<int32_t>(iX);
        p_rxContext.DrawLine(YPnt(iAt, 15), YPnt(iAt, 30), xBlack);
        if (pkSkin != nullptr) {
            // Labels show frames of the sequence, not of the range: a start of 100 and a step of
            // 20 give 100, 120, 140.
            const YStr sLabel = YStr::Create("%d", static_cast<int32_t>(m_iStart + iFrame));
            pkSkin->DrawTextAligned(p_rxContext, Weve::FONT_Normal,
                                    YRct(iAt - kiLabelRoom / 2, 35, iAt + kiLabelRoom / 2, 45), 0, sLabel,
                                    Weve::TP_Normal);
        }
        for (int32_t j = 1; j < xScale.m_iDivisions; ++j) {
            // Each small line is reckoned from the label's own place, so rounding does not add up:
            // a spacing of 33 in 5 parts gives 7, 13, 20 and 26.
            const int32_t iSub =
                iAt + RulerPaintRound(static_cast<double>(j) * xScale.m_iSpacing / xScale.m_iDivisions);
            p_rxContext.DrawLine(YPnt(iSub, 15), YPnt(iSub, 25), xBlack);
        }
        iX += xScale.m_iSpacing;
    }
}

void CSeqRuler::PaintBand(Weve::CPaintContext& p_rxContext) const
{
    p_rxContext.FillRect(YRct(0, 0, GetWidth(), kiBoxHeight), YColor(IsKeyEdit() ? kdwBandEdit : kdwBand), false);
    const Weve::CVisualization* pkSkin = RulerSkin(*this);
    if (pkSkin == nullptr) {
        return;
    }
    const YRct& krBox = m_xCursorBox;
    pkSkin->DrawFrame(p_rxContext, krBox, Weve::FT_BtnUp, 0);
    // The buttons use the same kiButtonWidth as the tests in OnMouseDown, so the area drawn is the
    // area that reacts.
    RulerButton(p_rxContext, pkSkin, YRct(krBox.left, krBox.top, krBox.left + kiButtonWidth, krBox.bottom), "<",
                (m_dwDrag & kdwDragStepBack) != 0);
    RulerButton(p_rxContext, pkSkin, YRct(krBox.right - kiButtonWidth, krBox.top, krBox.right, krBox.bottom), ">",
                (m_dwDrag & kdwDragStepOn) != 0);
    // The first number is the sequence's own frame, counted from its beginning, and the second is
    // the span of the range.
    const YStr sText = YStr::Create("%d/%d", SequenceFrame(), m_iEnd - m_iStart);
    pkSkin->DrawTextAligned(p_rxContext, Weve::FONT_Normal, krBox, 0, sText, Weve::TP_Normal);
}

void CSeqRuler::PaintRangeBar(Weve::CPaintContext& p_rxContext) const
{
    const YRct& krBar = m_xRangeBar;
    p_rxContext.FillRect(krBar, YColor(kdwBand), false);
    const Weve::CVisualization* pkSkin = RulerSkin(*this);
    if (pkSkin == nullptr) {
        return;
    }
    pkSkin->DrawFrame(p_rxContext, krBar, Weve::FT_BtnUp, 0);
    // A grip looks pressed while its drag flag is set, from the press in OnMouseDown to the
    // release in OnMouseUp; dragging the middle of the bar presses neither.
    RulerButton(p_rxContext, pkSkin, YRct(krBar.left, krBar.top, krBar.left + kiButtonWidth, krBar.bottom), "<",
                (m_dwDrag & kdwDragBarStart) != 0);
    RulerButton(p_rxContext, pkSkin, YRct(krBar.right - kiButtonWidth, krBar.top, krBar.right, krBar.bottom), ">",
                (m_dwDrag & kdwDragBarEnd) != 0);
}
