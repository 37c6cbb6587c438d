#pragma once
// A list of GUIDs as scripts keep them: duplicates allowed, order kept
// until sorted.
#include "yem/DynArray.h"
#include "yem/yGuid.h"
#include "zem/zemHndlList.h"

#include <cstdint>

namespace ZEM {

class CGuidList
{
public:
    int32_t NumEntries() const { return m_axEntries.NumEntries(); }
    void Clear();
    // Appends also a GUID already present.
    int32_t AddEntry(const CGuid& p_krGuid);
    // False outside the list; nothing removed.
    bool DeleteEntry(int32_t p_iIndex);
    int32_t FindEntry(const CGuid& p_krGuid) const;
    // The index of an equal entry, else the new entry's.
    int32_t Include(const CGuid& p_krGuid);
    bool RemEntry(const CGuid& p_krGuid);
    // Ascending by the GUID comparison.
    void Sort();
    // New entries are null GUIDs; false (list unchanged) below 0 or above
    // the handle lists' cap.
    bool Resize(int32_t p_iNewSize);
    // Same count and every entry byte-equal at the same index.
    bool operator==(const CGuidList& p_krOther) const;
    // Null outside the list.
    CGuid* EntryAt(int32_t p_iIndex);
    // What script references to the entries are tied to.
    const CClassInstance::CLifePtr& GetEntryLife() const { return m_xEntryLife.Get(); }

private:
    DynArray<CGuid> m_axEntries;
    CEntryLife m_xEntryLife;
};

}  // namespace ZEM
