/*
 * Stacks track bars in a scrolling view and keeps their width and the scrollable height up to
 * date. Bars are remembered by handle, and each change to the list, like each visualization
 * update, ends in LayoutBars, which skips handles that no longer find a window.
 */
#include "wefa/wefaTrackBar.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefa/wefaSysColor.h"

#include <algorithm>

namespace Weve {

CTrackBarView::CTrackBarView()
{
    SetBackgroundType(BT_Color);
    SetBackgroundColor(WefaSysColor(kiSysColorMenu));
    SetScrollType(SB_Horz, ST_NEVER);
    RemoveAllChildren();
    LayoutBars();
}

CTrackBarView::~CTrackBarView() = default;

void CTrackBarView::AddBar(CWindow* p_pxBar)
{
    if (p_pxBar == nullptr) {
        return;
    }
    AddChild(p_pxBar);
    if (std::find(m_aiBars.begin(), m_aiBars.end(), p_pxBar->GetHandle()) == m_aiBars.end()) {
        m_aiBars.push_back(p_pxBar->GetHandle());
    }
    LayoutBars();
}

void CTrackBarView::RemoveBar(CWindow* p_pxBar)
{
    if (p_pxBar == nullptr) {
        return;
    }
    // The handle is read first, because the bar is not to be touched after DeleteChild.
    const CWindowHandle iBar = p_pxBar->GetHandle();
    m_aiBars.erase(std::remove(m_aiBars.begin(), m_aiBars.end(), iBar), m_aiBars.end());
    DeleteChild(iBar);
    LayoutBars();
}

void CTrackBarView::RemoveAllBars()
{
    DeleteAllChildren();
    m_aiBars.clear();
    LayoutBars();
}

void CTrackBarView::LayoutBars()
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    // The content is at least as high as the view: height 300 and a visible bar at 290 that is 40
    // high give 330. Hidden bars get the new width but add no height.
    int64_t iBottom = GetHeight();
    for (const CWindowHandle iBar : m_aiBars) {
        CWindow* pxBar = rxMgr.GetWindow(iBar);
        if (pxBar == nullptr) {
            continue;
        }
        pxBar->SetSize(GetWidth(), pxBar->GetHeight());
        if (pxBar->HasFlag(WF_Visible)) {
            iBottom = std::max<int64_t>(iBottom, static_cast<int64_t>(pxBar->GetStoredPos().y) + pxBar->GetHeight());
        }
    }
    SetContentSize(GetWidth(), static_cast<int32_t>(std::min<int64_t>(iBottom, INT32_MAX)));
    InvalidateWindow();
}

bool CTrackBarView::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sSlChn) {
        InvalidateWindow();
        return true;
    }
    return CScrollWindow2::DispatchMessage(p_krMsg);
}

bool CTrackBarView::UpdateVisualization()
{
    const bool bResult = CScrollWindow2::UpdateVisualization();
    LayoutBars();
    return bResult;
}

}  // namespace Weve
