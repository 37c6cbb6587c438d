/*
 * Keeps the head tree level with the bar view as that view scrolls, and paints the view's frame
 * and the background of a head. The view holds its control by window handle and looks it up on
 * each scroll; if no control or tree is found, only the view itself scrolls.
 */
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaTrackTree.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"

namespace Weve {

CTrackCtrlView::CTrackCtrlView(CTrackCtrl* p_pxCtrl) : m_iCtrl(p_pxCtrl != nullptr ? p_pxCtrl->GetHandle() : 0) {}

CTrackCtrlView::~CTrackCtrlView() = default;

bool CTrackCtrlView::OnScroll()
{
    CTrackBarView::OnScroll();
    // Heads and bars stay in line.
    auto* pxCtrl = dynamic_cast<CTrackCtrl*>(CWindowMgr::Get().GetWindow(m_iCtrl));
    if (CTrackTree* pxTree = pxCtrl != nullptr ? pxCtrl->GetTree() : nullptr; pxTree != nullptr) {
        // The tree has no vertical bar: its offset follows this view's.
        pxTree->SetClientOffset(pxTree->GetClientOffset().x, -GetScrollPosV(), true);
    }
    return true;
}

void CTrackCtrlView::PaintOverlay(CPaintContext& p_rxContext)
{
    CTrackBarView::PaintOverlay(p_rxContext);
    TrackPaintViewFrame(p_rxContext, *this, GetRect());
}

void CTrackHead::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin == nullptr) {
        return;
    }
    const YRct xRect(0, 0, GetWidth(), GetHeight());
    pxSkin->FillBackground(p_rxContext, xRect, BG_Normal);
    pxSkin->DrawFrame(p_rxContext, xRect, FT_GroupBox, 0);
}

}  // namespace Weve
