// The sizable frame: hit band, edge dragging within the size limits,
// cursors by zone, attributes.
#include "wefa/wefaFrame.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "yem/ySaturate.h"

#include <algorithm>

namespace Weve {

namespace {
// A size limit from an attribute: negative is "no limit" for a maximum.
int32_t FrameLimit(const YStr& p_krValue, bool p_bMaximum)
{
    // For a maximum, "-5" becomes -1, the value that ResizeTo takes as unlimited. All other
    // values, including negative minimums, go through ControlAttribSize.
    const int32_t iValue = YTextToInt32(p_krValue.c_str());
    return p_bMaximum && iValue < 0 ? -1 : ControlAttribSize(p_krValue);
}

}  // namespace

// A new frame is 10 by 10, cannot be dragged below 5 by 5 and has no upper limit, since ResizeTo
// applies a maximum only from 0 upwards.
CFrame::CFrame()
{
    SetFlag(WF_Transparent, true);
    InvalidateWindow();
    SetSize(10, 10);
    SetMinSize(YPnt(5, 5));
    SetMaxSize(YPnt(-1, -1));
}

CFrame::~CFrame()
{
    // A frame destroyed in the middle of a drag gives the capture back, so the window manager is
    // not left with a captured window that is gone.
    if (m_iResizeEdges != 0) {
        CWindowMgr::Get().ReleaseCapture(this);
    }
}

void CFrame::SetSizable(bool p_bSizable)
{
    m_bSizable = p_bSizable;
    // OnMouseMove leaves the cursor alone once the frame is fixed, so a sizing cursor from the
    // last move has to be reset here.
    if (!p_bSizable) {
        SetCursor(kiCursorArrow);
    }
    InvalidateWindow();
}

bool CFrame::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    // Each limit attribute changes one axis only, so the current pair is read first and the other
    // axis is handed back unchanged.
    const YPnt xMin = GetMinSize();
    const YPnt xMax = GetMaxSize();
    if (p_krKey == "sizable") {
        SetSizable(ControlAttribBool(p_krValue));
    } else if (p_krKey == "width_min") {
        SetMinSize(YPnt(FrameLimit(p_krValue, false), xMin.y));
    } else if (p_krKey == "width_max") {
        SetMaxSize(YPnt(FrameLimit(p_krValue, true), xMax.y));
    } else if (p_krKey == "height_min") {
        SetMinSize(YPnt(xMin.x, FrameLimit(p_krValue, false)));
    } else if (p_krKey == "heght_max") {
        SetMaxSize(YPnt(xMax.x, FrameLimit(p_krValue, true)));
    } else {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

// Answers the same keys that SetAttrib takes, and passes other keys to CWindow. An unlimited
// maximum reads as "-1", which SetAttrib accepts again.
bool CFrame::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "sizable") {
        po_rsValue = m_bSizable ? "1" : "0";
    } else if (p_krKey == "width_min") {
        po_rsValue = YStr::Create("%d", GetMinSize().x);
    } else if (p_krKey == "width_max") {
        po_rsValue = YStr::Create("%d", GetMaxSize().x);
    } else if (p_krKey == "height_min") {
        po_rsValue = YStr::Create("%d", GetMinSize().y);
    } else if (p_krKey == "heght_max") {
        po_rsValue = YStr::Create("%d", GetMaxSize().y);
    } else {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

bool CFrame::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // The message is tested before its class and position are read.
    if (!p_krMsg) {
        return false;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    const int32_t iWord = WefaWordA(p_krMsg);
    const YPnt xAt(WefaPosX(iWord), WefaPosY(iWord));
    if (xId == UIMsg::sMMove) {
        return OnMouseMove(xAt);
    }
    if (xId == UIMsg::sMLDown) {
        return OnLButtonDown(xAt);
    }
    if (xId == UIMsg::sMLUp) {
        return OnLButtonUp(xAt);
    }
    return CWindow::DispatchMessage(p_krMsg);
}

// A child that was hit is passed on. If the frame itself was hit, only a band of kiHitBand along
// its edges counts and the interior returns null, so the frame does not catch the pointer there.
// The comparisons are in 64 bits so that edges near the 32-bit limits cannot wrap.
CWindow* CFrame::HitTest(const YPnt& p_krAbs)
{
    CWindow* pxHit = CWindow::HitTest(p_krAbs);
    if (pxHit != this) {
        return pxHit;
    }
    const YRct xRect = GetAbsRect();
    const bool bInside = int64_t{xRect.left} + kiHitBand < p_krAbs.x && int64_t{p_krAbs.x} < xRect.right - kiHitBand &&
                         int64_t{xRect.top} + kiHitBand < p_krAbs.y && int64_t{p_krAbs.y} < xRect.bottom - kiHitBand;
    return bInside ? nullptr : this;
}

void CFrame::Paint(CPaintContext& p_rxContext)
{
    const CVisualization* pkSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    if (pkSkin != nullptr) {
        pkSkin->DrawFrame(p_rxContext, GetRect(), m_bSizable ? FT_WindowSizable : FT_WindowFixed, IsEnabled() ? 0 : 1);
    }
}

bool CFrame::OnLButtonDown(const YPnt& p_krAbs)
{
    if (!m_bSizable) {
        return true;
    }
    const YRct xRect = GetAbsRect();
    const int64_t iX = p_krAbs.x;
    const int64_t iY = p_krAbs.y;
    // The edges are bits, so a press in a corner sets two of them and ResizeTo then changes both
    // axes. On a frame narrower than two grips, opposite edges can be set together.
    m_iResizeEdges |= iX <= int64_t{xRect.left} + kiGrip ? kiEdgeLeft : 0;
    m_iResizeEdges |= iX >= int64_t{xRect.right} - kiGrip ? kiEdgeRight : 0;
    m_iResizeEdges |= iY <= int64_t{xRect.top} + kiGrip ? kiEdgeTop : 0;
    m_iResizeEdges |= iY >= int64_t{xRect.bottom} - kiGrip ? kiEdgeBottom : 0;
    // A press away from all edges starts no drag and takes no capture. A nonzero m_iResizeEdges is
    // the mark of a running drag for the other methods.
    if (m_iResizeEdges != 0) {
        CWindowMgr::Get().SetCapture(this);
    }
    return true;
}

bool CFrame::OnLButtonUp(const YPnt&)
{
    if (m_bSizable && m_iResizeEdges != 0) {
        CWindowMgr::Get().ReleaseCapture(this);
        m_iResizeEdges = 0;
    }
    return true;
}

int32_t CFrame::CursorAt(const YPnt& p_krAbs) const
{
    const YRct xRect = GetAbsRect();
    const int64_t iX = p_krAbs.x;
    const int64_t iY = p_krAbs.y;
    const bool bLeft = iX <= int64_t{xRect.left} + kiGrip;
    const bool bRight = iX >= int64_t{xRect.right} - kiGrip;
    const bool bTop = iY <= int64_t{xRect.top} + kiGrip;
    const bool bBottom = iY >= int64_t{xRect.bottom} - kiGrip;
    // Corners are tested before single edges, because a point in a corner would also pass the edge
    // tests and get a one-way cursor.
    if ((bLeft && bTop) || (bRight && bBottom)) {
        return kiCursorNWSE;
    }
    if ((bRight && bTop) || (bLeft && bBottom)) {
        return kiCursorNESW;
    }
    if ((iX >= 0 && iX < int64_t{xRect.left} + kiGrip) || (iX > int64_t{xRect.right} - kiGrip && iX <= xRect.right)) {
        return kiCursorSizeWE;
    }
    if ((iY >= 0 && iY < int64_t{xRect.top} + kiGrip) || (iY > int64_t{xRect.bottom} - kiGrip && iY <= xRect.bottom)) {
        return kiCursorSizeNS;
    }
    return kiCursorArrow;
}

bool CFrame::OnMouseMove(const YPnt& p_krAbs)
{
    if (!m_bSizable) {
        return true;
    }
    // While the frame holds the capture the cursor stays as it was at the press, even if a size
    // limit lets the pointer move away from the edge.
    if (CWindowMgr::Get().GetCaptureWindow() != this) {
        SetCursor(CursorAt(p_krAbs));
    }
    if (m_iResizeEdges != 0) {
        ResizeTo(p_krAbs);
    }
    return true;
}

// Each dragged edge yields a distance iD, first bounded by the minimum size and then by the
// maximum. Top and left move the position and shrink the size by the same amount, so the opposite
// edge stays put; bottom and right change only the size. Distances are measured in absolute
// coordinates but only added to GetPos, so the two origins need not match.
void CFrame::ResizeTo(const YPnt& p_krAbs)
{
    const YRct xRect = GetAbsRect();
    const YPnt xMin = GetMinSize();
    const YPnt xMax = GetMaxSize();
    const YPnt xPos = GetPos();
    int64_t iPx = xPos.x;
    int64_t iPy = xPos.y;
    const int64_t iW0 = GetWidth();
    const int64_t iH0 = GetHeight();
    int64_t iW = iW0;
    int64_t iH = iH0;
    if ((m_iResizeEdges & kiEdgeTop) != 0) {
        // With top 100, height 50 and minimum 20, a pointer at y 140 asks for 40 but gets 30: the
        // position moves down 30 and the height becomes 20. With a maximum of 60, a pointer at y
        // 80 asks for -20 but gets -10.
        int64_t iD = std::min<int64_t>(int64_t{p_krAbs.y} - xRect.top, iH - xMin.y);
        iD = xMax.y >= 0 ? std::max<int64_t>(iD, iH - xMax.y) : iD;
        iPy += iD;
        iH -= iD;
    }
    if ((m_iResizeEdges & kiEdgeBottom) != 0) {
        // The distance is counted from the bottom edge before the drag, hence iH0, while the
        // bounds use iH, which the top edge may already have changed. With top 100 and height 50,
        // a pointer at y 170 adds 20.
        int64_t iD = std::max<int64_t>(int64_t{p_krAbs.y} - xRect.top - iH0, int64_t{xMin.y} - iH);
        iD = xMax.y >= 0 ? std::min<int64_t>(iD, xMax.y - iH) : iD;
        iH += iD;
    }
    if ((m_iResizeEdges & kiEdgeLeft) != 0) {
        int64_t iD = std::min<int64_t>(int64_t{p_krAbs.x} - xRect.left, iW - xMin.x);
        iD = xMax.x >= 0 ? std::max<int64_t>(iD, iW - xMax.x) : iD;
        iPx += iD;
        iW -= iD;
    }
    if ((m_iResizeEdges & kiEdgeRight) != 0) {
        int64_t iD = std::max<int64_t>(int64_t{p_krAbs.x} - iW0 - xRect.left, int64_t{xMin.x} - iW);
        iD = xMax.x >= 0 ? std::min<int64_t>(iD, xMax.x - iW) : iD;
        iW += iD;
    }
    // The handle is kept in a local because the parent may destroy this frame while it handles the
    // message below.
    const CWindowHandle iSelf = GetHandle();
    // The sums were made in 64 bits and are brought back to the 32-bit range only here.
    SetSize(YSaturateInt32(iW), YSaturateInt32(iH));
    SetPos(YSaturateInt32(iPx), YSaturateInt32(iPy));
    if (GetParentHandle() != 0) {
        CWindowMgr::Get().SendMessage(WefaMakeSenderMessage(UIMsg::sFrmSize, iSelf, 0, 0), GetParentHandle());
    }
    // Members may be touched again only if the handle still leads to this same object.
    if (CWindowMgr::Get().GetWindow(iSelf) == this) {
        InvalidateWindow();
    }
}

}  // namespace Weve
