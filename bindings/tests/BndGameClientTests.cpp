// The game mode's own classes as its scripts reach them: CGameWrap.GetClient
// on a running game mode, its game (the game base's methods answered over
// the client's game), the local player and a script's own players.
#include "bindings/bndBatches.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnGameInst.h"
#include "clnApp/clnScriptRegistrar.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Turns down every retry question, so code that asks gets its answer at once and never waits for a
// user.
struct GameBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

// Each test runs one exported static procedure of CGameInst by name and compares the lines it logs
// on "S", so their wording and order are part of the expected results. B turns a bool into a line:
// B("slot", true) logs "slot 1".
constexpr const char* kpkGameScript = R"ZSL(
class CMyPlayer inherit CPlayer
    export proc void OnInit()
        CClientWrap.LogInfo("S", "script OnInit");
    endproc
endclass
class CGameInst
    export constructor() endconstructor
    export destructor() enddestructor
    static proc void B(string p_sName, bool p_bValue)
        if (p_bValue) then
            CClientWrap.LogInfo("S", p_sName + " 1");
        else
            CClientWrap.LogInfo("S", p_sName + " 0");
        endif
    endproc
    export static proc void Client()
        CClientWrap.LogInfo("S", "player " + CGameWrap.GetClient().GetPlayerID().ToString());
        B("slot", CGameWrap.GetClient().HasValidPlayerSlot());
        CGameWrap.GetClient().SetShowRegions(true);
        B("regions", CGameWrap.GetClient().GetShowRegions());
        CGameWrap.GetClient().m_hCurUntileBldg = 7;
        CClientWrap.LogInfo("S", "building " + CGameWrap.GetClient().m_hCurUntileBldg.AsInt().ToString());
        B("same mode", CGameWrap.GetClient().GetPlayerSlotID() == CClientWrap.GetClient().GetPlayerSlotID());
    endproc
    export static proc void Preview()
        CClientWrap.LogInfo("S", CGameWrap.GetClient().GetLevelPreview().GetPlayerColorID(2).ToString());
        CClientWrap.LogInfo("S", CGameWrap.GetClient().GetGame().GetLevelPreview().GetPlayerColorID(8).ToString());
        B("own", CGameWrap.GetClient().GetLevelPreview().GetPlayerColorID(2) == CClientWrap.GetClient().GetLevelInfo().GetPlayerColorID(2));
    endproc
    export static proc void Attribs()
        CGameWrap.GetClient().GetGame().SetAttrib("Flag", true);
        CGameWrap.GetClient().GetGame().SetAttrib("Off", false);
        CGameWrap.GetClient().GetGame().SetAttrib("Count", -5);
        CGameWrap.GetClient().GetGame().SetAttrib("Text", "%d");
        CClientWrap.LogInfo("S", CGameWrap.GetClient().GetGame().GetAttrib("Flag"));
        CClientWrap.LogInfo("S", CGameWrap.GetClient().GetGame().GetAttrib("Off"));
        CClientWrap.LogInfo("S", CGameWrap.GetClient().GetGame().GetAttrib("Count"));
        CClientWrap.LogInfo("S", CGameWrap.GetClient().GetGame().GetAttrib("Text"));
    endproc
    export static proc void Settings()
        CClientWrap.LogInfo("S", "credits " + CGameWrap.GetClient().GetGame().GetCredits().ToString());
        B("warpgate", CGameWrap.GetClient().GetGame().GetDisableWarpgate());
        B("fow", CGameWrap.GetClient().GetGame().GetFOWEnabled());
        CClientWrap.LogInfo("S", "name " + CGameWrap.GetClient().GetGame().GetName());
        CClientWrap.LogInfo("S", "teams " + CGameWrap.GetClient().GetGame().GetAttribInt("NumTeams").ToString());
        CClientWrap.LogInfo("S", "max " + CGameWrap.GetClient().GetGame().GetMaxPlayers().ToString());
        CClientWrap.LogInfo("S", "static max " + CGame.GetMaxPlayers().ToString());
    endproc
    export static proc void Ships()
        var int iCount = CGameWrap.GetClient().GetPlayer().GetShips().NumEntries();
        CClientWrap.LogInfo("S", "ships " + iCount.ToString());
        CClientWrap.LogInfo("S", "first " + CGameWrap.GetClient().GetPlayer().GetShips()[0].AsInt().ToString());
        CClientWrap.LogInfo("S", "all " + CGameWrap.GetClient().GetPlayer().GetAllObjects().NumEntries().ToString());
    endproc
    export static proc void OwnPlayer()
        var CMyPlayer xP;
        xP.Init();
        var CClntHndl xH;
        xH = 4;
        xP.GetShips().AddEntry(xH);
        CClientWrap.LogInfo("S", "own ships " + xP.GetShips().NumEntries().ToString());
        var CPlayer xPlain;
        xPlain.SetID(6);
        CClientWrap.LogInfo("S", "plain " + xPlain.GetID().ToString() + " " + xPlain.GetVehicles().NumEntries().ToString());
    endproc
endclass
)ZSL";

// A game mode started over the scripts above, current for CGameWrap.
class BndGameClient : public ::testing::Test
{
protected:
    // The old registrar is kept before the body installs another one, because the destructor has
    // to put it back. The script files are written here so that they exist before SetUp creates
    // the scripts.
    BndGameClient() : m_pfOldRegistrar(cln::GetScriptRegistrar())
    {
        // The ini's single line names the script file written next to it.
        m_xDir.Write("Data/Base/Scripts/Game/Game.ini", "main.zsl\n");
        m_xDir.Write("Data/Base/Scripts/Game/main.zsl", kpkGameScript);
        cln::SetScriptRegistrar(&bnd::RegisterClassBatches);
    }
    // The mode is shut down first, while the members it was set up with still exist. Only then are
    // the process-wide settings put back for the next test.
    ~BndGameClient() override
    {
        m_xMode.Shutdown();
        // The current client is shared by the whole process and would otherwise still point to
        // this fixture's mode after its destruction.
        cln::CClientWrap::SetCurrentClient(nullptr);
        cln::SetScriptRegistrar(m_pfOldRegistrar);
    }

    // The script environment has to be set before CreateScripts, and the scripts created before
    // Init. Either step failing ends the test here, and a failed Init also prints the captured
    // log.
    void SetUp() override
    {
        // The script environment gets the folder with a trailing slash, while the mode's
        // constructor is given the same path without one.
        const YStr sTemp((m_xDir.Path().generic_string() + "/").c_str());
        m_xMode.SetScriptEnv(&m_xConfig, sTemp, &m_xBox, &m_sBaseFolder);
        ASSERT_TRUE(m_xMode.CreateScripts(m_xConfig, false));
        ASSERT_TRUE(m_xMode.Init()) << tltest::CLogCapture::Joined(0);
    }

    // Runs one static procedure of the main class; its lines on "S".
    std::vector<std::string> Run(const char* p_pkProc)
    {
        CZSLSystem& rxSystem = m_xMode.GetScripts().GetSystem();
        CScriptMethod xProc(rxSystem, "CGameInst", p_pkProc);
        CScriptValue xResult;
        // Drops the lines from startup and from earlier runs, so the result holds this procedure's
        // lines alone. Tests that call Run twice depend on it.
        tltest::CLogCapture::Clear();
        // The instance is null because the procedures are static. A failed call is recorded but
        // does not stop the test, so the caller may then compare an incomplete list.
        EXPECT_TRUE(rxSystem.CallScriptMethod(nullptr, xProc, DynArray<CScriptValue>(), xResult)) << p_pkProc;
        return tltest::CLogCapture::Texts("Zem.Client.ZSL.Game.S");
    }

    // The list a player's GetShips (slot 28) hands out, called directly.
    CObjList* ShipsOf(CClassInstance* p_pxPlayer)
    {
        CVMContext& rxCtx = m_xMode.GetScripts().GetSystem().GetProcess()->GetDefCtx();
        // The old top is also the index of the result cell pushed next, which is how the result is
        // found after the call.
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        rxCtx.m_xStack.PushDW(0);
        EXPECT_TRUE(p_pxPlayer->CallMethod(28, &rxCtx));
        // The result wrapper is the caller's.
        const std::unique_ptr<CClassInstance> pxList(PointerFromCell<CClassInstance>(rxCtx.m_xStack.GetAt(iTop)));
        // Takes the stack back to its old height, however many cells the call left above it.
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        // The wrapper is freed on return but the list is not: it belongs to the player, so the
        // pointer holds only while that player lives.
        return pxList != nullptr ? static_cast<CObjList*>(pxList->GetLiveData()) : nullptr;
    }

    cln::ScriptRegistrar m_pfOldRegistrar;
    // Must stay declared before m_xConfig and m_xMode, whose initializers read its path.
    tltest::CTempDir m_xDir{"bnd_gameclient_"};
    tltest::CLogCapture m_xLog;
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    GameBox m_xBox;
    YStr m_sBaseFolder{"ui/"};
    // Declared last and so destroyed first, while the config, error box and base folder whose
    // addresses SetUp handed over are still alive.
    CGameInst m_xMode{YStr(m_xDir.Path().generic_string().c_str()), nullptr};
};

using GameLines = std::vector<std::string>;

TEST_F(BndGameClient, GetClientIsTheRunningGameModeWithItsOwnMembers)
{
    // Player ID and slot are set to different numbers, so "player 3" can only come from the ID and
    // not from slot 2.
    m_xMode.GetPlayer().SetID(3);
    m_xMode.SetLocalPlayerSlot(2);
    EXPECT_EQ(Run("Client"), (GameLines{"player 3", "slot 1", "regions 1", "building 7", "same mode 1"}));
    EXPECT_TRUE(m_xMode.GetShowRegions());
    // The script assigned 7 through the member, and the native getter sees it, so both work on the
    // same field.
    EXPECT_EQ(m_xMode.GetCurUntileBldg().AsInt(), 7);

    // Outside 0..15 the slot is not valid.
    m_xMode.SetLocalPlayerSlot(16);
    // Index 1 is the line of B("slot", ...), the second one Client logs.
    EXPECT_EQ(Run("Client")[1], "slot 0");
}

// The game's preview is a client level information of its own, apart from
// the mode's.
TEST_F(BndGameClient, TheLevelPreviewIsTheGamesClientLevelInformation)
{
    // Only the game's own map gets colour 6 for player 2. Player 8 is left unset and reads -1, and
    // "own 0" shows that the mode's level information did not change with it.
    ASSERT_TRUE(m_xMode.GetGame().GetLevelInfo().GetColorMap().Set(2, 6));
    EXPECT_EQ(Run("Preview"), (GameLines{"6", "-1", "own 0"}));
}

TEST_F(BndGameClient, SetAttribWritesBoolsAsOneOrZeroAndIntsAsDecimalText)
{
    m_xMode.SetLocalPlayerSlot(0);
    // "%d" has to come back unchanged, which shows that neither storing nor logging treats the
    // value as a format string.
    EXPECT_EQ(Run("Attribs"), (GameLines{"1", "0", "-5", "%d"}));
    EXPECT_EQ(m_xMode.GetGame().GetAttribs().GetValue(YStr("Count")), YStr("-5"));

    // Only the player of slot 0 sets the game's attributes.
    m_xMode.GetGame().GetAttribs().Clear();
    m_xMode.SetLocalPlayerSlot(1);
    // The attributes were cleared after the first run, so the empty texts prove that the four
    // writes were ignored; otherwise the old values would still be read.
    EXPECT_EQ(Run("Attribs"), (GameLines{"", "", "", ""}));
}

TEST_F(BndGameClient, TheGameBaseMethodsReadTheClientGamesSettings)
{
    ZEM::CGameAttribs& rxAttribs = m_xMode.GetGame().GetAttribs();
    rxAttribs.SetValue(YStr("Credits"), YStr("250"));
    // GetDisableWarpgate reads this key, so "0" gives "warpgate 0". Nothing is set for the fog of
    // war, which therefore reads as true and gives "fow 1".
    rxAttribs.SetValue(YStr("DimGateForbidden"), YStr("0"));
    rxAttribs.SetValue(YStr("GameName"), YStr("Isle"));
    rxAttribs.SetValue(YStr("NumTeams"), YStr("2"));
    // Absent booleans read as true; slot 16 is the base's static.
    EXPECT_EQ(Run("Settings"),
              (GameLines{"credits 250", "warpgate 0", "fow 1", "name Isle", "teams 2", "max 8", "static max 8"}));
}

TEST_F(BndGameClient, PlayersListTheirObjectsAndAScriptsOwnPlayerAttachesItsObject)
{
    // The handles come back in the order they were added, so entry 0 is 9. GetAllObjects is a
    // separate list and stays at 0 entries.
    m_xMode.GetPlayer().GetShips().AddEntry(CClntHndl(9));
    m_xMode.GetPlayer().GetShips().AddEntry(CClntHndl(11));
    EXPECT_EQ(Run("Ships"), (GameLines{"ships 2", "first 9", "all 0"}));
    // Init on the script's own class reaches its OnInit, which logs the first line. The plain
    // player only gets an ID, 6, and has no vehicles.
    EXPECT_EQ(Run("OwnPlayer"), (GameLines{"script OnInit", "own ships 1", "plain 6 0"}));
}

TEST_F(BndGameClient, AReferenceToAPlayerAnswersGetShipsLikeItsTarget)
{
    CZSLSystem& rxSystem = m_xMode.GetScripts().GetSystem();
    CClassInstance* pxPlayer = rxSystem.CreateInstance("CPlayer");
    // Comes before the null check, so the call is also ended when no instance was created.
    rxSystem.EndCall();
    ASSERT_NE(pxPlayer, nullptr);
    auto* pxNative = static_cast<CPlayer*>(pxPlayer->GetLiveData());
    ASSERT_NE(pxNative, nullptr);
    std::unique_ptr<CClassInstance> pxRef(CClassInstance::CreateReference(pxPlayer));
    EXPECT_EQ(ShipsOf(pxPlayer), &pxNative->GetShips());
    // Comparing addresses shows that the reference hands out the target's own list and not a copy
    // with equal content.
    EXPECT_EQ(ShipsOf(pxRef.get()), &pxNative->GetShips());
    pxRef->Delete(&rxSystem.GetProcess()->GetDefCtx());
    // Delete has already disposed of the reference, so the pointer must let go of it or it would
    // be deleted twice. The reference goes before its target.
    pxRef.release();
    EXPECT_TRUE(rxSystem.DeleteInstance(pxPlayer));
}

}  // namespace
