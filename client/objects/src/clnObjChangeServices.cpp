/*
 * Passes object changes to the subscription manager and unit additions and removals to the player
 * who holds the unit list. The unit calls all fetch that player through UnitListPlayer, which also
 * links the player's own changes to the same subscriptions. Without such a player they do nothing.
 */
#include "clnObjects/clnObjChangeServices.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnPlayer.h"

#include "clnObjects/clnSubscriptionMgr.h"
#include "zem/zemObjClassMgrBase.h"

namespace cln {

void CObjChangeServices::AddObjChange(CClntHndl p_xHandle, uint32_t p_dwChanges, uint32_t p_dwAttribGroups,
                                      const Vesk::CTechTreeDef* p_pkFilterChanges)
{
    m_rxSubscriptions.AddObjChange(p_xHandle, p_dwChanges, p_dwAttribGroups, p_pkFilterChanges);
}

uint32_t CObjChangeServices::GetSubscriptionGroupMask(const char* p_pkName)
{
    // The attribute definitions are set again before the lookup, so the mask rests on the class
    // manager of the moment; without one they are set to null.
    RefreshAttribDefs();
    return m_rxSubscriptions.GetGroupMask(YStr(p_pkName != nullptr ? p_pkName : ""));
}

void CObjChangeServices::RefreshAttribDefs()
{
    ZEM::CObjClassMgrBase* pxClasses = GetClassMgr();
    m_rxSubscriptions.SetAttribDefs(pxClasses != nullptr ? &pxClasses->GetKeyMgr() : nullptr);
}

CPlayer* CObjChangeServices::UnitListPlayer()
{
    CPlayer* pxPlayer = GetUnitListPlayer();
    // A sink already in place is kept. The new one captures the subscription manager's address,
    // not this object, so the manager must outlive the sink.
    if (pxPlayer != nullptr && !pxPlayer->HasChangeSink()) {
        CSubscriptionMgr* pxSubscriptions = &m_rxSubscriptions;
        pxPlayer->SetChangeSink([pxSubscriptions](CClntHndl p_xHandle, uint32_t p_dwChange) {
            pxSubscriptions->AddObjChange(p_xHandle, p_dwChange, 0, nullptr);
        });
    }
    return pxPlayer;
}

void CObjChangeServices::AddPlayerUnit(CClntHndl p_xHandle)
{
    if (CPlayer* pxPlayer = UnitListPlayer()) {
        pxPlayer->AddObject(p_xHandle);
    }
}

void CObjChangeServices::RemovePlayerUnit(CClntHndl p_xHandle)
{
    if (CPlayer* pxPlayer = UnitListPlayer()) {
        pxPlayer->RemoveObject(p_xHandle);
    }
}

void CObjChangeServices::OnPlayerObjRemoved(CObj& p_rxObj)
{
    if (CPlayer* pxPlayer = UnitListPlayer()) {
        pxPlayer->RemoveObject(p_rxObj.GetHandle());
    }
}

}  // namespace cln
