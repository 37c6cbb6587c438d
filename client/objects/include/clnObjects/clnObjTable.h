#pragma once
// The object manager's slots and handles: a pool of object pointers on the
// base library's free list and the table of the handle last issued for each
// slot. Registration and removal each advance the slot's generation, and a
// reset keeps the generations, so no handle survives into a later object.
// Resolving a handle is two array reads and a compare.
#include "clnObjects/clnClntHndl.h"
#include "yem/yHandleTable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
    CObj* Find(CClntHndl p_xHandle) const
    {
        const uint32_t iHandle = static_cast<uint32_t>(p_xHandle.AsInt());
        const uint32_t iSlot = iHandle & 0xFFFF;
        // The issued entry of a slot is never -1, so -1 finds nothing too.
        if (iSlot >= m_vxIssued.size() || m_vxIssued[iSlot].m_iHandle != iHandle) {
            return nullptr;
        }
        return m_vxIssued[iSlot].m_pxObj;
    }

    // Slot iteration: capacity and whether a slot holds an object.
    int32_t GetCapacity() const { return m_xSlots.GetCapacity(); }
    int32_t GetUsed() const { return m_xSlots.GetUsed(); }
    // The object of a used slot, null for a free one.
    CObj* GetSlot(int32_t p_iSlot) const
    {
        CObj* const* ppxObj = m_xSlots.Get(p_iSlot);
        return ppxObj != nullptr ? *ppxObj : nullptr;
    }

    // Empties the pool; generations stay, every handle issued goes stale.
    void Reset();

private:
    void Advance(int32_t p_iSlot);

    int32_t m_iMaxSlots;
    YFreeList<CObj*> m_xSlots;
    // Per slot the last handle issued (slot in the low half, generation in
    // the high half) and the object while the slot is used, side by side so
    // that resolving reads one entry; grown by 16 zeroed entries.
    struct TIssued
    {
        uint32_t m_iHandle = 0;
        CObj* m_pxObj = nullptr;
    };
    std::vector<TIssued> m_vxIssued;
};

}  // namespace cln
