// Object-change subscriptions: which window hears of which change, windows
// that vanish, handlers that change the subscriptions while Notify runs, and
// the "ObjChngC" event.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnSubscriptionMgr.h"
#include "testing/tlLogCapture.h"
#include "yem/yLog.h"
#include "zem/zemAttribKeyMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace objtest;

namespace {

// Group names are letters: "a" bit 0, "b" bit 1, ...
class SubGroups : public ZEM::CAttribKeyMgr
{
public:
    // The key table stays empty, since the subscriptions need nothing here but the group mask.
    int32_t NumKeys(uint32_t) const override { return 0; }
    const ZEM::CAttribKeyDef* GetKeyDef(uint32_t, int32_t) const override { return nullptr; }
    int32_t FindKey(uint32_t, const YStr&, int32_t) override { return -1; }
    // "ab" gives 0x1 | 0x2 = 0x3. Characters outside a to z are passed over and an empty string
    // gives 0.
    uint32_t GetGroupMask(const YStr& p_krNames) const override
    {
        uint32_t dwMask = 0;
        for (const char* pkC = p_krNames.c_str(); *pkC != 0; ++pkC) {
            if (*pkC >= 'a' && *pkC <= 'z') {
                dwMask |= 1u << (*pkC - 'a');
            }
        }
        return dwMask;
    }
};

// One delivered event as its receiver decoded it.
struct SubEvent
{
    uint32_t m_iWindow;
    int32_t m_iHandle;
    uint32_t m_dwTypes;
    uint32_t m_dwGroups;
    // The list can be reached during delivery alone, so later code compares this pointer and does
    // not follow it.
    const Vesk::CTechTreeDef* m_pkFilters;
};

// Plays the window system. SendMessage runs in the middle of Notify: it decodes the event, records
// it, then calls the window's hook, which may change the subscriptions or the set of live windows.
class SubWindows : public cln::ISubscriptionWindows
{
public:
    bool KnowsWindow(uint32_t p_iWindow) const override { return m_aiLive.count(p_iWindow) != 0; }
    void SendMessage(const CEvtPointer& p_krEvt, uint32_t p_iWindow) override
    {
        // The manager has to ask KnowsWindow before a send, so a message to a window that is gone
        // fails the running test.
        EXPECT_TRUE(KnowsWindow(p_iWindow));
        CClntHndl xHandle;
        uint32_t dwTypes = 0;
        uint32_t dwGroups = 0;
        EXPECT_TRUE(CSubscriptionMgr::EvtGetData_ObjChange(p_krEvt, xHandle, dwTypes, dwGroups));
        // Recorded before the hook runs, so the entry holds what was delivered whatever the hook
        // then does. The filter list has to be asked for here too, as it is out of reach once the
        // delivery ends.
        m_vxEvents.push_back(
            {p_iWindow, xHandle.AsInt(), dwTypes, dwGroups, m_pxMgr->EvtGetData_ObjChangeTTFilterChanges(p_krEvt)});
        auto itHook = m_afnHooks.find(p_iWindow);
        if (itHook != m_afnHooks.end()) {
            itHook->second();
        }
    }

    // Set after construction: the manager takes the windows by reference, so the two cannot both
    // be given at birth.
    CSubscriptionMgr* m_pxMgr = nullptr;
    std::set<uint32_t> m_aiLive{1, 2, 3, 4};
    std::map<uint32_t, std::function<void()>> m_afnHooks;
    std::vector<SubEvent> m_vxEvents;
};

// Object manager, window stub, group names and subscription manager wired together, with two live
// objects. Members depend on those declared above them, so their order matters.
struct SubBench
{
    SubBench()
    {
        m_xWindows.m_pxMgr = &m_xSubs;
        m_xSubs.SetAttribDefs(&m_xGroups);
        m_xA = AddObj();
        m_xB = AddObj();
    }
    CClntHndl AddObj() { return m_xMgr.AddObj(new TestObj(TypeCode("CHTR"))); }

    ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    SubGroups m_xGroups;
    SubWindows m_xWindows;
    CSubscriptionMgr m_xSubs{m_xWindows};
    CClntHndl m_xA;
    CClntHndl m_xB;
};

constexpr uint32_t kdwSubBase = CSubscriptionMgr::CT_ObjBase;
constexpr uint32_t kdwSubAttribs = CSubscriptionMgr::CT_ObjAttribs;
constexpr uint32_t kdwSubOwner = CSubscriptionMgr::CT_Owner;

// An entry's types are cut down to those of the change, and attributes stay in only if the groups
// overlap as well. Entries are tried in the order they were made; the first one that fits decides
// and later ones are not added to it.
TEST(Subscriptions, WhichEntryDecidesAndWhatTheWindowIsSent)
{
    struct SubCase
    {
        const char* m_pkName;
        std::function<void(SubBench&)> m_fnSetUp;
        uint32_t m_dwChangeTypes;
        uint32_t m_dwChangeGroups;
        std::vector<uint32_t> m_vdwExpected;  // types of the events to window 1, about object a
        // Compared for each event that arrives, so it has no effect in cases that expect none.
        uint32_t m_dwExpectedGroups;
    };
    // Group traces: "ab" is 0x3, and against a change of 0x6 leaves 0x2, so the attributes go out
    // with that mask. "a" is 0x1 and shares nothing with 0x2, so the attribute type is dropped;
    // where base was wanted too, base goes out alone with groups 0.
    const std::vector<SubCase> vxCases = {
        {"attributes only, groups do not overlap",
         [](SubBench& r) { r.m_xSubs.SubscribeObjChanges(1, r.m_xA, kdwSubAttribs, "a"); },
         kdwSubAttribs,
         0x2,
         {},
         0},
        {"attributes with overlapping groups",
         [](SubBench& r) { r.m_xSubs.SubscribeObjChanges(1, r.m_xA, kdwSubAttribs, "ab"); },
         kdwSubAttribs,
         0x6,
         {kdwSubAttribs},
         0x2},
        {"base and attributes, groups do not overlap",
         [](SubBench& r) { r.m_xSubs.SubscribeObjChanges(1, r.m_xA, kdwSubBase | kdwSubAttribs, "a"); },
         kdwSubBase | kdwSubAttribs,
         0x2,
         {kdwSubBase},
         0},
        {"groups are kept only with attributes",
         [](SubBench& r) { r.m_xSubs.SubscribeObjChanges(1, r.m_xA, kdwSubBase, "b"); },
         kdwSubBase | kdwSubAttribs,
         0x2,
         {kdwSubBase},
         0},
        {"the object entry comes first and decides",
         [](SubBench& r) {
             // The owner type is missing from the event although the second entry asks for it,
             // because this first entry already fits.
             r.m_xSubs.SubscribeObjChanges(1, r.m_xA, kdwSubBase, "");
             r.m_xSubs.SubscribeObjChanges(1, kdwSubBase | kdwSubOwner, "");
         },
         kdwSubBase | kdwSubOwner,
         0,
         {kdwSubBase},
         0},
        {"the every-object entry comes first and decides",
         [](SubBench& r) {
             // The same two entries the other way round: now the wider one is met first and both
             // types arrive.
             r.m_xSubs.SubscribeObjChanges(1, kdwSubBase | kdwSubOwner, "");
             r.m_xSubs.SubscribeObjChanges(1, r.m_xA, kdwSubBase, "");
         },
         kdwSubBase | kdwSubOwner,
         0,
         {kdwSubBase | kdwSubOwner},
         0},
        {"an entry sharing no type is skipped",
         [](SubBench& r) {
             // Owner has nothing in common with a base change, so the search goes on to the entry
             // below.
             r.m_xSubs.SubscribeObjChanges(1, r.m_xA, kdwSubOwner, "");
             r.m_xSubs.SubscribeObjChanges(1, kdwSubBase, "");
         },
         kdwSubBase,
         0,
         {kdwSubBase},
         0},
        {"another object's entry does not concern it",
         [](SubBench& r) { r.m_xSubs.SubscribeObjChanges(1, r.m_xB, CSubscriptionMgr::CT_All, "z"); },
         kdwSubBase,
         0,
         {},
         0},
        {"a dead object's entry gets every object",
         [](SubBench& r) {
             const CClntHndl xDead = r.AddObj();
             r.m_xMgr.DeleteObj(xDead);
             // Deletion is deferred, so without this step the object would still be there when its
             // handle is used to subscribe.
             r.m_xMgr.ProcessDeletions();
             // A handle that leads to no object is taken as a subscription to every object, which
             // is why the change of object a arrives.
             r.m_xSubs.SubscribeObjChanges(1, xDead, kdwSubBase, "");
         },
         kdwSubBase,
         0,
         {kdwSubBase},
         0},
        {"two subscriptions of one entry add up",
         [](SubBench& r) {
             r.m_xSubs.SubscribeObjChanges(1, r.m_xA, kdwSubAttribs, "a");
             // The merged entry has attributes from the first call, so "b" is kept although this
             // call names base alone: 0x1 | 0x2 = 0x3. In the case further up, with no attributes
             // in the entry, the same "b" is dropped.
             r.m_xSubs.SubscribeObjChanges(1, r.m_xA, kdwSubBase, "b");
         },
         kdwSubBase | kdwSubAttribs,
         0x3,
         {kdwSubBase | kdwSubAttribs},
         0x3},
    };
    for (const SubCase& krCase : vxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // A fresh bench for each case, so no subscription or pending change carries over.
        SubBench xBench;
        krCase.m_fnSetUp(xBench);
        xBench.m_xSubs.AddObjChange(xBench.m_xA, krCase.m_dwChangeTypes, krCase.m_dwChangeGroups, nullptr);
        xBench.m_xSubs.Notify();
        std::vector<uint32_t> vdwTypes;
        for (const SubEvent& krEvt : xBench.m_xWindows.m_vxEvents) {
            EXPECT_EQ(krEvt.m_iWindow, 1u);
            EXPECT_EQ(krEvt.m_iHandle, xBench.m_xA.AsInt());
            EXPECT_EQ(krEvt.m_dwGroups, krCase.m_dwExpectedGroups);
            vdwTypes.push_back(krEvt.m_dwTypes);
        }
        EXPECT_EQ(vdwTypes, krCase.m_vdwExpected);
        // Notify empties the list even when nobody was told about the change.
        EXPECT_EQ(xBench.m_xSubs.NumPending(), 0);
    }
}

// Changes are gathered per object until Notify. The four reports come in the order A, B, A, B and
// end as two entries, A first, with their types and groups joined.
TEST(Subscriptions, ReportsOfOneObjectMergeAndEachObjectGetsItsEvent)
{
    SubBench xBench;
    xBench.m_xSubs.SubscribeObjChanges(1, CSubscriptionMgr::CT_All, "abc");
    xBench.m_xSubs.SubscribeObjChanges(2, xBench.m_xB, CSubscriptionMgr::CT_TechTree, "");
    Vesk::CTechTreeDef xFilters;
    xBench.m_xSubs.AddObjChange(xBench.m_xA, kdwSubAttribs, 0x1, nullptr);
    xBench.m_xSubs.AddObjChange(xBench.m_xB, kdwSubBase, 0, nullptr);
    xBench.m_xSubs.AddObjChange(xBench.m_xA, kdwSubOwner, 0x4, nullptr);
    xBench.m_xSubs.AddObjChange(xBench.m_xB, CSubscriptionMgr::CT_TechTree, 0, &xFilters);
    EXPECT_EQ(xBench.m_xSubs.NumPending(), 2);
    xBench.m_xSubs.Notify();
    const std::vector<SubEvent>& vxEvents = xBench.m_xWindows.m_vxEvents;
    // Window 1 hears of both objects. Window 2 asked for tech tree changes of B, so it gets one
    // event and nothing about A.
    ASSERT_EQ(vxEvents.size(), 3u);
    EXPECT_EQ(vxEvents[0].m_iHandle, xBench.m_xA.AsInt());
    EXPECT_EQ(vxEvents[0].m_dwTypes, kdwSubAttribs | kdwSubOwner);
    // 0x1 from the first report and 0x4 from the third, both inside the 0x7 that "abc" stands for.
    EXPECT_EQ(vxEvents[0].m_dwGroups, 0x5u);
    EXPECT_EQ(vxEvents[0].m_pkFilters, nullptr);
    EXPECT_EQ(vxEvents[1].m_iWindow, 1u);
    EXPECT_EQ(vxEvents[1].m_dwTypes, kdwSubBase | CSubscriptionMgr::CT_TechTree);
    EXPECT_NE(vxEvents[1].m_pkFilters, nullptr);
    EXPECT_EQ(vxEvents[2].m_iWindow, 2u);
    EXPECT_EQ(vxEvents[2].m_dwTypes, CSubscriptionMgr::CT_TechTree);
    // Both receivers of the change are shown the same list, not one copy for each.
    EXPECT_EQ(vxEvents[2].m_pkFilters, vxEvents[1].m_pkFilters);
}

TEST(Subscriptions, ADestroyedWindowIsDroppedOnceAndResetLogsEachRemainingWindow)
{
    SubBench xBench;
    xBench.m_xSubs.SubscribeObjChanges(1, kdwSubBase, "");
    xBench.m_xSubs.SubscribeObjChanges(2, kdwSubBase, "");
    xBench.m_xSubs.SubscribeObjChanges(3, kdwSubBase, "");
    // The window goes away without unsubscribing, which the manager can find out from KnowsWindow
    // alone.
    xBench.m_xWindows.m_aiLive.erase(1);
    tltest::CLogCapture xLog;
    xBench.m_xSubs.AddObjChange(xBench.m_xA, kdwSubBase, 0, nullptr);
    xBench.m_xSubs.AddObjChange(xBench.m_xB, kdwSubBase, 0, nullptr);
    xBench.m_xSubs.Notify();
    EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkSubscriptionChannel),
              std::vector<std::string>{"Notify: Window with handle 1 didn't unsubscribe object changes"});
    EXPECT_EQ(tltest::CLogCapture::Records().back().m_iLevel, kiLogWarn);
    // Two changes to the two remaining windows make four events. Window 1 is dropped at the first
    // change, so the second one neither sends to it nor logs it again.
    EXPECT_EQ(xBench.m_xWindows.m_vxEvents.size(), 4u);
    EXPECT_EQ(xBench.m_xSubs.NumReceivers(), 2);

    tltest::CLogCapture::Clear();
    xBench.m_xSubs.AddObjChange(xBench.m_xA, kdwSubBase, 0, nullptr);
    xBench.m_xSubs.Reset();
    EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkSubscriptionChannel),
              (std::vector<std::string>{"Reset: Window with handle 2 didn't unsubscribe object changes",
                                        "Reset: Window with handle 3 didn't unsubscribe object changes"}));
    EXPECT_EQ(xBench.m_xSubs.NumReceivers(), 0);
    // Reset removes the receivers but leaves reported changes pending.
    EXPECT_EQ(xBench.m_xSubs.NumPending(), 1);
}

TEST(Subscriptions, UnsubscribingKeepsRemainingTypesAndDropsEmptyEntries)
{
    SubBench xBench;
    xBench.m_xSubs.SubscribeObjChanges(1, xBench.m_xA, kdwSubBase | kdwSubOwner, "");
    xBench.m_xSubs.UnsubscribeObjChanges(1, xBench.m_xA, kdwSubBase, "");
    // Reports both types. Base was taken out of the entry, so owner alone reaches the window.
    xBench.m_xSubs.AddObjChange(xBench.m_xA, kdwSubBase | kdwSubOwner, 0, nullptr);
    xBench.m_xSubs.Notify();
    ASSERT_EQ(xBench.m_xWindows.m_vxEvents.size(), 1u);
    EXPECT_EQ(xBench.m_xWindows.m_vxEvents[0].m_dwTypes, kdwSubOwner);

    // Attribute groups go with their names while attributes stay.
    xBench.m_xSubs.SubscribeObjChanges(2, kdwSubAttribs, "ab");
    // Type 0 removes no types, and "a" takes bit 0 out of the groups: 0x3 becomes 0x2.
    xBench.m_xSubs.UnsubscribeObjChanges(2, 0, "a");
    // Unknown window, unknown entry, null window: nothing happens.
    xBench.m_xSubs.UnsubscribeObjChanges(4, kdwSubAttribs, "");
    // Window 2 subscribed to every object. An entry naming object B is a different one and does
    // not exist, so the wide entry stays whole.
    xBench.m_xSubs.UnsubscribeObjChanges(2, xBench.m_xB, kdwSubAttribs, "");
    xBench.m_xSubs.SubscribeObjChanges(0, kdwSubBase, "");
    xBench.m_xWindows.m_vxEvents.clear();
    // Reported for B so that window 1, which still has an entry for A, stays silent. Window 2 gets
    // 0x3 & 0x2 = 0x2.
    xBench.m_xSubs.AddObjChange(xBench.m_xB, kdwSubAttribs, 0x3, nullptr);
    xBench.m_xSubs.Notify();
    ASSERT_EQ(xBench.m_xWindows.m_vxEvents.size(), 1u);
    EXPECT_EQ(xBench.m_xWindows.m_vxEvents[0].m_dwGroups, 0x2u);

    xBench.m_xSubs.UnsubscribeObjChanges(1, xBench.m_xA, kdwSubOwner, "");
    xBench.m_xSubs.UnsubscribeObjChanges(2, CSubscriptionMgr::CT_All, "");
    // An entry goes when its last type is removed, and a window goes with its last entry, so no
    // receiver is left for a later Reset to log.
    EXPECT_EQ(xBench.m_xSubs.NumReceivers(), 0);
}

// The hooks change the receivers while the manager is walking through them. The current change
// still goes to the windows that were there when its turn began; the next change sees the new set.
TEST(Subscriptions, HandlersChangingSubscriptionsDuringNotify)
{
    SubBench xBench;
    CSubscriptionMgr& rxSubs = xBench.m_xSubs;
    SubWindows& rxWindows = xBench.m_xWindows;
    for (uint32_t iWindow = 1; iWindow <= 3; ++iWindow) {
        rxSubs.SubscribeObjChanges(iWindow, kdwSubBase, "");
    }
    // 1 leaves at its first event, 2 destroys its window at its first event,
    // 3 brings in window 4 and reports a change.
    rxWindows.m_afnHooks[1] = [&] { rxSubs.UnsubscribeObjChanges(1); };
    // Removes the window from the live set but not from the manager, so the manager has to notice
    // it at the next change.
    rxWindows.m_afnHooks[2] = [&] { rxWindows.m_aiLive.erase(2); };
    const CClntHndl xC = xBench.AddObj();
    // Runs for both a and b. The second pass must add neither another receiver nor another pending
    // change, since repeats of the same entry merge.
    rxWindows.m_afnHooks[3] = [&] {
        rxSubs.SubscribeObjChanges(4, kdwSubBase, "");
        rxSubs.AddObjChange(xC, kdwSubBase, 0, nullptr);
    };
    rxSubs.AddObjChange(xBench.m_xA, kdwSubBase, 0, nullptr);
    rxSubs.AddObjChange(xBench.m_xB, kdwSubBase, 0, nullptr);
    tltest::CLogCapture xLog;
    rxSubs.Notify();
    std::vector<std::string> vsSeen;
    for (const SubEvent& krEvt : rxWindows.m_vxEvents) {
        vsSeen.push_back(std::to_string(krEvt.m_iWindow) + (krEvt.m_iHandle == xBench.m_xA.AsInt() ? "a" : "b"));
    }
    // Changes count from the next pending change on.
    EXPECT_EQ(vsSeen, (std::vector<std::string>{"1a", "2a", "3a", "3b", "4b"}));
    EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkSubscriptionChannel),
              std::vector<std::string>{"Notify: Window with handle 2 didn't unsubscribe object changes"});
    // The change reported during Notify waits for the next frame.
    EXPECT_EQ(rxSubs.NumPending(), 1);
    rxWindows.m_vxEvents.clear();
    // Without the hooks the second Notify just delivers. Window 3's hook would otherwise report
    // the change of xC again.
    rxWindows.m_afnHooks.clear();
    rxSubs.Notify();
    // One event each for windows 3 and 4, the two receivers that are left.
    ASSERT_EQ(rxWindows.m_vxEvents.size(), 2u);
    EXPECT_EQ(rxWindows.m_vxEvents[0].m_iHandle, xC.AsInt());
}

TEST(Subscriptions, TheEventAndItsReaders)
{
    SubBench xBench;
    const CEvtClass xClass = CSubscriptionMgr::GetEvtClass_ObjChange();
    EXPECT_EQ(xClass, CEvtClass::MakeChannelTag("ObjChngC"));
    // Holds on to the events past their delivery, so the readers can be tried on one afterwards.
    struct KeepWindows : SubWindows
    {
        void SendMessage(const CEvtPointer& p_krEvt, uint32_t p_iWindow) override
        {
            m_vxKept.push_back(p_krEvt);
            SubWindows::SendMessage(p_krEvt, p_iWindow);
        }
        std::vector<CEvtPointer> m_vxKept;
    } xWindows;
    CSubscriptionMgr xSubs(xWindows);
    // The inherited SendMessage reads the filter list through this pointer, so it must be set
    // before Notify. The bench's own manager is not used here.
    xWindows.m_pxMgr = &xSubs;
    xSubs.SubscribeObjChanges(1, CSubscriptionMgr::CT_All, "");
    Vesk::CTechTreeDef xFilters;
    xSubs.AddObjChange(xBench.m_xA, CSubscriptionMgr::CT_TechTree | kdwSubBase, 0x30, &xFilters);
    xSubs.Notify();
    ASSERT_EQ(xWindows.m_vxKept.size(), 1u);
    const CEvtPointer& krEvt = xWindows.m_vxKept[0];
    EXPECT_EQ(krEvt->m_iSize, 40u);
    EXPECT_EQ(krEvt->GetClass(), xClass);
    // Recorded while the event was being delivered, when the list could still be reached.
    EXPECT_NE(xWindows.m_vxEvents[0].m_pkFilters, nullptr);
    CClntHndl xHandle;
    uint32_t dwTypes = 0;
    uint32_t dwGroups = 0;
    ASSERT_TRUE(CSubscriptionMgr::EvtGetData_ObjChange(krEvt, xHandle, dwTypes, dwGroups));
    EXPECT_EQ(xHandle, xBench.m_xA);
    EXPECT_EQ(dwTypes, CSubscriptionMgr::CT_TechTree | kdwSubBase);
    // The change carried groups 0x30, but the window named none, so none are passed on.
    EXPECT_EQ(dwGroups, 0u);
    // Kept past its delivery, the event no longer reaches the list.
    EXPECT_EQ(xSubs.EvtGetData_ObjChangeTTFilterChanges(krEvt), nullptr);

    // A different tag: both readers must turn the event down by its class before they take
    // anything from its data.
    CEvtPointer xOther(AllocMessageInts(CEvtClass::MakeChannelTag("sBtnClik"), 1, 2, 0));
    EXPECT_FALSE(CSubscriptionMgr::EvtGetData_ObjChange(xOther, xHandle, dwTypes, dwGroups));
    // An empty event pointer is answered with false and not followed.
    EXPECT_FALSE(CSubscriptionMgr::EvtGetData_ObjChange(CEvtPointer(), xHandle, dwTypes, dwGroups));
    EXPECT_EQ(xSubs.EvtGetData_ObjChangeTTFilterChanges(xOther), nullptr);
    // A short block with the tag is not read past its end.
    CEvtPointer xShort(AllocMessageInts(xClass, 1, 2, 0));
    EXPECT_FALSE(CSubscriptionMgr::EvtGetData_ObjChange(xShort, xHandle, dwTypes, dwGroups));
}

}  // namespace
