// The game mode's manager getters over a recording application: its
// spirit and subscription managers, or none.
// The profiler's header brings <windows.h> (see CMakeLists.txt): it comes
// first, so that its macros rename the interfaces and their overrides alike.
#include "yem/yProfiler.h"

#include "BndScriptRig.h"
#include "bndGameModeNatives.h"
#include "clnApp/clnGameWrapHost.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
