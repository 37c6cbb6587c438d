// The list box's selection: single rows, added rows, ranges, removal, the
// selection iterator and selecting by first letter or prefix.
#include "wefa/wefaList.h"

#include <algorithm>
#include <cctype>

namespace Weve {

namespace {
// Folds case for the first-letter search. std::toupper is defined only for byte values and EOF, so
// other codes pass unchanged.
int32_t ListUpper(int32_t p_iChar)
{
    return p_iChar >= 0 && p_iChar < 256 ? std::toupper(p_iChar) : p_iChar;
}
}  // namespace

// Makes one row the whole selection and answers the current row, or -1 if none is left.
int32_t CList::Select(int32_t p_iIndex)
{
    if (p_iIndex < 0 || IsEmpty()) {
        RemoveSelection();
        return m_iCurrent;
    }
    p_iIndex = std::min(p_iIndex, NumItems() - 1);
    // Selecting the sole selected row again is no change, so no callback fires; repeated mouse
    // moves during a drag rely on this.
    if (m_iSelCount == 1 && m_iCurrent == p_iIndex && m_axItems[p_iIndex].m_bSelected) {
        return m_iCurrent;
    }
    // Must come before the new values, as it resets the count and the current row.
    ClearSelection();
    m_axItems[p_iIndex].m_bSelected = true;
    m_iCurrent = p_iIndex;
    m_iSelCount = 1;
    InvalidateWindow();
    // Fired once row, current index and count agree, because a script handler may ask for them.
    FireOnSelect();
    ShowSelection(false);
    return m_iCurrent;
}

// Adds a row to the selection if allowed, and answers the number of selected rows. An index
// outside the list is clamped to the nearest row.
int32_t CList::Select(int32_t p_iIndex, bool p_bUnselectRest)
{
    if (p_bUnselectRest || !m_bMultiSelect) {
        Select(p_iIndex);
        return m_iSelCount;
    }
    if (IsEmpty()) {
        return m_iSelCount;
    }
    p_iIndex = std::clamp(p_iIndex, 0, NumItems() - 1);
    if (m_axItems[p_iIndex].m_bSelected) {
        return m_iSelCount;
    }
    m_axItems[p_iIndex].m_bSelected = true;
    ++m_iSelCount;
    m_iCurrent = p_iIndex;
    InvalidateWindow();
    FireOnSelect();
    return m_iSelCount;
}

void CList::SelectRange(int32_t p_iFrom, int32_t p_iTo)
{
    // Only rows of the list: anything else would reach past the rows.
    if (!m_bMultiSelect || !IsRow(p_iFrom) || !IsRow(p_iTo)) {
        return;
    }
    ClearSelection();
    const int32_t iLow = std::min(p_iFrom, p_iTo);
    const int32_t iHigh = std::max(p_iFrom, p_iTo);
    for (int32_t i = iLow; i <= iHigh; ++i) {
        m_axItems[i].m_bSelected = true;
    }
    // Both ends count: from 6 to 2 gives rows 2 to 6, a count of 5 and current row 6.
    m_iSelCount = iHigh - iLow + 1;
    m_iCurrent = iHigh;
    InvalidateWindow();
    FireOnSelect();
}

int32_t CList::UnSelect(int32_t p_iIndex)
{
    if (!IsRow(p_iIndex)) {
        return m_iSelCount;
    }
    if (!m_bMultiSelect) {
        // With single selection only the current row can be selected, so for another index there
        // is nothing to do.
        if (p_iIndex == m_iCurrent) {
            RemoveSelection();
        }
        return m_iSelCount;
    }
    if (!m_axItems[p_iIndex].m_bSelected) {
        return m_iSelCount;
    }
    m_axItems[p_iIndex].m_bSelected = false;
    --m_iSelCount;
    // The current row must be a selected one or -1. The search runs from the end: with 1, 3 and 6
    // selected, removing 6 makes 3 current.
    if (m_iCurrent == p_iIndex || m_iCurrent >= NumItems()) {
        m_iCurrent = -1;
        for (int32_t i = NumItems() - 1; i >= 0 && m_iSelCount > 0; --i) {
            if (m_axItems[i].m_bSelected) {
                m_iCurrent = i;
                break;
            }
        }
    }
    InvalidateWindow();
    FireOnSelect();
    return m_iSelCount;
}

// Fires the callback only if something was selected, so clearing twice reports once.
void CList::RemoveSelection()
{
    if (m_iSelCount > 0) {
        ClearSelection();
        InvalidateWindow();
        FireOnSelect();
    }
}

// Resets the state without a callback or repaint; both are left to the callers. With single
// selection just the current row's mark is cleared, which is enough only as long as no other row
// is marked.
void CList::ClearSelection()
{
    if (m_bMultiSelect) {
        for (SItem& rxItem : m_axItems) {
            rxItem.m_bSelected = false;
        }
    } else if (IsRow(m_iCurrent)) {
        m_axItems[m_iCurrent].m_bSelected = false;
    }
    m_iSelCount = 0;
    m_iCurrent = -1;
}

bool CList::IterateSelectedItems(int32_t& po_riIterator) const
{
    // -1 is the starting value; anything lower is refused and left as it is.
    if (po_riIterator < -1) {
        return false;
    }
    // At or past the rows (up to the int limit) the walk is over: no step overflows.
    if (po_riIterator >= NumItems()) {
        po_riIterator = NumItems();
        return false;
    }
    ++po_riIterator;
    while (po_riIterator < NumItems() && !m_axItems[po_riIterator].m_bSelected) {
        ++po_riIterator;
    }
    return po_riIterator < NumItems();
}

void CList::ShowSelection(bool p_bToTop)
{
    // Without a row height there is no position to scroll to, so the request is dropped.
    if (m_iRowHeight > 0) {
        m_iLayoutFlags |= p_bToTop ? kiLayoutCurrentToTop : kiLayoutShowCurrent;
        InvalidateContent();
    }
}

bool CList::SelectNextItemBeginningWithChar(int32_t p_iChar)
{
    if (p_iChar == 0) {
        return false;
    }
    const int32_t iWanted = ListUpper(p_iChar);
    const int32_t iCount = NumItems();
    // The search starts behind the current row and wraps round. With five rows and row 3 current
    // it tries 4, 0, 1 and 2, then stops. Without a current row it starts at 0.
    const int32_t iStart = std::clamp(m_iCurrent + 1, 0, iCount);
    for (int32_t iStep = 0; iStep < iCount; ++iStep) {
        const int32_t i = (iStart + iStep) % iCount;
        if (i == m_iCurrent) {
            break;
        }
        const YStr& krText = m_axItems[i].m_sText;
        // The cast keeps letters beyond ASCII from becoming negative numbers that could not match.
        if (!krText.IsEmpty() && ListUpper(static_cast<uint8_t>(krText.c_str()[0])) == iWanted) {
            Select(i);
            return true;
        }
    }
    return false;
}

bool CList::SelectItemBeginningWithString(const YStr& p_krText)
{
    if (p_krText.IsEmpty()) {
        return false;
    }
    for (int32_t i = 0; i < NumItems(); ++i) {
        if (m_axItems[i].m_sText.Left(p_krText.GetLength()) == p_krText) {
            Select(i);
            return true;
        }
    }
    return false;
}

void CList::AllowMultiSelection(bool p_bAllow)
{
    if (m_bMultiSelect == p_bAllow) {
        return;
    }
    if (p_bAllow) {
        m_bMultiSelect = true;
        return;
    }
    const int32_t iFormer = m_iCurrent;
    // Cleared while multi-selection is still on, since only then does ClearSelection unmark every
    // row. The former current row was saved above because clearing sets it to -1.
    RemoveSelection();
    m_bMultiSelect = false;
    if (iFormer >= 0) {
        Select(iFormer);
    }
}

void CList::HoverItem(int32_t p_iIndex)
{
    if (p_iIndex != m_iHovered) {
        m_iHovered = p_iIndex;
        FireOnHoverItem(p_iIndex);
        InvalidateWindow();
    }
}

void CList::SetHoverItems(bool p_bOn)
{
    m_bHoverItems = p_bOn;
    if (!p_bOn) {
        // Resets the index directly, so no hover callback is fired here.
        m_iHovered = -1;
    }
}

}  // namespace Weve
