// The item window's mouse: the two handle drags, moving the whole bar on
// its track, and dragging it (or a palette entry's copy) off the track;
// and how the bar paints.
#include "clnSeq/clnItemCtrl.h"
#include "clnSeq/clnSeqTrack.h"
#include "clnSeq/clnSeqTrackView.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds as ItemCtrlTrunc does: toward zero, 0 for values that are not finite, and held to the
// int32 range before the cast.
int32_t ItemInputFrame(double p_fValue)
{
    if (!std::isfinite(p_fValue)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(std::trunc(p_fValue), -2147483648.0, 2147483647.0));
}

}  // namespace

bool CItemCtrl::OnLButtonDown(const YPnt& p_krPos)
{
    CTrackElement::OnLButtonDown(p_krPos);
    // Read after the base call, which takes in the new press.
    const YPnt& krPress = GetPressPoint();
    if (!m_bShowHandles) {
        return true;
    }
    // The grab areas are as large as the active images. An image that failed to load gives a size
    // of 0 by 0, and no drag can begin at that end.
    const YPnt xStart = m_xStartActive.IsNotNull() ? m_xStartActive->GetSize() : YPnt(0, 0);
    const YPnt xEnd = m_xEndActive.IsNotNull() ? m_xEndActive->GetSize() : YPnt(0, 0);
    if (krPress.x >= 0 && krPress.x < xStart.x && krPress.y >= 0 && krPress.y < xStart.y) {
        // The start is tested first, so on a bar narrower than both images together it wins where
        // they overlap.
        m_bStartDrag = true;
    } else if (krPress.x > GetWidth() - xEnd.x && krPress.y >= 0 && krPress.y < xEnd.y) {
        m_bEndDrag = true;
    }
    InvalidateWindow();
    return true;
}

bool CItemCtrl::OnLButtonUp(const YPnt& p_krPos)
{
    CTrackElement::OnLButtonUp(p_krPos);
    m_bStartDrag = false;
    m_bEndDrag = false;
    InvalidateWindow();
    return true;
}

int32_t CItemCtrl::MouseFrame(int32_t p_iX, const cln::ISeqTrackView& p_krView, float p_fPixels) const
{
    // Pixels are turned into whole frames and then counted from the mark-in: 130 pixels at 12.5 a
    // frame give 10, and with a mark-in of 10 the frame is 20. The scale must be positive, which
    // OnMouseMove checks.
    return ItemInputFrame(static_cast<double>(p_iX) / p_fPixels) + p_krView.GetMarkInFrame();
}

bool CItemCtrl::OnMouseMove(const YPnt& p_krPos)
{
    const YPnt xPress = GetPressPoint();
    // A press point of -1, -1 is taken as no press, so plain mouse movement does nothing.
    if (xPress.x == -1 && xPress.y == -1) {
        return true;
    }
    const cln::ISeqTrackView* pkView = GetView();
    const IBaseTrack* pkTrack = GetTrack();
    if (m_pxElement == nullptr || pkView == nullptr || pkTrack == nullptr) {
        // A palette entry or a window off any track can only be dragged.
        if (IsDraggable()) {
            DragOut(p_krPos);
        }
        return true;
    }
    // Frames divide by the scale: without one no move changes anything.
    const float fPixels = pkView->GetPixelsPerFrame();
    const bool bScale = std::isfinite(fPixels) && fPixels > 0.0f;
    // Measured against the track rather than the bar, so the position does not shift when the bar
    // itself moves during the drag.
    const YPnt xMouse = pkTrack->ScreenToWindow(p_krPos);
    // Comes before the test of the track's height, so a handle drag goes on however far the mouse
    // strays up or down.
    if (m_bStartDrag || m_bEndDrag) {
        if (bScale && m_bStartDrag) {
            DragStartHandle(MouseFrame(xMouse.x, *pkView, fPixels));
        } else if (bScale) {
            DragEndHandle(MouseFrame(xMouse.x, *pkView, fPixels));
        }
        return true;
    }
    // Within the track's height plus kiTrackSlack on either side the bar slides along the track;
    // beyond that the move becomes a drag off the track.
    if (xMouse.y >= -kiTrackSlack && xMouse.y < pkTrack->GetHeight() + kiTrackSlack) {
        if (bScale) {
            // Taking off the press offset keeps the grabbed point under the mouse: pressed 30
            // pixels into the bar, a mouse at 130 puts the left edge at 100.
            const int32_t iFrame = MouseFrame(xMouse.x - xPress.x, *pkView, fPixels);
            // Moves within the same frame are no edit, so the element and its window are left
            // alone.
            if (iFrame != m_pxElement->GetStartFrame()) {
                m_pxElement->SetStart(cln::SeqFrameTime(iFrame), true);
                AfterEdit();
            }
        }
        return true;
    }
    if (IsDraggable()) {
        DragOut(p_krPos);
    }
    return true;
}

// The bar's end stays where it was; a neighbour that stops the start gives
// the length back.
void CItemCtrl::DragStartHandle(int32_t p_iFrame)
{
    if (p_iFrame == m_pxElement->GetStartFrame()) {
        return;
    }
    const float fTime = cln::SeqFrameTime(p_iFrame);
    const float fStart = m_pxElement->GetStart();
    const float fLength = m_pxElement->GetLength();
    // Refuses a start that would leave less than half a frame. From start 1.0 and length 0.2,
    // dragging to 1.16 leaves one frame and passes, while dragging to 1.2 leaves none.
    if (fTime > fStart && ItemInputFrame((fLength - (fTime - fStart)) * 25.0 + 0.5) <= 0) {
        return;
    }
    // The length changes first, by as much as the start is about to move. Start 2 and length 3
    // dragged to 1 give length 4, so the end stays at 5.
    m_pxElement->SetLength(fStart - fTime + fLength, false);
    m_pxElement->SetStart(fTime, true);
    // A start other than the one asked for means it was stopped on the way. If it stopped at 1.5,
    // the length becomes 2 - 1.5 + 3 = 3.5 and the end is 5 again.
    if (m_pxElement->GetStart() != fTime) {
        m_pxElement->SetLength(fStart - m_pxElement->GetStart() + fLength, false);
    }
    AfterEdit();
}

void CItemCtrl::DragEndHandle(int32_t p_iFrame)
{
    // Dragging the end to the left of the start asks for length 0, not a negative one.
    const float fLength = std::max(cln::SeqFrameTime(p_iFrame) - m_pxElement->GetStart(), 0.0f);
    if (fLength != m_pxElement->GetLength()) {
        m_pxElement->SetLength(fLength, true);
        AfterEdit();
    }
}

// Actor items re-place their window themselves; global items leave it to
// the window.
void CItemCtrl::AfterEdit()
{
    if (dynamic_cast<CSeqItem*>(m_pxElement) == nullptr) {
        // Passing true also tells the view that the item's data has changed.
        Place(true);
    }
}

// The toolkit drags a palette entry's copy, or the window itself out of
// its track; a drop nobody takes destroys what was dragged.
void CItemCtrl::DragOut(const YPnt& p_krMouse)
{
    // Cleared before the toolkit takes over, so that no handle drag resumes afterwards.
    m_bStartDrag = false;
    m_bEndDrag = false;
    if (!m_bPalette) {
        HideHandles();
        // Without a track, later mouse moves take the branch in OnMouseMove that can only drag. A
        // palette entry keeps its state because its copy is what travels.
        SetTrack(nullptr);
    }
    BeginDrag(p_krMouse);
    UpdateHandles();
}

void CItemCtrl::Paint(Weve::CPaintContext& p_rxContext)
{
    const int32_t iWidth = GetWidth();
    const int32_t iHeight = GetHeight();
    const YRct xBar(0, 0, iWidth, iHeight);
    const bool bSelected = IsSelected();
    p_rxContext.FillRect(xBar, YColor(bSelected ? m_dwFillSelected : m_dwFill), false);
    const YColor xWhite(0xFFFFFFFFu);
    Weve::CVisualization* pxSkin =
        GetDevice() != nullptr ? Weve::CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId())
                               : nullptr;
    // Without a skin there is no font, so the label is left out while the rest of the bar is still
    // drawn.
    if (pxSkin != nullptr && !m_sLabel.IsEmpty()) {
        int32_t iCell = 0;
        int32_t iAscent = 0;
        int32_t iDescent = 0;
        pxSkin->GetFontMetrics(0, iCell, iAscent, iDescent);
        p_rxContext.DrawText(pxSkin->GetFont(0), 10, 2 + iAscent, ShortLabel(m_sLabel, iWidth), xWhite);
    }
    p_rxContext.DrawLine(YPnt(0, 0), YPnt(0, iHeight - 1), xWhite);
    p_rxContext.DrawLine(YPnt(iWidth - 1, 0), YPnt(iWidth - 1, iHeight - 1), xWhite);
    if (bSelected) {
        // The frame of a selected bar runs between the two end images. A missing image counts as
        // width 0, which takes the frame to the bar's edge.
        const int32_t iLeft = m_xStartActive.IsNotNull() ? m_xStartActive->GetWidth() : 0;
        const int32_t iRight = iWidth - (m_xEndActive.IsNotNull() ? m_xEndActive->GetWidth() : 0);
        p_rxContext.DrawRect(YRct(iLeft, 0, iRight, iHeight), YColor(kdwSelectedFrame));
    }
    // Painted last, so the end images lie over the fill, the label and the edge lines.
    PaintHandles(p_rxContext, xBar);
}

void CItemCtrl::PaintHandles(Weve::CPaintContext& p_rxContext, const YRct& p_krBar)
{
    if (!m_bShowHandles) {
        return;
    }
    const bool bSelected = IsSelected();
    // The active image shows on a selected bar, except at the end being dragged, which switches to
    // the inactive one until the drag flag is cleared.
    const Weve::CBitmapPtr& krStart = GetImage(false, bSelected && !m_bStartDrag);
    const Weve::CBitmapPtr& krEnd = GetImage(true, bSelected && !m_bEndDrag);
    if (krStart.IsNotNull()) {
        p_rxContext.DrawBitmapAt(YPnt(p_krBar.left, p_krBar.top), *krStart, true);
    }
    if (krEnd.IsNotNull()) {
        // Set flush with the right edge: an image 8 pixels wide on a bar of 100 starts at 92.
        p_rxContext.DrawBitmapAt(YPnt(p_krBar.right - krEnd->GetWidth(), p_krBar.top), *krEnd, true);
    }
}

void CItemCtrlHandle::Paint(Weve::CPaintContext& p_rxContext)
{
    p_rxContext.FillRect(GetRect(), YColor(0xFFFFFFE0u), false);
    p_rxContext.DrawRect(GetRect(), YColor(0xFF000000u));
    Weve::CVisualization* pxSkin =
        GetDevice() != nullptr ? Weve::CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId())
                               : nullptr;
    // The box is drawn in any case; only the frame number needs the skin's font.
    if (pxSkin != nullptr) {
        int32_t iCell = 0;
        int32_t iAscent = 0;
        int32_t iDescent = 0;
        pxSkin->GetFontMetrics(0, iCell, iAscent, iDescent);
        p_rxContext.DrawText(pxSkin->GetFont(0), 2, 1 + iAscent, GetText(), YColor(0xFF000000u));
    }
}
