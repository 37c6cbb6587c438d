/*
 * Holds track elements as child windows in one row and places dropped ones on whole frame steps. A
 * drop runs through AddElement, which enters the element in the track control's list and makes it
 * a child, and then through SnapToFrame, which uses the control's frame scale. The bar keeps the
 * control's handle and looks it up at each use.
 */
#include "wefa/wefaTrackBar.h"

#include "wefa/wefaDragWindow.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaTrackElement.h"
#include "wefa/wefaWindowMgr.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cmath>
#include <cstdint>

namespace Weve {

CTrackBar::CTrackBar(CTrackCtrl* p_pxCtrl)
{
    SetTrackCtrl(p_pxCtrl);
}

CTrackBar::~CTrackBar() = default;

void CTrackBar::SetTrackCtrl(CTrackCtrl* p_pxCtrl)
{
    m_iTrackCtrl = p_pxCtrl != nullptr ? p_pxCtrl->GetHandle() : 0;
}

CTrackCtrl* CTrackBar::GetTrackCtrl() const
{
    return dynamic_cast<CTrackCtrl*>(CWindowMgr::Get().GetWindow(m_iTrackCtrl));
}

float CTrackBar::GetFrameScale() const
{
    const CTrackCtrl* pxCtrl = GetTrackCtrl();
    return pxCtrl != nullptr ? pxCtrl->GetFrameScale() : 0.0f;
}

int32_t CTrackBar::SnapToFrame(int32_t p_iX, float p_fScale)
{
    // The scale is rounded to a whole step and the position cut down to a multiple of it: scale
    // 9.6 gives step 10, so 37 becomes 30. An unusable scale leaves the position as it is, except
    // that negatives become 0.
    const double dStep = std::isfinite(p_fScale) ? std::round(static_cast<double>(p_fScale)) : 0.0;
    int64_t iX = p_iX;
    if (dStep >= 1.0 && dStep <= static_cast<double>(INT32_MAX)) {
        const auto iStep = static_cast<int64_t>(dStep);
        iX = iStep * (iX / iStep);
    }
    return static_cast<int32_t>(iX < 0 ? 0 : iX);
}

bool CTrackBar::AddElement(CTrackElement* p_pxElement)
{
    CTrackCtrl* pxCtrl = GetTrackCtrl();
    if (pxCtrl == nullptr) {
        YLogHook::LogAt(kpkControlsLogChannel, kiLogError, {__FILE__, __LINE__},
                        "track bar has no track control: element not added");
        return false;
    }
    if (p_pxElement == nullptr) {
        return false;
    }
    pxCtrl->AddElement(p_pxElement);
    return AddChild(p_pxElement);
}

void CTrackBar::DropWindow(CWindow* p_pxDragged, const YPnt&)
{
    auto* pxDrag = dynamic_cast<CDragWindow*>(p_pxDragged);
    auto* pxElement = pxDrag != nullptr ? dynamic_cast<CTrackElement*>(pxDrag->GetSource()) : nullptr;
    if (pxElement == nullptr || !AddElement(pxElement)) {
        return;
    }
    // The position is set after AddElement, so it counts relative to the bar as the new parent.
    const YPnt xAt = ScreenToWindow(pxDrag->GetAbsPos());
    pxElement->SetPos(SnapToFrame(xAt.x, GetFrameScale()), 0);
}

bool CTrackBar::OnResize()
{
    for (int32_t i = 0; i < NumChildWindows(); ++i) {
        if (CWindow* pxChild = GetChildWindow(i); pxChild != nullptr) {
            pxChild->SetSize(pxChild->GetWidth(), GetHeight());
        }
    }
    return true;
}

}  // namespace Weve
