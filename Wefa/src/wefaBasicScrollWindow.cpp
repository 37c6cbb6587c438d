/*
 * Scrolls one client window inside a viewport by moving the client to zero or negative positions.
 * The scroll position is not stored here: it is read back from the client's stored position with
 * the sign flipped. Setters, attributes and resizing all go through ScrollClientTo, which limits
 * the position to the client's size minus the window's own. When the client reports a new size, it
 * is grown to fill the viewport, the position is limited again and the parent is told.
 */
#include "wefa/wefaBasicScrollWindow.h"

#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>
#include <climits>

namespace Weve {

namespace {
// A client 500 wide in a window 200 wide gives a range of 300; a client of 150 gives 0, never a
// negative range.
int32_t BasicScrollRange(int32_t p_iClient, int32_t p_iOwn)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{p_iClient} - p_iOwn, 0, INT32_MAX));
}

int32_t BasicScrollNegate(int32_t p_iPos)
{
    // The negation runs in 64 bits because the lowest 32-bit value has no positive counterpart; it
    // becomes INT32_MAX instead.
    return static_cast<int32_t>(std::min<int64_t>(-int64_t{p_iPos}, INT32_MAX));
}
}  // namespace

CBasicScrollWindow::CBasicScrollWindow()
{
    auto* pxClient = new CWindow();
    pxClient->SetBackgroundType(BT_None);
    pxClient->SetTransparent(true);
    AdoptClient(pxClient);
}

CBasicScrollWindow::CBasicScrollWindow(CWindow* p_pxClient)
{
    AdoptClient(p_pxClient);
}

void CBasicScrollWindow::ScrollClientTo(int32_t p_iX, int32_t p_iY)
{
    CWindow* pxClient = GetClientWindow();
    if (pxClient == nullptr) {
        return;
    }
    // With a range of 300, a request for 400 moves the client to -300, and a request below 0 moves
    // it to 0.
    const int32_t iX = std::max(std::min(p_iX, GetHScrollRange()), 0);
    const int32_t iY = std::max(std::min(p_iY, GetVScrollRange()), 0);
    pxClient->SetPos(-iX, -iY);
}

int32_t CBasicScrollWindow::SetHScrollPos(int32_t p_iX)
{
    // The other axis is passed its current position and is limited again too. The return value is
    // the position reached, which may differ from the one requested.
    ScrollClientTo(p_iX, GetVScrollPos());
    return GetHScrollPos();
}

int32_t CBasicScrollWindow::SetVScrollPos(int32_t p_iY)
{
    ScrollClientTo(GetHScrollPos(), p_iY);
    return GetVScrollPos();
}

int32_t CBasicScrollWindow::GetHScrollPos() const
{
    const CWindow* pxClient = GetClientWindow();
    return pxClient != nullptr ? BasicScrollNegate(pxClient->GetStoredPos().x) : 0;
}

int32_t CBasicScrollWindow::GetVScrollPos() const
{
    const CWindow* pxClient = GetClientWindow();
    return pxClient != nullptr ? BasicScrollNegate(pxClient->GetStoredPos().y) : 0;
}

int32_t CBasicScrollWindow::GetHScrollRange() const
{
    return BasicScrollRange(GetClientAreaSize().x, GetWidth());
}

int32_t CBasicScrollWindow::GetVScrollRange() const
{
    return BasicScrollRange(GetClientAreaSize().y, GetHeight());
}

YPnt CBasicScrollWindow::GetClientAreaSize() const
{
    const CWindow* pxClient = GetClientWindow();
    return pxClient != nullptr ? pxClient->GetSize() : YPnt(0, 0);
}

void CBasicScrollWindow::SetClientAreaSize(const YPnt& p_krSize)
{
    if (CWindow* pxClient = GetClientWindow(); pxClient != nullptr) {
        pxClient->SetSize(p_krSize.x, p_krSize.y);
    }
}

CWindowHandle CBasicScrollWindow::FindNextTabStop(CWindowHandle p_iCurrent, bool p_bBackwards) const
{
    const CWindow* pxClient = GetClientWindow();
    return pxClient != nullptr ? pxClient->FindNextTabStop(p_iCurrent, p_bBackwards) : 0;
}

bool CBasicScrollWindow::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "scrollpos_h") {
        ScrollClientTo(YTextToInt32(p_krValue.c_str()), GetVScrollPos());
    } else if (p_krKey == "scrollpos_v") {
        SetVScrollPos(YTextToInt32(p_krValue.c_str()));
    } else {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CBasicScrollWindow::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "scrollpos_h") {
        po_rsValue = YStr::Create("%d", GetHScrollPos());
    } else if (p_krKey == "scrollpos_v") {
        po_rsValue = YStr::Create("%d", GetVScrollPos());
    } else {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

bool CBasicScrollWindow::OnResize()
{
    // A larger window shrinks the range, so the old position may lie past it. With a client of 500
    // scrolled to 300, growing the window from 200 to 350 leaves a range of 150 and pulls the
    // client back to -150.
    ScrollClientTo(GetHScrollPos(), GetVScrollPos());
    return true;
}

bool CBasicScrollWindow::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sChWSize) {
        OnChildSizeChange(p_krMsg);
        return true;
    }
    return CWindow::DispatchMessage(p_krMsg);
}

// A window's own size change names it in word B; controls that send the
// message themselves put their handle in the sender field.
void CBasicScrollWindow::OnChildSizeChange(const CEvtPointer& p_krMsg)
{
    const uint32_t iSender = WefaSender(p_krMsg);
    const uint32_t iChild = iSender != 0 ? iSender : static_cast<uint32_t>(WefaWordB(p_krMsg));
    CWindow* pxClient = GetClientWindow();
    // Size changes of windows other than the client are consumed without effect.
    if (pxClient == nullptr || iChild != pxClient->GetHandle()) {
        return;
    }
    // The client grows first, since the range that OnResize applies depends on its size. The
    // parent is told last, when the position is settled.
    pxClient->AssureMinSize(GetSize());
    OnResize();
    if (const CWindowHandle iParent = GetParentHandle(); iParent != 0) {
        CWindowMgr::Get().SendMessage(WefaMakeMessage(UIMsg::sBSWChn, 0, 0), iParent);
    }
}

void CBasicScrollWindow::Paint(CPaintContext& p_rxContext)
{
    PaintBackground(p_rxContext);
}

}  // namespace Weve
