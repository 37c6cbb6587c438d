/*
 * Starts effects on objects, either at once, at a later game time, or when an animation crosses an
 * event. Later ones wait in m_xPendingEffects under the owner's handle, and StepPendingEffects
 * starts those that Tick reports as due, provided the handle still leads to an object.
 */
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"

bool CObjMgr::ScheduleEffect(CObj& p_rxOwner, const ZEM::CEffectInfo& p_krInfo, double p_fStart)
{
    if (p_fStart == -1.0) {
        m_rxServices.StartEffect(&p_rxOwner, p_krInfo);
        return true;
    }
    return m_xPendingEffects.Schedule(p_rxOwner.GetHandle(), p_fStart, m_rxServices.GetGameTime(), p_krInfo);
}

void CObjMgr::TriggerAnimEvents(CObj& p_rxObj, int32_t p_iEventIndex, int32_t p_iFrom, int32_t p_iTo)
{
    const int32_t iSet = p_rxObj.GetGfxSetIndex();
    const int32_t iEntry = p_rxObj.GetGfxEntryIndex();
    // The lookup key packs the set above a 16-bit entry, so set 2 and entry 5 give 0x20005. A
    // larger entry would spill into the set.
    if (iSet < 0 || iSet > 0x7FFF || iEntry < 0 || iEntry > 0xFFFF) {
        return;
    }
    const CClntHndl kxOwner = p_rxObj.GetHandle();
    for (const ZEM::CEffectInfo* pkInfo : m_xAnimEvents.Between((iSet << 16) | iEntry, p_iEventIndex, p_iFrom, p_iTo)) {
        // An effect's start may end the object.
        CObj* pxOwner = kxOwner.GetObj();
        if (pxOwner == nullptr) {
            return;
        }
        m_rxServices.StartEffect(pxOwner, *pkInfo);
    }
}

void CObjMgr::StepPendingEffects()
{
    m_vxDueEffects.clear();
    m_xPendingEffects.Tick(m_rxServices.GetGameTime(), m_vxDueEffects);
    for (const cln::SPendingEffect& krDue : m_vxDueEffects) {
        if (CObj* pxOwner = GetObjByHandle(krDue.m_xOwner)) {
            m_rxServices.StartEffect(pxOwner, krDue.m_xInfo);
        }
    }
}
