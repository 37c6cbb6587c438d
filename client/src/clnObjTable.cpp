/*
 * Stores object pointers in pool slots and hands out a handle for each. Find accepts a handle only
 * while it is the current one of its slot, and Release goes through Find, so releasing the same
 * handle twice fails the second time.
 */
#include "clnObjTable.h"

#include "clnObjLog.h"
#include "zem/zemLog.h"

namespace cln {

CClntHndl CObjTable::Add(CObj* p_pxObj)
{
    // A negative head means no free slot to reuse, so only then does the limit matter.
    if (m_xSlots.GetHead() < 0 && m_xSlots.GetCapacity() >= m_iMaxSlots) {
        ZEM::LogPrint(kpkObjMgrChannel, kiLogError, "AddObj: all %d object slots are taken", m_iMaxSlots);
        return CClntHndl();
    }
    const int32_t iSlot = m_xSlots.Alloc();
    *m_xSlots.Get(iSlot) = p_pxObj;
    return CClntHndl(static_cast<int32_t>(m_xIssued.NewHandle(iSlot)));
}

bool CObjTable::Release(CClntHndl p_xHandle)
{
    if (Find(p_xHandle) == nullptr) {
        return false;
    }
    const int32_t iSlot = YIssuedHandles::SlotOf(static_cast<uint32_t>(p_xHandle.AsInt()));
    m_xSlots.Free(iSlot);
    m_xIssued.Advance(iSlot);
    return true;
}

CObj* CObjTable::Find(CClntHndl p_xHandle) const
{
    const uint32_t iHandle = static_cast<uint32_t>(p_xHandle.AsInt());
    if (!m_xIssued.IsCurrent(iHandle)) {
        return nullptr;
    }
    return GetSlot(YIssuedHandles::SlotOf(iHandle));
}

CObj* CObjTable::GetSlot(int32_t p_iSlot) const
{
    CObj* const* ppxObj = m_xSlots.Get(p_iSlot);
    return ppxObj != nullptr ? *ppxObj : nullptr;
}

void CObjTable::Reset()
{
    // Has to come before Clear, because IsUsed selects the slots whose handles go stale.
    for (int32_t i = 0; i < m_xSlots.GetCapacity(); ++i) {
        if (m_xSlots.IsUsed(i)) {
            m_xIssued.Advance(i);
        }
    }
    m_xSlots.Clear();
}

}  // namespace cln
