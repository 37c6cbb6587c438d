// The game mode's script natives ("CGameWrap", "CGameClient", "CGame")
// against the test peer as game server and a recording application host:
// what reaches the current game mode, the in-game flag from game start to
// game end, the host's services and the profiler report.
#include "ClnConTestSupport.h"
#include "ClnGameModeRigSupport.h"
#include "ClnObjTestSupport.h"
#include "clnApp/clnGameCmdHandler.h"
#include "clnApp/clnGameInst.h"
#include "clnApp/clnGameNatives.h"
#include "clnApp/clnGameWrapHost.h"
#include "clnModeConsoles.h"
#include "clnObjects/clnObjSelection.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "yem/yConfig.h"
#include "yem/yLogHook.h"
#include "yem/yProfiler.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdSConnect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace clntest;

namespace {

// Calls the script natives directly as C++ functions and checks what they do to the game mode, to
// the application host and to the messages at the fake server. The CGameWrap natives take no
// object: they look up the current game mode, which exists only after Init, or the host set in
// CGameWrapState. The CGameClient and CGame natives get their object as an argument and also work
// before Init. The current mode, the host, the second-desktop flag and the connection manager are
// process-wide, so SetUp prepares them and TearDown takes them back.
constexpr const char* kpkNativesLocal = "127.0.0.1:1111";
constexpr const char* kpkNativesServer = "10.0.0.5:4000";
constexpr int32_t kiNativesPlayerId = 4;

// The profiler's time, moved by hand. It is a global because the profiler takes its counter as a
// plain function pointer, which cannot carry state.
uint64_t g_iNativesNow = 0;

uint64_t NativesCounter()
{
    return g_iNativesNow;
}

// At 1 MHz one tick is one microsecond, so a run of 5000 ticks lasts 5 ms.
int32_t NativesClockMHz()
{
    return 1;
}

// Declines each retry, so a script error fails the test instead of repeating the load.
struct NativesErrorBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

// Records what the natives ask of the application.
class CNativesHost : public cln::IGameWrapHost
{
public:
    explicit CNativesHost(const std::filesystem::path& p_krRoot)
        : m_xConfig(tltest::TempBaseFolders(p_krRoot), "Co", "Prod")
    {
    }

    CSubscriptionMgr* GetSubscriptionMgr() override { return m_pxSubscriptions; }
    int32_t GetClientID() const override { return m_iClientId; }
    int32_t GetIngameMouseSpeed() const override { return m_iIngameSpeed; }
    int32_t GetSystemMouseSpeed() const override { return 6; }
    void SetIngameMouseSpeed(int32_t p_iSpeed) override { m_iIngameSpeed = p_iSpeed; }
    bool IsSequencePlaying() const override { return m_bSequence; }
    YConfig& GetConfig() override { return m_xConfig; }
    cln::CFogGridView GetFogGrid() const override { return m_xFog; }
    bool Open2ndDesktop() override
    {
        // Counts attempts, failed ones too, so that a second try after a failure would show.
        ++m_iDesktops;
        return m_bDesktopWorks;
    }
    YProfiler& GetProfiler() override { return m_xProfiler; }
    bool GetProfilerDumpPath(YStr& po_rsPath) override
    {
        po_rsPath = m_sDumpPath;
        // An empty path answers false, which tells the caller that there is no place for the dump.
        return !m_sDumpPath.IsEmpty();
    }
    void Quit() override { ++m_iQuits; }
    void RequestLevelEditor() override { ++m_iEditorRequests; }

    YConfig m_xConfig;
    YProfiler m_xProfiler{&NativesCounter, &NativesClockMHz};
    CSubscriptionMgr* m_pxSubscriptions = nullptr;
    // The same -1 that the native answers without a host, so a test has to set another id to prove
    // that the host was asked.
    int32_t m_iClientId = -1;
    int32_t m_iIngameSpeed = 10;
    bool m_bSequence = false;
    cln::CFogGridView m_xFog;
    int32_t m_iDesktops = 0;
    bool m_bDesktopWorks = true;
    YStr m_sDumpPath;
    int32_t m_iQuits = 0;
    int32_t m_iEditorRequests = 0;
};

// The game command handler's application, with the game mode as its mode.
class CNativesCmdHost : public cln::IGameCmdHost
{
public:
    CClient* GetMode() const override { return m_pxMode; }
    IEvtInterface* GetEvtInterface() override { return nullptr; }
    bool SendToServer(const CEvtPointer&) override { return true; }
    float GetRenderingSetting(const char*, float p_fDefault) override { return p_fDefault; }
    void SetTargetFrameRate(float) override {}
    // Passes the start on to the static function, which acts on the current game mode and not on
    // m_pxMode. The mode must therefore have run Init before the start command is handled.
    void OnGameStarted() override { CGameInst::OnGameStarted(); }
    void SetLevelCamera(const Vec3&, const Vec3&) override {}
    void TouchAllMaterials() override {}
    void SetServerTable(std::vector<YStr>) override {}

    CClient* m_pxMode = nullptr;
};

// Counts terrain resets in a variable of the test. The mode owns this object through a unique_ptr,
// so the count is kept outside, where the test can read it without reaching into the mode.
class CNativesScape : public cln::IScapeMgr
{
public:
    explicit CNativesScape(int32_t& p_riResets) : m_riResets(p_riResets) {}
    bool HandleScapeCmd(CConnection&, const CEvtPointer&) override { return false; }
    int32_t GetWidth() const override { return 0; }
    int32_t GetHeight() const override { return 0; }
    void ResetTerrain() override { ++m_riResets; }

private:
    int32_t& m_riResets;
};

// A game mode with an object selection, as the object manager gives it.
class CNativesSelMode : public CGameInst
{
public:
    using CGameInst::CGameInst;
    // Gives SelObj and Check a selection to work on; with the plain game mode SelObj finds none
    // and only logs that.
    cln::IObjSelection* GetObjSelection() override { return &m_xSelection; }

    CObjSelection m_xSelection;
};

class GameNativesTest : public GameModeRig
{
protected:
    GameNativesTest() : GameModeRig("cln_gamenatives_") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenModeLinks(kpkNativesLocal, kpkNativesServer, kiNativesPlayerId));
        cln::CGameWrapState::SetHost(&m_xAppHost);
        // The flag lets the desktop open once per run, so one left set by an earlier test would
        // block the call.
        cln::CGameWrapState::Set2ndDesktopOpened(false);
        // Drops the messages of the link setup, so that later checks see only what the natives
        // cause.
        Received();
    }
    void TearDown() override
    {
        // The manager belongs to the rig and dies with it, so the global pointer to it is cleared
        // first.
        CClient::SetConMgr(nullptr);
        cln::CGameWrapState::SetHost(nullptr);
        cln::CGameWrapState::Set2ndDesktopOpened(false);
        // Some tests destroy the mode themselves, hence the null check. The mode has to go here:
        // it was given pointers to the config, the error box and the folder, and those members of
        // this class are destroyed before the rig's m_pxMode would be.
        if (m_pxMode != nullptr) {
            m_pxMode->Shutdown();
        }
        m_pxMode.reset();
        // The tree manager is a singleton, so a definition loaded by one test would otherwise
        // still be there for the next.
        Vesk::CTechTreeMgr::Destroy();
    }

    // Init with the smallest game scripts: the mode becomes the current one.
    void StartMode()
    {
        m_xDir.Write("Data/Base/Scripts/Game/Game.ini", "main.zsl\n");
        m_xDir.Write("data/base/scripts/game/main.zsl", "class CGameInst\n"
                                                        "    export constructor() endconstructor\n"
                                                        "    export destructor() enddestructor\n"
                                                        "endclass\n");
        // The environment comes first, because CreateScripts loads through the folders given here.
        m_pxMode->SetScriptEnv(&m_xConfig, Root() + "/", &m_xBox, &m_sBaseFolder);
        ASSERT_TRUE(m_pxMode->CreateScripts(m_xConfig, false));
        ASSERT_TRUE(m_pxMode->Init());
        // Confirms that Init has made this mode the current one, on which the CGameWrap natives
        // depend.
        ASSERT_EQ(ZslNative_CGameWrap_GetClient(), m_pxMode.get());
        // Init announces the mode to the server; that message is taken away here.
        Received();
    }

    // Uses m_xDir, which the rig as base class has already built. The subfolder keeps the host's
    // config apart from the mode's.
    CNativesHost m_xAppHost{m_xDir.Path() / "host"};
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    NativesErrorBox m_xBox;
    YStr m_sBaseFolder{"ui/"};
};

TEST_F(GameNativesTest, WithoutACurrentGameModeTheWrapNativesDoNothing)
{
    // A mode that never ran Init is not the current one.
    m_pxMode->GetGame().SetInGame(true);
    // The in-game flag set above would let commands through, so the silence below comes from the
    // lack of a current mode.
    EXPECT_EQ(ZslNative_CGameWrap_GetClient(), nullptr);
    EXPECT_EQ(ZslNative_CGameWrap_GetGame(), nullptr);
    // The tree is returned even without a game; it is just empty, so a script can search it
    // without a null check.
    EXPECT_EQ(ZslNative_CGameWrap_GetGlobalTechTree().FindNode(YStr("Units")), nullptr);
    ZslNative_CGameWrap_TacticalPause();
    ZslNative_CGameWrap_Pause();
    ZslNative_CGameWrap_TogglePause();
    ZslNative_CGameWrap_GameSpeedSet(2.0f);
    ZslNative_CGameWrap_ReloadSoundMapping();
    ZslNative_CGameWrap_SelObj(CClntHndl(3));
    EXPECT_TRUE(GameCmds().empty());
    EXPECT_TRUE(m_xLog.Has("ReloadSoundMapping: no server console"));
    EXPECT_TRUE(m_xLog.Has("SelObj: no object selection"));

    // Without the application the host's natives answer neutral values.
    cln::CGameWrapState::SetHost(nullptr);
    EXPECT_EQ(ZslNative_CGameWrap_GetClientID(), -1);
    EXPECT_FALSE(ZslNative_CGameWrap_GetShowQuotes());
    // Without a host there is no fog, and then even a far-off position counts as visible.
    EXPECT_TRUE(ZslNative_CGameWrap_IsPosFOWVisible(Vec3(1.0e6f, 1.0e6f, 0.0f)));
    ZslNative_CGameWrap_Open2ndDesktop();
    ZslNative_CGameWrap_YSCP_End();
    // A call without a host must not use up the single chance to open the desktop.
    EXPECT_FALSE(cln::CGameWrapState::Is2ndDesktopOpened());
    EXPECT_TRUE(m_xLog.Has("YSCP_End: no application"));
}

TEST_F(GameNativesTest, WrapNativesPauseAndSpeedTheCurrentGameOnlyWhileInGame)
{
    StartMode();
    EXPECT_EQ(ZslNative_CGameWrap_GetGame(), &m_pxMode->GetGame());
    // The mode is current but no game is running, so the pause is dropped. It is not counted
    // either, otherwise the next one would not send 68.
    ZslNative_CGameWrap_TacticalPause();
    EXPECT_TRUE(GameCmds().empty());

    // A static function: it finds the current mode by itself and sets the in-game flag of its
    // game.
    CGameInst::OnGameStarted();
    ZslNative_CGameWrap_TacticalPause();
    ZslNative_CGameWrap_TacticalPause();
    ZslNative_CGameWrap_Unpause();
    // Two pauses and one unpause leave the counter at 1, so only the first pause has sent
    // something.
    EXPECT_EQ(GameCmds(), std::vector<int32_t>{68});
    ZslNative_CGameWrap_Unpause();
    ZslNative_CGameWrap_TogglePause();
    ZslNative_CGameWrap_GameSpeedIncr();
    ZslNative_CGameWrap_GameSpeedDecr();
    ZslNative_CGameWrap_GameSpeedReset();
    ZslNative_CGameWrap_GameSpeedSet(1.5f);
    // 67 comes from the unpause that brings the counter to 0. The reset is called before the set,
    // hence 73 before 72.
    EXPECT_EQ(GameCmds(), (std::vector<int32_t>{67, 69, 70, 71, 73, 72}));

    // The same through the game object's own script class.
    CGame* pxGame = ZslNative_CGameClient_GetGame(m_pxMode.get());
    ZslNative_CGame_TacticalPause(pxGame);
    ZslNative_CGame_Unpause(pxGame);
    ZslNative_CGame_GameSpeedSet(pxGame, 3.0f);
    // The natives of the game object go through the same counter, which stood at 0, so a pause and
    // an unpause send one command each.
    EXPECT_EQ(GameCmds(), (std::vector<int32_t>{68, 67, 72}));

    m_pxMode->Shutdown();
    m_pxMode.reset();
    // The natives look the mode up on each call, so after its end they do nothing instead of using
    // an old pointer.
    EXPECT_EQ(ZslNative_CGameWrap_GetClient(), nullptr);
    ZslNative_CGameWrap_TogglePause();
    EXPECT_TRUE(GameCmds().empty());
}

TEST_F(GameNativesTest, GameStartAndGameEndSwitchTheInGameFlagAndResetTheTerrainFront)
{
    int32_t iTerrainResets = 0;
    // Handed over before StartMode, so that the terrain front is in place when Init runs and no
    // "absent" line is logged.
    m_pxMode->SetScapeMgr(std::make_unique<CNativesScape>(iTerrainResets));
    StartMode();
    EXPECT_FALSE(m_xLog.Has("absent: terrain front"));
    CNativesCmdHost xCmdHost;
    xCmdHost.m_pxMode = m_pxMode.get();
    cln::CGameCmdHandler xHandler(xCmdHost);
    // Builds an SGameCmd without arguments and gives it straight to the handler, as if the server
    // had sent it. The ASSERT leaves only the lambda, so a failed build skips the handling but not
    // the rest of the test.
    const auto fnSend = [&xHandler](int16_t p_iCmd) {
        CEvtPointer xMsg;
        ASSERT_TRUE(ZEM::BuildCmdNoArgs(xMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), p_iCmd));
        EXPECT_TRUE(xHandler.HandleGameCmd(xMsg));
    };
    CGame& rxGame = m_pxMode->GetGame();

    // Command 19 starts the game: the handler tells its host, and the host calls
    // CGameInst::OnGameStarted.
    fnSend(19);
    EXPECT_TRUE(rxGame.IsInGame());
    ZslNative_CGameWrap_TacticalPause();
    EXPECT_EQ(GameCmds(), std::vector<int32_t>{68});

    // Any slot other than -1 will do; it makes the return to -1 after the game's end visible.
    m_pxMode->SetLocalPlayerSlot(1);
    // Command 18 ends the game. It clears the in-game flag, resets the terrain front once and
    // gives the local slot back.
    fnSend(18);
    EXPECT_FALSE(rxGame.IsInGame());
    EXPECT_EQ(iTerrainResets, 1);
    EXPECT_EQ(m_pxMode->GetLocalPlayerSlot(), -1);
    // The pause sent above was never lifted, yet no 67 may go out once the game is over.
    ZslNative_CGameWrap_Unpause();
    ZslNative_CGameWrap_GameSpeedIncr();
    EXPECT_TRUE(GameCmds().empty());
}

TEST_F(GameNativesTest, ModeAndGameObjectNatives)
{
    CGameInst* pxMode = m_pxMode.get();
    // No Init is needed in this test, because these natives work on the pointer they are given.
    CGame* pxGame = ZslNative_CGameClient_GetGame(pxMode);
    EXPECT_EQ(ZslNative_CGameClient_GetPlayer(pxMode), &pxMode->GetPlayer());
    EXPECT_EQ(ZslNative_CGameClient_GetLevelPreview(pxMode), &pxGame->GetLevelInfo());
    EXPECT_EQ(ZslNative_CGame_GetLevelPreview(pxGame), &pxGame->GetLevelInfo());
    // The game's level, not the mode's own level information.
    EXPECT_NE(ZslNative_CGame_GetLevelPreview(pxGame), &pxMode->GetLevelInfo());
    ZslNative_CGameClient_SetShowRegions(pxMode, true);
    EXPECT_TRUE(ZslNative_CGameClient_GetShowRegions(pxMode));

    const struct
    {
        int32_t m_iSlot;
        bool m_bValid;
    } kaxSlots[] = {{-1, false}, {16, false}, {0, true}, {15, true}};
    for (const auto& krxCase : kaxSlots) {
        pxMode->SetLocalPlayerSlot(krxCase.m_iSlot);
        // The native has to keep the same limits as the mode's own check: 0 to 15, with -1 and 16
        // outside.
        EXPECT_EQ(ZslNative_CGameClient_HasValidPlayerSlot(pxMode), krxCase.m_bValid) << krxCase.m_iSlot;
    }

    // The three forms of SetAttrib write texts, and only for slot 0.
    pxMode->SetLocalPlayerSlot(1);
    // Slot 1 is a valid slot, but the change is refused and nothing is stored.
    ZslNative_CGame_SetAttrib_3(pxGame, YStr("Gold"), 5);
    EXPECT_EQ(pxGame->GetAttribs().NumEntries(), 0);
    pxMode->SetLocalPlayerSlot(0);
    ZslNative_CGame_SetAttrib(pxGame, YStr("Name"), YStr("Isle"));
    ZslNative_CGame_SetAttrib_2(pxGame, YStr("Fog"), true);
    // False is stored as the text "0" and not left out, so the entry can be told from a missing
    // one.
    ZslNative_CGame_SetAttrib_2(pxGame, YStr("Rain"), false);
    ZslNative_CGame_SetAttrib_3(pxGame, YStr("Gold"), -250);
    const struct
    {
        const char* m_pkName;
        const char* m_pkValue;
    } kaxAttribs[] = {{"Name", "Isle"}, {"Fog", "1"}, {"Rain", "0"}, {"Gold", "-250"}};
    // Whatever the form of the call, the attributes hold text: true becomes "1" and the number
    // keeps its sign, as in "-250".
    for (const auto& krxCase : kaxAttribs) {
        EXPECT_STREQ(pxGame->GetAttribs().GetValue(YStr(krxCase.m_pkName)).c_str(), krxCase.m_pkValue);
    }
}

TEST_F(GameNativesTest, GlobalTechTreeEvaluatesTheGameDefinition)
{
    // The start tree gives the worker a speed of 3. The filter holds one modification that adds 2
    // to that value and has no effect until it is enabled.
    m_xDir.Write("ttree/base.ttree", "Root {\n StartTT { Units { Worker { Speed = 3 } } }\n Filters {\n"
                                     "  Fast { priority = 1 Modificators { m0 { op = add path = Units/Worker/Speed "
                                     "value = 2 } } }\n }\n}\n");
    // Loaded before StartMode, so the definition is there when the game starts. The result 1
    // stands for the one file in the folder.
    ASSERT_EQ(Vesk::CTechTreeMgr::Get().Load(YStr((m_xDir.Path() / "ttree").generic_string().c_str())), 1);
    StartMode();
    EXPECT_EQ(ZslNative_CGameWrap_GetGlobalTechTree().GetValueI(YStr("Units/Worker/Speed"), 0), 3);
    m_pxMode->GetGame().GetGlobalTechTreeDef().EnableFilter("/Filters/Fast");
    // Enabling the filter only marks the tree as changed. The next call of the native evaluates it
    // again, and the speed becomes 3 + 2 = 5.
    EXPECT_TRUE(m_pxMode->GetGame().IsTechTreeChanged());
    EXPECT_EQ(ZslNative_CGameWrap_GetGlobalTechTree().GetValueI(YStr("Units/Worker/Speed"), 0), 5);
}

TEST_F(GameNativesTest, ReloadSoundMappingGoesToTheServerConsoleAsAScriptLine)
{
    StartMode();
    // Script lines for the server leave through the server console, so it needs the manager as its
    // target.
    m_pxMode->GetConsoles().GetServerConsole()->SetTarget(m_pxMgr.get());
    CEvtPointer xId;
    // The server's SConnect 0 carries the manager's own GUID and is pumped in before the native
    // runs, so the link has been through this exchange when the line is sent.
    ASSERT_TRUE(ZEM::BuildSConnect0(xId, 7, m_pxMgr->GetClientGuid()));
    m_pxServer->SendMsg(xId);
    m_pxMgr->Pump();
    ZslNative_CGameWrap_ReloadSoundMapping();
    std::vector<std::string> vsTexts;
    for (const Record& krxRecord : Received()) {
        if (krxRecord.m_sTag == "SGameCmd" && krxRecord.m_iCommand == 31) {
            // The text follows a length byte. For the line expected below that byte is 30, so the
            // characters are bytes 1 to 30 and anything after them is ignored.
            vsTexts.emplace_back(krxRecord.m_viPayload.begin() + 1,
                                 krxRecord.m_viPayload.begin() + 1 + krxRecord.m_viPayload[0]);
        }
    }
    EXPECT_EQ(vsTexts, std::vector<std::string>{"CSrvWrap.ReloadSoundMapping();"});
}

TEST_F(GameNativesTest, SelObjMakesTheObjectTheOnlySelectedOne)
{
    objtest::ObjServices xServices;
    CObjMgr xObjs(xServices);
    auto* pxA = new objtest::TestObj(objtest::TypeCode("BLDG"));
    auto* pxB = new objtest::TestObj(objtest::TypeCode("BLDG"));
    // The objects are handed over to the manager here; the test does not delete them.
    xObjs.AddObj(pxA);
    xObjs.AddObj(pxB);
    auto pxMode = std::make_unique<CNativesSelMode>(Root(), m_pxMgr.get());
    // Keeps the derived type at hand, since m_pxMode knows only CGameInst once the mode has moved
    // into it.
    CNativesSelMode* pxSelMode = pxMode.get();
    m_pxMode = std::move(pxMode);
    StartMode();

    ZslNative_CGameWrap_SelObj(pxA->GetHandle());
    // Selecting B has to take A out of the selection and also clear A's own selected flag, so the
    // list and the objects are both checked.
    ZslNative_CGameWrap_SelObj(pxB->GetHandle());
    EXPECT_FALSE(pxA->IsSelected());
    EXPECT_TRUE(pxB->IsSelected());
    ASSERT_EQ(pxSelMode->m_xSelection.NumEntries(), 1);
    EXPECT_EQ(pxSelMode->m_xSelection[0], pxB->GetHandle());
    // The selected objects belong to the local xObjs, which is gone before TearDown runs. The mode
    // with its selection is therefore ended here.
    m_pxMode->Shutdown();
    m_pxMode.reset();
}

// The debug output's lines since the last clear.
bool NativesDumped(const std::string& p_krLine)
{
    // Reads only the debugger hook and compares whole lines, so "Time: 2" is not satisfied by
    // "Time: 20".
    const std::vector<std::string> vsLines = tltest::CLogCapture::Texts(YLogHook::kpkDebugger);
    return std::find(vsLines.begin(), vsLines.end(), p_krLine) != vsLines.end();
}

TEST_F(GameNativesTest, CheckNamesTheFirstSelectedObjectAndTheReportRunsOnTheManagersClock)
{
    objtest::ObjServices xServices;
    CObjMgr xObjs(xServices);
    auto* pxTower = new objtest::TestObj(objtest::TypeCode("BLDG"));
    xObjs.AddObj(pxTower);
    pxTower->SetName(YStr("Tower"));
    pxTower->SetOwner(3);
    ZslNative_CGameWrap_Check();
    EXPECT_TRUE(m_xLog.Has("Check: no game mode"));

    m_pxMode = std::make_unique<CNativesSelMode>(Root(), m_pxMgr.get());
    // The rig gave the id to the mode it made itself; this replacement needs it again for
    // "PlayerID: 4".
    m_pxMode->GetPlayer().SetID(kiNativesPlayerId);
    StartMode();
    tltest::CLogCapture::Clear();
    ZslNative_CGameWrap_Check();
    EXPECT_TRUE(NativesDumped("PlayerID: 4"));
    EXPECT_FALSE(NativesDumped("selected object: Tower, owner: 3")) << "nothing selected";
    ZslNative_CGameWrap_SelObj(pxTower->GetHandle());
    ZslNative_CGameWrap_Check();
    EXPECT_TRUE(NativesDumped("selected object: Tower, owner: 3"));

    // The report's seconds and rate count on the clock that stamps the records.
    CClient::SetConMgr(m_pxMgr.get());
    ZslNative_CGameWrap_ResetMsgReport();
    m_pxServer->Send("SGameCmd", 77, Bytes(4, 0));
    // Pumping is what records the message. It happens before the clock moves, so the record and
    // the reset share the same time.
    Received();
    // Moves the fake clock on by 2 seconds: the entry counts 20 bytes for a payload of 4, and 20 /
    // 2 s is 10.00.
    m_xNet.m_iNowMs += 2000;
    tltest::CLogCapture::Clear();
    ZslNative_CGameWrap_DumpMsg();
    EXPECT_TRUE(NativesDumped("Time: 2"));
    EXPECT_TRUE(NativesDumped("MSG: SGameCmd(77), cnt: 1, size: 20, size/msg: 20"));
    EXPECT_TRUE(NativesDumped("10.00 byte/sec"));
    ZslNative_CGameWrap_ResetMsgReport();
    tltest::CLogCapture::Clear();
    ZslNative_CGameWrap_DumpMsg();
    EXPECT_TRUE(NativesDumped("total 0 messages"));

    // Without a manager there is no clock to count on, so both natives log that and leave.
    CClient::SetConMgr(nullptr);
    ZslNative_CGameWrap_DumpMsg();
    ZslNative_CGameWrap_ResetMsgReport();
    EXPECT_TRUE(m_xLog.Has("DumpMsg: no connection manager"));
    EXPECT_TRUE(m_xLog.Has("ResetMsgReport: no connection manager"));
    // Ended here and not in TearDown, because the tower in the selection lives in the local xObjs.
    m_pxMode->Shutdown();
    m_pxMode.reset();
}

TEST_F(GameNativesTest, HostNativesReachTheApplication)
{
    m_xAppHost.m_iClientId = 12;
    EXPECT_EQ(ZslNative_CGameWrap_GetClientID(), 12);
    ZslNative_CGameWrap_SetIngameMouseSpeed(17);
    // 17 differs from the host's starting value of 10, so the answer shows that the new speed
    // reached the host.
    EXPECT_EQ(ZslNative_CGameWrap_GetIngameMouseSpeed(), 17);
    EXPECT_EQ(ZslNative_CGameWrap_GetSystemMouseSpeed(), 6);
    m_xAppHost.m_bSequence = true;
    EXPECT_TRUE(ZslNative_CGameWrap_GetSequencePlaying());
    EXPECT_EQ(ZslNative_CGameWrap_GetSubscriptionMgr(), nullptr);
    EXPECT_EQ(ZslNative_CGameWrap_GetSpiritMgr(), nullptr);
    ZslNative_CGameWrap_Quit();
    ZslNative_CGameWrap_StartLevelEditor();
    EXPECT_EQ(m_xAppHost.m_iQuits, 1);
    EXPECT_EQ(m_xAppHost.m_iEditorRequests, 1);

    // A missing "ShowQuotes" is stored as 0; a stored 1 reads true.
    EXPECT_FALSE(ZslNative_CGameWrap_GetShowQuotes());
    // The fallback 9 would come back if the key were missing. Reading 0 proves that the query
    // before has written it.
    EXPECT_EQ(m_xAppHost.m_xConfig.GetI("Vesk/Global/ShowQuotes", 9), 0);
    m_xAppHost.m_xConfig.SetI("Vesk/Global/ShowQuotes", 1);
    EXPECT_TRUE(ZslNative_CGameWrap_GetShowQuotes());

    // The fog map's grid: one row of cells 0, 1, 2, 3.
    const uint8_t kaiCells[] = {0xE4};
    m_xAppHost.m_xFog = cln::CFogGridView{kaiCells, sizeof(kaiCells), 4, 1};
    // Read as cells of 16 units, x = 17 lies in cell 1, which is not visible, and x = 33 in cell
    // 2, which is. With y = 16 the position falls in row 1 of a grid with one row, and outside the
    // grid counts as not visible.
    EXPECT_FALSE(ZslNative_CGameWrap_IsPosFOWVisible(Vec3(17.0f, 3.0f, 0.0f)));
    EXPECT_TRUE(ZslNative_CGameWrap_IsPosFOWVisible(Vec3(33.0f, 3.0f, 0.0f)));
    EXPECT_FALSE(ZslNative_CGameWrap_IsPosFOWVisible(Vec3(33.0f, 16.0f, 0.0f)));
}

TEST_F(GameNativesTest, SecondDesktopOpensOncePerRunEvenWhenItFails)
{
    m_xAppHost.m_bDesktopWorks = false;
    ZslNative_CGameWrap_Open2ndDesktop();
    ZslNative_CGameWrap_Open2ndDesktop();
    // The flag records the attempt and not the success, so the second call does not reach the host
    // again.
    EXPECT_EQ(m_xAppHost.m_iDesktops, 1);
    EXPECT_TRUE(m_xLog.Has("Open2ndDesktop: window not created"));
}

TEST_F(GameNativesTest, ProfilerReportGoesToTheHostsDumpFile)
{
    YProfiler& rxProfiler = m_xAppHost.m_xProfiler;
    YProfiler::CSection* pxWalk = rxProfiler.GetSectionAt(rxProfiler.GetSection("walk.cpp", 3, "Walk"));
    // The scope reads the counter when it is made and again when the lambda ends, so a run lasts
    // p_iTo - p_iFrom ticks. The end time has to be set while the scope is still alive.
    const auto fnRun = [pxWalk, &rxProfiler](uint64_t p_iFrom, uint64_t p_iTo) {
        g_iNativesNow = p_iFrom;
        YSCP xScope(rxProfiler, pxWalk);
        g_iNativesNow = p_iTo;
    };
    fnRun(0, 5000);
    // The start clears what the section has gathered: the one call and 5000 ticks of the run
    // before are gone.
    ZslNative_CGameWrap_YSCP_Start();
    EXPECT_EQ(pxWalk->m_iCalls, 0);
    EXPECT_EQ(pxWalk->m_iTotalTicks, 0);
    // Gives the section a call of 2000 ticks after the start, so that it has something to report.
    fnRun(6000, 8000);

    const std::filesystem::path xDump = m_xDir.Path() / "yscp_dump.txt";
    m_xAppHost.m_sDumpPath = xDump.generic_string().c_str();
    ZslNative_CGameWrap_YSCP_End();
    std::ifstream xIn(xDump);
    std::stringstream xText;
    xText << xIn.rdbuf();
    const std::string ksText = xText.str();
    const size_t iSeparator = ksText.find("\n\n----------\n\n");
    // The position is used as a starting point below, so the test stops here when the separator is
    // missing.
    ASSERT_NE(iSeparator, std::string::npos) << ksText;
    EXPECT_NE(ksText.find("Walk (walk.cpp,3)"), std::string::npos);
    // This search begins at the separator, so only the part of the report after it can satisfy it.
    EXPECT_NE(ksText.find("Walk (walk.cpp,3)", iSeparator), std::string::npos);

    // No dump place, or one that cannot be written: a log line, no file.
    for (const std::filesystem::path& krxPath : {std::filesystem::path(), m_xDir.Path() / "no" / "dir.txt"}) {
        // Cleared in each pass, so that the line from the first path cannot pass for the second.
        m_xLog.Clear();
        m_xAppHost.m_sDumpPath = krxPath.generic_string().c_str();
        ZslNative_CGameWrap_YSCP_End();
        EXPECT_TRUE(m_xLog.Has("YSCP_End: profiler report not written")) << krxPath;
    }
}

}  // namespace
