// CClientWrap's statics over a recording application: the script log
// channels, the passability view, the spectator switch, the profiles, the
// selection dump, the local server, the settings, the profiler and the
// objects the getters hand out.
#include "BndWrapHostBase.h"
#include "bindings/bndBatches.h"
#include "bndClient.zslbind.h"
#include "bndEvtInterface.h"
// The mode's consoles, to look at them.
#include "../../client/app/src/clnModeConsoles.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnCurEvtInterface.h"
#include "clnApp/clnDesktop.h"
#include "clnApp/clnGfxOptions.h"
#include "clnApp/clnScriptRegistrar.h"
#include "clnApp/clnUserProfile.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemProfilerHook.h"
#include "wefa/wefaWindowMgr.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Calls CClientWrap's statics from a real script and checks what reaches a stubbed application.
// The fixture writes the script into a temporary folder and installs the registrar, the event
// binding and the host; a test then starts a mode with StartMode and calls one procedure at a time
// through Run. Answers mostly come back as log lines, which the script writes to its module "S"
// and the log capture returns as strings. The host's service pointers stay null until a test sets
// them, so one procedure can be run with and without a service.
struct SvcBox : cln::IZslErrorBox
{
    // Declines the retry, so a script that fails to load ends the start with a failure instead of
    // being tried again.
    bool AskRetry(const YStr&) override { return false; }
};

// Counts how often the changed flags are applied; the flags themselves live in the base class.
struct SvcView : cln::CPassabilityView
{
    void Apply() override { ++m_iApplied; }
    int32_t m_iApplied = 0;
};

// The application as CClientWrap sees it. The pointers are borrowed: a test aims them at its own
// locals, and null plays an application that lacks the service.
struct SvcHost : bndtest::CWrapHostBase
{
    cln::CUserProfileList* GetUserProfileList() override { return m_pxProfiles; }
    YConfig* GetConfig() override { return m_pxConfig; }
    cln::CPassabilityView* GetPassabilityView() override { return m_pxView; }
    ZEM::CProfilerHook* GetProfiler() override { return m_pxProfiler; }
    cln::CGfxOptions* GetGfxOptions() override { return m_pxGfxOptions; }
    void SendLocalLaunch(const YStr& p_krLine) override
    {
        // In the log, so that the order against the script's lines shows.
        YLogHook::LogText("Test.Launch", kiLogInfo, p_krLine.c_str());
    }
    float GetGamma() const override { return m_fGamma; }
    // Keeps the last value that got through, so a refused one shows by the old value staying.
    void SetGamma(float p_fGamma) override { m_fGamma = p_fGamma; }
    Vesk::CCameraParams* GetCurrentCamera() override { return m_pxCamera; }

    cln::CUserProfileList* m_pxProfiles = nullptr;
    Vesk::CCameraParams* m_pxCamera = nullptr;
    YConfig* m_pxConfig = nullptr;
    cln::CPassabilityView* m_pxView = nullptr;
    ZEM::CProfilerHook* m_pxProfiler = nullptr;
    cln::CGfxOptions* m_pxGfxOptions = nullptr;
    float m_fGamma = 1.0f;
};

// Stands in for the disk: folders can be made, nothing can be found to remove, and no stored
// profile is listed.
struct SvcProfileFiles : cln::IUserProfileFiles
{
    bool MakeFolder(const YStr&) override { return true; }
    int32_t RemoveFile(const YStr&) override { return kiMissing; }
    void ListFiles(const YStr&, const char*, DynArray<YStr>& po_rasNames) override { po_rasNames.Clear(); }
};

// Gives fixed answers that the script's Objects procedure compares with: player 5 and the first
// slot. The kind decides between game and level editor, and with it the prefix of the script's log
// channels.
struct SvcMode : CClient
{
    explicit SvcMode(int32_t p_iKind) : m_iKind(p_iKind) {}
    int32_t GetModeKind() const override { return m_iKind; }
    int32_t GetLocalPlayerID() const override { return 5; }
    ZEM::CPlayerSlotID GetPlayerSlotID() const override { return ZEM::CPlayerSlotID::First(); }
    int32_t m_iKind;
};

// An application whose UI manager gives the mode a native desktop.
struct SvcDesktopHost : ZEM::IDesktopHost, cln::IModeUIHooks
{
    bool HasMode() override { return true; }
    void CallScriptMethod(CClassInstance*, int32_t, const std::vector<int32_t>&) override {}
    Vesk::CDebugHelper* GetDebugHelper() override { return nullptr; }
    void SetVideoActive(bool) override {}
    bool IsVideoActive() override { return false; }
    void SetVideoFadeTime(double) override {}
    void SwitchVideo(const char*, bool) override {}
    const YStr& GetDataRoot() override { return m_sRoot; }
    YStr GetDocumentsFolder() override { return m_sRoot; }
    bool StartCapture(const char*, int32_t) override { return false; }
    void StopCapture() override {}
    bool SaveScreenShot(const char*) override { return false; }
    // One object plays both parts: the hooks hand out the same object as the desktop host.
    ZEM::IDesktopHost& GetDesktopHost() override { return *this; }
    void CreateMiniMap() override {}
    void DestroyMiniMap() override {}
    void SetMiniMapEditorMode(int32_t) override {}
    YStr m_sRoot;
};

// A profiler library whose record writes nothing but says so.
struct SvcRecord : ZEM::IPollRecord
{
    // Does nothing because the record is a global object that must outlive every profiler using
    // it.
    void Release() override {}
    void Slot1() override {}
    void Prepare(int32_t) override {}
    void Slot3() override {}
    void Begin(int32_t) override {}
    void Halt() override {}
    void Finish(int32_t) override {}
    void Slot7() override {}
    void Slot8() override {}
    bool WriteOutput(const char* p_pkFile) override
    {
        ms_sWritten = p_pkFile;
        return true;
    }
    // Holds the file name of the last report asked for. It is static and keeps its value from one
    // run to the next, so it tells something only right after a stop that answered true.
    static inline std::string ms_sWritten;
};

SvcRecord g_xSvcRecord;

// The factory is a plain function pointer and can carry no state, so it hands out the one global
// record.
ZEM::IPollRecord* SvcCreateRecord()
{
    return &g_xSvcRecord;
}

// With false, Load fails and plays a machine without the profiler library.
struct SvcLibrary : ZEM::CProfilerLibrary
{
    explicit SvcLibrary(bool p_bPresent) : m_bPresent(p_bPresent) {}
    bool Load() override { return m_bPresent; }
    ZEM::CreatePollRecordFunc FindFactory() override { return &SvcCreateRecord; }
    void Free() override {}
    bool m_bPresent;
};

// Run calls the exported static procedures by name. B turns a boolean into a line such as "pos 0",
// so a whole procedure can be compared as one list of strings. Logs lengthens its module name by
// one "x" in each of 70 turns, which gives 70 different modules from "m" on. Put takes its vector
// by reference, so it writes straight into whatever its argument refers to. Evt_OnProcessBegin is
// not called from here; it answers the client's own event.
constexpr const char* kpkSvcScript = R"ZSL(
class CGameInst inherit IEvtInterface
    export constructor() endconstructor
    export destructor() enddestructor
    export proc void Evt_OnProcessBegin(bitset p_dwProcessType)
        CClientWrap.LogInfo("S", "process " + p_dwProcessType.ToString());
    endproc
    static proc void B(string p_sName, bool p_bValue)
        if (p_bValue) then
            CClientWrap.LogInfo("S", p_sName + " 1");
        else
            CClientWrap.LogInfo("S", p_sName + " 0");
        endif
    endproc
    export static proc void Logs()
        CClientWrap.LogWarning("Camera", "%d stays");
        CClientWrap.LogInfo("a/b", "slash");
        var int i = 0;
        var string sModule = "m";
        while (i < 70) do
            CClientWrap.LogInfo(sModule, "x");
            sModule = sModule + "x";
            i = i + 1;
        endwhile
    endproc
    export static proc void Passability()
        CClientWrap.ShowPassability(true, false);
        B("on", CClientWrap.GetShowPassability());
        CClientWrap.ShowPassability(false, false);
        B("enabled", CClientWrap.GetShowPassability());
        B("pos", CClientWrap.GetShowPassabilityPos());
        CClientWrap.ShowPassability(false, true);
        B("neg", CClientWrap.GetShowPassabilityNeg());
        B("pos", CClientWrap.GetShowPassabilityPos());
    endproc
    export static proc void Spectate()
        B("leave", CClientWrap.SwitchSpectator(-1));
        B("leave", CClientWrap.SwitchSpectator(-1));
        B("slot 99", CClientWrap.SwitchSpectator(99));
        B("slot 3", CClientWrap.SwitchSpectator(3));
        B("slot 3", CClientWrap.SwitchSpectator(3));
    endproc
    export static proc void Profile()
        if (CClientWrap.GetUserProfileValueI("Game/Fresh", 5) == 5) then
            CClientWrap.LogInfo("S", "fresh 5");
        endif
        CClientWrap.LogInfo("S", CClientWrap.GetUserProfileValue("Game/Name", "Ada"));
        if (CClientWrap.GetAllocatedMemoryYDL() == 0) then
            CClientWrap.LogInfo("S", "memory 0");
        endif
        CClientWrap.DumpSelObjName();
    endproc
    export static proc void ProfileDB()
        CClientWrap.GetUserProfile().GetRoot().SetValue("Score", 42);
        var int iScore = CClientWrap.GetUserProfile().GetRoot().GetValueI("Score", 0);
        CClientWrap.LogInfo("S", "score " + iScore.ToString());
    endproc
    export static proc void Server()
        CClientWrap.StartLocalServer();
    endproc
    export static proc void Settings()
        var int iWidth = 0;
        var int iHeight = 0;
        CClientWrap.GetResolution(iWidth, iHeight);
        if (CClientWrap.IsFullScreen() == 0) then
            CClientWrap.LogInfo("S", iWidth.ToString() + " x " + iHeight.ToString() + " windowed");
        endif
        CClientWrap.SetResolution(1024, 768);
        CClientWrap.SetResolution(0, 600);
        CClientWrap.SetResolution(800, 16385);
        CClientWrap.EnableLevelIcons(true);
        B("icons", CClientWrap.GetLevelIconsEnabled());
        B("icons on selection", CClientWrap.GetLevelIconsOnSelectionEnabled());
        CClientWrap.SetDedicatedAutoConnect("10.0.0.1:5");
        CClientWrap.LogInfo("S", CClientWrap.GetDedicatedAutoConnect());
        CClientWrap.SetFullScreenGamma(2.5);
        B("lod", CClientWrap.GetGfxLODCnt() == 0 && CClientWrap.FindGfxLOD() == -1);
    endproc
    export static proc void Profiling()
        B("start", CClientWrap.ProfilingStart());
        B("running", CClientWrap.IsProfiling());
        B("stop", CClientWrap.ProfilingStop(CClientWrap.GetUserSettingsDir() + "prof.csv"));
        B("running", CClientWrap.IsProfiling());
    endproc
    export static proc void Put(ref vec3 p_rv) p_rv.SetXYZ(1.0, 2.0, 3.0); endproc
    export static proc void Objects()
        B("player 5", CClientWrap.GetClient().GetPlayerID() == 5);
        var CPlayerSlotID xSlot = CClientWrap.GetClient().GetPlayerSlotID();
        xSlot.Incr();
        B("slot kept", CClientWrap.GetClient().GetPlayerSlotID() == CPlayerSlotID.First());
        B("copy moved", xSlot != CPlayerSlotID.First());
        var CClntHndl xH;
        xH = 7;
        CClientWrap.GetSelection().AddEntry(xH);
        Put(CClientWrap.GetCamera().Eye());
    endproc
    export static proc void NoCamera()
        var ^CCamera pxCamera = CClientWrap.GetCamera();
        B("no camera", pxCamera == null);
        var CCamera xCam;
        CClientWrap.SetCamera(xCam);
    endproc
    export static proc void SetCam()
        var CCamera xCam;
        xCam.FromString(CClientWrap.GetCamera().ToString());
        xCam.FOV() = 0.5;
        CClientWrap.SetCamera(xCam);
    endproc
    export static proc void Desktop()
        var ^CDesktop pxA = CClientWrap.GetDesktop();
        var ^CDesktop pxB = CClientWrap.GetDesktop();
        B("desktop", pxA != null);
        B("same", pxA == pxB);
        CClientWrap.LogInfo("S", "width " + pxB.GetWidth().ToString());
        pxA.Delete();
    endproc
    export static proc void Shells()
        CClientWrap.SwitchServerShell();
        CClientWrap.SwitchClientShell();
    endproc
    export static proc void ClientShell()
        CClientWrap.SwitchClientShell();
    endproc
    export static proc void NoDesktop()
        B("none", CClientWrap.GetDesktop() == null);
    endproc
    export static proc void Lod()
        CClientWrap.SetGfxLOD(1);
        CClientWrap.SetGfxComponentLOD(1, 5);
        CClientWrap.ApplyGfxComponentLOD();
        CClientWrap.LogInfo("S", CClientWrap.GetGfxLOD().ToString() + " of " + CClientWrap.GetGfxLODCnt().ToString());
        CClientWrap.LogInfo("S", "texture " + CClientWrap.GetGfxComponentLOD(1).ToString() + " of " +
                                 CClientWrap.GetGfxComponentLODLimit(1).ToString());
        CClientWrap.LogInfo("S", "found " + CClientWrap.FindGfxLOD().ToString());
        CClientWrap.RestoreDefaultLOD();
        CClientWrap.LogInfo("S", "restored " + CClientWrap.GetGfxComponentLOD(1).ToString());
    endproc
    export static proc void ProfilingOutside()
        B("start", CClientWrap.ProfilingStart());
        B("stop", CClientWrap.ProfilingStop("../prof.csv"));
        B("running", CClientWrap.IsProfiling());
        B("stop", CClientWrap.ProfilingStop(CClientWrap.GetUserSettingsDir() + "later.csv"));
    endproc
endclass
)ZSL";

class BndClientWrapServices : public ::testing::Test
{
protected:
    // The registrar is global to the program, so the one found here is kept and put back by the
    // destructor.
    BndClientWrapServices() : m_pfOldRegistrar(cln::GetScriptRegistrar())
    {
        // The ini names the script to load; StartMode passes its folder, its name and the main
        // class.
        m_xDir.Write("Data/Base/Scripts/Game/Game.ini", "main.zsl\n");
        m_xDir.Write("Data/Base/Scripts/Game/main.zsl", kpkSvcScript);
        cln::SetScriptRegistrar(&bnd::RegisterClassBatches);
        // The main class hears the client's events, as in the program.
        bnd::InstallEvtInterfaceBinding();
        cln::CClientWrap::SetHost(&m_xHost);
        // The channel table is shared by all modes and has a limit, so names left over from an
        // earlier test would shift the counts in the log channel test.
        cln::CClientWrap::GetLogChannels().Reset();
    }
    // Host and event binding are global too. The host is a member of this fixture and the current
    // client a local of the test, so neither pointer may stay set.
    ~BndClientWrapServices() override
    {
        cln::CClientWrap::SetHost(nullptr);
        cln::CClientWrap::SetCurrentClient(nullptr);
        cln::SetScriptRegistrar(m_pfOldRegistrar);
        cln::SetEvtInterfaceBinding(nullptr);
        cln::CClientWrap::GetLogChannels().Reset();
    }

    // Starts the mode in the order it needs: the environment, the current client, then the
    // scripts, Init and the main class. The && chain stops at the first step that fails, and the
    // tests print the captured log in that case.
    bool StartMode(CClient& p_rxMode)
    {
        const YStr sTemp((m_xDir.Path().generic_string() + "/").c_str());
        const YStr sRoot(m_xDir.Path().generic_string().c_str());
        p_rxMode.SetScriptEnv(&m_xConfig, sTemp, &m_xBox, &m_sBaseFolder);
        // Set before the scripts start, so that a CClientWrap call made during the start already
        // finds this mode.
        cln::CClientWrap::SetCurrentClient(&p_rxMode);
        return p_rxMode.CreateScripts(m_xConfig, false) && p_rxMode.Init() &&
               p_rxMode.StartZSL(sRoot + "/Data/Base/Scripts/Game/", YStr("Game.ini"), YStr("CGameInst"));
    }
    // Runs one static procedure of the main class; its lines on "S".
    std::vector<std::string> Run(CClient& p_rxMode, const char* p_pkProc)
    {
        CZSLSystem& rxSystem = p_rxMode.GetScripts().GetSystem();
        CScriptMethod xProc(rxSystem, "CGameInst", p_pkProc);
        CScriptValue xResult;
        // Cleared just before the call, so the lines returned belong to this procedure alone and
        // not to the start or an earlier run.
        tltest::CLogCapture::Clear();
        // No instance is passed because the procedures are static. A failed call is reported but
        // does not end the test, and the lines logged so far are still returned.
        EXPECT_TRUE(rxSystem.CallScriptMethod(nullptr, xProc, DynArray<CScriptValue>(), xResult)) << p_pkProc;
        // Reads the game prefix only. A level editor logs under another one, so its test has to
        // fetch the lines itself.
        return tltest::CLogCapture::Texts("Zem.Client.ZSL.Game.S");
    }

    cln::ScriptRegistrar m_pfOldRegistrar;
    tltest::CTempDir m_xDir{"bnd_wrapsvc_"};
    tltest::CLogCapture m_xLog;
    // Built from the folder above, so m_xDir has to stay declared before it.
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    SvcBox m_xBox;
    SvcHost m_xHost;
    YStr m_sBaseFolder{"ui/"};
};

using SvcLines = std::vector<std::string>;

TEST_F(BndClientWrapServices, ScriptLogChannelsAreBoundedSanitizedAndNeverFormats)
{
    SvcMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    Run(xMode, "Logs");
    bool bWarn = false;
    for (const tltest::CLogLine& rkLine : tltest::CLogCapture::Records()) {
        // Channel, level and text have to match on one and the same line. The text comes through
        // with its "%d" untouched, so it was not used as a format.
        bWarn |= rkLine.m_sChannel == "Zem.Client.ZSL.Game.Camera" && rkLine.m_iLevel == kiLogWarn &&
                 rkLine.m_sText == "%d stays";
    }
    EXPECT_TRUE(bWarn) << tltest::CLogCapture::Joined(0);
    // The slash in the module "a/b" became an underscore in the channel name.
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.ZSL.Game.a_b"), SvcLines{"slash"});
    // Camera and a_b came first: 62 of the 70 further modules get a channel
    // ("m", "mx", "mxx", ...), the 65th distinct module on shares the mode's.
    const std::string sMod62 = "m" + std::string(61, 'x');
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.ZSL.Game." + sMod62), SvcLines{"x"});
    EXPECT_TRUE(tltest::CLogCapture::Texts("Zem.Client.ZSL.Game." + sMod62 + "x").empty());
    const SvcLines vsShared = tltest::CLogCapture::Texts("Zem.Client.ZSL.Game");
    // The table holds 64 names: Camera, a_b and the first 62 of the loop. The other 70 - 62 = 8
    // lines land on the mode's own channel.
    ASSERT_EQ(vsShared.size(), 8u);
    // On the shared channel the module's name goes in front of the text in brackets, so the line
    // can still be told from the others.
    EXPECT_EQ(vsShared.front(), "[" + sMod62 + "x] x");
    xMode.Shutdown();
}

// Uses a table of its own and needs no mode. The first argument of Resolve picks the level
// editor's prefix or the game's.
TEST(BndScriptLogChannels, EditorChannelsFallBackAndModulesAreSanitized)
{
    cln::CScriptLogChannels xChannels;
    YStr sChannel;
    YStr sText;
    xChannels.Resolve(true, YStr("Camera"), YStr("%s"), sChannel, sText);
    EXPECT_STREQ(sChannel.c_str(), "Zem.Client.ZSL.Leveleditor.Camera");
    EXPECT_STREQ(sText.c_str(), "%s");
    // Starts at 1 because Camera already holds one place, so these names fill the table exactly.
    for (int32_t i = 1; i < cln::CScriptLogChannels::kiMaxChannels; ++i) {
        xChannels.Resolve(false, YStr(std::to_string(i).c_str()), YStr("t"), sChannel, sText);
    }
    // Known names keep their channel once the table is full.
    xChannels.Resolve(true, YStr("Camera"), YStr("again"), sChannel, sText);
    EXPECT_STREQ(sChannel.c_str(), "Zem.Client.ZSL.Leveleditor.Camera");
    // A new name after the table is full gets the shared channel. The space, the line break and
    // the percent sign each turn into an underscore, which gives x_y__n.
    xChannels.Resolve(true, YStr("x y\n%n"), YStr("t"), sChannel, sText);
    EXPECT_STREQ(sChannel.c_str(), "Zem.Client.ZSL.Leveleditor");
    EXPECT_STREQ(sText.c_str(), "[x_y__n] t");
}

TEST_F(BndClientWrapServices, PassabilityViewKeepsItsShowFlagsWhenDisabled)
{
    SvcMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    EXPECT_EQ(Run(xMode, "Passability"), (SvcLines{"on 0", "enabled 0", "pos 0", "neg 0", "pos 0"}))
        << "no view: everything false";
    SvcView xView;
    // From here on the same procedure acts on a real view.
    m_xHost.m_pxView = &xView;
    // The last call in the script passes false for the view and true for the second flag. "neg 1"
    // shows that the flag was stored although the view is off.
    EXPECT_EQ(Run(xMode, "Passability"), (SvcLines{"on 1", "enabled 0", "pos 0", "neg 1", "pos 0"}));
    // One Apply for each of the script's three ShowPassability calls; the run without a view could
    // not add to the count.
    EXPECT_EQ(xView.m_iApplied, 3);
    xMode.Shutdown();
}

TEST_F(BndClientWrapServices, SpectatorSwitchesOnlyForSpectatorsInTheGame)
{
    SvcMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    // Slot 3 belongs to player 7 and slot 4 to player 8. The view starts on slot 4, so the
    // script's first call has something to leave.
    xMode.GetSpectatorView().SetSlotPlayer(3, 7);
    xMode.GetSpectatorView().SetSlotPlayer(4, 8);
    ASSERT_TRUE(xMode.GetSpectatorView().Switch(4));
    // An answer of 1 means that something changed. The second leave finds nothing to leave, slot
    // 99 has no player to show, and the second switch to slot 3 is already there.
    EXPECT_EQ(Run(xMode, "Spectate"), (SvcLines{"leave 1", "leave 0", "slot 99 0", "slot 3 1", "slot 3 0"}));
    EXPECT_EQ(xMode.GetSpectatorView().GetViewedPlayer(), 7);
    // A slot of its own makes the local player a participant, and now every switch is refused,
    // even to slot 3 with its known player.
    xMode.SetLocalPlayerSlot(2);
    EXPECT_EQ(Run(xMode, "Spectate"), (SvcLines{"leave 0", "leave 0", "slot 99 0", "slot 3 0", "slot 3 0"}))
        << "a playing participant";
    xMode.Shutdown();

    SvcMode xEditor(CClient::kiKindLevelEditor);
    ASSERT_TRUE(StartMode(xEditor)) << tltest::CLogCapture::Joined(0);
    xEditor.GetSpectatorView().SetSlotPlayer(3, 7);
    // The view itself takes the switch in the editor too, so the zeros below mean that
    // CClientWrap.SwitchSpectator refuses.
    ASSERT_TRUE(xEditor.GetSpectatorView().Switch(3));
    // The returned lines are of no use here, as Run looks under the game's prefix.
    Run(xEditor, "Spectate");
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.ZSL.Leveleditor.S"),
              (SvcLines{"leave 0", "leave 0", "slot 99 0", "slot 3 0", "slot 3 0"}));
    xEditor.Shutdown();
}

TEST_F(BndClientWrapServices, ProfileGettersCreateMissingEntriesAndTheEmptySelectionDumpsAnEmptyLine)
{
    SvcMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    SvcProfileFiles xFiles;
    cln::CUserProfileList xList(m_xConfig, xFiles, "Ada");
    // Handed over only after the start, which is early enough, as the script asks for the profile
    // first in Run.
    m_xHost.m_pxProfiles = &xList;
    // Neither key exists yet, so 5 and "Ada" are the defaults that the script passed in.
    EXPECT_EQ(Run(xMode, "Profile"), (SvcLines{"fresh 5", "Ada", "memory 0"}));
    CPropDB& rxSettings = xList.GetCurrentProfile()->GetPropDB();
    // Asked with another fallback, 0, so reading 5 proves that the script's getter stored its
    // default.
    EXPECT_EQ(rxSettings.GetValueI("Game/Fresh", 0), 5);
    EXPECT_EQ(std::string(rxSettings.GetValueS("Game/Name", YStr()).c_str()), "Ada");
    // Has to be read before the next Run, which clears the capture.
    EXPECT_EQ(tltest::CLogCapture::Texts(""), SvcLines{""});
    // The script's database is the profile's own, not a copy.
    EXPECT_EQ(Run(xMode, "ProfileDB"), SvcLines{"score 42"});
    // Read through the reference taken before the script wrote the score, so both sides work on
    // the same database.
    EXPECT_EQ(rxSettings.GetValueI("Score", 0), 42);
    xMode.Shutdown();
}

TEST_F(BndClientWrapServices, LocalServerStartReachesTheScriptBeforeTheLaunchIsSent)
{
    SvcMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    Run(xMode, "Server");
    SvcLines vsOrder;
    // The script's line and the host's launch line go to the same log, so its records give the
    // order between the two. Other channels are skipped.
    for (const tltest::CLogLine& rkLine : tltest::CLogCapture::Records()) {
        if (rkLine.m_sChannel == "Zem.Client.ZSL.Game.S" || rkLine.m_sChannel == "Test.Launch") {
            vsOrder.push_back(rkLine.m_sText);
        }
    }
    // The bitset prints its lowest bit last, so the script was told the value 2. It has to hear of
    // the process before the launch line goes out.
    EXPECT_EQ(vsOrder, (SvcLines{"process 00000000000000000000000000000010", "127.0.0.1:666"}));
    xMode.Shutdown();
}

// The level-of-detail statics act on the application's graphics options:
// a level, a component capped by its level count, one apply that writes the
// choice, no matching level and the first run's default restored.
TEST_F(BndClientWrapServices, LevelOfDetailStaticsReachTheGraphicsOptions)
{
    // Two overall levels, which ask for Texture 2 and Texture 1, and three texture levels that
    // write 0, 1 or 2 into Game/Detail.
    m_xDir.Write("bin/GfxOptionPropDB.txt", "Root {\n GfxLod_Definitions {\n  GfxLod_0 {\n   Texture = '2'\n  }\n"
                                            "  GfxLod_1 {\n   Texture = '1'\n  }\n }\n"
                                            " GfxComponentLOD_Definitions {\n  Texture {\n"
                                            "   Texture_0 {\n    Game/Detail = '0'\n   }\n"
                                            "   Texture_1 {\n    Game/Detail = '1'\n   }\n"
                                            "   Texture_2 {\n    Game/Detail = '2'\n   }\n  }\n }\n}\n");
    cln::CGfxOptions xOptions(m_xConfig, nullptr);
    ASSERT_TRUE(xOptions.Init(YStr((m_xDir / "bin/GfxOptionPropDB.txt").string().c_str())));
    m_xHost.m_pxGfxOptions = &xOptions;
    SvcMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    // Level 1 of 2 is chosen, then the texture is set to 5 and capped at 3. No overall level asks
    // for texture 3, so the search answers -1. Restoring brings the texture back to 2.
    EXPECT_EQ(Run(xMode, "Lod"), (SvcLines{"1 of 2", "texture 3 of 3", "found -1", "restored 2"}));
    // These keys hold what the apply wrote. The restore came later in the script and has not
    // changed them: the texture still reads 3 here although the options are back at 2.
    EXPECT_EQ(m_xConfig.GetI("Vesk/Config/GfxOptions/GfxLod", -1), 1);
    EXPECT_EQ(m_xConfig.GetI("Vesk/Config/GfxOptions/GfxComponentLod_Texture", -1), 3);
    // Texture 3 differs from the 1 that level 1 asks for, so the choice is marked as a custom one.
    EXPECT_TRUE(m_xConfig.GetB("Vesk/Config/GfxOptions/GfxLod_CustomConfig", false));
    // Level 3 has no block: the key keeps level 2's value from the start.
    EXPECT_EQ(m_xConfig.GetI("Game/Detail", -1), 2);
    // The options are a local of this test while the host lives in the fixture, so the pointer is
    // taken back before they go.
    m_xHost.m_pxGfxOptions = nullptr;
    xMode.Shutdown();
}

TEST_F(BndClientWrapServices, SettingsRefuseOutOfRangeSizesAndNonFiniteGamma)
{
    SvcMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    m_xHost.m_pxConfig = &m_xConfig;
    // The size is read before the script sets a new one, so the first line shows the
    // configuration's 800 x 600. "lod 1" stands for an application without graphics options: no
    // levels, and none found.
    EXPECT_EQ(Run(xMode, "Settings"),
              (SvcLines{"800 x 600 windowed", "icons 1", "icons on selection 0", "10.0.0.1:5", "lod 1"}));
    // Of the three sizes only the first was stored. The refused ones changed neither side,
    // although each had one side within range.
    EXPECT_EQ(m_xConfig.GetI("ScreenMode/Width", 0), 1024);
    EXPECT_EQ(m_xConfig.GetI("ScreenMode/Height", 0), 768);
    EXPECT_TRUE(tltest::CLogCapture::Has("SetResolution: 0 x 600 refused (1..16384 per side)"));
    // 16385 is one above the largest side allowed.
    EXPECT_TRUE(tltest::CLogCapture::Has("SetResolution: 800 x 16385 refused (1..16384 per side)"));
    EXPECT_FLOAT_EQ(m_xHost.m_fGamma, 2.5f);
    // Called on the native function directly, so that the values need no spelling in a script.
    // Neither NaN nor infinity reaches the host, which keeps 2.5.
    ZslNative_CClientWrap_SetFullScreenGamma(std::nanf(""));
    ZslNative_CClientWrap_SetFullScreenGamma(INFINITY);
    EXPECT_FLOAT_EQ(m_xHost.m_fGamma, 2.5f);
    EXPECT_TRUE(m_xHost.m_xFlags.m_bLevelIcons);
    xMode.Shutdown();
}

TEST_F(BndClientWrapServices, ProfilingNeedsTheLibraryAndWritesItsReportInsideTheRoots)
{
    SvcMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    // Without the library the start fails. The later calls then answer false as well, since
    // nothing is running that could be stopped.
    ZEM::CProfilerHook xMissing(std::make_unique<SvcLibrary>(false));
    m_xHost.m_pxProfiler = &xMissing;
    EXPECT_EQ(Run(xMode, "Profiling"), (SvcLines{"start 0", "running 0", "stop 0", "running 0"}));
    // A single line, from the one start; asking for the state and stopping add no complaint of
    // their own.
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.ClientWrap"),
              SvcLines{"couldn't start YProfiler! (YProfiler.dll is missing or not up to date)"});

    m_xHost.m_pxConfig = &m_xConfig;
    const std::string sUser(m_xConfig.GetUserProductPath().c_str());
    // The report's path is checked against these folders, so they have to be set before a stop can
    // write.
    CZslScriptPaths::SetRoots(m_xDir.Path().generic_string().c_str(), sUser.c_str(), nullptr, nullptr);
    ZEM::CProfilerHook xPresent(std::make_unique<SvcLibrary>(true));
    m_xHost.m_pxProfiler = &xPresent;
    EXPECT_EQ(Run(xMode, "Profiling"), (SvcLines{"start 1", "running 1", "stop 1", "running 0"}));
    // The script put this path together from GetUserSettingsDir, which therefore names the same
    // folder as the configuration.
    EXPECT_EQ(SvcRecord::ms_sWritten, sUser + "prof.csv");
    // A report outside the writable folders is not written; the profiler
    // runs on until a stop with an allowed file.
    EXPECT_EQ(Run(xMode, "ProfilingOutside"), (SvcLines{"start 1", "stop 0", "running 1", "stop 1"}));
    // The name from the refused stop never got as far as the record; only the allowed one did.
    EXPECT_EQ(SvcRecord::ms_sWritten, sUser + "later.csv");
    // The roots are global and point into this test's temporary folder, so they are cleared for
    // the tests that follow.
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    xMode.Shutdown();
}

TEST_F(BndClientWrapServices, GettersHandOutTheModeTheSelectionAndTheApplicationsCamera)
{
    SvcMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    EXPECT_EQ(Run(xMode, "NoCamera"), SvcLines{"no camera 1"}) << "an application without a camera";
    Vesk::CCameraParams xCamera;
    m_xHost.m_pxCamera = &xCamera;
    // The script moves its own copy of the slot id on by one and then asks the mode again: the
    // mode's slot is still the first.
    EXPECT_EQ(Run(xMode, "Objects"), (SvcLines{"player 5 1", "slot kept 1", "copy moved 1"}));
    // Entry 7 was added through GetSelection and is found in the mode itself, so the script had
    // the selection and not a copy.
    ASSERT_EQ(xMode.m_xSelection.NumEntries(), 1);
    EXPECT_EQ(xMode.m_xSelection[0].AsInt(), 7);
    EXPECT_FLOAT_EQ(xCamera.m_vEye.z, 3.0f) << "written through Eye()";
    // Put had left 2 here. The new value is set natively, so finding 9 after SetCam means that it
    // went out to the script's record and came back.
    xCamera.m_vEye.y = 9.0f;
    Run(xMode, "SetCam");
    EXPECT_FLOAT_EQ(xCamera.m_fFov, 0.5f) << "SetCamera copies the script's record";
    EXPECT_FLOAT_EQ(xCamera.m_vEye.y, 9.0f) << "the record was read from the application's camera";
    xMode.Shutdown();
}

// The native desktop gets one script object, at the first call; every
// answer refers to it, a script cannot delete the mode's desktop, and the
// object goes before the script process.
TEST_F(BndClientWrapServices, GetDesktopRefersToOneScriptObjectOfTheModesDesktop)
{
    SvcDesktopHost xUI;
    CClient::SetUIHooks(&xUI);
    {
        SvcMode xMode(CClient::kiKindGame);
        ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
        ZEM::CDesktop* pxDesktop = xMode.GetDesktop();
        ASSERT_NE(pxDesktop, nullptr);
        // Set on the native window, so the script's "width 640" shows that its object refers to
        // this desktop.
        pxDesktop->SetSize(640, 480);
        EXPECT_EQ(pxDesktop->GetScriptObject(), nullptr) << "none made at start-up";

        // The procedure ends by calling Delete on the desktop, so the checks that follow also
        // cover what that call leaves behind.
        EXPECT_EQ(Run(xMode, "Desktop"), (SvcLines{"desktop 1", "same 1", "width 640"}));
        ASSERT_NE(pxDesktop->GetScriptObject(), nullptr);
        // Kept as a plain pointer to compare with after the second run; it is not used once the
        // scripts are down.
        CClassInstance* pxObject = pxDesktop->GetScriptObject()->GetScriptInstance();
        ASSERT_NE(pxObject, nullptr);
        EXPECT_STREQ(pxObject->GetName().c_str(), "CDesktop");
        EXPECT_TRUE(tltest::CLogCapture::Has("the mode's desktop is not deleted by a script"));
        EXPECT_EQ(xMode.GetDesktop(), pxDesktop);

        Run(xMode, "Desktop");
        EXPECT_EQ(pxDesktop->GetScriptObject()->GetScriptInstance(), pxObject) << "made once";
        xMode.Shutdown();
        // The native desktop is still there after Shutdown and can be asked; only its script
        // object has gone.
        EXPECT_EQ(pxDesktop->GetScriptObject(), nullptr) << "gone with the scripts";
    }
    CClient::SetUIHooks(nullptr);
}

TEST_F(BndClientWrapServices, GetDesktopOfAModeWithoutDesktopIsNull)
{
    SvcMode xMode(CClient::kiKindGame);
    ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
    // No UI hooks are set in this test, so the mode has no desktop. The script gets null and no
    // script error, and the log says why.
    ASSERT_EQ(xMode.GetDesktop(), nullptr);
    EXPECT_EQ(Run(xMode, "NoDesktop"), SvcLines{"none 1"});
    EXPECT_TRUE(tltest::CLogCapture::Has("GetDesktop: the mode has no desktop"));
    xMode.Shutdown();
}

// The scripts switch the mode's own consoles on its desktop: the client
// console replaces the shown server console on top with the focus, and
// switching it again gives the focus back to where it was before.
TEST_F(BndClientWrapServices, SwitchClientShellReplacesTheServerConsoleAndGivesTheFocusBack)
{
    SvcDesktopHost xUI;
    CClient::SetUIHooks(&xUI);
    {
        SvcMode xMode(CClient::kiKindGame);
        ASSERT_TRUE(StartMode(xMode)) << tltest::CLogCapture::Joined(0);
        Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
        Weve::CWindow* pxDesktop = xMode.GetDesktopWindow();
        ASSERT_NE(pxDesktop, nullptr);
        pxDesktop->SetVisible(true);
        // A window to hold the focus beforehand, so that there is a place for it to return to. It
        // is made visible and focusable before it is brought to the top.
        auto* pxOther = new Weve::CWindow();
        pxDesktop->AddChild(pxOther);
        pxOther->SetCanReceiveFocus(true);
        pxOther->SetVisible(true);
        rxMgr.BringWindowToTop(pxOther->GetHandle(), true);
        ASSERT_EQ(rxMgr.GetFocusWindow(), pxOther);
        cln::CClientConsole* pxClient = xMode.GetConsoles().GetClientConsole();
        cln::CServerConsole* pxServer = xMode.GetConsoles().GetServerConsole();
        ASSERT_TRUE(pxClient != nullptr && pxServer != nullptr);

        // Shows the server console first and then the client console, which takes its place.
        Run(xMode, "Shells");
        EXPECT_FALSE(pxServer->IsShown() || pxServer->GetAlwaysOnTop());
        EXPECT_TRUE(pxClient->IsShown() && pxClient->GetAlwaysOnTop());
        // The last child in the list is the topmost one.
        EXPECT_EQ(pxDesktop->GetChildWindow(pxDesktop->NumChildWindows() - 1), pxClient) << "on top";
        const Weve::CWindow* pkFocus = rxMgr.GetFocusWindow();
        // The focus may sit on the console itself or on a window inside it; both count.
        EXPECT_TRUE(pkFocus != nullptr && (pkFocus == pxClient || pkFocus->IsDescendantOf(pxClient->GetHandle())));

        Run(xMode, "ClientShell");
        EXPECT_FALSE(pxClient->IsShown() || pxClient->GetAlwaysOnTop());
        // The focus skips the server console, which had been shown in between, and goes back to
        // the window that held it before either console.
        EXPECT_EQ(rxMgr.GetFocusWindow(), pxOther) << "the focus before the server console showed";
        xMode.Shutdown();
    }
    CClient::SetUIHooks(nullptr);
}

}  // namespace
