// The level-editor mode against the test peer as game server: the script
// start and the mode announcement, the GDI window settings, the paused
// clock and the time of day, a closed server, the trigger descriptions of
// "SGameCmd" 22 and the scripts' log channel.
#include "ClnConTestSupport.h"
#include "editor/clnLevelEditorInst.h"
#include "clnApp/clnClientWrap.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskClock.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemCmdGame.h"
#include "zem/zemRegionBase.h"
#include "zem/zemTimeMgrBase.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace clntest;

namespace {

constexpr const char* kpkEditorLocal = "127.0.0.1:1111";
// The fake network listens at both addresses: the first serves the manager's own connection, the
// second plays the game server whose received records the tests read.
constexpr const char* kpkEditorServer = "10.0.0.5:4000";

// Declines each retry, so a script start that asks gets no second attempt and the test cannot hang
// on a question.
struct EditorBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

// The readings are constant, so time never moves by itself and clock values depend only on what a
// test sets.
class EditorClockSource : public Vesk::IClockSource
{
public:
    int64_t ReadTimestampUs() override { return 1; }
    uint32_t ReadTimeMs() override { return 100000; }
    uint64_t ReadCycles() override { return 0; }
    void SleepMs(uint32_t) override {}
    void Print(const char*) override {}
};

// Counts the two events under test, so that a missing event and a repeated one both show.
struct EditorEvents : IEvtInterfaceLE
{
    void Evt_OnConnectFailed() override {}
    void Evt_OnResetTriggerDescMgr() override { ++m_iTriggerResets; }
    void Evt_OnUndoBufferChanged() override { ++m_iUndoChanges; }
    int32_t m_iTriggerResets = 0;
    int32_t m_iUndoChanges = 0;
};

// The mode receives the window as a unique_ptr, so pumps are counted in a variable of the fixture,
// which stays readable without access to the window.
class EditorGdiWindow final : public cln::IEditorGdiWindow
{
public:
    explicit EditorGdiWindow(int32_t& p_riPumps) : m_riPumps(p_riPumps) {}
    void Pump() override { ++m_riPumps; }

private:
    int32_t& m_riPumps;
};

// Connects a level-editor mode to the fake server and gives it a config, clocks and a window
// maker, but starts no scripts; tests do that through InitMode. The mode keeps working with
// pointers to other members, so it is declared last and destroyed first.
class LevelEditorTest : public testing::Test
{
protected:
    LevelEditorTest() : m_xDir("cln_leveled_")
    {
        // Both addresses must be listening before the manager connects to them.
        m_xNet.Listen(kpkEditorLocal);
        m_pxServer = &m_xNet.Listen(kpkEditorServer);
        m_pxMgr = std::make_unique<CClientConMgr>(m_xNet.MakeEnv());
        EXPECT_TRUE(m_pxMgr->Connect(&m_xHost, -1, YStr(kpkEditorLocal)));
        EXPECT_TRUE(m_pxMgr->OpenServerLink(YStr(kpkEditorServer)));
        m_pxMode = std::make_unique<CLevelEditorInst>(Root(), m_pxMgr.get());
        m_pxMode->SetConfig(&m_xConfig);
        m_pxMode->SetClocks(&m_xGameClock, &m_xSync, &m_xTime);
        // The maker records each requested place instead of opening a real window, so an empty
        // list proves that no window was asked for.
        m_pxMode->SetGdiWindowMaker([this](const cln::SGdiWindowPlace& p_krPlace) {
            m_vxPlaces.push_back(p_krPlace);
            return std::make_unique<EditorGdiWindow>(m_iPumps);
        });
        m_xGameClock.SetTime(0.0);
        // Throws away what setting up the connection sent, so the tests count only records caused
        // by the mode.
        Received();
    }

    YStr Root() const { return YStr(m_xDir.Path().generic_string().c_str()); }
    // Pumps the manager first so that what it has queued reaches the peer, then takes what
    // arrived.
    std::vector<Record> Received()
    {
        m_pxMgr->Pump();
        return m_pxServer->Receive();
    }
    // Writes the smallest start that works: the ini names main.zsl, which defines a class named
    // like the mode with an empty constructor and destructor.
    void WriteScripts()
    {
        m_xDir.Write("Data/leveled/Scripts/LevelEditor.ini", "main.zsl\n");
        m_xDir.Write("Data/leveled/Scripts/main.zsl", "class CLevelEditorInst\n"
                                                      "    export constructor() endconstructor\n"
                                                      "    export destructor() enddestructor\n"
                                                      "endclass\n");
    }
    // Init runs only when CreateScripts succeeded. Settings a test wants honoured at start must be
    // in the config before this call.
    bool InitMode()
    {
        m_pxMode->SetScriptEnv(&m_xConfig, Root() + "/", &m_xBox, &m_sBaseFolder);
        return m_pxMode->CreateScripts(m_xConfig, false) && m_pxMode->Init();
    }

    // Comes first because the config below is initialised from its path.
    tltest::CTempDir m_xDir;
    LogCapture m_xLog;
    FakeNet m_xNet;
    FakeHost m_xHost;
    FakePeer* m_pxServer = nullptr;
    std::unique_ptr<CClientConMgr> m_pxMgr;
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    EditorBox m_xBox;
    YStr m_sBaseFolder{"ui/"};
    // The clocks are chained by reference from here to m_xTime, so their declaration order is also
    // the required order of construction.
    EditorClockSource m_xSource;
    Vesk::CClock m_xClock{m_xSource, Vesk::CClockSettings()};
    Vesk::CScaledClock m_xEngineClock;
    Vesk::CGameClock m_xGameClock{m_xClock, m_xEngineClock};
    Vesk::CGameTimeSync m_xSync{&m_xGameClock};
    ZEM::CTimeMgrBase m_xTime{m_xGameClock, m_xSync};
    std::vector<cln::SGdiWindowPlace> m_vxPlaces;
    int32_t m_iPumps = 0;
    // This link is separate from the fake network. It only serves as the sender for messages
    // handed straight to HandleMessage.
    CConMgr m_xLinkMgr{0, CNetEnv()};
    clntest::PipeConnection m_xLink{m_xLinkMgr, std::make_shared<clntest::PipePair>(), false};
    std::unique_ptr<CLevelEditorInst> m_pxMode;
};

// The editor announces itself with "SConnect" 4 and a first payload byte of 1. The length is
// tested before that byte is read.
bool IsEditorAnnouncement(const Record& p_krRecord)
{
    return p_krRecord.m_sTag == "SConnect" && p_krRecord.m_iCommand == 4 && !p_krRecord.m_viPayload.empty() &&
           p_krRecord.m_viPayload[0] == 1;
}

TEST_F(LevelEditorTest, InitStartsTheEditorScriptsAnnouncesTheEditorAndPausesTime)
{
    WriteScripts();
    EXPECT_EQ(m_pxMode->GetModeKind(), CClient::kiKindLevelEditor);
    EXPECT_EQ(m_pxMode->GetLocalPlayerID(), 0);
    ASSERT_TRUE(InitMode());
    EXPECT_EQ(CLevelEditorInst::GetLevelEditor(), m_pxMode.get());
    EXPECT_EQ(cln::CClientWrap::GetCurrentClient(), m_pxMode.get());
    // Its scripts write below the data root while it runs.
    EXPECT_TRUE(CZslScriptPaths::IsDataWritable());
    // Exactly one record is expected, so a second announcement during the start would fail as
    // well.
    const std::vector<Record> vxGot = Received();
    ASSERT_EQ(vxGot.size(), 1u);
    EXPECT_TRUE(IsEditorAnnouncement(vxGot[0]));
    EXPECT_TRUE(m_pxMode->GetTimePaused());
    EXPECT_FALSE(m_xSync.IsEnabled());

    // The window key is created off; no window, nothing pumped.
    EXPECT_FALSE(m_xConfig.GetB("Editor/GDIWindow/Enabled", true));
    EXPECT_FALSE(m_pxMode->HasGdiWindow());
    m_pxMode->Update();
    EXPECT_EQ(m_iPumps, 0);
    EXPECT_TRUE(m_vxPlaces.empty());

    // A server start repeats the announcement, again exactly once.
    m_pxMode->OnServerStarted(false);
    const std::vector<Record> vxAgain = Received();
    ASSERT_EQ(vxAgain.size(), 1u);
    EXPECT_TRUE(IsEditorAnnouncement(vxAgain[0]));
    m_pxMode->Shutdown();
    // The mode is destroyed here, not by the fixture, so that the test can see the global editor
    // pointer cleared and the data root closed to scripts again.
    m_pxMode.reset();
    EXPECT_EQ(CLevelEditorInst::GetLevelEditor(), nullptr);
    EXPECT_FALSE(CZslScriptPaths::IsDataWritable());
}

TEST_F(LevelEditorTest, AFailingScriptStartStillAnnouncesTheEditor)
{
    // WriteScripts is left out on purpose, so there is no script to start. The announcement must
    // not depend on that start succeeding.
    EXPECT_FALSE(InitMode());
    const std::vector<Record> vxGot = Received();
    ASSERT_EQ(vxGot.size(), 1u);
    EXPECT_TRUE(IsEditorAnnouncement(vxGot[0]));
}

TEST_F(LevelEditorTest, EnabledGdiWindowOpensAtItsPlaceAndIsPumpedEveryFrame)
{
    WriteScripts();
    // Set before InitMode, because the window is opened during the start.
    m_xConfig.SetB("Editor/GDIWindow/Enabled", true);
    ASSERT_TRUE(InitMode());
    ASSERT_EQ(m_vxPlaces.size(), 1u);
    // With only the enabling key set, the rest are defaults: a 1024 x 768 area starting at x =
    // 1024, and an offset of -800. Width and height are checked as differences because the
    // rectangle stores edges.
    EXPECT_EQ(m_vxPlaces[0].m_iOffsetX, -800);
    EXPECT_EQ(m_vxPlaces[0].m_iOffsetY, 0);
    EXPECT_EQ(m_vxPlaces[0].m_xRect.left, 1024);
    EXPECT_EQ(m_vxPlaces[0].m_xRect.top, 0);
    EXPECT_EQ(m_vxPlaces[0].m_xRect.right - m_vxPlaces[0].m_xRect.left, 1024);
    EXPECT_EQ(m_vxPlaces[0].m_xRect.bottom - m_vxPlaces[0].m_xRect.top, 768);
    // The fallback of 0 would show if the key were absent, so 1024 means the default was written
    // to the config.
    EXPECT_EQ(m_xConfig.GetI("Editor/GDIWindow/Width", 0), 1024);
    m_pxMode->Update();
    m_pxMode->Update();
    EXPECT_EQ(m_iPumps, 2);
    m_pxMode->Shutdown();
}

TEST_F(LevelEditorTest, PausingKeepsTheFactorsMagnitudeAndTheTimeOfDayCountsMinutes)
{
    // Paused is stored as a negative rate whose size is the factor to return to: 2 becomes -2 and
    // then 2 again. Pausing twice must not flip the sign back, hence the repeated call.
    m_xGameClock.SetRate(2.0);
    m_pxMode->SetTimePaused(true);
    m_pxMode->SetTimePaused(true);
    EXPECT_EQ(m_xGameClock.GetRate(), -2.0);
    EXPECT_TRUE(m_pxMode->GetTimePaused());
    m_pxMode->SetTimePaused(false);
    EXPECT_EQ(m_xGameClock.GetRate(), 2.0);
    EXPECT_FALSE(m_pxMode->GetTimePaused());

    // 1:30 is 90 of the day's 1440 minutes, which is 0.0625.
    EXPECT_FLOAT_EQ(CLevelEditorInst::DayFraction(1, 30, 0), 0.0625f);
    EXPECT_EQ(CLevelEditorInst::DayFraction(0, 0, 30), CLevelEditorInst::DayFraction(0, 30, 0));
    EXPECT_EQ(CLevelEditorInst::DayFraction(0, 0, 0), 0.0f);
    // With a day of 1600 units, 1:30 lands at 0.0625 * 1600 = 100.
    ASSERT_TRUE(m_xTime.SetVirtualDayLength(1600.0));
    m_pxMode->SetTime(1, 30, 0);
    EXPECT_NEAR(m_xTime.GetVirtualTimeExact(), 100.0, 1e-3);
}

TEST_F(LevelEditorTest, AClosedServerKeepsTheRegions)
{
    ZEM::CRegionBase xRegion;
    m_pxMode->GetRegionMgr().UpdateRegion(xRegion);
    // The count is taken after a region was handed over, and neither the closed server nor the
    // reset request may change it.
    const int32_t iRegions = m_pxMode->GetRegionMgr().NumRegions();
    m_pxMode->OnServerClosed();
    m_pxMode->RequestReset();
    EXPECT_EQ(m_pxMode->GetRegionMgr().NumRegions(), iRegions);
}

TEST_F(LevelEditorTest, TriggerDescriptionsAreReplacedAndTheEventRaisedOnce)
{
    EditorEvents xEvents;
    m_pxMode->SetEvtInterface(&xEvents);
    ZEM::CTriggerDescMgr xSent;
    xSent.CreateTrigger(YStr("Ambush"));
    xSent.CreateTrigger(YStr("Reward"));
    CEvtPointer xMsg;
    ASSERT_TRUE(xSent.BuildCmd22(xMsg));
    // The mode already holds a description of its own. Ending with 2 and not 3 shows that the
    // message replaces the list instead of adding to it, and the single event covers the whole
    // message, not each trigger.
    m_pxMode->GetTriggerDescMgr().CreateTrigger(YStr("Old"));
    EXPECT_TRUE(m_pxMode->HandleMessage(m_xLink, xMsg));
    EXPECT_EQ(m_pxMode->GetTriggerDescMgr().NumTrigger(), 2);
    EXPECT_EQ(xEvents.m_iTriggerResets, 1);

    // Other game commands go on to the router.
    CEvtPointer xOther;
    ASSERT_TRUE(ZEM::BuildSGameCmd1(xOther));
    // False means the message was not consumed here, whereas command 22 above returned true.
    EXPECT_FALSE(m_pxMode->HandleMessage(m_xLink, xOther));

    // The undo buffer's changes reach the same events.
    m_pxMode->GetUndoBuffer().BeginStep();
    m_pxMode->GetUndoBuffer().Add2Step(new cln::CUndoEntry());
    m_pxMode->GetUndoBuffer().AcceptStep(YStr("Move"));
    // Opening a step, adding an entry and accepting it must together raise one change, not one for
    // each call.
    EXPECT_EQ(xEvents.m_iUndoChanges, 1);
    // The event receiver is a local, while the mode lives on in the fixture, so the pointer is
    // taken back before the receiver goes away.
    m_pxMode->SetEvtInterface(nullptr);
}

TEST_F(LevelEditorTest, ScriptLogLinesGoToTheEditorsModuleChannel)
{
    // The percent sign has to arrive unchanged, which it would not if the text were used as a
    // format string. The module name "Brush" becomes the last part of the channel.
    CLevelEditorInst::Log(kiLogInfo, YStr("Brush"), YStr("100% done"));
    EXPECT_TRUE(m_xLog.Has("100% done"));
    const std::vector<std::string> vsLines = tltest::CLogCapture::Texts("Zem.Client.ZSL.Leveleditor.Brush");
    ASSERT_EQ(vsLines.size(), 1u);
    EXPECT_EQ(vsLines[0], "100% done");
}

// The after-terrain hook draws the atmosphere's listener through the
// drawing the application gives it; the update draws nothing.
TEST_F(LevelEditorTest, TheSceneOverlayDrawsTheAtmosphereListenerWhenItIsShown)
{
    // Only the listener's position matters here. Its z of 7 reappears in the expected text; the
    // play calls return -1 and start nothing.
    struct SListenerSound : cln::IAtmoSound
    {
        Vec3 GetListenerPos() override { return Vec3(5.0f, 6.0f, 7.0f); }
        int32_t PlayPlain(const YStr&, int32_t, float, bool) override { return -1; }
        int32_t Play3D(const cln::SAtmo3DSound&) override { return -1; }
        void SetVolume(int32_t, int32_t) override {}
        void Stop(int32_t) override {}
        bool IsPlaying(int32_t) override { return false; }
    };
    // The mode takes ownership of this object, so it writes to a vector that the test holds by
    // reference and can read at any time.
    struct SDrawLog : cln::IAtmoDebugDraw
    {
        explicit SDrawLog(std::vector<std::string>& p_rvLog) : m_rvLog(p_rvLog) {}
        // Coordinates are cut to whole numbers to keep the text short, and the colour is named
        // only when it is the expected one, so a wrong colour fails the comparison.
        void DrawSphere(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_dwColor) override
        {
            m_rvLog.push_back("sphere " + std::to_string(static_cast<int>(p_krvCentre.z)) + " r" +
                              std::to_string(static_cast<int>(p_fRadius)) + (p_dwColor == kiYellow ? " yellow" : ""));
        }
        void DrawCone(const Vec3&, const Vec3&, float, float, uint32_t) override { m_rvLog.push_back("cone"); }
        void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor) override
        {
            m_rvLog.push_back("line " + std::to_string(static_cast<int>(p_krvFrom.z)) + "-" +
                              std::to_string(static_cast<int>(p_krvTo.z)) + (p_dwColor == kiRed ? " red" : ""));
        }
        std::vector<std::string>& m_rvLog;
    };
    SListenerSound xSound;
    // The sound host is set on the class, not on this mode, so it has to be cleared again at the
    // end of the test.
    CClient::SetAtmoHosts(nullptr, &xSound);
    std::vector<std::string> vLog;
    m_pxMode->SetAtmoDebugDraw(std::make_unique<SDrawLog>(vLog));
    WriteScripts();
    ASSERT_TRUE(InitMode());
    m_pxMode->RenderSceneOverlay();
    EXPECT_TRUE(vLog.empty()) << "the listener is not shown";
    // Showing the listener is followed by an update first, so that drawing done in the wrong place
    // would be caught before the overlay runs.
    m_pxMode->GetAtmoSoundMgr().SetDisplayListener(true);
    m_pxMode->Update();
    EXPECT_TRUE(vLog.empty()) << "the update draws nothing";
    m_pxMode->RenderSceneOverlay();
    m_pxMode->RenderSceneOverlay();
    // Each overlay call draws the same pair again: a yellow sphere of radius 1 at the listener and
    // a red line from its height of 7 down to 0.
    EXPECT_EQ(vLog,
              (std::vector<std::string>{"sphere 7 r1 yellow", "line 7-0 red", "sphere 7 r1 yellow", "line 7-0 red"}));
    m_pxMode->Shutdown();
    // xSound is a local, so the class must let go of it before the test returns.
    CClient::SetAtmoHosts(nullptr, nullptr);
}

}  // namespace
