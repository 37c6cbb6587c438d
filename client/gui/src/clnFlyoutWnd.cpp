/*
 * A static control with a skin background and frame that keeps most mouse messages from its base
 * class.
 */
#include "clnGui/clnFlyoutWnd.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMsg.h"

namespace cln {

CFlyoutWnd::CFlyoutWnd() = default;

CFlyoutWnd::~CFlyoutWnd() = default;

bool CFlyoutWnd::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // The middle double click and moves go on; presses, releases and the
    // other double clicks stop here.
    if (p_krMsg && Weve::WefaIsMouseMessage(p_krMsg->GetClass()) && p_krMsg->GetClass() != Weve::UIMsg::sMMDbl &&
        p_krMsg->GetClass() != Weve::UIMsg::sMMove) {
        return true;
    }
    return CStaticCtrl::DispatchMessage(p_krMsg);
}

void CFlyoutWnd::Paint(Weve::CPaintContext& p_rxContext)
{
    Weve::CVisualization* pxSkin =
        Weve::CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin != nullptr) {
        pxSkin->FillBackground(p_rxContext, GetRect(), Weve::BG_Custom2);
    }
    // The order matters: background first, then the control's own content, then the frame on top.
    // Without a skin only the content is painted.
    CStaticCtrl::Paint(p_rxContext);
    if (pxSkin != nullptr) {
        pxSkin->DrawFrame(p_rxContext, GetRect(), Weve::FT_Custom2, 0);
    }
}

}  // namespace cln
