#pragma once
// The object services' share of the object-change subscriptions: the
// changes that server updates report, and the attribute-group masks of
// subscription names, go to the application's subscription manager. The
// group names are read through the object classes' attribute definitions.
// The local player's objects go to the unit lists of the mode's player
// record, whose gains and losses are object changes too.
#include "clnObjects/clnObjServices.h"

class CPlayer;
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

    // The record holding the local player's unit lists; null while the
    // current mode has none (then nothing is listed).
    virtual CPlayer* GetUnitListPlayer() { return nullptr; }
    void AddPlayerUnit(CClntHndl p_xHandle) override;
    void RemovePlayerUnit(CClntHndl p_xHandle) override;
    // Called while the removed object's handle still resolves.
    void OnPlayerObjRemoved(CObj& p_rxObj) override;

    CSubscriptionMgr& GetSubscriptions() { return m_rxSubscriptions; }

private:
    CPlayer* UnitListPlayer();

    CSubscriptionMgr& m_rxSubscriptions;
};

}  // namespace cln
