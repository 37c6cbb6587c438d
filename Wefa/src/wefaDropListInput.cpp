// The drop list's input: its messages, opening and closing the pop-up,
// the edit field's presses and the pop-up's keys, release and deactivation.
#include "wefa/wefaDropList.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>
#include <cctype>

namespace Weve {

namespace {
// clang-format off
enum EDropListKey : int32_t
{
    DK_Return = 260,
    DK_Escape = 266,
    DK_Down   = 275
};
// clang-format on

int32_t DropListLower(int32_t p_iChar)
{
    // std::tolower is defined only for unsigned char values and EOF, so larger key codes are
    // passed through unchanged.
    return p_iChar >= 0 && p_iChar < 256 ? std::tolower(p_iChar) : p_iChar;
}

// The caller lowers the typed character first. The cast to uint8_t keeps bytes above 127 from
// turning negative, where they could never equal a key code.
bool DropListStartsWith(const YStr& p_krText, int32_t p_iLower)
{
    return !p_krText.IsEmpty() && DropListLower(static_cast<uint8_t>(p_krText.GetAt(0))) == p_iLower;
}
}  // namespace

bool CDropList::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return CWindow::DispatchMessage(p_krMsg);
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == UIMsg::sBtnClik) {
        // The button toggles the list. A click from another sender, or on a disabled list, is
        // taken without effect.
        if (WefaSender(p_krMsg) == m_xButton.GetHandle() && IsEnabled()) {
            if (IsListShown()) {
                CloseList();
            } else {
                ShowList();
            }
        }
        return true;
    }
    // A character that starts no entry is not taken here and goes on to CWindow.
    if (xId == UIMsg::sCharKey && IsEnabled() && OnTypedCharacter(WefaWordA(p_krMsg))) {
        return true;
    }
    if (xId == UIMsg::sEditChn) {
        OnEditChanged();
        return true;
    }
    // The edit field sends this when it is deactivated after a change, and an open list is closed
    // with it.
    if (xId == UIMsg::sEditUpd) {
        if (IsListShown()) {
            CloseList();
        }
        return true;
    }
    if (xId == UIMsg::sCtrlKey) {
        if (WefaWordA(p_krMsg) == DK_Down && !IsListShown() && IsEnabled()) {
            ShowList();
        }
        return true;
    }
    return CWindow::DispatchMessage(p_krMsg);
}

// Searches from the top each time, so repeating a letter stays on the first match. The open pop-up
// behaves differently: its OnCharacterKey goes on behind the selected entry.
bool CDropList::OnTypedCharacter(int32_t p_iKey)
{
    const int32_t iLower = DropListLower(p_iKey);
    for (int32_t i = 0; i < m_xPopup.NumItems(); ++i) {
        if (DropListStartsWith(m_xPopup.GetItem(i), iLower)) {
            Select(i);
            return true;
        }
    }
    return false;
}

// Brings the selection in line with the edit field. Text equal to an entry selects it, and other
// text clears the selection if free text is allowed. If it is not, the selected entry's text is
// put back; that cannot go on endlessly, as the edit field ignores text equal to its own.
void CDropList::OnEditChanged()
{
    if (!m_bUpdating && IsEnabled()) {
        const YStr sText = m_xEdit.GetText();
        const int32_t iEntry = m_xPopup.FindItem(sText);
        if (iEntry >= 0) {
            m_xPopup.Select(iEntry);
        } else if (m_bAllowAnyText) {
            m_xPopup.Select(-1);
        } else if (m_xPopup.NumItems() > 0 || !sText.IsEmpty()) {
            m_xEdit.SetText(m_xPopup.GetSelectedItemAsString());
        }
    }
    // Reached in each case above, even when the change came from Select or the list is disabled.
    FireOnChange();
}

void CDropList::ShowList()
{
    const CWindowHandle iSelf = GetHandle();
    // The answer is not used: the list opens either way. Entries that a handler adds here are
    // counted when the pop-up is sized below.
    FireOnShowList();
    // A handler may have deleted the drop list.
    if (CWindowMgr::Get().GetWindow(iSelf) != this) {
        return;
    }
    // Done at the first opening only; later openings reuse the same top-level window.
    if (!m_xPopup.IsMadeTopLevel()) {
        m_xPopup.SetPos(GetAbsPos());
        CWindowMgr::Get().AddTopLevelWindow(m_xPopup.GetHandle());
        m_xPopup.MarkTopLevel();
        m_xPopup.UpdateVisualization();
    }
    m_xPopup.SetVisible(true);
    m_xPopup.OnUpdateContent();
    m_xPopup.SetListShown(true);
    PlacePopup();
    CWindowMgr::Get().BringWindowToTop(m_xPopup.GetHandle(), true);
    // Remembered anew at each opening, because taking an entry sets this to kiNoRestore, and
    // OnDeactivate goes back to it when the choice is cancelled.
    m_xPopup.SetSelectionBefore(m_xPopup.GetSelectedItem());
    // The arrow keys start from the shown entry.
    m_xPopup.SetCaret(m_xPopup.GetSelectedItem());
    m_xPopup.ShowSelection(true);
}

void CDropList::PlacePopup()
{
    const YRct xInsets = m_xPopup.GetFrameSize();
    // Ten rows of 16 with a frame of 1 above and below need 162; a maximum of 100 cuts that to 100
    // and leaves the rest to scrolling. The sum is done in 64 bits, so a very long list cannot
    // overflow it.
    const int64_t iRows = int64_t{m_xPopup.NumItems()} * m_xPopup.GetRowHeight() + xInsets.top + xInsets.bottom;
    const int64_t iHeight = std::clamp<int64_t>(std::min<int64_t>(m_iMaxPopUpHeight, iRows), 0, INT32_MAX / 4);
    // Laid out at its width first, so the bar's state is that of this width.
    m_xPopup.SetSize(GetWidth(), static_cast<int32_t>(iHeight));
    // The horizontal bar's height comes on top, so it takes no room from the rows.
    m_xPopup.SetSize(GetWidth(), static_cast<int32_t>(iHeight + m_xPopup.HorzBarHeight()));
    const YPnt xAbs = GetAbsPos();
    // The pop-up starts right below the edit field. The position is then made relative to the
    // pop-up's parent and kept from going above its top.
    const int64_t iY = int64_t{xAbs.y} + GetFrameSize().top + m_xEdit.GetHeight();
    const CWindow* pkDesktop = m_xPopup.GetParentWindow();
    const YPnt xOrigin = pkDesktop != nullptr ? pkDesktop->GetAbsPos() : YPnt(0, 0);
    m_xPopup.SetPos(xAbs.x - xOrigin.x, static_cast<int32_t>(std::clamp<int64_t>(iY - xOrigin.y, 0, INT32_MAX / 4)));
}

// Closes without a sound, for deactivation and mouse release; CloseList adds the click.
void CDropList::HideList()
{
    m_xPopup.EndDrag();
    m_xPopup.SetListShown(false);
    InvalidateWindow();
    m_xPopup.SetVisible(false);
}

void CDropList::CloseList()
{
    HideList();
    m_xButton.PlayClick();
}

// A press opens or closes the list only while the field is read-only; with free text allowed it is
// an ordinary press in an edit field. CEdit gets the message in each case.
bool CDropListEdit::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sMLDown) {
        if (!IsEnabled()) {
            m_pxOwner->GetButton().PlayFail();
        } else if (GetReadOnly()) {
            if (m_pxOwner->IsListShown()) {
                m_pxOwner->CloseList();
            } else {
                m_pxOwner->ShowList();
            }
        }
    }
    return CEdit::DispatchMessage(p_krMsg);
}

CDropListPopup::CDropListPopup(CDropList* p_pxOwner) : m_pxOwner(p_pxOwner)
{
    SetIgnoreModals(true);
    SetHoverItems(true);
    SetCursor(1);
}

bool CDropListPopup::OnDeactivate()
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    const CWindow* pkFocus = rxMgr.GetFocusWindow();
    // The focus went to the pop-up itself or one of its children, so the list stays open and comes
    // back to the top.
    if (pkFocus != nullptr && (pkFocus == this || pkFocus->IsDescendantOf(GetHandle()))) {
        rxMgr.BringWindowToTop(GetHandle(), true);
        return true;
    }
    // The button's own click will close the list. If it were hidden here, that click would find it
    // closed and open it again.
    if (m_pxOwner->GetButton().GetActive()) {
        rxMgr.BringWindowToTop(GetHandle(), false);
        return true;
    }
    // Clicking elsewhere cancels the choice.
    if (m_iSelectionBefore != kiNoRestore) {
        Select(m_iSelectionBefore);
    }
    m_pxOwner->HideList();
    return CList::OnDeactivate();
}

bool CDropListPopup::OnControlKey(int32_t p_iKey, uint8_t p_iMods)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    if (p_iKey == DK_Escape) {
        m_pxOwner->CloseList();
        rxMgr.BringWindowToTop(m_pxOwner->GetHandle(), true);
    } else if (p_iKey == DK_Return) {
        rxMgr.BringWindowToTop(m_pxOwner->GetHandle(), true);
        // Taken: the deactivation that follows must not restore the old entry.
        m_iSelectionBefore = kiNoRestore;
        m_pxOwner->SetText(GetSelectedItemAsString());
        m_pxOwner->CloseList();
    }
    return CList::OnControlKey(p_iKey, p_iMods);
}

// Looks behind the selected entry first, then from the top, so a repeated letter cycles. With
// "Ant", "Bee", "Ape" and entry 0 selected, 'a' goes to 2, and a second 'a' wraps round to 0.
bool CDropListPopup::OnCharacterKey(int32_t p_iKey, uint8_t)
{
    if (!IsEnabled() || !m_pxOwner->IsEnabled()) {
        return true;
    }
    const int32_t iLower = DropListLower(p_iKey);
    const int32_t iFrom = GetSelectedItem();
    int32_t iFound = -1;
    for (int32_t i = std::max(iFrom + 1, 0); i < NumItems() && iFound < 0; ++i) {
        iFound = DropListStartsWith(GetItem(i), iLower) ? i : -1;
    }
    for (int32_t i = 0; i < NumItems() && iFound < 0; ++i) {
        iFound = DropListStartsWith(GetItem(i), iLower) ? i : -1;
    }
    if (iFound >= 0) {
        Select(iFound);
    }
    // The key is also queued for the edit field, whether or not an entry matched.
    CWindowMgr::Get().PostMessage(WefaMakeMessage(UIMsg::sCharKey, p_iKey, 0), m_pxOwner->GetEdit().GetHandle());
    return true;
}

bool CDropListPopup::OnLButtonUp(const YPnt& p_krAbs, uint8_t p_iMods)
{
    // A release counts only if the press began in the list, so letting go of the click that opened
    // it chooses nothing.
    if (!IsDragging()) {
        return true;
    }
    CList::OnLButtonUp(p_krAbs, p_iMods);
    m_pxOwner->HideList();
    if (GetSelectedItem() >= 0) {
        m_pxOwner->Select(GetSelectedItem());
        // Set before the owner comes to the top, so a deactivation caused by that does not bring
        // the old entry back.
        m_iSelectionBefore = kiNoRestore;
    }
    CWindowMgr::Get().BringWindowToTop(m_pxOwner->GetHandle(), true);
    return true;
}

}  // namespace Weve
