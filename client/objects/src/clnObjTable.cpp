/*
 * Hands out handles for objects and takes them back. A handle has the slot number in its low 16
 * bits and a generation above them. The issued list runs beside the slots and keeps each slot's
 * current handle and object; the generation moves on at both Add and Release.
 */
#include "clnObjects/clnObjTable.h"

#include "clnObjects/clnObjLog.h"
#include "zem/zemLog.h"

namespace cln {

CClntHndl CObjTable::Add(CObj* p_pxObj)
{
    if (m_xSlots.GetHead() < 0 && m_xSlots.GetCapacity() >= m_iMaxSlots) {
        ZEM::LogPrint(kpkObjMgrChannel, kiLogError, "AddObj: all %d object slots are taken", m_iMaxSlots);
        return CClntHndl();
    }
    const int32_t iSlot = m_xSlots.Alloc();
    *m_xSlots.Get(iSlot) = p_pxObj;
    if (static_cast<size_t>(iSlot) >= m_vxIssued.size()) {
        // Grows in steps of sixteen entries: slot 0 makes room for 16, slot 16 for 32.
        m_vxIssued.resize(static_cast<size_t>((iSlot + 16) & ~15));
    }
    Advance(iSlot);
    m_vxIssued[static_cast<size_t>(iSlot)].m_pxObj = p_pxObj;
    return CClntHndl(static_cast<int32_t>(m_vxIssued[static_cast<size_t>(iSlot)].m_iHandle));
}

void CObjTable::Advance(int32_t p_iSlot)
{
    uint32_t& riEntry = m_vxIssued[static_cast<size_t>(p_iSlot)].m_iHandle;
    riEntry = (YIssuedHandles::NextGeneration(riEntry >> 16) << 16) | static_cast<uint32_t>(p_iSlot);
}

bool CObjTable::Release(CClntHndl p_xHandle)
{
    if (Find(p_xHandle) == nullptr) {
        return false;
    }
    const int32_t iSlot = p_xHandle.AsInt() & 0xFFFF;
    m_xSlots.Free(iSlot);
    Advance(iSlot);
    m_vxIssued[static_cast<size_t>(iSlot)].m_pxObj = nullptr;
    return true;
}

void CObjTable::Reset()
{
    // Used slots must be advanced before Clear, which forgets which ones were used. The issued
    // list itself stays, so generations carry on and do not start over.
    for (int32_t i = 0; i < m_xSlots.GetCapacity(); ++i) {
        if (m_xSlots.IsUsed(i)) {
            Advance(i);
            m_vxIssued[static_cast<size_t>(i)].m_pxObj = nullptr;
        }
    }
    m_xSlots.Clear();
}

}  // namespace cln
