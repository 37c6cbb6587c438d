// The game mode's manager getters over a recording application: its
// spirit and subscription managers, or none; and the object-change events
// those managers deliver.
// The profiler's header brings <windows.h> (see CMakeLists.txt): it comes
// first, so that its macros rename the interfaces and their overrides alike.
#include "yem/yProfiler.h"
// The script system's CreateProcess is no Windows call.
#undef CreateProcess

#include "BndScriptRig.h"
#include "bindings/bndBatches.h"
#include "bndClient.zslbind.h"
#include "bndGameModeNatives.h"
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnGameWrapHost.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The engine batch's filter-change record.
extern int32_t ZslGwid_CTechTreeDef_TFilterChangeDesc;

namespace {

// The application's managers, handed out by the game mode's getters.
class CBndManagersHost : public cln::IGameWrapHost
{
public:
    explicit CBndManagersHost(const std::filesystem::path& p_krRoot)
        : m_xConfig(tltest::TempBaseFolders(p_krRoot), "Co", "Prod")
    {
    }
    CSpiritMgrClient* GetSpiritMgr() override { return m_pxSpirits; }
    CSubscriptionMgr* GetSubscriptionMgr() override { return m_pxSubscriptions; }
    int32_t GetClientID() const override { return -1; }
    int32_t GetIngameMouseSpeed() const override { return 0; }
    int32_t GetSystemMouseSpeed() const override { return 0; }
    void SetIngameMouseSpeed(int32_t) override {}
    YConfig& GetConfig() override { return m_xConfig; }
    bool Open2ndDesktop() override { return false; }
    YProfiler& GetProfiler() override { return m_xProfiler; }
    bool GetProfilerDumpPath(YStr&) override { return false; }
    void Quit() override {}
    void RequestLevelEditor() override {}

    static uint64_t Counter() { return 0; }
    static int32_t ClockMHz() { return 1; }

    YConfig m_xConfig;
    YProfiler m_xProfiler{&Counter, &ClockMHz};
    CSpiritMgrClient* m_pxSpirits = nullptr;
    CSubscriptionMgr* m_pxSubscriptions = nullptr;
};

struct CBndNoWindows : cln::ISubscriptionWindows
{
    bool KnowsWindow(uint32_t) const override { return false; }
    void SendMessage(const CEvtPointer&, uint32_t) override {}
};

// A call on a missing manager is a null reference (4); on a handed-out one
// it reaches the manager. A null object has no spirit: -1 and no text.
TEST(BndGameManagers, TheGettersHandOutTheApplicationsManagers)
{
    const tltest::CTempDir xDir("bndmgrs");
    CBndManagersHost xHost(xDir.Path());
    cln::CGameWrapState::SetHost(&xHost);
    CSpiritMgrClient xSpirits;
    CBndNoWindows xWindows;
    CSubscriptionMgr xSubscriptions(xWindows);
    const std::string ksSpirits =
        BndMainSource("        CGameWrap.GetSpiritMgr().ShowSpirits(true);\n"
                      "        BndByte.OutInt(CGameWrap.GetSpiritMgr().GetSpiritHandle(null));\n"
                      "        BndByte.Out(CGameWrap.GetSpiritMgr().GetSpiritDescription(null) + \"|\");\n");
    const std::string ksSubscriptions =
        BndMainSource("        var bitset dwMask = CGameWrap.GetSubscriptionMgr().GetGroupMask(\"a\");\n");
    EXPECT_EQ(BndRunScript(ksSpirits).m_iError, kiVMErrInvalidPointer);
    EXPECT_EQ(BndRunScript(ksSubscriptions).m_iError, kiVMErrInvalidPointer);
    xHost.m_pxSpirits = &xSpirits;
    xHost.m_pxSubscriptions = &xSubscriptions;
    const SBndRun xRun = BndRunScript(ksSpirits);
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "-1 |");
    EXPECT_EQ(BndRunScript(ksSubscriptions).m_iError, kiVMErrNone);
    EXPECT_TRUE(xSpirits.AreSpiritsShown());
    cln::CGameWrapState::SetHost(nullptr);
}

}  // namespace

namespace {

// A window the script makes subscribes and unsubscribes by its handle; a
// null window subscribes nothing.
TEST(BndGameManagers, ScriptWindowsSubscribeToObjectChanges)
{
    const tltest::CTempDir xDir("bndsubs");
    CBndManagersHost xHost(xDir.Path());
    cln::CGameWrapState::SetHost(&xHost);
    CBndNoWindows xWindows;
    CSubscriptionMgr xSubscriptions(xWindows);
    xHost.m_pxSubscriptions = &xSubscriptions;
    const std::string ksSubscribe = "        var ^CWindow pxW = new CWindow();\n"
                                    "        CGameWrap.GetSubscriptionMgr().SubscribeObjChanges(null, 01h, \"\");\n"
                                    "        CGameWrap.GetSubscriptionMgr().SubscribeObjChanges(pxW, 05h, \"\");\n";
    SBndRun xRun = BndRunScript(BndMainSource(ksSubscribe));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xSubscriptions.NumReceivers(), 1);
    xRun = BndRunScript(
        BndMainSource(ksSubscribe + "        CGameWrap.GetSubscriptionMgr().UnsubscribeObjChanges(pxW, 01h, \"\");\n"
                                    "        CGameWrap.GetSubscriptionMgr().UnsubscribeObjChanges(pxW, 04h, \"\");\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xSubscriptions.NumReceivers(), 1);
    cln::CGameWrapState::SetHost(nullptr);
}

// Windows that take each event as it is delivered.
struct CBndEventWindows : cln::ISubscriptionWindows
{
    bool KnowsWindow(uint32_t) const override { return true; }
    void SendMessage(const CEvtPointer& p_krEvt, uint32_t) override { m_fnOnEvent(p_krEvt); }
    std::function<void(const CEvtPointer&)> m_fnOnEvent;
};

// While an object change is delivered its filter changes come as a record
// the script owns; after delivery the same event gives nothing.
TEST(BndGameManagers, FilterChangesOfADeliveredEventAreTheScriptsCopy)
{
    const tltest::CTempDir xDir("bndfilters");
    CBndManagersHost xHost(xDir.Path());
    cln::CGameWrapState::SetHost(&xHost);
    CZSLSystem xSystem;
    ASSERT_TRUE(xSystem.CreateProcess(cln::kiClientLibFlags));
    CZSLProcess* pxProcess = xSystem.GetProcess();
    ASSERT_TRUE(bnd::RegisterClassBatches(*pxProcess, cln::EScriptRun::Game));
    CVMContext& rxCtx = pxProcess->GetDefCtx();
    const auto Ask = [&rxCtx](const CEvtPointer& p_krEvt) {
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        rxCtx.m_xStack.PushDW(0);
        rxCtx.m_xStack.PushDW(0);
        CBindCall xCall(&rxCtx, 1, true);
        std::unique_ptr<CClassInstance> pxMade(
            ZslNative_CSubscriptionMgr_EvtGetData_ObjChangeTTFilterChanges(xCall, p_krEvt));
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return pxMade;
    };
    CBndEventWindows xWindows;
    CSubscriptionMgr xSubscriptions(xWindows);
    xHost.m_pxSubscriptions = &xSubscriptions;
    std::unique_ptr<CClassInstance> pxDuring;
    CEvtPointer xKept;
    xWindows.m_fnOnEvent = [&](const CEvtPointer& p_krEvt) {
        xKept = p_krEvt;
        pxDuring = Ask(p_krEvt);
    };
    xSubscriptions.SubscribeObjChanges(7, CSubscriptionMgr::CT_All, YStr(""));
    const Vesk::CTechTreeDef xChanges;
    xSubscriptions.AddObjChange(CClntHndl(5), CSubscriptionMgr::CT_TechTree, 0, &xChanges);
    xSubscriptions.Notify();
    ASSERT_NE(pxDuring, nullptr);
    EXPECT_EQ(pxDuring->m_iTypeId, ZslTypeOfGlobalId(pxProcess, ZslGwid_CTechTreeDef_TFilterChangeDesc));
    const auto* pkDesc = static_cast<const Vesk::CTechTreeDef::TFilterChangeDesc*>(pxDuring->GetLiveData());
    ASSERT_NE(pkDesc, nullptr);
    EXPECT_EQ(pkDesc->GetNumFilters(), 0);
    ASSERT_TRUE(xKept);
    EXPECT_EQ(Ask(xKept), nullptr);
    cln::CGameWrapState::SetHost(nullptr);
}

}  // namespace
