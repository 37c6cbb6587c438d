// The object-change subscriptions and the selection as the program wires
// them: server updates applied by the object manager reach real windows of
// the UI toolkit through the object services and the toolkit's window
// manager; the game mode's selection follows the manager's frame.
#include "ClnObjClientModeSupport.h"
#include "../../../Wefa/tests/WefaPlatformStandIn.h"
#include "clnApp/clnGameInst.h"
#include "clnApp/clnModeSwitch.h"
#include "clnObjects/clnObjChangeServices.h"
#include "clnObjects/clnPlayer.h"
#include "clnApp/clnRenderHooks.h"
#include "clnObjects/clnSubscriptionMgr.h"
#include "clnObjects/clnSubscriptionWindows.h"
#include "clnObjects/clnObjLog.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yPropDB.h"
#include "zem/zemObjClassMgrBase.h"
#include "zem/zemUpdateFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace objtest;

namespace {

using CT = CSubscriptionMgr;

// Only texts that match p_krText in full count, so a changed word in a log message gives 0 rather
// than a near match. The caller needs a CLogCapture of its own alive while the messages are
// logged.
int32_t WireCount(const char* p_pkChannel, const std::string& p_krText)
{
    const std::vector<std::string> vsTexts = tltest::CLogCapture::Texts(p_pkChannel);
    return static_cast<int32_t>(std::count(vsTexts.begin(), vsTexts.end(), p_krText));
}

// A window's script side: what its HandleMessage is given, as the game's
// UI scripts read it.
class WireWindowScript : public Weve::CWindowScriptObject
{
public:
    // Each object change becomes one line of three decimal numbers, "handle types groups", which
    // the tests compare as text. A message that EvtGetData_ObjChange() does not recognise is still
    // answered with true but leaves no line, so an empty m_vsHeard means no object change came,
    // not that no message did.
    int32_t CallMethod(const char* p_pkMethod, const Weve::SScriptArgs& p_krArgs) override
    {
        if (std::string(p_pkMethod) != "HandleMessage" || p_krArgs.m_pxMessage == nullptr) {
            return Weve::kiScriptNoMethod;
        }
        CClntHndl xHandle;
        uint32_t dwTypes = 0;
        uint32_t dwGroups = 0;
        if (CSubscriptionMgr::EvtGetData_ObjChange(*p_krArgs.m_pxMessage, xHandle, dwTypes, dwGroups)) {
            m_vsHeard.push_back(std::to_string(xHandle.AsInt()) + " " + std::to_string(dwTypes) + " " +
                                std::to_string(dwGroups));
        }
        return Weve::kiScriptTrue;
    }
    YStr GetClassName() const override { return "CWireWindow"; }
    // Empty because the scripts are local variables of the test bodies; a delete here would be
    // given stack memory.
    void DeleteInstance() override {}

    std::vector<std::string> m_vsHeard;
};

// The program's services for the subscriptions, over a test mode and an
// object class table whose attribute categories are "pos stats debug".
class WireServices : public cln::CObjChangeServices
{
public:
    // The order of the category names fixes their bits: pos is 1, stats 2 and debug 4. The
    // expected masks further down depend on it, so a name put in front of these would shift them
    // all.
    explicit WireServices(CSubscriptionMgr& p_rxSubs) : cln::CObjChangeServices(p_rxSubs)
    {
        CPropDB xDB;
        EXPECT_TRUE(xDB.LoadFromString("Root {\n categories = 'pos stats debug'\n}\n").IsOk());
        m_xClasses.GetKeyMgr().LoadFromDB(xDB, "attribs_def.txt");
    }
    // Read at each call, so a test can take the mode away halfway and give it back by changing
    // m_pxMode.
    CClient* GetMode() override { return m_pxMode; }
    ZEM::CObjClassMgrBase* GetClassMgr() override { return m_bHasClasses ? &m_xClasses : nullptr; }
    CPlayer* GetUnitListPlayer() override { return m_bUnitLists ? &m_xUnitPlayer : nullptr; }

    CClient* m_pxMode = nullptr;
    // Outlives the object manager, whose deletions still reach it.
    CPlayer m_xUnitPlayer;
    // While this is false GetUnitListPlayer() gives null, so owner changes have no player whose
    // lists they could fill.
    bool m_bUnitLists = false;
    ZEM::CObjClassMgrBase m_xClasses;
    bool m_bHasClasses = true;
};

class ObjChangeWiringTest : public ::testing::Test
{
protected:
    // The order counts. A manager left by an earlier test is shut first, then the platform is set,
    // and only then does Get() bring up the manager that is to use it.
    void SetUp() override
    {
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        Weve::CWindowMgr::Get().SetScriptSystem(&m_xScripts);
        m_xServices.m_pxMode = &m_xMode;
    }
    // Windows go by handle and not by pointer, because a test may have deleted one itself; the
    // loop relies on GetWindow() giving null for such a handle, as deleting null does nothing. The
    // platform pointer is cleared last since m_xPlatform dies with the fixture while the static
    // setting would keep pointing at it.
    void TearDown() override
    {
        for (Weve::CWindowHandle iWindow : m_aiWindows) {
            delete Weve::CWindowMgr::Get().GetWindow(iWindow);
        }
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    // The fixture keeps the handle and deletes the window in TearDown(). The script stays the
    // caller's.
    Weve::CWindowHandle Window(WireWindowScript& p_rxScript)
    {
        auto* pxWindow = new Weve::CWindow();
        pxWindow->AttachScriptObject(&p_rxScript);
        m_aiWindows.push_back(pxWindow->GetHandle());
        return pxWindow->GetHandle();
    }
    // The argument is the server's handle, which ApplyOwner() addresses. Subscriptions and events
    // use the client handle from GetHandle(), and the two need not be equal. The object is handed
    // to the manager, so tests do not delete it.
    TestObj* Add(int32_t p_iSrvHandle)
    {
        auto* pxObj = new TestObj(TypeCode("CHTR"), p_iSrvHandle);
        m_xMgr.AddObj(pxObj);
        return pxObj;
    }
    // One "SGObjCmd" 13 record: a new owner for the server handle.
    void ApplyOwner(int32_t p_iSrvHandle, int32_t p_iOwner)
    {
        CPayloadBytes xBatch;
        xBatch.Put(int32_t{1}).Put(0.0);
        xBatch.Put(uint16_t{12}).Put(static_cast<uint32_t>(p_iSrvHandle)).Put(ZEM::UF_Owner).Put(p_iOwner);
        // A failed ASSERT leaves only this helper; the calling test carries on with the owner
        // unchanged.
        ASSERT_TRUE(m_xMgr.HandleObjCmd(ObjCmd(13, xBatch)));
    }
    // The frame tick's step, after the mode's update.
    void Frame() { m_xSubs.Notify(); }

    tltest::CLogCapture m_xLog;
    wefatest::CTestUIPlatform m_xPlatform;
    wefatest::CTestScriptSystem m_xScripts;
    std::vector<Weve::CWindowHandle> m_aiWindows;
    cln::CSubscriptionWindowsUI m_xWindows;
    // The members from here on hold references to earlier ones, so their order is part of the
    // setup. In reverse, the manager is destroyed first, while the mode, the services and the
    // subscriptions it may call still exist.
    CSubscriptionMgr m_xSubs{m_xWindows};
    WireServices m_xServices{m_xSubs};
    ObjClientMode m_xMode;
    CObjMgr m_xMgr{m_xServices};
};

TEST_F(ObjChangeWiringTest, AnAppliedUpdateReachesTheSubscribedToolkitWindowsOnTheNextFrame)
{
    TestObj* pxObj = Add(7);
    TestObj* pxOther = Add(8);
    WireWindowScript xOwnerView;
    WireWindowScript xStatsView;
    WireWindowScript xOtherView;
    m_xSubs.SubscribeObjChanges(Window(xOwnerView), pxObj->GetHandle(), CT::CT_Owner, YStr());
    // Hands the class table's category names to the subscriptions, so that the name "stats" in the
    // next call can be turned into its group bit.
    m_xServices.RefreshAttribDefs();
    m_xSubs.SubscribeObjChanges(Window(xStatsView), CT::CT_ObjAttribs, YStr("stats"));
    m_xSubs.SubscribeObjChanges(Window(xOtherView), pxOther->GetHandle(), CT::CT_All, YStr());

    ApplyOwner(7, 3);
    EXPECT_TRUE(xOwnerView.m_vsHeard.empty()) << "delivered before the frame's notification";
    Frame();
    const std::string sHandle = std::to_string(pxObj->GetHandle().AsInt());
    // 256 is the CT_Owner type and 0 the group mask, since an owner change touches no attribute
    // group.
    EXPECT_EQ(xOwnerView.m_vsHeard, std::vector<std::string>{sHandle + " 256 0"});
    // An attribute subscription without overlapping groups hears nothing of
    // an owner change; another object's window neither.
    EXPECT_TRUE(xStatsView.m_vsHeard.empty());
    EXPECT_TRUE(xOtherView.m_vsHeard.empty());
    // Nothing was applied since the last frame, so this notification has nothing left to deliver.
    Frame();
    EXPECT_EQ(xOwnerView.m_vsHeard.size(), 1u) << "a change is told once";
}

TEST_F(ObjChangeWiringTest, OwnerUpdatesFillTheLocalPlayersUnitListsAndTellTheWindows)
{
    m_xServices.m_bUnitLists = true;
    CPlayer& xLocal = m_xServices.m_xUnitPlayer;
    TestObj* pxObj = Add(7);
    // The test mode's local player is 0, so owner 1 is a foreign one and the update to 0 below is
    // a real gain.
    pxObj->SetOwner(1);
    WireWindowScript xUnitView;
    m_xSubs.SubscribeObjChanges(Window(xUnitView), CT::CT_NewPlayerUnit | CT::CT_LostPlayerUnit, YStr());
    // Delivers whatever the setup itself queued, which is then cleared, so that later lines come
    // from the updates alone.
    Frame();
    xUnitView.m_vsHeard.clear();
    ApplyOwner(7, 0);
    Frame();
    // FindEntry() gives an index, so 0 means the first entry and not a failed search.
    EXPECT_EQ(xLocal.GetCharacters().FindEntry(pxObj->GetHandle()), 0) << "the local player came to own it";
    const std::string sId = std::to_string(pxObj->GetHandle().AsInt());
    // The heard types of the object's last event.
    const auto fnTypes = [&]() -> uint32_t {
        // rfind() with position 0 tests for a prefix. The blank after the handle keeps 1 from
        // matching a line that starts with 12. A last event of another object counts as no types
        // at all.
        if (xUnitView.m_vsHeard.empty() || xUnitView.m_vsHeard.back().rfind(sId + " ", 0) != 0) {
            return 0;
        }
        // stoul() stops at the blank before the groups: from "7 256 0" the rest is "256 0", which
        // gives 256.
        return static_cast<uint32_t>(std::stoul(xUnitView.m_vsHeard.back().substr(sId.size() + 1)));
    };
    EXPECT_NE(fnTypes() & CT::CT_NewPlayerUnit, 0u);
    // The attribute is set directly, without an update from the server, so the object is already
    // dead when the next owner change is applied.
    pxObj->UseAttribs().SetValue("hitpoints", int32_t{0});
    ApplyOwner(7, 2);
    Frame();
    EXPECT_EQ(xLocal.GetCharacters().NumEntries(), 0) << "a dead character whose owner changes leaves";
    EXPECT_EQ(xLocal.GetAllObjects().NumEntries(), 0);
    EXPECT_NE(fnTypes() & CT::CT_LostPlayerUnit, 0u);
    TestObj* pxGone = Add(9);
    pxGone->SetOwner(0);
    ASSERT_EQ(xLocal.GetAllObjects().NumEntries(), 1);
    m_xMgr.DeleteObj(pxGone->GetHandle());
    // DeleteObj() and ProcessDeletions() are two steps; the list is checked only after the second
    // one.
    m_xMgr.ProcessDeletions();
    EXPECT_EQ(xLocal.GetAllObjects().NumEntries(), 0) << "the object manager's removal takes it out";
}

TEST_F(ObjChangeWiringTest, AToolkitWindowDeletedWithoutUnsubscribingIsDroppedWithOneWarning)
{
    TestObj* pxObj = Add(7);
    WireWindowScript xGone;
    WireWindowScript xStays;
    const Weve::CWindowHandle iGone = Window(xGone);
    m_xSubs.SubscribeObjChanges(iGone, CT::CT_All, YStr());
    m_xSubs.SubscribeObjChanges(Window(xStays), pxObj->GetHandle(), CT::CT_ObjBase, YStr());
    delete Weve::CWindowMgr::Get().GetWindow(iGone);

    // Owners 2 and 4 arrive before the first notification and merge into one event, and owner 5
    // makes the second. The deleted window is found and dropped in the first frame, so the second
    // has no reason to warn again.
    ApplyOwner(7, 2);
    ApplyOwner(7, 4);
    Frame();
    ApplyOwner(7, 5);
    Frame();
    const std::string sWarn = "Notify: Window with handle " + std::to_string(static_cast<int32_t>(iGone)) +
                              " didn't unsubscribe object changes";
    EXPECT_EQ(WireCount(cln::kpkSubscriptionChannel, sWarn), 1);
    EXPECT_EQ(m_xSubs.NumReceivers(), 1);
    EXPECT_TRUE(xGone.m_vsHeard.empty());
    // Two updates within one frame are one event.
    EXPECT_EQ(xStays.m_vsHeard.size(), 2u);
}

TEST_F(ObjChangeWiringTest, WithoutTheToolkitsManagerNoWindowIsKnown)
{
    // Subscribing does not check that the window exists: no window 42 was ever made, yet it
    // becomes a receiver until a notification finds it unknown.
    m_xSubs.SubscribeObjChanges(42, CT::CT_All, YStr());
    Weve::CWindowMgr::ShutStatic();
    EXPECT_FALSE(m_xWindows.KnowsWindow(42));
    m_xWindows.SendMessage(CEvtPointer(), 42);
    EXPECT_FALSE(Weve::CWindowMgr::Exists()) << "asking made no manager";
    // Gives Notify() a pending change to hand out, which is when the receiver without a window is
    // dropped.
    m_xSubs.AddObjChange(CClntHndl(), CT::CT_ObjBase, 0, nullptr);
    m_xSubs.Notify();
    EXPECT_EQ(m_xSubs.NumReceivers(), 0);
    Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
}

// Bits follow the order of the category names and several names are joined by OR: "pos stats" is 1
// | 2 = 3, and "debug" is 4. An unknown name, a null name or a missing class table gives 0.
TEST_F(ObjChangeWiringTest, GroupMasksComeFromTheObjectClassesAttributeDefinitions)
{
    struct Case
    {
        const char* m_pkNames;
        bool m_bClasses;
        uint32_t m_dwMask;
    };
    const Case kaxCases[] = {
        {"debug", true, 0x4u}, {"pos stats", true, 0x3u}, {"unknown", true, 0u},
        {"debug", false, 0u},  {nullptr, true, 0u},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkNames != nullptr ? krCase.m_pkNames : "(null)");
        m_xServices.m_bHasClasses = krCase.m_bClasses;
        EXPECT_EQ(m_xServices.GetSubscriptionGroupMask(krCase.m_pkNames), krCase.m_dwMask);
    }
    // A class table that went away leaves no definitions behind.
    m_xServices.m_bHasClasses = false;
    // The last row of the table switched the classes on again, hence the reset before this
    // refresh. Here the mask is asked of the subscriptions themselves, not of the services as in
    // the loop.
    m_xServices.RefreshAttribDefs();
    EXPECT_EQ(m_xSubs.GetGroupMask(YStr("debug")), 0u);
}

TEST(ObjChangeWiring, TheEndOfAModeResetsTheSubscriptionsAfterItsShutdown)
{
    tltest::CLogCapture xLog;
    cln::CSubscriptionWindowsUI xWindows;
    CSubscriptionMgr xSubs(xWindows);
    cln::CRenderHooks xHooks;
    cln::CModeSwitch xModes(xHooks);
    std::vector<std::string> vsJournal;
    // The count is noted before Reset(), so "ended 1" proves that the subscription was still there
    // when the hook ran. The hook refers to local variables, and the test therefore ends the mode
    // itself while they live.
    xModes.SetEndHook([&] {
        vsJournal.push_back("ended " + std::to_string(xSubs.NumReceivers()));
        xSubs.Reset();
    });
    xModes.EndMode();
    EXPECT_TRUE(vsJournal.empty()) << "no mode, nothing ended";

    xModes.RequestGameMode();
    xModes.StartGameMode(
        {CClient::kiKindGame, "Game::Init() failed", [] { return std::make_unique<ObjClientMode>(); }, nullptr});
    ASSERT_NE(xModes.GetMode(), nullptr);
    xSubs.SubscribeObjChanges(5, CT::CT_All, YStr());
    xSubs.AddObjChange(CClntHndl(), CT::CT_ObjBase, 0, nullptr);
    xModes.EndMode();
    EXPECT_EQ(vsJournal, std::vector<std::string>{"ended 1"});
    EXPECT_EQ(xSubs.NumReceivers(), 0);
    EXPECT_EQ(xSubs.NumPending(), 1) << "the pending changes stay";
    EXPECT_EQ(WireCount(cln::kpkSubscriptionChannel, "Reset: Window with handle 5 didn't unsubscribe object changes"),
              1);
}

// The game mode's selection as the object manager drives it each frame.
class GameSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is a static setting, so TearDown() must take it back. The lambda captures
        // nothing and can read ms_iNow only because that is static too; its value carries over
        // from one test to the next.
        CObjSelection::SetClock([]() { return ms_iNow; });
        m_xServices.m_pxMode = &m_xMode;
    }
    void TearDown() override { CObjSelection::SetClock(nullptr); }
    TestObj* Add(float p_fX)
    {
        auto* pxObj = new TestObj(TypeCode("BLDG"));
        m_xMgr.AddObj(pxObj);
        pxObj->SetPos(p_fX, 10.0f, 0.0f);
        pxObj->SetBoxSizeRaw(Vec3(2.0f, 4.0f, 6.0f));
        return pxObj;
    }

    static inline uint64_t ms_iNow = 0;
    tltest::CLogCapture m_xLog;
    cln::CSubscriptionWindowsUI m_xWindows;
    CSubscriptionMgr m_xSubs{m_xWindows};
    WireServices m_xServices{m_xSubs};
    CGameInst m_xMode{YStr("C:/game"), nullptr};
    CObjMgr m_xMgr{m_xServices};
};

TEST_F(GameSelectionTest, TheModesSelectionDropsTheDeadAndRebuildsItsBoxEachFrame)
{
    // The manager reaches the selection through GetObjSelection(), the test through
    // GetSelection(); the checks below mean something only if both are the same object.
    ASSERT_EQ(m_xMode.GetObjSelection(), &m_xMode.GetSelection());
    TestObj* pxA = Add(10.0f);
    TestObj* pxB = Add(50.0f);
    CObjSelection& rxSel = m_xMode.GetSelection();
    ms_iNow = 1234;
    rxSel.Include(pxA->GetHandle());
    rxSel.Include(pxB->GetHandle());
    EXPECT_EQ(rxSel.GetChangeTime(), 1234u) << "the change stamp is the clock's milliseconds";

    // With both members the box reaches from x 10 to x 50. Once Update() has removed the dead one,
    // only the object at 50 shapes it, so its origin moves there.
    m_xMgr.DeleteObj(pxA->GetHandle());
    m_xMgr.Update();
    ASSERT_EQ(rxSel.NumEntries(), 1);
    EXPECT_EQ(rxSel[0], pxB->GetHandle());
    EXPECT_NEAR(rxSel.GetBox().m_vOrigin.x, 50.0f, 1e-4f);

    // A member moved outside the selection's own operations: the next
    // frame's step takes its box along.
    pxB->SetPos(80.0f, 10.0f, 0.0f);
    m_xMgr.Update();
    EXPECT_NEAR(rxSel.GetBox().m_vOrigin.x, 80.0f, 1e-4f);
    EXPECT_TRUE(pxB->IsSelected());
}

// Records each box it is asked to draw.
class WireBoxes : public cln::IDebugBoxes
{
public:
    // The x position is cut to a whole number and the colour written in decimal, so red 0xFFFF0000
    // at x 10 reads "10 4294901760".
    void DrawOBox(const Vesk::COBox& p_krBox, uint32_t p_iColour) override
    {
        m_vsDrawn.push_back(std::to_string(static_cast<int32_t>(p_krBox.m_vOrigin.x)) + " " +
                            std::to_string(p_iColour));
    }
    std::vector<std::string> m_vsDrawn;
};

// The message about missing debug drawing comes once per run, so an earlier test may already have
// used it up. That is why the last check accepts 0 as well as 1.
TEST_F(GameSelectionTest, DebugBoxesAreTheLiveMembersInRedAndNothingWithoutDebugDrawing)
{
    TestObj* pxA = Add(10.0f);
    TestObj* pxB = Add(50.0f);
    CObjSelection& rxSel = m_xMode.GetSelection();
    rxSel.Include(pxA->GetHandle());
    rxSel.Include(pxB->GetHandle());
    // Deleted while no mode validates: the dead handle stays a member.
    m_xServices.m_pxMode = nullptr;
    // Without a mode the manager finds no selection to tidy, so the handle of the deleted object
    // remains. The drawing then has to skip it by itself, and only the box at x 10 appears.
    m_xMgr.DeleteObj(pxB->GetHandle());
    m_xMgr.ProcessDeletions();
    m_xServices.m_pxMode = &m_xMode;
    ASSERT_EQ(rxSel.NumEntries(), 2);

    WireBoxes xBoxes;
    CObjSelection::SetDebugBoxes(&xBoxes);
    rxSel.DrawDebugBoxes();
    // The setting is static and xBoxes is local, so it is cleared here. The two draws that follow
    // then add nothing, and the count stays at 1.
    CObjSelection::SetDebugBoxes(nullptr);
    EXPECT_EQ(xBoxes.m_vsDrawn, std::vector<std::string>{"10 " + std::to_string(0xFFFF0000u)});
    rxSel.DrawDebugBoxes();
    rxSel.DrawDebugBoxes();
    EXPECT_EQ(xBoxes.m_vsDrawn.size(), 1u);
    // Said once per run.
    EXPECT_LE(WireCount(cln::kpkObjMgrChannel, "No debug drawing: the selection's boxes are not drawn"), 1);
}

}  // namespace
