// The text spin control: its list, selection and steps.
#include "wefa/wefaSpinCtrlText.h"

#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace Weve {

namespace {
// Only the ASCII letters a to z are folded; other codes come back unchanged.
int32_t SpinTextUpper(int32_t p_iChar)
{
    return p_iChar >= 'a' && p_iChar <= 'z' ? p_iChar - ('a' - 'A') : p_iChar;
}
}  // namespace

CSpinCtrlText::CSpinCtrlText()
{
    Build();
}

CSpinCtrlText::CSpinCtrlText(const YPnt& p_krPos) : CSpinCtrl(p_krPos)
{
    Build();
}

// Shared by both constructors. The field is read-only, so its text is meant to come from the list.
void CSpinCtrlText::Build()
{
    GetEdit().SetText(YStr());
    GetEdit().SetReadOnly(true);
}

int32_t CSpinCtrlText::AddItem(const YStr& p_krText)
{
    m_asItems.push_back(p_krText);
    const int32_t iIndex = NumItems() - 1;
    // The first item added becomes the selection if no text is shown yet; later items leave the
    // selection alone.
    if (iIndex == 0 && GetText().IsEmpty()) {
        Select(0);
    }
    OnResize();
    return iIndex;
}

YStr CSpinCtrlText::GetItem(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumItems() ? m_asItems[static_cast<size_t>(p_iIndex)] : YStr();
}

// Compares whole texts, case included, and gives the first of equal items, or -1.
int32_t CSpinCtrlText::FindItem(const YStr& p_krText) const
{
    const auto it = std::find(m_asItems.begin(), m_asItems.end(), p_krText);
    return it != m_asItems.end() ? static_cast<int32_t>(it - m_asItems.begin()) : -1;
}

// Returns the number of items left, also when the index is out of range and nothing is removed.
int32_t CSpinCtrlText::DeleteItem(int32_t p_iIndex)
{
    if (p_iIndex >= 0 && p_iIndex < NumItems()) {
        m_asItems.erase(m_asItems.begin() + p_iIndex);
        OnResize();
    }
    return NumItems();
}

int32_t CSpinCtrlText::Select(int32_t p_iIndex)
{
    if (m_asItems.empty()) {
        m_iSelected = -1;
        return -1;
    }
    // An index outside the list goes to the nearer end: with three items, 99 selects 2 and -5
    // selects 0. No change event is fired here; the step methods do that themselves.
    const int32_t iIndex = std::clamp(p_iIndex, 0, NumItems() - 1);
    if (iIndex != m_iSelected) {
        m_iSelected = iIndex;
        GetEdit().SetText(m_asItems[static_cast<size_t>(iIndex)]);
        InvalidateWindow();
    }
    return m_iSelected;
}

// Searches from p_iFrom up to but not including p_iTo, both held to the list. p_iUpper must
// already be upper case.
int32_t CSpinCtrlText::FindFirstLetter(int32_t p_iFrom, int32_t p_iTo, int32_t p_iUpper) const
{
    for (int32_t i = std::max(p_iFrom, 0); i < std::min(p_iTo, NumItems()); ++i) {
        const YStr& krText = m_asItems[static_cast<size_t>(i)];
        // The unsigned cast keeps bytes above 127 from turning negative.
        if (!krText.IsEmpty() && SpinTextUpper(static_cast<unsigned char>(krText.c_str()[0])) == p_iUpper) {
            return i;
        }
    }
    return -1;
}

bool CSpinCtrlText::SelectNextItemBeginningWithChar(int32_t p_iChar)
{
    if (p_iChar == 0) {
        return false;
    }
    const int32_t iUpper = SpinTextUpper(p_iChar);
    // Looks behind the selection first, then wraps round to the items before it. With Ann, Bob, Al
    // and Al selected, 'a' finds nothing after index 2 and then Ann at 0. The selected item itself
    // is not searched, so false comes back if it is the only match.
    int32_t iFound = FindFirstLetter(m_iSelected + 1, NumItems(), iUpper);
    if (iFound < 0) {
        iFound = FindFirstLetter(0, m_iSelected, iUpper);
    }
    if (iFound < 0) {
        return false;
    }
    Select(iFound);
    return true;
}

void CSpinCtrlText::StepUp()
{
    Select(m_iSelected <= 0 ? 0 : m_iSelected - 1);
    FireOnChange();
}

void CSpinCtrlText::StepDown()
{
    // With nothing selected, stepping down starts at the last item. Past the end, Select holds the
    // index, and the change event fires even though the selection stays.
    Select(m_iSelected < 0 ? NumItems() - 1 : m_iSelected + 1);
    FireOnChange();
}

bool CSpinCtrlText::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sEditChn && WefaSender(p_krMsg) == GetEdit().GetHandle()) {
        // Brings the index back in line with the field's text; it becomes -1 if no item matches.
        m_iSelected = FindItem(GetText());
        return true;
    }
    return CSpinCtrl::DispatchMessage(p_krMsg);
}

}  // namespace Weve
