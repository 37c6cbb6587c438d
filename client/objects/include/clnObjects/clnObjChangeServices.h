#pragma once
// The object services' share of the object-change subscriptions: the
// changes that server updates report, and the attribute-group masks of
// subscription names, go to the application's subscription manager. The
// group names are read through the object classes' attribute definitions.
#include "clnObjects/clnObjServices.h"

class CSubscriptionMgr;

namespace cln {

class CObjChangeServices : public IObjServices
{
public:
    explicit CObjChangeServices(CSubscriptionMgr& p_rxSubscriptions) : m_rxSubscriptions(p_rxSubscriptions) {}

    void AddObjChange(CClntHndl p_xHandle, uint32_t p_dwChanges, uint32_t p_dwAttribGroups,
                      const Vesk::CTechTreeDef* p_pkFilterChanges) override;
    uint32_t GetSubscriptionGroupMask(const char* p_pkName) override;
    // The attribute definitions of the current object classes, none without
    // a class table; asked again on every use, as the table may come and go.
    void RefreshAttribDefs();

    CSubscriptionMgr& GetSubscriptions() { return m_rxSubscriptions; }

private:
    CSubscriptionMgr& m_rxSubscriptions;
};

}  // namespace cln
