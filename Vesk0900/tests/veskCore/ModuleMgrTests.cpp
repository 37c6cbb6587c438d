/*
 * Checks the order in which a module manager calls its modules through start-up, frames, render
 * passes, device resets and shutdown, and how modules find each other and their configuration.
 * Fake modules append each call to one shared log, which the tests on call order clear and then
 * compare with expected name sequences. Modules sit either in a global list, with row -1, or in a
 * numbered pass group whose index is their row. The reference tests replace a process-wide error
 * hook and put the old one back, while the configuration tests read and write nodes in the user
 * layer.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskModule.h"

#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Every operation of every fake module appends "<name>.<operation>".
std::vector<std::string> g_vsCalls;

// Stands in for a module of any kind: it logs its calls and keeps what it was handed, so that
// tests can look at the arguments afterwards. Its public fields also steer its answers, such as
// whether the device may be reset.
class CFakeModule : public CModule
{
public:
    // Keeps the name pointer without copying the text, so the string must outlive the module. The
    // tests pass literals.
    CFakeModule(const char* p_pkName, int32_t p_iKind) : m_pkName(p_pkName), m_iKind(p_iKind) {}

    int32_t GetKind() const override { return m_iKind; }
    const char* GetName() const override { return m_pkName; }
    const CEvtClass& GetID() const override { return m_xId; }

    // Row and id are copied out because the manager deletes added parameters on shutdown; after
    // that the stored pointer must not be followed.
    void OnInit(CModuleParam* p_pxParam) override
    {
        Note("OnInit");
        m_pxInitParam = p_pxParam;
        m_iInitRow = p_pxParam->m_iRow;
        m_xInitParamId = p_pxParam->GetID();
        // The state set here and cleared in OnDone is what a module reference reports through
        // IsStarted.
        SetState(kiStarted);
    }
    void OnPostInit(CModuleParam* p_pxParam) override
    {
        Note("OnPostInit");
        m_iPostInitRow = p_pxParam->m_iRow;
    }
    void OnDone() override
    {
        Note("OnDone");
        SetState(0);
    }
    bool WriteConfig(CPropDB::CNode* p_pxNode) override
    {
        Note("WriteConfig");
        // The base class writes first, and its failure ends the call before the level is stored.
        if (!CModule::WriteConfig(p_pxNode)) {
            return false;
        }
        CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
        // Without a configuration there is no node. The level is then skipped, but the call still
        // counts as successful.
        if (pxNode != nullptr) {
            pxNode->SetValueI("Level", m_iLevel);
        }
        return true;
    }
    void ReadConfig(CPropDB::CNode* p_pxNode) override
    {
        Note("ReadConfig");
        CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
        if (pxNode != nullptr) {
            // The current level is passed as the default, so an absent value leaves it as it was.
            m_iLevel = pxNode->GetValueI("Level", m_iLevel);
        }
    }
    void OnBeginFrame(CUpdateContext&) override { Note("OnBeginFrame"); }
    void OnEndFrame(CUpdateContext&) override { Note("OnEndFrame"); }
    void OnEndFrameReverse(CUpdateContext&) override { Note("OnEndFrameReverse"); }
    void OnPreRender(CUpdateContext&, CRenderContext& p_rxRCtx) override
    {
        Note("OnPreRender");
        m_iSeenPass = p_rxRCtx.m_iPass;
    }
    void OnPostRender(CUpdateContext&, CRenderContext&) override { Note("OnPostRender"); }
    void OnFinishRender(CUpdateContext&, CRenderContext&) override { Note("OnFinishRender"); }
    void OnEndUpdate(CUpdateContext&) override { Note("OnEndUpdate"); }
    void PresentPass(CUpdateContext&, CRenderContext&) override { Note("PresentPass"); }
    void OnResetBegin() override { Note("OnResetBegin"); }
    void OnResetReleaseRessources() override { Note("OnResetReleaseRessources"); }
    void OnResetReleased() override { Note("OnResetReleased"); }
    void OnResetDevice() override { Note("OnResetDevice"); }
    void OnResetRecreateRessources() override { Note("OnResetRecreateRessources"); }
    void OnResetRecreated() override { Note("OnResetRecreated"); }
    void OnResetEnd() override { Note("OnResetEnd"); }
    bool TestCooperativeLevel() override
    {
        Note("TestCooperativeLevel");
        // Lets a test hold back a pending reset for as long as it likes; the call is logged either
        // way.
        return m_bCanReset;
    }

    // Changes the id but not the C++ class, which is how a test makes a module that carries
    // another class's id.
    void SetId(const char* p_pkId) { m_xId = CEvtClass(p_pkId); }

    CModuleParam* m_pxInitParam = nullptr;
    // No module has row -99, so a call that never came cannot be mistaken for the global row -1.
    int32_t m_iInitRow = -99;
    int32_t m_iPostInitRow = -99;
    CEvtClass m_xInitParamId;
    int32_t m_iSeenPass = -1;
    bool m_bCanReset = true;
    int32_t m_iLevel = 0;

private:
    // CallsOf takes this "<name>.<operation>" form apart again, so both have to change together.
    void Note(const char* p_pkOp) { g_vsCalls.push_back(std::string(m_pkName) + "." + p_pkOp); }

    const char* m_pkName;
    int32_t m_iKind;
    // Initialised from the name and therefore declared after it: members are initialised in order
    // of declaration, and placed earlier this would read an unset pointer.
    CEvtClass m_xId{m_pkName};
};

// The calls recorded for one operation, in order.
std::vector<std::string> CallsOf(const char* p_pkOp)
{
    std::vector<std::string> vsCalls;
    // The dot makes the whole operation name match, not just its ending.
    const std::string sSuffix = std::string(".") + p_pkOp;
    for (const std::string& krCall : g_vsCalls) {
        // The length test must come first, since the unsigned subtraction after it would wrap
        // around for a call shorter than the suffix.
        if (krCall.size() > sSuffix.size() &&
            krCall.compare(krCall.size() - sSuffix.size(), sSuffix.size(), sSuffix) == 0) {
            // "Device.OnInit" has 13 characters and ".OnInit" has 7, so the first 6, "Device", are
            // kept.
            vsCalls.push_back(krCall.substr(0, krCall.size() - sSuffix.size()));
        }
    }
    return vsCalls;
}

using Names = std::vector<std::string>;

// A device and a manager in the global list, renderers in three passes.
class ModuleMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_vsCalls.clear();
        // Must precede the AddModuleToPass calls, which refuse a pass index outside the current
        // count.
        m_xMgr.SetPassCount(3);
        ASSERT_TRUE(m_xMgr.AddModule(&m_xDevice, true));
        ASSERT_TRUE(m_xMgr.AddModule(&m_xTextures, true));
        ASSERT_TRUE(m_xMgr.AddModuleToPass(0, &m_xScene, true));
        ASSERT_TRUE(m_xMgr.AddModuleToPass(0, &m_xObjects, true));
        ASSERT_TRUE(m_xMgr.AddModuleToPass(1, &m_xFilter, true));
        ASSERT_TRUE(m_xMgr.AddModuleToPass(2, &m_xUI, true));
    }

    // Runs one whole frame of three passes; a pass index in p_iDisabled is
    // switched off by the caller's adjustment.
    void RunFrame(int32_t p_iDisabled = -1)
    {
        CUpdateContext* pxCtx = m_xMgr.BeginUpdate();
        m_xMgr.BeginFrame(pxCtx);
        for (int32_t iPass = 0; iPass < 3; ++iPass) {
            // The manager moves to the next pass by itself. The loop index only counts the passes
            // and picks the one to disable.
            CRenderContext* pxRCtx = m_xMgr.BeginRender();
            // Has to be set between the two calls: BeginRender hands out an enabled context, and
            // EndRender is what runs the pass's modules.
            pxRCtx->m_bEnabled = iPass != p_iDisabled;
            m_xMgr.EndRender(pxCtx, pxRCtx);
        }
        m_xMgr.EndUpdate(pxCtx);
    }

    CModuleMgr m_xMgr;
    CFakeModule m_xDevice{"Device", MK_Device};
    CFakeModule m_xTextures{"TextureMgr", MK_Manager};
    CFakeModule m_xScene{"Scene", MK_Renderer};
    CFakeModule m_xObjects{"Objects", MK_Renderer};
    CFakeModule m_xFilter{"Filter", MK_Renderer};
    CFakeModule m_xUI{"UI", MK_Renderer};
};

TEST_F(ModuleMgrTest, InitRunsInListOrderAndPostInitAndDoneExactlyInReverse)
{
    m_xMgr.StartModules();
    const Names vsForward = {"Device", "TextureMgr", "Scene", "Objects", "Filter", "UI"};
    // Built from the forward list, so the two cannot drift apart when a module is added.
    const Names vsReverse(vsForward.rbegin(), vsForward.rend());
    EXPECT_EQ(CallsOf("OnInit"), vsForward);
    EXPECT_EQ(CallsOf("OnPostInit"), vsReverse);
    // Every OnInit comes before the first OnPostInit.
    EXPECT_EQ(g_vsCalls[6], "UI.OnPostInit");
    g_vsCalls.clear();
    m_xMgr.Shutdown();
    EXPECT_EQ(CallsOf("OnDone"), vsReverse);
    // OnDone resets the state, so 0 shows that the module was really taken down and not merely
    // logged.
    EXPECT_EQ(m_xDevice.GetState(), 0);
}

TEST_F(ModuleMgrTest, WithoutParametersEveryModuleGetsTheDefaultForItsRow)
{
    m_xMgr.StartModules();
    // A module for which no fitting parameter was added receives a default one, recognisable by
    // this id.
    const CEvtClass xInvalid("INVALID");
    // Modules of the global list expect row -1, renderers the index of their pass.
    const std::pair<CFakeModule*, int32_t> kxExpected[] = {{&m_xDevice, -1}, {&m_xTextures, -1}, {&m_xScene, 0},
                                                           {&m_xObjects, 0}, {&m_xFilter, 1},    {&m_xUI, 2}};
    for (const auto& krCase : kxExpected) {
        EXPECT_EQ(krCase.first->m_xInitParamId, xInvalid) << krCase.first->GetName();
        EXPECT_EQ(krCase.first->m_iInitRow, krCase.second) << krCase.first->GetName();
        EXPECT_EQ(krCase.first->m_iPostInitRow, krCase.second) << krCase.first->GetName();
    }
    EXPECT_EQ(m_xDevice.m_pxInitParam->m_pxOwner, &m_xMgr);
}

// A parameter with a freely chosen id that reports its own destruction through a flag. The flag
// belongs to the test and must outlive the parameter.
class CTestParam : public CModuleParam
{
public:
    CTestParam(CModuleMgr* p_pxOwner, int32_t p_iRow, const char* p_pkId, bool* po_pbDeleted)
        : CModuleParam(p_pxOwner, p_iRow), m_xId(p_pkId), m_pbDeleted(po_pbDeleted)
    {
    }
    ~CTestParam() override { *m_pbDeleted = true; }
    CEvtClass GetID() const override { return m_xId; }

private:
    CEvtClass m_xId;
    bool* m_pbDeleted;
};

TEST_F(ModuleMgrTest, AParameterIsUsedOnlyForItsIdAndRowAndShutdownDeletesIt)
{
    bool bDeviceParamDeleted = false;
    bool bWrongRowDeleted = false;
    CTestParam* pxDeviceParam = new CTestParam(&m_xMgr, -1, "Device", &bDeviceParamDeleted);
    // The manager takes ownership of what it is given here, so the test never deletes either
    // parameter.
    m_xMgr.AddParam(new CTestParam(&m_xMgr, 0, "UI", &bWrongRowDeleted));
    m_xMgr.AddParam(pxDeviceParam);
    m_xMgr.StartModules();
    EXPECT_EQ(m_xDevice.m_pxInitParam, pxDeviceParam);
    // The UI sits in pass 2: a parameter for row 0 is not its own.
    EXPECT_EQ(m_xUI.m_xInitParamId, CEvtClass("INVALID"));
    EXPECT_EQ(m_xUI.m_iInitRow, 2);
    m_xMgr.Shutdown();
    EXPECT_TRUE(bDeviceParamDeleted);
    // Ownership does not depend on use: the parameter that matched no module is deleted as well.
    EXPECT_TRUE(bWrongRowDeleted);
}

TEST_F(ModuleMgrTest, RenderersAndDuplicatesAreRefused)
{
    CModuleMgr xOther;
    CFakeModule xRenderer("Loose", MK_Renderer);
    EXPECT_FALSE(xOther.AddModule(&xRenderer, true));
    // A refused module must not be left pointing at the manager that turned it down.
    EXPECT_EQ(xRenderer.GetMgr(), nullptr);

    // A second registration is refused and the first one stays untouched.
    EXPECT_FALSE(m_xMgr.AddModule(&m_xTextures, true));
    // Still just the device and the texture manager, so the refused duplicate was not appended
    // either.
    EXPECT_EQ(m_xMgr.GetGlobalList().NumEntries(), 2);
    EXPECT_FALSE(m_xMgr.AddModuleToPass(0, &m_xScene, true));
    EXPECT_EQ(m_xMgr.GetPassList(0)->NumEntries(), 2);

    // Three passes exist, with indices 0 to 2; 3 is the first past the end and -1 is not accepted
    // as a way into the global list.
    EXPECT_FALSE(m_xMgr.AddModuleToPass(3, &xRenderer, true));
    EXPECT_FALSE(m_xMgr.AddModuleToPass(-1, &xRenderer, true));
    EXPECT_FALSE(m_xMgr.AddModule(nullptr, true));
    EXPECT_EQ(xRenderer.GetMgr(), nullptr);
}

TEST_F(ModuleMgrTest, APassModuleThatLeavesIsNoLongerCalled)
{
    // Removal does not search other passes: the module has to be in the pass that is named.
    EXPECT_FALSE(m_xMgr.RemoveModuleFromPass(1, &m_xUI)) << "not in that pass";
    EXPECT_FALSE(m_xMgr.RemoveModuleFromPass(3, &m_xUI));
    ASSERT_TRUE(m_xMgr.RemoveModuleFromPass(2, &m_xUI));
    EXPECT_EQ(m_xMgr.GetPassList(2)->NumEntries(), 0);
    EXPECT_FALSE(m_xMgr.RemoveModuleFromPass(2, &m_xUI)) << "only once";
    RunFrame();
    for (const std::string& krCall : g_vsCalls) {
        // rfind with position 0 can match only at the start and gives 0 exactly for calls whose
        // name is UI, so any other result passes.
        EXPECT_NE(krCall.rfind("UI.", 0), 0u) << krCall;
    }
}

TEST_F(ModuleMgrTest, FindModuleSearchesTheGlobalListThenThePassGroups)
{
    // A module in the global list is found whatever row is asked for, here 2.
    EXPECT_EQ(m_xMgr.FindModule("TextureMgr", 2), &m_xTextures);
    // Row -1 extends the search to all pass groups; row 0 below looks in group 0 only and misses a
    // module of pass 1.
    EXPECT_EQ(m_xMgr.FindModule("Filter", -1), &m_xFilter);
    EXPECT_EQ(m_xMgr.FindModule("Filter", 1), &m_xFilter);
    EXPECT_EQ(m_xMgr.FindModule("Filter", 0), nullptr);
    // Names are compared with regard to case.
    EXPECT_EQ(m_xMgr.FindModule("filter", -1), nullptr);
    EXPECT_EQ(m_xMgr.FindModule(nullptr, -1), nullptr);
}

TEST_F(ModuleMgrTest, PassesRunPreRenderPresentPostRenderAndFinishInReverse)
{
    m_xMgr.StartModules();
    g_vsCalls.clear();
    CUpdateContext* pxCtx = m_xMgr.BeginUpdate();
    m_xMgr.BeginFrame(pxCtx);
    // The frame start reaches the modules of all passes, not only those of the first one.
    EXPECT_EQ(CallsOf("OnBeginFrame"), (Names{"Device", "TextureMgr", "Scene", "Objects", "Filter", "UI"}));

    g_vsCalls.clear();
    CRenderContext* pxRCtx = m_xMgr.BeginRender();
    EXPECT_EQ(pxRCtx->m_iPass, 0);
    EXPECT_FLOAT_EQ(pxRCtx->m_fViewDepth, 500.0f);
    EXPECT_FLOAT_EQ(pxRCtx->m_fSeaLevel, 16.0f);
    EXPECT_TRUE(pxRCtx->m_bEnabled);
    m_xMgr.EndRender(pxCtx, pxRCtx);
    // Each operation runs over the whole list before the next begins, so every module has prepared
    // before any presents. Only the finishing step goes backwards, letting the device come last.
    EXPECT_EQ(g_vsCalls,
              (Names{"Device.OnPreRender", "TextureMgr.OnPreRender", "Scene.OnPreRender", "Objects.OnPreRender",
                     "Device.PresentPass", "TextureMgr.PresentPass", "Scene.PresentPass", "Objects.PresentPass",
                     "Device.OnPostRender", "TextureMgr.OnPostRender", "Scene.OnPostRender", "Objects.OnPostRender",
                     "Objects.OnFinishRender", "Scene.OnFinishRender", "TextureMgr.OnFinishRender",
                     "Device.OnFinishRender"}));

    g_vsCalls.clear();
    pxRCtx = m_xMgr.BeginRender();
    EXPECT_EQ(pxRCtx->m_iPass, 1);
    m_xMgr.EndRender(pxCtx, pxRCtx);
    // A pass runs the global modules again, followed by its own group; Scene and Objects belong to
    // pass 0 and stay out.
    EXPECT_EQ(CallsOf("PresentPass"), (Names{"Device", "TextureMgr", "Filter"}));
    EXPECT_EQ(m_xFilter.m_iSeenPass, 1);

    g_vsCalls.clear();
    m_xMgr.EndUpdate(pxCtx);
    const Names vsForward = {"Device", "TextureMgr", "Scene", "Objects", "Filter", "UI"};
    EXPECT_EQ(CallsOf("OnEndUpdate"), vsForward);
    EXPECT_EQ(CallsOf("OnEndFrame"), vsForward);
    EXPECT_EQ(CallsOf("OnEndFrameReverse"), Names(vsForward.rbegin(), vsForward.rend()));
    // The six OnEndUpdate calls fill positions 0 to 5, so position 6 proves that no frame end is
    // reported before every module has ended its update.
    EXPECT_EQ(g_vsCalls[6], "Device.OnEndFrame");
    EXPECT_EQ(m_xMgr.GetFrameCounter(), 1u);
}

TEST_F(ModuleMgrTest, ADisabledPassCallsNoModuleButStillCounts)
{
    m_xMgr.StartModules();
    g_vsCalls.clear();
    RunFrame(1);
    // Passes 0 and 2 contribute the global pair plus their own modules. The disabled pass 1 adds
    // nothing, not even calls to the global modules.
    EXPECT_EQ(CallsOf("PresentPass"),
              (Names{"Device", "TextureMgr", "Scene", "Objects", "Device", "TextureMgr", "UI"}));
    // The disabled pass still advances both counters, otherwise the UI would have run as pass 1.
    EXPECT_EQ(m_xMgr.GetCurrentPass(), 3);
    EXPECT_EQ(m_xMgr.GetPassCounter(), 3);
    RunFrame();
    // The current pass restarts each frame, the pass counter does not.
    EXPECT_EQ(m_xMgr.GetCurrentPass(), 3);
    EXPECT_EQ(m_xMgr.GetPassCounter(), 6);
    EXPECT_EQ(m_xMgr.GetFrameCounter(), 2u);
}

TEST_F(ModuleMgrTest, AModuleInTheGlobalListAndAPassIsListedOnceInTheContexts)
{
    // Unlike a second entry in the same list, a place in both the global list and a pass is
    // allowed.
    ASSERT_TRUE(m_xMgr.AddModuleToPass(0, &m_xTextures, true));
    CUpdateContext* pxCtx = m_xMgr.BeginUpdate();
    // Two global entries and five pass entries make seven, but the texture manager is merged into
    // one. The context of pass 0 likewise holds four modules instead of five.
    EXPECT_EQ(pxCtx->m_xModules.NumEntries(), 6);
    EXPECT_EQ(pxCtx->m_pxMgr, &m_xMgr);
    CRenderContext* pxRCtx = m_xMgr.BeginRender();
    EXPECT_EQ(pxRCtx->m_xModules.NumEntries(), 4);
    m_xMgr.EndRender(pxCtx, pxRCtx);
    m_xMgr.EndUpdate(pxCtx);
}

TEST_F(ModuleMgrTest, FramesAreSkippedUntilTheDeviceCanBeResetThenTheSevenStepsRunOnce)
{
    m_xMgr.StartModules();
    // True means that the frame may go on, which is also the answer when no reset is pending.
    EXPECT_TRUE(m_xMgr.CheckDeviceReset());
    m_xMgr.SetResetPending();
    m_xDevice.m_bCanReset = false;
    g_vsCalls.clear();
    EXPECT_FALSE(m_xMgr.CheckDeviceReset());
    // The refused reset stays pending, so each further check asks the device again but runs none
    // of the reset steps.
    EXPECT_FALSE(m_xMgr.CheckDeviceReset());
    EXPECT_EQ(g_vsCalls, (Names{"Device.TestCooperativeLevel", "Device.TestCooperativeLevel"}));
    EXPECT_TRUE(m_xMgr.IsResetPending());

    m_xDevice.m_bCanReset = true;
    g_vsCalls.clear();
    EXPECT_TRUE(m_xMgr.CheckDeviceReset());
    EXPECT_FALSE(m_xMgr.IsResetPending());
    // Forward: global list, then each group in order; reverse steps reverse
    // within the global list and within each group.
    const Names vsForward = {"Device", "TextureMgr", "Scene", "Objects", "Filter", "UI"};
    // Not the same as the shutdown order, which reverses everything and starts with the UI. Here
    // the groups keep their places and only their contents turn round; Filter and UI are alone in
    // theirs and do not move.
    const Names vsReverse = {"TextureMgr", "Device", "Objects", "Scene", "Filter", "UI"};
    const std::pair<const char*, const Names*> kxSteps[] = {
        {"OnResetBegin", &vsForward},  {"OnResetReleaseRessources", &vsForward},  {"OnResetReleased", &vsReverse},
        {"OnResetDevice", &vsForward}, {"OnResetRecreateRessources", &vsForward}, {"OnResetRecreated", &vsReverse},
        {"OnResetEnd", &vsForward}};
    // One question to the device, then seven steps for six modules each: 1 + 7 * 6 = 43 calls.
    ASSERT_EQ(g_vsCalls.size(), 1u + 7u * 6u);
    EXPECT_EQ(g_vsCalls[0], "Device.TestCooperativeLevel");
    // Starts behind the question to the device and runs on across all steps, so the steps' own
    // sequence is checked too. The third step, OnResetReleased, begins at 1 + 2 * 6 = 13 with
    // TextureMgr.
    size_t iAt = 1;
    for (const auto& krStep : kxSteps) {
        for (const std::string& krName : *krStep.second) {
            EXPECT_EQ(g_vsCalls[iAt++], krName + "." + krStep.first);
        }
    }
    g_vsCalls.clear();
    EXPECT_TRUE(m_xMgr.CheckDeviceReset());
    // The finished reset cleared the pending mark, so the next check does not even ask the device.
    EXPECT_TRUE(g_vsCalls.empty());
}

TEST(ModuleMgrResetTest, APendingResetWithNoModulesSkipsTheFrame)
{
    CModuleMgr xMgr;
    xMgr.SetResetPending();
    // With no module to say that the reset is possible, it cannot be carried out and the frame is
    // skipped.
    EXPECT_FALSE(xMgr.CheckDeviceReset());
}

// ---- module references ----

class CDirectGraphics : public CFakeModule
{
    // The first string is the class name that start-up errors print, the second the id by which
    // references look for the module. Neither is the name "Device" that the call log shows.
    VESK_MODULE_ID("Vesk::CDirectGraphics", "DEVICE")
public:
    CDirectGraphics() : CFakeModule("Device", MK_Device) {}
};

class CRenderMgr : public CFakeModule
{
    VESK_MODULE_ID("Vesk::CRenderMgr", "RENDRMGR")
public:
    CRenderMgr() : CFakeModule("RenderMgr", MK_Renderer) {}
    void OnInit(CModuleParam* p_pxParam) override
    {
        // Binding happens during initialisation with the row taken from the parameter. A failure
        // is only noted, so the module still starts and the test can look at the unbound
        // reference.
        m_bBound = m_xDevice.BindRequired(p_pxParam->m_iRow, this, ClassName());
        CFakeModule::OnInit(p_pxParam);
    }

    CModuleRef<CDirectGraphics> m_xDevice;
    bool m_bBound = false;
};

// Holds one reported error. The texts are copied into strings, so an entry does not depend on how
// long the hook's arguments live.
struct StartupError
{
    std::string m_sFile;
    int32_t m_iLine;
    std::string m_sCaption;
    int32_t m_iValue;
    std::string m_sText;
};
// Global because the hook is a plain function pointer and carries no object with it.
std::vector<StartupError> g_vxStartupErrors;

void RecordStartupError(const char* p_pkFile, int32_t p_iLine, const char* p_pkCaption, int32_t p_iValue,
                        const char* p_pkText)
{
    g_vxStartupErrors.push_back({p_pkFile, p_iLine, p_pkCaption, p_iValue, p_pkText});
}

class ModuleRefTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_vsCalls.clear();
        g_vxStartupErrors.clear();
        // The hook is shared by all managers. The previous one is kept and restored in TearDown,
        // or errors from later tests would still land in this recorder.
        m_pfOldHook = CModuleMgr::SetStartupErrorHook(&RecordStartupError);
        m_xMgr.SetPassCount(2);
    }
    void TearDown() override { CModuleMgr::SetStartupErrorHook(m_pfOldHook); }

    CModuleMgr m_xMgr;
    CModuleMgr::StartupErrorHook m_pfOldHook = nullptr;
};

TEST_F(ModuleRefTest, AMissingDependencyIsReportedAndStartUpGoesOn)
{
    CRenderMgr xRenderMgr;
    // Comes after the failing module in the same pass, so its OnInit shows that start-up was not
    // broken off.
    CFakeModule xAfter("After", MK_Renderer);
    ASSERT_TRUE(m_xMgr.AddModuleToPass(0, &xRenderMgr, true));
    ASSERT_TRUE(m_xMgr.AddModuleToPass(0, &xAfter, true));
    m_xMgr.StartModules();
    EXPECT_FALSE(xRenderMgr.m_bBound);
    EXPECT_EQ(xRenderMgr.m_xDevice.Get(), nullptr);
    EXPECT_FALSE(xRenderMgr.m_xDevice.IsStarted());
    ASSERT_EQ(g_vxStartupErrors.size(), 1u);
    EXPECT_EQ(g_vxStartupErrors[0].m_sText, "Vesk::CRenderMgr needs Vesk::CDirectGraphics");
    EXPECT_EQ(g_vxStartupErrors[0].m_sCaption, "Fatal Error during VESK Startup!");
    EXPECT_EQ(g_vxStartupErrors[0].m_sFile, "veskCore/veskModule.h");
    // File and line are part of the reported error and are compared exactly, so a change to what
    // the header reports has to be followed here.
    EXPECT_EQ(g_vxStartupErrors[0].m_iLine, 328);
    EXPECT_EQ(g_vxStartupErrors[0].m_iValue, 1);
    EXPECT_EQ(CallsOf("OnInit"), (Names{"RenderMgr", "After"}));
}

TEST_F(ModuleRefTest, AReferenceBindsByIdAndIsStartedOnlyOnceTheTargetIs)
{
    CDirectGraphics xDevice;
    CRenderMgr xRenderMgr;
    ASSERT_TRUE(m_xMgr.AddModule(&xDevice, true));
    ASSERT_TRUE(m_xMgr.AddModuleToPass(1, &xRenderMgr, true));
    // The global list is initialised before the passes, so the device is already there and started
    // when the render manager binds to it.
    m_xMgr.StartModules();
    EXPECT_TRUE(xRenderMgr.m_bBound);
    EXPECT_EQ(xRenderMgr.m_xDevice.Get(), &xDevice);
    EXPECT_EQ(xRenderMgr.m_xDevice.GetOwner(), &xRenderMgr);
    EXPECT_TRUE(xRenderMgr.m_xDevice.IsStarted());
    EXPECT_TRUE(g_vxStartupErrors.empty());
    m_xMgr.Shutdown();
    // The reference follows the target's current state: OnDone has set it back to 0.
    EXPECT_FALSE(xRenderMgr.m_xDevice.IsStarted());
}

TEST_F(ModuleRefTest, BindPrefersThePassGroupOfTheRowAndNeedsAnOwnerWithAManager)
{
    CDirectGraphics xGlobalDevice;
    CDirectGraphics xPassDevice;
    CRenderMgr xOwner;
    ASSERT_TRUE(m_xMgr.AddModule(&xGlobalDevice, true));
    ASSERT_TRUE(m_xMgr.AddModuleToPass(1, &xPassDevice, true));
    ASSERT_TRUE(m_xMgr.AddModuleToPass(1, &xOwner, true));
    CModuleRef<CDirectGraphics> xRef;
    // Both devices have the same class and id, so the row alone decides: 1 picks the one in pass
    // group 1, and -1 picks the global one.
    EXPECT_TRUE(xRef.Bind(1, &xOwner));
    EXPECT_EQ(xRef.Get(), &xPassDevice);
    EXPECT_TRUE(xRef.Bind(-1, &xOwner));
    EXPECT_EQ(xRef.Get(), &xGlobalDevice);
    // Rows outside the groups fall back to the global list.
    EXPECT_TRUE(xRef.Bind(7, &xOwner));
    EXPECT_EQ(xRef.Get(), &xGlobalDevice);

    CModuleRef<CDirectGraphics> xLoose;
    CRenderMgr xUnregistered;
    EXPECT_FALSE(xLoose.Bind(-1, nullptr));
    EXPECT_EQ(xLoose.GetOwner(), nullptr);
    EXPECT_FALSE(xLoose.Bind(-1, &xUnregistered));
    // The owner is stored even when binding fails. This one belongs to no manager, so there is no
    // list to search and the target stays null.
    EXPECT_EQ(xLoose.GetOwner(), &xUnregistered);
    EXPECT_EQ(xLoose.Get(), nullptr);
}

TEST_F(ModuleRefTest, AModuleOfAnotherClassBearingTheSameIdIsNotBound)
{
    CFakeModule xImpostor("Device", MK_Device);
    // The id now equals that of CDirectGraphics while the object is a plain CFakeModule. Binding
    // must compare the class as well, or the reference would hand out a pointer of the wrong type.
    xImpostor.SetId("DEVICE");
    CRenderMgr xOwner;
    ASSERT_TRUE(m_xMgr.AddModule(&xImpostor, true));
    ASSERT_TRUE(m_xMgr.AddModuleToPass(0, &xOwner, true));
    CModuleRef<CDirectGraphics> xRef;
    EXPECT_FALSE(xRef.Bind(0, &xOwner));
    EXPECT_EQ(xRef.Get(), nullptr);
}

// ---- module configuration ----

class ModuleConfigTest : public ::testing::Test
{
protected:
    // Looks in the user layer only and gives null for a path that does not exist there, which lets
    // tests show that nothing was stored.
    CPropDB::CNode* UserNode(const char* p_pkPath) const { return m_xConfig.UserNode(p_pkPath); }

    vesktest::CEngineConfig m_xConfig{"vesk_modcfg_"};
    CFakeModule m_xModule{"TextureMgr", MK_Manager};
};

TEST_F(ModuleConfigTest, AModuleNodeLivesUnderVeskConfigAndIsCreatedInTheUserLayer)
{
    EXPECT_EQ(UserNode("Vesk/Config/TextureMgr"), nullptr);
    // Asking for the node with no node given creates it: the same path was absent one line
    // earlier, and the layer counts as modified afterwards.
    CPropDB::CNode* pxNode = m_xModule.ConfigNodeOf(nullptr);
    ASSERT_NE(pxNode, nullptr);
    EXPECT_EQ(pxNode, UserNode("Vesk/Config/TextureMgr"));
    EXPECT_TRUE(m_xConfig->IsModified(YConfig::kiUserLayer));
    CPropDB::CNode* pxGlobal = CModuleMgr::GetGlobalConfigNode();
    EXPECT_EQ(pxGlobal, UserNode("Vesk/Config/Global"));
    EXPECT_EQ(CModuleMgr::GetModuleConfigNodeOf(nullptr), nullptr);

    // A configuration path replaces the module's node; a given node wins.
    m_xModule.SetConfigPath("Vesk/Rendering/Textures");
    CPropDB::CNode* pxOwnPath = m_xModule.ConfigNodeOf(nullptr);
    EXPECT_EQ(pxOwnPath, UserNode("Vesk/Rendering/Textures"));
    // A node passed in is returned as it is, even though a different path has been set.
    EXPECT_EQ(m_xModule.ConfigNodeOf(pxNode), pxNode);
}

TEST_F(ModuleConfigTest, ValuesAreSetAndReadBelowTheModuleNode)
{
    CModuleMgr::SetModuleConfigI(&m_xModule, "MaxSize", 2048);
    CModuleMgr::SetModuleConfigB(&m_xModule, "Compress", true);
    CModuleMgr::SetModuleConfigF(&m_xModule, "Bias", -0.5);
    CModuleMgr::SetModuleConfigS(&m_xModule, "Folder", "Textures/");
    EXPECT_EQ(CModuleMgr::GetModuleConfigI(&m_xModule, "MaxSize", 0), 2048);
    EXPECT_TRUE(CModuleMgr::GetModuleConfigB(&m_xModule, "Compress", false));
    EXPECT_DOUBLE_EQ(CModuleMgr::GetModuleConfigF(&m_xModule, "Bias", 0.0), -0.5);
    EXPECT_STREQ(CModuleMgr::GetModuleConfigS(&m_xModule, "Folder", "").c_str(), "Textures/");
    // Booleans are stored as text, with true written as "1".
    EXPECT_STREQ(UserNode("Vesk/Config/TextureMgr/Compress")->Value().c_str(), "1");

    // A missing value is created holding the default.
    EXPECT_EQ(CModuleMgr::GetModuleConfigI(&m_xModule, "Mips", 4), 4);
    ASSERT_NE(UserNode("Vesk/Config/TextureMgr/Mips"), nullptr);
    EXPECT_STREQ(UserNode("Vesk/Config/TextureMgr/Mips")->Value().c_str(), "4");
}

TEST_F(ModuleConfigTest, WithoutAModuleOrKeyNothingIsStoredAndTheDefaultComesBack)
{
    CModuleMgr::SetModuleConfigI(nullptr, "MaxSize", 1);
    CModuleMgr::SetModuleConfigS(&m_xModule, "", "over");
    CModuleMgr::SetModuleConfigI(&m_xModule, nullptr, 3);
    EXPECT_EQ(CModuleMgr::GetModuleConfigI(nullptr, "MaxSize", 9), 9);
    EXPECT_STREQ(CModuleMgr::GetModuleConfigS(&m_xModule, "", "dflt").c_str(), "dflt");
    CPropDB::CNode* pxNode = UserNode("Vesk/Config/TextureMgr");
    // The attempts above may or may not have created the module's node. Both are accepted, as long
    // as it holds neither a value nor children.
    if (pxNode != nullptr) {
        EXPECT_TRUE(pxNode->Value().IsEmpty());
        EXPECT_EQ(pxNode->NumChildren(), 0);
    }
    CVeskConfig::SetConfig(nullptr);
    // Both the configuration object and the source are taken away, so that no configuration can be
    // had. The old source is kept and put back at the end for later tests.
    CVeskConfig::ConfigSource pfOld = CVeskConfig::SetConfigSource(nullptr);
    EXPECT_EQ(CModuleMgr::GetModuleConfigI(&m_xModule, "MaxSize", 5), 5);
    EXPECT_EQ(m_xModule.ConfigNodeOf(nullptr), nullptr);
    CVeskConfig::SetConfigSource(pfOld);
}

TEST_F(ModuleConfigTest, UpdateModuleConfigStoresOrLoadsTheNamedModulesValues)
{
    CModuleMgr xMgr;
    ASSERT_TRUE(xMgr.AddModule(&m_xModule, true));
    m_xModule.m_iLevel = 3;
    EXPECT_TRUE(xMgr.UpdateModuleConfig("TextureMgr", true));
    // The value arrives by way of the fake's WriteConfig, which stores its level below the
    // module's node.
    EXPECT_STREQ(UserNode("Vesk/Config/TextureMgr/Level")->Value().c_str(), "3");

    // Changes the stored value behind the module's back, so the 8 read next can only come from
    // loading.
    UserNode("Vesk/Config/TextureMgr")->SetValueI("Level", 8);
    EXPECT_TRUE(xMgr.UpdateModuleConfig("TextureMgr", false));
    EXPECT_EQ(m_xModule.m_iLevel, 8);
    EXPECT_FALSE(xMgr.UpdateModuleConfig("Nobody", true));
}

}  // namespace

namespace {

TEST_F(ModuleConfigTest, TheConfigurationObjectReachesModulesByName)
{
    CModuleMgr xMgr;
    ASSERT_TRUE(xMgr.AddModule(&m_xModule, true));
    // Made without a manager of its own, so it can reach modules only through the one that another
    // configuration object has named.
    const CVeskConfig xScriptMade;
    // Before the application's object names a manager: the defaults.
    EXPECT_EQ(7, xScriptMade.GetModuleConfigI("TextureMgr", "MaxSize", 7));
    xScriptMade.SetModuleConfigI("TextureMgr", "MaxSize", 1);
    EXPECT_FALSE(xScriptMade.UpdateModuleConfig("TextureMgr", true));
    // With no manager named, the setter had no module to resolve the name to and dropped the
    // value.
    EXPECT_EQ(UserNode("Vesk/Config/TextureMgr/MaxSize"), nullptr);
    {
        // Names the manager for the length of this block only; its destruction at the closing
        // brace withdraws it.
        const CVeskConfig xApp(&xMgr);
        EXPECT_EQ(&xMgr, CVeskConfig::GetModuleMgr());
        xScriptMade.SetModuleConfigI("TextureMgr", "MaxSize", 2048);
        xScriptMade.SetModuleConfigB("TextureMgr", "Compress", true);
        xScriptMade.SetModuleConfigF("TextureMgr", "Bias", -0.5f);
        xScriptMade.SetModuleConfigS("TextureMgr", "Folder", "Textures/");
        xScriptMade.SetModuleConfigI("Nobody", "MaxSize", 3);
        EXPECT_EQ(2048, xScriptMade.GetModuleConfigI("TextureMgr", "MaxSize", 0));
        EXPECT_TRUE(xScriptMade.GetModuleConfigB("TextureMgr", "Compress", false));
        EXPECT_FLOAT_EQ(-0.5f, xScriptMade.GetModuleConfigF("TextureMgr", "Bias", 0.0f));
        EXPECT_STREQ("Textures/", xScriptMade.GetModuleConfigS("TextureMgr", "Folder", "").c_str());
        EXPECT_STREQ("dflt", xScriptMade.GetModuleConfigS("Nobody", "Folder", "dflt").c_str());
        EXPECT_EQ(9, xScriptMade.GetModuleConfigI("Nobody", "MaxSize", 9));
        EXPECT_EQ(9, xScriptMade.GetModuleConfigI(nullptr, "MaxSize", 9));
        // Neither setting nor reading a value for an unknown module leaves a node behind.
        EXPECT_EQ(UserNode("Vesk/Config/Nobody"), nullptr);
        m_xModule.m_iLevel = 5;
        EXPECT_TRUE(xScriptMade.UpdateModuleConfig("TextureMgr", true));
        // Read through the other object: both work on the same stored values and keep none of
        // their own.
        EXPECT_EQ(5, xApp.GetModuleConfigI("TextureMgr", "Level", 0));
        EXPECT_FALSE(xScriptMade.UpdateModuleConfig("Nobody", false));
        EXPECT_FALSE(xScriptMade.UpdateModuleConfig(nullptr, false));
    }
    // The application's object took its manager with it.
    EXPECT_EQ(nullptr, CVeskConfig::GetModuleMgr());
    // 2048 is still stored, but without a manager the name leads to no module and the default is
    // returned.
    EXPECT_EQ(4, xScriptMade.GetModuleConfigI("TextureMgr", "MaxSize", 4));
}

TEST(VeskConfigObject, AnOlderObjectLeavesANewerManagerNamed)
{
    CModuleMgr xFirst;
    CModuleMgr xSecond;
    // Held by pointer so that it can be destroyed before the newer object, the reverse of normal
    // scope order.
    auto pxOld = std::make_unique<CVeskConfig>(&xFirst);
    const CVeskConfig xNew(&xSecond);
    // An object going away may withdraw only the manager it named itself; clearing it regardless
    // would cut off the newer object.
    pxOld.reset();
    EXPECT_EQ(&xSecond, CVeskConfig::GetModuleMgr());
}

}  // namespace
