// Redraw: each device's dirty region is handed down the desktop's tree;
// opaque children take what they cover from the windows below them.
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>

namespace Weve {

namespace {
// Puts the parts of p_krRect outside p_krHole back into the region.
void PaintAddOutside(YRectList& p_rxRegion, const YRct& p_krRect, const YRct& p_krHole)
{
    // The strips above and below take the full width, those at the sides just the height between
    // them, so that none overlap. For a rect 0, 0, 100, 100 and a hole 20, 30, 60, 70 they are 0,
    // 0, 100, 30; 0, 70, 100, 100; 0, 30, 20, 70 and 60, 30, 100, 70. The two must intersect, or
    // iTop could lie below iBottom.
    const int32_t iTop = std::max(p_krRect.top, p_krHole.top);
    const int32_t iBottom = std::min(p_krRect.bottom, p_krHole.bottom);
    p_rxRegion.AddRect(p_krRect.left, p_krRect.top, p_krRect.right, iTop);
    p_rxRegion.AddRect(p_krRect.left, iBottom, p_krRect.right, p_krRect.bottom);
    p_rxRegion.AddRect(p_krRect.left, iTop, std::max(p_krRect.left, p_krHole.left), iBottom);
    p_rxRegion.AddRect(std::min(p_krRect.right, p_krHole.right), iTop, p_krRect.right, iBottom);
}

// The window's rect less its frame widths, which PaintWindowTree sets as the limit for the
// children so that they stay off the frame.
YRct PaintClientRect(const CWindow& p_krWindow)
{
    YRct xRect = p_krWindow.GetAbsRect();
    if (p_krWindow.HasFlag(WF_Frame)) {
        const YRct xFrame = p_krWindow.GetFrameSize();
        xRect = YRct(xRect.left + xFrame.left, xRect.top + xFrame.top, xRect.right - xFrame.right,
                     xRect.bottom - xFrame.bottom);
    }
    return xRect;
}

void PaintSetOrigin(CPaintContext& p_rxContext, const CWindow& p_krWindow)
{
    const YPnt xAbs = p_krWindow.GetAbsPos();
    const YPnt xOffset = p_krWindow.GetClientOffset();
    p_rxContext.SetOrigin(xAbs.x + xOffset.x, xAbs.y + xOffset.y);
}
}  // namespace

void CWindowMgr::NotifyPaint(bool p_bPost)
{
    // Handlers may register or remove windows, so the loop walks a copy while dead handles are
    // erased from the member itself.
    const std::vector<CWindowHandle> aiNotify = m_aiPaintNotify;
    for (CWindowHandle iHandle : aiNotify) {
        CWindow* pxWindow = GetWindow(iHandle);
        if (pxWindow == nullptr) {
            m_aiPaintNotify.erase(std::remove(m_aiPaintNotify.begin(), m_aiPaintNotify.end(), iHandle),
                                  m_aiPaintNotify.end());
        } else if (p_bPost) {
            pxWindow->OnPostPaint();
        } else {
            pxWindow->OnPrePaint();
        }
    }
}

void CWindowMgr::Redraw()
{
    NotifyPaint(false);
    // Painting may add or remove devices: walk a copy.
    const std::vector<SDeviceRecord> axDevices = m_axDevices;
    for (const SDeviceRecord& rxRecord : axDevices) {
        // A device removed by the painting of an earlier one is skipped.
        if (DeviceIndexOf(rxRecord.m_pxDevice) >= 0) {
            RedrawDevice(rxRecord);
        }
    }
    NotifyPaint(true);
}

void CWindowMgr::RedrawDevice(const SDeviceRecord& p_krRecord)
{
    CWindow* pxDesktop = GetWindow(p_krRecord.m_iDesktop);
    CDevAbstraction* pxDevice = p_krRecord.m_pxDevice;
    if (pxDesktop == nullptr || pxDevice == nullptr) {
        return;
    }
    YRectList xRegion;
    xRegion.AddList(pxDevice->GetDirtyRegion());
    xRegion.Merge();
    if (xRegion.NumRects() == 0 || !pxDevice->BeginPaint()) {
        return;
    }
    CPaintContext xContext(pxDevice);
    // Painting is device-relative; the stored position is the device's corner on the global plane.
    const YPnt xStored = pxDesktop->GetStoredPos();
    // With the desktop at 0, 0 the absolute positions below it become device positions: if it is
    // stored at 1920, 0, a window at 1930 paints at 10. The limit rect needs this done first, and
    // the position is put back after painting if the desktop still exists.
    pxDesktop->SetPosRaw(0, 0);
    xContext.SetLimitRect(pxDesktop->GetAbsRect());
    PaintWindowTree(xContext, pxDesktop, xRegion);
    if (CWindow* pxStill = GetWindow(p_krRecord.m_iDesktop); pxStill != nullptr) {
        pxStill->SetPosRaw(xStored.x, xStored.y);
    }
    pxDevice->EndPaint(true);
}

// Splits the region among the window and its children, paints the window, then the children from
// first to last, then the overlay on top.
void CWindowMgr::PaintWindowTree(const CPaintContext& p_krContext, CWindow* p_pxWindow, YRectList& p_rxRegion)
{
    if (p_pxWindow == nullptr) {
        return;
    }
    const CWindowHandle iHandle = p_pxWindow->GetHandle();
    // Kept for PaintOverlay, which also draws over the parts that opaque children cover; the split
    // below uses up p_rxRegion.
    YRectList xOverlay;
    xOverlay.AddList(p_rxRegion);
    std::vector<CWindow*> apxChildren;
    for (int32_t i = 0; i < p_pxWindow->NumOwnChildren(); ++i) {
        CWindow* pxChild = p_pxWindow->GetOwnChild(i);
        if (pxChild != nullptr && pxChild->IsShown()) {
            apxChildren.push_back(pxChild);
        }
    }
    // The pointers serve for the split, before anything is painted; from then on the children are
    // found by handle.
    std::vector<CWindowHandle> aiChildren;
    for (const CWindow* pxChild : apxChildren) {
        aiChildren.push_back(pxChild->GetHandle());
    }
    std::vector<YRectList> axChildRegions(apxChildren.size());
    YRectList xOwn;
    YRct xRect;
    while (p_rxRegion.Pop(xRect)) {
        bool bCovered = false;
        // From the topmost child down, the first opaque one takes its part and sends the rest back
        // to be split again. See-through children take a copy and let the rect go on to those
        // below them. What no opaque child covers goes to the window itself.
        for (size_t i = apxChildren.size(); i > 0 && !bCovered; --i) {
            const YRct xChild = apxChildren[i - 1]->GetAbsRect();
            YRct xPart;
            if (xRect.Intersect(xPart, xChild).IsEmpty()) {
                continue;
            }
            axChildRegions[i - 1].AddRect(xPart.left, xPart.top, xPart.right, xPart.bottom);
            if (!apxChildren[i - 1]->IsSeeThrough()) {
                PaintAddOutside(p_rxRegion, xRect, xChild);
                bCovered = true;
            }
        }
        if (!bCovered) {
            xOwn.AddRect(xRect.left, xRect.top, xRect.right, xRect.bottom);
        }
    }
    CPaintContext xContext = p_krContext;
    PaintSetOrigin(xContext, *p_pxWindow);
    int32_t iPos = 0;
    for (xOwn.BeginIter(iPos); xOwn.Next(iPos, xRect) && GetWindow(iHandle) != nullptr;) {
        xContext.SetClip(xRect);
        p_pxWindow->Paint(xContext);
    }
    if (GetWindow(iHandle) == nullptr) {
        return;
    }
    YRct xClient;
    // Cut with the parent's limit, so the limit can only shrink on the way down the tree.
    PaintClientRect(*p_pxWindow).Intersect(xClient, p_krContext.GetLimitRect());
    for (size_t i = 0; i < apxChildren.size(); ++i) {
        // A handler may have deleted windows while painting: resolve again.
        CWindow* pxChild = GetWindow(aiChildren[i]);
        if (axChildRegions[i].NumRects() == 0 || pxChild == nullptr || GetWindow(iHandle) == nullptr) {
            continue;
        }
        CPaintContext xChildContext = p_krContext;
        xChildContext.SetLimitRect(xClient);
        PaintWindowTree(xChildContext, pxChild, axChildRegions[i]);
    }
    if (GetWindow(iHandle) == nullptr) {
        return;
    }
    // The origin is computed again in case a handler moved the window while the children painted.
    PaintSetOrigin(xContext, *p_pxWindow);
    for (xOverlay.BeginIter(iPos); xOverlay.Next(iPos, xRect) && GetWindow(iHandle) != nullptr;) {
        xContext.SetClip(xRect);
        p_pxWindow->PaintOverlay(xContext);
    }
}

}  // namespace Weve
