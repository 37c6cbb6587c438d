// The game mode and its game object against the test peer as game server:
// the mode announcement, pause and speed commands, attribute changes, the
// reset and the script start.
#include "ClnConTestSupport.h"
#include "ClnGameModeRigSupport.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnGameInst.h"
#include "clnApp/clnModeSwitch.h"
#include "clnApp/clnRenderHooks.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskSelection.h"
#include "ClnDebrisSceneRec.h"
#include "veskGfx/veskDebrisScene.h"
#include "yem/yConfig.h"
#include "zem/zemPlayerSlot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace clntest;

namespace {

// Runs a CGameInst against a fake game server and judges it by the messages that arrive there. The
// rig links the manager to both peers and makes the mode; each test then changes the mode or its
// game object and calls Received or GameCmds, which pump the manager and take what has come in, so
// every check sees only what was sent since the one before. Whether a command goes out depends on
// the in-game flag, the pause counter, the number of human slots or the local slot, and the tests
// set these first. The later tests add scripts and run Init.
constexpr const char* kpkGameInstLocal = "127.0.0.1:1111";
constexpr const char* kpkGameInstServer = "10.0.0.5:4000";
constexpr int32_t kiGameInstPlayerId = 3;

// Declines each retry, so a script error ends the start instead of trying again.
struct GameInstBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

class GameInstTest : public GameModeRig
{
protected:
    GameInstTest() : GameModeRig("cln_gameinst_") {}
    void SetUp() override
    {
        // A failed ASSERT inside OpenModeLinks leaves only that function. This wrapper ends SetUp
        // as well, before Received would use a manager or server pointer that was not set.
        ASSERT_NO_FATAL_FAILURE(OpenModeLinks(kpkGameInstLocal, kpkGameInstServer, kiGameInstPlayerId));
        // Takes away whatever linking has sent, so that the tests can count messages from zero.
        Received();
    }

    // Makes the first p_iCount slots human and writes "ai" into the others. Each call rewrites
    // every slot, so a smaller count after a larger one leaves no human behind. The slots are
    // those of the mode's own level information, not of its game object.
    void SetHumans(int32_t p_iCount)
    {
        ZEM::CLevelInfo& rxInfo = m_pxMode->GetLevelInfo();
        for (int32_t i = 0; i < ZEM::CLevelInfo::kiNumSlots; ++i) {
            rxInfo.GetPlayerSlot(i)->SetType(YStr(i < p_iCount ? ZEM::CPlayerSlot::kpkHuman : "ai"));
        }
    }
    static bool IsSConnect4Game(const Record& p_krRecord)
    {
        // The check for an empty payload has to come before the read of its first byte.
        return p_krRecord.m_sTag == "SConnect" && p_krRecord.m_iCommand == 4 && !p_krRecord.m_viPayload.empty() &&
               p_krRecord.m_viPayload[0] == 0;
    }
};

TEST_F(GameInstTest, FreshModeIsTheGameKindWithoutSlot)
{
    EXPECT_EQ(m_pxMode->GetModeKind(), CClient::kiKindGame);
    EXPECT_EQ(m_pxMode->GetLocalPlayerSlot(), -1);
    EXPECT_FALSE(m_pxMode->GetShowRegions());
    EXPECT_EQ(m_pxMode->GetScapeMgr(), nullptr);
    // Player indexes run from 0 to 7; 8 and -1 give null, not a neighbouring player.
    EXPECT_EQ(m_pxMode->GetPlayerByIndex(8), nullptr);
    EXPECT_EQ(m_pxMode->GetPlayerByIndex(-1), nullptr);
    // Stops the test here on null, because the next line dereferences the player.
    ASSERT_NE(m_pxMode->GetPlayerByIndex(7), nullptr);
    EXPECT_NE(m_pxMode->GetPlayerByIndex(7)->GetAttribs(), nullptr);
    EXPECT_EQ(m_pxMode->GetLocalPlayerID(), kiGameInstPlayerId);
}

// Command 47 fills the game object's generic data: command 6 finds the
// level camera there when the mode's own level information has none.
TEST_F(GameInstTest, LevelDataTextComesFromTheModeThenTheGame)
{
    const char* const pkEye = "ClientSettings/0/Camera/Eye";
    EXPECT_TRUE(m_pxMode->GetLevelDataText(pkEye).IsEmpty());
    // The text is put into the game's data first, to show that it is used while the mode has none.
    // Once the mode has its own text, that one wins although the game's is still there.
    m_pxMode->GetGame().GetLevelInfo().GetGenericData().SetValueS(pkEye, "1 2 3");
    EXPECT_STREQ(m_pxMode->GetLevelDataText(pkEye).c_str(), "1 2 3");
    m_pxMode->GetLevelInfo().GetGenericData().SetValueS(pkEye, "4 5 6");
    EXPECT_STREQ(m_pxMode->GetLevelDataText(pkEye).c_str(), "4 5 6");
    EXPECT_EQ(m_pxMode->FindLevelInfo(), &m_pxMode->GetClientLevelInfo());
}

TEST_F(GameInstTest, HasValidPlayerSlotCoversSlotsZeroToFifteen)
{
    const struct
    {
        int32_t m_iSlot;
        // The pairs -1 and 0, and 15 and 16, sit on both sides of each limit.
        bool m_bValid;
    } kaxCases[] = {{-1, false}, {16, false}, {0, true}, {15, true}};
    for (const auto& krxCase : kaxCases) {
        m_pxMode->SetLocalPlayerSlot(krxCase.m_iSlot);
        EXPECT_EQ(m_pxMode->HasValidPlayerSlot(), krxCase.m_bValid) << krxCase.m_iSlot;
    }
}

TEST_F(GameInstTest, OnServerStartedAnnouncesTheGameMode)
{
    m_pxMode->OnServerStarted(false);
    const std::vector<Record> vxGot = Received();
    ASSERT_EQ(vxGot.size(), 1u);
    EXPECT_TRUE(IsSConnect4Game(vxGot[0]));
    EXPECT_EQ(m_xHost.m_xEvents.m_iConnectFailed, 0);
}

TEST_F(GameInstTest, NothingIsSentWhileNotInGame)
{
    CGame& rxGame = m_pxMode->GetGame();
    // One human player meets the condition of Pause, so only the missing in-game flag can keep it
    // silent.
    SetHumans(1);
    rxGame.TacticalPause();
    rxGame.Pause();
    rxGame.TogglePause();
    rxGame.GameSpeedIncr();
    rxGame.GameSpeedDecr();
    rxGame.GameSpeedReset();
    rxGame.GameSpeedSet(2.0f);
    EXPECT_TRUE(GameCmds().empty());
    // The blocked pauses must not be counted. A counter above zero would make a later real pause
    // look nested, and no command would be sent for it.
    EXPECT_EQ(rxGame.GetPauseCount(), 0);
    // An unpause outside a game must not drive the counter below zero.
    rxGame.Unpause();
    EXPECT_EQ(rxGame.GetPauseCount(), 0);
}

// The counter goes 1, 2, 1 and then 0. Command 68 leaves on the step from 0 to 1 and 67 on the
// step back to 0; the steps between send nothing, and an unpause at 0 changes nothing.
TEST_F(GameInstTest, TacticalPausesNestAndTheLastUnpauseResumes)
{
    CGame& rxGame = m_pxMode->GetGame();
    rxGame.SetInGame(true);
    rxGame.TacticalPause();
    rxGame.TacticalPause();
    rxGame.Unpause();
    const std::vector<Record> vxFirst = Received();
    // Three calls, one message: the second pause and the first unpause only move the counter.
    ASSERT_EQ(vxFirst.size(), 1u);
    EXPECT_EQ(vxFirst[0].m_iCommand, 68);
    // One uint32, the local player's id, in a 32-byte block.
    EXPECT_EQ(vxFirst[0].m_viPayload, (Bytes{kiGameInstPlayerId, 0, 0, 0}));
    rxGame.Unpause();
    EXPECT_EQ(GameCmds(), std::vector<int32_t>{67});
    rxGame.Unpause();
    EXPECT_TRUE(GameCmds().empty());
    EXPECT_EQ(rxGame.GetPauseCount(), 0);
}

TEST_F(GameInstTest, PauseActsOnlyWithExactlyOneHumanPlayer)
{
    CGame& rxGame = m_pxMode->GetGame();
    rxGame.SetInGame(true);
    const struct
    {
        int32_t m_iHumans;
        // The case that sends comes last, so the silent ones run while no pause is in force and
        // their silence can only come from the number of humans.
        std::vector<int32_t> m_viSent;
    } kaxCases[] = {{2, {}}, {0, {}}, {1, {68}}};
    for (const auto& krxCase : kaxCases) {
        SetHumans(krxCase.m_iHumans);
        rxGame.Pause();
        EXPECT_EQ(GameCmds(), krxCase.m_viSent) << krxCase.m_iHumans;
    }
    // The loop ended with SetHumans(1), and the game object counts the same slots that the mode
    // holds.
    EXPECT_EQ(rxGame.GetNumHumanPlayers(), 1);
}

TEST_F(GameInstTest, SpeedCommandsCarryTheLocalPlayer)
{
    CGame& rxGame = m_pxMode->GetGame();
    rxGame.SetInGame(true);
    rxGame.TogglePause();
    rxGame.GameSpeedIncr();
    rxGame.GameSpeedDecr();
    rxGame.GameSpeedReset();
    // The commands must arrive in the order of the calls. The reset is 73, because 72 is the
    // command that carries a speed.
    EXPECT_EQ(GameCmds(), (std::vector<int32_t>{69, 70, 71, 73}));

    rxGame.GameSpeedSet(1.5f);
    const std::vector<Record> vxGot = Received();
    ASSERT_EQ(vxGot.size(), 1u);
    EXPECT_EQ(vxGot[0].m_iCommand, 72);
    // The payload is the player's id followed by the float, 4 bytes each. The size is asserted
    // first because the copies below read all 8 bytes.
    ASSERT_EQ(vxGot[0].m_viPayload.size(), 8u);
    int32_t iPlayer = 0;
    float fSpeed = 0.0f;
    // Copied out because a byte buffer promises no alignment for an int32 or a float.
    std::memcpy(&iPlayer, vxGot[0].m_viPayload.data(), 4);
    std::memcpy(&fSpeed, vxGot[0].m_viPayload.data() + 4, 4);
    EXPECT_EQ(iPlayer, kiGameInstPlayerId);
    // 1.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(fSpeed, 1.5f);
}

TEST_F(GameInstTest, SetAttribNeedsSlotZeroAndTheUpdateSendsTheChangeOnce)
{
    CGame& rxGame = m_pxMode->GetGame();
    // Slots 1 and 15 are valid for HasValidPlayerSlot and are still refused: changing game
    // attributes is reserved for slot 0.
    for (int32_t iSlot : {-1, 1, 15}) {
        m_pxMode->SetLocalPlayerSlot(iSlot);
        rxGame.SetAttrib(YStr("Victory"), YStr("5"));
    }
    EXPECT_EQ(rxGame.GetAttribs().NumEntries(), 0);
    // With no attribute stored, an update has nothing to send.
    m_pxMode->Update();
    EXPECT_TRUE(GameCmds().empty());

    m_pxMode->SetLocalPlayerSlot(0);
    rxGame.SetAttrib(YStr("Victory"), YStr("5"));
    EXPECT_EQ(rxGame.GetAttribs().GetValue(YStr("Victory")), YStr("5"));
    // SetAttrib only stores the value; the update sends it as command 24 and then marks the
    // attributes unchanged. Without that mark the next update would send the same change again.
    m_pxMode->Update();
    EXPECT_EQ(GameCmds(), std::vector<int32_t>{24});
    EXPECT_TRUE(rxGame.GetAttribs().IsUnchanged());
    m_pxMode->Update();
    EXPECT_TRUE(GameCmds().empty());
}

TEST_F(GameInstTest, ResetGameReturnsSlotAndPlayersToTheStart)
{
    m_pxMode->SetLocalPlayerSlot(2);
    // This reference is used again after ResetGame, so the reset has to empty the player in place
    // and not replace it.
    CPlayer& rxPlayer = *m_pxMode->GetPlayerByIndex(2);
    rxPlayer.GetAllObjects().AddEntry(CClntHndl(5));
    m_pxMode->GetGame().GetLevelInfo().SetNumPlayers(3);
    m_pxMode->ResetGame();
    EXPECT_EQ(m_pxMode->GetLocalPlayerSlot(), -1);
    EXPECT_EQ(rxPlayer.GetAllObjects().NumEntries(), 0);
    EXPECT_NE(rxPlayer.GetAttribs(), nullptr);
    // Compared with a newly made level information, so the test does not depend on what the
    // default number is.
    EXPECT_EQ(m_pxMode->GetGame().GetLevelInfo().GetNumPlayers(), ZEM::CLevelInfo().GetNumPlayers());
}

TEST_F(GameInstTest, WithoutAGameServerLinkTheSendsAreLoggedAsNotSent)
{
    CGameInst xLinkless(Root(), nullptr);
    // Without the flag the pause would be dropped before it reached the send, and no log line
    // would appear.
    xLinkless.GetGame().SetInGame(true);
    xLinkless.OnServerStarted(false);
    xLinkless.GetGame().TacticalPause();
    EXPECT_TRUE(m_xLog.Has("SConnect 4 not sent: no game server"));
    EXPECT_TRUE(m_xLog.Has("SGameCmd 68 not sent: no game server"));

    // A manager whose server link is gone must not report the send as done.
    CClientConMgr xNoServer(m_xNet.MakeEnv());
    CGameInst xNoLink(Root(), &xNoServer);
    xNoLink.OnServerStarted(false);
    // The first line came from the mode without a manager, the second from the mode whose manager
    // has no server link.
    EXPECT_EQ(m_xLog.Count("SConnect 4 not sent: no game server"), 2);
}

// Records the drag-box outlines asked of the after-scene debris renderer.
class CGameInstDebris : public clntest::CDebrisSceneRec
{
public:
    void RenderDebrisPass(const Vesk::CDragBox& p_krBox, uint32_t p_iColour, bool p_bForce) override
    {
        // The active state is copied at the time of the call, because the stored pointer would
        // later show the box as it is then.
        m_vxCalls.push_back({&p_krBox, p_krBox.IsActive(), p_iColour, p_bForce});
    }

    struct SCall
    {
        const Vesk::CDragBox* m_pkBox;
        bool m_bActive;
        uint32_t m_iColour;
        bool m_bForce;
    };
    std::vector<SCall> m_vxCalls;
};

TEST_F(GameInstTest, TheDragBoxHookDrawsTheModesBoxOncePerFrameInRed)
{
    CGameInst xMode(Root(), nullptr);
    cln::CRenderHooks xHooks;
    // The hook calls the mode, and the mode passes its own box on to the debris renderer.
    xHooks.Get(cln::ERenderHook::AfterUI).SetTarget(&xMode);
    Vesk::CUpdateContext xCtx;
    Vesk::CRenderContext xRCtx;
    // Without the renderer the hook draws nothing.
    xHooks.Get(cln::ERenderHook::AfterUI).PresentPass(xCtx, xRCtx);
    CGameInstDebris xDebris;
    xMode.SetDragBoxDebris(&xDebris);
    xMode.GetDragBox().DragBegin(YPnt(10, 10));
    xMode.GetDragBox().DragUpdate(YPnt(40, 30));
    for (int32_t iFrame = 0; iFrame < 2; ++iFrame) {
        xHooks.Get(cln::ERenderHook::AfterUI).PresentPass(xCtx, xRCtx);
    }
    // Two frames give two calls, one for each pass.
    ASSERT_EQ(xDebris.m_vxCalls.size(), 2u);
    for (const CGameInstDebris::SCall& krCall : xDebris.m_vxCalls) {
        EXPECT_EQ(krCall.m_pkBox, &xMode.GetDragBox());
        EXPECT_TRUE(krCall.m_bActive);
        // Full alpha and full red, with green and blue at zero, in the order alpha, red, green,
        // blue.
        EXPECT_EQ(krCall.m_iColour, 0xFFFF0000u);
        EXPECT_FALSE(krCall.m_bForce);
    }
}

class GameInstInitTest : public GameInstTest
{
protected:
    // Sets the script environment before the scripts are created, since loading them needs the
    // folders and the error box. When CreateScripts fails, the && skips Init.
    bool InitMode()
    {
        m_pxMode->SetScriptEnv(&m_xConfig, YStr((m_xDir.Path().generic_string() + "/").c_str()), &m_xBox,
                               &m_sBaseFolder);
        return m_pxMode->CreateScripts(m_xConfig, false) && m_pxMode->Init();
    }

    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    GameInstBox m_xBox;
    YStr m_sBaseFolder{"ui/"};
};

TEST_F(GameInstInitTest, InitStartsTheGameScriptsAndAnnouncesTheMode)
{
    // The ini names the script file to load. A class with the mode's name and an exported
    // constructor and destructor is enough for the start.
    m_xDir.Write("Data/Base/Scripts/Game/Game.ini", "main.zsl\n");
    m_xDir.Write("Data/Base/Scripts/Game/main.zsl", "class CGameInst\n"
                                                    "    export constructor() endconstructor\n"
                                                    "    export destructor() enddestructor\n"
                                                    "endclass\n");
    ASSERT_TRUE(InitMode());
    // Init is what makes the mode the current one, both as game instance and as client.
    EXPECT_EQ(CGameInst::GetGameInst(), m_pxMode.get());
    EXPECT_EQ(cln::CClientWrap::GetCurrentClient(), m_pxMode.get());
    const std::vector<Record> vxGot = Received();
    // One message in all, so Init announces the mode once and sends nothing else.
    ASSERT_EQ(vxGot.size(), 1u);
    EXPECT_TRUE(IsSConnect4Game(vxGot[0]));
    m_pxMode->Shutdown();
    m_pxMode.reset();
    // Once the mode is destroyed, the global pointer must not keep its address.
    EXPECT_EQ(CGameInst::GetGameInst(), nullptr);
}

TEST_F(GameInstInitTest, AFailingScriptStartSendsNothingAndTheSwitchReportsIt)
{
    // This test writes no script files, so the start has nothing to load.
    EXPECT_FALSE(InitMode());
    EXPECT_TRUE(Received().empty());

    cln::CRenderHooks xHooks;
    cln::CModeSwitch xSwitch(xHooks);
    const cln::CModeStartKind kxKind{CClient::kiKindGame, "Game::Init() failed",
                                     [this]() -> std::unique_ptr<CClient> {
                                         auto pxMode = std::make_unique<CGameInst>(Root(), m_pxMgr.get());
                                         pxMode->SetScriptEnv(&m_xConfig, Root() + "/", &m_xBox, &m_sBaseFolder);
                                         // The result is dropped here, so the failure has to come
                                         // out when the switch starts the mode.
                                         pxMode->CreateScripts(m_xConfig, false);
                                         return pxMode;
                                     },
                                     nullptr};
    // The second start runs into the same failure, which shows that a failed start leaves the
    // switch usable and without a mode.
    xSwitch.StartGameMode(kxKind);
    xSwitch.StartGameMode(kxKind);
    EXPECT_EQ(xSwitch.GetMode(), nullptr);
    EXPECT_TRUE(m_xLog.Has("Game::Init() failed"));
    EXPECT_TRUE(Received().empty());
}

}  // namespace
