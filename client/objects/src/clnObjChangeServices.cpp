#include "clnObjects/clnObjChangeServices.h"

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
    RefreshAttribDefs();
    return m_rxSubscriptions.GetGroupMask(YStr(p_pkName != nullptr ? p_pkName : ""));
}

void CObjChangeServices::RefreshAttribDefs()
{
    ZEM::CObjClassMgrBase* pxClasses = GetClassMgr();
    m_rxSubscriptions.SetAttribDefs(pxClasses != nullptr ? &pxClasses->GetKeyMgr() : nullptr);
}

}  // namespace cln
