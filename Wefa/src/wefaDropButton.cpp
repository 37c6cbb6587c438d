// The drop button: items, measuring and opening its list.
#include "wefa/wefaDropButton.h"

#include "wefa/wefaMenuState.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Weve {

// The list is a member, so it lives and dies with its button. It receives this before the button
// is fully built, which works because its constructor merely stores the pointer.
CDropButton::CDropButton() : m_xList(this)
{
    Build();
    SetCursor(1);
}

CDropButton::CDropButton(const YPnt& p_krPos, const YStr& p_krCaption) : m_xList(this), m_sCaption(p_krCaption)
{
    SetPos(p_krPos);
    Build();
}

void CDropButton::Build()
{
    SetFrame(false);
    AutoSize(true);
    CWindowMgr::Get().SetWindowFlags(GetHandle(), CWindowMgr::kiRecordEnterLeave, true);
}

// The button showing the current menu takes the whole menu down; any other closes its own list and
// those opened after it. m_xList is still alive in this body, so its handle can be used.
CDropButton::~CDropButton()
{
    CMenuState& rxState = CMenuState::Get();
    if (rxState.m_iCurrentTop == GetHandle()) {
        rxState.CloseAll();
    }
    rxState.CloseFrom(m_xList.GetHandle());
}

CDropButtonList* CDropButton::GetParentList() const
{
    // A parent list is only ever a drop-button list.
    return static_cast<CDropButtonList*>(CWindowMgr::Get().GetWindow(m_iParentList));
}

// The argument is ignored. The button becomes as wide as its caption and as high as a font cell;
// without a device or skin the size stays as it was.
void CDropButton::AutoSize(bool)
{
    const CVisualization* pxSkin =
        GetDevice() != nullptr ? CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId()) : nullptr;
    if (pxSkin == nullptr) {
        return;
    }
    int32_t iCell = 0;
    int32_t iAscent = 0;
    int32_t iDescent = 0;
    pxSkin->GetFontMetrics(FONT_Normal, iCell, iAscent, iDescent);
    SetSize(pxSkin->GetTextWidth(GetDevice(), FONT_Normal, m_sCaption), iCell);
}

// A button counts as active while its list is, which CDropButtonList::OnDeactivate relies on when
// it decides whether the menu has lost the focus.
bool CDropButton::GetActive() const
{
    return CWindow::GetActive() || m_xList.GetActive();
}

void CDropButton::SetText(const YStr& p_krText)
{
    m_sCaption = p_krText;
    InvalidateWindow();
}

// Compares the bitmap pointers, so setting the same bitmap again after changing its pixels does
// not repaint.
void CDropButton::SetBitmap(const CBitmapPtr& p_krBitmap)
{
    if (p_krBitmap.Get() != m_xBitmap.Get()) {
        m_xBitmap = p_krBitmap;
        InvalidateWindow();
    }
}

void CDropButton::SetShortCutText(const YStr& p_krText)
{
    if (p_krText == m_sShortCut) {
        return;
    }
    m_sShortCut = p_krText;
    // The shortcut column is as wide as the widest shortcut of the list, so a new text makes the
    // owner measure all its items again.
    if (CDropButtonList* pxParent = GetParentList(); pxParent != nullptr) {
        pxParent->GetOwner()->UpdateVisualization();
    }
}

// True if p_pkButton is this button or one of its ancestors. Adding a button to itself is caught
// in the first step, adding it below one of its own items in the second. The walk takes at most
// kiMaxItems + 1 steps; a chain longer than that also counts as a cycle.
bool CDropButton::WouldCycle(const CDropButton* p_pkButton) const
{
    // Up from this button through the owners of its parent lists.
    const CDropButton* pkUp = this;
    for (int32_t iGuard = 0; pkUp != nullptr && iGuard <= CDropButtonList::kiMaxItems; ++iGuard) {
        if (pkUp == p_pkButton) {
            return true;
        }
        const CDropButtonList* pkList = pkUp->GetParentList();
        pkUp = pkList != nullptr ? pkList->GetOwner() : nullptr;
    }
    return pkUp != nullptr;
}

// Returns the index of the new item, or -1 when it is refused here or because the list is full.
int32_t CDropButton::AddItem(CDropButton* p_pxButton, const CBitmapPtr& p_krBitmap)
{
    if (p_pxButton == nullptr || WouldCycle(p_pxButton)) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "CDropButton::AddItem: '%s' would make the menu a cycle, refused",
                      p_pxButton != nullptr ? p_pxButton->GetCaption().c_str() : "(null)");
        return -1;
    }
    if (!p_pxButton->IsTopLevel()) {
        // Two lists holding one item would lay it out and paint it twice.
        YLogHook::Log(kpkLogChannel, kiLogWarn, "CDropButton::AddItem: '%s' is already an item, refused",
                      p_pxButton->GetCaption().c_str());
        return -1;
    }
    return m_xList.AddItem(p_pxButton, p_krBitmap);
}

// Row and line count are fixed here, and the list later works out the item's position from them.
// Clearing m_bTopLevel is what makes AddItem refuse the button a second time.
void CDropButton::BecomeItem(CDropButtonList* p_pxList, const CBitmapPtr& p_krBitmap, int32_t p_iRow, int32_t p_iLines)
{
    m_iParentList = p_pxList->GetHandle();
    m_xBitmap = p_krBitmap;
    m_iRow = p_iRow;
    m_iLinesBefore = p_iLines;
    m_bTopLevel = false;
}

void CDropButton::AddLine()
{
    m_xList.AddLine();
}

void CDropButton::Measure()
{
    const CVisualization* pxSkin =
        GetDevice() != nullptr ? CVisualizationMgr::Get().GetVisualization(GetDevice(), GetVisualizationId()) : nullptr;
    if (pxSkin == nullptr) {
        return;
    }
    // The frame is set even for a button without items; for one with items, the list takes its
    // insets from it.
    const YRct xBorders = pxSkin->GetFrameInsets(FT_WindowFixed);
    SetFrameSize(xBorders.left, xBorders.top, xBorders.right, xBorders.bottom);
    if (!HasItems()) {
        return;
    }
    int32_t iCaption = 0;
    int32_t iShortCut = 0;
    for (int32_t i = 0; i < m_xList.NumItems(); ++i) {
        if (const CDropButton* pkItem = m_xList.GetItem(i); pkItem != nullptr) {
            iCaption = std::max(iCaption, pxSkin->GetTextWidth(GetDevice(), FONT_Normal, pkItem->GetCaption()));
            iShortCut = std::max(iShortCut, pxSkin->GetTextWidth(GetDevice(), FONT_Normal, pkItem->GetShortCutText()));
        }
    }
    const int32_t* pkMetrics = pxSkin->GetMetrics();
    int32_t iMargins = 0;
    // Sums five margins and relies on their indexes being consecutive: a metric inserted between
    // them would be added to the width.
    for (int32_t i = VM_MenuMargin0; i <= VM_MenuMargin4; ++i) {
        iMargins += pkMetrics[i];
    }
    int32_t iCell = 0;
    int32_t iAscent = 0;
    int32_t iDescent = 0;
    pxSkin->GetFontMetrics(FONT_Normal, iCell, iAscent, iDescent);
    // 1.4 cells, multiplied first to keep the fraction: a cell of 16 gives 224 / 10 = 22, while
    // dividing first would give 14.
    const int32_t iItemHeight = iCell * 14 / 10;
    const int32_t iTotal = iMargins + iCaption + iShortCut;
    m_xList.SetMeasures(iCaption, iShortCut, iTotal, iItemHeight, pkMetrics[VM_MenuSeparator]);
    for (int32_t i = 0; i < m_xList.NumItems(); ++i) {
        if (CDropButton* pxItem = m_xList.GetItem(i); pxItem != nullptr) {
            pxItem->SetSize(iTotal, iItemHeight);
        }
    }
}

bool CDropButton::UpdateVisualization()
{
    Measure();
    return CWindow::UpdateVisualization();
}

// Measure comes first because the list's size is taken from its results. The list joins the
// manager before PlaceList, which needs its parent window. A sub-list leaves m_iCurrentTop alone,
// so that keeps naming the button on the bar.
void CDropButton::ShowList()
{
    CMenuState& rxState = CMenuState::Get();
    CWindowMgr& rxMgr = CWindowMgr::Get();
    Measure();
    m_xList.MarkShown();
    rxState.m_bListsShown = true;
    rxMgr.AddTopLevelWindow(m_xList.GetHandle());
    rxState.Push(m_xList.GetHandle());
    if (m_bTopLevel) {
        rxState.m_iCurrentTop = GetHandle();
    }
    const YRct xInsets = m_xList.GetInsets();
    const int64_t iWidth = int64_t{m_xList.GetTotalWidth()} + xInsets.left + xInsets.right;
    const int64_t iHeight = m_xList.ContentHeight() + xInsets.top + xInsets.bottom;
    // The sums are made in 64 bits and capped at a quarter of the int32_t range, which leaves room
    // for adding coordinates to them.
    const int32_t iW = static_cast<int32_t>(std::min<int64_t>(iWidth, INT32_MAX / 4));
    const int32_t iH = static_cast<int32_t>(std::min<int64_t>(iHeight, INT32_MAX / 4));
    m_xList.SetSize(iW, iH);
    PlaceList(iW, iH);
    // A hover timer still running would open a list again after this one, for instance when a
    // press came before the delay ran out.
    rxState.StopHoverTimer();
    rxMgr.BringWindowToTop(m_xList.GetHandle(), true);
}

void CDropButton::PlaceList(int32_t p_iWidth, int32_t p_iHeight)
{
    const CWindow* pkDesktop = m_xList.GetParentWindow();
    if (pkDesktop == nullptr) {
        return;
    }
    const YPnt xDesktop = pkDesktop->GetSize();
    const YRct xOwn = GetAbsRect();
    YPnt xPos;
    if (m_bTopLevel) {
        PlaceBelowBar(xOwn, xDesktop, p_iWidth, p_iHeight, xPos);
    } else {
        PlaceBesideItem(xOwn, xDesktop, p_iWidth, p_iHeight, xPos);
    }
    const YPnt xOrigin = pkDesktop->GetAbsPos();
    m_xList.SetPos(xPos.x - xOrigin.x, xPos.y - xOrigin.y);
}

// Opens downwards from the lower left corner and flips where the desktop ends. With a desktop 600
// high, a button from 560 to 580 and a list of 200, 780 is too far down, so the list starts at
// 360. If the other side has no room either, the list is not flipped.
void CDropButton::PlaceBelowBar(YRct p_xButton, YPnt p_xDesktop, int32_t p_iWidth, int32_t p_iHeight,
                                YPnt& po_rxPos) const
{
    const YRct xFrame = GetFrameSize();
    po_rxPos = YPnt(p_xButton.left, p_xButton.bottom);
    if (int64_t{p_xButton.bottom} + p_iHeight > p_xDesktop.y && p_xButton.bottom >= p_iHeight) {
        po_rxPos = YPnt(p_xButton.left - xFrame.left, p_xButton.top - p_iHeight);
    }
    if (int64_t{p_xButton.left} + p_iWidth > p_xDesktop.x && int64_t{p_xButton.left} - p_iWidth >= 0) {
        po_rxPos.x -= p_iWidth - xFrame.left;
    }
}

// The list's insets are this button's frame, so moving up by xFrame.top puts its first row level
// with the item. To the left it flips like this: item from 650 to 790, width 150, frame 2, desktop
// 800 give x = 650 - 150 + 2 = 502.
void CDropButton::PlaceBesideItem(YRct p_xItem, YPnt p_xDesktop, int32_t p_iWidth, int32_t p_iHeight,
                                  YPnt& po_rxPos) const
{
    const YRct xFrame = GetFrameSize();
    po_rxPos = YPnt(p_xItem.right - xFrame.right, p_xItem.top - xFrame.top);
    if (int64_t{p_xItem.right} + p_iWidth > p_xDesktop.x && int64_t{p_xItem.left} - p_iWidth >= 0) {
        po_rxPos.x = p_xItem.left - p_iWidth + xFrame.right;
    }
    if (int64_t{p_xItem.top} + p_iHeight > p_xDesktop.y && int64_t{p_xItem.bottom} - p_iHeight >= 0) {
        po_rxPos.y = p_xItem.bottom - p_iHeight;
    }
}

}  // namespace Weve
