// The two-phase mode switch and the render hooks that forward to the mode.
#include "clnApp/clnModeSwitch.h"
#include "clnApp/clnRenderHooks.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the switch and the hooks ask of it in one shared journal.
class CTestMode : public CClient
{
public:
    // Keeps a reference to the journal, which therefore has to outlive the mode: the destructor
    // still writes to it.
    CTestMode(std::vector<std::string>& p_rvsJournal, int32_t p_iKind, bool p_bInitOk)
        : m_rvsJournal(p_rvsJournal), m_iKind(p_iKind), m_bInitOk(p_bInitOk)
    {
    }
    // Recorded with the kind, so a test can see whether the old mode was gone before the next one
    // was initialised.
    ~CTestMode() override { m_rvsJournal.push_back("delete " + std::to_string(m_iKind)); }

    bool Init() override
    {
        m_rvsJournal.push_back("init " + std::to_string(m_iKind));
        return m_bInitOk;
    }
    void Shutdown() override { m_rvsJournal.push_back("shutdown " + std::to_string(m_iKind)); }
    int32_t GetModeKind() const override { return m_iKind; }
    void RenderSceneOverlay() override { m_rvsJournal.push_back("overlay"); }
    void RenderObjects() override { m_rvsJournal.push_back("objects"); }
    void RenderJobs() override { m_rvsJournal.push_back("jobs"); }
    void RenderFormPreview() override { m_rvsJournal.push_back("preview"); }
    void RenderDragBox() override { m_rvsJournal.push_back("dragbox"); }

private:
    std::vector<std::string>& m_rvsJournal;
    int32_t m_iKind;
    bool m_bInitOk;
};

class ModeSwitchTest : public ::testing::Test
{
protected:
    // Describes a mode to start: its kind, the text to log on failure, a factory, and a callback
    // for after the start. The lambdas hold the fixture's this pointer and write into its journal.
    // In the journal the game appears as kind 1 and the level editor as kind 0.
    cln::CModeStartKind Kind(int32_t p_iKind, bool p_bInitOk)
    {
        return {p_iKind, p_iKind == CClient::kiKindGame ? "Game::Init() failed" : "Leveleditor::Init() failed",
                [this, p_iKind, p_bInitOk] { return std::make_unique<CTestMode>(m_vsJournal, p_iKind, p_bInitOk); },
                [this](CClient&) { m_vsJournal.push_back("started"); }};
    }

    // Presents the hooks in the order of their enum values, so the journal shows both which hook
    // forwarded and to which drawing call.
    void PresentAll()
    {
        Vesk::CUpdateContext xCtx;
        Vesk::CRenderContext xRCtx;
        for (int32_t i = 0; i < cln::kiRenderHookCount; ++i) {
            m_xHooks.Get(static_cast<cln::ERenderHook>(i)).PresentPass(xCtx, xRCtx);
        }
    }

    tltest::CLogCapture m_xLog;
    std::vector<std::string> m_vsJournal;
    cln::CRenderHooks m_xHooks;
    // Declared last and therefore destroyed first. If a mode is deleted at that point, the hooks
    // and the journal it writes to still exist.
    cln::CModeSwitch m_xSwitch{m_xHooks};
};

TEST_F(ModeSwitchTest, HooksBeforeAnyModeDrawNothing)
{
    // No mode has been started yet, so the hooks have nothing to forward to. They must accept the
    // pass quietly, without a log line.
    PresentAll();
    EXPECT_TRUE(m_vsJournal.empty());
    EXPECT_TRUE(tltest::CLogCapture::Lines().empty());
}

TEST_F(ModeSwitchTest, RequestThenTickStartsTheModeAndHooksForwardOncePerPass)
{
    // Without an earlier request this call only places one: the journal stays empty and no mode is
    // made. The same call made again finds the request and carries out the switch.
    m_xSwitch.StartGameMode(Kind(CClient::kiKindGame, true));
    EXPECT_TRUE(m_vsJournal.empty());
    EXPECT_TRUE(m_xSwitch.IsGameModeRequested());
    m_xSwitch.StartGameMode(Kind(CClient::kiKindGame, true));
    EXPECT_FALSE(m_xSwitch.IsGameModeRequested());
    ASSERT_NE(m_xSwitch.GetMode(), nullptr);
    // The callback comes after a successful Init, so it receives a mode that is ready for use.
    EXPECT_EQ(m_vsJournal, (std::vector<std::string>{"init 1", "started"}));
    m_vsJournal.clear();
    PresentAll();
    // One entry per hook, in enum order: after scape gives the overlay, before FX the objects, the
    // job hook the jobs, before UI the form preview and after UI the drag box.
    EXPECT_EQ(m_vsJournal, (std::vector<std::string>{"overlay", "objects", "jobs", "preview", "dragbox"}));
}

TEST_F(ModeSwitchTest, AskingForTheCurrentModeOnlyClearsTheRequest)
{
    // With the request placed beforehand, a single start call is enough to make the mode.
    m_xSwitch.RequestGameMode();
    m_xSwitch.StartGameMode(Kind(CClient::kiKindGame, true));
    CClient* pxMode = m_xSwitch.GetMode();
    m_vsJournal.clear();
    m_xSwitch.RequestGameMode();
    m_xSwitch.StartGameMode(Kind(CClient::kiKindGame, true));
    EXPECT_FALSE(m_xSwitch.IsGameModeRequested());
    // The same pointer together with an empty journal shows that the running mode was neither shut
    // down nor initialised again, and that the callback was not repeated.
    EXPECT_EQ(m_xSwitch.GetMode(), pxMode);
    EXPECT_TRUE(m_vsJournal.empty());
}

TEST_F(ModeSwitchTest, TheOldModeEndsBeforeTheNewOneIsMade)
{
    m_xSwitch.RequestGameMode();
    m_xSwitch.StartGameMode(Kind(CClient::kiKindGame, true));
    m_vsJournal.clear();
    m_xSwitch.RequestLevelEditor();
    m_xSwitch.StartLevelEditor(Kind(CClient::kiKindLevelEditor, true));
    // Shutdown and deletion of the game come before the editor's Init, so the two modes are never
    // active side by side. The callback closes the sequence.
    EXPECT_EQ(m_vsJournal, (std::vector<std::string>{"shutdown 1", "delete 1", "init 0", "started"}));
    EXPECT_EQ(m_xSwitch.GetMode()->GetModeKind(), CClient::kiKindLevelEditor);
}

TEST_F(ModeSwitchTest, AFailingInitLogsLeavesNoModeAndTheHooksForwardNothing)
{
    m_xSwitch.RequestGameMode();
    m_xSwitch.StartGameMode(Kind(CClient::kiKindGame, true));
    m_xSwitch.RequestLevelEditor();
    // The game has already ended when the editor's Init returns false. There is no mode to fall
    // back to, so GetMode gives null.
    m_xSwitch.StartLevelEditor(Kind(CClient::kiKindLevelEditor, false));
    EXPECT_EQ(m_xSwitch.GetMode(), nullptr);
    EXPECT_TRUE(tltest::CLogCapture::Has("Leveleditor::Init() failed")) << tltest::CLogCapture::Joined(0);
    // The journal still holds the entries of the switch; it is emptied so that whatever follows
    // could come only from the hooks.
    m_vsJournal.clear();
    PresentAll();
    EXPECT_TRUE(m_vsJournal.empty());

    // A mode that does not exist in the program fails the same way.
    m_xSwitch.RequestGameMode();
    // Here the factory itself is null. The switch has to test for that before calling it, and
    // reports the text from the start kind just as it does for a failed Init.
    m_xSwitch.StartGameMode({CClient::kiKindGame, "Game::Init() failed", nullptr, nullptr});
    EXPECT_EQ(m_xSwitch.GetMode(), nullptr);
    EXPECT_TRUE(tltest::CLogCapture::Has("Game::Init() failed"));
}

// Puts the hooks into real engine passes instead of presenting them by hand. The list of slots
// contains none for render jobs, so that hook is never added and its drawing call must be missing
// from the journal.
TEST_F(ModeSwitchTest, ARenderOrderWithoutRenderJbLeavesTheJobsUndrawnInTheEnginePasses)
{
    Vesk::CModuleMgr xMgr;
    xMgr.SetPassCount(3);
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &m_xHooks.Get(cln::ERenderHook::AfterScape), true));
    for (const cln::ERenderSlot eSlot : {cln::ERenderSlot::Debris0, cln::ERenderSlot::ClientBeforeFX,
                                         cln::ERenderSlot::Grass, cln::ERenderSlot::Bloom}) {
        // A slot may have no hook of this program, in which case the result is null and nothing is
        // added for it.
        if (cln::CRenderHookModule* pxHook = cln::RenderOrderHook(m_xHooks, eSlot)) {
            ASSERT_TRUE(xMgr.AddModuleToPass(0, pxHook, true));
        }
    }
    ASSERT_TRUE(xMgr.AddModuleToPass(1, &m_xHooks.Get(cln::ERenderHook::BeforeUI), true));
    ASSERT_TRUE(xMgr.AddModuleToPass(2, &m_xHooks.Get(cln::ERenderHook::AfterUI), true));
    xMgr.StartModules();
    m_xSwitch.RequestGameMode();
    // The mode starts after the modules have. The hooks thus have to find the current mode when
    // they draw, not when they are set up.
    m_xSwitch.StartGameMode(Kind(CClient::kiKindGame, true));
    m_vsJournal.clear();
    Vesk::CUpdateContext* pxCtx = xMgr.BeginUpdate();
    xMgr.BeginFrame(pxCtx);
    // One begin and end pair for each of the three passes set above: the overlay and objects come
    // from pass 0, the preview from pass 1 and the drag box from pass 2.
    for (int32_t iPass = 0; iPass < 3; ++iPass) {
        xMgr.EndRender(pxCtx, xMgr.BeginRender());
    }
    xMgr.EndUpdate(pxCtx);
    EXPECT_EQ(m_vsJournal, (std::vector<std::string>{"overlay", "objects", "preview", "dragbox"}));
    xMgr.Shutdown();
}

TEST(RenderHooks, ModulesCarryTheirNamesIdsAndRendererKind)
{
    cln::CRenderHooks xHooks;
    // Both tables are indexed by the value of ERenderHook, so their order has to follow the enum.
    const char* const vpkNames[] = {"ZEM After Scape Renderer", "ZEM Before FX Renderer", "ZEM Render Job Renderer",
                                    "ZEM Before UI Renderer", "ZEM After UI Renderer"};
    const char* const vpkIds[] = {"Z_SCPRND", "Z_BFXRND", "Z_RJBRND", "Z_BUIRND", "Z_AUIRND"};
    for (int32_t i = 0; i < cln::kiRenderHookCount; ++i) {
        cln::CRenderHookModule& krHook = xHooks.Get(static_cast<cln::ERenderHook>(i));
        EXPECT_STREQ(krHook.GetName(), vpkNames[i]);
        EXPECT_EQ(krHook.GetID(), CEvtClass(vpkIds[i]));
        EXPECT_EQ(krHook.GetKind(), Vesk::MK_Renderer);
        // Configuration writes report success; the cooperative test holds.
        EXPECT_TRUE(krHook.WriteConfig(nullptr));
        EXPECT_TRUE(krHook.TestCooperativeLevel());
    }
}

}  // namespace
