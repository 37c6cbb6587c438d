/*
 * Shows one tooltip window below the mouse and takes it away once the mouse leaves the rectangle
 * it was set for. The window is known by a static handle, which Find resolves through the window
 * manager and Get fills by creating the window on demand. Set gives it text, tint, size and place
 * and keeps a timer running. Each timer message compares the mouse with the hover rectangle, and
 * the first one outside it ends the window.
 */
#include "clnGui/clnPopUpHelp.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace cln {

using Weve::CWindowMgr;

Weve::CWindowHandle CPopUpHelp::ms_iInstance = 0;

CPopUpHelp::CPopUpHelp()
{
    SetText("PopUp");
    SetBackgroundType(Weve::BT_None);
    SetAlwaysOnTop(true);
}

CPopUpHelp::~CPopUpHelp()
{
    StopTimer();
    // Cleared just when it still names this window, as a newer tooltip may have taken the handle
    // over.
    if (ms_iInstance == GetHandle()) {
        ms_iInstance = 0;
    }
}

CPopUpHelp* CPopUpHelp::Find()
{
    return dynamic_cast<CPopUpHelp*>(CWindowMgr::Get().GetWindow(ms_iInstance));
}

CPopUpHelp* CPopUpHelp::Get()
{
    CPopUpHelp* pxHelp = Find();
    if (pxHelp == nullptr) {
        pxHelp = new CPopUpHelp();
        ms_iInstance = pxHelp->GetHandle();
    }
    return pxHelp;
}

void CPopUpHelp::ShutStatic()
{
    if (CPopUpHelp* pxHelp = Find()) {
        pxHelp->StopTimer();
        pxHelp->Delete();
    }
    ms_iInstance = 0;
}

void CPopUpHelp::StopTimer()
{
    if (m_iTimer >= 0) {
        UnsetTimer(m_iTimer);
        m_iTimer = -1;
    }
}

void CPopUpHelp::Set(int32_t p_iTint, const YStr& p_krText, const YRct& p_krRect)
{
    m_iTint = p_iTint;
    SetText(p_krText);
    m_xHoverRect = p_krRect;
    // The text must be set before sizing, and the size known before SetPos, which centres by the
    // width: with the mouse at x 400 and a width of 120 the left edge is 340.
    AutoSize(true);
    if (m_iTimer < 0) {
        m_iTimer = SetTimer(kiTimerMs, true);
    }
    CWindowMgr& rxMgr = CWindowMgr::Get();
    if (GetParentHandle() == 0) {
        rxMgr.AddTopLevelWindow(GetHandle());
    }
    const YPnt xMouse = rxMgr.GetMousePos();
    SetPos(xMouse.x - GetWidth() / 2, xMouse.y + kiBelowMouse);
}

void CPopUpHelp::AutoSize(bool p_bExact)
{
    if (GetBitmap().IsNotNull()) {
        CStaticCtrl::AutoSize(p_bExact);
        return;
    }
    // Read before the base class resizes the control, because an inexact call must not shrink it.
    // With an old width of 100, a text of 80 and spaces of 4, the inexact result is 100 and the
    // exact one 88.
    const YPnt xOld = GetSize();
    CStaticCtrl::AutoSize(true);
    Weve::CDevAbstraction* pxDevice = GetDevice();
    Weve::CVisualization* pxSkin =
        pxDevice != nullptr ? Weve::CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    int32_t iWidth = GetWidth() + (pxSkin != nullptr ? 2 * pxSkin->GetTextWidth(pxDevice, 0, " ") : 0);
    int32_t iHeight = GetHeight();
    if (!p_bExact) {
        iWidth = std::max(iWidth, xOld.x);
        iHeight = std::max(iHeight, xOld.y);
    }
    SetSize(iWidth, iHeight);
}

bool CPopUpHelp::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg || p_krMsg->GetClass() != Weve::UIMsg::sTimer) {
        return CStaticCtrl::DispatchMessage(p_krMsg);
    }
    const YPnt xMouse = CWindowMgr::Get().GetMousePos();
    if (xMouse.x < m_xHoverRect.left || xMouse.x >= m_xHoverRect.right || xMouse.y < m_xHoverRect.top ||
        xMouse.y >= m_xHoverRect.bottom) {
        StopTimer();
        // Forgotten before Destroy, so the next Get makes a new window instead of finding this one
        // on its way out.
        ms_iInstance = 0;
        Destroy();
    }
    return true;
}

YColor CPopUpHelp::TintColor(int32_t p_iTint)
{
    if (p_iTint == COL_GOOD) {
        return YColor(185, 243, 175, 255);
    }
    return p_iTint == COL_BAD ? YColor(248, 205, 190, 255) : YColor(240, 240, 160, 255);
}

void CPopUpHelp::Paint(Weve::CPaintContext& p_rxContext)
{
    // The tint goes first, as the text and then the frame are drawn over it.
    p_rxContext.FillRect(GetRect(), TintColor(m_iTint), false);
    CStaticCtrl::Paint(p_rxContext);
    Weve::CVisualization* pxSkin =
        Weve::CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pxSkin != nullptr) {
        pxSkin->DrawFrame(p_rxContext, GetRect(), Weve::FT_ToolTip, 0);
    }
}

}  // namespace cln
