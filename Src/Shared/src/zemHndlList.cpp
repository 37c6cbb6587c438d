/*
 * Keeps CHndl values in a growable array and finds them by linear search, first match first.
 * Clearing, adding, deleting and resizing call m_xEntryLife.End() and then alter the array; a
 * refused index, handle or size returns earlier and changes nothing.
 */
#include "zem/zemHndlList.h"

namespace ZEM {

void CHndlList::Clear()
{
    m_xEntryLife.End();
    m_axEntries.Clear();
}

bool CHndlList::DeleteEntry(int32_t p_iIndex)
{
    if (EntryAt(p_iIndex) == nullptr) {
        return false;
    }
    m_xEntryLife.End();
    m_axEntries.DeleteEntry(p_iIndex);
    return true;
}

int32_t CHndlList::FindEntry(const CHndl& p_krHndl) const
{
    for (int32_t i = 0; i < m_axEntries.NumEntries(); ++i) {
        if (m_axEntries[i] == p_krHndl) {
            return i;
        }
    }
    return -1;
}

int32_t CHndlList::Include(const CHndl& p_krHndl)
{
    int32_t iIndex = FindEntry(p_krHndl);
    // A handle already in the list keeps its index and m_xEntryLife is not ended; a new one goes
    // through AddEntry.
    return iIndex >= 0 ? iIndex : AddEntry(p_krHndl);
}

int32_t CHndlList::AddEntry(const CHndl& p_krHndl)
{
    m_xEntryLife.End();
    return m_axEntries.AddEntry(p_krHndl);
}

bool CHndlList::RemEntry(const CHndl& p_krHndl)
{
    int32_t iIndex = FindEntry(p_krHndl);
    if (iIndex < 0) {
        return false;
    }
    m_xEntryLife.End();
    m_axEntries.DeleteEntry(iIndex);
    return true;
}

bool CHndlList::Resize(int32_t p_iNewSize)
{
    if (p_iNewSize < 0 || p_iNewSize > kiMaxHandleListEntries) {
        return false;
    }
    m_xEntryLife.End();
    m_axEntries.SetArraySize(p_iNewSize);
    return true;
}

CHndl* CHndlList::EntryAt(int32_t p_iIndex)
{
    // The pointer aims into the array itself, so don't keep it across a call that adds, deletes or
    // resizes.
    return p_iIndex >= 0 && p_iIndex < m_axEntries.NumEntries() ? &m_axEntries[p_iIndex] : nullptr;
}

const CHndl* CHndlList::EntryAt(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_axEntries.NumEntries() ? &m_axEntries[p_iIndex] : nullptr;
}

}  // namespace ZEM
