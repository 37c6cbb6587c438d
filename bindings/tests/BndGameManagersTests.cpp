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

// The managers' own classes are not bound yet: a call on a handed-out
// manager is refused as unbound (3), one on a missing manager is a null
// reference (4).
TEST(BndGameManagers, TheGettersHandOutTheApplicationsManagers)
{
    const tltest::CTempDir xDir("bndmgrs");
    CBndManagersHost xHost(xDir.Path());
    cln::CGameWrapState::SetHost(&xHost);
    CSpiritMgrClient xSpirits;
    CBndNoWindows xWindows;
    CSubscriptionMgr xSubscriptions(xWindows);
    const std::string ksSpirits = BndMainSource("        CGameWrap.GetSpiritMgr().ShowSpirits(true);\n");
    const std::string ksSubscriptions =
        BndMainSource("        var bitset dwMask = CGameWrap.GetSubscriptionMgr().GetGroupMask(\"a\");\n");
    EXPECT_EQ(BndRunScript(ksSpirits).m_iError, kiVMErrInvalidPointer);
    EXPECT_EQ(BndRunScript(ksSubscriptions).m_iError, kiVMErrInvalidPointer);
    xHost.m_pxSpirits = &xSpirits;
    xHost.m_pxSubscriptions = &xSubscriptions;
    EXPECT_EQ(BndRunScript(ksSpirits).m_iError, kiVMErrPureVirtual);
    EXPECT_EQ(BndRunScript(ksSubscriptions).m_iError, kiVMErrPureVirtual);
    EXPECT_FALSE(xSpirits.AreSpiritsShown());
    cln::CGameWrapState::SetHost(nullptr);
}

}  // namespace
