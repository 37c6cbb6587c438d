#pragma once
// CSubscriptionMgr: UI windows follow changes of client objects. The object
// code reports changes during a frame (AddObjChange); once per frame Notify
// sends every subscribed window one "ObjChngC" event per changed object that
// concerns it, through the window manager.
#include "clnObjects/clnClntHndl.h"
#include "veskLogic/veskTechTreeDef.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ZEM {
class CAttribKeyMgr;
}

namespace cln {

constexpr const char* kpkSubscriptionChannel = "Zem.Client.SubscriptionMgr";

// The window manager as the subscriptions see it; window handle 0 is none.
class ISubscriptionWindows
{
public:
    virtual ~ISubscriptionWindows() = default;
    virtual bool KnowsWindow(uint32_t p_iWindow) const = 0;
    // Delivered before the call returns.
    virtual void SendMessage(const CEvtPointer& p_krEvt, uint32_t p_iWindow) = 0;
};

}  // namespace cln

class CSubscriptionMgr
{
public:
    static constexpr uint32_t CT_ObjBase = 0x1;
    static constexpr uint32_t CT_ObjInventory = 0x2;
    static constexpr uint32_t CT_ObjAttribs = 0x4;
    static constexpr uint32_t CT_NewPlayerChar = 0x8;
    static constexpr uint32_t CT_LostPlayerChar = 0x10;
    static constexpr uint32_t CT_TechTree = 0x20;
    static constexpr uint32_t CT_NewPlayerUnit = 0x40;
    static constexpr uint32_t CT_LostPlayerUnit = 0x80;
    static constexpr uint32_t CT_Owner = 0x100;
    static constexpr uint32_t CT_All = 0xFFFFFFFFu;
    // Header, handle, types, groups, the filter-change slot.
    static constexpr uint32_t kiEventBytes = 40;

    explicit CSubscriptionMgr(cln::ISubscriptionWindows& p_rxWindows) : m_rxWindows(p_rxWindows) {}
    CSubscriptionMgr(const CSubscriptionMgr&) = delete;
    CSubscriptionMgr& operator=(const CSubscriptionMgr&) = delete;

    // The attribute definitions behind the group names; none gives mask 0.
    void SetAttribDefs(const ZEM::CAttribKeyMgr* p_pkDefs) { m_pkAttribDefs = p_pkDefs; }

    void SubscribeObjChanges(uint32_t p_iRecv, CClntHndl p_xHandle, uint32_t p_dwTypes, const YStr& p_krGroups);
    void SubscribeObjChanges(uint32_t p_iRecv, uint32_t p_dwTypes, const YStr& p_krGroups)
    {
        SubscribeObjChanges(p_iRecv, CClntHndl(), p_dwTypes, p_krGroups);
    }
    void UnsubscribeObjChanges(uint32_t p_iRecv);
    // An entry whose types reach 0 goes, and a window without entries.
    void UnsubscribeObjChanges(uint32_t p_iRecv, CClntHndl p_xHandle, uint32_t p_dwTypes, const YStr& p_krGroups);
    void UnsubscribeObjChanges(uint32_t p_iRecv, uint32_t p_dwTypes, const YStr& p_krGroups)
    {
        UnsubscribeObjChanges(p_iRecv, CClntHndl(), p_dwTypes, p_krGroups);
    }
    uint32_t GetGroupMask(const YStr& p_krGroups) const;

    static CEvtClass GetEvtClass_ObjChange();
    static bool EvtGetData_ObjChange(const CEvtPointer& p_krEvt, CClntHndl& po_xrHandle, uint32_t& po_dwrTypes,
                                     uint32_t& po_dwrAttribGroups);
    // The filter changes of an event being delivered; null otherwise.
    const Vesk::CTechTreeDef* EvtGetData_ObjChangeTTFilterChanges(const CEvtPointer& p_krEvt) const;

    // Changes reported while Notify runs wait for the next one.
    void AddObjChange(CClntHndl p_xHandle, uint32_t p_dwTypes, uint32_t p_dwGroups,
                      const Vesk::CTechTreeDef* p_pkFilterChanges);
    void Notify();
    void Reset();

    int32_t NumReceivers() const { return static_cast<int32_t>(m_axReceivers.size()); }
    int32_t NumPending() const { return static_cast<int32_t>(m_axPending.size()); }

private:
    struct SEntry
    {
        CClntHndl m_xHandle;
        uint32_t m_dwTypes = 0;
        uint32_t m_dwGroups = 0;
        // In the view: the handle resolves to no object, so every object's
        // changes concern the entry.
        bool m_bAnyObj = false;
    };
    struct SReceiver
    {
        uint32_t m_iWindow = 0;
        std::vector<SEntry> m_axEntries;
    };
    struct SChange
    {
        CClntHndl m_xHandle;
        uint32_t m_dwTypes = 0;
        uint32_t m_dwGroups = 0;
        bool m_bHasFilters = false;
        Vesk::CTechTreeDef m_xFilters;
    };

    SReceiver* FindReceiver(uint32_t p_iWindow);
    void RemoveReceiver(uint32_t p_iWindow);
    void RefreshView();
    void NotifyChange(int32_t p_iChange);
    void Deliver(const SReceiver& p_krRecv, int32_t p_iChange);

    cln::ISubscriptionWindows& m_rxWindows;
    const ZEM::CAttribKeyMgr* m_pkAttribDefs = nullptr;
    std::vector<SReceiver> m_axReceivers;
    std::vector<SChange> m_axPending;
    // Handle value to index in the pending changes: reports of a busy frame
    // find their record without a walk.
    std::unordered_map<int32_t, size_t> m_mxPendingAt;
    // While Notify runs: the changes being delivered and the receivers as
    // they stood when the current change began.
    std::vector<SChange> m_axDelivering;
    std::vector<SReceiver> m_axView;
    bool m_bViewStale = true;
    bool m_bNotifying = false;
};
