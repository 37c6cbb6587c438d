#pragma once
// CClientInventory: the client's read-only copy of what a unit or building
// carries, as the server sends it with the object's update: a capacity and
// the carried objects as handles, in the server's order.
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnObjList.h"
#include "yem/yFourCC.h"

#include <cstdint>

class YArc;

class CClientInventory
{
public:
    static constexpr const char* kpkChannel = "Zem.Client.Inventory";

    // Reads an update: size, count, then the items' GUIDs. Items the client
    // does not know (yet) are dropped. False when the update is damaged
    // (negative count, cut short): the list is then empty, the size kept.
    // Writing is not supported: a log line, and nothing is written.
    bool DoYArc(YArc& p_rxArc);
    void RemoveAll() { m_xItems.Clear(); }

    // ---- script methods ----
    // Some item is a live object of that type.
    bool Check(CFourCC p_xType) const;
    int32_t Count() const { return m_xItems.NumEntries(); }
    // The first index of the handle, -1 when absent.
    int32_t FindItem(CClntHndl p_xItem) const { return m_xItems.FindEntry(p_xItem); }
    // The null handle outside 0..Count() - 1.
    CClntHndl GetItem(int32_t p_iIndex) const;
    int32_t GetSize() const { return m_iSize; }

private:
    bool ReadItems(YArc& p_rxArc, int32_t p_iCount);

    int32_t m_iSize = 0;
    CObjList m_xItems;
};
