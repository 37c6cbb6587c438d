/*
 * Builds the property rows for flag items and link items and writes edited texts back into them.
 * Flag rows come first, one per entry, followed by an age row and a level row for the classes that
 * have them; link rows follow the actor's list of link names. Count, read and write work out the
 * row positions separately, so a change to the order must be made in all three. They must also be
 * called with the same ERows value, or a row index can mean different things.
 */
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemFlags.h"
#include "clnSeq/clnItemLink.h"

#include <algorithm>
#include <iterator>

namespace {

// The stored age and level are indexes into these tables, so reordering the names changes the
// meaning of stored values.
constexpr const char* kapkSeqAges[] = {"No Ages", "Age 1", "Age 2", "Age 3", "Age 4", "Age 5"};
constexpr const char* kapkSeqLevels[] = {"Con 0", "Con 1", "Con 2", "Con 3", "Con 4 (Std)", "Dest 1", "Dest 2"};
constexpr const char* kpkSeqNoChange = "No Change";

bool SeqClassIs(uint32_t p_dwClass, const char* p_pkCode)
{
    return cln::SeqCodeOf(p_pkCode) == p_dwClass;
}

// The item's rows and the actor's flags control offer the level row to
// different classes, and the full level list to different ones.
bool SeqHasLevelRow(uint32_t p_dwClass, CItemFlags::ERows p_eRows)
{
    // The actor's control offers the level row to "Fiel" and not to "Towe", the item's own rows
    // the other way round; the other three classes have it in both.
    const char* pkFourth = p_eRows == CItemFlags::ERows::Actor ? "Fiel" : "Towe";
    return SeqClassIs(p_dwClass, pkFourth) || SeqClassIs(p_dwClass, "Wall") || SeqClassIs(p_dwClass, "Ship") ||
           SeqClassIs(p_dwClass, "Bldg");
}

bool SeqHasFullLevels(uint32_t p_dwClass, CItemFlags::ERows p_eRows)
{
    // "Ship" gets the short list in both places, and so does "Towe" where it has the row at all.
    return SeqClassIs(p_dwClass, "Bldg") || SeqClassIs(p_dwClass, "Wall") ||
           (p_eRows == CItemFlags::ERows::Actor && SeqClassIs(p_dwClass, "Fiel"));
}

// The index of the text among the names; -1 ("No Change") when absent.
template <size_t N>
int32_t SeqChoiceIndex(const char* const (&p_rapkNames)[N], const YStr& p_krText)
{
    for (size_t i = 0; i < N; ++i) {
        if (p_krText == YStr(p_rapkNames[i])) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

template <size_t N>
const char* SeqChoiceName(const char* const (&p_rapkNames)[N], int32_t p_iValue)
{
    // Both -1 and an index past the table show as "No Change", so SeqChoiceIndex and this function
    // undo each other for the names in the table.
    return p_iValue >= 0 && p_iValue < static_cast<int32_t>(N) ? p_rapkNames[p_iValue] : kpkSeqNoChange;
}

PropRowDesc SeqChoiceRow(const char* p_pkChoices, const char* p_pkValue)
{
    PropRowDesc xRow;
    xRow.m_iKind = kiPropText;
    xRow.m_sChoices = p_pkChoices;
    xRow.m_sValue = p_pkValue;
    return xRow;
}

}  // namespace

namespace cln {

// Packs up to four characters into one number, the first in the lowest byte: "Bldg" becomes
// 0x67646C42. A shorter text leaves the upper bytes 0.
uint32_t SeqCodeOf(const char* p_pkCode)
{
    uint32_t dwCode = 0;
    for (int32_t i = 0; i < 4 && p_pkCode[i] != 0; ++i) {
        // The cast to uint8_t comes first because a plain char may be signed, and a negative one
        // would set the higher bytes as well.
        dwCode |= static_cast<uint32_t>(static_cast<uint8_t>(p_pkCode[i])) << (8 * i);
    }
    return dwCode;
}

}  // namespace cln

int32_t CItemFlags::FlagRowCount(ERows p_eRows) const
{
    const int32_t iEntries = static_cast<int32_t>(m_vxEntries.size());
    // "Bldg" has both the age row and the level row; the other classes have at most the level row.
    if (SeqClassIs(m_dwClass, "Bldg")) {
        return iEntries + 2;
    }
    return iEntries + (SeqHasLevelRow(m_dwClass, p_eRows) ? 1 : 0);
}

PropRowDesc CItemFlags::GetFlagRow(int32_t p_iRow, ERows p_eRows) const
{
    const int32_t iEntries = static_cast<int32_t>(m_vxEntries.size());
    if (p_iRow >= 0 && p_iRow < iEntries) {
        const SeqFlagEntry& krEntry = m_vxEntries[static_cast<size_t>(p_iRow)];
        PropRowDesc xRow;
        xRow.m_iKind = kiPropTriState;
        xRow.m_sLabel = krEntry.m_sName;
        xRow.m_sChoices = krEntry.m_iMode == SeqFlagEntry::kiEnabled    ? "enabled"
                          : krEntry.m_iMode == SeqFlagEntry::kiDisabled ? "disabled"
                                                                        : "nochange";
        return xRow;
    }
    const bool bBldg = SeqClassIs(m_dwClass, "Bldg");
    if (bBldg && p_iRow == iEntries) {
        return SeqChoiceRow("No Change\tNo Ages\tAge 1\tAge 2\tAge 3\tAge 4\tAge 5",
                            SeqChoiceName(kapkSeqAges, m_iAge));
    }
    // The level row follows the age row if there is one. With 3 entries, "Bldg" has its age in row
    // 3 and its level in row 4, while "Wall" has its level in row 3.
    if (SeqHasLevelRow(m_dwClass, p_eRows) && p_iRow == iEntries + (bBldg ? 1 : 0)) {
        return SeqChoiceRow(SeqHasFullLevels(m_dwClass, p_eRows)
                                ? "No Change\tCon 0\tCon 1\tCon 2\tCon 3\tCon 4 (Std)\tDest 1\tDest 2"
                                : "No Change\tCon 4 (Std)\tDest 1\tDest 2",
                            SeqChoiceName(kapkSeqLevels, m_iConstruction));
    }
    return PropRowDesc();
}

void CItemFlags::SetFlagRow(int32_t p_iRow, const YStr& p_krText, ERows p_eRows)
{
    const int32_t iEntries = static_cast<int32_t>(m_vxEntries.size());
    if (p_iRow >= 0 && p_iRow < iEntries) {
        // Text other than "enabled" and "disabled" counts as no change.
        m_vxEntries[static_cast<size_t>(p_iRow)].m_iMode = p_krText == YStr("enabled")    ? SeqFlagEntry::kiEnabled
                                                           : p_krText == YStr("disabled") ? SeqFlagEntry::kiDisabled
                                                                                          : SeqFlagEntry::kiNoChange;
        return;
    }
    const bool bBldg = SeqClassIs(m_dwClass, "Bldg");
    if (bBldg && p_iRow == iEntries) {
        // "Age 2" is stored as 2, while "No Change" is not in the table and is stored as -1.
        m_iAge = SeqChoiceIndex(kapkSeqAges, p_krText);
    } else if (SeqHasLevelRow(m_dwClass, p_eRows) && p_iRow == iEntries + (bBldg ? 1 : 0)) {
        // The index is looked up in the full table even when the row offered the short list, so
        // "Dest 1" is stored as 5 in both cases.
        m_iConstruction = SeqChoiceIndex(kapkSeqLevels, p_krText);
    }
}

std::unique_ptr<CItemPropCtrl> CItemFlags::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlFlags>(p_pxWindow, *this);
}

int32_t CItemLink::LinkRowCount() const
{
    return GetActor() != nullptr ? static_cast<int32_t>(GetActor()->GetLinkNames().size()) : 0;
}

PropRowDesc CItemLink::GetLinkRow(int32_t p_iRow) const
{
    PropRowDesc xRow;
    // LinkRowCount is 0 without an actor, so this check also covers the uses of GetActor() below.
    if (p_iRow < 0 || p_iRow >= LinkRowCount()) {
        return xRow;
    }
    const SeqLinkName& krName = GetActor()->GetLinkNames()[static_cast<size_t>(p_iRow)];
    xRow.m_iKind = kiPropLink;
    xRow.m_sLabel = krName.m_sName;
    xRow.m_sChoices = "NoChange";
    // A link without an entry keeps "NoChange". The loop does not stop at a match, so with
    // duplicate codes the last entry decides.
    for (const SeqLinkEntry& krEntry : m_vxEntries) {
        if (krEntry.m_dwCode == krName.m_dwCode) {
            xRow.m_sChoices = krEntry.m_iMode == SeqLinkEntry::kiClear ? YStr("Clear") : krEntry.m_sTarget;
        }
    }
    // The link control is given the actor's GUID through the value field; the current target is in
    // m_sChoices.
    xRow.m_sValue = GetActor()->GetGuid().ToString();
    return xRow;
}

bool CItemLink::SetLinkRow(int32_t p_iRow, const YStr& p_krText)
{
    if (p_iRow < 0 || p_iRow >= LinkRowCount()) {
        return false;
    }
    // The row index is turned into the link's code, because entries are matched by code and not by
    // their place in the list.
    SetLink(GetActor()->GetLinkNames()[static_cast<size_t>(p_iRow)].m_dwCode, p_krText);
    return true;
}

std::unique_ptr<CItemPropCtrl> CItemLink::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlLink>(p_pxWindow, *this);
}
