/*
 * Collects changes to objects and tells subscribed windows about them in batches. AddObjChange
 * merges what happens to one object into a single pending record; Notify takes the whole batch and
 * sends each interested window an event cut down to the types and attribute groups it asked for.
 * The event carries an index into the batch, so the filter list behind it can be read only while
 * Notify runs. Receivers live in one list, and delivery walks a copy of it that is renewed when
 * marked stale.
 */
#include "clnObjects/clnSubscriptionMgr.h"

#include "yem/yLog.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemLog.h"

#include <cstring>
#include <utility>

namespace {

// Payload offsets of the "ObjChngC" event.
constexpr uint32_t kiSubEvtHandle = 0;
constexpr uint32_t kiSubEvtTypes = 4;
constexpr uint32_t kiSubEvtGroups = 8;
// The last field ends at byte 16, so kiEventBytes must be at least that for the reads and writes
// to stay inside the payload.
constexpr uint32_t kiSubEvtSlot = 12;

template <class T>
T SubEvtRead(const CMsgBlock& p_krBlock, uint32_t p_iOffset)
{
    // Copying bytes avoids any demand on the payload's alignment. The size is not checked here;
    // readers go through SubEvtIsObjChange first.
    T xValue;
    std::memcpy(&xValue, p_krBlock.GetPayload() + p_iOffset, sizeof xValue);
    return xValue;
}

template <class T>
void SubEvtWrite(CMsgBlock& p_rxBlock, uint32_t p_iOffset, T p_xValue)
{
    std::memcpy(p_rxBlock.GetPayload() + p_iOffset, &p_xValue, sizeof p_xValue);
}

bool SubEvtIsObjChange(const CEvtPointer& p_krEvt)
{
    return p_krEvt && p_krEvt->HasTag(CSubscriptionMgr::GetEvtClass_ObjChange()) &&
           p_krEvt->m_iSize >= CSubscriptionMgr::kiEventBytes;
}

}  // namespace

CSubscriptionMgr::SReceiver* CSubscriptionMgr::FindReceiver(uint32_t p_iWindow)
{
    for (SReceiver& rxRecv : m_axReceivers) {
        if (rxRecv.m_iWindow == p_iWindow) {
            return &rxRecv;
        }
    }
    return nullptr;
}

void CSubscriptionMgr::RemoveReceiver(uint32_t p_iWindow)
{
    for (size_t i = 0; i < m_axReceivers.size(); ++i) {
        if (m_axReceivers[i].m_iWindow == p_iWindow) {
            m_axReceivers.erase(m_axReceivers.begin() + static_cast<std::ptrdiff_t>(i));
            m_bViewStale = true;
            return;
        }
    }
}

// Each window has one receiver and each handle one entry in it, so repeated calls widen an
// existing subscription. Window 0 is ignored.
void CSubscriptionMgr::SubscribeObjChanges(uint32_t p_iRecv, CClntHndl p_xHandle, uint32_t p_dwTypes,
                                           const YStr& p_krGroups)
{
    if (p_iRecv == 0) {
        return;
    }
    SReceiver* pxRecv = FindReceiver(p_iRecv);
    if (pxRecv == nullptr) {
        m_axReceivers.push_back(SReceiver{p_iRecv, {}});
        // Taken after push_back, because growing the vector may move its elements.
        pxRecv = &m_axReceivers.back();
    }
    SEntry* pxEntry = nullptr;
    for (SEntry& rxEntry : pxRecv->m_axEntries) {
        if (rxEntry.m_xHandle == p_xHandle) {
            pxEntry = &rxEntry;
            break;
        }
    }
    if (pxEntry == nullptr) {
        pxRecv->m_axEntries.push_back(SEntry{p_xHandle, 0, 0});
        pxEntry = &pxRecv->m_axEntries.back();
    }
    pxEntry->m_dwTypes |= p_dwTypes;
    // Tests the merged types, not just this call's: a window already watching attributes can add
    // groups with p_dwTypes 0.
    if ((pxEntry->m_dwTypes & CT_ObjAttribs) != 0) {
        pxEntry->m_dwGroups |= GetGroupMask(p_krGroups);
    }
    m_bViewStale = true;
}

void CSubscriptionMgr::UnsubscribeObjChanges(uint32_t p_iRecv)
{
    if (p_iRecv != 0) {
        RemoveReceiver(p_iRecv);
    }
}

void CSubscriptionMgr::UnsubscribeObjChanges(uint32_t p_iRecv, CClntHndl p_xHandle, uint32_t p_dwTypes,
                                             const YStr& p_krGroups)
{
    SReceiver* pxRecv = p_iRecv == 0 ? nullptr : FindReceiver(p_iRecv);
    if (pxRecv == nullptr) {
        return;
    }
    std::vector<SEntry>& rxEntries = pxRecv->m_axEntries;
    for (size_t i = 0; i < rxEntries.size(); ++i) {
        SEntry& rxEntry = rxEntries[i];
        if (rxEntry.m_xHandle != p_xHandle) {
            continue;
        }
        rxEntry.m_dwTypes &= ~p_dwTypes;
        // Groups are reduced only if the attribute type survives the line above. Passing types 0
        // and a mask of 2 against groups 3 leaves group 1.
        if ((rxEntry.m_dwTypes & CT_ObjAttribs) != 0) {
            rxEntry.m_dwGroups &= ~GetGroupMask(p_krGroups);
        }
        // Kept while it still has types, whatever its groups.
        if (rxEntry.m_dwTypes == 0) {
            rxEntries.erase(rxEntries.begin() + static_cast<std::ptrdiff_t>(i));
        }
        m_bViewStale = true;
        break;
    }
    // A receiver without entries must go, or Reset would report it as a window that forgot to
    // unsubscribe.
    if (rxEntries.empty()) {
        RemoveReceiver(p_iRecv);
    }
}

uint32_t CSubscriptionMgr::GetGroupMask(const YStr& p_krGroups) const
{
    // With no attribute definitions the mask is 0, and a subscription made then receives no
    // attribute changes, since Deliver strips that type when no group is shared.
    return m_pkAttribDefs == nullptr ? 0 : m_pkAttribDefs->GetGroupMask(p_krGroups);
}

CEvtClass CSubscriptionMgr::GetEvtClass_ObjChange()
{
    static const CEvtClass ms_xClass = CEvtClass::MakeChannelTag("ObjChngC");
    return ms_xClass;
}

// The outputs are written only if the event has the right tag and enough bytes.
bool CSubscriptionMgr::EvtGetData_ObjChange(const CEvtPointer& p_krEvt, CClntHndl& po_xrHandle, uint32_t& po_dwrTypes,
                                            uint32_t& po_dwrAttribGroups)
{
    if (!SubEvtIsObjChange(p_krEvt)) {
        return false;
    }
    po_xrHandle = CClntHndl(SubEvtRead<int32_t>(*p_krEvt, kiSubEvtHandle));
    po_dwrTypes = SubEvtRead<uint32_t>(*p_krEvt, kiSubEvtTypes);
    po_dwrAttribGroups = SubEvtRead<uint32_t>(*p_krEvt, kiSubEvtGroups);
    return true;
}

const Vesk::CTechTreeDef* CSubscriptionMgr::EvtGetData_ObjChangeTTFilterChanges(const CEvtPointer& p_krEvt) const
{
    if (!m_bNotifying || !SubEvtIsObjChange(p_krEvt)) {
        return nullptr;
    }
    // The slot is an index into the changes being delivered; a kept event
    // from an earlier frame must not reach another object's list.
    const int32_t iSlot = SubEvtRead<int32_t>(*p_krEvt, kiSubEvtSlot);
    if (iSlot < 0 || iSlot >= static_cast<int32_t>(m_axDelivering.size())) {
        return nullptr;
    }
    const SChange& krChange = m_axDelivering[static_cast<size_t>(iSlot)];
    if (!krChange.m_bHasFilters || krChange.m_xHandle.AsInt() != SubEvtRead<int32_t>(*p_krEvt, kiSubEvtHandle)) {
        return nullptr;
    }
    // Points into the batch being delivered, which Notify clears at its end; a handler that needs
    // the list longer must copy it.
    return &krChange.m_xFilters;
}

// The map leads from a handle to its place in m_axPending. Those places stay right because the
// list only grows until Notify takes it and clears the map.
void CSubscriptionMgr::AddObjChange(CClntHndl p_xHandle, uint32_t p_dwTypes, uint32_t p_dwGroups,
                                    const Vesk::CTechTreeDef* p_pkFilterChanges)
{
    const auto itAt = m_mxPendingAt.find(p_xHandle.AsInt());
    if (itAt != m_mxPendingAt.end()) {
        SChange& rxChange = m_axPending[itAt->second];
        rxChange.m_dwTypes |= p_dwTypes;
        rxChange.m_dwGroups |= p_dwGroups;
        if (p_pkFilterChanges != nullptr && (p_dwTypes & CT_TechTree) != 0) {
            // Types and groups add up over several calls, but a newer filter list replaces the
            // older one.
            rxChange.m_xFilters = *p_pkFilterChanges;
            rxChange.m_bHasFilters = true;
        }
        return;
    }
    m_mxPendingAt.emplace(p_xHandle.AsInt(), m_axPending.size());
    m_axPending.emplace_back();
    SChange& rxNew = m_axPending.back();
    rxNew.m_xHandle = p_xHandle;
    rxNew.m_dwTypes = p_dwTypes;
    rxNew.m_dwGroups = p_dwGroups;
    if (p_pkFilterChanges != nullptr) {
        rxNew.m_xFilters = *p_pkFilterChanges;
        rxNew.m_bHasFilters = true;
    }
}

void CSubscriptionMgr::Notify()
{
    // A handler calling Notify again would clear the batch the outer loop is still walking.
    if (m_bNotifying) {
        return;
    }
    m_bNotifying = true;
    m_axDelivering.clear();
    // Swapping leaves an empty pending list, so changes reported by handlers wait for the next
    // Notify instead of extending this one. The map must be emptied with it, as its indices refer
    // to the old list.
    std::swap(m_axDelivering, m_axPending);
    m_mxPendingAt.clear();
    for (size_t i = 0; i < m_axDelivering.size(); ++i) {
        NotifyChange(static_cast<int32_t>(i));
    }
    m_axDelivering.clear();
    m_axView.clear();
    m_bViewStale = true;
    m_bNotifying = false;
}

void CSubscriptionMgr::RefreshView()
{
    // Handles are resolved here, not per change: objects die only in the
    // frame's deletion step, never while Notify runs.
    m_axView = m_axReceivers;
    for (SReceiver& rxRecv : m_axView) {
        for (SEntry& rxEntry : rxRecv.m_axEntries) {
            // An entry whose handle is not valid watches all objects; Deliver relies on this flag.
            rxEntry.m_bAnyObj = !rxEntry.m_xHandle.IsValid();
        }
    }
    m_bViewStale = false;
}

void CSubscriptionMgr::NotifyChange(int32_t p_iChange)
{
    // Handlers may subscribe, unsubscribe or destroy windows: the walk goes
    // over a copy taken when the change began.
    if (m_bViewStale) {
        RefreshView();
    }
    for (const SReceiver& krRecv : m_axView) {
        if (!m_rxWindows.KnowsWindow(krRecv.m_iWindow)) {
            // The copy may still list a window that unsubscribed properly and was then destroyed;
            // only one still in the live list earns the warning. Removing it there does not
            // disturb this loop, which walks the copy.
            if (FindReceiver(krRecv.m_iWindow) != nullptr) {
                ZEM::LogPrint(cln::kpkSubscriptionChannel, kiLogWarn,
                              "Notify: Window with handle %d didn't unsubscribe object changes",
                              static_cast<int32_t>(krRecv.m_iWindow));
                RemoveReceiver(krRecv.m_iWindow);
            }
            continue;
        }
        Deliver(krRecv, p_iChange);
    }
}

// Sends a window at most one event per change. The first entry that matches by object and type
// decides, even if its groups leave nothing to send; later entries are not looked at.
void CSubscriptionMgr::Deliver(const SReceiver& p_krRecv, int32_t p_iChange)
{
    // The reference holds while handlers run, because new changes go to m_axPending and not to
    // this list.
    const SChange& krChange = m_axDelivering[static_cast<size_t>(p_iChange)];
    for (const SEntry& krEntry : p_krRecv.m_axEntries) {
        if ((krEntry.m_xHandle != krChange.m_xHandle && !krEntry.m_bAnyObj) ||
            (krEntry.m_dwTypes & krChange.m_dwTypes) == 0) {
            continue;
        }
        uint32_t dwTypes = krEntry.m_dwTypes & krChange.m_dwTypes;
        const uint32_t dwGroups = krEntry.m_dwGroups & krChange.m_dwGroups;
        // Groups 6 against a change of 3 share group 2, and the attribute type stays. Against a
        // change of 1 nothing is shared, so that type is dropped while other matching types are
        // still sent.
        if (dwGroups == 0) {
            dwTypes &= ~CT_ObjAttribs;
        }
        if (dwTypes != 0) {
            CEvtPointer xEvt(AllocMessage(GetEvtClass_ObjChange(), kiEventBytes, 0));
            if (!xEvt) {
                return;
            }
            SubEvtWrite(*xEvt, kiSubEvtHandle, krChange.m_xHandle.AsInt());
            SubEvtWrite(*xEvt, kiSubEvtTypes, dwTypes);
            SubEvtWrite(*xEvt, kiSubEvtGroups, dwGroups);
            SubEvtWrite(*xEvt, kiSubEvtSlot, p_iChange);
            m_rxWindows.SendMessage(xEvt, p_krRecv.m_iWindow);
        }
        return;
    }
}

// Logs each receiver still registered, then drops them all. Pending changes are not touched.
void CSubscriptionMgr::Reset()
{
    for (const SReceiver& krRecv : m_axReceivers) {
        ZEM::LogPrint(cln::kpkSubscriptionChannel, kiLogWarn,
                      "Reset: Window with handle %d didn't unsubscribe object changes",
                      static_cast<int32_t>(krRecv.m_iWindow));
    }
    m_axReceivers.clear();
    m_bViewStale = true;
}
