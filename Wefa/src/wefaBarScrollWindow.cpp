// The scroll window's layout: which bars show, their ranges and pages, and
// the viewport between them.
#include "wefa/wefaBarScrollWindow.h"

#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>
#include <climits>

namespace Weve {

namespace {
// Combines a horizontal bar, a vertical bar and a viewport into one scrolling window. Calls that
// manage named children or the layout are passed on to the viewport, while the bars and the
// viewport themselves are children of the outer window. OnResize decides which bars show and sizes
// everything to suit; bar messages and the position setters then move the viewport's client area.
// The three parts are kept as handles and looked up on use, so the methods allow for a part that
// is gone.
constexpr const char* kapkScrollTypeNames[ST_NUMTYPES] = {"auto", "always", "never"};

// Returns the position in the name list, which is used directly as the scroll type, so the names
// must stay in the order of the ST_ values. An unknown name gives -1.
int32_t ScrollTypeOf(const YStr& p_krValue)
{
    for (int32_t i = 0; i < ST_NUMTYPES; ++i) {
        if (p_krValue == kapkScrollTypeNames[i]) {
            return i;
        }
    }
    return -1;
}
}  // namespace

CScrollWindow::CScrollWindow()
{
    Build(new CBasicScrollWindow());
}

CScrollWindow::CScrollWindow(CWindow* p_pxClient, const YPnt& p_krPos, int32_t p_iTypeH, int32_t p_iTypeV)
    : m_iTypeH(p_iTypeH), m_iTypeV(p_iTypeV)
{
    Build(new CBasicScrollWindow(p_pxClient));
    SetPos(p_krPos);
}

// Shared by both constructors. The handles must be stored here before anything else asks for the
// bars or the viewport.
void CScrollWindow::Build(CBasicScrollWindow* p_pxViewport)
{
    auto* pxBarH = new CScrollBar(YPnt(0, 0), SB_Horizontal, 0);
    auto* pxBarV = new CScrollBar(YPnt(0, 0), SB_Vertical, 0);
    m_iBarH = pxBarH->GetHandle();
    m_iBarV = pxBarV->GetHandle();
    m_iViewport = p_pxViewport->GetHandle();
    for (CWindow* pxChild :
         {static_cast<CWindow*>(pxBarH), static_cast<CWindow*>(pxBarV), static_cast<CWindow*>(p_pxViewport)}) {
        // The qualified call attaches the part to this window itself. The class's own AddChild
        // would pass it to the viewport, and the viewport would be added to itself.
        CWindow::AddChild(pxChild->GetHandle(), YStr());
    }
    p_pxViewport->SetPos(0, 0);
}

// Each part is looked up before it is detached, then deleted. RemoveChild is qualified because the
// class's own version removes from the viewport, where these parts are not children.
CScrollWindow::~CScrollWindow()
{
    for (CWindowHandle iChild : {m_iBarH, m_iBarV, m_iViewport}) {
        CWindow* pxChild = CWindowMgr::Get().GetWindow(iChild);
        CWindow::RemoveChild(iChild);
        if (pxChild != nullptr) {
            pxChild->Delete();
        }
    }
}

CBasicScrollWindow* CScrollWindow::GetViewport() const
{
    // The cast relies on Build having stored the handle of a window of exactly this type; the same
    // holds for the two bar getters.
    return static_cast<CBasicScrollWindow*>(CWindowMgr::Get().GetWindow(m_iViewport));
}

CScrollBar* CScrollWindow::GetHScrollBar() const
{
    return static_cast<CScrollBar*>(CWindowMgr::Get().GetWindow(m_iBarH));
}

CScrollBar* CScrollWindow::GetVScrollBar() const
{
    return static_cast<CScrollBar*>(CWindowMgr::Get().GetWindow(m_iBarV));
}

// Counts the viewport's children, so the bars, the viewport and children added by pointer are not
// included. GetChildEntry uses the same numbering.
int32_t CScrollWindow::NumChildWindows() const
{
    const CBasicScrollWindow* pxViewport = GetViewport();
    return pxViewport != nullptr ? pxViewport->NumChildWindows() : 0;
}

const SChildEntry* CScrollWindow::GetChildEntry(int32_t p_iIndex) const
{
    const CBasicScrollWindow* pxViewport = GetViewport();
    return pxViewport != nullptr ? pxViewport->GetChildEntry(p_iIndex) : nullptr;
}

// A plain child stays the scroll window's own.
bool CScrollWindow::AddChild(CWindow* p_pxChild)
{
    // Qualified on purpose: the overload that takes a handle would place the child in the
    // viewport, where it would scroll with the content.
    return p_pxChild != nullptr && CWindow::AddChild(p_pxChild->GetHandle(), YStr());
}

bool CScrollWindow::AddChild(CWindowHandle p_iChild, const YStr& p_krName)
{
    CBasicScrollWindow* pxViewport = GetViewport();
    return pxViewport != nullptr && pxViewport->AddChild(p_iChild, p_krName);
}

bool CScrollWindow::AddChildWithLayout(CWindowHandle p_iChild, const YStr& p_krConstraint, const YStr& p_krName)
{
    CBasicScrollWindow* pxViewport = GetViewport();
    return pxViewport != nullptr && pxViewport->AddChildWithLayout(p_iChild, p_krConstraint, p_krName);
}

bool CScrollWindow::RemoveChild(CWindowHandle p_iChild)
{
    CBasicScrollWindow* pxViewport = GetViewport();
    return pxViewport != nullptr && pxViewport->RemoveChild(p_iChild);
}

void CScrollWindow::DeleteChild(CWindowHandle p_iChild)
{
    if (CBasicScrollWindow* pxViewport = GetViewport()) {
        pxViewport->DeleteChild(p_iChild);
    }
}

void CScrollWindow::RemoveAllChildren()
{
    if (CBasicScrollWindow* pxViewport = GetViewport()) {
        pxViewport->RemoveAllChildren();
    }
}

void CScrollWindow::DeleteAllChildren()
{
    if (CBasicScrollWindow* pxViewport = GetViewport()) {
        pxViewport->DeleteAllChildren();
    }
}

// The layout arranges the viewport's children, not the bars; those are placed by OnResize.
void CScrollWindow::SetLayoutMgr(CLayoutMgr* p_pxLayout)
{
    if (CBasicScrollWindow* pxViewport = GetViewport()) {
        pxViewport->SetLayoutMgr(p_pxLayout);
    }
}

CLayoutMgr* CScrollWindow::GetLayoutMgr() const
{
    const CBasicScrollWindow* pxViewport = GetViewport();
    return pxViewport != nullptr ? pxViewport->GetLayoutMgr() : nullptr;
}

CWindowHandle CScrollWindow::FindNextTabStop(CWindowHandle p_iCurrent, bool p_bBackwards) const
{
    const CBasicScrollWindow* pxViewport = GetViewport();
    return pxViewport != nullptr ? pxViewport->FindNextTabStop(p_iCurrent, p_bBackwards) : 0;
}

// How far the client area exceeds the viewport's present size, negative when it fits with room to
// spare. A client 500 wide in a viewport of 300 gives 200. The subtraction is done in 64 bits so
// that extreme sizes cannot overflow. The answer changes whenever OnResize changes the viewport.
int64_t CScrollWindow::Overflow(bool p_bHorz) const
{
    const CBasicScrollWindow* pxViewport = GetViewport();
    if (pxViewport == nullptr) {
        return 0;
    }
    const YPnt xClient = pxViewport->GetClientAreaSize();
    return p_bHorz ? int64_t{xClient.x} - pxViewport->GetWidth() : int64_t{xClient.y} - pxViewport->GetHeight();
}

// An automatic bar depends on the viewport's current size, so the answer can change between two
// calls within OnResize. A fixed type ignores the size.
bool CScrollWindow::WantsBar(bool p_bHorz) const
{
    const int32_t iType = p_bHorz ? m_iTypeH : m_iTypeV;
    return iType == ST_ALWAYS || (iType == ST_AUTO && Overflow(p_bHorz) > 0);
}

// Steps 5 and 6: the length along the bar, its range and page, and
// disabled without overflow.
void CScrollWindow::FitBar(CScrollBar& p_rxBar, bool p_bHorz, int32_t p_iLength)
{
    // Not checked for null, as OnResize has done so before calling. The viewport must already have
    // its final size, because the page is read from it.
    const CBasicScrollWindow* pxViewport = GetViewport();
    const YPnt xClient = pxViewport->GetClientAreaSize();
    if (p_bHorz) {
        p_rxBar.SetSize(p_iLength, 0);
    } else {
        p_rxBar.SetSize(0, p_iLength);
    }
    // The range is the last position, so a client of 500 gives 499. The lower limit of 1 makes an
    // empty client give 0 instead of -1.
    p_rxBar.SetScrollRange(std::max(p_bHorz ? xClient.x : xClient.y, 1) - 1);
    p_rxBar.SetPageSize(p_bHorz ? pxViewport->GetWidth() : pxViewport->GetHeight());
    // Matters for a bar that is always shown: it stays visible but cannot be used while everything
    // fits.
    p_rxBar.SetDisabled(Overflow(p_bHorz) <= 0);
}

// Showing one bar takes room from the other direction, so the horizontal need is tested again
// after the vertical one. Take a 300 x 200 window, 16 thick bars, automatic types and a 290 x 250
// client. The width fits at first, the height does not, and the vertical bar cuts the viewport to
// 284 x 200. Now 290 exceeds 284, so the horizontal bar appears too and leaves 284 x 184.
bool CScrollWindow::OnResize()
{
    CBasicScrollWindow* pxViewport = GetViewport();
    CScrollBar* pxBarH = GetHScrollBar();
    CScrollBar* pxBarV = GetVScrollBar();
    if (pxViewport == nullptr || pxBarH == nullptr || pxBarV == nullptr) {
        return true;
    }
    const int32_t iW = GetWidth();
    const int32_t iH = GetHeight();
    const int32_t iBarH = pxBarH->GetHeight();
    const int32_t iBarV = pxBarV->GetWidth();
    // Starts from the full area so that bars shown by an earlier layout do not count against the
    // new one.
    pxViewport->SetSize(iW, iH);
    pxBarH->SetPos(0, iH - iBarH);
    pxBarV->SetPos(iW - iBarV, 0);
    const bool bFirstH = WantsBar(true);
    if (bFirstH) {
        pxViewport->SetSize(iW, iH - iBarH);
    }
    pxBarH->SetVisible(bFirstH);
    const bool bWantsV = WantsBar(false);
    if (bWantsV) {
        // The height is read back from the viewport because the horizontal bar may already have
        // shortened it.
        pxViewport->SetSize(iW - iBarV, pxViewport->GetHeight());
    }
    pxBarV->SetVisible(bWantsV);
    // Only for a horizontal bar that was not needed at first; otherwise its height would be taken
    // off twice.
    if (!bFirstH && WantsBar(true)) {
        pxBarH->SetVisible(true);
        pxViewport->SetSize(pxViewport->GetWidth(), pxViewport->GetHeight() - iBarH);
    }
    // Asked once more against the final viewport size. Each bar is then shortened by the other's
    // thickness, so the two leave the corner free.
    const bool bWantsH = WantsBar(true);
    if (bWantsH) {
        FitBar(*pxBarH, true, bWantsV ? iW - iBarV : iW);
    }
    if (WantsBar(false)) {
        FitBar(*pxBarV, false, bWantsH ? iH - iBarH : iH);
    }
    // The bars' ranges and pages may have changed, so the client area is moved to the positions
    // the bars now report.
    pxViewport->ScrollClientTo(pxBarH->GetScrollPos(), pxBarV->GetScrollPos());
    InvalidateWindow();
    return true;
}

// The viewport moves first and the bar then takes the position the viewport reports, so both agree
// even if that differs from the request. The vertical position is passed back unchanged. The
// return value is the position reached, or 0 when a part is gone.
int32_t CScrollWindow::SetHScrollPos(int32_t p_iPos)
{
    CBasicScrollWindow* pxViewport = GetViewport();
    CScrollBar* pxBar = GetHScrollBar();
    if (pxViewport == nullptr || pxBar == nullptr) {
        return 0;
    }
    pxViewport->ScrollClientTo(p_iPos, pxViewport->GetVScrollPos());
    pxBar->SetScrollPos(pxViewport->GetHScrollPos());
    return pxViewport->GetHScrollPos();
}

int32_t CScrollWindow::SetVScrollPos(int32_t p_iPos)
{
    CBasicScrollWindow* pxViewport = GetViewport();
    CScrollBar* pxBar = GetVScrollBar();
    if (pxViewport == nullptr || pxBar == nullptr) {
        return 0;
    }
    // Same order as in SetHScrollPos, with the horizontal position kept.
    pxViewport->ScrollClientTo(pxViewport->GetHScrollPos(), p_iPos);
    pxBar->SetScrollPos(pxViewport->GetVScrollPos());
    return pxViewport->GetVScrollPos();
}

void CScrollWindow::SetScrollPos(int32_t p_iHPos, int32_t p_iVPos)
{
    CBasicScrollWindow* pxViewport = GetViewport();
    CScrollBar* pxBarH = GetHScrollBar();
    CScrollBar* pxBarV = GetVScrollBar();
    if (pxViewport == nullptr || pxBarH == nullptr || pxBarV == nullptr) {
        return;
    }
    // Both axes go in one call, so the client area moves once and not first sideways and then
    // down.
    pxViewport->ScrollClientTo(p_iHPos, p_iVPos);
    pxBarH->SetScrollPos(pxViewport->GetHScrollPos());
    pxBarV->SetScrollPos(pxViewport->GetVScrollPos());
}

int32_t CScrollWindow::SetHScrollSpeed(int32_t p_iSpeed)
{
    CScrollBar* pxBar = GetHScrollBar();
    return pxBar != nullptr ? pxBar->SetScrollSpeed(p_iSpeed) : 0;
}

int32_t CScrollWindow::SetVScrollSpeed(int32_t p_iSpeed)
{
    CScrollBar* pxBar = GetVScrollBar();
    return pxBar != nullptr ? pxBar->SetScrollSpeed(p_iSpeed) : 0;
}

// Each setter checks its own bar, so one missing bar does not stop the other from getting the
// speed.
void CScrollWindow::SetScrollSpeed(int32_t p_iSpeed)
{
    SetHScrollSpeed(p_iSpeed);
    SetVScrollSpeed(p_iSpeed);
}

// Hands the size to the viewport and does not refit the bars itself. That is the work of OnResize,
// which DispatchMessage runs when sBSWChn arrives.
void CScrollWindow::SetClientAreaSize(const YPnt& p_krSize)
{
    if (CBasicScrollWindow* pxViewport = GetViewport()) {
        pxViewport->SetClientAreaSize(p_krSize);
    }
}

void CScrollWindow::SetHScrollType(int32_t p_iType)
{
    m_iTypeH = std::clamp(p_iType, 0, static_cast<int32_t>(ST_NUMTYPES));
    // The type decides whether the bar takes room, so the layout is redone at once.
    OnResize();
}

void CScrollWindow::SetVScrollType(int32_t p_iType)
{
    m_iTypeV = std::clamp(p_iType, 0, static_cast<int32_t>(ST_NUMTYPES));
    OnResize();
}

int32_t CScrollWindow::GetHScrollPos() const
{
    const CBasicScrollWindow* pxViewport = GetViewport();
    return pxViewport != nullptr ? pxViewport->GetHScrollPos() : 0;
}

int32_t CScrollWindow::GetVScrollPos() const
{
    const CBasicScrollWindow* pxViewport = GetViewport();
    return pxViewport != nullptr ? pxViewport->GetVScrollPos() : 0;
}

// The distance the content can travel, which is not the range set on the bar: a client of 500 in a
// viewport of 300 gives 200 here, while FitBar sets 499. Content that fits gives 0, and the limit
// is applied in 64 bits before narrowing.
int32_t CScrollWindow::GetHScrollRange() const
{
    return static_cast<int32_t>(std::clamp<int64_t>(Overflow(true), 0, INT32_MAX));
}

int32_t CScrollWindow::GetVScrollRange() const
{
    return static_cast<int32_t>(std::clamp<int64_t>(Overflow(false), 0, INT32_MAX));
}

YPnt CScrollWindow::GetClientAreaSize() const
{
    const CBasicScrollWindow* pxViewport = GetViewport();
    return pxViewport != nullptr ? pxViewport->GetClientAreaSize() : YPnt(0, 0);
}

// The height left above the horizontal bar. It asks WantsBar instead of the bar's visible flag, so
// it follows the present sizes and type.
int32_t CScrollWindow::GetVisibleVSize() const
{
    const CScrollBar* pxBar = GetHScrollBar();
    return WantsBar(true) && pxBar != nullptr ? GetHeight() - pxBar->GetHeight() : GetHeight();
}

bool CScrollWindow::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey == "scrolltype_h" || p_krKey == "scrolltype_v") {
        const int32_t iType = ScrollTypeOf(p_krValue);
        // An unknown type name leaves the setting as it was, yet the key still counts as handled
        // and the result is true.
        if (iType >= 0) {
            (p_krKey == "scrolltype_h" ? m_iTypeH : m_iTypeV) = iType;
            OnResize();
        }
    } else if (p_krKey == "scrollpos_h") {
        // Goes through the setter so that the viewport and the bar move together.
        SetHScrollPos(YTextToInt32(p_krValue.c_str()));
    } else if (p_krKey == "scrollpos_v") {
        SetVScrollPos(YTextToInt32(p_krValue.c_str()));
    } else {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CScrollWindow::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "scrolltype_h" || p_krKey == "scrolltype_v") {
        const int32_t iType = p_krKey == "scrolltype_h" ? m_iTypeH : m_iTypeV;
        // Keeps the index inside the name list. A type without a name yields false and leaves the
        // output untouched.
        if (iType < 0 || iType >= ST_NUMTYPES) {
            return false;
        }
        po_rsValue = kapkScrollTypeNames[iType];
    } else if (p_krKey == "scrollpos_h") {
        po_rsValue = YStr::Create("%d", GetHScrollPos());
    } else if (p_krKey == "scrollpos_v") {
        po_rsValue = YStr::Create("%d", GetVScrollPos());
    } else {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

// The two tags handled here end in this method; all other messages, and an empty pointer, go on to
// the base class.
bool CScrollWindow::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->HasTag(UIMsg::sBSWChn)) {
        return OnResize();
    }
    if (p_krMsg && p_krMsg->HasTag(UIMsg::sSBChang)) {
        CBasicScrollWindow* pxViewport = GetViewport();
        const CScrollBar* pxBarH = GetHScrollBar();
        const CScrollBar* pxBarV = GetVScrollBar();
        if (pxViewport != nullptr && pxBarH != nullptr && pxBarV != nullptr) {
            // Both bars are read again, whichever of them sent the message. The bars lead here, so
            // nothing is written back to them, unlike in SetHScrollPos.
            pxViewport->ScrollClientTo(pxBarH->GetScrollPos(), pxBarV->GetScrollPos());
        }
        return true;
    }
    return CWindow::DispatchMessage(p_krMsg);
}

// Fills just the corner where the two bars meet, which neither of them covers, so there is nothing
// to do unless both are wanted. In a 300 x 200 window with 16 thick bars it runs from (284, 184)
// to (300, 200).
void CScrollWindow::Paint(CPaintContext& p_rxContext)
{
    const CScrollBar* pxBarH = GetHScrollBar();
    const CScrollBar* pxBarV = GetVScrollBar();
    if (!WantsBar(true) || !WantsBar(false) || pxBarH == nullptr || pxBarV == nullptr) {
        return;
    }
    const CVisualization* pxSkin =
        CVisualizationMgr::Get().GetVisualization(p_rxContext.GetDevice(), GetVisualizationId());
    // Without a visualization for this device the corner is left unpainted.
    if (pxSkin != nullptr) {
        const YRct xCorner(GetWidth() - pxBarV->GetWidth(), GetHeight() - pxBarH->GetHeight(), GetWidth(), GetHeight());
        pxSkin->FillBackground(p_rxContext, xCorner, BG_Normal);
    }
}

}  // namespace Weve
