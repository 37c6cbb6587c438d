// The drop-down list of a drop button: items, separators, layout, the
// close timer and the keys.
#include "wefa/wefaDropButton.h"
#include "wefa/wefaMenuState.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cctype>

namespace Weve {

namespace {
// Codes that OnControlKeyCode compares with the first word of a control key message.
constexpr int32_t kiMenuKeyReturn = 260;
constexpr int32_t kiMenuKeyEsc = 266;
constexpr int32_t kiMenuKeyEnd = 270;
constexpr int32_t kiMenuKeyHome = 271;
constexpr int32_t kiMenuKeyLeft = 272;
constexpr int32_t kiMenuKeyUp = 273;
constexpr int32_t kiMenuKeyRight = 274;
constexpr int32_t kiMenuKeyDown = 275;
}  // namespace

CDropButtonList::CDropButtonList(CDropButton* p_pxOwner) : m_pxOwner(p_pxOwner)
{
    SetCursor(1);
}

// Takes this list and those opened after it out of the menu state, which would otherwise keep the
// handle of a dead window.
CDropButtonList::~CDropButtonList()
{
    CMenuState::Get().CloseFrom(GetHandle());
}

// Null for an index out of range and also for an item whose window is gone, as its handle can
// outlive it. Callers therefore test each result.
CDropButton* CDropButtonList::GetItem(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(m_aiItems.size())) {
        return nullptr;
    }
    // Only drop buttons are items.
    return static_cast<CDropButton*>(CWindowMgr::Get().GetWindow(m_aiItems[static_cast<size_t>(p_iIndex)]));
}

CDropButton* CDropButtonList::GetHighlightedItem() const
{
    return static_cast<CDropButton*>(CWindowMgr::Get().GetWindow(m_iHighlightedItem));
}

// The owner's frame size is set in Measure, so the insets are valid once the owner has been
// measured.
YRct CDropButtonList::GetInsets() const
{
    return m_pxOwner->GetFrameSize();
}

// Five items of 22 and two separators of 6 give 122. The products are 64-bit, so a long list
// cannot overflow before ShowList caps the height.
int64_t CDropButtonList::ContentHeight() const
{
    return int64_t{m_iItemCount} * m_iItemHeight + int64_t{m_iSeparatorCount} * m_iSeparatorHeight;
}

void CDropButtonList::SetMeasures(int32_t p_iCaption, int32_t p_iShortCut, int32_t p_iTotal, int32_t p_iItem,
                                  int32_t p_iSeparator)
{
    m_iCaptionWidth = p_iCaption;
    m_iShortCutWidth = p_iShortCut;
    m_iTotalWidth = p_iTotal;
    m_iItemHeight = p_iItem;
    m_iSeparatorHeight = p_iSeparator;
}

// The button must not be null and must not be an item already; CDropButton::AddItem checks both.
// The counts before the increment become its row and the number of lines above it: the second
// item, added after one line, gets row 1 and 1 line.
int32_t CDropButtonList::AddItem(CDropButton* p_pxButton, const CBitmapPtr& p_krBitmap)
{
    if (m_iItemCount >= kiMaxItems) {
        YLogHook::Log(CDropButton::kpkLogChannel, kiLogWarn, "CDropButtonList::AddItem: more than %d items, refused",
                      kiMaxItems);
        return -1;
    }
    p_pxButton->BecomeItem(this, p_krBitmap, m_iItemCount, m_iSeparatorCount);
    const int32_t iIndex = m_iItemCount++;
    AddChild(p_pxButton);
    OnResize();
    InvalidateWindow();
    m_aiItems.push_back(p_pxButton->GetHandle());
    return iIndex;
}

void CDropButtonList::AddLine()
{
    // Stores how many items come before the line: after three items that is 3, and Paint draws it
    // below item 2.
    m_aiSeparators.push_back(m_iItemCount);
    ++m_iSeparatorCount;
    InvalidateWindow();
}

bool CDropButtonList::UpdateVisualization()
{
    const YRct xInsets = GetInsets();
    for (int32_t i = 0; i < NumItems(); ++i) {
        if (CDropButton* pxItem = GetItem(i); pxItem != nullptr) {
            // For a top inset of 2, row 3, one line of 6 and rows of 22 this gives 2 + 6 + 66 =
            // 74.
            const int64_t iY = int64_t{xInsets.top} + int64_t{pxItem->GetLinesBefore()} * m_iSeparatorHeight +
                               int64_t{pxItem->GetRow()} * m_iItemHeight;
            pxItem->SetPos(xInsets.left, static_cast<int32_t>(iY));
        }
    }
    return CWindow::UpdateVisualization();
}

void CDropButtonList::ResetClosed()
{
    m_bShown = false;
    // With the index back at -1, the Down key starts at the first item when the list is shown
    // again.
    m_iHighlighted = -1;
    m_iHighlightedItem = 0;
    CWindowMgr::Get().RemoveTopLevelWindow(GetHandle());
}

void CDropButtonList::SetHighlight(int32_t p_iIndex, CWindowHandle p_iItem)
{
    m_iHighlighted = p_iIndex;
    m_iHighlightedItem = p_iItem;
}

// Losing the focus to the menu's own button or to another open list keeps the menu; it closes when
// none of them is active. CloseAll waits until the loop is over, so the open lists do not change
// while they are walked.
bool CDropButtonList::OnDeactivate()
{
    CMenuState& rxState = CMenuState::Get();
    CWindowMgr& rxMgr = CWindowMgr::Get();
    if (const CWindow* pkTop = rxMgr.GetWindow(rxState.m_iCurrentTop); pkTop != nullptr && pkTop->GetActive()) {
        return true;
    }
    for (CWindowHandle iList : rxState.Open()) {
        if (const CWindow* pkList = rxMgr.GetWindow(iList); pkList != nullptr && pkList->GetActive()) {
            return true;
        }
    }
    rxState.CloseAll();
    return true;
}

void CDropButtonList::OnCloseTimer()
{
    CMenuState& rxState = CMenuState::Get();
    rxState.m_iCloseTimer = -1;
    // The list may have been closed in some other way before its timer message arrived.
    if (!rxState.IsOpen(GetHandle())) {
        return;
    }
    // The lists opened after this one go with it: left open they would be orphans.
    rxState.CloseFrom(GetHandle());
    if (rxState.Top() != 0) {
        CWindowMgr::Get().BringWindowToTop(rxState.Top(), true);
    }
}

// Uses the same leave and enter handlers as the mouse, so keys also start and stop the sub-list
// timers. HandleEnter records the new index through SetHighlight.
void CDropButtonList::MoveHighlight(int32_t p_iIndex)
{
    if (CDropButton* pxOld = GetHighlightedItem(); pxOld != nullptr) {
        pxOld->HandleLeave();
    }
    if (CDropButton* pxNew = GetItem(p_iIndex); pxNew != nullptr) {
        pxNew->HandleEnter();
    }
    InvalidateWindow();
}

// p_iChar must be upper case already. With item 3 of 5 highlighted the order is 4, 0, 1, 2, 3;
// with none it is 0 to 4. The highlighted item comes last, so repeating a letter steps through the
// items that share it. An empty list skips the loop and so the division by zero.
int32_t CDropButtonList::FindByInitial(int32_t p_iChar) const
{
    const int32_t iCount = NumItems();
    // After the highlighted item first, then from the first item round to it
    // (the highlighted index is -1 or a valid index).
    for (int32_t iStep = 1; iStep <= iCount; ++iStep) {
        const int32_t iIndex = (m_iHighlighted + iStep) % iCount;
        const CDropButton* pkItem = GetItem(iIndex);
        if (pkItem != nullptr && !pkItem->GetCaption().IsEmpty() &&
            std::toupper(static_cast<unsigned char>(pkItem->GetCaption().GetAt(0))) == p_iChar) {
            return iIndex;
        }
    }
    return -1;
}

void CDropButtonList::OnCharacter(int32_t p_iChar)
{
    if (p_iChar != 0) {
        // toupper is defined for EOF and unsigned char values, so larger codes pass unchanged.
        const int32_t iChar = p_iChar >= 0 && p_iChar < 256 ? std::toupper(p_iChar) : p_iChar;
        if (CDropButton* pxOld = GetHighlightedItem(); pxOld != nullptr) {
            pxOld->HandleLeave();
        }
        // Without a match the index is -1, for which GetItem returns null, and no item is entered.
        if (CDropButton* pxMatch = GetItem(FindByInitial(iChar)); pxMatch != nullptr) {
            pxMatch->HandleEnter();
        }
    }
    InvalidateWindow();
}

// From a sub-list the highlight goes back to the parent's item, whose HandleEnter closes the lists
// beyond the parent, this one included. Directly below the bar there is no list to return to, so
// the list stays open.
void CDropButtonList::OnLeftKey()
{
    CDropButton* pxHighlighted = GetHighlightedItem();
    if (pxHighlighted != nullptr) {
        pxHighlighted->HandleLeave();
    }
    if (m_pxOwner->IsTopLevel()) {
        m_iHighlightedItem = 0;
        return;
    }
    if (const CDropButtonList* pkParent = m_pxOwner->GetParentList(); pkParent != nullptr) {
        if (CDropButton* pxBack = pkParent->GetHighlightedItem(); pxBack != nullptr) {
            pxBack->HandleEnter();
        }
    }
}

void CDropButtonList::OnRightKey()
{
    CDropButton* pxHighlighted = GetHighlightedItem();
    // The item must have a closed sub-list, so that HandlePress takes its opening branch; for any
    // other item it would close the whole menu.
    if (pxHighlighted == nullptr || !pxHighlighted->HasItems() || pxHighlighted->GetList().IsListShown()) {
        return;
    }
    pxHighlighted->HandlePress();
    pxHighlighted->HandleLeave();
    if (CDropButton* pxFirst = pxHighlighted->GetList().GetItem(0); pxFirst != nullptr) {
        pxFirst->HandleEnter();
    }
}

void CDropButtonList::OnControlKeyCode(int32_t p_iKey)
{
    switch (p_iKey) {
    case kiMenuKeyReturn:
        if (CDropButton* pxItem = GetHighlightedItem(); pxItem != nullptr) {
            const CWindowHandle iItem = pxItem->GetHandle();
            pxItem->DoOnClick();
            // The click handler may have deleted the item.
            if (CWindowMgr::Get().GetWindow(iItem) != nullptr) {
                // Opens the item's sub-list if it has one that is not shown, and otherwise closes
                // the menu.
                pxItem->HandlePress();
            }
        }
        break;
    case kiMenuKeyEsc:
        CMenuState::Get().CloseAll();
        break;
    case kiMenuKeyEnd:
        if (NumItems() > 0) {
            MoveHighlight(NumItems() - 1);
        }
        break;
    case kiMenuKeyHome:
        if (NumItems() > 0) {
            MoveHighlight(0);
        }
        break;
    case kiMenuKeyLeft:
        OnLeftKey();
        break;
    case kiMenuKeyUp:
        // Up and Down stop at the ends instead of wrapping. With nothing highlighted the index is
        // -1, so Up does nothing and Down goes to item 0.
        if (m_iHighlighted >= 1) {
            MoveHighlight(m_iHighlighted - 1);
        }
        break;
    case kiMenuKeyRight:
        OnRightKey();
        break;
    case kiMenuKeyDown:
        if (m_iHighlighted < NumItems() - 1) {
            MoveHighlight(m_iHighlighted + 1);
        }
        break;
    default:
        break;
    }
}

bool CDropButtonList::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    // Taken before any handler runs, since the check below must not read a member of a deleted
    // list.
    const CWindowHandle iSelf = GetHandle();
    if (xId == UIMsg::sTimer && WefaWordA(p_krMsg) == CMenuState::Get().m_iCloseTimer) {
        OnCloseTimer();
    } else if (xId == UIMsg::sCharKey) {
        OnCharacter(WefaWordA(p_krMsg));
    } else if (xId == UIMsg::sCtrlKey) {
        OnControlKeyCode(WefaWordA(p_krMsg));
    }
    // A click handler may have deleted the menu.
    if (CWindowMgr::Get().GetWindow(iSelf) != this) {
        return true;
    }
    return CWindow::DispatchMessage(p_krMsg);
}

}  // namespace Weve
