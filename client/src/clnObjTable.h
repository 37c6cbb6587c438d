#pragma once
// The object manager's slots and handles: a pool of object pointers on the
// base library's free list and the table of the handle last issued for each
// slot. Registration and removal each advance the slot's generation, and a
// reset keeps the generations, so no handle survives into a later object.
#include "clnClntHndl.h"
#include "yem/yHandleTable.h"

#include <algorithm>
#include <cstdint>

class CObj;

namespace cln {

class CObjTable
{
public:
    static constexpr int32_t kiMaxSlots = YIssuedHandles::kiMaxSlots;

    // A smaller limit than the handles' 65,536 slots is for tests.
    explicit CObjTable(int32_t p_iMaxSlots = kiMaxSlots) : m_iMaxSlots(std::clamp(p_iMaxSlots, 0, kiMaxSlots)) {}

    // A slot for the object and its new handle; none (with a log line) when
    // all slots are taken.
    CClntHndl Add(CObj* p_pxObj);
    // Frees the slot of a live handle and makes the handle stale.
    bool Release(CClntHndl p_xHandle);
    // Null for -1, a slot outside the table or a stale generation.
    CObj* Find(CClntHndl p_xHandle) const;

    // Slot iteration: capacity and whether a slot holds an object.
    int32_t GetCapacity() const { return m_xSlots.GetCapacity(); }
    int32_t GetUsed() const { return m_xSlots.GetUsed(); }
    // The object of a used slot, null for a free one.
    CObj* GetSlot(int32_t p_iSlot) const;

    // Empties the pool; generations stay, every handle issued goes stale.
    void Reset();

private:
    int32_t m_iMaxSlots;
    YFreeList<CObj*> m_xSlots;
    YIssuedHandles m_xIssued;
};

}  // namespace cln
