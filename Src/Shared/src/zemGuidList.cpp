/*
 * Stores GUIDs in a growable array, with linear search, add-if-absent, removal, sorting and
 * order-sensitive comparison. The calls that clear, add, delete or resize run m_xEntryLife.End()
 * before they touch the array, and a refused index, GUID or size returns before that point,
 * leaving both as they were.
 */
#include "zem/zemGuidList.h"

#include <cstring>

namespace ZEM {

void CGuidList::Clear()
{
    m_xEntryLife.End();
    m_axEntries.Clear();
}

int32_t CGuidList::AddEntry(const CGuid& p_krGuid)
{
    m_xEntryLife.End();
    return m_axEntries.AddEntry(p_krGuid);
}

bool CGuidList::DeleteEntry(int32_t p_iIndex)
{
    if (EntryAt(p_iIndex) == nullptr) {
        return false;
    }
    m_xEntryLife.End();
    m_axEntries.DeleteEntry(p_iIndex);
    return true;
}

int32_t CGuidList::FindEntry(const CGuid& p_krGuid) const
{
    for (int32_t i = 0; i < m_axEntries.NumEntries(); ++i) {
        if (m_axEntries[i] == p_krGuid) {
            return i;
        }
    }
    return -1;
}

int32_t CGuidList::Include(const CGuid& p_krGuid)
{
    int32_t iIndex = FindEntry(p_krGuid);
    // AddEntry does not look for duplicates, so this is the path that keeps a GUID already present
    // at its old index.
    return iIndex >= 0 ? iIndex : AddEntry(p_krGuid);
}

bool CGuidList::RemEntry(const CGuid& p_krGuid)
{
    int32_t iIndex = FindEntry(p_krGuid);
    if (iIndex < 0) {
        return false;
    }
    m_xEntryLife.End();
    m_axEntries.DeleteEntry(iIndex);
    return true;
}

void CGuidList::Sort()
{
    // The upper bound is the last index, not the count, so an empty list passes 0 and -1.
    m_axEntries.QSort(0, m_axEntries.NumEntries() - 1,
                      [](const CGuid& p_krA, const CGuid& p_krB) { return p_krA.Compare(p_krB) < 0; });
}

bool CGuidList::Resize(int32_t p_iNewSize)
{
    if (p_iNewSize < 0 || p_iNewSize > kiMaxHandleListEntries) {
        return false;
    }
    m_xEntryLife.End();
    m_axEntries.SetArraySize(p_iNewSize);
    return true;
}

bool CGuidList::operator==(const CGuidList& p_krOther) const
{
    if (m_axEntries.NumEntries() != p_krOther.m_axEntries.NumEntries()) {
        return false;
    }
    for (int32_t i = 0; i < m_axEntries.NumEntries(); ++i) {
        // Position counts here: a list holding A, B differs from one holding B, A until both are
        // sorted.
        if (std::memcmp(m_axEntries[i].GetBytes(), p_krOther.m_axEntries[i].GetBytes(), CGuid::kiBytes) != 0) {
            return false;
        }
    }
    return true;
}

CGuid* CGuidList::EntryAt(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < m_axEntries.NumEntries() ? &m_axEntries[p_iIndex] : nullptr;
}

}  // namespace ZEM
